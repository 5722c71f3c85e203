#pragma once
// The application's widget style: the platform's own, except that the icons of a menu bar's or tool bar's
// overflow button are read only when one is first drawn. Reading any picture file makes Qt load every image-format
// plugin it has (and the libraries they bring); a menu bar asks for its overflow icon when it is made, so without
// this the first window would wait for all of them before its first frame. A menu entry's symbol is drawn in the
// entry's own text colours: the menu's text, the highlighted text under the pointer, the disabled text.
//
// A scroll area that holds widgets (a page, a sheet's body, a list of rows) is no stop of the keys of its own: Qt
// makes every scroll area a Tab stop, so Tab put the focus on the area itself, a ring round the whole page that a
// screen reader announces as a nameless filler. The controls inside take the focus, the area scrolls to the one that
// has it, and the keys the controls leave (Page Down, the arrows) still reach the area and scroll it. Views whose
// content is text or cells of their own (text edits, item views) are other scroll areas and keep their focus.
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
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;

    // Makes an AppStyle the application's style.
    static void install();
};

} // namespace pelko
