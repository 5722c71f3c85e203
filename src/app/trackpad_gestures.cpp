#include "app/trackpad_gestures.h"

#include "app/app_router.h"
#include "onboarding/onboarding_state.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWindow>

namespace pelko {

TrackpadGestures &TrackpadGestures::shared()
{
    static TrackpadGestures *instance = new TrackpadGestures;
    return *instance;
}

void TrackpadGestures::install(AppRouter &router)
{
    m_router = &router;
    if (m_installed)
        return;
    m_installed = true;
    qApp->installEventFilter(this);
}

SwipeRecognizer::Scroll TrackpadGestures::scrollOf(const QWheelEvent &event)
{
    using Scroll = SwipeRecognizer::Scroll;
    Scroll scroll;
    switch (event.phase()) {
    case Qt::ScrollBegin: scroll.phase = Scroll::began; break;
    case Qt::ScrollUpdate: scroll.phase = Scroll::changed; break;
    case Qt::ScrollEnd: scroll.phase = Scroll::ended; break;
    case Qt::ScrollMomentum: scroll.momentum = true; break;
    case Qt::NoScrollPhase: break;
    }
    // A wheel reports notches without phases; a trackpad reports pixels in phases.
    scroll.precise = event.phase() != Qt::NoScrollPhase || !event.pixelDelta().isNull();
    scroll.delta = QPointF(event.pixelDelta());
    scroll.inverted = event.inverted();
    scroll.point = event.position();
    return scroll;
}

bool TrackpadGestures::swipesBlocked()
{
    return QApplication::activeModalWidget() || OnboardingState::shared().isShowing();
}

void TrackpadGestures::handleScroll(const SwipeRecognizer::Scroll &scroll, bool blocked)
{
    if (blocked) {
        m_recognizer.interrupt();
        return;
    }
    if (const auto swipe = m_recognizer.scroll(scroll))
        dispatchSwipe(swipe->back, swipe->point);
}

void TrackpadGestures::dispatchSwipe(bool back, const QPointF &point)
{
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it) {
        if (it->frame.contains(point)) {
            if (it->swipe)
                it->swipe(back);
            return;
        }
    }
    if (m_sidePanel && m_sidePanel(point, back))
        return;
    // Only back, and only off a recording's page: the browser gesture, not a general history.
    if (!back || !m_router)
        return;
    if (m_router->currentRoute().kind() == Route::Kind::detail)
        m_router->goBack();
}

bool TrackpadGestures::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees each event once; the widgets it is then handed to are not looked at again.
    if (event->type() == QEvent::Wheel && qobject_cast<QWindow *>(watched))
        handleScroll(scrollOf(*static_cast<QWheelEvent *>(event)), swipesBlocked());
    return QObject::eventFilter(watched, event);
}

} // namespace pelko
