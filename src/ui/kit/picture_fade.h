#pragma once
// Fades for widgets whose parts draw through effects of their own (a card's hover buttons, a banner's bouncing
// buttons): Qt draws no graphics effect inside another, so such a widget cannot fade through an effect on itself. A
// picture of it, taken as the fade starts, fades in its place instead. Coming in, the widget stays hidden (keeping its
// place in a layout) until its picture is whole; going out, the widget may go at once while its picture fades where
// it stood. With reduce motion on, or the widget's parent off screen, nothing fades.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace pelko {

class SpringAnimation;

// A picture drawn at an opacity of its own, taking no clicks.
class FadingPicture : public QWidget
{
    Q_OBJECT
public:
    FadingPicture(const QPixmap &picture, QWidget *parent);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    const QPixmap &picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

// Gives a fade its spring or timing curve.
using FadeMotion = std::function<void(SpringAnimation &)>;

// Brings `widget` in through a picture of it fading in where the widget stands (it follows the widget's geometry);
// the widget shows once the picture is whole. The picture, a child of the widget's parent, goes with the fade or the
// widget. Null when it shows at once.
FadingPicture *fadeInAsPicture(QWidget *widget, const FadeMotion &motion);
// Leaves a picture of `widget` fading out where it stands, in its parent; the picture deletes itself at the end. The
// caller hides or deletes the widget. A widget still fading in fades out from where its picture stands. Null when
// nothing fades.
FadingPicture *fadeOutAsPicture(QWidget *widget, const FadeMotion &motion);
// The picture bringing `widget` in, while one does.
FadingPicture *enteringPicture(const QWidget *widget);
// Ends a fade-in at once: the widget shows and its picture goes.
void settleEntering(QWidget *widget);

} // namespace pelko
