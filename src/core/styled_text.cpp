/*
 * Maintains a list of runs in which none is empty and no two neighbours share a style, because
 * runs enter it only through append().
 */
#include "core/styled_text.h"

namespace pelko {

StyledText::StyledText(const QString &plain)
{
    TextRun run;
    run.text = plain;
    append(run);
}

void StyledText::append(const TextRun &run)
{
    if (run.text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().sameStyle(run)) {
        m_runs.last().text += run.text;
        return;
    }
    m_runs.append(run);
}

QString StyledText::plainText() const
{
    QString text;
    for (const TextRun &run : m_runs)
        text += run.text;
    return text;
}

} // namespace pelko
