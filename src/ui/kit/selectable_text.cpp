/*
 * Sets up a browser the caller owns in one pass, on the widget, its viewport and its document, as
 * each holds part of the look.
 */
#include "ui/kit/selectable_text.h"

#include <QTextBrowser>
#include <QTextDocument>

namespace pelko {

void setUpSelectableText(QTextBrowser *browser)
{
    browser->setReadOnly(true);
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    // Comes after setReadOnly(), which resets these flags to its own choice. Links are left out of
    // keyboard access, so Tab does not step through them.
    browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                     | Qt::LinksAccessibleByMouse);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setLineWrapMode(QTextEdit::WidgetWidth);
    // Read-only text shows its selection, never a caret.
    browser->setCursorWidth(0);
    browser->document()->setDocumentMargin(0);
    // The row behind shows through.
    browser->setAutoFillBackground(false);
    browser->viewport()->setAutoFillBackground(false);
    browser->setAttribute(Qt::WA_TranslucentBackground);
    browser->viewport()->setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only makes layouts ask for heightForWidth(); the size policy computes no height itself.
    policy.setHeightForWidth(true);
    browser->setSizePolicy(policy);
}

} // namespace pelko
