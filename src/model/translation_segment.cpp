/*
 * Stores translated lines as JSON, merges lists of them and indexes them for lookup. The text from
 * id(), line plus language, is the key by which merge() removes duplicates, while byID() keys on
 * the line alone after filtering to one language. Both rely on QHash::insert replacing the value
 * of a key already there, so the order of insertion decides which segment survives.
 */
#include "model/translation_segment.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace translation_segment_detail {

const QString kSegmentID = u"segmentID"_s;
const QString kLanguage = u"language"_s;
const QString kText = u"text"_s;
const QString kState = u"state"_s;
const QString kSourceHash = u"sourceHash"_s;
const QString kEngine = u"engine"_s;
const QString kCreatedAt = u"createdAt"_s;

// Orders UTF-16 texts by code point: a surrogate pair (U+10000 and up) sorts after U+E000..U+FFFF, unlike a plain
// comparison of UTF-16 units.
bool codePointLess(QStringView a, QStringView b)
{
    // Swaps the two top ranges: U+E000..U+FFFF moves down to 0xD800..0xF7FF and surrogates move up
    // to 0xF800..0xFFFF. So unit 0xD83D ranks 0xF83D, above 0xFF01, which ranks 0xF701. No two
    // units share a rank.
    const auto rank = [](char16_t unit) -> char16_t {
        if (unit >= 0xE000)
            return unit - 0x800;
        if (unit >= 0xD800)
            return unit + 0x2000;
        return unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return rank(a[i].unicode()) < rank(b[i].unicode());
    }
    // When one text is a prefix of the other, the shorter comes first; equal texts give false, as
    // std::sort requires of its comparison.
    return a.size() < b.size();
}

} // namespace

QString TranslationSegment::id() const
{
    // The number holds no '|', so the first one ends it and two different pairs never give the
    // same text.
    return QString::number(segmentID) + u'|' + language;
}

JsonObject TranslationSegment::toJson(JsonDateCoding dates) const
{
    return JsonObject{
        {translation_segment_detail::kSegmentID, segmentID},
        {translation_segment_detail::kLanguage, language},
        {translation_segment_detail::kText, text},
        {translation_segment_detail::kState, state.toRaw()},
        {translation_segment_detail::kSourceHash, sourceHash},
        {translation_segment_detail::kEngine, engine},
        {translation_segment_detail::kCreatedAt, dates.write(createdAt)},
    };
}

std::optional<TranslationSegment> TranslationSegment::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    TranslationSegment segment;
    segment.segmentID = reader.integer(translation_segment_detail::kSegmentID);
    segment.language = reader.string(translation_segment_detail::kLanguage);
    segment.text = reader.string(translation_segment_detail::kText);
    // The fallback only fills the field when no state could be read; the check of ok() below
    // decides whether the segment is returned at all.
    segment.state = reader.rawValue<State>(translation_segment_detail::kState).value_or(State::done);
    segment.sourceHash = reader.integer(translation_segment_detail::kSourceHash);
    segment.engine = reader.string(translation_segment_detail::kEngine);
    segment.createdAt = reader.date(translation_segment_detail::kCreatedAt);
    if (!reader.ok())
        return std::nullopt;
    return segment;
}

QList<TranslationSegment> TranslationSegment::merge(const QList<TranslationSegment> &incoming,
                                                    const QList<TranslationSegment> &existing)
{
    QHash<QString, TranslationSegment> byKey;
    for (const TranslationSegment &segment : existing)
        byKey.insert(segment.id(), segment);
    for (const TranslationSegment &segment : incoming)
        byKey.insert(segment.id(), segment);

    QList<TranslationSegment> merged = byKey.values();
    // QHash gives its values in no set order, hence the sort. Ids are unique by now, so no two
    // elements tie and the same input gives the same list each time.
    std::sort(merged.begin(), merged.end(), [](const TranslationSegment &a, const TranslationSegment &b) {
        if (a.segmentID != b.segmentID)
            return a.segmentID < b.segmentID;
        return translation_segment_detail::codePointLess(a.language, b.language);
    });
    return merged;
}

QHash<qint64, TranslationSegment> TranslationSegment::byID(const QList<TranslationSegment> &segments,
                                                           const QString &language)
{
    QHash<qint64, TranslationSegment> lines;
    // Most recordings hold one language: room for all lines at once, instead of growing through every size.
    lines.reserve(segments.size());
    for (const TranslationSegment &segment : segments) {
        if (segment.language == language)
            lines.insert(segment.segmentID, segment);
    }
    return lines;
}

size_t qHash(const TranslationSegment &segment, size_t seed)
{
    // Feeds the same seven fields that the defaulted operator== compares, so equal segments hash
    // equally.
    return ValueHasher(seed)
        .add(segment.segmentID)
        .add(segment.language)
        .add(segment.text)
        .add(segment.state)
        .add(segment.sourceHash)
        .add(segment.engine)
        .add(segment.createdAt)
        .result();
}

} // namespace pelko
