#pragma once
// The change of screen the first-run flows share: the old screen goes at once and a picture of it rises 12 points
// while it fades out; the new one rises 24 points into place while it fades in, along the spring of the change.
// The caller places the screen at rest; the transition only offsets it and fades it. Main thread only.
#include <QObject>
#include <QRect>
#include <functional>

class QWidget;

namespace pelko {

class FadingPicture;
class Spring;
class SpringAnimation;

class RiseTransition : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kInsertRise = 24;
    static constexpr qreal kRemoveRise = 12;

    // `area` holds the screens; `restRect` gives where the current screen sits at rest.
    RiseTransition(QWidget *area, std::function<QRect()> restRect, QObject *parent = nullptr);

    QWidget *current() const { return m_current; }
    FadingPicture *leaving() const { return m_leaving; }
    FadingPicture *entering() const { return m_entering; }
    qreal progress() const { return m_progress; }
    // Puts `next` (a child of the area) in place of the current screen, moving along `spring` when given and at
    // once otherwise; the old screen's picture fades out only when it was on screen. The old screen is deleted
    // later.
    void replace(QWidget *next, const Spring *spring);
    // Brings a running change to rest at once.
    void finish();
    // Lays the screens out again, after the area changed.
    void place();

private:
    QWidget *m_area;
    std::function<QRect()> m_restRect;
    QWidget *m_current = nullptr;
    FadingPicture *m_leaving = nullptr;
    // A picture of the new screen that rises in its place when the screen cannot be faded itself.
    FadingPicture *m_entering = nullptr;
    QRect m_leavingRect;
    qreal m_progress = 1;
    SpringAnimation *m_animation;
};

} // namespace pelko
