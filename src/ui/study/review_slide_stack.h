#pragma once
// A stack that shows one view at a time and slides each replacement in: the new view comes in shifted sideways and
// fading in (optionally growing from a smaller scale), the old one leaves shifted the other way and fading out.
// The new view is shown and working at once; while the slide runs it waits outside the stack's clip and is drawn
// only as a moving picture, next to the picture of the old one. Unshown stacks replace at once, since nobody would
// see the motion.
#include "ui/kit/spring.h"

#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>

namespace pelko {

class ReviewSlideStack : public QStackedWidget
{
    Q_OBJECT
public:
    struct Motion {
        // How far the views travel, in points.
        qreal distance = 36;
        // The scale the new view starts from.
        qreal enterScale = 1.0;
        Spring spring = Spring::fromResponse(0.38, 0.92);
    };

    explicit ReviewSlideStack(const Motion &motion, QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }
    // Replaces the view, which is deleted. `forward`: the new view comes from the right.
    void replace(QWidget *view, bool forward);
    bool isSliding() const;
    // The direction of the last replacement.
    bool isForward() const { return m_forward; }

Q_SIGNALS:
    // The last replacement came to rest: its view stands in the stack and is drawn as itself.
    void settled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Pictures;
    // How far right of the stack a new view waits while its picture slides in.
    static constexpr int kParkingGap = 64;
    void finish();

    Motion m_motion;
    QPointer<QWidget> m_view;
    SpringAnimation *m_slide;
    Pictures *m_pictures;
    bool m_forward = true;
};

} // namespace pelko
