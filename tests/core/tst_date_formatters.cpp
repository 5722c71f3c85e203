/*
 * Checks the texts that clockText, durationText and the date functions give for fixed inputs, and
 * then the cache that hands out date formatters. The app language is state shared by the whole
 * program, so a test whose result depends on it sets it first, and cleanup puts it back
 * afterwards. Expected texts that come from the translation catalogue are written with a short
 * prefix and resolved once the row's language is in force. The rows of dateTexts carry their own
 * zone and their own present moment, so their results do not hang on the clock or zone of the
 * machine.
 */
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <array>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {

class DateFormattersTest : public QObject
{
    Q_OBJECT

    static Date at(const QString &isoLocal, const QString &zone)
    {
        // The text names no zone, so it is read as local time first. Setting the zone then keeps
        // the digits and changes the moment they mean: 23:59 in Asia/Shanghai becomes 15:59 UTC.
        // Converting to the zone instead would shift the digits by the machine's own offset.
        QDateTime local = QDateTime::fromString(isoLocal, Qt::ISODate);
        local.setTimeZone(QTimeZone(zone.toUtf8()));
        return Date::fromDateTime(local);
    }

private Q_SLOTS:
    // Qt Test calls this after every test function and after every row of a table, also when a
    // check failed, so a language applied by one row cannot leak into the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void clockTextTable_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"00:00"_s;
        // Seconds are cut here, not rounded as in durationText, so 59.9 stays below the minute.
        QTest::newRow("just under a minute truncates") << 59.9 << u"00:59"_s;
        QTest::newRow("last minute of the hour") << 3599.0 << u"59:59"_s;
        // From 3600 s on the form changes from mm:ss to h:mm:ss.
        QTest::newRow("an hour") << 3600.0 << u"1:00:00"_s;
        QTest::newRow("hours are not padded") << 3723.0 << u"1:02:03"_s;
        QTest::newRow("ten hours") << 36000.0 << u"10:00:00"_s;
        QTest::newRow("negative") << -5.0 << u"00:00"_s;
        // Values that cannot be shown as a time, here infinity, NaN and 1e12, give the same text
        // as zero.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"00:00"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"00:00"_s;
        QTest::newRow("too large") << 1e12 << u"00:00"_s;
    }
    void clockTextTable()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(clockText(seconds), text);
    }

    void durationTextTable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // "s:" and "m:" stand for the catalogue forms, resolved while the row runs, in its language.
        QTest::newRow("zh 29.5 rounds half away") << u"zh-Hans"_s << 29.5 << u"s:30"_s;
        // A negative length stays in the seconds form and keeps its sign, whereas clockText shows
        // zero for it.
        QTest::newRow("zh negative is seconds") << u"zh-Hans"_s << -3.0 << u"s:-3"_s;
        QTest::newRow("zh 59.4") << u"zh-Hans"_s << 59.4 << u"s:59"_s;
        // Rounding comes before the choice of unit: 59.5 becomes 60 s, which is one minute, while
        // 59.4 becomes 59 s and stays in seconds.
        QTest::newRow("zh 59.5 is a minute") << u"zh-Hans"_s << 59.5 << u"m:1"_s;
        // Above a minute the leftover seconds are dropped: 119 s is 1 min 59 s and reads as one
        // minute, not two.
        QTest::newRow("zh 119") << u"zh-Hans"_s << 119.0 << u"m:1"_s;
        QTest::newRow("zh 3600") << u"zh-Hans"_s << 3600.0 << u"1 小时"_s;
        // 3659 s is 1 h 0 min 59 s. The seconds are dropped and a zero minute part is left out, so
        // the minutes first show at 3660 s.
        QTest::newRow("zh 3659") << u"zh-Hans"_s << 3659.0 << u"1 小时"_s;
        QTest::newRow("zh 3660") << u"zh-Hans"_s << 3660.0 << u"1 小时 1 分钟"_s;
        QTest::newRow("en 7500") << u"en"_s << 7500.0 << u"2 hr 5 min"_s;
        QTest::newRow("en 3659") << u"en"_s << 3659.0 << u"1 hr"_s;
        QTest::newRow("en not a number") << u"en"_s << std::numeric_limits<double>::quiet_NaN() << u"s:0"_s;
        // Other languages: ICU's narrow units, its counterpart of the abbreviated style.
        QTest::newRow("ja two hours, hours only") << u"ja"_s << 7200.0 << u"2h"_s;
        QTest::newRow("ja 3660") << u"ja"_s << 3660.0 << u"1h1m"_s;
        QTest::newRow("ko 3659, hours only") << u"ko"_s << 3659.0 << u"1시간"_s;
    }
    void durationTextTable()
    {
        QFETCH(QString, language);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // This has to come before appLocalized and durationText, as both sides of the comparison
        // must be in the same language. The result of fromRaw is dereferenced unchecked, so a row
        // may only use a language code that it knows.
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        if (text.startsWith(u"s:"))
            text = appLocalized(CatalogueKey(u"%lld 秒"_s, {text.mid(2)}));
        else if (text.startsWith(u"m:"))
            text = appLocalized(CatalogueKey(u"%lld 分钟"_s, {text.mid(2)}));
        QCOMPARE(durationText(seconds), text);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("withWeekday");
        // Just after midnight: a recording from a minute before midnight is yesterday's.
        QTest::newRow("en after midnight") << u"en"_s << u"Europe/Berlin"_s << u"2024-03-04T23:59:00"_s
                                           << u"2024-03-05T00:01:00"_s << u"Mar 4 · 23:59"_s
                                           << u"yesterday:Mar 4"_s << u"Mar 4 Mon"_s;
        QTest::newRow("zh after midnight") << u"zh-Hans"_s << u"Asia/Shanghai"_s << u"2024-03-04T23:59:00"_s
                                           << u"2024-03-05T00:01:00"_s << u"3月4日 · 23:59"_s
                                           << u"yesterday:3月4日"_s << u"3月4日 周一"_s;
        // The day must be judged in the calendar's zone: 14:07 and 20:00 in New York are 19:07 UTC
        // and 01:00 UTC of the next day, so counting in UTC would make this yesterday.
        QTest::newRow("en today") << u"en"_s << u"America/New_York"_s << u"2024-03-05T14:07:00"_s
                                  << u"2024-03-05T20:00:00"_s << u"Mar 5 · 14:07"_s << u"today:Mar 5"_s
                                  << u"Mar 5 Tue"_s;
        // Only about 38 hours lie between the two times, but they are two calendar days apart, so
        // the label falls back to the date with its weekday.
        QTest::newRow("en two days ago") << u"en"_s << u"Europe/Berlin"_s << u"2024-03-03T10:00:00"_s
                                         << u"2024-03-05T00:01:00"_s << u"Mar 3 · 10:00"_s << u"Mar 3 Sun"_s
                                         << u"Mar 3 Sun"_s;
        // The year is shown because it differs from the year of the present moment, even though
        // only 40 minutes have passed. The label still counts calendar days, so it says yesterday
        // across the turn of the year.
        QTest::newRow("en earlier year") << u"en"_s << u"Europe/Berlin"_s << u"2023-12-31T23:30:00"_s
                                         << u"2024-01-01T00:10:00"_s << u"Dec 31, 2023 · 23:30"_s
                                         << u"yesterday:Dec 31, 2023"_s << u"Dec 31, 2023 Sun"_s;
        QTest::newRow("zh earlier year") << u"zh-Hans"_s << u"Asia/Shanghai"_s << u"2022-06-01T08:05:00"_s
                                         << u"2024-01-01T00:10:00"_s << u"2022年6月1日 · 08:05"_s
                                         << u"2022年6月1日 周三"_s << u"2022年6月1日 周三"_s;
        // Other languages: each half of the English pattern is localized on its own and joined with " · ".
        QTest::newRow("ja same year") << u"ja"_s << u"Asia/Tokyo"_s << u"2024-03-04T23:59:00"_s
                                      << u"2024-03-05T00:01:00"_s << u"3月4日 · 23:59"_s << u"yesterday:3月4日"_s
                                      << u"3月4日 月"_s;
        // The hour has no leading zero in Japanese, 9:00, while the Chinese row above pads it to
        // 08:05.
        QTest::newRow("ja earlier year") << u"ja"_s << u"Asia/Tokyo"_s << u"2023-03-04T09:00:00"_s
                                         << u"2024-03-05T00:01:00"_s << u"2023年3月4日 · 9:00"_s
                                         << u"2023年3月4日 土"_s << u"2023年3月4日 土"_s;
    }
    void dateTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, zone);
        QFETCH(QString, date);
        QFETCH(QString, now);
        QFETCH(QString, dateTime);
        QFETCH(QString, label);
        QFETCH(QString, withWeekday);
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        const Calendar calendar(u"gregorian"_s, zone);
        const Date when = at(date, zone);
        const Date reference = at(now, zone);
        // The prefix is cut off and the rest goes into the catalogue text: "today:Mar 5" passes
        // "Mar 5" as its argument. Labels without a prefix are compared as they stand.
        if (label.startsWith(u"today:"))
            label = appLocalized(CatalogueKey(u"今天 · %@"_s, {label.mid(6)}));
        else if (label.startsWith(u"yesterday:"))
            label = appLocalized(CatalogueKey(u"昨天 · %@"_s, {label.mid(10)}));
        QCOMPARE(dateTimeLine(when, reference, calendar), dateTime);
        QCOMPARE(dayLabel(when, reference, calendar), label);
        QCOMPARE(dateWeekdayText(when, reference, calendar), withWeekday);
    }

    void theDayFollowsTheCalendarsZone()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // 23:30 in Berlin is already the next day in Tokyo.
        const Date when = at(u"2024-03-04T23:30:00"_s, u"Europe/Berlin"_s);
        // One moment serves as both date and present, so the year stays out of the text and only
        // the zone differs. 23:30 in Berlin is 22:30 UTC, which is 07:30 on March 5 in Tokyo.
        QCOMPARE(dateTimeLine(when, when, Calendar(u"gregorian"_s, u"Europe/Berlin"_s)), u"Mar 4 · 23:30"_s);
        QCOMPARE(dateTimeLine(when, when, Calendar(u"gregorian"_s, u"Asia/Tokyo"_s)), u"Mar 5 · 07:30"_s);
    }

    void aLanguageSwitchMakesNewFormattersAndKeepsTheOld()
    {
        const Calendar calendar(u"gregorian"_s, u"UTC"_s);
        AppLanguage::applyLive(AppLanguage::en);
        const CachedDateFormatter &english = cachedDateFormatter(calendar, u"M月"_s, u"MMM"_s);
        // Counted after the first lookup, so that the English formatter is already included and
        // the later difference comes from the Chinese one alone.
        const int before = cachedDateFormatterCount();
        // Comparing addresses shows that the same arguments in the same language give the very
        // same object, not an equal copy.
        QCOMPARE(&cachedDateFormatter(calendar, u"M月"_s, u"MMM"_s), &english);
        QCOMPARE(cachedDateFormatterCount(), before);
        AppLanguage::applyLive(AppLanguage::zhHans);
        const CachedDateFormatter &chinese = cachedDateFormatter(calendar, u"M月"_s, u"MMM"_s);
        QVERIFY(&chinese != &english);
        QCOMPARE(cachedDateFormatterCount(), before + 1);
        QCOMPARE(chinese.pattern(), u"M月"_s);
        // The English reference is read again after the switch. Callers may still hold such a
        // reference, so the cache must neither drop nor move an entry when it gains another.
        QCOMPARE(english.pattern(), u"MMM"_s);
    }

    void formattersAreSafeFromManyThreads()
    {
        AppLanguage::applyLive(AppLanguage::en);
        const Calendar calendar(u"gregorian"_s, u"UTC"_s);
        const Date base = at(u"2024-03-05T10:00:00"_s, u"UTC"_s);
        std::vector<std::thread> threads;
        // An array of bool gives each thread an element of its own to write. A std::vector<bool>
        // packs its flags into shared words, and writing neighbouring flags from several threads
        // would be a data race.
        std::array<bool, 8> ok{};
        for (int thread = 0; thread < 8; ++thread) {
            // The thread number is captured by value because the loop goes on changing it;
            // everything else is shared by reference and outlives the threads, which are joined
            // below.
            threads.emplace_back([&, thread] {
                ok[thread] = true;
                for (int i = 0; i < 300; ++i) {
                    // Each thread formats its own hour; a shared calendar changed mid-format would mix them.
                    const Date when = base.addingTimeInterval(3600.0 * thread);
                    // Thread 0 expects 10:00 and thread 7 expects 17:00. A mismatch is only noted
                    // here, because QVERIFY just returns from the function it stands in and would
                    // end the lambda, not the test.
                    if (dateTimeLine(when, when, calendar) != u"Mar 5 · %1:00"_s.arg(10 + thread))
                        ok[thread] = false;
                }
            });
        }
        // Joining first makes the flags written by the threads visible here, and a std::thread
        // destroyed while still joinable would end the program.
        for (std::thread &each : threads)
            each.join();
        for (const bool each : ok)
            QVERIFY(each);
    }
};

PELKO_TEST(DateFormattersTest)

} // namespace pelko

#include "tst_date_formatters.moc"
