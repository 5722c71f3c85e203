#pragma once
// A rounded shape filled with a theme colour read at each paint, behind a chat bubble or card and its content.
#include "ui/kit/adaptive_color.h"

#include <QWidget>
#include <functional>

namespace pelko {

class ChatFill : public QWidget
{
public:
    ChatFill(std::function<AdaptiveColor()> color, qreal radius, QWidget *parent = nullptr);

    AdaptiveColor color() const { return m_color(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<AdaptiveColor()> m_color;
    qreal m_radius;
};

} // namespace pelko
