// The page's wish for a timetable sheet: a new empty timetable keeps the name it was given, and only real
// changes are announced.
#include "core/app_language.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "ui/timetable/timetable_import_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

// Drives a TimetableImportState directly, with no sheet around it. One test replaces a held draft
// and then switches the language under the new one; the other counts the change signals while
// equal and different values are set. The language is shared by the whole test program, so it is
// reset after each test function.
class TimetableImportStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    void addClassesManuallyOpensANewEmptyTimetable()
    {
        AppLanguage::applyLive(AppLanguage::en);
        TimetableImportState state;
        Timetable stored;
        stored.id = QUuid::createUuid();
        stored.name = u"Spring"_s;
        stored.courses = {TimetableCourse{}};
        stored.calendar = u"google"_s;
        stored.leadMinutes = 30;
        state.setDraft(stored);
        // The focus points into the old draft, so that the empty focus checked below shows it was
        // cleared along with it.
        state.setFocus(stored.courses.first().id);

        // One fixed instant serves both the call and the expected term, so the result does not
        // depend on the day the test runs.
        const Date now = Date::fromReferenceSeconds(800000000.0);
        state.addClassesManually(now);
        QVERIFY(state.draft());
        const Timetable draft = *state.draft();
        QVERIFY(!draft.id.isNull() && draft.id != stored.id);
        QCOMPARE(draft.name, u"This Term"_s);
        QVERIFY(draft.courses.isEmpty());
        QCOMPARE(draft.calendar, u"none"_s);
        QCOMPARE(draft.leadMinutes, std::optional<qint64>(10));
        QCOMPARE(draft.v, 1);
        const Timetable::TermDates term = Timetable::defaultTermDates(now);
        QCOMPARE(draft.termStart, term.start);
        QCOMPARE(draft.termEnd, term.end);
        QCOMPARE(state.focus(), std::nullopt);

        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(state.draft()->name, u"This Term"_s);
    }

    void onlyChangesNotify()
    {
        TimetableImportState state;
        QSignalSpy drafts(&state, &TimetableImportState::draftChanged);
        QSignalSpy focuses(&state, &TimetableImportState::focusChanged);
        QSignalSpy imports(&state, &TimetableImportState::showImportChanged);
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        const QUuid focus = QUuid::createUuid();
        state.setDraft(timetable);
        state.setFocus(focus);
        state.setShowImport(true);
        // An equal copy, and below it an id rebuilt from its own text: new objects with the same
        // values, so the counts stay at 1 only when values are compared.
        Timetable same = timetable;
        state.setDraft(same);
        state.setFocus(QUuid(focus.toString()));
        state.setShowImport(true);
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(focuses.size(), 1);
        QCOMPARE(imports.size(), 1);
        // The id stays the same, so a comparison by id alone would miss this change.
        same.name = u"Renamed"_s;
        state.setDraft(same);
        QCOMPARE(drafts.size(), 2);
    }
};

PELKO_TEST(TimetableImportStateTest)
#include "tst_timetable_import_state.moc"
