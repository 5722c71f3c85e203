#pragma once
// The buttons of a popup notice: one button (a capsule in the notice's accent for a primary button, a faint one
// otherwise) that always closes the popup first and then opens its link, and the vertical stack of them that the
// card, the bottom sheet and the full screen show, primary buttons first, with Return on the first and Escape
// closing a dismissible notice.
#include "notices/app_popup_notice.h"
#include "ui/kit/styled_button.h"

#include <QList>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace pelko {

class AppPopupButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kMinimumScale = 0.75;

    // `compact`: the small form inside the banner, as wide as its text.
    AppPopupButton(const AppPopupNotice &notice, AppPopupNotice::ButtonItem item, bool compact,
                   std::function<void()> onClose, QWidget *parent = nullptr);

    const AppPopupNotice::ButtonItem &item() const { return m_item; }
    bool isCompact() const { return m_compact; }
    // The label's colour and fill in the current look.
    QColor textColor() const;
    QColor fillColor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // One line: shrink to 75 % first, then cut with an ellipsis.
    void fitLabel();
    void run();

    AppPopupNotice::ButtonItem m_item;
    bool m_compact;
    std::function<void()> m_onClose;
};

class AppPopupButtons : public QWidget
{
    Q_OBJECT
public:
    AppPopupButtons(const AppPopupNotice &notice, std::function<void()> onClose, QWidget *parent = nullptr);

    // In the order shown.
    const QList<AppPopupButton *> &buttons() const { return m_buttons; }
    // The one Return presses: the first shown.
    AppPopupButton *defaultButton() const { return m_buttons.value(0); }
    bool closesOnEscape() const { return m_dismissible; }
    // Return and Enter press the first button; Escape closes a dismissible notice. True when the key was taken.
    bool handleKey(QKeyEvent *event);

private:
    QList<AppPopupButton *> m_buttons;
    std::function<void()> m_onClose;
    bool m_dismissible;
};

} // namespace pelko
