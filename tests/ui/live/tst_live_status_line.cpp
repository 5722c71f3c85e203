// The status line of another device's recording: the name limit counted in characters as a person sees them, the
// three forms in both languages, and the clock text with its bad readings.
#include "core/app_language.h"
#include "support/test_registry.h"
#include "ui/live/live_status_line.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko::tst_live_status_line_detail {

// Name, status and away are the inputs the status line tests vary. Id and platform are the same in
// each session, so a difference in the text can't come from them.
LiveSession session(const QString &name, const QString &status, std::optional<bool> away)
{
    LiveSession s;
    s.id = u"s1"_s;
    s.deviceName = name;
    s.platform = u"ios"_s;
    s.status = status;
    s.away = away;
    return s;
}

// A clock standing at `seconds`.
LiveClock standing(double seconds)
{
    // Only the reading is set; whether the clock runs and its base uptime stay at their defaults.
    // The clock test asks at uptime 100 and still expects the plain seconds, so it relies on a
    // default clock that stands still.
    LiveClock clock;
    clock.baseSeconds = seconds;
    return clock;
}

} // namespace pelko::tst_live_status_line_detail

namespace pelko {

using namespace tst_live_status_line_detail;

class LiveStatusLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a failed check has
    // returned early, so a language applied in one row can't reach the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    // A name over the limit keeps limit − 1 characters and ends in an ellipsis that counts as the
    // last one: 12 letters with limit 10 become 9 letters and "…". A name exactly at the limit
    // stays whole.
    void nameLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 characters, limit 10") << u"ABCDEFGHIJKL"_s << std::optional<int>(10) << u"ABCDEFGHI…"_s;
        QTest::newRow("10 characters, limit 10") << u"ABCDEFGHIJ"_s << std::optional<int>(10) << u"ABCDEFGHIJ"_s;
        QTest::newRow("30 characters, limit 22")
            << u"123456789012345678901234567890"_s << std::optional<int>(22) << u"123456789012345678901…"_s;
        // An empty optional means no limit at all, unlike 0, which still cuts.
        QTest::newRow("no limit") << u"A very long device name of someone"_s << std::optional<int>()
                                  << u"A very long device name of someone"_s;
        // Each emoji, a skin tone or a family joined by zero-width joiners included, is one character.
        QTest::newRow("emoji within the limit") << u"😀👍🏽👨‍👩‍👧"_s << std::optional<int>(3) << u"😀👍🏽👨‍👩‍👧"_s;
        // Four characters, limit 3: two stay, then the ellipsis. The thumb with its skin tone is
        // two code points and the family five, so counting code points or UTF-16 units would cut
        // too early or split a joined emoji.
        QTest::newRow("emoji over the limit") << u"😀👍🏽👨‍👩‍👧🎧"_s << std::optional<int>(3) << u"😀👍🏽…"_s;
        QTest::newRow("Chinese") << u"小明的苹果手机"_s << std::optional<int>(4) << u"小明的…"_s;
        // Limit − 1 would leave nothing here, so one character is kept anyway and the result,
        // "A…", is longer than the limit. Zero and negative limits end at the same text.
        QTest::newRow("limit 1") << u"AB"_s << std::optional<int>(1) << u"A…"_s;
        QTest::newRow("limit 0") << u"AB"_s << std::optional<int>(0) << u"A…"_s;
        QTest::newRow("negative limit") << u"AB"_s << std::optional<int>(-3) << u"A…"_s;
        // With nothing to cut there is no ellipsis either, whatever the limit.
        QTest::newRow("empty name, limit 0") << QString() << std::optional<int>(0) << QString();
    }
    void nameLimit()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, limit);
        QFETCH(QString, shown);
        QCOMPARE(liveLimitedName(name, limit), shown);
        // The language matters from here on, because the expected ending is English. The same
        // shortened name must turn up inside the full line; for the empty name the line starts
        // with the space before "is".
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(liveStatusLine(session(name, u"recording"_s, std::nullopt), standing(0), limit, 0),
                 shown + u" is recording · 00:00"_s);
    }

    // Away changes the text only together with "paused": the recording row has it set to true and
    // still gets the plain recording form. A missing value reads like false.
    void forms_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<bool>>("away");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("paused and away") << u"paused"_s << std::optional<bool>(true)
                                         << u"Paused · Pad is offline · 01:05"_s << u"已暂停 · Pad 不在线 · 01:05"_s;
        QTest::newRow("paused, not away") << u"paused"_s << std::optional<bool>(false)
                                          << u"Paused · Pad · 01:05"_s << u"已暂停 · Pad · 01:05"_s;
        QTest::newRow("paused, away missing") << u"paused"_s << std::optional<bool>()
                                              << u"Paused · Pad · 01:05"_s << u"已暂停 · Pad · 01:05"_s;
        QTest::newRow("recording") << u"recording"_s << std::optional<bool>(true)
                                   << u"Pad is recording · 01:05"_s << u"Pad 正在录音 · 01:05"_s;
        QTest::newRow("ended reads as recording") << u"ended"_s << std::optional<bool>()
                                                  << u"Pad is recording · 01:05"_s << u"Pad 正在录音 · 01:05"_s;
    }
    void forms()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<bool>, away);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // One session is read in both languages, so the line has to follow the language in force
        // at the call and not one remembered from an earlier call.
        const LiveSession s = session(u"Pad"_s, status, away);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(liveStatusLine(s, standing(65), std::nullopt, 0), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(liveStatusLine(s, standing(65), std::nullopt, 0), chinese);
    }

    // Fractions are dropped, not rounded: 59.9 gives 00:59. From 3600 seconds on an hour without
    // padding comes first, so 3725 = 3600 + 2 × 60 + 5 gives 1:02:05.
    void clock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59.9 s") << 59.9 << u"00:59"_s;
        QTest::newRow("65 s") << 65.0 << u"01:05"_s;
        QTest::newRow("an hour") << 3600.0 << u"1:00:00"_s;
        QTest::newRow("3,725 s") << 3725.0 << u"1:02:05"_s;
        QTest::newRow("negative") << -12.0 << u"00:00"_s;
        // NaN and infinity have no integer value, and converting them to one is undefined in C++,
        // so they must be caught before the seconds are split. Like negative readings they show as
        // 00:00.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"00:00"_s;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"00:00"_s;
    }
    void clock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        AppLanguage::applyLive(AppLanguage::en);
        // The uptime of 100 must leave no trace in the text, since a standing clock ignores it.
        QCOMPARE(liveStatusLine(session(u"Mac"_s, u"recording"_s, std::nullopt), standing(seconds), std::nullopt, 100),
                 u"Mac is recording · "_s + text);
    }

    void aRunningClockIsReadWhenAsked()
    {
        AppLanguage::applyLive(AppLanguage::en);
        LiveClock clock = standing(10);
        // A running clock reads base seconds plus the uptime passed since the base uptime. At 50
        // that adds nothing to the 10; at 52.5 it gives 12.5, shown as 00:12.
        clock.baseUptime = 50;
        clock.running = true;
        const LiveSession s = session(u"Mac"_s, u"recording"_s, std::nullopt);
        QCOMPARE(liveStatusLine(s, clock, std::nullopt, 50), u"Mac is recording · 00:10"_s);
        QCOMPARE(liveStatusLine(s, clock, std::nullopt, 52.5), u"Mac is recording · 00:12"_s);
    }
};

PELKO_TEST(LiveStatusLineTest)

} // namespace pelko

#include "tst_live_status_line.moc"
