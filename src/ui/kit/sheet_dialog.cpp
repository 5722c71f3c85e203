#include "ui/kit/sheet_dialog.h"

#include "ui/kit/appearance.h"
#include "ui/kit/sheet_fit.h"

#include <QCloseEvent>
#include <QPalette>
#include <QVBoxLayout>

namespace pelko {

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

void SheetDialog::applyBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_background ? m_background().color() : palette.color(QPalette::Window));
    setPalette(palette);
}

} // namespace pelko
