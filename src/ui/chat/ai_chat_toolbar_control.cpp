/*
 * Shows one of two children in the same place, the opening pill or the header row, as the shared
 * chat panel state says. Clicks only call that state's slots; its change signals come back to
 * refresh(), which sets what is visible and enabled, fixes the widget's size from sizeHint() and
 * places both children. The texts of the buttons are set apart from this, in retranslate().
 */
#include "ui/chat/ai_chat_toolbar_control.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chat_symbol.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/panel_toggle_icon.h"
#include "ui/notes/panel_mode_switch.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/toolbar_glass_button_style.h"

#include <QBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko {
namespace ai_chat_toolbar_control_detail {

// A round glass button of the open header: its symbol at 15 points, in `tint` when one is given. Disabled (Delete
// with no history) it takes the toolbar's disabled grey, which still reads at 3:1 against the header; faded to
// 45 % on top of that grey it fell to under 2:1 in light and dark.
class HeaderButtonStyle : public ToolbarGlassButtonStyle
{
public:
    // The tint is a function, not a colour, because it is asked at each foreground query and can
    // so follow state that changes after construction. An empty function means no tint.
    explicit HeaderButtonStyle(std::function<std::optional<QColor>()> tint = {})
        : ToolbarGlassButtonStyle(Shape::circle), m_tint(std::move(tint))
    {
    }
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::regular}; }
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        // A tint that yields a colour wins over everything below, the disabled grey included.
        if (m_tint)
            if (const std::optional<QColor> tint = m_tint())
                return tint;
        QColor color = primaryTextColor().color();
        color.setAlphaF(color.alphaF() * 0.78f);
        return state.enabled ? color : ToolbarGlassButtonStyle::foreground(state);
    }

private:
    std::function<std::optional<QColor>()> m_tint;
};

// The slanted stroke between the two symbols of the closed pill.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(6, 16);
        // Clicks on the stroke pass to what lies beneath, so it makes no dead spot in the pill.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so the rotation turns the stroke about its own
        // middle. Turned by 20 degrees the top leans right, and the stroke reaches about 2.7 to
        // each side, within the 3 that half the width allows.
        painter.translate(QRectF(rect()).center());
        painter.rotate(20);
        QColor color = themeOnBrandColor().color();
        color.setAlphaF(color.alphaF() * 0.75f);
        painter.fillPath(capsulePath(QRectF(-0.7, -6.5, 1.4, 13)), color);
    }
};

QWidget *openLabel()
{
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(7);
    row->addWidget(new ChatSymbol(u"bubble.left.and.bubble.right"_s, 12.5, QSizeF(18, 16), themeOnBrandColor()));
    row->addWidget(new Divider);
    row->addWidget(new ChatSymbol(u"square.and.pencil"_s, 14, QSizeF(18, 16), themeOnBrandColor()));
    // Held at the size the layout asks for, so the gaps between the symbols cannot stretch.
    label->setFixedSize(label->sizeHint());
    return label;
}

} // namespace ai_chat_toolbar_control_detail

AIChatToolbarControl::AIChatToolbarControl(QWidget *parent) : QWidget(parent)
{
    namespace d = ai_chat_toolbar_control_detail;
    setObjectName(u"AIChatToolbarControl"_s);
    ChatPanelState &state = ChatPanelState::shared();

    m_open = new StyledButton(std::make_unique<ToolbarPillStyle>(ToolbarPillStyle::Kind::primary), QString(), this);
    m_open->setObjectName(u"openChatPanel"_s);
    m_open->setContent(d::openLabel());
    connect(m_open, &QAbstractButton::clicked, &state, &ChatPanelState::toggle);

    m_header = new QWidget(this);
    m_close = new StyledButton(std::make_unique<d::HeaderButtonStyle>(), QString(), m_header);
    m_close->setObjectName(u"closeChatPanel"_s);
    auto *toggleIcon = new PanelToggleIcon(PanelToggleIcon::Side::trailing, 17);
    toggleIcon->setColor(primaryTextColor().withOpacity(0.78).color());
    m_close->setContent(toggleIcon);
    connect(m_close, &QAbstractButton::clicked, &state, &ChatPanelState::toggle);

    m_delete = new StyledButton(std::make_unique<d::HeaderButtonStyle>(), QString(), m_header);
    m_delete->setObjectName(u"deleteAllChat"_s);
    m_delete->setSymbolName(u"trash"_s);
    connect(m_delete, &QAbstractButton::clicked, &state, &ChatPanelState::requestClearAll);

    // While the sheet is closed the empty result lets the style fall through to its usual colour.
    m_format = new StyledButton(std::make_unique<d::HeaderButtonStyle>([]() -> std::optional<QColor> {
                                    if (!ChatPanelState::shared().formatSheetOpen())
                                        return std::nullopt;
                                    return themeBrandColor().color();
                                }),
                                QString(), m_header);
    m_format->setObjectName(u"textFormat"_s);
    m_format->setSymbolName(u"textformat"_s);
    connect(m_format, &QAbstractButton::clicked, &state, &ChatPanelState::toggleFormatSheet);

    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_close);
    // This stretch and the one after the switch share the spare width equally, which puts the
    // switch midway between the close button and the action button shown.
    row->addStretch(1);
    m_modeSwitch = new PanelModeSwitch(state, m_header);
    row->addWidget(m_modeSwitch);
    row->addStretch(1);
    row->addWidget(m_delete);
    row->addWidget(m_format);

    // A braced list has one element type, so only signals with the same signature can stand in it.
    for (auto signal : {&ChatPanelState::widthChanged, &ChatPanelState::toolbarMaxWidthChanged,
                        &ChatPanelState::hasMessagesChanged, &ChatPanelState::formatSheetOpenChanged})
        connect(&state, signal, this, &AIChatToolbarControl::refresh);
    connect(&state, &ChatPanelState::openChanged, this, &AIChatToolbarControl::refresh);
    connect(&state, &ChatPanelState::modeChanged, this, &AIChatToolbarControl::refresh);
    retranslateOn(this, [this] { retranslate(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

// A panel of 360 in a toolbar with room for 1000 gives 360 - 20 = 340. Room below the panel's
// minimum width counts as that minimum, so a cramped toolbar does not squeeze the header further,
// and the outer maximum keeps a very narrow panel from giving a negative width.
double AIChatToolbarControl::headerWidth(double panelWidth, double toolbarMaxWidth)
{
    return std::max(0.0, std::min(panelWidth, std::max(toolbarMaxWidth, ChatPanel::kMinWidth)) - kHeaderInset);
}

// Answers from the shared state, not from which child is visible, so the result is right even
// before refresh() has run for a change.
QSize AIChatToolbarControl::sizeHint() const
{
    const ChatPanelState &state = ChatPanelState::shared();
    if (!state.isOpen())
        return m_open->sizeHint();
    const int width = int(std::lround(headerWidth(state.width(), state.toolbarMaxWidth())));
    return QSize(width, m_close->sizeHint().height());
}

void AIChatToolbarControl::refresh()
{
    const ChatPanelState &state = ChatPanelState::shared();
    const bool open = state.isOpen();
    const bool chat = state.mode() == ChatPanelState::Mode::chat;
    m_open->setVisible(!open);
    m_header->setVisible(open);
    // Exactly one of the two action buttons is visible: delete on the chat page, format on the
    // other.
    m_delete->setVisible(chat);
    m_delete->setEnabled(state.hasMessages());
    m_format->setVisible(!chat);
    // The tint depends on the shared state, which the button does not watch, so it has to be told
    // to repaint.
    m_format->update();
    setFixedSize(sizeHint());
    // An unchanged size brings no resize event, so the children are placed here as well as in
    // resizeEvent().
    relayout();
}

void AIChatToolbarControl::relayout()
{
    // The pill keeps its own size and is centred vertically: in a height of 40 a pill 28 high
    // starts at 6.
    m_open->setGeometry(QRect(QPoint(0, (height() - m_open->sizeHint().height()) / 2), m_open->sizeHint()));
    m_header->setGeometry(rect());
}

void AIChatToolbarControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AIChatToolbarControl::retranslate()
{
    // The buttons show symbols only, so the same text serves as tooltip and as accessible name.
    // The strings passed in are lookup keys for appLocalized().
    const auto label = [](StyledButton *button, const QString &key) {
        button->setToolTip(appLocalized(key));
        button->setAccessibleName(button->toolTip());
    };
    label(m_open, u"打开 AI Chat / 笔记"_s);
    label(m_close, u"收起 AI Chat"_s);
    label(m_delete, u"删除全部聊天记录"_s);
    label(m_format, u"文字格式"_s);
}

} // namespace pelko
