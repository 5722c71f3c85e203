#include "ui/kit/sheet_dialog.h"

#include "ui/kit/appearance.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/sheet_icon_button.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace pelko {
namespace sheet_dialog_detail {

bool isEditableField(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

} // namespace sheet_dialog_detail

SheetDialog::SheetDialog(QWidget *content, std::function<AdaptiveColor()> background, std::function<void()> cancel,
                         QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_content(content)
    , m_background(std::move(background))
    , m_cancel(std::move(cancel))
{
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    applyBackground();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &SheetDialog::applyBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The page's size, within what the window leaves the sheet: a page that does not fit scrolls what it holds. A
    // page of a set size is given the smaller size too, so its own scroll area takes what is missing.
    SheetFit::attachPage(this, content, content->minimumSize().expandedTo(content->sizeHint()));
}

void SheetDialog::dismiss()
{
    m_dismissing = true;
    done(QDialog::Accepted);
    deleteLater();
}

void SheetDialog::reject()
{
    if (m_cancel)
        m_cancel();
}

void SheetDialog::closeEvent(QCloseEvent *event)
{
    if (m_dismissing || !event->spontaneous()) {
        QDialog::closeEvent(event);
        return;
    }
    // The window manager's close button means the same as Escape.
    event->ignore();
    reject();
}

void SheetDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusFirstControl();
}

void SheetDialog::focusFirstControl()
{
    QWidget *focused = focusWidget();
    if (focused && focused != this && isAncestorOf(focused) && focused->isVisible())
        return;
    QWidget *firstControl = nullptr;
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (sheet_dialog_detail::isEditableField(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
        // The header's round buttons come first in the chain; a scrolled list is no control of its own.
        if (!firstControl && !qobject_cast<SheetIconButton *>(widget) && !qobject_cast<QAbstractScrollArea *>(widget))
            firstControl = widget;
    }
    if (firstControl)
        firstControl->setFocus(Qt::TabFocusReason);
}

void SheetDialog::applyBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_background ? m_background().color() : palette.color(QPalette::Window));
    setPalette(palette);
}

} // namespace pelko
