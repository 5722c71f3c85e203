/*
 * Reads the chosen summary purpose from the settings and words its effect in two languages.
 */
#include "model/summary_purpose.h"

#include "core/bilingual_text.h"
#include "core/stored_settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

SummaryPurpose SummaryPurpose::current()
{
    return StoredSettings::summaryPurpose() == u"work"_s ? work : study;
}

QString SummaryPurpose::detail() const
{
    switch (value()) {
    case study: return bilingualText(u"讲清知识点，标出考试重点"_s, u"Explains concepts and marks exam points"_s);
    case work: return bilingualText(u"先写结论、决定和待办"_s, u"Leads with outcomes, decisions and tasks"_s);
    }
    // Reaching this is undefined behaviour, so a new purpose needs its own case above.
    Q_UNREACHABLE();
    return QString();
}

} // namespace pelko
