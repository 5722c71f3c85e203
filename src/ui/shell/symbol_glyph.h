#pragma once
// One symbol drawn on its own at a text size, in a colour that follows the look: the magnifying glass of the
// search field, the glyph of a clear button.
#include "ui/kit/adaptive_color.h"

#include <QWidget>

namespace pelko {

class SymbolGlyph : public QWidget
{
    Q_OBJECT
public:
    SymbolGlyph(const QString &name, qreal pointSize, const AdaptiveColor &color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    // For colours that are not fixed for good, such as the theme's brand colour.
    void setColor(const AdaptiveColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    AdaptiveColor m_color;
};

} // namespace pelko
