// The device glyph and the status text of another device's recording: the symbol for each platform word, the
// paused colour on its spring and the cross-fade of a new symbol; the status text ticking once a second of manual
// time only while it is on screen, its changed digits rolling into place. Pictures in both looks and languages go to the test artifacts.
#include "core/clock.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/symbol_icon.h"
#include "ui/live/live_device_glyph.h"
#include "ui/live/live_glass.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_live_status_views_detail {

// Away is left out by default, which is the case of a session that doesn't report it.
LiveSession session(const QString &status, std::optional<bool> away = std::nullopt)
{
    LiveSession s;
    s.id = u"s1"_s;
    // The tags and the curly apostrophe are there to be shown as they stand: the tests expect the
    // name letter for letter, so it must never be read as rich text.
    s.deviceName = u"Lin’s iPhone <b>15</b>"_s;
    s.platform = u"ios"_s;
    s.status = status;
    s.away = away;
    return s;
}

LiveClock clockAt(double seconds, bool running)
{
    LiveClock clock;
    clock.baseSeconds = seconds;
    // The tests move only the manual clock and expect the reading to follow, so this uptime has to
    // come from the shared clock that init() sets. Build the clock after that, or base and later
    // readings belong to different time sources.
    clock.baseUptime = LiveClock::uptime();
    clock.running = running;
    return clock;
}

// The header's row: the glyph and the status on a glass capsule.
struct StatusRow {
    // Owns the whole row. The glyph and the text are children of the glass and go with it, so the
    // two raw pointers are valid only as long as this one. It is initialised before the
    // constructor's body, which needs it as the parent.
    std::unique_ptr<LiveGlass> glass = std::make_unique<LiveGlass>(LiveGlassShape::capsule());
    LiveDeviceGlyph *glyph;
    LiveStatusText *text;

    // The ticks are taken by reference, so the clock has to outlive the row. It does here: each
    // row is a local of its test, and cleanup() lets go of the clock afterwards.
    StatusRow(const LiveSession &s, const LiveClock &clock, Clock &ticks)
    {
        auto *row = new QHBoxLayout(glass.get());
        row->setContentsMargins(14, 8, 16, 8);
        row->setSpacing(8);
        glyph = new LiveDeviceGlyph(s.platform, s.status == u"paused"_s, 16, glass.get());
        text = new LiveStatusText(s, clock, {13, FontWeight::medium}, ticks, glass.get());
        row->addWidget(glyph);
        // The stretch gives spare width to the text, while the glyph stays at its own size.
        row->addWidget(text, 1);
    }
};

} // namespace pelko::tst_live_status_views_detail

namespace pelko {

using namespace tst_live_status_views_detail;

class LiveStatusViewsTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    // Each test function and data row starts with a new manual clock. It is both the shared clock
    // and the one handed to the status text, so readings and ticks move together when a test
    // advances it.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup()
    {
        // Replaces the shared clock before the member lets go of its own reference, so the next
        // test can't pick up a clock that has already been advanced.
        Clock::setShared(nullptr);
        m_clock.reset();
    }

    // The words are matched exactly, case included, so "IOS" falls back to the laptop just as an
    // unknown word does. Android phones share the iPhone symbol.
    void glyphSymbols_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("ios") << u"ios"_s << u"iphone"_s;
        QTest::newRow("android") << u"android"_s << u"iphone"_s;
        QTest::newRow("ipad") << u"ipad"_s << u"ipad"_s;
        QTest::newRow("mac") << u"mac"_s << u"laptopcomputer"_s;
        QTest::newRow("watch") << u"watch"_s << u"applewatch"_s;
        QTest::newRow("windows") << u"windows"_s << u"pc"_s;
        QTest::newRow("unknown word") << u"toaster"_s << u"laptopcomputer"_s;
        QTest::newRow("other case") << u"IOS"_s << u"laptopcomputer"_s;
    }
    void glyphSymbols()
    {
        QFETCH(QString, platform);
        QFETCH(QString, symbol);
        LiveDeviceGlyph glyph(platform, false, 20);
        QCOMPARE(glyph.symbol(), symbol);
        // Every symbol the table names is drawn, not left blank.
        QVERIFY(!symbolIconSource(symbol).isEmpty());
    }

    void pausingSpringsTheColourAndANewSymbolCrossFades()
    {
        LiveDeviceGlyph glyph(u"mac"_s, false, 24);
        glyph.resize(40, 40);
        glyph.show();
        glyph.setPaused(true);
        // Setting the state only gives the spring a new target; the mix moves when the animation
        // is stepped. Qt's fuzzy comparison is relative, so a comparison with 0 leaves no
        // tolerance and catches even a tiny jump.
        QCOMPARE(glyph.pausedMix(), 0.0);
        test::stepAnimations(&glyph, 60);
        QVERIFY(glyph.pausedMix() > 0 && glyph.pausedMix() < 1);
        test::stepAnimations(&glyph, 2000);
        QCOMPARE(glyph.pausedMix(), 1.0);
        // The same platform word again: nothing to fade.
        glyph.setPlatform(u"mac"_s);
        QCOMPARE(glyph.symbolOpacity(), 1.0);
        glyph.setPlatform(u"ios"_s);
        // The new name is reported at once, while its picture starts invisible and fades in.
        QCOMPARE(glyph.symbol(), u"iphone"_s);
        QCOMPARE(glyph.symbolOpacity(), 0.0);
        test::stepAnimations(&glyph, LiveDeviceGlyph::kCrossFadeMilliseconds / 2);
        QVERIFY(glyph.symbolOpacity() > 0 && glyph.symbolOpacity() < 1);
        // Together with the half step before, this is one and a half times the fade's length, so
        // the fade is surely over.
        test::stepAnimations(&glyph, LiveDeviceGlyph::kCrossFadeMilliseconds);
        QCOMPARE(glyph.symbolOpacity(), 1.0);
    }

    void theStatusTicksOncePerSecondWhileShown()
    {
        kit_test::useLook(u"light"_s);
        AppLanguage::applyLive(AppLanguage::en);
        // Starting at 58 lets two ticks cover a plain change of the last digit, 00:59, and the
        // carry into the minutes, 01:00.
        StatusRow row(session(u"recording"_s), clockAt(58, true), *m_clock);
        // Connected before the row is shown, so the zero expected after 999 ms also proves that
        // showing it reports no change when the line is still the same.
        QSignalSpy changed(row.text, &LiveStatusText::textChanged);
        QVERIFY(!row.text->isTicking());
        row.glass->show();
        QVERIFY(row.text->isTicking());
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 00:58"_s);
        // One millisecond short of the second nothing may change; the next one completes it.
        m_clock->advance(Milliseconds(999));
        QCOMPARE(changed.size(), 0);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 00:59"_s);
        m_clock->advance(Milliseconds(1000));
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 01:00"_s);
        QCOMPARE(changed.size(), 2);

        // Hidden: no timer, no text changes, even while the clock runs.
        row.glass->hide();
        QVERIFY(!row.text->isTicking());
        m_clock->advance(Milliseconds(5000));
        QCOMPARE(changed.size(), 2);
        // Back on screen: up to date at once, then ticking again.
        row.glass->show();
        QVERIFY(row.text->isTicking());
        // The hidden seconds count although no tick was seen: 58 + 1 + 1 + 5 = 65 seconds, or
        // 01:05. The line is therefore read anew from the clock on showing, not counted up by
        // ticks.
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 01:05"_s);
        // The cleanup of this class deals with the clock alone, so the language is put back here.
        AppLanguage::resetForTesting();
    }

    void aTickRollsTheChangedDigits_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A tick seen on screen rolls the digits that changed up into place along the standard spring; coming back on
    // screen shows the present line at once, and with reduce motion every tick shows at once.
    void aTickRollsTheChangedDigits()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // Reduce motion and the language are shared by the whole program. The guard restores both
        // even when a failed check leaves the function early.
        const auto restore = qScopeGuard([] {
            ReduceMotion::shared().setOn(false);
            AppLanguage::resetForTesting();
        });
        kit_test::useLook(u"light"_s);
        AppLanguage::applyLive(AppLanguage::en);
        // From 59 a single tick changes three digits at once, 00:59 to 01:00.
        StatusRow row(session(u"recording"_s), clockAt(59, true), *m_clock);
        row.glass->resize(row.glass->sizeHint().expandedTo(QSize(200, 36)));
        row.glass->show();
        // A tick rolls only when it is seen on screen, so the window must really be exposed before
        // the clock moves.
        QVERIFY(QTest::qWaitForWindowExposed(row.glass.get()));
        QCOMPARE(row.text->rollingFrom(), QString());
        m_clock->advance(Milliseconds(1000));
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 01:00"_s);
        if (!reduceMotion) {
            // During a roll text() already gives the new line, and rollingFrom() keeps the old one
            // until the roll ends. An empty rollingFrom() means that nothing rolls.
            QCOMPARE(row.text->rollingFrom(), u"Lin’s iPhone <b>15</b> is recording · 00:59"_s);
            QCOMPARE(row.text->rollProgress(), 0.0);
            test::stepAnimations(row.glass.get(), 60);
            QVERIFY2(row.text->rollProgress() > 0 && row.text->rollProgress() < 1,
                     qPrintable(QString::number(row.text->rollProgress())));
            test::saveWidgetPng(row.glass.get(), u"live-status-rolling"_s);
            test::stepAnimations(row.glass.get(), 2000);
        }
        // Both rows meet here: a finished roll must leave the same state as a tick that never
        // rolled.
        QCOMPARE(row.text->rollingFrom(), QString());
        QCOMPARE(row.text->rollProgress(), 1.0);

        row.glass->hide();
        m_clock->advance(Milliseconds(5000));
        row.glass->show();
        QCOMPARE(row.text->text(), u"Lin’s iPhone <b>15</b> is recording · 01:05"_s);
        // The line went from 01:00 to 01:05 while hidden, yet showing it starts no roll, even with
        // motion allowed.
        QCOMPARE(row.text->rollingFrom(), QString());
    }

    void aStoppedClockGivesTheSameTextEveryTick()
    {
        AppLanguage::applyLive(AppLanguage::en);
        StatusRow row(session(u"paused"_s, true), clockAt(3725, false), *m_clock);
        row.glass->show();
        // Connected after showing, so only the five ticks are counted. The signal must follow a
        // change of the text, not the tick itself.
        QSignalSpy changed(row.text, &LiveStatusText::textChanged);
        for (int i = 0; i < 5; ++i) {
            m_clock->advance(Milliseconds(1000));
            QCOMPARE(row.text->text(), u"Paused · Lin’s iPhone <b>15</b> is offline · 1:02:05"_s);
        }
        QCOMPARE(changed.size(), 0);
        AppLanguage::resetForTesting();
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // Each pair holds a session and whether its clock runs; the paused ones stand still. The
        // reading of 754 seconds is 12 × 60 + 34, so each picture starts from 12:34.
        const std::array<std::pair<LiveSession, bool>, 3> cases{{{session(u"recording"_s), true},
                                                                 {session(u"paused"_s), false},
                                                                 {session(u"paused"_s, true), false}}};
        // Matched to the cases by index, so both arrays must keep the same order and length, or a
        // picture is saved under another state's name.
        const std::array<QString, 3> names{u"recording"_s, u"paused"_s, u"paused-away"_s};
        for (std::size_t i = 0; i < cases.size(); ++i) {
            StatusRow row(cases[i].first, clockAt(754, cases[i].second), *m_clock);
            row.glass->resize(row.glass->sizeHint().expandedTo(QSize(200, 36)));
            row.glass->show();
            // State and look suffix both go into the name, which keeps the pictures of the three
            // cases apart within a row and those of different rows from overwriting each other.
            test::saveWidgetPng(row.glass.get(), u"live-status-"_s + names[i] + u'-' + look.suffix());
        }
    }
};

PELKO_TEST(LiveStatusViewsTest)

} // namespace pelko

#include "tst_live_status_views.moc"
