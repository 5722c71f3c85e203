#pragma once
// One symbol as the label of the chat's small buttons: drawn at a point size, centred in a fixed frame, in a
// colour that follows the look, and turned or scaled about its centre while the button animates.
#include "ui/kit/adaptive_color.h"

#include <QWidget>

namespace pelko {

class ChatSymbol : public QWidget
{
    Q_OBJECT
public:
    ChatSymbol(const QString &name, qreal pointSize, const QSizeF &frame, const AdaptiveColor &color,
               QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    const AdaptiveColor &color() const { return m_color; }
    void setColor(const AdaptiveColor &color);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // Degrees clockwise about the centre.
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    QSizeF m_frame;
    AdaptiveColor m_color;
    qreal m_scale = 1.0;
    qreal m_rotation = 0.0;
};

} // namespace pelko
