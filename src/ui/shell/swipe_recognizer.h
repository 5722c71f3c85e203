#pragma once
// Tells a two-finger horizontal swipe on a trackpad from ordinary scrolling. It follows one gesture at a time from
// the scroll events' phases, adds up the finger movement and recognises a swipe once the horizontal distance is
// long enough and clearly more horizontal than vertical; the rest of that gesture is then ignored. Mouse wheels
// (no precise deltas) and the momentum after the fingers lift never count.
#include <QPointF>
#include <optional>

namespace pelko {

class SwipeRecognizer
{
public:
    static constexpr qreal kMinimumDistance = 45;
    // How much more horizontal than vertical the movement must be.
    static constexpr qreal kDominance = 2.2;

    // One scroll event as the recogniser reads it.
    struct Scroll {
        enum Phase : quint8 { none = 0, mayBegin = 1, began = 2, changed = 4, ended = 8, cancelled = 16 };
        quint8 phase = none;
        // Trackpads report precise (pixel) deltas; wheels only notches.
        bool precise = true;
        bool momentum = false;
        QPointF delta;
        // The device reports its direction inverted (natural scrolling).
        bool inverted = false;
        // Window coordinates, origin at the top left.
        QPointF point;
    };

    struct Swipe {
        bool back = false;
        // Where the gesture began; targets are chosen by it.
        QPointF point;
        bool operator==(const Swipe &) const = default;
    };

    // The next scroll event of the stream; a swipe when this event completes one.
    std::optional<Swipe> scroll(const Scroll &event);
    // A system swipe event: its own direction, no accumulation.
    static std::optional<Swipe> systemSwipe(qreal deltaX, QPointF point);
    // The event went to a sheet, a modal window or the onboarding: whatever was decided is let go.
    void interrupt() { m_decided = false; }

    bool decided() const { return m_decided; }
    QPointF accumulated() const { return {m_dx, m_dy}; }

private:
    qreal m_dx = 0;
    qreal m_dy = 0;
    bool m_decided = false;
    QPointF m_startPoint;
};

} // namespace pelko
