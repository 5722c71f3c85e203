/*
 * Checks the two views at the foot of the sidebar, the recording card and the live captions row,
 * by setting their inputs, clicking them and reading back what they show and set off. Card tests
 * run on a CardBench, which supplies the recorder, router, stores and a clock moved by hand; some
 * set the recorder's values directly, others start a recording through it. Row tests need just a
 * session value and a clock at rest. The language, the dialog centre and the live viewer are
 * shared by the whole process, so each test sets the language its texts depend on, and cleanup()
 * and the bench's destructor put shared state back.
 */
#include "sidebar_bench.h"
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "live/handoff/live_ui.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/recording_wave.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_device_glyph.h"
#include "ui/live/live_status_line.h"
#include "ui/sidebar/live_captions_row.h"
#include "ui/sidebar/sidebar_recording_card.h"
#include "ui/sidebar/support/sidebar_card_text.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

namespace bottom_views_test {

using Phase = RecordingController::Phase;

// The card on the bench's recorder, router and stores, with the resume-here calls counted.
struct CardBench : sidebar_test::SidebarBench {
    // The card does not resume by itself; it calls back, and the bench counts the calls.
    int resumes = 0;
    // Dialogs the dialog centre has put on screen.
    int presented = 0;
    // Kept so the destructor can disconnect: the dialog centre is shared and outlives the bench
    // the lambda points to.
    QMetaObject::Connection counter;
    // Uses the recorder, router and store of the base, so it has to go before them.
    std::unique_ptr<SidebarRecordingCard> card;

    CardBench()
    {
        // Counts only changes that leave a dialog up. Showing one and closing it again therefore
        // adds one, not two.
        counter = QObject::connect(&DialogCenter::shared(), &DialogCenter::currentDialogChanged, [this] {
            if (DialogCenter::shared().current())
                ++presented;
        });
    }
    ~CardBench()
    {
        // Disconnects first so that the dismissal below no longer reaches the lambda. A question a
        // test left open is then closed before its card goes, and does not carry over into the
        // next test.
        QObject::disconnect(counter);
        DialogCenter::shared().dismiss();
        card.reset();
    }

    // Builds the card from the recorder's state at that moment, so tests set phase and times
    // before the call to check construction, or after it to check updates. The reference is good
    // until the next call or the end of the bench.
    SidebarRecordingCard &makeCard()
    {
        card = std::make_unique<SidebarRecordingCard>(recorder, &coordinator, library.store.get(), &sidebarRouter,
                                                      [this] { ++resumes; });
        card->resize(252, card->sizeHint().height());
        card->show();
        QCoreApplication::processEvents();
        return *card;
    }

    // A real recording into a stored project, on the fake microphone and the scripted engine.
    void startRecording()
    {
        MeetingProject *project = recording(u"Lecture"_s);
        // The recording begins by continuing an existing project, so the project is first marked
        // as interrupted and saved to the store it will be continued from.
        project->setStatusRaw(u"interrupted"_s);
        (void)library.store->save();
        // Runs the event loop until the coroutine has finished, so the phase can be checked on the
        // next line.
        QCoro::waitFor(recorder.continueRecording(project, library.store.get(), nullptr));
        QCOMPARE(recorder.phase(), Phase::recording);
    }

    // Moves the bench's clock, then turns the event loop so that whatever fell due can take
    // effect. Delays on this clock can be tested to the millisecond without real waiting.
    void advance(int milliseconds)
    {
        library.clock->advance(Milliseconds(milliseconds));
        QCoreApplication::processEvents();
    }
};

// The point is in the widget's own coordinates. Events are processed afterwards, so callers can
// check queued results at once.
void click(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// The id is the same in every session made here, so a second call with another status stands for
// the same session later on. A title of nullopt means none was given, which differs from an empty
// one.
LiveSession session(const QString &status, std::optional<QString> title = std::nullopt,
                    const QString &device = u"Lin’s iPhone"_s)
{
    LiveSession made;
    made.id = u"S1"_s;
    made.deviceID = u"D1"_s;
    made.deviceName = device;
    made.platform = u"ios"_s;
    made.title = std::move(title);
    made.status = status;
    return made;
}

} // namespace bottom_views_test

// Data rows carry a Phase as int, and the tests cast it back after fetching.
class SidebarBottomViewsTest : public QObject
{
    Q_OBJECT
    using Phase = RecordingController::Phase;

private Q_SLOTS:
    // Qt Test calls this after every data row too, so a viewer opened or a language set by one row
    // does not reach the next, even when that row failed halfway.
    void cleanup()
    {
        LiveUI::shared().setPresented(std::nullopt);
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    // The time shown is offset plus elapsed. Hours appear only from 3600 s on: 3599 gives 59:59
    // and 3600 gives 1:00:00, while 7325 is 2 h, 2 min and 5 s.
    void cardTimes_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 s") << int(Phase::recording) << 0.0 << 75.0 << u"01:15"_s;
        QTest::newRow("over two hours") << int(Phase::recording) << 0.0 << 7325.0 << u"2:02:05"_s;
        QTest::newRow("offset added") << int(Phase::recording) << 120.0 << 5.0 << u"02:05"_s;
        QTest::newRow("last second of the hour") << int(Phase::recording) << 0.0 << 3599.0 << u"59:59"_s;
        QTest::newRow("one hour") << int(Phase::recording) << 0.0 << 3600.0 << u"1:00:00"_s;
        QTest::newRow("paused") << int(Phase::paused) << 0.0 << 75.0 << u"已暂停 · 01:15"_s;
        QTest::newRow("starting") << int(Phase::starting) << 0.0 << 0.0 << u"00:00"_s;
        // Unusable sums must fall back to 00:00. Opposite infinities add up to NaN, and 1e300 +
        // 1e300 is finite but far beyond any integer type, so a test for finite values alone would
        // not catch it before the conversion to whole seconds.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("NaN elapsed") << int(Phase::recording) << 0.0 << nan << u"00:00"_s;
        QTest::newRow("infinite offset") << int(Phase::recording) << inf << 5.0 << u"00:00"_s;
        QTest::newRow("opposite infinities") << int(Phase::recording) << inf << -inf << u"00:00"_s;
        QTest::newRow("huge") << int(Phase::recording) << 1e300 << 1e300 << u"00:00"_s;
    }
    void cardTimes()
    {
        QFETCH(int, phase);
        QFETCH(double, offset);
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        bottom_views_test::CardBench bench;
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The text function is checked by itself first, so a failure further down points to the
        // card and not to the formatting.
        QCOMPARE(SidebarRecordingCard::timeText(Phase(phase), offset, elapsed), text);
        // The card shows the same, whole, from the controller's values.
        bench.recorder.setPhase(Phase(phase));
        // Set before the card exists, so it has to read them when built and not wait for a change.
        bench.recorder.setTimerOffset(offset);
        bench.recorder.setElapsed(elapsed);
        SidebarRecordingCard &card = bench.makeCard();
        QCOMPARE(card.timeLabel()->shownText(), text);
        // Room for the whole text, so no digit is cut off; the 1 allows for rounding.
        QVERIFY(card.timeLabel()->width() >= card.timeLabel()->sizeHint().width() - 1);
    }

    // Starting and stopping are passing states, with both buttons off and the wave still. Only
    // paused swaps the symbol and tooltip to those for resuming, and only recording moves the
    // wave.
    void cardPhases_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("pauseEnabled");
        QTest::addColumn<bool>("stopEnabled");
        QTest::addColumn<bool>("waving");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("starting") << int(Phase::starting) << u"pause.circle.fill"_s << false << false << false
                                  << u"暂停录音"_s;
        QTest::newRow("recording") << int(Phase::recording) << u"pause.circle.fill"_s << true << true << true
                                   << u"暂停录音"_s;
        QTest::newRow("paused") << int(Phase::paused) << u"play.circle.fill"_s << true << true << false
                                << u"继续录音"_s;
        QTest::newRow("stopping") << int(Phase::stopping) << u"pause.circle.fill"_s << false << false << false
                                  << u"暂停录音"_s;
    }
    void cardPhases()
    {
        QFETCH(int, phase);
        QFETCH(QString, symbol);
        QFETCH(bool, pauseEnabled);
        QFETCH(bool, stopEnabled);
        QFETCH(bool, waving);
        QFETCH(QString, tooltip);
        bottom_views_test::CardBench bench;
        AppLanguage::applyLive(AppLanguage::zhHans);
        SidebarRecordingCard &card = bench.makeCard();
        // Starting before a project exists.
        QCOMPARE(card.titleText()->text(), u"录音"_s);
        // Project and phase change after the card is built and no event loop turn follows, so the
        // card has to update within the setters' own signals.
        bench.recorder.setProject(bench.recording(u"Organic Chemistry"_s));
        bench.recorder.setPhase(Phase(phase));
        QCOMPARE(card.titleText()->text(), u"Organic Chemistry"_s);
        QCOMPARE(card.pauseButton()->symbol(), symbol);
        QCOMPARE(card.pauseButton()->isEnabled(), pauseEnabled);
        QCOMPARE(card.pauseButton()->toolTip(), tooltip);
        QCOMPARE(card.stopButton()->symbol(), u"stop.circle.fill"_s);
        QCOMPARE(card.stopButton()->symbolColor(), dangerColor().color());
        QCOMPARE(card.stopButton()->isEnabled(), stopEnabled);
        QCOMPARE(card.stopButton()->toolTip(), u"结束这段录音"_s);
        QCOMPARE(card.wave()->isActive(), waving);
        QCOMPARE(card.wave()->bars(), 9);
        QColor dimmed = primaryTextColor().color();
        // Scales the alpha instead of setting it, so a text colour that is already translucent
        // stays in proportion: 1.0 becomes 0.7, and 0.8 becomes 0.56.
        dimmed.setAlphaF(dimmed.alphaF() * 0.7);
        // The brand colour marks the one phase in which the button resumes.
        QCOMPARE(card.pauseButton()->symbolColor(),
                 Phase(phase) == Phase::paused ? themeBrandColor().color() : dimmed);
    }

    void pauseAndResumeTaps()
    {
        bottom_views_test::CardBench bench;
        AppLanguage::applyLive(AppLanguage::zhHans);
        // A real recording is needed here: the tap has to pause through the controller, and a
        // phase set by hand would not test that.
        bench.startRecording();
        SidebarRecordingCard &card = bench.makeCard();
        QVERIFY(card.wave()->isActive());
        bottom_views_test::click(card.pauseButton(), QPoint(16, 16));
        QCOMPARE(card.pauseTaps(), 1);
        // The tap pauses directly, with no question asked first.
        QCOMPARE(bench.recorder.phase(), Phase::paused);
        QCOMPARE(card.pauseButton()->symbol(), u"play.circle.fill"_s);
        QVERIFY(!card.wave()->isActive());
        QVERIFY(card.timeLabel()->text().startsWith(u"已暂停 · "_s));
        // Resuming is the confirmation's to do, never the card's.
        bottom_views_test::click(card.pauseButton(), QPoint(16, 16));
        QCOMPARE(card.pauseTaps(), 2);
        QCOMPARE(bench.resumes, 1);
        QCOMPARE(bench.recorder.phase(), Phase::paused);
        // The corner of the round button is outside it.
        bottom_views_test::click(card.pauseButton(), QPoint(1, 1));
        // Still 2, so a press in the corner is not counted as a tap at all.
        QCOMPARE(card.pauseTaps(), 2);
    }

    void returnButtonOpensTheWorkspaceOnly()
    {
        bottom_views_test::CardBench bench;
        AppLanguage::applyLive(AppLanguage::zhHans);
        bench.startRecording();
        SidebarRecordingCard &card = bench.makeCard();
        // Confirms the starting route, so the workspace found later can only come from the click.
        QCOMPARE(bench.sidebarRouter.currentRoute().kind(), Route::Kind::today);
        StyledButton *button = card.returnButton();
        QCOMPARE(button->toolTip(), u"回到录音工作台"_s);
        // Blank space to the right of the short title.
        const QPoint blank(button->width() - 4, card.titleText()->geometry().center().y());
        // Makes sure the click below misses the text: the title must end short of the point with
        // 20 to spare for its inset. Were the title longer, the test would no longer show that the
        // blank part of the button reacts.
        QVERIFY(card.titleText()->fontMetrics().horizontalAdvance(u"Lecture"_s) < blank.x() - 20);
        bottom_views_test::click(button, blank);
        QCOMPARE(bench.sidebarRouter.currentRoute().kind(), Route::Kind::workspace);
        QCOMPARE(bench.recorder.phase(), Phase::recording);
        // Going back neither pauses nor brings up a question.
        QCOMPARE(bench.presented, 0);
    }

    void stopTapsAskOnce()
    {
        bottom_views_test::CardBench bench;
        bench.startRecording();
        SidebarRecordingCard &card = bench.makeCard();
        // Set up before the first tap so that no scale change is missed.
        QSignalSpy bounce(card.stopButton()->bounce(), &TapBounce::scaleChanged);
        bottom_views_test::click(card.stopButton(), QPoint(16, 16));
        // The first tap's delay is still running when the second one comes, and nothing has been
        // asked yet.
        bench.advance(100);
        bottom_views_test::click(card.stopButton(), QPoint(16, 16));
        QCOMPARE(card.stopTaps(), 2);
        // Every tap bounces the button, even one that asks nothing new.
        QCOMPARE(card.stopButton()->bounce()->trigger(), 2);
        QCOMPARE(bench.presented, 0);
        // 100 + 79 = 179 ms after the first tap there is still no question; one more millisecond
        // brings it. The delay is therefore 180 ms from the first tap, and the second tap does not
        // restart it.
        bench.advance(79);
        QCOMPARE(bench.presented, 0);
        bench.advance(1);
        QCOMPARE(bench.presented, 1);
        // A question of the second tap's own would be due 180 ms after it, well within these 500.
        bench.advance(500);
        QCOMPARE(bench.presented, 1);
        // Asking does not stop anything; the recording runs on behind the dialog.
        QCOMPARE(bench.recorder.phase(), Phase::recording);
        QTRY_VERIFY(bounce.count() > 0);
        // Closing the question leaves the recording running.
        DialogCenter::shared().dismiss();
        // Long enough for a leftover delay to run out, which would stop the recording or ask
        // again.
        bench.advance(1000);
        QCOMPARE(bench.recorder.phase(), Phase::recording);
        QCOMPARE(bench.presented, 1);
    }

    void sidebarPlacesTheRealViews()
    {
        sidebar_test::SidebarBench bench;
        // Set before the sidebar is built, so it has a recording to show a card for from the
        // start.
        bench.recorder.setPhase(Phase::recording);
        SidebarEnvironment env = bench.environment();
        // With no factory given, the sidebar has to make the card itself, which is the case under
        // test.
        env.makeRecordingCard = {};
        bench.sidebar = std::make_unique<AppSidebar>(env);
        bench.settle();
        // value(0) gives null for an empty list and the cast passes null on, so a missing card
        // fails the check without a crash.
        QVERIFY(qobject_cast<SidebarRecordingCard *>(bench.sidebar->bottomWidgets().value(0)));
    }

    // A missing title and an empty one both give the general name in the current language. Any
    // other title is shown as it stands, tags included.
    void rowTitles_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none, English") << std::optional<QString>() << false << u"Live Captions"_s;
        QTest::newRow("none, Chinese") << std::optional<QString>() << true << u"实时字幕"_s;
        QTest::newRow("empty") << std::optional<QString>(u""_s) << false << u"Live Captions"_s;
        QTest::newRow("markup stays text") << std::optional<QString>(u"<b>Bio</b>"_s) << true << u"<b>Bio</b>"_s;
    }
    void rowTitles()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, chinese);
        QFETCH(QString, shown);
        // Set before the row is built, since the row picks its fallback title in the current
        // language.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        LiveCaptionsRow row(bottom_views_test::session(u"recording"_s, title), LiveClock::atRest(),
                            LiveUI::shared());
        QCOMPARE(row.titleText()->text(), shown);
    }

    void rowStatusAndLongDeviceName()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // 19 characters three times over, plus 3, make 60: far more than fits in a row 252 wide.
        const QString device = QString(u"Physics-Lab-Tablet-"_s).repeated(3) + u"End"_s; // 60 characters
        QCOMPARE(device.size(), 60);
        const LiveSession recording = bottom_views_test::session(u"recording"_s, u"Bio"_s, device);
        LiveCaptionsRow row(recording, LiveClock::atRest(), LiveUI::shared());
        row.resize(252, row.sizeHint().height());
        row.show();
        QCoreApplication::processEvents();
        // Screen readers get the full name, however much of it is cut on screen.
        QVERIFY(row.button()->accessibleName().contains(device));
        QCOMPARE(row.button()->accessibleName(), liveStatusLine(recording, LiveClock::atRest(), std::nullopt));
        QCOMPARE(row.button()->accessibleDescription(), u"Opens live captions"_s);
        // The line is cut on screen, so the tooltip gives it whole before its hint.
        QCOMPARE(row.button()->toolTip(), row.statusText()->text() + u"\nClick to see live captions"_s);
        // What is painted after shortening, while text() keeps the full line.
        const QString shown = row.statusText()->shownText();
        QVERIFY2(shown.contains(u'…') && !shown.contains(device), qPrintable(shown));
        // The name gives way in its middle; the line's start and its end stay.
        QVERIFY2(shown.startsWith(device.left(2)) && shown.contains(u"nd is recording"_s), qPrintable(shown));
        // The last three characters belong to the time, which must survive the shortening.
        QVERIFY(shown.endsWith(row.statusText()->text().right(3)));
        QVERIFY(row.wave()->isActive());
        QVERIFY(!row.glyph()->paused());

        // The same session, now paused, given to the existing row: wave and glyph have to follow
        // without a new row or an event loop turn.
        row.setSession(bottom_views_test::session(u"paused"_s, u"Bio"_s, device));
        QVERIFY(!row.wave()->isActive());
        QVERIFY(row.glyph()->paused());
    }

    // At every width the window gives the sidebar, "Linux is recording · 01:02" reads whole on the card in the
    // sidebar's bottom area; a device name too long for the line is shortened in its middle, the state and the
    // time stay whole, and the whole line is in the tooltip.
    void rowStatusAtSidebarWidths_data()
    {
        QTest::addColumn<int>("sidebarWidth");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("whole");
        // The short name fits at all three widths and the 60-character one at none. The middle one
        // fits only at 340, so it covers both outcomes.
        for (const int width : {256, 276, 340}) {
            QTest::addRow("Linux, %d", width) << width << u"Linux"_s << true;
            QTest::addRow("Lin's iPhone, %d", width) << width << u"Lin’s iPhone"_s << (width >= 340);
            QTest::addRow("long name, %d", width) << width << QString(u"Physics-Lab-Tablet-"_s).repeated(3) << false;
        }
    }
    void rowStatusAtSidebarWidths()
    {
        QFETCH(int, sidebarWidth);
        QFETCH(QString, device);
        QFETCH(bool, whole);
        AppLanguage::applyLive(AppLanguage::en);
        LiveSession recording = bottom_views_test::session(u"recording"_s, u"Bio"_s, device);
        // The bottom area of the sidebar: its margins, then the card.
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        // The side margins take 20, which leaves the row 236, 256 or 320.
        layout->setContentsMargins(10, 8, 10, 20);
        auto *row = new LiveCaptionsRow(recording, LiveClock::atRest(), LiveUI::shared());
        layout->addWidget(row);
        panel.resize(sidebarWidth, 120);
        panel.show();
        QCoreApplication::processEvents();
        const QString line = row->statusText()->text();

        const QString shown = row->statusText()->shownText();
        // A line shown whole needs only the hint as its tooltip. A shortened one must keep the
        // state and time at its end, and its tooltip has to hold the full line.
        if (whole) {
            QCOMPARE(shown, line);
            QCOMPARE(row->button()->toolTip(), u"Click to see live captions"_s);
        } else {
            QVERIFY2(shown.contains(u'…'), qPrintable(shown));
            QVERIFY2(shown.endsWith(u" is recording · 00:00"_s), qPrintable(shown));
            QVERIFY2(shown.startsWith(device.left(1)) && shown.size() < line.size(), qPrintable(shown));
            QVERIFY2(row->button()->toolTip().contains(line), qPrintable(row->button()->toolTip()));
        }
        // Painted inside the card, not under its glyph.
        const QFontMetricsF metrics(appFont(12.5, FontWeight::medium));
        // Measures the painted text in the line's font against the space it has, with 1 for
        // rounding. The metrics must use the same size and weight as the row, or the comparison
        // means nothing.
        QVERIFY(metrics.horizontalAdvance(shown) <= row->statusText()->width() + 1);
        // Both rectangles are mapped to the row's coordinates, since the text and the glyph may
        // sit in different parents.
        const QRect glyph(row->glyph()->mapTo(row, QPoint()), row->glyph()->size());
        QVERIFY(!QRect(row->statusText()->mapTo(row, QPoint()), row->statusText()->size()).intersects(glyph));
        test::saveWidgetPng(&panel, u"sidebar-captions-row-width-%1-"_s.arg(sidebarWidth) + QString::number(int(whole)));
    }

    void rowClickPresentsTheViewer()
    {
        const LiveSession recording = bottom_views_test::session(u"recording"_s, u"Bio"_s);
        LiveCaptionsRow row(recording, LiveClock::atRest(), LiveUI::shared());
        row.resize(252, row.sizeHint().height());
        row.show();
        QCoreApplication::processEvents();
        // Nothing may be presented beforehand, or the check after the click would prove nothing;
        // cleanup() sees to that between tests.
        QVERIFY(!LiveUI::shared().presented());
        // The padding counts: the corner of the padded area.
        bottom_views_test::click(row.button(), QPoint(3, 3));
        QVERIFY(LiveUI::shared().presented());
        QCOMPARE(LiveUI::shared().presented()->id, recording.id);
    }

    // Two looks in two languages give four rows, named like light-zh. pictures() fetches neither
    // column itself and takes its look from kit_test::RowLook.
    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {u"light"_s, u"dark"_s})
            for (const bool chinese : {true, false})
                QTest::addRow("%s-%s", qPrintable(look), chinese ? "zh" : "en") << look << chinese;
    }
    void pictures()
    {
        bottom_views_test::CardBench bench;
        kit_test::RowLook look;
        bench.recorder.setProject(bench.recording(u"Organic Chemistry — Lecture 7: Reaction Mechanisms"_s));
        // 754 s reads 12:34. Title and time stay the same in all four pictures, so they differ
        // only by phase.
        bench.recorder.setElapsed(754);
        for (const Phase phase : {Phase::starting, Phase::recording, Phase::paused, Phase::stopping}) {
            bench.recorder.setPhase(phase);
            // Each phase gets a new panel and card, gone at the end of the pass, before the
            // recorder's phase changes again.
            QWidget panel;
            panel.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&panel);
            auto *card = new SidebarRecordingCard(bench.recorder, &bench.coordinator, bench.library.store.get(),
                                                  &bench.sidebarRouter, {});
            layout->addWidget(card);
            panel.resize(276, 100);
            panel.show();
            QCoreApplication::processEvents();
            // Gives the phase's name, such as paused, for the file name. The conversion works only
            // for an enum that Qt's meta-object system knows.
            const QString name = QVariant::fromValue(phase).toString();
            test::saveWidgetPng(&panel, u"sidebar-recording-card-"_s + name + u'-' + look.suffix());
        }
        for (const QString &status : {u"recording"_s, u"paused"_s}) {
            QWidget panel;
            panel.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&panel);
            // A session without a title, so these pictures show the general name in the row's
            // language.
            layout->addWidget(new LiveCaptionsRow(bottom_views_test::session(status), LiveClock::atRest(),
                                                  LiveUI::shared()));
            panel.resize(276, 100);
            panel.show();
            QCoreApplication::processEvents();
            test::saveWidgetPng(&panel, u"sidebar-captions-row-"_s + status + u'-' + look.suffix());
        }
    }
};

PELKO_TEST(SidebarBottomViewsTest)

} // namespace pelko

#include "tst_sidebar_bottom_views.moc"
