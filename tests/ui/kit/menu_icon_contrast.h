#pragma once
// How well an open menu's entry icons stand out: the program's style installed as the program does, and the
// contrast (as the accessibility guidelines reckon it) of the pixels in an entry's icon column against the entry's
// background, at rest and under the pointer.
#include "support/test_environment.h"
#include "ui/kit/app_style.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

namespace pelko::kit_test {

// The program's style while it lives; the plain style of the same name again after.
class ProgramStyle
{
public:
    ProgramStyle() : m_before(QApplication::style()->name()) { AppStyle::install(); }
    ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(m_before)); }
    Q_DISABLE_COPY_MOVE(ProgramStyle)

private:
    QString m_before;
};

inline double relativeLuminance(const QColor &color)
{
    const auto channel = [](float value) {
        return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double one = relativeLuminance(a);
    const double other = relativeLuminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The number of pixels of `action`'s icon column (the row's first `column` points, before its title) whose
// contrast against the row's background is at least `ratio`, with the entry under the pointer or not. The picture
// is kept in the artifacts as `name`.
inline int iconPixelsStandingOut(QMenu *menu, QAction *action, bool hovered, const QString &name,
                                 double ratio = 3.0, int column = 24)
{
    menu->setActiveAction(hovered ? action : nullptr);
    const QImage picture = menu->grab().toImage();
    picture.save(test::artifactsFolder() + u'/' + name + QStringLiteral(".png"));
    const qreal dpr = picture.devicePixelRatio();
    const QRect row = menu->actionGeometry(action);
    const QColor background = picture.pixelColor(QPoint(row.right() - 4, row.center().y()) * dpr);
    int count = 0;
    for (int x = 0; x < int(column * dpr); ++x) {
        for (int y = 0; y < int(row.height() * dpr); ++y) {
            const QPoint at(int(row.left() * dpr) + x, int(row.top() * dpr) + y);
            if (picture.rect().contains(at) && contrastRatio(picture.pixelColor(at), background) >= ratio)
                ++count;
        }
    }
    return count;
}

} // namespace pelko::kit_test
