// Swipes dispatched: registered areas by the gesture's start point, the side panel, then back off a recording's
// page only; nothing while a modal window or the onboarding is up; real wheel events through the window.
#include "app/app_router.h"
#include "app/trackpad_gestures.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"

#include <QDialog>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko::tst_trackpad_gestures_detail {

// The cases drive the shared TrackpadGestures by three routes: scroll phases built by hand, a
// direct dispatchSwipe call, and wheel events sent to a real window. The outcome is read from a
// router's current route or from lists filled by registered handlers. Because the gestures object
// is shared by the whole process, init() has to clear its handlers before each case, while each
// Fixture brings its own router.
const QUuid kRecording{u"0b3f8a4e-1d2c-4e5f-9a6b-7c8d9e0f1a2b"_s};
const QUuid kCard{u"9a1e2f3d-4c5b-6a7f-8e9d-0c1b2a3f4e5d"_s};

using Scroll = SwipeRecognizer::Scroll;

// Fingers from `start`, right by 60 points in three steps, then lifted; natural scrolling on.
void swipeRight(TrackpadGestures &gestures, QPointF start, bool blocked = false)
{
    // Only this first event carries `start`; the later ones report {900, 500}. A dispatcher that
    // used the latest position instead of the first would therefore pick another target.
    gestures.handleScroll(Scroll{Scroll::began, true, false, {}, true, start}, blocked);
    for (int step = 0; step < 3; ++step)
        gestures.handleScroll(Scroll{Scroll::changed, true, false, {20, 0}, true, {900, 500}}, blocked);
    gestures.handleScroll(Scroll{Scroll::ended, true, false, {}, true, {900, 500}}, blocked);
}

// A router on a recording's page, with the shared gestures following it.
struct Fixture {
    AppRouter router;
    TrackpadGestures &gestures = TrackpadGestures::shared();

    explicit Fixture(const Route &page = Route::detail(kRecording))
    {
        // The gestures object outlives each fixture, so it has to be pointed at the new router,
        // here before the first navigation.
        gestures.install(router);
        router.navigate(page);
    }
};

} // namespace pelko::tst_trackpad_gestures_detail

class TrackpadGesturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A case that fails returns early and leaves its handlers registered, and these capture
        // the case's local lists by reference. Clearing them here keeps a later swipe from calling
        // into a finished case. Removing a card that was never registered has to be harmless, as
        // happens before the first case.
        pelko::TrackpadGestures &gestures = pelko::TrackpadGestures::shared();
        gestures.removeTarget(pelko::tst_trackpad_gestures_detail::kCard);
        gestures.setSidePanel({});
        pelko::OnboardingState::shared().setShowing(false);
    }

    void backLeavesOnlyARecordingsPage_data()
    {
        QTest::addColumn<bool>("onDetail");
        QTest::newRow("recording's page") << true;
        QTest::newRow("events page") << false;
    }

    void backLeavesOnlyARecordingsPage()
    {
        using namespace pelko;
        using namespace pelko::tst_trackpad_gestures_detail;
        QFETCH(bool, onDetail);
        const Route page = onDetail ? Route::detail(kRecording) : Route::events();
        // Starting from home gives back a known destination: home, recording, swipe ends on home,
        // while home, events, swipe stays on events.
        Fixture f(Route::home());
        f.router.navigate(page);
        swipeRight(f.gestures, {400, 300});
        QCOMPARE(f.router.currentRoute(), onDetail ? Route::home() : page);
        // Forward never navigates.
        f.gestures.dispatchSwipe(false, {400, 300});
        // In the recording's row the swipe has just left that page, so a forward that navigated
        // could show here as a changed route.
        QCOMPARE(f.router.currentRoute(), onDetail ? Route::home() : page);
    }

    void theStartPointChoosesTheTarget()
    {
        using namespace pelko;
        using namespace pelko::tst_trackpad_gestures_detail;
        Fixture f;
        QList<bool> cardSwipes;
        QList<bool> panelSwipes;
        f.gestures.setTarget(kCard, {QRectF(0, 0, 200, 200), [&](bool back) { cardSwipes << back; }});
        f.gestures.setSidePanel([&](const QPointF &point, bool back) {
            // Returning false declines the swipe and lets it go on to the router; true consumes
            // it. A start at x = 850 is taken here, one at x = 100 is not.
            if (point.x() < 800)
                return false;
            panelSwipes << back;
            return true;
        });
        // Begun over the card, ended far from it.
        swipeRight(f.gestures, {100, 100});
        // The fingers end at x = 900, which the side panel would accept, yet the card gets the
        // swipe because it began at {100, 100}. The single entry also shows that three scroll
        // steps make one swipe.
        QCOMPARE(cardSwipes, QList<bool>{true});
        swipeRight(f.gestures, {850, 100});
        QCOMPARE(panelSwipes, QList<bool>{true});
        QCOMPARE(f.router.currentRoute(), Route::detail(kRecording));
        f.gestures.removeTarget(kCard);
        swipeRight(f.gestures, {100, 100});
        // With the card gone and the panel declining x = 100, back reaches the router and returns
        // to the route it had before the fixture opened the recording.
        QCOMPARE(f.router.currentRoute(), Route::today());
    }

    void nothingUnderOnboardingOrAModal()
    {
        using namespace pelko;
        using namespace pelko::tst_trackpad_gestures_detail;
        Fixture f;
        OnboardingState::shared().setShowing(true);
        QVERIFY(TrackpadGestures::swipesBlocked());
        OnboardingState::shared().setShowing(false);
        // The onboarding is already down again, so this checks the `blocked` argument by itself;
        // the same swipe unblocked would leave the recording.
        swipeRight(f.gestures, {400, 300}, true);
        QCOMPARE(f.router.currentRoute(), Route::detail(kRecording));

        QDialog modal;
        modal.setModal(true);
        modal.show();
        QVERIFY(TrackpadGestures::swipesBlocked());
        modal.hide();
        QVERIFY(!TrackpadGestures::swipesBlocked());
    }

    // Wheel events as a trackpad sends them to a window; a mouse wheel's notches never swipe.
    void wheelEventsThroughTheWindow()
    {
        using namespace pelko;
        using namespace pelko::tst_trackpad_gestures_detail;
        Fixture f;
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow *handle = window.windowHandle();
        const auto send = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
            QWheelEvent wheel(QPointF(300, 200), QPointF(300, 200), pixels, angle, Qt::NoButton, Qt::NoModifier,
                              phase, false);
            QCoreApplication::sendEvent(handle, &wheel);
        };
        // Five notches add up to -600, ten times the distance that swipes below, so it is the
        // missing scroll phase and not the distance that keeps them from navigating.
        for (int notch = 0; notch < 5; ++notch)
            send({}, {-120, 0}, Qt::NoScrollPhase);
        QCOMPARE(f.router.currentRoute(), Route::detail(kRecording));
        send({}, {}, Qt::ScrollBegin);
        send({-30, 0}, {-30, 0}, Qt::ScrollUpdate);
        send({-30, 2}, {-30, 2}, Qt::ScrollUpdate);
        // Two updates of -30 are enough, before the end phase arrives and despite the slight
        // vertical drift. These events are not marked inverted, so negative x means back here,
        // where swipeRight uses positive x with natural scrolling.
        QCOMPARE(f.router.currentRoute(), Route::today());
        send({}, {}, Qt::ScrollEnd);
    }
};

PELKO_TEST(TrackpadGesturesTest)

#include "tst_trackpad_gestures.moc"
