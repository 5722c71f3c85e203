// What the main window draws while little changes. Home at rest repaints only its ask card, as often as the card's
// slowly turning colours need (a pixel's colour moves on about once a second), and nothing at all while the window
// is minimised or the onboarding covers Home. On the recording page a frame of the listening dots redraws the dots
// alone, a new provisional text the tail alone, and none of it wraps a line's text again: every text is wrapped
// once for its width. Paints and wraps are counted; how long they take is measured in bench/. Both run in the
// application's own main window; the recording page is opened by the toolbar's Record and started by its Start
// button.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "road_window.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/homepage/mac_layer_decor.h"
#include "ui/kit/pulsing_dot.h"
#include "ui/kit/shape_effect.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/recording/listening_dots.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/today/today_ask_card.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_view.h"
#include "ui/transcript/highlighted_text.h"
#include "window_test_state.h"

#include <QApplication>
#include <QMap>
#include <QScopeGuard>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_resting_window_detail {

// The paints that widgets under `root` receive while it lives, each with the region it asked for in `root`'s
// coordinates.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *root) : m_root(root) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    struct Paint {
        QPointer<QWidget> widget;
        QString name;
        QRegion region;
    };
    QList<Paint> paints;

    int count(const QWidget *widget) const
    {
        return int(std::count_if(paints.cbegin(), paints.cend(),
                                 [widget](const Paint &paint) { return paint.widget == widget; }));
    }
    // The paints that fell on `widget` or a widget inside it.
    QList<Paint> inside(const QWidget *widget) const
    {
        QList<Paint> found;
        for (const Paint &paint : paints) {
            if (paint.widget && (paint.widget == widget || widget->isAncestorOf(paint.widget)))
                found.append(paint);
        }
        return found;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_root && !m_root->isAncestorOf(widget))
            return false;
        const QRegion region = static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_root, QPoint()));
        paints.append({widget, QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName(),
                       region});
        return false;
    }

private:
    QWidget *m_root;
};

// The main window on Home, every tip seen, its start-up motion over.
struct Home {
    std::shared_ptr<ManualClock> clock = test::resetWindowState();
    std::unique_ptr<PelkoApp> app;
    MainWindow *window = nullptr;
    TodayView *page = nullptr;
    AskCardFrame *card = nullptr;

    Home()
    {
        FirstVisitTips::shared().resetForTesting();
        for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
            Settings::standard().setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
        app = std::make_unique<PelkoApp>();
    }
    ~Home()
    {
        if (window)
            window->close();
        app.reset();
        Clock::setShared(nullptr);
    }

    void open()
    {
        window = app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app->router().navigate(Route::today());
        QTRY_VERIFY((page = window->findChild<TodayView *>()) && page->isVisible());
        QTRY_VERIFY((card = page->findChild<AskCardFrame *>()) && card->isVisible());
        // What the launch set moving comes to rest; then the clock stands just past a minute, so the minute's
        // own changes (the date line, the sidebar's symbol) fall outside what the tests watch.
        QTRY_VERIFY(!test::endingAnimationRunning(window));
        const qint64 second = qint64(std::floor(clock->now().timeIntervalSinceReferenceDate()));
        pass(std::chrono::milliseconds((60 - second % 60) * 1000 + 1000));
        QTRY_VERIFY(!test::endingAnimationRunning(window));
    }

    // The clock and the event loop on by `time`, in steps of 50 ms.
    void pass(std::chrono::milliseconds time) const
    {
        for (std::chrono::milliseconds passed{0}; passed < time; passed += std::chrono::milliseconds(50)) {
            clock->advance(std::chrono::milliseconds(50));
            QCoreApplication::processEvents();
        }
    }

    // The decorations of the window that ask for frames now.
    QStringList decorationsWithFrames() const
    {
        QStringList asking;
        for (const SpinningDecor *decor : window->findChildren<SpinningDecor *>()) {
            if (decor->hasFrameTimer())
                asking << QString::fromLatin1(decor->metaObject()->className());
        }
        return asking;
    }
};

// The recording page of the application's own window with `lines` final lines on it and the engine's provisional
// text after them, the dots running, the list at rest on its tail.
struct Recording {
    test::RoadWindow road;
    RecordingWorkspaceView *page = nullptr;
    LiveScrollView *list = nullptr;

    void open(int lines)
    {
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        page = road.openRecordingPage();
        QVERIFY(page);
        // The workspace folds the sidebar away with a spring that runs in real time: the list is measured at its
        // final width, or every frame of the fold still to come would wrap all its lines again.
        QTRY_VERIFY_WITH_TIMEOUT(!test::endingAnimationRunning(road.root()), test::kHangLimitMs);
        test::RoadWindow::click(page->startButton());
        QTRY_VERIFY(road.recorder().phase() == RecordingController::Phase::recording && road.source
                    && road.source->isRunning());
        for (int i = 0; i < lines; ++i) {
            road.say(u"Line %1: the lecturer goes on about the topic of the day, in a sentence long enough to wrap "
                     u"in the window."_s.arg(i),
                     4.0 * i, 4.0 * i + 3.5);
        }
        road.settle(double(RecordingController::kJoinerFlushDelay.count()) / 1000.0 + 1.0);
        QTRY_COMPARE(road.recorder().segments().size(), qsizetype(lines));
        road.recorder().transcriber()->onVolatile(u"and the next sentence begins"_s);
        road.settle();
        list = page->liveScroll();
        QTRY_VERIFY(list->dotsRunning());
        list->settleScrolling();
        road.settle();
        QTRY_VERIFY_WITH_TIMEOUT(!test::endingAnimationRunning(road.root()), test::kHangLimitMs);
    }

    // The rows that show in the list now, in the viewport's coordinates.
    QList<QRect> visibleRows() const
    {
        QList<QRect> rows;
        for (const qint64 id : list->rowIDs()) {
            const QRect frame = list->rowFrame(id)->translated(0, -list->visibleTop()).toAlignedRect();
            if (frame.intersects(list->viewport()->rect()))
                rows.append(frame);
        }
        return rows;
    }
};

} // namespace pelko::tst_resting_window_detail

class RestingWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window opened as the program opens it, its pages made on the turn after its first frame: the frame that
    // shows them is the only one that draws them. Every event waiting once it is drawn is delivered (the repaints
    // that widgets shown since asked for among them), and Home's greeting, which nothing changes meanwhile, is not
    // drawn again.
    void startDrawsItsPagesOnce()
    {
        using namespace pelko;
        namespace d = tst_resting_window_detail;
        d::Home home;
        home.window = home.app->openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
        QVERIFY(home.window);
        d::PaintLog log(home.window);
        QVERIFY(QTest::qWaitForWindowExposed(home.window));
        QTRY_VERIFY((home.page = home.window->findChild<TodayView *>()) && home.page->isVisible());
        auto *greeting = home.page->findChild<QWidget *>(u"TodayGreeting"_s);
        QVERIFY(greeting);
        QTRY_COMPARE(log.count(greeting), 1);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents();
        QCOMPARE(log.count(greeting), 1);
        // What the frame drew is the page, whole.
        QVERIFY(greeting->isVisible() && !greeting->visibleRegion().isEmpty());
    }

    // Today at rest paints its shadowed parts straight into the window, the Recent cards among them (one with notes,
    // whose "View notes" fades out when the pointer is over the card): a fade or a bounce that changes nothing now
    // does not make Qt render a picture of the card offscreen before it reaches the window.
    void restingTodayPaintsItsShapesStraightIntoTheWindow()
    {
        using namespace pelko;
        namespace d = tst_resting_window_detail;
        d::Home home;
        LibraryStore &library = home.app->library().store();
        QList<MeetingProject *> made;
        for (const QString &title : {u"Cell walls"_s, u"Osmosis"_s}) {
            auto lecture = std::make_unique<MeetingProject>(title, SourceKind::recording);
            lecture->setStatusRaw(u"completed"_s);
            made << library.insert(std::move(lecture));
        }
        MeetingSummary notes;
        notes.overview = u"Water moves across the membrane."_s;
        made.last()->setNotesDocument(SummaryDocument::fromSummary(notes, {}, SummaryStyle::standard));
        QVERIFY(library.save());
        const auto forget = qScopeGuard([&library, &made] {
            for (MeetingProject *project : std::as_const(made))
                library.remove(project);
            (void)library.save();
        });
        home.open();
        if (QTest::currentTestFailed())
            return;
        QList<RecentCard *> cards;
        QTRY_VERIFY((cards = home.page->findChildren<RecentCard *>()).size() == 2);
        QVERIFY(std::ranges::any_of(cards, [](const RecentCard *card) { return card->viewNotesShown(); }));

        QMap<ShapeEffect *, int> before;
        for (ShapeEffect *effect : home.window->findChildren<ShapeEffect *>())
            before.insert(effect, effect->picturesDrawn());
        home.window->repaint();
        QStringList fromPictures;
        for (ShapeEffect *effect : home.window->findChildren<ShapeEffect *>()) {
            auto *widget = qobject_cast<QWidget *>(effect->parent());
            const bool resting = qFuzzyCompare(effect->scale(), 1.0) && qFuzzyCompare(effect->opacity(), 1.0)
                                 && effect->offset().isNull();
            if (widget && widget->isVisible() && resting && effect->picturesDrawn() > before.value(effect))
                fromPictures << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        }
        QVERIFY2(fromPictures.isEmpty(), qPrintable(fromPictures.join(u", "_s)));
        // The shadowed cards were painted in that frame.
        for (const RecentCard *card : std::as_const(cards))
            QVERIFY(!card->visibleRegion().isEmpty());
    }

    // Twenty seconds of Home with nothing happening: the card's background is drawn about once a second (its
    // colours take a step that often) and every paint of the window falls inside the card.
    void homeAtRestRedrawsOnlyTheTurningCard()
    {
        using namespace pelko;
        namespace d = tst_resting_window_detail;
        constexpr int kSeconds = 20;
        constexpr int kMostFramesASecond = 2;
        d::Home home;
        home.open();
        if (QTest::currentTestFailed())
            return;
        auto *background = home.card->findChild<AskCardBackground *>();
        QVERIFY(background && background->isTurning());
        const QRegion card(QRect(home.card->mapTo(home.window, QPoint()), home.card->size()));

        d::PaintLog log(home.window);
        home.pass(std::chrono::seconds(kSeconds));
        const int frames = log.count(background);
        QVERIFY2(frames <= kSeconds * kMostFramesASecond,
                 qPrintable(u"the card's background was drawn %1 times in %2 s"_s.arg(frames).arg(kSeconds)));
        // It still turns.
        QVERIFY2(frames >= kSeconds / 2, qPrintable(QString::number(frames)));
        for (const d::PaintLog::Paint &paint : std::as_const(log.paints)) {
            QVERIFY2((paint.region - card).isEmpty(),
                     qPrintable(u"%1 was painted outside the ask card"_s.arg(paint.name)));
        }
    }

    // A minimised window and a Home under the onboarding ask for no frames and paint nothing of the page; restored
    // or uncovered, the card turns again.
    void hiddenHomeAsksForNoFrames_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("window minimised") << true;
        QTest::newRow("onboarding over Home") << false;
    }
    void hiddenHomeAsksForNoFrames()
    {
        using namespace pelko;
        namespace d = tst_resting_window_detail;
        QFETCH(bool, minimise);
        d::Home home;
        home.open();
        if (QTest::currentTestFailed())
            return;
        auto *background = home.card->findChild<AskCardBackground *>();
        QVERIFY(background && background->hasFrameTimer());

        OnboardingHost *host = home.window->findChild<OnboardingHost *>();
        if (minimise) {
            home.window->showMinimized();
        } else {
            QVERIFY(host);
            OnboardingState::shared().setShowing(true);
            host->finishTransition();
            QTRY_VERIFY(host->view() && host->view()->isVisible());
        }
        // The frame due next finds nothing to show and is the last.
        home.pass(std::chrono::seconds(2));
        d::PaintLog log(home.window);
        home.pass(std::chrono::seconds(10));
        QCOMPARE(home.decorationsWithFrames(), QStringList());
        QCOMPARE(log.inside(home.page).size(), 0);

        if (minimise) {
            home.window->showNormal();
        } else {
            OnboardingState::shared().setShowing(false);
            host->finishTransition();
        }
        QTRY_VERIFY(background->hasFrameTimer());
        home.pass(std::chrono::seconds(3));
        QVERIFY(log.count(background) > 0);
    }

    // With forty lines on the page: a frame of the dots, a new provisional text and a repaint of the whole list,
    // each with what it may draw and how many texts it may wrap.
    void recordingPageDrawsWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mostWraps");
        QTest::newRow("a frame of the dots") << u"dots"_s << 1;
        QTest::newRow("a new provisional text") << u"volatile"_s << 2;
        QTest::newRow("the whole list again") << u"all"_s << 1;
    }
    void recordingPageDrawsWhatChanged()
    {
        using namespace pelko;
        namespace d = tst_resting_window_detail;
        QFETCH(QString, change);
        QFETCH(int, mostWraps);
        d::Recording recording;
        recording.open(40);
        if (QTest::currentTestFailed())
            return;
        LiveScrollView *list = recording.list;
        const QList<QRect> rows = recording.visibleRows();
        QVERIFY2(rows.size() >= 6, qPrintable(QString::number(rows.size())));
        auto *dots = list->viewport()->findChild<QWidget *>(u"listeningDots"_s);
        QVERIFY(dots && dots->isVisible());

        d::PaintLog log(list->viewport());
        d::PaintLog window(list->window());
        const quint64 wrapsBefore = HighlightedText::layoutCount();
        const int widthBefore = list->viewport()->width();
        if (change == u"dots") {
            recording.road.clock->advance(
                std::chrono::milliseconds(qRound64(1000.0 / ListeningDots::kFramesPerSecond)));
        } else if (change == u"volatile") {
            const QString grown = u"and the next sentence begins to grow"_s;
            recording.road.recorder().transcriber()->onVolatile(grown);
            QTRY_COMPARE(recording.road.recorder().volatileText(), grown);
        } else {
            list->viewport()->update();
        }
        QCoreApplication::processEvents();
        const quint64 wraps = HighlightedText::layoutCount() - wrapsBefore;

        QRegion painted;
        for (const d::PaintLog::Paint &paint : std::as_const(log.paints)) {
            if (paint.widget == list->viewport())
                painted += paint.region;
        }
        // The recording chip's dot breathes in real time in the header that floats over the list, and the list
        // beneath shows through it: what its frames drew meanwhile is the dot's, not the change's.
        QRegion breathing;
        for (const d::PaintLog::Paint &paint : std::as_const(window.paints)) {
            if (qobject_cast<PulsingDot *>(paint.widget.data()))
                breathing += paint.region;
        }
        painted -= breathing.translated(-list->viewport()->mapTo(list->window(), QPoint()));
        QVERIFY(!painted.isEmpty());
        QVERIFY2(wraps <= quint64(mostWraps), qPrintable(u"%1 texts were wrapped; the list was %2 px wide, then %3 px"_s
                                                             .arg(wraps)
                                                             .arg(widthBefore)
                                                             .arg(list->viewport()->width())));
        if (change == u"dots") {
            const QRect around = dots->geometry().adjusted(-2, -2, 2, 2);
            QVERIFY2((painted - QRegion(around)).isEmpty(),
                     qPrintable(u"a frame of the dots drew %1 beyond them"_s.arg(painted.boundingRect().height())));
        }
        if (change != u"all") {
            for (const QRect &row : rows)
                QVERIFY2(!painted.intersects(row), "a line's row was drawn again");
        }
    }
};

PELKO_TEST(RestingWindowTest)
#include "tst_resting_window.moc"
