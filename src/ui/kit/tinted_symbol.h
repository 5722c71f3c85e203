#pragma once
// A symbol drawn in a colour that follows the look, at a fixed square size.
#include "ui/kit/adaptive_color.h"

#include <QWidget>

namespace pelko {

class TintedSymbol : public QWidget
{
    Q_OBJECT
public:
    TintedSymbol(const QString &name, const AdaptiveColor &color, qreal size, QWidget *parent = nullptr);

    QString symbolName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    AdaptiveColor m_color;
};

} // namespace pelko
