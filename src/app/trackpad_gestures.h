#pragma once
// Two-finger horizontal swipes on a trackpad over the main window, read from the application's scroll events
// (which go on to the views unchanged). A swipe that begins over a registered area goes to that area; one over
// the open side panel switches the panel; otherwise a back swipe leaves a recording's page. No swipe is read
// while a sheet, a modal window or the onboarding is up. One shared object, main thread only.
#include "ui/shell/swipe_recognizer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <functional>

class QWheelEvent;

namespace pelko {

class AppRouter;

class TrackpadGestures : public QObject
{
    Q_OBJECT
public:
    // An area that takes swipes itself, in window coordinates; `swipe` gets true for back.
    struct Target {
        QRectF frame;
        std::function<void(bool back)> swipe;
    };

    static TrackpadGestures &shared();

    // Refreshes the router; watches the application's events from the first call on.
    void install(AppRouter &router);
    bool isInstalled() const { return m_installed; }

    void setTarget(const QUuid &view, const Target &target) { m_targets.insert(view, target); }
    void removeTarget(const QUuid &view) { m_targets.remove(view); }
    // The side panel's part: whether it took a swipe at that point (it is open and holds the point).
    void setSidePanel(std::function<bool(const QPointF &point, bool back)> take) { m_sidePanel = std::move(take); }

    // One scroll event; `blocked` when it lands in a sheet, a modal window or the onboarding.
    void handleScroll(const SwipeRecognizer::Scroll &scroll, bool blocked);
    void dispatchSwipe(bool back, const QPointF &point);
    // How the recogniser reads a wheel event.
    static SwipeRecognizer::Scroll scrollOf(const QWheelEvent &event);
    // Whether swipes are not read now: a modal window or sheet, or the onboarding.
    static bool swipesBlocked();

    const SwipeRecognizer &recognizer() const { return m_recognizer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TrackpadGestures() = default;

    bool m_installed = false;
    QPointer<AppRouter> m_router;
    SwipeRecognizer m_recognizer;
    QHash<QUuid, Target> m_targets;
    std::function<bool(const QPointF &, bool)> m_sidePanel;
};

} // namespace pelko
