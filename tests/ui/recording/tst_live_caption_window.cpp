/*
 * Tests the caption panel at two levels: the shared LiveCaptionWindow, which opens, places and
 * closes the panel, and a LiveCaptionWindowView built on its own, for its texts, controls and
 * scrolling. Neither is handed a recorder; init() creates one from the fixture's services, and the
 * tests push phase, elapsed time and segments into it. The view picks changes up by polling, so a
 * test calls tick() to move the clock one refresh interval, or refresh(), before it looks at the
 * result.
 */
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/caption_window_rules.h"
#include "ui/recording/live_caption_scroller.h"
#include "ui/recording/live_caption_window.h"
#include "ui/recording/live_caption_window_view.h"
#include "ui/recording/shown_recorder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

using Phase = RecordingController::Phase;

class LiveCaptionWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        // The test keeps its own pointer to the standard settings, so it can plant a saved frame
        // or read a stored opacity directly. A new object for each test keeps one test's choices
        // from the next.
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        m_recorder = std::make_unique<test::ShownRecorder>(m_fixture.services());
    }
    void cleanup()
    {
        // The shared window outlives each test, so its panel is closed here and the deferred
        // deletes are run by hand. Both come before the recorder goes, so that no view is left
        // polling it.
        LiveCaptionWindow::shared().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_recorder.reset();
        Settings::setStandard(nullptr);
        m_fixture.tearDown();
    }

    void openingWhileOpenOnlyBringsForward()
    {
        LiveCaptionWindow &captions = LiveCaptionWindow::shared();
        QSignalSpy open(&captions, &LiveCaptionWindow::isOpenChanged);
        captions.show();
        QWidget *panel = captions.panel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        // Resized between the two calls, so a second show() that built a new panel or applied the
        // default frame again would lose the 600 × 180 size.
        panel->resize(600, 180);
        captions.show();
        QCOMPARE(captions.panel(), panel);
        QCOMPARE(panel->size(), QSize(600, 180));
        QCOMPARE(open.count(), 1);
    }

    void unusableSavedFramesGiveTheDefault_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::newRow("too small") << QRectF(40, 40, 250, 100);
        // The size alone would do here, as it is the default one; only the position makes this
        // frame unusable.
        QTest::newRow("off every screen") << QRectF(-5000, -5000, 560, 150);
    }
    void unusableSavedFramesGiveTheDefault()
    {
        QFETCH(QRectF, saved);
        caption_window::saveFrame(*m_settings, saved);
        LiveCaptionWindow::shared().show();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. The default is
        // 560 × 150 with 24 points free at the right and bottom: on an available area of 1920 ×
        // 1080 at the origin it starts at 1920 - 584 = 1336 and 1080 - 174 = 906.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(LiveCaptionWindow::shared().panel()->geometry(),
                 QRect(screen.right() + 1 - 584, screen.bottom() + 1 - 174, 560, 150));
    }

    // The recording's end closes the panel; the poll stops with it.
    void endingTheRecordingCloses()
    {
        m_recorder->setPhase(Phase::recording);
        LiveCaptionWindow &captions = LiveCaptionWindow::shared();
        captions.show();
        QPointer<LiveCaptionWindowView> view = captions.view();
        QVERIFY(view->isPolling());
        QVERIFY(view->snapshot().recording);
        m_recorder->setPhase(Phase::finished);
        tick();
        QVERIFY(!captions.isOpen());
        QVERIFY(!captions.panel());
        // The window has already let go of its panel, but the view may still be waiting for its
        // deferred delete, so the QPointer is checked only after that has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view);
    }

    void controlsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<bool>("pause");
        QTest::newRow("560") << 560 << true << true;
        QTest::newRow("229") << 229 << false << true;
        QTest::newRow("197") << 197 << false << false;
    }
    void controlsByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, pin);
        QFETCH(bool, pause);
        m_recorder->setPhase(Phase::recording);
        LiveCaptionWindowView view;
        view.resize(width, 150);
        view.show();
        // A control that does not fit is absent, with a null accessor, and not merely hidden. At
        // 229 the More button replaces pin and opacity, at 197 pause goes too, and close stays at
        // every width.
        QCOMPARE(view.pinButton() != nullptr, pin);
        QCOMPARE(view.opacityButton() != nullptr, pin);
        QCOMPARE(view.moreButton() != nullptr, !pin);
        QCOMPARE(view.pauseButton() != nullptr, pause);
        QVERIFY(view.closeButton());
    }

    void elapsedRedrawnOnWholeSeconds()
    {
        m_recorder->setPhase(Phase::recording);
        m_recorder->setElapsed(4.1);
        LiveCaptionWindowView view;
        view.resize(560, 150);
        view.show();
        const int redraws = view.elapsedRedraws();
        // All three values lie within second 4, so nothing is redrawn. 4.95 also tells cutting off
        // from rounding, which would already show 5. The step to 5.2 then costs exactly one
        // redraw.
        for (double elapsed : {4.4, 4.7, 4.95}) {
            m_recorder->setElapsed(elapsed);
            tick();
        }
        QCOMPARE(view.elapsedRedraws(), redraws);
        m_recorder->setElapsed(5.2);
        tick();
        QCOMPARE(view.elapsedRedraws(), redraws + 1);
    }

    void pinAndOpacityAreKept()
    {
        {
            // The block destroys the first view, so the second can know the opacity and the pin
            // only from the settings.
            LiveCaptionWindowView view;
            view.setOpacity(0.4);
            view.togglePin();
        }
        QCOMPARE(m_settings->doubleValue(QLatin1StringView(caption_window::kOpacityKey)), 0.4);
        LiveCaptionWindowView again;
        QCOMPARE(again.opacity(), 0.4);
        QVERIFY(!again.pinned());
        // A stored value out of range is brought back to the limit on reading: 7.0 gives 1.0.
        m_settings->setDouble(QLatin1StringView(caption_window::kOpacityKey), 7.0);
        QCOMPARE(LiveCaptionWindowView().opacity(), 1.0);
    }

    void emptyTexts()
    {
        LiveCaptionWindowView view;
        view.refresh();
        QCOMPARE(view.emptyText(), u"Live captions appear here once you start recording"_s);
        m_recorder->setPhase(Phase::paused);
        view.refresh();
        QCOMPARE(view.emptyText(), u"Paused"_s);
        // The view keeps its initial size here, so the pause button may be absent; its symbol is
        // checked only when it exists.
        QVERIFY(view.pauseButton() == nullptr || view.pauseButton()->symbolName() == u"play.fill"_s);
    }

    // A user scroll of more than 24 points stops following and shows the jump control; pressing it follows again.
    void userScrollingStopsFollowing()
    {
        // The limit for letting go is wider than the one for taking up again: 20 still follows and
        // 25 does not, while from the other side 12 resumes and 13 does not.
        QCOMPARE(LiveCaptionScroller::followingAfterScroll(true, true, false, 20), true);
        QCOMPARE(LiveCaptionScroller::followingAfterScroll(true, true, false, 25), false);
        QCOMPARE(LiveCaptionScroller::followingAfterScroll(false, false, true, 12), true);
        QCOMPARE(LiveCaptionScroller::followingAfterScroll(false, false, true, 13), false);

        m_recorder->setPhase(Phase::recording);
        m_recorder->setSegments(lines(30));
        LiveCaptionWindowView view;
        view.resize(560, 150);
        view.show();
        QCoreApplication::processEvents();
        LiveCaptionScroller *scroller = view.scroller();
        QVERIFY(scroller->verticalScrollBar()->maximum() > 100);
        // triggerAction() reports a slider action as a user's page step would; a plain setValue()
        // emits no actionTriggered signal.
        scroller->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        QVERIFY(!view.following());
        QVERIFY(scroller->jumpControl()->isVisibleTo(scroller));
        QVERIFY(!view.jumpFrame().isEmpty());
        scroller->jumpControl()->click();
        QVERIFY(view.following());
        QVERIFY(view.jumpFrame().isEmpty());
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void pictures()
    {
        kit_test::RowLook look;
        m_recorder->setPhase(Phase::recording);
        m_recorder->setElapsed(83);
        m_recorder->setSegments(lines(6));
        for (int width : {560, 229, 190}) {
            LiveCaptionWindowView view;
            view.resize(width, 150);
            view.show();
            QCoreApplication::processEvents();
            test::saveWidgetPng(&view, u"caption-panel-%1-%2"_s.arg(width).arg(look.suffix()));
        }
    }

private:
    void tick()
    {
        m_fixture.clock->advance(Milliseconds(caption_window::kRefreshMilliseconds));
        // The first pass can run the poll, the second delivers what the poll itself posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static QList<TranscriptSegment> lines(int count)
    {
        QList<TranscriptSegment> segments;
        for (int i = 0; i < count; ++i) {
            TranscriptSegment segment;
            segment.id = i;
            segment.text = u"Line %1 of the lecture on how rivers carve their valleys."_s.arg(i + 1);
            segments.append(segment);
        }
        return segments;
    }

    // Declared first and so destroyed last, after the recorder that was built from its services.
    test::RecordingFixture m_fixture;
    std::shared_ptr<Settings> m_settings;
    std::unique_ptr<test::ShownRecorder> m_recorder;
};

PELKO_TEST(LiveCaptionWindowTest)

} // namespace pelko

#include "tst_live_caption_window.moc"
