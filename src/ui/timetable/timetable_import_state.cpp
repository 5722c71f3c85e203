/*
 * Holds the fields behind the timetable sheets: each setter stores through assignChanged() and
 * names the signal that belongs to its field. addClassesManually() builds a draft for the default
 * term and passes it through the same setters.
 */
#include "ui/timetable/timetable_import_state.h"

#include "core/assign_changed.h"
#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

void TimetableImportState::setShowImport(bool show)
{
    assignChanged(this, m_showImport, show, &TimetableImportState::showImportChanged);
}

void TimetableImportState::setDraft(const std::optional<Timetable> &draft)
{
    assignChanged(this, m_draft, draft, &TimetableImportState::draftChanged);
}

void TimetableImportState::setFocus(const std::optional<QUuid> &focus)
{
    assignChanged(this, m_focus, focus, &TimetableImportState::focusChanged);
}

Timetable TimetableImportState::newTimetable(Date termStart, Date termEnd)
{
    Timetable timetable;
    timetable.v = 1;
    // A fresh id sets this draft apart from one already being edited.
    timetable.id = QUuid::createUuid();
    timetable.name = bilingualText(u"本学期"_s, u"This Term"_s);
    timetable.termStart = termStart;
    timetable.termEnd = termEnd;
    timetable.calendar = QStringLiteral("none");
    timetable.leadMinutes = 10;
    return timetable;
}

void TimetableImportState::addClassesManually(Date now)
{
    const Timetable::TermDates term = Timetable::defaultTermDates(now);
    // The focus is cleared before the draft is set, since a directly connected slot of
    // `draftChanged` runs inside setDraft() and may read the focus there.
    setFocus(std::nullopt);
    setDraft(newTimetable(term.start, term.end));
}

} // namespace pelko
