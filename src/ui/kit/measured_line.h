#pragma once
// One line of text and the font it is set in, measured once. Layouts ask a label for its size again and again and
// each paint asks whether the text fits its room; every such question shapes the whole text anew, which is most of
// what a label costs to show.
#include <QFont>
#include <QString>

namespace pelko {

class MeasuredLine
{
public:
    // The text's advance in the font, as QFontMetricsF::horizontalAdvance gives it.
    qreal width(const QString &text, const QFont &font) const;
    // The text as QFontMetricsF::elidedText cuts it at its end for `room`: the text itself, unshaped, when it fits.
    QString elided(const QString &text, const QFont &font, qreal room) const;

private:
    mutable QString m_text;
    mutable QFont m_font;
    mutable qreal m_width = -1;
};

} // namespace pelko
