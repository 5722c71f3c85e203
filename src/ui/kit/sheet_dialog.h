#pragma once
// A sheet: a window-modal dialog of fixed size over its window, showing one page on a themed background to its
// edges. It keeps to its window (SheetFit): the page's size, no larger than the window leaves it. Escape and the
// window manager's close button ask the page's close action; the presenter decides what closing means (it clears
// its flag and dismisses the sheet), so a page without a close action cannot be closed from inside.
// Unless the page gave the focus to one of its controls itself, the keyboard starts on the page's first text field,
// else on its first control after the header's round close and back buttons (Shift+Tab reaches those).
#include "ui/kit/adaptive_color.h"

#include <QDialog>
#include <functional>

namespace pelko {

class SheetDialog : public QDialog
{
    Q_OBJECT
public:
    // `content` is owned by the sheet and fills it; `background` is read again whenever the colours change.
    SheetDialog(QWidget *content, std::function<AdaptiveColor()> background, std::function<void()> cancel,
                QWidget *parent);

    QWidget *content() const { return m_content; }
    // Closes the sheet for good, without asking the close action.
    void dismiss();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyBackground();
    void focusFirstControl();

    QWidget *m_content;
    std::function<AdaptiveColor()> m_background;
    std::function<void()> m_cancel;
    bool m_dismissing = false;
};

} // namespace pelko
