/*
 * Turns dates, times of day and durations into text in the application's language, largely through
 * ICU. Chinese and English use patterns written out here; other languages get theirs from ICU's
 * pattern generator, fed with the letters of the English pattern or a given skeleton. Pattern,
 * weekday and skeleton formatters are built once and kept in a process-wide cache, under a key
 * that joins what shaped them, so a change of language leads to another entry. The cache's mutex
 * covers lookup and building, and each kept formatter has a mutex of its own for use.
 */
#include "core/date_formatters.h"

#include "core/icu_text.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace date_formatters_detail {

// Nothing below removes an entry, which lets the functions hand out references that outlast the
// lock. The hash may move its values as it grows, but the formatter behind each shared_ptr stays
// where it is.
struct Cache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<CachedDateFormatter>> formatters;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const Calendar &calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is a placeholder that the callers replace; the locale given here supplies the
    // language's month and weekday names.
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy"), appLanguageLocale(), status);
    // This locale carries just the calendar system, as in "@calendar=gregorian", and has no say in
    // the language. The created calendar takes over the zone, and the formatter takes over the
    // calendar.
    const icu::Locale calendarLocale(("@calendar=" + calendar.identifier().toStdString()).c_str());
    formatter->adoptCalendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(toIcuText(calendar.timeZoneIdentifier())), calendarLocale, status));
    return formatter;
}

// The formatter kept under `key`, made by `make` the first time.
template<typename Make>
const CachedDateFormatter &keptFormatter(const QString &key, Make make)
{
    auto &formatters = cache();
    const std::lock_guard lock(formatters.mutex);
    std::shared_ptr<CachedDateFormatter> &entry = formatters.formatters[key];
    if (!entry)
        entry = std::make_shared<CachedDateFormatter>(make());
    return *entry;
}

std::mutex &desktopClockMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Gives out the bare optional without locking; callers hold desktopClockMutex() while they touch
// it.
std::optional<QLocale> &desktopClockOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

std::optional<QLocale> desktopClockLocale()
{
    const std::lock_guard lock(desktopClockMutex());
    return desktopClockOverride();
}

// The skeleton with its locale-preferred hour "j" made the desktop clock's hour.
QString withDesktopHour(const QString &skeleton)
{
    QString out = skeleton;
    out.replace(u'j', desktopClockIsTwelveHour() ? u'h' : u'H');
    return out;
}

QString datePart(Date date, Date reference, const Calendar &calendar)
{
    const bool sameYear = calendar.year(date) == calendar.year(reference);
    return sameYear ? cachedDateFormatter(calendar, u"M月d日"_s, u"MMM d"_s).string(date)
                    : cachedDateFormatter(calendar, u"yyyy年M月d日"_s, u"MMM d, yyyy"_s).string(date);
}

QString otherLanguageHours(int hours, int minutes, bool withMinutes)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(appLanguageLocale(), UMEASFMT_WIDTH_NARROW, status);
    icu::Measure measures[2] = {
        icu::Measure(icu::Formattable(int32_t(hours)), icu::MeasureUnit::createHour(status), status),
        icu::Measure(icu::Formattable(int32_t(minutes)), icu::MeasureUnit::createMinute(status), status),
    };
    icu::UnicodeString out;
    icu::FieldPosition position;
    // The count of 1 leaves the minutes out of the text altogether, where 2 would write them even
    // at zero. If ICU fails, the numbers joined by a colon stand in.
    format.formatMeasures(measures, withMinutes ? 2 : 1, out, position, status);
    if (U_FAILURE(status) || out.isEmpty())
        return QString::number(hours) + u':' + QString::number(minutes);
    return fromIcuText(out);
}

} // namespace date_formatters_detail

bool isOtherLanguage()
{
    const AppLanguage language = AppLanguage::current();
    return language != AppLanguage::en && language != AppLanguage::zhHans;
}

const icu::Locale &appLanguageLocale()
{
    static const icu::Locale chineseLocale("zh_CN");
    static const icu::Locale englishLocale("en_US");
    const AppLanguage language = AppLanguage::current();
    if (language == AppLanguage::zhHans)
        return chineseLocale;
    if (language == AppLanguage::en)
        return englishLocale;
    // One constant locale per code, so the reference stays valid.
    static const auto others = [] {
        std::array<icu::Locale, 12> locales;
        // The array is indexed by the language's value, so each value has to stay below its size
        // of 12; adding languages may mean enlarging it.
        for (const AppLanguage each : AppLanguage::allCases())
            locales[each.value()] = icu::Locale(each.toRaw().toStdString().c_str());
        return locales;
    }();
    return others[language.value()];
}

bool desktopClockIsTwelveHour()
{
    const QLocale locale = date_formatters_detail::desktopClockLocale().value_or(QLocale::system());
    // The pattern's letters decide: "h:mm AP" and a bare "h:mm" count as twelve-hour, "HH:mm" does
    // not.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Qt writes the day period as "AP", "ap", "A" or "a"; a 12-hour hour without one still counts twelve.
    return format.contains(u'a', Qt::CaseInsensitive) || (format.contains(u'h') && !format.contains(u'H'));
}

// An empty optional brings back the system's locale. Formatters already kept need no clearing,
// since the hour style is part of the patterns and skeletons in their keys.
void setDesktopClockLocaleForTesting(const std::optional<QLocale> &locale)
{
    const std::lock_guard lock(date_formatters_detail::desktopClockMutex());
    date_formatters_detail::desktopClockOverride() = locale;
}

QString clockTimePattern(bool chinese)
{
    if (!desktopClockIsTwelveHour())
        return u"HH:mm"_s;
    return chinese ? u"ah:mm"_s : u"h:mm a"_s;
}

QString timeOfDayText(qint64 minutes)
{
    if (!desktopClockIsTwelveHour())
        return QString::asprintf("%02d:%02d", int(minutes / 60), int(minutes % 60));
    // The time on a day without clock changes (UTC), in the language's own words for the day period.
    static const Calendar utc(u"gregorian"_s, u"UTC"_s);
    // % keeps the sign of a negative number, so the day is added and the remainder taken again to
    // land in 0 ... 1439. -30 becomes 1410, written as 11:30 PM, and 1500 becomes 60, written as
    // 1:00 AM.
    const qint64 wrapped = ((minutes % 1440) + 1440) % 1440;
    const Date time = Date::fromUnixSeconds(double(wrapped * 60));
    return cachedDateFormatter(utc, clockTimePattern(true), clockTimePattern(false)).string(time);
}

QString clockText(double seconds)
{
    // Checked before the cast, because converting NaN, an infinity or a value too large for qint64
    // is undefined.
    if (!std::isfinite(seconds) || std::abs(seconds) >= 1e12)
        return u"00:00"_s;
    // Fractions are cut off and negative times count as zero: 59.9 gives 00:59, -3 gives 00:00,
    // and 3661 gives 1:01:01.
    const qint64 s = std::max<qint64>(0, qint64(std::trunc(seconds)));
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

QString durationText(double seconds)
{
    // Rounded, unlike clockText(), and before the unit is chosen: 59.4 stays at 59 seconds, while
    // 59.6 becomes 60 and reads as 1 minute.
    const double rounded = std::round(seconds);
    const qint64 s = (!std::isfinite(rounded) || std::abs(rounded) >= 1e12) ? 0 : qint64(rounded);
    if (s <= 59)
        return appLocalized(CatalogueKey(u"%lld 秒"_s, {QString::number(s)}));
    if (s <= 3599)
        return appLocalized(CatalogueKey(u"%lld 分钟"_s, {QString::number(s / 60)}));
    const qint64 hours = s / 3600;
    // From an hour up, leftover seconds are dropped and minutes appear only from a full one: 7325
    // s leaves a rest of 125 and reads "2 hr 2 min", 3630 s leaves 30 and reads "1 hr".
    const qint64 rest = s % 3600;
    const qint64 minutes = rest / 60;
    if (isOtherLanguage())
        return date_formatters_detail::otherLanguageHours(int(hours), int(minutes), rest >= 60);
    const bool chinese = AppLanguage::current() == AppLanguage::zhHans;
    if (rest > 59)
        return chinese ? u"%1 小时 %2 分钟"_s.arg(hours).arg(minutes) : u"%1 hr %2 min"_s.arg(hours).arg(minutes);
    return chinese ? u"%1 小时"_s.arg(hours) : u"%1 hr"_s.arg(hours);
}

void applyDateFormat(icu::SimpleDateFormat &formatter, const QString &chinesePattern, const QString &englishPattern)
{
    const icu::Locale &locale = appLanguageLocale();
    UErrorCode status = U_ZERO_ERROR;
    // Rebuilding on the locale takes the locale's symbols (month and weekday names) along with it.
    icu::SimpleDateFormat relocalized(toIcuText(englishPattern), locale, status);
    if (U_SUCCESS(status)) {
        // The rebuilt formatter starts with a default calendar and zone. Cloning the old calendar
        // carries the caller's system and zone over, before the assignment replaces the old
        // formatter as a whole. If the rebuild failed, the old formatter keeps its symbols and
        // just gets the new pattern below.
        relocalized.adoptCalendar(formatter.getCalendar()->clone());
        formatter = relocalized;
    }
    if (isOtherLanguage()) {
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // The generator takes the fields of one date or time and knows nothing of the dot, so each
        // side is looked up alone and joined again. "MMM d, yyyy · HH:mm" gives the skeletons
        // "MMMdyyyy" and "HHmm". Every letter is taken for a field, so the English pattern must
        // hold no quoted words.
        QStringList parts = englishPattern.split(u" · "_s);
        for (QString &part : parts) {
            QString skeleton;
            for (const QChar c : part) {
                if (c.isLetter())
                    skeleton += c;
            }
            UErrorCode partStatus = U_ZERO_ERROR;
            const icu::UnicodeString best = generator && U_SUCCESS(status)
                ? generator->getBestPattern(toIcuText(skeleton), partStatus)
                : icu::UnicodeString();
            // A part for which ICU finds no pattern keeps its English form.
            if (U_SUCCESS(partStatus) && !best.isEmpty())
                part = fromIcuText(best);
        }
        formatter.applyPattern(toIcuText(parts.join(u" · "_s)));
        return;
    }
    const bool chinese = AppLanguage::current() == AppLanguage::zhHans;
    formatter.applyPattern(toIcuText(chinese ? chinesePattern : englishPattern));
}

QString skeletonDateText(Date date, const icu::Locale &locale, const QString &skeleton)
{
    // A pattern generator reads the whole of the locale's data, which takes milliseconds: the formatter is made
    // once per skeleton, locale and zone, as the others here are (a reminder's text is written for every dated
    // event of the library).
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneID;
    zone->getID(zoneID);
    // The formatter takes the default zone at the moment it is made, so the zone's ID is in the
    // key and a changed default gets a formatter of its own. The leading words keep these keys
    // apart from those of the other functions, which share the hash.
    const QString key = QStringList{u"locale skeleton"_s, skeleton, QString::fromUtf8(locale.getName()),
                                    fromIcuText(zoneID)}
                            .join(u'|');
    return date_formatters_detail::keptFormatter(key, [&]() -> std::unique_ptr<icu::SimpleDateFormat> {
               UErrorCode status = U_ZERO_ERROR;
               const std::unique_ptr<icu::DateTimePatternGenerator> generator(
                   icu::DateTimePatternGenerator::createInstance(locale, status));
               // The null is kept under the key too, so a failed attempt is not repeated, and the
               // text for that key stays empty.
               if (U_FAILURE(status))
                   return nullptr;
               const icu::UnicodeString pattern = generator->getBestPattern(toIcuText(skeleton), status);
               auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
               if (U_FAILURE(status))
                   return nullptr;
               return format;
           })
        .string(date);
}

// Makes a new ICU formatter at each call and keeps none. It takes no Calendar: the text follows
// the default zone and the language locale's own calendar.
QString styledDateText(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle)
{
    const auto icuStyle = [](DateTextStyle style) {
        switch (style) {
        case DateTextStyle::none:
            return icu::DateFormat::kNone;
        case DateTextStyle::brief:
            return icu::DateFormat::kShort;
        case DateTextStyle::abbreviated:
            return icu::DateFormat::kMedium;
        case DateTextStyle::full:
            return icu::DateFormat::kLong;
        }
        return icu::DateFormat::kNone;
    };
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), appLanguageLocale()));
    if (!format)
        return {};
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, hence the factor.
    format->format(UDate(date.timeIntervalSince1970() * 1000.0), text);
    return fromIcuText(text);
}

CachedDateFormatter::CachedDateFormatter(std::unique_ptr<icu::SimpleDateFormat> formatter)
    : m_formatter(std::move(formatter))
{
}

CachedDateFormatter::~CachedDateFormatter() = default;

QString CachedDateFormatter::string(Date date) const
{
    icu::UnicodeString out;
    // ICU's SimpleDateFormat must not be used by several threads at once, and the cache gives the
    // same one to whoever asks with the same key.
    const std::lock_guard lock(m_mutex);
    // One that ICU could not make writes nothing.
    if (!m_formatter)
        return {};
    m_formatter->format(date.timeIntervalSince1970() * 1000.0, out);
    return fromIcuText(out);
}

QString CachedDateFormatter::pattern() const
{
    icu::UnicodeString out;
    const std::lock_guard lock(m_mutex);
    if (!m_formatter)
        return {};
    m_formatter->toPattern(out);
    return fromIcuText(out);
}

const CachedDateFormatter &cachedDateFormatter(const Calendar &calendar, const QString &chinesePattern,
                                               const QString &englishPattern)
{
    const AppLanguage language = AppLanguage::current();
    // Both patterns go into the key, whichever of them the language uses. The desktop clock's hour
    // comes in through them: a switch from "h:mm a" to "HH:mm" finds or makes another formatter.
    const QString key = QStringList{calendar.identifier(), calendar.timeZoneIdentifier(),
                                    QString::fromUtf8(appLanguageLocale().getName()),
                                    language == AppLanguage::en ? u"true"_s : u"false"_s,
                                    isOtherLanguage() ? u"true"_s : u"false"_s, chinesePattern, englishPattern}
                            .join(u'|');
    auto &cache = date_formatters_detail::cache();
    // Held until the new entry is in. If two threads could build the same key side by side, the
    // second insert would replace the first entry and free a formatter whose reference was already
    // handed out.
    const std::lock_guard lock(cache.mutex);
    if (const auto found = cache.formatters.constFind(key); found != cache.formatters.constEnd())
        return **found;
    auto formatter = date_formatters_detail::makeFormatter(calendar);
    applyDateFormat(*formatter, chinesePattern, englishPattern);
    auto entry = std::make_shared<CachedDateFormatter>(std::move(formatter));
    cache.formatters.insert(key, entry);
    return *entry;
}

int cachedDateFormatterCount()
{
    auto &cache = date_formatters_detail::cache();
    const std::lock_guard lock(cache.mutex);
    // Counts the weekday and skeleton formatters as well, since they live in the same hash.
    return int(cache.formatters.size());
}

QString weekdayText(Date date, const Calendar &calendar)
{
    const QString key = QStringList{u"EEE"_s, calendar.identifier(), calendar.timeZoneIdentifier(),
                                    QString::fromUtf8(appLanguageLocale().getName())}
                            .join(u'|');
    return date_formatters_detail::keptFormatter(key, [&] {
               // "EEE" as it is in every language: no skeleton.
               auto formatter = date_formatters_detail::makeFormatter(calendar);
               formatter->applyPattern(icu::UnicodeString(u"EEE"));
               return formatter;
           })
        .string(date);
}

QString skeletonDateText(Date date, const QString &givenSkeleton, const Calendar &calendar)
{
    // Settled before the key is made, so that twelve-hour and 24-hour texts are kept apart: "jm"
    // is looked up as "hm" or as "Hm".
    const QString skeleton = date_formatters_detail::withDesktopHour(givenSkeleton);
    const QString key = QStringList{u"skeleton"_s, skeleton, calendar.identifier(), calendar.timeZoneIdentifier(),
                                    QString::fromUtf8(appLanguageLocale().getName())}
                            .join(u'|');
    return date_formatters_detail::keptFormatter(key, [&] {
               auto formatter = date_formatters_detail::makeFormatter(calendar);
               UErrorCode status = U_ZERO_ERROR;
               std::unique_ptr<icu::DateTimePatternGenerator> generator(
                   icu::DateTimePatternGenerator::createInstance(appLanguageLocale(), status));
               UErrorCode patternStatus = U_ZERO_ERROR;
               const icu::UnicodeString best = generator && U_SUCCESS(status)
                   ? generator->getBestPattern(toIcuText(skeleton), patternStatus)
                   : icu::UnicodeString();
               // Without a generator the skeleton's letters still make a readable pattern.
               formatter->applyPattern(U_SUCCESS(patternStatus) && !best.isEmpty() ? best : toIcuText(skeleton));
               return formatter;
           })
        .string(date);
}

QString skeletonDateText(Date date, const QString &skeleton, Date reference, const Calendar &calendar)
{
    const bool sameYear = calendar.year(date) == calendar.year(reference);
    // Where the year is put does not matter: "MMMd" becomes "yMMMd", and the generator arranges
    // the fields as the language wants them.
    return skeletonDateText(date, sameYear ? skeleton : u'y' + skeleton, calendar);
}

QString dateTimeLine(Date date, Date reference, const Calendar &calendar)
{
    const bool sameYear = calendar.year(date) == calendar.year(reference);
    // Date and time form one pattern around " · ". applyDateFormat() splits at exactly that text
    // for the other languages, so the separator has to be the same in both places.
    const QString chineseTime = clockTimePattern(true);
    const QString englishTime = clockTimePattern(false);
    return sameYear
        ? cachedDateFormatter(calendar, u"M月d日 · "_s + chineseTime, u"MMM d · "_s + englishTime).string(date)
        : cachedDateFormatter(calendar, u"yyyy年M月d日 · "_s + chineseTime, u"MMM d, yyyy · "_s + englishTime)
              .string(date);
}

QString dayLabel(Date date, Date now, const Calendar &calendar)
{
    // With `now` as the reference, the year shows only when it differs. On 1 January the day
    // before therefore reads as yesterday and still carries its year.
    const QString part = date_formatters_detail::datePart(date, now, calendar);
    if (calendar.isDate(date, now))
        return appLocalized(CatalogueKey(u"今天 · %@"_s, {part}));
    // Yesterday is found by calendar days and not by taking off 86400 seconds, because a day on
    // which the clocks change is shorter or longer than that. Later days, tomorrow among them,
    // fall through to the weekday form.
    if (const auto yesterday = calendar.addingDays(-1, now); yesterday && calendar.isDate(date, *yesterday))
        return appLocalized(CatalogueKey(u"昨天 · %@"_s, {part}));
    return part + u' ' + weekdayText(date, calendar);
}

QString dateWeekdayText(Date date, Date reference, const Calendar &calendar)
{
    return date_formatters_detail::datePart(date, reference, calendar) + u' ' + weekdayText(date, calendar);
}

} // namespace pelko
