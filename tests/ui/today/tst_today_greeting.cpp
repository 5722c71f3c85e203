// The header's greeting and day phase by the hour, the weather accent by the symbol's words, and the application
// clock: its minute rule, the wait to the next minute, the loop and the triggers.
#include "core/app_language.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "ui/kit/theme_colors.h"
#include "ui/today/app_clock.h"
#include "ui/today/greeting_header.h"
#include "ui/today/today_view.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <unicode/locid.h>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_greeting_test {

// A time on Tuesday, 3 March 2026, read in the process's current zone. A TimeZoneOverride
// therefore has to be in place before the call, or the instant belongs to another zone.
Date localTime(int hour, int minute, int second = 0)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 3, 3), QTime(hour, minute, second), Qt::LocalTime));
}

} // namespace today_greeting_test

// Most tests pass a date straight to a function. Those on the clock drive a ManualClock by hand,
// so minutes and midnight pass without real waiting.
class TodayGreetingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after failed rows too, so a language applied by one test doesn't reach the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // The rows sit on the edges of the ranges: 04:59 still belongs to the evening and 05:00
        // starts the morning.
        QTest::newRow("04:59") << QTime(4, 59) << QString() << u"晚上好"_s << u"Good evening"_s;
        QTest::newRow("05:00") << QTime(5, 0) << QString() << u"早上好"_s << u"Good morning"_s;
        QTest::newRow("09:00 with a name") << QTime(9, 0) << u"李雷"_s << u"早上好，李雷"_s
                                           << u"Good morning, 李雷"_s;
        // Chinese has a greeting of its own for noon, from 11:00 until 13:00, where English
        // already says "Good afternoon" and keeps it until 18:00.
        QTest::newRow("11:00") << QTime(11, 0) << QString() << u"中午好"_s << u"Good afternoon"_s;
        QTest::newRow("12:30") << QTime(12, 30) << QString() << u"中午好"_s << u"Good afternoon"_s;
        QTest::newRow("13:00") << QTime(13, 0) << QString() << u"下午好"_s << u"Good afternoon"_s;
        QTest::newRow("18:00") << QTime(18, 0) << QString() << u"晚上好"_s << u"Good evening"_s;
        QTest::newRow("23:59") << QTime(23, 59) << QString() << u"晚上好"_s << u"Good evening"_s;
    }
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        // Has to come before localTime(), and stays alive while greetingText() works out the hour,
        // so both use the same zone.
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const Date date = today_greeting_test::localTime(time.hour(), time.minute());
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(greetingText(name, date), zh);
        // The same date is greeted again after the switch, so the text has to follow the language
        // at the time of the call.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(greetingText(name, date), en);
    }

    void dayPhaseByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("phase");
        // The phases don't start at midnight: 0 begins at 05:00, and the hours before it are phase
        // 6, after phase 5 has run from 20:00 to the end of the day.
        for (const auto &[time, phase] : QList<std::pair<QTime, int>>{{QTime(4, 59), 6}, {QTime(5, 0), 0},
                                                                      {QTime(7, 59), 0}, {QTime(8, 0), 1},
                                                                      {QTime(14, 59), 2}, {QTime(15, 0), 3},
                                                                      {QTime(19, 59), 4}, {QTime(20, 0), 5},
                                                                      {QTime(23, 59), 5}})
            QTest::newRow(qPrintable(time.toString(u"HH:mm"_s))) << time << phase;
    }
    void dayPhaseByHour()
    {
        QFETCH(QTime, time);
        QFETCH(int, phase);
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        QCOMPARE(dayPhase(today_greeting_test::localTime(time.hour(), time.minute())), phase);
    }

    void weatherAccent_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("accent");
        const QColor amber = QColor::fromRgbF(1.0f, 0.72f, 0.1f);
        QTest::newRow("cloud and sun") << u"cloud.sun.fill"_s << amber;
        // The name holds both "moon" and "rain". Amber wins, so the rule for sun and moon must be
        // tried before the one for rain.
        QTest::newRow("moon and rain: first rule") << u"cloud.moon.rain.fill"_s << amber;
        QTest::newRow("rain") << u"cloud.rain.fill"_s << QColor::fromRgbF(0.35f, 0.72f, 1.0f);
        QTest::newRow("sleet") << u"cloud.sleet.fill"_s << QColor::fromRgbF(0.6f, 0.82f, 1.0f);
        // Fog gets no fixed colour but the brand colour at 0.55 opacity, so its accent follows the
        // theme.
        QTest::newRow("fog") << u"cloud.fog.fill"_s << themeBrandColor().withOpacity(0.55).color();
    }
    void weatherAccent()
    {
        QFETCH(QString, symbol);
        QFETCH(QColor, accent);
        QCOMPARE(weatherAccentColor(symbol).color(), accent);
    }

    // In the locale's own unit for weather, narrow, whole degrees.
    void temperatureInTheLocalesUnit()
    {
        // 21.4 °C is 70.52 °F and rounds to 71. Rounding to 21 first would give 69.8 and so 70,
        // which is why the conversion comes before the rounding.
        QCOMPARE(temperatureText(21.4, u"celsius"_s, icu::Locale("en_US")), u"71°F"_s);
        QCOMPARE(temperatureText(21.4, u"celsius"_s, icu::Locale("de_DE")), u"21°C"_s);
        // The conversion works the other way too: 71 °F is 21.67 °C, shown as 22.
        QCOMPARE(temperatureText(71, u"fahrenheit"_s, icu::Locale("de_DE")), u"22°C"_s);
    }

    // Wide weekday, month and day in the in-app language's locale, upper case.
    void dateLine_data()
    {
        // The language travels as an int and is cast back to AppLanguage::Value when it is
        // applied.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << int(AppLanguage::en) << u"TUESDAY, MARCH 3"_s;
        QTest::newRow("zh") << int(AppLanguage::zhHans) << u"3月3日星期二"_s;
        QTest::newRow("ja") << int(AppLanguage::ja) << u"3月3日火曜日"_s;
    }
    void dateLine()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        AppLanguage::applyLive(AppLanguage::Value(language));
        QCOMPARE(TodayView::dateLineText(today_greeting_test::localTime(10, 0)), text);
    }

    // On a wide window the column stays 1,180 wide in the middle; the date line turns over at midnight by itself.
    void pageColumnAndHeader()
    {
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        AppLanguage::applyLive(AppLanguage::en);
        // Thirty seconds before midnight, so one short step crosses both the minute and the day.
        auto clock = std::make_shared<ManualClock>(today_greeting_test::localTime(23, 59, 30));
        Clock::setShared(clock);
        // The application clock is shared by the whole process and may still hold an earlier time;
        // the tick makes it read the new clock before the page is built.
        AppClock::shared().tick();
        {
            TodayView::Sources sources;
            sources.timetableLines = [] { return QStringList(); };
            TodayView page(std::move(sources));
            page.resize(1600, 900);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            auto *column = page.findChild<QWidget *>(u"TodayColumn"_s);
            QCOMPARE(column->width(), TodayView::kColumnMaxWidth);
            // Centred means equal margins: with a column of 1180 in a page of 1600, x is 210, and
            // 210 * 2 + 1180 is 1600.
            QCOMPARE(column->mapTo(&page, QPoint(0, 0)).x() * 2 + column->width(), page.width());
            QCOMPARE(page.dateLine()->text(), u"TUESDAY, MARCH 3"_s);
            QCOMPARE(page.greeting()->text(), u"Good evening"_s);
            // Lands exactly on 00:00:00. The texts are compared without a wait, so the page must
            // update while the clock is being advanced.
            clock->advance(Milliseconds(30'000));
            QCOMPARE(page.dateLine()->text(), u"WEDNESDAY, MARCH 4"_s);
            // The greeting stays the same across midnight, as the hours before 05:00 count as
            // evening.
            QCOMPARE(page.greeting()->text(), u"Good evening"_s);
        }
        // The inner block has destroyed the page by now, so no page is left using the manual clock
        // when it is withdrawn.
        Clock::setShared(nullptr);
    }

    // Started at second 30 the loop first waits 30 s; a tick in the same minute says nothing; the minute boundary
    // ticks once and offers the refresh; a trigger does the same; a second start registers nothing new.
    void clockMinuteLoop()
    {
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        ManualClock clock(today_greeting_test::localTime(9, 15, 30));
        AppClock app(&clock);
        QSignalSpy changed(&app, &AppClock::nowChanged);
        int refreshes = 0;
        app.setOnRefresh([&refreshes] { ++refreshes; });
        QCOMPARE(app.nextWait(), Milliseconds(30'000));
        app.start();
        QVERIFY(app.started());
        // Kept for the end of the test, where a second start() must leave the number unchanged.
        const int watchers = app.watcherCount();
        QVERIFY(watchers >= 1);
        // It is now 09:15:59, still the minute the clock started in, so the tick by hand emits
        // nothing.
        clock.advance(Milliseconds(29'000));
        app.tick();
        QCOMPARE(changed.size(), 0);
        // One millisecond short of the boundary nothing may have happened; the next millisecond
        // reaches 09:16:00.
        clock.advance(Milliseconds(999));
        QCOMPARE(refreshes, 0);
        clock.advance(Milliseconds(1));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(refreshes, 1);
        QCOMPARE(app.now(), today_greeting_test::localTime(9, 16, 0));
        // Exactly on a boundary the wait is a whole minute and not zero, so the loop can't fire
        // again at once.
        QCOMPARE(app.nextWait(), Milliseconds(60'000));
        clock.advance(Milliseconds(59'000));
        QCOMPARE(app.nextWait(), Milliseconds(1'000));
        QCOMPARE(refreshes, 1);

        // Still 09:16, so the trigger emits no change of time but offers the refresh all the same.
        app.trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(refreshes, 2);
        app.start();
        QCOMPARE(app.watcherCount(), watchers);
    }

    // logind's PrepareForSleep(false) is the wake: it ticks and offers the refresh once; going to sleep does not.
    void clockWakeTrigger()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus to stand logind on");
        const QString peerName = u"pelko-logind-stand-in"_s;
        // A separate named connection plays logind, so its signals really cross the bus to the
        // application clock, which listens on the default session connection.
        QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
        // Fails if another process on this bus already owns the name.
        QVERIFY(logind.registerService(QString::fromLatin1(AppClock::kLoginService)));
        {
            ManualClock clock(today_greeting_test::localTime(9, 15, 30));
            AppClock app(&clock);
            app.setSleepBus(QDBusConnection::sessionBus());
            int refreshes = 0;
            app.setOnRefresh([&refreshes] { ++refreshes; });
            QSignalSpy changed(&app, &AppClock::nowChanged);
            app.start();
            // The signal carries one bool: true before going to sleep, false after waking.
            const auto announce = [&logind](bool sleeping) {
                QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(AppClock::kLoginPath),
                                                                 QString::fromLatin1(AppClock::kLoginInterface),
                                                                 u"PrepareForSleep"_s);
                signal << sleeping;
                logind.send(signal);
            };
            announce(true);
            clock.advance(Milliseconds(10'000));
            QCOMPARE(refreshes, 0);
            // The machine slept past the minute loop's call; the wake catches the clock up.
            clock.suspend(Milliseconds(6'385'000));
            announce(false);
            // The signal arrives through the event loop, hence the retrying check.
            QTRY_COMPARE(refreshes, 1);
            // Well over a hundred minutes were slept through, yet the time is announced once, not
            // once a minute.
            QCOMPARE(changed.size(), 1);
            // 09:15:30 plus 10 s is 09:15:40, and the 6385 s asleep are 1 h 46 min 25 s, which
            // gives 11:02:05.
            QCOMPARE(app.now(), today_greeting_test::localTime(11, 2, 5));
        }
        logind.unregisterService(QString::fromLatin1(AppClock::kLoginService));
        QDBusConnection::disconnectFromBus(peerName);
    }
};

PELKO_TEST(TodayGreetingTest)

} // namespace pelko

#include "tst_today_greeting.moc"
