/*
 * Checks the scan that goes through the library and offers course folders, in two steps. The first
 * reads the state kept for a recording: one that was taken out of the folder it had been filed
 * into is offered that folder again, or the course name if the folder is gone. The second compares
 * recordings it has not looked at before with the timetable, suggests a folder or a course, and
 * keeps their ids in a settings list. The tests arrange recordings and kept state, call scan() and
 * read both back.
 */
#include "core/settings.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "courses_fixture.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using SuggestState = CourseAutoFile::SuggestState;
using Fixture = test::CoursesFixture;

class LibraryScanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        // Algorithms on Mondays 10:00-11:30, Compilers (no folder yet) on Tuesdays 14:00-15:30.
        Fixture::holdTimetable({Fixture::course(u"Algorithms"_s, 1, 600, 690),
                                Fixture::course(u"Compilers\nand Interpreters"_s, 2, 840, 930)});
        // This folder shares its name with the first course. Compilers has none, so a match there
        // can yield just the course name.
        m_folder = m_fixture.addFolder(u"Algorithms"_s);
    }
    void cleanup() { m_fixture.tearDown(); }

    // Filed into F by the timetable, then taken out with F still there: F comes back once, and only once.
    void aFolderComesBackOnce()
    {
        // Monday 18:00 lies outside both classes, so a suggestion in this test comes from the kept
        // state and not from the timetable.
        MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(18, 0));
        project->setCategoryID(m_folder->id());
        // The fields in order: the folder it was filed into, the course name, whether it has come
        // back already, and whether it was dismissed.
        CourseAutoFile::setSuggestState({m_folder->id(), std::nullopt, false, false}, project->id());
        // As long as the recording is still in the folder, the scan leaves filedInto in place.
        scan();
        QCOMPARE(CourseAutoFile::suggestState(project->id()).filedInto, std::optional(m_folder->id()));

        project->setCategoryID(std::nullopt);
        scan();
        QCOMPARE(project->suggestedCategoryID(), std::optional(m_folder->id()));
        // Offering the folder clears filedInto and sets the third field, which marks the one
        // return as used.
        QCOMPARE(CourseAutoFile::suggestState(project->id()), (SuggestState{std::nullopt, std::nullopt, true, false}));
        QVERIFY(!m_fixture.store->hasChanges());

        // The user accepts it on the card and later takes it out again.
        project->setSuggestedCategoryID(std::nullopt);
        project->setCategoryID(m_folder->id());
        CourseAutoFile::recordUserChoice(*project, m_folder->id());
        scan();
        project->setCategoryID(std::nullopt);
        scan();
        // The recording left the folder in the same way as before, but this time neither the
        // folder nor a course is offered.
        QVERIFY(!project->suggestedCategoryID());
        QVERIFY(!CourseAutoFile::suggestedCourse(project->id()));
        QVERIFY(!CourseAutoFile::suggestState(project->id()).filedInto);
    }

    void aDeletedFolderBringsBackItsCourse()
    {
        MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(18, 0));
        // A fresh id matches no folder in the store, just as if the folder had been deleted, so
        // the scan falls back to the course name.
        CourseAutoFile::setSuggestState({QUuid::createUuid(), u"Compilers"_s, false, false}, project->id());
        scan();
        QCOMPARE(CourseAutoFile::suggestedCourse(project->id()), std::optional(u"Compilers"_s));
        QVERIFY(!project->suggestedCategoryID());
        QCOMPARE(CourseAutoFile::suggestState(project->id()), (SuggestState{std::nullopt, u"Compilers"_s, true, false}));
    }

    void nothingComesBack_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("moved to another folder") << 0;
        QTest::newRow("dismissed") << 1;
        QTest::newRow("already suggested a folder") << 2;
        QTest::newRow("already suggested a course") << 3;
        QTest::newRow("in the bin") << 4;
    }
    void nothingComesBack()
    {
        QFETCH(int, reason);
        MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(18, 0));
        const QUuid id = project->id();
        CourseCategory *other = m_fixture.addFolder(u"Other"_s, 1);
        // The state names an existing folder and a course, so each reason has to hold back both
        // kinds of suggestion.
        const SuggestState state{m_folder->id(), u"Algorithms"_s, false, reason == 1};
        CourseAutoFile::setSuggestState(state, id);
        if (reason == 0)
            project->setCategoryID(other->id());
        if (reason == 2)
            project->setSuggestedCategoryID(other->id());
        if (reason == 3)
            CourseAutoFile::setSuggestedCourse(u"Physics"_s, id);
        if (reason == 4)
            project->setDeletedAt(Fixture::monday(19, 0));
        // Saved first, so that the last check speaks about the scan and not about the setup.
        QVERIFY(m_fixture.store->save());
        scan();
        QCOMPARE(project->suggestedCategoryID(), reason == 2 ? std::optional(other->id()) : std::nullopt);
        QCOMPARE(CourseAutoFile::suggestedCourse(id), reason == 3 ? std::optional(u"Physics"_s) : std::nullopt);
        // Outside the bin the case is closed: filedInto is cleared, so a later scan has no folder
        // to bring back, while the third field stays false because nothing was offered. A
        // recording in the bin keeps its state as it was.
        SuggestState expected = state;
        if (reason != 4)
            expected.filedInto.reset();
        QCOMPARE(CourseAutoFile::suggestState(id), expected);
        QVERIFY(!m_fixture.store->hasChanges());
    }

    void timetableSweep()
    {
        // 10:05 plus 80 minutes ends at 11:25, within the Monday class of 10:00 to 11:30.
        MeetingProject *algorithms = m_fixture.addRecording(u"A"_s, Fixture::monday(10, 5), 80 * 60);
        // 3 March 2026 is a Tuesday, and 90 minutes from 14:00 fill the Compilers class exactly.
        MeetingProject *compilers = m_fixture.addRecording(u"C"_s, Fixture::at(QDate(2026, 3, 3), 14, 0), 90 * 60);
        MeetingProject *noClass = m_fixture.addRecording(u"N"_s, Fixture::monday(18, 0), 90 * 60);
        // Starts during the class but has no length yet, so there is nothing to compare with the
        // timetable.
        MeetingProject *empty = m_fixture.addRecording(u"Imported"_s, Fixture::monday(10, 5), 0);
        MeetingProject *filed = m_fixture.addRecording(u"F"_s, Fixture::monday(10, 5));
        filed->setCategoryID(m_folder->id());
        MeetingProject *binned = m_fixture.addRecording(u"B"_s, Fixture::monday(10, 5));
        binned->setDeletedAt(Fixture::monday(12, 0));
        MeetingProject *recorded = m_fixture.addRecording(u"Rec"_s, Fixture::monday(10, 5));
        CourseAutoFile::setRecord(CourseAutoFile::Record{m_folder->id(), u"Algorithms"_s, false, {}, false, false},
                                  recorded->id());
        MeetingProject *dismissed = m_fixture.addRecording(u"D"_s, Fixture::monday(10, 5));
        CourseAutoFile::dismissSuggestion(dismissed->id());
        QVERIFY(m_fixture.store->save());

        scan();
        QCOMPARE(algorithms->suggestedCategoryID(), std::optional(m_folder->id()));
        QVERIFY(!algorithms->categoryID());
        // The line break in the course title has become a space.
        QCOMPARE(CourseAutoFile::suggestedCourse(compilers->id()), std::optional(u"Compilers and Interpreters"_s));
        for (MeetingProject *untouched : {noClass, empty, filed, binned, recorded, dismissed}) {
            QVERIFY(!untouched->suggestedCategoryID());
            QVERIFY(!CourseAutoFile::suggestedCourse(untouched->id()));
        }
        // Listed are also recordings that matched no class or were held back by a record or a
        // dismissal. The import, the filed and the binned one are left off, which lets the import
        // be tried again below.
        QCOMPARE(scanned(), ids({algorithms, compilers, noClass, recorded, dismissed}));
        QVERIFY(!m_fixture.store->hasChanges());

        // Looked at once: a suggestion taken away is not made again. The import got its length meanwhile.
        algorithms->setSuggestedCategoryID(std::nullopt);
        // The import now runs from 10:05 to 11:25 and fits the class.
        empty->setDurationSeconds(80 * 60);
        scan();
        QVERIFY(!algorithms->suggestedCategoryID());
        QCOMPARE(empty->suggestedCategoryID(), std::optional(m_folder->id()));
        QCOMPARE(scanned(), ids({algorithms, compilers, noClass, recorded, dismissed, empty}));

        // Each scan reads the list afresh: without it, every recording is looked at again.
        Settings::standard().remove(CourseAutoFile::scannedKey());
        // Clearing the suggestion on the recording did not count as a dismissal, so the list alone
        // had kept it from being made again.
        scan();
        QCOMPARE(algorithms->suggestedCategoryID(), std::optional(m_folder->id()));
    }

    void switchedOffLeavesOnlyTheFirstStep_data()
    {
        QTest::addColumn<bool>("timetable");
        QTest::newRow("filing off") << true;
        QTest::newRow("no timetable") << false;
    }
    void switchedOffLeavesOnlyTheFirstStep()
    {
        QFETCH(bool, timetable);
        if (timetable)
            Settings::standard().setBool(u"autoFile.enabled"_s, false);
        else
            TimetableStore::shared().deleteTimetable();
        // This one would be offered Algorithms if the timetable step ran.
        MeetingProject *unscanned = m_fixture.addRecording(u"A"_s, Fixture::monday(10, 5), 80 * 60);
        MeetingProject *takenOut = m_fixture.addRecording(u"T"_s, Fixture::monday(18, 0));
        CourseAutoFile::setSuggestState({m_folder->id(), std::nullopt, false, false}, takenOut->id());
        scan();
        QVERIFY(!unscanned->suggestedCategoryID());
        QCOMPARE(takenOut->suggestedCategoryID(), std::optional(m_folder->id()));
        // With no list written, recordings passed over now are still new to a later scan with
        // filing on and a timetable in place.
        QVERIFY(!Settings::standard().contains(CourseAutoFile::scannedKey()));
    }

private:
    void scan()
    {
        // The projects are fetched on each call, so recordings added or changed between two scans
        // are taken into account.
        CourseAutoFile::scanLibrary(m_fixture.store->fetchProjects().value(), *m_fixture.store);
    }
    // A missing list reads as empty. The result is a set because the order of the list is not part
    // of the check.
    static QSet<QString> scanned()
    {
        const QStringList list = Settings::standard().stringListValue(CourseAutoFile::scannedKey()).value_or(QStringList());
        return QSet<QString>(list.cbegin(), list.cend());
    }
    // Uses the same text form of the id as the stored list, so the two sets can be compared
    // directly.
    static QSet<QString> ids(const QList<MeetingProject *> &recordings)
    {
        QSet<QString> texts;
        for (const MeetingProject *recording : recordings)
            texts.insert(uuidText(recording->id()));
        return texts;
    }

    test::CoursesFixture m_fixture;
    // Set again by init() before each test and not owned here.
    CourseCategory *m_folder = nullptr;
};

PELKO_TEST(LibraryScanTest)
#include "tst_library_scan.moc"
