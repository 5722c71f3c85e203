#pragma once
// The two-segment switch between the chat page and the notes page of a recording's side panel: one icon segment
// per page in a glass capsule, with a thumb behind the selected one that slides when the page changes, from here
// or from elsewhere. It reads the side panel's mode and changes it only through switchMode, which closes the notes
// format sheet.
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/adaptive_gradient.h"

#include <QWidget>

namespace pelko {

class SpringAnimation;
class StyledButton;

class PanelModeSwitch : public QWidget
{
    Q_OBJECT
public:
    struct Item {
        ChatPanelState::Mode mode;
        QString symbol;
        QString label;
        qreal symbolSize;
    };
    static constexpr QSize kSegment{50, 32};

    // The segments in their order, built afresh (their labels follow the in-app language).
    static QList<Item> items();
    // The icon's fill: the theme's brand fill when selected, else the primary colour at 55 %.
    static AdaptiveGradient iconFill(bool selected);

    explicit PanelModeSwitch(ChatPanelState &state, QWidget *parent = nullptr);

    StyledButton *segment(ChatPanelState::Mode mode) const;
    // The thumb's left edge from the capsule's, as drawn now.
    qreal thumbOffset() const { return m_thumb; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void modeChanged(bool animated);
    qreal offsetFor(ChatPanelState::Mode mode) const;

    ChatPanelState &m_state;
    QList<StyledButton *> m_segments;
    SpringAnimation *m_slide;
    qreal m_thumb = 0;
};

} // namespace pelko
