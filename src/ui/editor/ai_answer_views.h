#pragma once
// What the toolbar's inline answer shows of the chat's views: the answer text and the waiting bubble. These are
// the least the toolbar needs; the chat side panel brings the full reveal and bubble.
#include "core/styled_text.h"

#include <QLabel>
#include <QWidget>

class QVariantAnimation;

namespace pelko {

// Styled text shown in a label: the answer arrives whole (the progressive reveal is the chat's), selectable,
// wrapping to the label's width.
class AIRevealText : public QLabel
{
    Q_OBJECT
public:
    explicit AIRevealText(QWidget *parent = nullptr);
    void setStyledText(const StyledText &text);
    static QString html(const StyledText &text);
};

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
