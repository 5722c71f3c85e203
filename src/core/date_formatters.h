#pragma once
// The fixed shapes in which times, durations and dates are shown, in the in-app language rather than the
// system's. Chinese and English have hand-written LDML patterns; the other languages get theirs derived from the
// English ones through ICU's skeletons. Date formatters are made once per key and kept for the process; every
// function here may be called from any thread.
#include "core/calendar.h"
#include "core/date.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
class Locale;
U_NAMESPACE_END

namespace pelko {

// True when the in-app language is neither en nor zh-Hans.
bool isOtherLanguage();
// zh_CN for Chinese (one shared locale), en_US for English, else the language code.
const icu::Locale &appLanguageLocale();

// Whether the desktop's clock (the time format of the system's locale, as the desktop session sets it) counts twelve
// hours with a day-period marker; else it counts 24. Every time of day the program writes follows it, in the
// in-app language.
bool desktopClockIsTwelveHour();
// Stands in for the system's locale in desktopClockIsTwelveHour(); nothing gives the system's own back.
void setDesktopClockLocaleForTesting(const std::optional<QLocale> &locale);
// The LDML pattern of an hour and minute on the desktop's clock: "HH:mm", or "h:mm a" ("ah:mm" in Chinese).
QString clockTimePattern(bool chinese);
// Minutes after midnight as the desktop's clock writes them in the in-app language: "14:05" (not wrapped past a
// day: 1500 gives "25:00"), or "2:05 PM" / "下午2:05" (wrapped: 1500 gives "1:00 AM").
QString timeOfDayText(qint64 minutes);

// "05:07" under an hour, "1:02:03" from an hour on; "00:00" for anything not finite, huge or negative.
QString clockText(double seconds);
// "30 秒", "1 分钟", "2 hr 5 min": the length of a recording.
QString durationText(double seconds);

// Sets the formatter's locale and pattern for the in-app language.
void applyDateFormat(icu::SimpleDateFormat &formatter, const QString &chinesePattern,
                     const QString &englishPattern);

// A cached formatter. ICU's formatters keep a calendar they change while formatting, so each one serialises its
// own use.
class CachedDateFormatter
{
public:
    explicit CachedDateFormatter(std::unique_ptr<icu::SimpleDateFormat> formatter);
    ~CachedDateFormatter();
    QString string(Date date) const;
    QString pattern() const;

private:
    std::unique_ptr<icu::SimpleDateFormat> m_formatter;
    mutable std::mutex m_mutex;
};

const CachedDateFormatter &cachedDateFormatter(const Calendar &calendar, const QString &chinesePattern,
                                               const QString &englishPattern);
// How many formatters the process cache holds (a language switch adds new ones and keeps the old).
int cachedDateFormatterCount();

// The date in the locale's own pattern for an ICU skeleton ("MMMd", "MMMdEEEE"), in the process's zone; empty when
// ICU has no pattern for it.
QString skeletonDateText(Date date, const icu::Locale &locale, const QString &skeleton);
// `date` in the best pattern the in-app language's locale (appLanguageLocale) has for an ICU skeleton ("jm",
// "MMMdjmm", "yMMMd"), on `calendar`; the hour "j" counts as the desktop's clock does. One formatter per skeleton, locale and calendar, kept for the process.
QString skeletonDateText(Date date, const QString &skeleton, const Calendar &calendar);
// The same with the year added ("y" before the skeleton) when `date` lies in another year of `calendar` than
// `reference`: "12月30日周三" this year, "2025年12月30日周二" for another.
QString skeletonDateText(Date date, const QString &skeleton, Date reference, const Calendar &calendar);

// The platform's own date and time styles in the in-app language's locale and the process's zone; `none` leaves
// that part out.
enum class DateTextStyle : quint8 { none, brief, abbreviated, full };
QString styledDateText(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle);
QString dateTimeLine(Date date, Date reference, const Calendar &calendar);
QString dayLabel(Date date, Date now, const Calendar &calendar);
QString dateWeekdayText(Date date, Date reference, const Calendar &calendar);
QString weekdayText(Date date, const Calendar &calendar);

} // namespace pelko
