#pragma once
// A symbol alone as a view: a square of a side, painted in a colour that follows the look.
#include "ui/kit/adaptive_color.h"

#include <QString>
#include <QWidget>

namespace pelko {

class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &name, qreal side, AdaptiveColor color, QWidget *parent = nullptr);

    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    AdaptiveColor m_color;
};

} // namespace pelko
