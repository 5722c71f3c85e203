#pragma once
// What the toolbar's inline answer shows of the chat's views: the revealed answer text (the chat's own) and the
// waiting bubble.
#include "ui/chat/ai_reveal_text.h"

#include <QWidget>

class QVariantAnimation;

namespace pelko {

// The waiting bubble: three dots that brighten in turn. `compact` is the small form, 24 points high.
class AIThinkingBubble : public QWidget
{
    Q_OBJECT
public:
    explicit AIThinkingBubble(bool compact, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_compact;
    qreal m_phase = 0;
    QVariantAnimation *m_animation;
};

} // namespace pelko
