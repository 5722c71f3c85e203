#pragma once
// A drawn miniature of the application window in a display mode: a sidebar with the window buttons, a brand row
// and three grey rows beside a content area with a title bar and two cards, all in proportion to the size drawn.
// System shows the light window with the dark one over its right half.
#include "model/appearance_mode.h"

#include <QColor>
#include <QWidget>

class QPainter;
class QRectF;

namespace pelko {

class MacWindowPreview : public QWidget
{
    Q_OBJECT
public:
    // Grey levels of one look (1.0 is white).
    struct Palette {
        qreal base;
        qreal sidebar;
        qreal content;
        qreal bars;
        qreal cards;
    };
    static constexpr Palette kLight{0.86, 0.93, 1.0, 0.82, 0.96};
    static constexpr Palette kDark{0.16, 0.20, 0.11, 0.32, 0.17};
    static constexpr qreal kCornerRadius = 8;

    explicit MacWindowPreview(AppearanceMode mode, QWidget *parent = nullptr);

    AppearanceMode mode() const { return m_mode; }

    // The whole miniature in `rect`, clipped to its rounded outline, the brand rows in `brand`.
    static void paint(QPainter &painter, const QRectF &rect, AppearanceMode mode, const QColor &brand);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void paintWindow(QPainter &painter, const QRectF &rect, const Palette &palette, const QColor &brand);

    AppearanceMode m_mode;
};

} // namespace pelko
