#pragma once
// The find-in-page anchor of a detail row of a summary section. The details list shows a section's merged,
// de-duplicated points (TopicSection::allPoints), so a detail is named by its position in that list; the summary
// view and the page's match builder both name it here, so a match always lands on the row that shows it.
#include <QString>

namespace pelko {

inline QString summaryItemAnchor(qsizetype section, qsizetype detail)
{
    return QStringLiteral("s-sec") + QString::number(section) + QLatin1Char('-') + QString::number(detail);
}

} // namespace pelko
