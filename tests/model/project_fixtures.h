#pragma once
// Small builders shared by the project tests.
#include "model/meeting_project.h"

#include <QSignalSpy>

namespace pelko::test {

// A document of one paragraph with one run.
inline SummaryDocument oneRunDocument(const QString &text, std::optional<double> size = std::nullopt)
{
    DocBlock block;
    block.runs.push_back(DocRun{.text = text, .size = size});
    return SummaryDocument{.blocks = {block}};
}

// How many announcements a spy on StoredRecord::changed saw for one property.
inline int changesOf(const QSignalSpy &spy, MeetingProject::Property property)
{
    return int(std::count_if(spy.cbegin(), spy.cend(),
                             [&](const QList<QVariant> &args) { return args.first().toInt() == int(property); }));
}

} // namespace pelko::test
