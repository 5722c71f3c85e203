/*
 * Moves a timeline entry between its fields and JSON, and derives its id, label and hash from
 * them. In fromJson just two things stop the reading, a value that is no object and an unreadable
 * start segment; the remaining fields have no error path.
 */
#include "model/timeline_entry.h"

#include "model/clock_text.h"
#include "model/lenient_json.h"
#include "model/value_hasher.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace timeline_entry_detail {

// Times are taken only as JSON numbers: a clock text such as "00:01:05" is not a time here.
std::optional<double> seconds(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key gives an undefined value, which fails this test just as null does, so an
    // absent time is not an error.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QString TimelineEntry::id() const
{
    return QString::number(startSegment) + u'-' + QString::number(endSegment) + u'-' + title;
}

QString TimelineEntry::rangeLabel() const
{
    constexpr char16_t enDash = u'\u2013';
    if (!startTime)
        return u'#' + QString::number(startSegment) + enDash + u'#' + QString::number(endSegment);
    if (!endTime)
        return model::clockText(*startTime);
    return model::clockText(*startTime) + enDash + model::clockText(*endTime);
}

JsonObject TimelineEntry::toJson() const
{
    JsonObject object{
        {u"title"_s, title},
        {u"startSegment"_s, startSegment},
        {u"endSegment"_s, endSegment},
    };
    object.insertIf(u"startTime"_s, startTime);
    object.insertIf(u"endTime"_s, endTime);
    return object;
}

std::expected<TimelineEntry, SummaryDecodeError> TimelineEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    const auto start = lenientInt(object, u"startSegment");
    if (!start)
        return std::unexpected(SummaryDecodeError::keyNotFound(u"startSegment"_s, u"missing startSegment"_s));
    TimelineEntry entry;
    entry.title = lenientString(object, u"title");
    entry.startSegment = *start;
    // An entry with startSegment 12 and no readable endSegment runs from 12 to 12, a single
    // segment.
    entry.endSegment = lenientInt(object, u"endSegment").value_or(*start);
    entry.startTime = timeline_entry_detail::seconds(object, u"startTime");
    entry.endTime = timeline_entry_detail::seconds(object, u"endTime");
    return entry;
}

// Takes in the five fields that the defaulted operator== compares, so equal entries hash alike. A
// field excluded from that comparison must stay out of here too.
size_t qHash(const TimelineEntry &entry, size_t seed)
{
    return ValueHasher(seed)
        .add(entry.title)
        .add(entry.startSegment)
        .add(entry.endSegment)
        .add(entry.startTime)
        .add(entry.endTime)
        .result();
}

} // namespace pelko
