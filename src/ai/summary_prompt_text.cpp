#include "ai/summary_prompt_text.h"

#include "core/calendar.h"
#include "core/icu_text.h"
#include "model/clock_text.h"
#include "model/transcript_segment.h"

#include <QStringList>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace summary_prompt_text_detail {

// English weekday names whatever the user's language, in the process's current zone. Made per call: ICU's
// formatters are not safe to share between threads, and these texts are made once per prompt.
std::unique_ptr<icu::SimpleDateFormat> englishFormatter(const char16_t *pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), posix, status);
    formatter->adoptCalendar(new icu::GregorianCalendar(icu::TimeZone::createDefault(), posix, status));
    return U_SUCCESS(status) ? std::move(formatter) : nullptr;
}

QString format(const icu::SimpleDateFormat &formatter, Date date)
{
    icu::UnicodeString text;
    formatter.format(date.timeIntervalSince1970() * 1000.0, text);
    return fromIcuText(text);
}

} // namespace summary_prompt_text_detail

QString promptLine(const TranscriptSegment &segment)
{
    QString line = u"[#"_s + QString::number(segment.id);
    if (segment.start) {
        line += u' ' + model::clockText(*segment.start);
        if (segment.end)
            line += u'\u2013' + model::clockText(*segment.end);
    }
    if (segment.page)
        line += u" p."_s + QString::number(*segment.page);
    if (segment.speaker)
        line += u" | "_s + *segment.speaker;
    return line + u"] "_s + segment.text;
}

QString promptTranscript(const QList<TranscriptSegment> &segments)
{
    QString text;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += promptLine(segments[i]);
    }
    return text;
}

QString weekdayDateText(Date date)
{
    const auto formatter = summary_prompt_text_detail::englishFormatter(u"yyyy-MM-dd (EEEE)");
    return formatter ? summary_prompt_text_detail::format(*formatter, date) : QString();
}

QString weekdayCalendarText(Date date)
{
    const auto formatter = summary_prompt_text_detail::englishFormatter(u"yyyy-MM-dd EEE");
    if (!formatter)
        return {};
    // Whole calendar days from the day's start, so a daylight-saving change in the window never moves a day.
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(date);
    QStringList days;
    for (int offset = -3; offset <= 21; ++offset) {
        if (const std::optional<Date> day = calendar.addingDays(offset, start))
            days.append(summary_prompt_text_detail::format(*formatter, *day));
    }
    return days.join(u", "_s);
}

} // namespace pelko
