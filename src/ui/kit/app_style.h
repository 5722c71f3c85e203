#pragma once
// The application's widget style: the platform's own, except that the icons of a menu bar's or tool bar's
// overflow button are read only when one is first drawn. Reading any picture file makes Qt load every image-format
// plugin it has (and the libraries they bring); a menu bar asks for its overflow icon when it is made, so without
// this the first window would wait for all of them before its first frame. A menu entry's symbol is drawn in the
// entry's own text colours: the menu's text, the highlighted text under the pointer, the disabled text.
#include <QProxyStyle>

namespace pelko {

class AppStyle : public QProxyStyle
{
public:
    // Over a fresh copy of the style the application would use.
    AppStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    // Makes an AppStyle the application's style.
    static void install();
};

} // namespace pelko
