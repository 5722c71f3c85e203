#include "model/transcript_segment.h"

#include "model/alphanumeric_text.h"

#include "core/grapheme_text.h"
#include "model/icu_regex.h"

#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <unicode/regex.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace pelko {

namespace transcript_segment_detail {

const QString kId = QStringLiteral("id");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kSpeaker = QStringLiteral("speaker");
const QString kText = QStringLiteral("text");
const QString kPage = QStringLiteral("page");
const QString kLowConfidence = QStringLiteral("lowConfidence");

// The answer cache of isBackchannel: emptied as a whole once it has grown past the bound, so a store never scans.
constexpr qsizetype kBackchannelCacheBound = 20000;

struct BackchannelCache {
    QMutex mutex;
    QHash<QString, bool> answers;
};

BackchannelCache &backchannelCache()
{
    static BackchannelCache cache;
    return cache;
}

const QSet<QString> &backchannelWords()
{
    static const QSet<QString> words = {
        QStringLiteral("okay"),  QStringLiteral("ok"),     QStringLiteral("okok"),   QStringLiteral("okayokay"),
        QStringLiteral("yeah"),  QStringLiteral("yep"),    QStringLiteral("mm"),     QStringLiteral("mmm"),
        QStringLiteral("mhm"),   QStringLiteral("mmhm"),   QStringLiteral("mmhmm"),  QStringLiteral("mhmm"),
        QStringLiteral("uhhuh"), QStringLiteral("嗯"),     QStringLiteral("嗯嗯"),   QStringLiteral("好"),
        QStringLiteral("好的"),
    };
    return words;
}

// The speaker-and-time label that transcripts pasted from meeting tools put before each line
// ("Speaker 1 0:05", "说话人 2 12:30:01"). ICU syntax: \s and \d are the Unicode classes.
const IcuRegex &speakerLabelPattern()
{
    static const IcuRegex pattern(u"^\\s*(?:Speaker|说话人|发言人)\\s*\\d+\\s+\\d{1,3}:\\d{2}(?::\\d{2})?\\s*",
                                  IcuRegex::CaseInsensitive);
    return pattern;
}

// Whether the line holds a letter that neither the label (its words "Speaker", "说话人", "发言人", matched without
// case) nor any acknowledgement word can hold: an ASCII letter outside "aehkmoprsuy", or an ideograph outside
// 嗯好的说话人发言. Such a line is no acknowledgement, and nearly every line of a lecture is told so by its first
// letters, without the hash of the whole line that the answer cache takes. Other characters decide nothing here.
bool holdsForeignLetter(QStringView line)
{
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            const char16_t lower = u | 0x20;
            if (lower >= u'a' && lower <= u'z' && !QStringView(u"aehkmoprsuy").contains(QChar(lower))
                && ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
                return true;
        } else if (u >= 0x4E00 && u <= 0x9FFF && !QStringView(u"嗯好的说话人发言").contains(c)) {
            return true;
        }
    }
    return false;
}

icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

bool computeBackchannel(const QString &line)
{
    // The label can only match at the start of the line.
    icu::UnicodeString remainder = toIcu(QStringView(line).mid(speakerLabelPattern().firstMatchEnd(line).value_or(0)));
    // Root locale: the default Unicode mapping, no Turkish dotless i or other language rules.
    remainder.toLower(icu::Locale::getRoot());
    const QString reduced = alphanumericsOnly(fromIcu(remainder));
    return !reduced.isEmpty() && backchannelWords().contains(reduced);
}

} // namespace

JsonObject TranscriptSegment::toJson() const
{
    JsonObject object;
    object.insert(transcript_segment_detail::kId, id);
    object.insertIf(transcript_segment_detail::kStart, start);
    object.insertIf(transcript_segment_detail::kEnd, end);
    object.insertIf(transcript_segment_detail::kSpeaker, speaker);
    object.insert(transcript_segment_detail::kText, text);
    object.insertIf(transcript_segment_detail::kPage, page);
    object.insert(transcript_segment_detail::kLowConfidence, lowConfidence);
    return object;
}

std::optional<TranscriptSegment> TranscriptSegment::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    TranscriptSegment segment;
    segment.id = reader.integer(transcript_segment_detail::kId);
    segment.start = reader.optionalNumber(transcript_segment_detail::kStart);
    segment.end = reader.optionalNumber(transcript_segment_detail::kEnd);
    segment.speaker = reader.optionalString(transcript_segment_detail::kSpeaker);
    segment.text = reader.string(transcript_segment_detail::kText);
    segment.page = reader.optionalInteger(transcript_segment_detail::kPage);
    segment.lowConfidence = reader.boolean(transcript_segment_detail::kLowConfidence);
    if (!reader.ok())
        return std::nullopt;
    return segment;
}

QString TranscriptSegment::joinedText(const QList<TranscriptSegment> &segments)
{
    QString joined;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        joined += segments.at(i).text;
    }
    return joined;
}

QList<TranscriptSegment> TranscriptSegment::renumbered(QList<TranscriptSegment> segments)
{
    for (qsizetype i = 0; i < segments.size(); ++i)
        segments[i].id = i;
    return segments;
}

bool TranscriptSegment::hasTimestamps(const QList<TranscriptSegment> &segments)
{
    return std::any_of(segments.cbegin(), segments.cend(), [](const auto &segment) { return segment.start.has_value(); });
}

qint64 TranscriptSegment::totalCharacters(const QList<TranscriptSegment> &segments)
{
    qint64 total = 0;
    for (const TranscriptSegment &segment : segments)
        total += graphemeCount(segment.text);
    return total;
}

bool TranscriptSegment::isBackchannel(const QString &line)
{
    if (transcript_segment_detail::holdsForeignLetter(line))
        return false;
    transcript_segment_detail::BackchannelCache &cache = transcript_segment_detail::backchannelCache();
    {
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.answers.constFind(line);
        if (it != cache.answers.cend())
            return *it;
    }
    // Computed outside the lock: two threads missing on the same line both compute the same answer.
    const bool answer = transcript_segment_detail::computeBackchannel(line);
    QMutexLocker lock(&cache.mutex);
    if (cache.answers.size() > transcript_segment_detail::kBackchannelCacheBound)
        cache.answers.clear();
    cache.answers.insert(line, answer);
    return answer;
}

qsizetype TranscriptSegment::backchannelCacheSizeForTesting()
{
    QMutexLocker lock(&transcript_segment_detail::backchannelCache().mutex);
    return transcript_segment_detail::backchannelCache().answers.size();
}

size_t qHash(const TranscriptSegment &segment, size_t seed)
{
    return ValueHasher(seed)
        .add(segment.id)
        .add(segment.start)
        .add(segment.end)
        .add(segment.speaker)
        .add(segment.text)
        .add(segment.page)
        .add(segment.lowConfidence)
        .result();
}

} // namespace pelko
