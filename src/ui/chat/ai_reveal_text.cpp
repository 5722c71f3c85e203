/*
 * Shows styled text as a growing rich-text prefix in a label. setStyledText() starts the count
 * over and schedules step(), which raises the number of shown characters, updates the label and
 * books its own successor until the text is complete. Progress is counted in grapheme clusters
 * while runs are cut by UTF-16 offset; m_marks translates between the two and has to match m_text.
 */
#include "ui/chat/ai_reveal_text.h"
#include "platform/reduce_motion.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace pelko {

AIRevealText::AIRevealText(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setOpenExternalLinks(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

AIRevealText::~AIRevealText() = default;

QString AIRevealText::html(const StyledText &text)
{
    QString out;
    for (const TextRun &run : text.runs()) {
        // Escaping comes first, or the break tags put in for newlines would be escaped too and
        // show as text.
        QString piece = run.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
        if (run.code)
            piece = u"<code>"_s + piece + u"</code>"_s;
        if (run.bold)
            piece = u"<b>"_s + piece + u"</b>"_s;
        if (run.italic)
            piece = u"<i>"_s + piece + u"</i>"_s;
        if (run.strikethrough)
            piece = u"<s>"_s + piece + u"</s>"_s;
        if (run.hasLink())
            piece = u"<a href=\""_s + run.link.toString().toHtmlEscaped() + u"\">"_s + piece + u"</a>"_s;
        out += piece;
    }
    return out;
}

// Takes `length` UTF-16 units across the runs and keeps each run's formatting. With runs of 5 and
// 4 units, a length of 7 gives the first run whole and 2 units of the second.
StyledText AIRevealText::firstUnits(const StyledText &text, qsizetype length)
{
    StyledText cut;
    for (const TextRun &run : text.runs()) {
        if (length <= 0)
            break;
        TextRun piece = run;
        piece.text = run.text.left(length);
        length -= piece.text.size();
        cut.append(piece);
    }
    return cut;
}

// Cutting at these offsets keeps surrogate pairs and combined emoji whole. The letter a, a
// two-unit emoji and the letter b give 0, 1, 3, 4: three characters and the end. Empty text gives
// a lone 0, so count() is 0.
QList<qsizetype> AIRevealText::characterMarks(const QString &text)
{
    QList<qsizetype> marks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        marks.append(at);
    marks.append(text.size());
    return marks;
}

qsizetype AIRevealText::stepSize(qsizetype count, qsizetype shown, int k, qsizetype divisor)
{
    return std::max<qsizetype>(1, std::min<qsizetype>((count - shown) / divisor, 2 * qsizetype(k) + 2));
}

void AIRevealText::setStyledText(const StyledText &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QString plain = text.plainText();
    m_marks = characterMarks(plain);
    setAccessibleName(plain);
    m_step = 0;
    // The flag is read when a text arrives; changing it later leaves a running reveal as it is.
    m_shown = m_reduceMotion ? count() : 0;
    showPrefix();
    m_next.reset();
    if (m_shown < count())
        m_next = Clock::shared().callAfter(Milliseconds(0), this, [this] { step(); });
}

void AIRevealText::step()
{
    m_shown = std::min(m_shown + stepSize(count(), m_shown, m_step), count());
    ++m_step;
    showPrefix();
    if (m_shown < count())
        m_next = Clock::shared().callAfter(kTick, this, [this] { step(); });
}

void AIRevealText::showPrefix()
{
    const StyledText visible = m_shown >= count() ? m_text
                                                  : firstUnits(m_text, m_marks.at(m_shown));
    setText(html(visible));
}

} // namespace pelko
