/*
 * Runs CourseAutoFile against a fixture store, the shared settings, a settable clock and a local
 * chat server. The tests follow a recording from its class in the timetable to a folder with the
 * same course, then on to filing, renaming, the model's check and undo. Two small values kept in
 * Settings under the recording's id tie the steps together: a Record of what the filing did, which
 * undo needs, and a SuggestState of what was offered or refused. A step is judged by the project's
 * fields, those stored values and whether the store still has unsaved changes, so several tests
 * save before the call they examine.
 */
#include "core/settings.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "courses_fixture.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Record = CourseAutoFile::Record;
using SuggestState = CourseAutoFile::SuggestState;
using Fixture = test::CoursesFixture;

// Slots ending in _data fill a table, and Qt Test then runs the slot of the same name once per
// row. Expected texts that are empty stand for "no value", because the comparisons flatten an
// optional with value_or() or a conditional.
class CourseAutoFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Started once for the whole class. If this check fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // The environment belongs to the process, so the variable would otherwise outlast this class
    // and reach whatever runs after it.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    // Called before every row of a data-driven slot as well, whereas the passes of a loop inside
    // one slot share a single set-up.
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void storedForms()
    {
        // A fresh id has nothing stored under it, which is what the first check relies on.
        const QUuid id = QUuid::createUuid();
        QVERIFY(!CourseAutoFile::record(id));
        // Filled by position: folder id, course title, whether the filing made the folder, the
        // title before a rename, whether that title was automatic, and verified. Swapping two of
        // the booleans would still compile, so a change to the field order has to be carried
        // through every Record in these tests.
        const Record record{QUuid::createUuid(), u"Algorithms"_s, true, u"Recording Mar 5 10:00"_s, true, false};
        CourseAutoFile::setRecord(record, id);
        QCOMPARE(CourseAutoFile::record(id), std::optional<Record>(record));
        // Written out instead of calling recordKey(), so a change to the prefix, the braces or the
        // letter case fails here rather than leaving records already on disk unreadable.
        const QString key = u"autoFile."_s + id.toString(QUuid::WithoutBraces).toUpper();
        const std::optional<QByteArray> stored = Settings::standard().bytesValue(key);
        QVERIFY(stored);
        // The folder id inside the JSON has the same form as the id in the key: upper case, no
        // braces.
        QCOMPARE(QJsonDocument::fromJson(*stored).object().value(u"categoryID"_s).toString(),
                 record.categoryID.toString(QUuid::WithoutBraces).toUpper());
        // What is written reaches the file: a second store on it reads the same record.
        Settings reread(Settings::standard().filePath());
        QCOMPARE(reread.bytesValue(key), stored);

        // A record without one of its required keys is no record at all, and neither is one kept as another type.
        QJsonObject partial = record.toJson();
        // The value removed was false, so this also shows that a missing flag is not simply read
        // as false.
        partial.remove(u"verified"_s);
        Settings::standard().setBytes(CourseAutoFile::recordKey(id), QJsonDocument(partial).toJson());
        QVERIFY(!CourseAutoFile::record(id));
        Settings::standard().setDict(CourseAutoFile::recordKey(id), record.toJson().toVariantMap());
        QVERIFY(!CourseAutoFile::record(id));
        // The key holds the dictionary at this point, so clearing has to remove even a value that
        // record() refuses to read.
        CourseAutoFile::setRecord(std::nullopt, id);
        QVERIFY(!Settings::standard().contains(CourseAutoFile::recordKey(id)));

        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());
        // The two optional fields may be missing and read as nullopt. The flag "reshown" may not:
        // in the next write it is left out, and the whole state falls back to its default, losing
        // "dismissed": true with it.
        Settings::standard().setBytes(CourseAutoFile::suggestStateKey(id), R"({"reshown":false,"dismissed":true})");
        QCOMPARE(CourseAutoFile::suggestState(id), (SuggestState{std::nullopt, std::nullopt, false, true}));
        Settings::standard().setBytes(CourseAutoFile::suggestStateKey(id), R"({"dismissed":true})");
        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());
        // Whoever writes or removes the key (the local wipe, another store taking over), the next read sees it.
        CourseAutoFile::setSuggestState({id, u"Algorithms"_s, true, false}, id);
        QCOMPARE(CourseAutoFile::suggestState(id), (SuggestState{id, u"Algorithms"_s, true, false}));
        Settings::standard().remove(CourseAutoFile::suggestStateKey(id));
        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());
        CourseAutoFile::setSuggestState({std::nullopt, std::nullopt, true, true}, id);
        // A second store on the same file must give the state just saved.
        Settings::setStandard(std::make_shared<Settings>(Settings::standard().filePath()));
        QCOMPARE(CourseAutoFile::suggestState(id), (SuggestState{std::nullopt, std::nullopt, true, true}));
        // A store made without that path must give the default. A value remembered per id inside
        // CourseAutoFile would pass the check before this one and fail here.
        Settings::setStandard(std::make_shared<Settings>());
        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());

        QVERIFY(!CourseAutoFile::isUserPicked(id));
        // The flag goes into the store that was just put in place, again under a key spelled out
        // by hand.
        Settings::standard().setBool(u"autoFile.userPicked."_s + id.toString(QUuid::WithoutBraces).toUpper(), true);
        QVERIFY(CourseAutoFile::isUserPicked(id));
    }

    void suggestedCourse()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = u"autoFile.suggest."_s + id.toString(QUuid::WithoutBraces).toUpper();
        CourseAutoFile::setSuggestedCourse(u"LVS 1370"_s, id);
        QCOMPARE(Settings::standard().stringValue(key), std::optional<QString>(u"LVS 1370"_s));
        QCOMPARE(CourseAutoFile::suggestedCourse(id), std::optional<QString>(u"LVS 1370"_s));
        // The course chip clears its binding by writing an empty text: that is no suggestion.
        Settings::standard().setString(key, QString());
        QVERIFY(!CourseAutoFile::suggestedCourse(id));
        CourseAutoFile::setSuggestedCourse(u"X"_s, id);
        // Through the setter an empty course removes the key, while the empty text written
        // directly above stays stored and is merely read as none. "X" goes in first so there is a
        // real value to remove.
        CourseAutoFile::setSuggestedCourse(QString(), id);
        QVERIFY(!Settings::standard().contains(key));
    }

    void settings_data()
    {
        QTest::addColumn<bool>("timetable");
        // A QVariant column carries the type along with the value, so a row can store a setting as
        // the wrong type.
        QTest::addColumn<QVariant>("enabled"); // invalid: not stored
        QTest::addColumn<QVariant>("naming");
        QTest::addColumn<bool>("isEnabled");
        QTest::addColumn<bool>("courseTitles");
        QTest::newRow("defaults") << true << QVariant() << QVariant() << true << false;
        // Both conditions must hold: a stored true does not enable filing without a timetable.
        QTest::newRow("no timetable") << false << QVariant(true) << QVariant() << false << false;
        // The naming choice is read on its own and stays true while filing is switched off.
        QTest::newRow("switched off") << true << QVariant(false) << QVariant(u"course"_s) << false << true;
        // The text "false" is not a boolean, so the default of true stands. The naming value is
        // compared exactly: "Course" with a capital is not "course".
        QTest::newRow("enabled as text") << true << QVariant(u"false"_s) << QVariant(u"Course"_s) << true << false;
        QTest::newRow("naming course") << true << QVariant(true) << QVariant(u"course"_s) << true << true;
        QTest::newRow("naming as a number") << true << QVariant() << QVariant(1) << true << false;
    }
    void settings()
    {
        QFETCH(bool, timetable);
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, naming);
        // An empty course list will do: having a timetable is what counts, not having classes in
        // it.
        if (timetable)
            Fixture::holdTimetable({});
        Settings &settings = Settings::standard();
        // Chooses the setter by the type held in the row. An invalid variant matches neither
        // branch, so the key stays absent and the default is read.
        if (enabled.typeId() == QMetaType::Bool)
            settings.setBool(u"autoFile.enabled"_s, enabled.toBool());
        else if (enabled.isValid())
            settings.setString(u"autoFile.enabled"_s, enabled.toString());
        if (naming.typeId() == QMetaType::Int)
            settings.setInt(u"autoFile.naming"_s, naming.toInt());
        else if (naming.isValid())
            settings.setString(u"autoFile.naming"_s, naming.toString());
        QTEST(CourseAutoFile::isEnabled(), "isEnabled");
        QTEST(CourseAutoFile::usesCourseTitles(), "courseTitles");
    }

    void userChoiceAndDismissal()
    {
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        // false stands for taking the recording out of its folder, true for choosing one. Each
        // pass adds its own recording, so the values stored per id by the first pass cannot affect
        // the second.
        for (const bool chosen : {false, true}) {
            MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(10, 0));
            const QUuid id = project->id();
            project->setSuggestedCategoryID(folder->id());
            CourseAutoFile::setRecord(Record{folder->id(), u"Algorithms"_s, false, {}, false, false}, id);
            CourseAutoFile::setSuggestedCourse(u"Algorithms"_s, id);
            const SuggestState before{std::nullopt, u"Algorithms"_s, true, false};
            CourseAutoFile::setSuggestState(before, id);

            // Either choice drops the filing record and the suggested folder and marks the
            // recording as picked by hand, which keeps fileFromTimetable() away from it later.
            CourseAutoFile::recordUserChoice(*project, chosen ? std::optional(folder->id()) : std::nullopt);
            QVERIFY(!CourseAutoFile::record(id));
            QVERIFY(!project->suggestedCategoryID());
            QVERIFY(CourseAutoFile::isUserPicked(id));
            // The suggested course outlives the choice of a folder but not the choice of none.
            QCOMPARE(CourseAutoFile::suggestedCourse(id).has_value(), chosen);
            SuggestState expected = before;
            // Choosing a folder changes just this field of the state; choosing none leaves the
            // state as it was.
            if (chosen)
                expected.filedInto = folder->id();
            QCOMPARE(CourseAutoFile::suggestState(id), expected);

            // A dismissal clears filedInto and sets the last flag, but keeps the course title and
            // the reshown flag. After it the suggested course is gone in both passes.
            CourseAutoFile::dismissSuggestion(id);
            QCOMPARE(CourseAutoFile::suggestState(id), (SuggestState{std::nullopt, u"Algorithms"_s, true, true}));
            QVERIFY(!CourseAutoFile::suggestedCourse(id));
        }
    }

    void recordingsSuggested()
    {
        // Adds a Monday recording that is waiting for the given course and returns it, so a line
        // below can disqualify it in one further step.
        const auto add = [&](int hour, const QString &course) {
            MeetingProject *project = m_fixture.addRecording(u"R%1"_s.arg(hour), Fixture::monday(hour, 0));
            CourseAutoFile::setSuggestedCourse(course, project->id());
            return project;
        };
        // The later recording is added first, so the expected order {early, late} can come from
        // the recording times but not from the order of insertion.
        MeetingProject *late = add(15, u"Algorithms"_s);
        MeetingProject *early = add(9, u"Algorithms"_s);
        // The course text is compared exactly here: another letter case or a trailing space makes
        // it a different course, unlike the looser search in matchingFolder(). The two additions
        // after these fail for other reasons, one being in the bin and one already in a folder.
        add(10, u"algorithms"_s);
        add(11, u"Algorithms "_s);
        add(12, u"Algorithms"_s)->setDeletedAt(Fixture::monday(13, 0));
        add(13, u"Algorithms"_s)->setCategoryID(m_fixture.addFolder(u"Other"_s)->id());
        // Dismissed, then suggested again by another step: still not waiting.
        const QUuid dismissed = add(14, u"Algorithms"_s)->id();
        // The order matters. Dismissing removes the suggested course and the next call puts it
        // back, so what keeps this recording out is the dismissed flag and not a missing course.
        CourseAutoFile::dismissSuggestion(dismissed);
        CourseAutoFile::setSuggestedCourse(u"Algorithms"_s, dismissed);
        QCOMPARE(CourseAutoFile::recordingsSuggested(u"Algorithms"_s, *m_fixture.store),
                 (QList<MeetingProject *>{early, late}));
    }

    void classAtTheStart_data()
    {
        QTest::addColumn<Date>("moment");
        QTest::addColumn<QString>("course"); // empty: none
        // Algorithms starts at 10:00, so the window opens 15 minutes ahead, and 09:45 itself is
        // inside.
        QTest::newRow("lead-in opens at 09:45") << Fixture::monday(9, 45) << u"Algorithms"_s;
        QTest::newRow("09:46") << Fixture::monday(9, 46) << u"Algorithms"_s;
        QTest::newRow("09:44") << Fixture::monday(9, 44) << QString();
        // At 11:29 both are open, Algorithms until 11:30 and Statistics since 11:15 through its
        // lead-in. The class that began earlier wins, although Statistics comes first in the list.
        QTest::newRow("first met, first taken") << Fixture::monday(11, 29) << u"Algorithms"_s;
        // The end is exclusive: a class ending at 11:30 no longer counts at 11:30.
        QTest::newRow("closed at 11:30, the next one open") << Fixture::monday(11, 30) << u"Statistics"_s;
        QTest::newRow("after the last class") << Fixture::monday(13, 0) << QString();
        QTest::newRow("another day") << Fixture::at(QDate(2026, 3, 3), 10, 0) << QString();
        // February 9, 2026 is a Monday too and the hour fits, so it is the term, which starts on
        // February 16, that rules this moment out.
        QTest::newRow("before the term") << Fixture::at(QDate(2026, 2, 9), 10, 0) << QString();
    }
    void classAtTheStart()
    {
        QFETCH(Date, moment);
        QFETCH(QString, course);
        // The numbers are the weekday, 1 for Monday, and the start and end in minutes after
        // midnight: 600 is 10:00, 690 is 11:30 and 780 is 13:00.
        Timetable timetable = timetableOf({Fixture::course(u"Statistics"_s, 1, 690, 780),
                                           Fixture::course(u"Algorithms"_s, 1, 600, 690)});
        const std::optional<TimetableCourse> found = CourseAutoFile::courseAt(moment, timetable);
        QCOMPARE(found ? found->title : QString(), course);
    }

    void classDuringTheRecording_data()
    {
        QTest::addColumn<Date>("start");
        QTest::addColumn<Date>("end");
        QTest::addColumn<QString>("course"); // empty: none
        // The recording shares 10:55 to 11:30 with Algorithms, 35 of its 45 minutes.
        QTest::newRow("35 of 45 minutes") << Fixture::monday(10, 55) << Fixture::monday(11, 40) << u"Algorithms"_s;
        // Just 11:20 to 11:30 falls in Algorithms. Touching a class is not enough to be matched
        // with it.
        QTest::newRow("10 of 30 minutes") << Fixture::monday(11, 20) << Fixture::monday(11, 50) << QString();
        // This recording and the next lie wholly inside Algorithms and still match nothing: being
        // entirely in class does not help one that is this short.
        QTest::newRow("2:59") << Fixture::monday(10, 0) << Fixture::monday(10, 2, 59) << QString();
        QTest::newRow("3 minutes") << Fixture::monday(10, 0) << Fixture::monday(10, 3) << QString();
        // Algorithms 10:00-11:30 and Databases 12:00-13:30 both overlap the recording by 60 minutes.
        QTest::newRow("equal overlap: the earlier class") << Fixture::monday(10, 30) << Fixture::monday(12, 45)
                                                          << u"Algorithms"_s;
        // Algorithms still gives 60 minutes, 10:30 to 11:30. Databases gives 75, counted from
        // 11:45, where its 15 minute lead-in begins, to 13:00. Counted from 12:00 it would be a
        // tie, which goes to the earlier class.
        QTest::newRow("greater overlap wins") << Fixture::monday(10, 30) << Fixture::monday(13, 0)
                                              << u"Databases"_s;
        // The recording begins on Sunday and the class is on Monday from 00:00 to 01:00, so
        // looking at the weekday of the start alone would miss it.
        QTest::newRow("across midnight") << Fixture::at(QDate(2026, 3, 1), 23, 30)
                                         << Fixture::monday(0, 40) << u"Night lab"_s;
    }
    void classDuringTheRecording()
    {
        QFETCH(Date, start);
        QFETCH(Date, end);
        QFETCH(QString, course);
        // Databases stands before Algorithms in the list, so a tie settled by list order would
        // give the wrong class.
        Timetable timetable = timetableOf({Fixture::course(u"Databases"_s, 1, 720, 810),
                                           Fixture::course(u"Algorithms"_s, 1, 600, 690),
                                           Fixture::course(u"Night lab"_s, 1, 0, 60)});
        const std::optional<TimetableCourse> found = CourseAutoFile::courseDuring(start, end, timetable);
        QCOMPARE(found ? found->title : QString(), course);
    }

    void folderOfACourse_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("found"); // empty: none
        // "Algo" comes first in the list, yet the folder equal to the title wins. The name comes
        // back as stored, with its capitals and trailing space.
        QTest::newRow("exact, trimmed and any case") << u" algorithms\t"_s
                                                     << QStringList{u"Algo"_s, u"ALGORITHMS "_s} << u"ALGORITHMS "_s;
        // "CS101" and "CS 101" count as the same code, and that match beats "Algorithms", which is
        // listed earlier and is contained in the title.
        QTest::newRow("course code before a loose name")
            << u"CS101 Algorithms"_s << QStringList{u"Algorithms"_s, u"CS 101"_s} << u"CS 101"_s;
        // The hyphen counts as a space. "Algebra" is part of the title as well but stands later in
        // the list, so the first loose match is taken and not the shortest.
        QTest::newRow("loose, in folder order") << u"Linear Algebra II"_s
                                                << QStringList{u"Physics"_s, u"linear-algebra"_s, u"Algebra"_s}
                                                << u"linear-algebra"_s;
        // Containment works both ways: here the folder name holds the title, above the title holds
        // the folder name.
        QTest::newRow("folder holds the title") << u"Ethics"_s << QStringList{u"Ethics & Society"_s}
                                                << u"Ethics & Society"_s;
        // Two letters turn up inside too many names, so neither a short folder name nor, in the
        // next row, a short title is matched by containment.
        QTest::newRow("two letters never loose") << u"Intro to AI"_s << QStringList{u"AI"_s} << QString();
        QTest::newRow("a short title never loose") << u"AI"_s << QStringList{u"AI Ethics"_s} << QString();
        QTest::newRow("line break is not trimmed") << u"Algorithms\n"_s << QStringList{u"Algorithms"_s}
                                                   << u"Algorithms"_s;
        QTest::newRow("nothing") << u"Chemistry"_s << QStringList{u"Physics"_s} << QString();
    }
    void folderOfACourse()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, folders);
        QFETCH(QString, found);
        // Built in the order of the row, because the loose search depends on it.
        QList<CourseCategory *> list;
        for (const QString &name : folders)
            list.append(m_fixture.addFolder(name));
        const CourseCategory *folder =
            CourseAutoFile::matchingFolder(Fixture::course(title, 1, 600, 690), list);
        QCOMPARE(folder ? folder->name() : QString(), found);
    }

    // Filing at the start never renames, even with course titles on; the stop then leaves the recording alone.
    void filingAtTheStart()
    {
        Fixture::holdTimetable({Fixture::course(u"Algorithms"_s, 1, 600, 690)});
        Settings::standard().setString(u"autoFile.naming"_s, u"course"_s);
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        // 09:50 lies in the lead-in of the 10:00 class, so the recording is matched before the
        // class has begun.
        MeetingProject *project = m_fixture.addRecording(u"Recording Mar 2"_s, Fixture::monday(9, 50));
        // An older suggestion pointing at some other folder, which the filing has to clear.
        project->setSuggestedCategoryID(QUuid::createUuid());
        // Saved first, so the unsaved changes seen after the call can come from fileAtStart()
        // alone.
        QVERIFY(m_fixture.store->save());

        CourseAutoFile::fileAtStart(*project, *m_fixture.store);
        QCOMPARE(project->categoryID(), std::optional(folder->id()));
        QVERIFY(!project->suggestedCategoryID());
        QCOMPARE(project->title(), u"Recording Mar 2"_s);
        QVERIFY(m_fixture.store->hasChanges()); // the recording controller saves
        // With no rename there is no earlier title to keep, so that field is nullopt and the flag
        // after it is false.
        QCOMPARE(CourseAutoFile::record(project->id()),
                 std::optional(Record{folder->id(), u"Algorithms"_s, false, std::nullopt, false, false}));
        QCOMPARE(CourseAutoFile::suggestState(project->id()).filedInto, std::optional(folder->id()));

        // The recording is already filed, so the call at the stop returns nothing and the course
        // title set in the naming option is not applied.
        QVERIFY(!CourseAutoFile::fileFromTimetable(*project, Fixture::monday(11, 30), *m_fixture.store));
        QCOMPARE(project->title(), u"Recording Mar 2"_s);
    }

    void filingAtTheStop_data()
    {
        QTest::addColumn<QString>("naming");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("userPicked");
        QTest::addColumn<QString>("returned"); // empty: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("suggested");
        // Class 2, because one recording in the folder, that of February 23, comes before this
        // one.
        QTest::newRow("course titles") << u"course"_s << true << false << u"Algorithms"_s
                                       << u"Algorithms · Class 2 · Mar 2"_s << QString();
        QTest::newRow("AI titles") << u"ai"_s << true << false << u"Algorithms"_s << u"Recording"_s << QString();
        // With no matching folder the course is kept as a suggestion, its line break turned into a
        // space and the text cut to 40 characters, which here falls inside "Engineers".
        QTest::newRow("no folder: a suggestion") << u"course"_s << false << false << QString() << u"Recording"_s
                                                 << u"Algorithms and Data Structures for Engin"_s;
        // A choice made by hand blocks the suggestion as well as the filing.
        QTest::newRow("picked by hand") << u"course"_s << true << true << QString() << u"Recording"_s << QString();
    }
    void filingAtTheStop()
    {
        QFETCH(QString, naming);
        QFETCH(bool, folderExists);
        QFETCH(bool, userPicked);
        QFETCH(QString, returned);
        QFETCH(QString, title);
        QFETCH(QString, suggested);
        const QString course = u"Algorithms and Data Structures\nfor Engineers, Part II (Lab)"_s;
        // When the folder is to match, the class is plainly "Algorithms". Otherwise it has the
        // long title with the line break, which the expected suggestion is derived from.
        Fixture::holdTimetable({Fixture::course(folderExists ? u"Algorithms"_s : course, 1, 600, 690)});
        Settings::standard().setString(u"autoFile.naming"_s, naming);
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        // An earlier class in the folder, and a later one and a binned one that do not count.
        m_fixture.addRecording(u"Week 1"_s, Fixture::at(QDate(2026, 2, 23), 10, 0))->setCategoryID(folder->id());
        m_fixture.addRecording(u"Later"_s, Fixture::monday(12, 0))->setCategoryID(folder->id());
        MeetingProject *binned = m_fixture.addRecording(u"Binned"_s, Fixture::monday(9, 0));
        binned->setCategoryID(folder->id());
        binned->setDeletedAt(Fixture::monday(9, 0));
        // Renamed so that nothing in the store matches the long course title.
        if (!folderExists)
            folder->setName(u"Physics"_s);
        MeetingProject *project = m_fixture.addRecording(u"Recording"_s, Fixture::monday(10, 0));
        // Set so that a rename can be seen to clear the flag and undo to bring it back.
        project->setIsAutoTitle(true);
        if (userPicked)
            Settings::standard().setBool(CourseAutoFile::userPickedKey(project->id()), true);
        QVERIFY(m_fixture.store->save());
        // The clock is moved to the end of the recording, which makes the updatedAt compared below
        // a known value.
        m_fixture.clock->setWallTime(Fixture::monday(11, 30));

        const std::optional<QString> name =
            CourseAutoFile::fileFromTimetable(*project, Fixture::monday(11, 30), *m_fixture.store);
        QCOMPARE(name.value_or(QString()), returned);
        QCOMPARE(project->title(), title);
        QCOMPARE(CourseAutoFile::suggestedCourse(project->id()).value_or(QString()), suggested);
        QCOMPARE(project->categoryID().has_value(), !returned.isEmpty());
        QCOMPARE(CourseAutoFile::record(project->id()).has_value(), !returned.isEmpty());
        // The checks that follow need a record and a folder, which the rows without a filing do
        // not have.
        if (returned.isEmpty())
            return;
        // fileFromTimetable() saves the store itself, whereas fileAtStart() leaves that to its
        // caller.
        QVERIFY(!m_fixture.store->hasChanges());
        QCOMPARE(project->updatedAt(), Fixture::monday(11, 30));
        const bool renamed = naming == u"course"_s;
        // The old title and its automatic flag are recorded just when the title was replaced; with
        // "ai" naming the record holds neither.
        QCOMPARE(CourseAutoFile::record(project->id()),
                 std::optional(Record{folder->id(), u"Algorithms"_s, false,
                                      renamed ? std::optional(u"Recording"_s) : std::nullopt, renamed, false}));
        QVERIFY(project->isAutoTitle() != renamed);

        // The toast's Undo: out of the folder, the old title back, the folder (not made by filing) kept.
        CourseAutoFile::undo(*project, *m_fixture.store, std::nullopt);
        QVERIFY(!project->categoryID());
        QCOMPARE(project->title(), u"Recording"_s);
        QVERIFY(project->isAutoTitle());
        QVERIFY(m_fixture.store->category(folder->id()));
        QVERIFY(!CourseAutoFile::record(project->id()));
        QVERIFY(!m_fixture.store->hasChanges());
    }

    void courseTitleInTheAppLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << u"en"_s << u"Algorithms · Class 1 · Mar 2"_s;
        QTest::newRow("zh-Hans") << u"zh-Hans"_s << u"Algorithms · 第 1 次 · 3月2日"_s;
        // The date follows the language, while the word "Class" stays English for French.
        QTest::newRow("fr") << u"fr"_s << u"Algorithms · Class 1 · 2 mars"_s;
    }
    void courseTitleInTheAppLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        AppLanguage::applyLive(AppLanguage::fromRaw(language).value());
        // Half an hour before midnight, so a date worked out in a zone further east would show as
        // March 3.
        MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(23, 30));
        // Counted as 1 even when the recording is not (yet) in the folder.
        QCOMPARE(CourseAutoFile::courseTitle(u"Algorithms"_s, *project, QUuid::createUuid(), *m_fixture.store),
                 title);
    }

    void acceptingASuggestedCourse()
    {
        Settings::standard().setString(u"autoFile.naming"_s, u"course"_s);
        // The existing folder has sort index 4, so the one made below must come after it with 5.
        m_fixture.addFolder(u"Physics"_s, 4);
        QList<MeetingProject *> waiting;
        // Added out of order on purpose of the checks: waiting[0] is March 9, waiting[1] March 2
        // and waiting[2] March 4.
        for (const int day : {9, 2, 4}) {
            MeetingProject *project = m_fixture.addRecording(u"R%1"_s.arg(day), Fixture::at(QDate(2026, 3, day), 10, 0));
            project->setIsAutoTitle(true);
            CourseAutoFile::setSuggestedCourse(u"Compilers"_s, project->id());
            waiting.append(project);
        }
        MeetingProject *dismissed = m_fixture.addRecording(u"Dismissed"_s, Fixture::monday(12, 0));
        CourseAutoFile::setSuggestedCourse(u"Compilers"_s, dismissed->id());
        // The flag is written directly instead of through dismissSuggestion(), so the suggested
        // course stays in place and the flag alone must keep the recording out.
        CourseAutoFile::setSuggestState({std::nullopt, std::nullopt, false, true}, dismissed->id());
        QVERIFY(m_fixture.store->save());

        // Accepting for one recording files every recording still waiting for the same course, and
        // they come back sorted by time: March 2, 4, 9.
        const std::optional<CourseAutoFile::Acceptance> accepted =
            CourseAutoFile::acceptSuggestedCourse(*waiting[2], *m_fixture.store);
        QVERIFY(accepted);
        QCOMPARE(accepted->folderName, u"Compilers"_s);
        QCOMPARE(accepted->recordings,
                 (QList<QPointer<MeetingProject>>{waiting[1], waiting[2], waiting[0]}));
        const QList<CourseCategory *> folders = m_fixture.store->fetchCategories().value();
        QCOMPARE(folders.size(), 2);
        // Looked up by name, so the test does not depend on the order in which folders are
        // fetched.
        CourseCategory *made = folders[0]->name() == u"Compilers"_s ? folders[0] : folders[1];
        QCOMPARE(made->sortIndex(), 5);
        // The class numbers follow the recording times, not the order of adding or which recording
        // was accepted.
        QCOMPARE(waiting[1]->title(), u"Compilers · Class 1 · Mar 2"_s);
        QCOMPARE(waiting[2]->title(), u"Compilers · Class 2 · Mar 4"_s);
        QCOMPARE(waiting[0]->title(), u"Compilers · Class 3 · Mar 9"_s);
        for (MeetingProject *project : std::as_const(waiting)) {
            QCOMPARE(project->categoryID(), std::optional(made->id()));
            const std::optional<Record> record = CourseAutoFile::record(project->id());
            // The user has confirmed the course by accepting it, so the record starts out
            // verified, unlike one filed from the timetable.
            QVERIFY(record && record->verified && record->createdFolder);
            QCOMPARE(CourseAutoFile::suggestState(project->id()),
                     (SuggestState{made->id(), u"Compilers"_s, false, false}));
            QVERIFY(!CourseAutoFile::suggestedCourse(project->id()));
        }
        QVERIFY(!dismissed->categoryID());

        // The course text is passed in because accepting cleared it from the recordings, and
        // undoing must offer it again.
        CourseAutoFile::undoAcceptance(accepted->recordings, u"Compilers"_s, *m_fixture.store);
        for (MeetingProject *project : std::as_const(waiting)) {
            QVERIFY(!project->categoryID());
            QVERIFY(project->title().startsWith(u'R'));
            QVERIFY(project->isAutoTitle());
            QVERIFY(!CourseAutoFile::record(project->id()));
            QCOMPARE(CourseAutoFile::suggestedCourse(project->id()), std::optional(u"Compilers"_s));
            // The folder id goes, but the course title stays in the state.
            QCOMPARE(CourseAutoFile::suggestState(project->id()),
                     (SuggestState{std::nullopt, u"Compilers"_s, false, false}));
        }
        // Made by the acceptance and empty again, so the folder goes too.
        QVERIFY(!m_fixture.store->category(made->id()));
        QVERIFY(!m_fixture.store->hasChanges());
    }

    void acceptingIntoAnExistingFolder()
    {
        CourseCategory *folder = m_fixture.addFolder(u"LVS 1370 Ethics"_s);
        MeetingProject *project = m_fixture.addRecording(u"R"_s, Fixture::monday(10, 0));
        // Without a suggested course there is nothing to accept.
        QVERIFY(!CourseAutoFile::acceptSuggestedCourse(*project, *m_fixture.store));
        // Letter case and the hyphen do not matter, so this finds the folder "LVS 1370 Ethics"
        // instead of making a new one.
        CourseAutoFile::setSuggestedCourse(u"lvs-1370"_s, project->id());
        const auto accepted = CourseAutoFile::acceptSuggestedCourse(*project, *m_fixture.store);
        QVERIFY(accepted);
        QCOMPARE(accepted->folderName, u"LVS 1370 Ethics"_s);
        QCOMPARE(project->title(), u"R"_s);
        // The record keeps the course as suggested, while the acceptance above reports the
        // folder's own name. The third field is false because the folder was there before, which
        // is why undoing leaves it even though it ends up empty.
        QCOMPARE(CourseAutoFile::record(project->id()),
                 std::optional(Record{folder->id(), u"lvs-1370"_s, false, std::nullopt, false, true}));
        CourseAutoFile::undoAcceptance(accepted->recordings, u"lvs-1370"_s, *m_fixture.store);
        QVERIFY(m_fixture.store->category(folder->id()));
    }

    // The toast's Undo may come after the user deleted one of the recordings for good.
    void undoingAnAcceptanceAfterADeletion()
    {
        QList<MeetingProject *> waiting;
        for (const int hour : {10, 12}) {
            waiting.append(m_fixture.addRecording(u"R%1"_s.arg(hour), Fixture::monday(hour, 0)));
            CourseAutoFile::setSuggestedCourse(u"Compilers"_s, waiting.last()->id());
        }
        const auto accepted = CourseAutoFile::acceptSuggestedCourse(*waiting[1], *m_fixture.store);
        QVERIFY(accepted);
        // Copied now, since waiting[0] is a plain pointer that must not be used once the recording
        // is destroyed.
        const QUuid folder = waiting[0]->categoryID().value();
        m_fixture.store->remove(waiting[0]);
        QVERIFY(m_fixture.store->save());
        // No event loop is running here, and objects released with deleteLater() are destroyed
        // when this event is delivered, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The 10:00 recording is first in the list. Its QPointer has become null, and
        // undoAcceptance() has to skip it and still handle the other one.
        QVERIFY(!accepted->recordings[0]);

        CourseAutoFile::undoAcceptance(accepted->recordings, u"Compilers"_s, *m_fixture.store);
        QVERIFY(!waiting[1]->categoryID());
        QCOMPARE(CourseAutoFile::suggestedCourse(waiting[1]->id()), std::optional(u"Compilers"_s));
        QVERIFY(!m_fixture.store->category(folder));
    }

    void undoLeavesWhatTheUserDid()
    {
        CourseCategory *made = m_fixture.addFolder(u"Algorithms"_s);
        CourseCategory *chosen = m_fixture.addFolder(u"Mine"_s);
        MeetingProject *moved = m_fixture.addRecording(u"Moved"_s, Fixture::monday(10, 0));
        moved->setCategoryID(chosen->id());
        // The record names the folder made by the filing, but the recording sits in another one:
        // the state after the user has moved it.
        CourseAutoFile::setRecord(Record{made->id(), u"Algorithms"_s, true, u"Old"_s, true, false}, moved->id());
        MeetingProject *binned = m_fixture.addRecording(u"Binned"_s, Fixture::monday(9, 0));
        binned->setCategoryID(made->id());
        binned->setDeletedAt(Fixture::monday(9, 30));
        QVERIFY(m_fixture.store->save());

        // The title given here takes precedence over "Old" in the record and does not count as
        // automatic, although the recorded flag is true. The folder the user chose is left alone.
        CourseAutoFile::undo(*moved, *m_fixture.store, u"Sorting"_s);
        QCOMPARE(moved->categoryID(), std::optional(chosen->id()));
        QCOMPARE(moved->title(), u"Sorting"_s);
        QVERIFY(!moved->isAutoTitle());
        // A recording in the bin still holds the folder the filing made.
        QVERIFY(m_fixture.store->category(made->id()));
        // Without a record there is nothing to undo.
        CourseAutoFile::undo(*moved, *m_fixture.store, u"Other"_s);
        QCOMPARE(moved->title(), u"Sorting"_s);
    }

    void verification_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        QTest::addColumn<bool>("kept");
        // Just a clear "does not fit" undoes the filing. A reply without a verdict and a failed
        // call both leave it in place and mark it verified.
        QTest::newRow("fits") << test::chatReply(u"{\"fits\": true, \"confidence\": 0.9}"_s) << true;
        QTest::newRow("no verdict") << test::chatReply(u"sorry"_s) << true;
        QTest::newRow("call fails") << test::FakeResponse::json(500, QJsonObject{}) << true;
        QTest::newRow("does not fit") << test::chatReply(u"{\"fits\": false, \"confidence\": 0.8}"_s) << false;
    }
    void verification()
    {
        QFETCH(test::FakeResponse, response);
        QFETCH(bool, kept);
        // The reply has to be in place before verify() sends its request.
        m_fixture.answerChat(response);
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        MeetingProject *other = m_fixture.addRecording(u"Week 1"_s, Fixture::monday(8, 0));
        other->setCategoryID(folder->id());
        other->setDeletedAt(Fixture::monday(9, 0)); // a binned recording is no example
        MeetingProject *project = m_fixture.addRecording(u"Algorithms · Class 2"_s, Fixture::monday(10, 0));
        // The recording must still be in the folder named by its record, or verify() drops the
        // record without asking.
        project->setCategoryID(folder->id());
        QVERIFY(m_fixture.store->save());
        const Record record{folder->id(), u"Algorithms"_s, true, u"Recording Mar 5 10:00"_s, true, false};
        CourseAutoFile::setRecord(record, project->id());

        // Blocks until the coroutine has finished, so the checks below see its final state.
        QCoro::waitFor(CourseAutoFile::verify(project, MeetingSummary(), u"Sorting"_s, m_fixture.client(),
                                              m_fixture.store.get()));
        const auto sent = m_fixture.chatRequests();
        QCOMPARE(sent.size(), 1);
        // The binned recording is not listed and neither is the one being checked, hence "(no
        // recordings yet)". The empty summary adds nothing, which leaves the title alone.
        QCOMPARE(test::messageContent(sent[0], u"user"_s),
                 u"Folder: Algorithms\n(no recordings yet)\n\nRecording:\nTitle: Algorithms · Class 2"_s);
        if (kept) {
            Record verified = record;
            verified.verified = true;
            QCOMPARE(CourseAutoFile::record(project->id()), std::optional<Record>(verified));
            QCOMPARE(project->categoryID(), std::optional<QUuid>(folder->id()));
            QCOMPARE(project->title(), u"Algorithms · Class 2"_s);
        } else {
            QVERIFY(!CourseAutoFile::record(project->id()));
            QVERIFY(!project->categoryID());
            // The title handed to verify() is used in place of the earlier one in the record.
            QCOMPARE(project->title(), u"Sorting"_s);
            QVERIFY(!project->isAutoTitle());
            // The folder was made for this filing and only a binned recording besides is left in it: kept.
            QVERIFY(m_fixture.store->category(folder->id()));
        }
        // Verified or undone, it is never asked again.
        QCoro::waitFor(CourseAutoFile::verify(project, MeetingSummary(), u"Sorting"_s, m_fixture.client(),
                                              m_fixture.store.get()));
        // The two outcomes get here differently: a kept filing is marked verified, an undone one
        // has no record left. The request count stays at 1 in both.
        QCOMPARE(m_fixture.chatRequests().size(), 1);
    }

    void undoRemovesAnUnusedCreatedFolder()
    {
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        MeetingProject *project = m_fixture.addRecording(u"Algorithms · Class 1"_s, Fixture::monday(10, 0));
        project->setCategoryID(folder->id());
        CourseAutoFile::setRecord(Record{folder->id(), u"Algorithms"_s, true, u"Old"_s, true, false}, project->id());
        // With no title given, the recorded one returns together with its automatic flag.
        CourseAutoFile::undo(*project, *m_fixture.store, std::nullopt);
        QVERIFY(!project->categoryID());
        QCOMPARE(project->title(), u"Old"_s);
        QVERIFY(project->isAutoTitle());
        QVERIFY(!m_fixture.store->category(folder->id()));
        // undo() saves the store itself, which also covers the additions above that were not saved
        // before.
        QVERIFY(!m_fixture.store->hasChanges());
    }

    // A recording the user took out of the folder is no longer the timetable's filing: nothing is asked.
    void movedRecordingForgetsTheFiling()
    {
        MeetingProject *project = m_fixture.addRecording(u"T"_s, Fixture::monday(10, 0));
        // Differs from the folder in the record below, as both ids are random.
        project->setCategoryID(QUuid::createUuid());
        CourseAutoFile::setRecord(Record{QUuid::createUuid(), u"Algorithms"_s, false, {}, false, false},
                                  project->id());
        QCoro::waitFor(CourseAutoFile::verify(project, MeetingSummary(), std::nullopt, m_fixture.client(),
                                              m_fixture.store.get()));
        QVERIFY(!CourseAutoFile::record(project->id()));
        QVERIFY(m_fixture.server.requests().isEmpty());
    }

private:
    // Puts the given courses, in the given order, into a term from February 16 to July 10, 2026,
    // which contains the Mondays in early March that the tests use.
    static Timetable timetableOf(const QList<TimetableCourse> &courses)
    {
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = Fixture::at(QDate(2026, 2, 16), 0, 0);
        timetable.termEnd = Fixture::at(QDate(2026, 7, 10), 0, 0);
        timetable.courses = courses;
        return timetable;
    }

    // Shared by all slots: the server is started once, while setUp() and tearDown() run around
    // each test function or row.
    test::CoursesFixture m_fixture;
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as done below;
// without it the meta-object code would be missing when linking.
PELKO_TEST(CourseAutoFileTest)
#include "tst_course_auto_file.moc"
