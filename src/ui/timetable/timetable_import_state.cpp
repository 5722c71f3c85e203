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

void TimetableImportState::addClassesManually(Date now)
{
    Timetable timetable;
    timetable.v = 1;
    timetable.id = QUuid::createUuid();
    timetable.name = bilingualText(u"本学期"_s, u"This Term"_s);
    const Timetable::TermDates term = Timetable::defaultTermDates(now);
    timetable.termStart = term.start;
    timetable.termEnd = term.end;
    timetable.calendar = QStringLiteral("none");
    timetable.leadMinutes = 10;
    setFocus(std::nullopt);
    setDraft(timetable);
}

} // namespace pelko
