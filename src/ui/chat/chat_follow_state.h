#pragma once
// When a chat list scrolls with its growing end. After a question is sent the list stays put, so the answer is
// read from its start while it grows below the question; only when the user scrolls down to the end with the
// wheel or trackpad does the list start following, and scrolling up towards older messages stops it again.
// Programmatic scrolls never start following: only a wheel event over the list marks it as scrolled by the user.
//
// ChatFollowModifier feeds this state from a scroll area; the page calls questionAdded() when a question joins the
// list. Only `revision` notifies; the other fields change silently. Main thread.
#include <QObject>
#include <QRectF>

namespace pelko {

class ChatFollowState : public QObject
{
    Q_OBJECT
public:
    // Moves and size changes of at most this many points are noise.
    static constexpr double kStillDelta = 0.5;
    // The end of the content within this many points of the visible bottom counts as at the end.
    static constexpr double kEndGap = 28;

    explicit ChatFollowState(QObject *parent = nullptr) : QObject(parent) {}

    bool following() const { return m_following; }
    bool userScrolled() const { return m_userScrolled; }
    bool userScrolledUp() const { return m_userScrolledUp; }
    bool hovering() const { return m_hovering; }
    double viewport() const { return m_viewport; }
    // The list content's frame in the scroll view's visible coordinates (its top is minus the scroll offset).
    QRectF frame() const { return m_frame; }
    // Each increase asks for a scroll to the end.
    int revision() const { return m_revision; }

    // The content's frame changed: a move at the same size by a user scroll that ends near the end starts
    // following; growth past the visible bottom while following asks for a scroll to the end.
    void frameChanged(const QRectF &frame);
    // The visible height, when first measured and at each change; while following the end is kept in view.
    void viewportChanged(double height);
    void setHovering(bool hovering) { m_hovering = hovering; }
    // A wheel event: `deltaY` in points, positive towards the top (older messages). Counts only over the list
    // and beyond kStillDelta.
    void scrollWheel(double deltaY);
    // A question was added at the end: nothing follows until the user scrolls again.
    void questionAdded();

Q_SIGNALS:
    void revisionChanged();

private:
    void bumpRevision();

    bool m_following = false;
    bool m_userScrolled = false;
    double m_viewport = 0;
    QRectF m_frame;
    bool m_hovering = false;
    int m_revision = 0;
    bool m_userScrolledUp = false;
};

} // namespace pelko
