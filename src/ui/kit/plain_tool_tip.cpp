/*
 * Both functions branch on Qt::mightBeRichText, so text escaped by the first is recognised as rich
 * and turned back into words by the second.
 */
#include "ui/kit/plain_tool_tip.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace pelko {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString toolTipShownText(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    return QTextDocumentFragment::fromHtml(tip).toPlainText();
}

} // namespace pelko
