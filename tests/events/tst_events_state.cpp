// The per-user events store on a real settings file: loading and the legacy claim, done marks with group mates,
// hiding and deleting with Undo, manual events, the changes pulled from other devices, the zone stamp, and the kept
// lists, which follow every input their rows are read from.
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "event_test_dates.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_events_state_detail {

// Gives an event with a clock time and a reminder, under a fresh id on each call. Two calls with
// the same arguments are therefore different events, and a test that compares lists has to keep
// the returned value.
ManualEvent timedEvent(const QString &title, Date date)
{
    ManualEvent event;
    event.id = QUuid::createUuid();
    event.title = title;
    event.date = date;
    event.hasTime = true;
    event.remind = true;
    return event;
}

// Encodes the events as one JSON array in the order given. Tests use it both to seed a user's
// saved events and to state the exact bytes a save must leave, so the order of the list matters in
// a comparison.
QByteArray manualBytes(const QList<ManualEvent> &events)
{
    JsonArray array;
    for (const ManualEvent &event : events)
        array.emplace_back(event.toJson());
    return *writeJson(JsonValue(std::move(array)));
}

// The instant stays at noon on 14 March (+08:00) whatever `day` says. A test that passes another
// day, such as 2025-03-13, thus sees whether the row takes its date from the day text or from the
// instant.
ManualEvent allDay(const QString &title, const QString &day, bool remind)
{
    ManualEvent event;
    event.id = QUuid::createUuid();
    event.title = title;
    event.date = test::atOffset(2025, 3, 14, 12, 0, 8);
    event.day = day;
    event.remind = remind;
    return event;
}

// The store owns the new project, and the returned pointer is good only while the store lives and
// keeps it. `items` has to be a complete JSON array, since it is pasted unescaped into the summary
// object.
MeetingProject *recording(LibraryStore &store, const QString &title, Date createdAt, const QByteArray &items)
{
    MeetingProject *project =
        store.insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
    project->setCreatedAt(createdAt);
    project->setSummaryData(QByteArray(R"({"actionItems":)") + items + '}');
    return project;
}

QStringList tasks(const QList<StudyEvent> &rows)
{
    QStringList texts;
    for (const StudyEvent &row : rows)
        texts << row.task;
    return texts;
}

// How many weak pointers (QPointer among them) hold `object` besides the object's own count.
int weakHolders(const QObject *object)
{
    // getAndRef makes the count block if the object has none yet, and adds one weak reference for
    // this caller.
    QtSharedPointer::ExternalRefCountData *data = QtSharedPointer::ExternalRefCountData::getAndRef(object);
    // Two references are not holders: the object's own and the one just taken. With a single
    // QPointer on the object the count reads 3 here, which gives 1.
    const int holders = data->weakref.loadRelaxed() - 2;
    // Gives back the reference taken above; without this each call would raise the next result by
    // one.
    data->weakref.deref();
    return holders;
}

// For a recording made on Monday 3 March this gives two rows, "Lab report" and "Essay 2";
// "Reading" is dated but not important. The texts "Essay 2", "false", "2025-03-14" and "due
// Friday" each occur once, so a replacement in inputChanges() touches a single item.
constexpr auto kLectureItems = R"([
    {"task":"Essay 2","important":true,"dueDate":"2025-03-14"},
    {"task":"Lab report","important":true,"deadline":"due Friday"},
    {"task":"Reading","important":false,"dueDate":"2025-03-18"}])";

// What a change may act on. The recordings belong to the test's library store, and `recordings` is
// the list the test asks rows for, so taking an entry out changes the question and not the
// library.
struct InputFixture {
    EventsState &state;
    MeetingProject *lecture = nullptr;
    MeetingProject *seminar = nullptr;
    QList<MeetingProject *> recordings;
};

// One input changed in one way, with the name of its data row. `apply` is a plain function
// pointer, so the lambdas can't capture and reach everything through the fixture or through shared
// objects such as Settings::standard().
struct InputChange {
    const char *name;
    void (*apply)(InputFixture &);
};

// Starts again from kLectureItems and not from the lecture's present summary, so edits don't add
// up. If `from` doesn't occur, the summary keeps its old content, and the test then fails because
// the expected rows did not change.
void replaceLectureItem(InputFixture &f, const QByteArray &from, const QByteArray &to)
{
    QByteArray items(kLectureItems);
    items.replace(from, to);
    f.lecture->setSummaryData(QByteArray(R"({"actionItems":)") + items + '}');
}

// The data function and the test both reach an entry by its index, so they need the same list in
// the same order. Each entry has to change the rows of the fixture, or the test rejects it.
const std::vector<InputChange> &inputChanges()
{
    static const std::vector<InputChange> changes{
        {"action item's task", [](InputFixture &f) { replaceLectureItem(f, "\"Essay 2\"", "\"Essay 3\""); }},
        {"action item marked important", [](InputFixture &f) { replaceLectureItem(f, "false", "true"); }},
        {"action item's due day", [](InputFixture &f) { replaceLectureItem(f, "2025-03-14", "2025-03-17"); }},
        {"action item's deadline", [](InputFixture &f) { replaceLectureItem(f, "due Friday", "due Thursday"); }},
        {"summary through setSummary",
         [](InputFixture &f) {
             // Goes through the decoded summary instead of raw bytes, the other way a summary can
             // be written. Item 1 is "Lab report", so a row disappears.
             std::optional<MeetingSummary> summary = f.lecture->summary();
             summary->actionItems.removeAt(1);
             f.lecture->setSummary(summary);
         }},
        {"summary removed", [](InputFixture &f) { f.lecture->setSummaryData(std::nullopt); }},
        {"summary added to a bare recording",
         [](InputFixture &f) {
             // The first recording in the fixture is the one without a summary. It gains a row due
             // on 13 March, so a kept list must also notice a recording that gave nothing before.
             f.recordings.first()->setSummaryData(
                 R"({"actionItems":[{"task":"Slides","important":true,"dueDate":"2025-03-13"}]})");
         }},
        {"title", [](InputFixture &f) { f.lecture->setTitle(u"Lecture 5 (Essays)"_s); }},
        {"title cleared", [](InputFixture &f) { f.lecture->setTitle(QString()); }},
        {"creation time", [](InputFixture &f) { f.lecture->setCreatedAt(test::atOffset(2025, 3, 10, 10, 0, 8)); }},
        {"binned", [](InputFixture &f) { f.seminar->setDeletedAt(test::atOffset(2025, 3, 12, 9, 0, 8)); }},
        {"recording left out", [](InputFixture &f) { f.recordings.removeOne(f.seminar); }},
        {"done mark",
         [](InputFixture &f) { f.state.applyRemoteMark(aiEventKey(f.lecture->id(), u"Essay 2"_s), true); }},
        {"hidden mark",
         [](InputFixture &f) { f.state.applyRemoteHidden(aiEventKey(f.lecture->id(), u"Lab report"_s), true); }},
        {"manual event added",
         [](InputFixture &f) { f.state.addManualEvent(allDay(u"Quiz"_s, u"2025-03-13"_s, true)); }},
        {"manual event edited",
         [](InputFixture &f) {
             // The fixture's one manual event, edited as a copy under its old id. Only the day
             // text moves, from 14 to 19 March; the stored instant stays.
             ManualEvent exam = f.state.manual().first();
             exam.day = u"2025-03-19"_s;
             f.state.updateManualEvent(exam);
         }},
        {"automatic reminders off",
         [](InputFixture &) { Settings::standard().setBool(u"events.autoRemind"_s, false); }},
    };
    return changes;
}

} // namespace pelko::tst_events_state_detail

// Each test gets its own settings file, a clock that stands still and a new store, set up by
// init() and taken down by cleanup(). The callbacks write what the store announces into four
// lists, which the tests compare or count.
class EventsStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test and each data row. The settings and the clock are made
    // the shared ones before the store is built, so the store never meets those of the previous
    // test. The clock starts on Wednesday 12 March 2025, 10:00 UTC.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_settings = std::make_shared<Settings>(m_folder->filePath(u"settings.json"_s));
        Settings::setStandard(m_settings);
        m_clock = std::make_shared<ManualClock>(test::atOffset(2025, 3, 12, 10, 0, 0));
        Clock::setShared(m_clock);
        m_state = std::make_unique<EventsState>();
        m_reports.clear();
        m_aiDone.clear();
        m_scheduled.clear();
        m_withdrawn.clear();
        // Records the key of each change meant for other devices. Changes that were pulled from
        // one must leave this list alone.
        m_state->setOnLocalChange([this](const QString &key) { m_reports << key; });
        // One entry per call, with the keys joined: marking A|x and B|x done together gives
        // "A|x,B|x done". The size of the list therefore counts calls, not keys.
        m_state->setOnAIDoneChange([this](const QStringList &keys, bool done) {
            m_aiDone << keys.join(u',') + (done ? u" done"_s : u" open"_s);
        });
        // The first hook schedules a reminder and records the event's title; the second withdraws
        // one and records the id as text.
        m_state->setReminderHooks({[this](const ManualEvent &event) { m_scheduled << event.title; },
                                   [this](const QString &id) { m_withdrawn << id; }});
    }
    void cleanup()
    {
        // The snackbar center is shared by the whole program, so a bar left by one test would be
        // the current one in the next. With none showing, an empty id is passed.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                              : std::optional<QUuid>());
        // The store goes first, while the clock and the settings it was built with are still the
        // shared ones.
        m_state.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    // Loading the signed-in user again must do nothing: no second reminder, no withdrawal, no
    // signal. Loading "no user" again does drop what the guest added, and is silent only when
    // there is nothing left to drop.
    void loadSwitchesOnlyOnAChange()
    {
        namespace d = tst_events_state_detail;
        const ManualEvent exam = d::timedEvent(u"Exam"_s, test::atOffset(2025, 3, 20, 9, 0, 0));
        m_settings->setBytes(u"events.manual.U1"_s, d::manualBytes({exam}));
        m_settings->setStringList(u"events.done.U1"_s, {u"A|x"_s});
        m_state->load(u"U1"_s);
        QCOMPARE(m_state->manual(), QList<ManualEvent>{exam});
        QCOMPARE(m_scheduled, QStringList{u"Exam"_s});

        // Attached after the first load, so that only the repeated one is counted.
        QSignalSpy userChanges(m_state.get(), &EventsState::userIDChanged);
        m_state->load(u"U1"_s);
        QCOMPARE(m_scheduled.size(), 1);
        QVERIFY(m_withdrawn.isEmpty());
        QCOMPARE(userChanges.count(), 0);

        // Signed out, the store starts empty; a guest's events live only while the program runs, so nothing of
        // them is written, and what an earlier version wrote under "guest" is removed.
        m_settings->setStringList(u"events.hidden.guest"_s, {u"C|z"_s});
        m_settings->setBytes(u"events.manual.guest"_s, d::manualBytes({exam}));
        m_state->load(std::nullopt);
        // Signing out withdraws the reminders of the user who leaves; the exam saved under the
        // guest key is not taken over in its place.
        QCOMPARE(m_withdrawn, QStringList{uuidText(exam.id)});
        QVERIFY(m_state->done().isEmpty() && m_state->manual().isEmpty() && m_state->hidden().isEmpty());
        // One change of each kind as a guest. They have to show up in memory and still leave none
        // of the three guest keys in the settings, including the two seeded above.
        m_state->setDone(u"B|y"_s, true);
        m_state->hide(u"C|z"_s, true);
        m_state->addManualEvent(d::timedEvent(u"Quiz"_s, test::atOffset(2025, 3, 21, 9, 0, 0)));
        QCOMPARE(m_state->manual().size(), 1);
        for (const QString &base : {u"events.done"_s, u"events.hidden"_s, u"events.manual"_s})
            QVERIFY2(!m_settings->contains(base + u".guest"_s), qPrintable(base));
        // The user is the same as before, yet the guest's mark and event go.
        m_state->load(std::nullopt);
        QVERIFY(m_state->done().isEmpty() && m_state->manual().isEmpty());

        // By now the done set is already empty, so one more load has nothing to announce.
        QSignalSpy doneChanges(m_state.get(), &EventsState::doneChanged);
        m_state->load(std::nullopt);
        QCOMPARE(doneChanges.count(), 0);
    }

    void legacyDataGoesToTheFirstUserOnly_data()
    {
        QTest::addColumn<bool>("ownDoneArray");
        QTest::newRow("no data of their own") << false;
        QTest::newRow("own done array") << true;
    }
    // Data saved without a user goes to the first user loaded who has none of their own. With no
    // own data U1 claims it and U2 gets nothing; with a done array of their own U1 is passed over
    // for both the marks and the events, and U2 gets them.
    void legacyDataGoesToTheFirstUserOnly()
    {
        namespace d = tst_events_state_detail;
        QFETCH(bool, ownDoneArray);
        const ManualEvent old = d::timedEvent(u"Old"_s, test::atOffset(2025, 3, 20, 9, 0, 0));
        m_settings->setStringList(u"events.done"_s, {u"A|legacy"_s});
        m_settings->setBytes(u"events.manual"_s, d::manualBytes({old}));
        // An empty array is enough: the presence of the key decides, not what is in it.
        if (ownDoneArray)
            m_settings->setStringList(u"events.done.U1"_s, {});
        m_state->load(u"U1"_s);
        QCOMPARE(m_state->done().contains(u"A|legacy"_s), !ownDoneArray);
        QCOMPARE(m_state->manual().size(), ownDoneArray ? 0 : 1);
        // The claim is written down with the user's name, which is how the next load knows that
        // the data is taken. A user who was passed over leaves no such entry.
        QCOMPARE(m_settings->stringValue(u"events.legacyClaimedBy"_s),
                 ownDoneArray ? std::nullopt : std::optional(u"U1"_s));

        m_state->load(u"U2"_s);
        QCOMPARE(m_state->done().contains(u"A|legacy"_s), ownDoneArray);
        QCOMPARE(m_state->manual().size(), ownDoneArray ? 1 : 0);
        // The claim copies: the old keys stay in the settings afterwards.
        QVERIFY(m_settings->contains(u"events.done"_s) && m_settings->contains(u"events.manual"_s));
    }

    // Saved events that can't be read must not be lost to the next save. The load only sets a flag
    // and leaves the bytes where they are; the first change moves them to the ".unreadable" key
    // before the new list is written.
    void unreadableManualDataIsKeptAside()
    {
        namespace d = tst_events_state_detail;
        // Valid JSON whose one event has nothing but an id and a date, so the load fails on
        // reading the event and not on parsing the text.
        const QByteArray bad = R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":700000000}])";
        m_settings->setBytes(u"events.manual.U1"_s, bad);
        m_state->load(u"U1"_s);
        QVERIFY(m_state->manual().isEmpty());
        QVERIFY(m_state->manualLoadFailed());
        QCOMPARE(m_settings->bytesValue(u"events.manual.U1"_s), bad);

        const ManualEvent first = d::timedEvent(u"First"_s, test::atOffset(2025, 3, 20, 9, 0, 0));
        const ManualEvent second = d::timedEvent(u"Second"_s, test::atOffset(2025, 3, 21, 9, 0, 0));
        m_state->addManualEvent(first);
        // The second save finds good bytes under the main key. It must not put those in place of
        // the bad ones kept by the first.
        m_state->addManualEvent(second);
        QCOMPARE(m_settings->bytesValue(u"events.manual.U1.unreadable"_s), bad);
        QCOMPARE(m_settings->bytesValue(u"events.manual.U1"_s), d::manualBytes({first, second}));

        // A later failed load never replaces the bytes kept first.
        m_settings->setBytes(u"events.manual.U2"_s, "not json");
        m_settings->setBytes(u"events.manual.U2.unreadable"_s, "older");
        m_state->load(u"U2"_s);
        // No event of U2 has this id. Whatever the call writes, the bytes already kept aside have
        // to stay.
        m_state->removeManualEvent(first.id);
        QCOMPARE(m_settings->bytesValue(u"events.manual.U2.unreadable"_s), QByteArray("older"));
    }

    // Marking one key marks its whole group. The group comes from setGroupMates here, so the test
    // needs no recordings.
    void doneMarksFollowTheGroup()
    {
        m_state->load(u"U1"_s);
        const QStringList mates{u"A|Essay"_s, u"B|essay!"_s, u"C|Essay 2"_s};
        m_state->setGroupMates({{u"B|essay!"_s, mates}});
        QSignalSpy saves(m_settings.get(), &Settings::valueChanged);
        m_state->setDone(u"B|essay!"_s, true);
        // Three keys, but a single write to the settings.
        QCOMPARE(saves.count(), 1);
        // Other devices get one record per key, in the order of the group, while the recordings
        // below get one call with all keys.
        QCOMPARE(m_reports, (QStringList{eventMarkRecordKey(mates[0]), eventMarkRecordKey(mates[1]),
                                         eventMarkRecordKey(mates[2])}));
        QCOMPARE(m_aiDone, QStringList{mates.join(u',') + u" done"_s});
        // The key is already done, so nothing is reported or carried over again; hide() differs in
        // this.
        m_state->setDone(u"B|essay!"_s, true);
        QCOMPARE(m_reports.size(), 3);
        QCOMPARE(m_aiDone.size(), 1);

        // Pulled marks are saved but neither reported nor carried into recordings.
        m_state->applyRemoteMark(u"D|Quiz"_s, true);
        QVERIFY(m_state->done().contains(u"D|Quiz"_s));
        // The three group mates and the pulled mark.
        QCOMPARE(m_settings->stringListValue(u"events.done.U1"_s)->size(), 4);
        QCOMPARE(m_reports.size(), 3);
        QCOMPARE(m_aiDone.size(), 1);

        // A manual key without its event: saved and reported, no reminder touched.
        const QString gone = manualEventKey(QUuid::createUuid());
        m_state->setDone(gone, true);
        QCOMPARE(m_reports.last(), eventMarkRecordKey(gone));
        QVERIFY(m_scheduled.isEmpty() && m_withdrawn.isEmpty());
    }

    // A manual event's reminder exists only while the event is open: marking it done withdraws the
    // reminder and opening it again schedules it, also when the mark came from another device.
    void manualRemindersFollowTheirDoneMark()
    {
        namespace d = tst_events_state_detail;
        m_state->load(u"U1"_s);
        const ManualEvent exam = d::timedEvent(u"Exam"_s, test::atOffset(2025, 3, 20, 9, 0, 0));
        m_state->addManualEvent(exam);
        // A new event is reported under its event record, not under the record of a mark.
        QCOMPARE(m_reports, QStringList{manualEventRecordKey(exam.id)});
        m_state->setDone(manualEventKey(exam.id), true);
        QCOMPARE(m_withdrawn, QStringList{uuidText(exam.id)});
        // The done callback for recordings hears nothing of manual keys, as no recording holds
        // such an item.
        QVERIFY(m_aiDone.isEmpty());
        m_state->applyRemoteMark(manualEventKey(exam.id), false);
        // The first entry is from adding the event, the second from the pulled mark that opened it
        // again.
        QCOMPARE(m_scheduled, (QStringList{u"Exam"_s, u"Exam"_s}));

        ManualEvent moved = exam;
        moved.title = u"Exam moved"_s;
        m_state->updateManualEvent(moved);
        QCOMPARE(m_state->manual(), QList<ManualEvent>{moved});
        QCOMPARE(m_scheduled.last(), u"Exam moved"_s);
        m_state->rescheduleManualReminders();
        // The four are the add, the reopening, the update and this last call, which schedules the
        // one open event again.
        QCOMPARE(m_scheduled.size(), 4);
    }

    // Unlike a done mark, hiding a key that is hidden already is reported again. The saved list
    // still holds it once.
    void hidingSavesAndReportsEveryTime()
    {
        m_state->load(u"U1"_s);
        m_state->hide(u"A|Essay"_s, true);
        m_state->hide(u"A|Essay"_s, true);
        QCOMPARE(m_reports, QStringList(2, eventMarkRecordKey(u"A|Essay"_s)));
        QCOMPARE(m_settings->stringListValue(u"events.hidden.U1"_s), QStringList{u"A|Essay"_s});
        m_state->applyRemoteHidden(u"B|Quiz"_s, true);
        // A pulled change can also take back a mark made on this device; neither pulled change is
        // reported.
        m_state->applyRemoteHidden(u"A|Essay"_s, false);
        QCOMPARE(m_state->hidden(), QSet<QString>{u"B|Quiz"_s});
        QCOMPARE(m_reports.size(), 2);
    }

    // Deleting a row found in a recording hides the keys of its whole group, and Undo shows them
    // all again.
    void deletingAFoundRowHidesItsGroupUntilUndo()
    {
        m_state->load(u"U1"_s);
        const QStringList mates{u"A|Essay"_s, u"B|essay!"_s};
        m_state->setGroupMates({{u"A|Essay"_s, mates}, {u"B|essay!"_s, mates}});
        // One mate is hidden before the row is deleted. Undo clears that earlier mark too, as the
        // empty set below shows.
        m_state->hide(u"B|essay!"_s, true);
        // No manualID is set, and that makes the store treat this as a found row.
        StudyEvent row;
        row.id = u"A|Essay"_s;
        m_state->deleteRow(row);
        QCOMPARE(m_state->hidden(), QSet<QString>(mates.begin(), mates.end()));
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Removed from Events"_s);
        SnackbarCenter::shared().undo();
        QVERIFY(m_state->hidden().isEmpty());
        // The key keeps an empty list and is not removed, which matters because legacy data is
        // offered only to users without a done array or other data of their own.
        QCOMPARE(m_settings->stringListValue(u"events.hidden.U1"_s), QStringList());

        m_state->deleteRow(row);
        // The bar lasts 6000 ms on the manual clock: still there at 5999, gone one millisecond
        // later. The hidden marks outlast it.
        m_clock->advance(Milliseconds(5999));
        QVERIFY(SnackbarCenter::shared().current());
        m_clock->advance(Milliseconds(1));
        QVERIFY(!SnackbarCenter::shared().current());
        QCOMPARE(m_state->hidden().size(), 2);
    }

    // Undo puts back the same event under its old id, with its done mark, and reports it, so other
    // devices get it back as well.
    void deletingAManualRowComesBackWithUndo()
    {
        namespace d = tst_events_state_detail;
        m_state->load(u"U1"_s);
        const ManualEvent exam = d::timedEvent(u"Exam"_s, test::atOffset(2025, 3, 20, 9, 0, 0));
        const ManualEvent lab = d::timedEvent(u"Lab"_s, test::atOffset(2025, 3, 21, 9, 0, 0));
        m_state->addManualEvent(exam);
        m_state->addManualEvent(lab);
        m_state->setDone(manualEventKey(exam.id), true);
        StudyEvent row;
        row.id = manualEventKey(exam.id);
        // With this id set, deleteRow removes the event itself instead of hiding a key.
        row.manualID = exam.id;
        m_state->deleteRow(row);
        QCOMPARE(m_state->manual(), QList<ManualEvent>{lab});
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Event deleted"_s);
        SnackbarCenter::shared().undo();
        // The restored event goes to the end of the list, not to its old place before "Lab".
        QCOMPARE(m_state->manual(), (QList<ManualEvent>{lab, exam}));
        QVERIFY(m_state->done().contains(manualEventKey(exam.id)));
        QCOMPARE(m_reports.last(), manualEventRecordKey(exam.id));

        // A row whose event is gone shows nothing.
        SnackbarCenter::shared().dismiss(std::nullopt);
        // The last bar was dismissed just above, so a bar found after this delete could only come
        // from it. The id is new and matches no event.
        row.manualID = QUuid::createUuid();
        m_state->deleteRow(row);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    // Events pulled from other devices are put in date order and reach the reminders, but are
    // never reported back, which would send the change round again.
    void remoteManualEventsSortAndNeverReport()
    {
        namespace d = tst_events_state_detail;
        m_state->load(u"U1"_s);
        const ManualEvent late = d::timedEvent(u"Late"_s, test::atOffset(2025, 4, 1, 9, 0, 0));
        const ManualEvent early = d::timedEvent(u"Early"_s, test::atOffset(2025, 3, 14, 9, 0, 0));
        m_state->addManualEvent(late);
        // Drops the report of the local add, so that the empty list at the end speaks for the
        // pulled changes alone.
        m_reports.clear();
        m_state->applyRemoteManualEvent(early, early.id);
        QCOMPARE(m_state->manual(), (QList<ManualEvent>{early, late}));
        QCOMPARE(m_scheduled.last(), u"Early"_s);

        // With the key gone, the next write can be seen. Removing an id the store doesn't have
        // still saves the full list, but withdraws no reminder.
        m_settings->remove(u"events.manual.U1"_s);
        m_state->applyRemoteManualEvent(std::nullopt, QUuid::createUuid());
        QCOMPARE(m_settings->bytesValue(u"events.manual.U1"_s), d::manualBytes({early, late}));
        QVERIFY(m_withdrawn.isEmpty());
        m_state->applyRemoteManualEvent(std::nullopt, late.id);
        QCOMPARE(m_withdrawn, QStringList{uuidText(late.id)});
        QCOMPARE(m_state->manual(), QList<ManualEvent>{early});
        QVERIFY(m_reports.isEmpty());
    }

    // A new store's stamp is the bare zone name. A change adds the offset in seconds, so the stamp
    // also moves when the clocks change within one zone.
    void zoneStampCarriesTheOffset()
    {
        // Winter, so New York is at its standard offset.
        m_clock->setWallTime(test::atOffset(2025, 1, 15, 12, 0, 0));
        test::TimeZoneOverride newYork(u"America/New_York"_s);
        // Built again under the override, because the stamp is taken when the store is made. The
        // new store has no callbacks, and this test needs none.
        m_state = std::make_unique<EventsState>();
        QCOMPARE(m_state->zone(), u"America/New_York"_s);
        QSignalSpy zoneChanges(m_state.get(), &EventsState::zoneChanged);
        // The zone is still the one in the stamp, so this check changes nothing.
        m_state->checkTimeZone();
        QCOMPARE(zoneChanges.count(), 0);
        m_state->timeZoneChanged();
        // Five hours behind UTC: -5 × 3600 = -18000.
        QCOMPARE(m_state->zone(), u"America/New_York-18000"_s);

        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->checkTimeZone();
        // Here the check alone is enough, since the zone name differs; 8 × 3600 = 28800.
        QCOMPARE(m_state->zone(), u"Asia/Shanghai28800"_s);
        // One from timeZoneChanged() and one from the second check.
        QCOMPARE(zoneChanges.count(), 2);
    }

    // A row needs an item that is important and has a day, either as a due date or as a deadline
    // that can be read as one. The same task appears once per recording, and once per day across
    // recordings.
    void foundRowsComeFromImportantDatedItems()
    {
        namespace d = tst_events_state_detail;
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        auto store = std::move(LibraryStore::openInMemory().value());
        // Monday 3 March 2025; the list is built on 12 March.
        MeetingProject *lecture = d::recording(*store, u"Lecture 5"_s, test::atOffset(2025, 3, 3, 10, 0, 8), R"([
            {"task":"Essay 2","important":true,"dueDate":"2025-03-14"},
            {"task":"Reading","important":false,"dueDate":"2025-03-14"},
            {"task":"Essay 1","important":true,"dueDate":"2025-03-15"},
            {"task":"essay-1!","important":true,"dueDate":"2025-03-16"},
            {"task":"Quiz","important":true},
            {"task":"quiz","important":true,"dueDate":"2025-03-20"},
            {"task":"Lab report","important":true,"deadline":"  due Friday\n"},
            {"task":"Poster","important":true,"deadline":"soon"}])");
        const QList<StudyEvent> rows = m_state->studyEvents({lecture});
        // "Reading" is not important and "soon" names no day. "essay-1!" counts as "Essay 1"
        // again, and the first one stands although the days differ. "quiz" is lost the same way:
        // the first "Quiz" has no date, and the dated repeat doesn't step in.
        QCOMPARE(d::tasks(rows), (QStringList{u"Lab report"_s, u"Essay 2"_s, u"Essay 1"_s}));
        // "due Friday" is counted from the recording's creation on Monday 3 March, which gives 7
        // March. Counted from the day of the ask, 12 March, it would be the 14th. A day already
        // past still gives a row.
        QCOMPARE(rows[0].due, test::atOffset(2025, 3, 7, 0, 0, 8));
        QCOMPARE(rows[0].deadlineText, u"due Friday"_s);
        const StudyEvent &essay = rows[1];
        QCOMPARE(essay.id, aiEventKey(lecture->id(), u"Essay 2"_s));
        QCOMPARE(essay.due, test::atOffset(2025, 3, 14, 0, 0, 8));
        // A due date without a time gives midnight in the local zone, and there is no deadline
        // text to show because the item had none.
        QVERIFY(!essay.hasTime && essay.remind && essay.leadMinutes == 0 && !essay.deadlineText);
        QCOMPARE(essay.projectTitle, u"Lecture 5"_s);

        // The same task in another recording folds when it falls on the same day.
        MeetingProject *seminar = d::recording(*store, u"Seminar"_s, test::atOffset(2025, 3, 4, 10, 0, 8),
                                               R"([{"task":"essay 2!","important":true,"dueDate":"2025-03-14"},
                                                   {"task":"essay 1","important":true,"dueDate":"2025-03-16"}])");
        // Both "Essay 2" items fall on 14 March and fold into the row of the seminar, which comes
        // first in the list. The "Essay 1" items are due on the 15th and the 16th, so across
        // recordings both stay.
        QCOMPARE(d::tasks(m_state->studyEvents({seminar, lecture})),
                 (QStringList{u"Lab report"_s, u"essay 2!"_s, u"Essay 1"_s, u"essay 1"_s}));
        // The lecture's key still finds its group although the row shown is the seminar's, so a
        // mark on either reaches both.
        QCOMPARE(m_state->matesOf(essay.id),
                 (QStringList{essay.id, aiEventKey(seminar->id(), u"essay 2!"_s)}));

        // The bin takes a recording's rows away until it is restored; a new title is picked up.
        seminar->setDeletedAt(test::atOffset(2025, 3, 12, 9, 0, 8));
        lecture->setTitle(u"Lecture 5 (Essays)"_s);
        const QList<StudyEvent> binned = m_state->studyEvents({seminar, lecture});
        QCOMPARE(binned.size(), 3);
        QCOMPARE(binned[1].projectTitle, u"Lecture 5 (Essays)"_s);
        // Groups are worked out again with the rows: with the seminar binned, the lecture's item
        // stands alone.
        QCOMPARE(m_state->matesOf(essay.id), QStringList{essay.id});
        seminar->setDeletedAt(std::nullopt);
        QCOMPARE(m_state->studyEvents({seminar, lecture}).size(), 4);

        // Hidden rows leave the list; done ones stay.
        m_state->setDone(rows[0].id, true);
        // `rows` is from the first ask, so this is "Essay 1" on the 15th; "Lab report" is done but
        // keeps its place.
        m_state->hide(rows[2].id, true);
        QCOMPARE(d::tasks(m_state->studyEvents({lecture})), (QStringList{u"Lab report"_s, u"Essay 2"_s}));
    }

    // A library's worth of summaries to read: the saved library opened again, so that every summary is read from
    // the file, decoded ahead of the rows; then one edited recording, read again on its own.
    void everyRecordingOfALargeLibraryGivesItsRows()
    {
        namespace d = tst_events_state_detail;
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        constexpr int kRecordings = 150;
        const QString path = m_folder->filePath(u"Library.store"_s);
        {
            auto store = std::move(LibraryStore::open(path).value());
            for (int n = 0; n < kRecordings; ++n) {
                // Recording n is due on day n % 28 + 1, padded to two digits: n = 0 gives
                // 2025-04-01 and n = 28 gives it again. "Reading" is there to be left out.
                const QByteArray items = QStringLiteral(R"([{"task":"Sheet %1","important":true,"dueDate":"2025-04-%2"},
                    {"task":"Reading %1","important":false,"dueDate":"2025-04-02"}])")
                                             .arg(n)
                                             .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                                             .toUtf8();
                d::recording(*store, u"Lecture %1"_s.arg(n), test::atOffset(2025, 3, 1, 9, n % 60, 8), items);
            }
            // The block closes this store after the save, so the one opened next has only the file
            // to read from.
            QVERIFY(store->save());
        }
        auto store = std::move(LibraryStore::open(path).value());
        const QList<MeetingProject *> recordings = store->fetchProjects().value();
        QCOMPARE(recordings.size(), kRecordings);
        QStringList expected;
        // The recordings of one day are 28 apart: day 1 has 0, 28, 56, 84, 112 and 140. As 150 = 5
        // × 28 + 10, days 1 to 10 have six rows and the others five.
        for (int day = 1; day <= 28; ++day) {
            QStringList ofDay;
            for (int n = day - 1; n < kRecordings; n += 28)
                ofDay << u"Sheet %1"_s.arg(n);
            // Sorted as text, so "Sheet 112" comes before "Sheet 28"; the lambda below sorts its
            // rows the same way.
            std::sort(ofDay.begin(), ofDay.end());
            expected << ofDay;
        }
        // Rows of one day keep the order of their recordings; compared as sets per day.
        const auto byDay = [](const QList<StudyEvent> &rows) {
            // The map runs through its keys in rising order, so the days come out by date. Each
            // row here has a due date, which lets the lambda read it unchecked.
            QMap<double, QStringList> days;
            for (const StudyEvent &row : rows)
                days[row.due->timeIntervalSinceReferenceDate()] << row.task;
            QStringList flat;
            for (QStringList &tasks : days) {
                std::sort(tasks.begin(), tasks.end());
                flat << tasks;
            }
            return flat;
        };
        QCOMPARE(byDay(m_state->studyEvents(recordings)), expected);
        const StudyEvent first = m_state->studyEvents(recordings).first();
        QCOMPARE(first.due, test::atOffset(2025, 4, 1, 0, 0, 8));
        // Only the prefix is compared, because any of the six recordings due that day may come
        // first.
        QCOMPARE(first.projectTitle.left(8), u"Lecture "_s);

        // Another account's events keep the rows found in the recordings, and an edit reads that recording again.
        m_state->load(u"U2"_s);
        MeetingProject *edited = recordings[7];
        // The fetched order needn't be the order of creation, so the number is taken from the
        // title: "Lecture 12" gives "Sheet 12".
        const QString before = u"Sheet "_s + edited->title().mid(8);
        edited->setSummaryData(
            QByteArray(R"({"actionItems":[{"task":"Poster","important":true,"dueDate":"2025-04-01"}]})"));
        const QStringList after = d::tasks(m_state->studyEvents(recordings));
        // The edited recording lost its sheet and gained "Poster", so the number of rows is
        // unchanged.
        QCOMPARE(after.size(), kRecordings);
        QVERIFY(after.contains(u"Poster"_s));
        QVERIFY(!after.contains(before));
    }

    // The build ahead of a large library's first ask holds the recordings by their store, which deletes none before
    // its count of removals moves: a weak pointer to each, made before the first turn of the event loop, held the
    // window for longer than a frame with a hundred thousand. The ask afterwards takes what the build kept.
    void aBuildAheadHoldsTheRecordingsByTheirStore()
    {
        namespace d = tst_events_state_detail;
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        auto store = std::move(LibraryStore::openInMemory().value());
        QList<MeetingProject *> recordings;
        for (int n = 0; n < 3; ++n)
            recordings << d::recording(*store, u"Lecture %1"_s.arg(n), test::atOffset(2025, 3, 3, 10, n, 8),
                                       d::kLectureItems);
        QCoro::Task<> preparing = m_state->prepareStudyEvents(recordings);
        // The coroutine has to be waiting at this point; had it already finished, the count of
        // weak pointers below would say nothing about a running build.
        QVERIFY(!preparing.isReady());
        for (const MeetingProject *recording : std::as_const(recordings))
            QCOMPARE(d::weakHolders(recording), 0);
        QCoro::waitFor(std::move(preparing));
        // Counts the recordings read during an ask instead of ahead of it. It must stand still
        // over the next ask, while the separate store proves that the rows are right.
        const quint64 readHere = m_state->recordingsReadHere();
        EventsState fresh;
        fresh.load(u"U1"_s);
        QCOMPARE(m_state->studyEvents(recordings), fresh.studyEvents(recordings));
        QCOMPARE(m_state->recordingsReadHere(), readHere);
    }

    // A recording removed from the library and deleted between two parts of a build is never read: the build is
    // left to the next ask, which reads the others here.
    void aRecordingDeletedDuringABuildIsNotRead()
    {
        namespace d = tst_events_state_detail;
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        auto store = std::move(LibraryStore::openInMemory().value());
        // More than one part's worth, the last one past the first part.
        constexpr int kRecordings = 2100;
        QList<MeetingProject *> recordings;
        for (int n = 0; n < kRecordings; ++n)
            recordings << d::recording(*store, u"Lecture %1"_s.arg(n), test::atOffset(2025, 3, 3, 10, n % 60, 8),
                                       d::kLectureItems);
        QVERIFY(store->save());
        QCoro::Task<> preparing = m_state->prepareStudyEvents(recordings);
        // The build must be stopped between parts here, so that the removal below falls in the
        // middle of it.
        QVERIFY(!preparing.isReady());
        // The weak pointer is made only after the build has begun and merely watches for the
        // deletion. takeLast also takes the recording out of the list used for the later ask.
        const QPointer<MeetingProject> removed = recordings.takeLast();
        store->remove(removed);
        QVERIFY(store->save());
        // No event loop is running in the test, so the deletion that was put off is carried out by
        // hand, before waitFor lets the build go on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!removed);
        QCoro::waitFor(std::move(preparing));
        const quint64 readHere = m_state->recordingsReadHere();
        EventsState fresh;
        fresh.load(u"U1"_s);
        QCOMPARE(m_state->studyEvents(recordings), fresh.studyEvents(recordings));
        // All 2099 remaining recordings are read by the ask itself, which shows that the
        // broken-off build left nothing for it to use.
        QCOMPARE(m_state->recordingsReadHere(), readHere + kRecordings - 1);
    }

    void manualRowsFollowTheirDay()
    {
        namespace d = tst_events_state_detail;
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        // The instant in January must not show: an undated event has no due date and comes last,
        // not first.
        ManualEvent undated = d::timedEvent(u"Someday"_s, test::atOffset(2025, 1, 1, 9, 0, 0));
        undated.undated = true;
        undated.hasTime = false;
        // Same day as "Loud" but without a reminder. That decides the time of the row: midnight
        // here, 09:00 for "Loud", so this one sorts first although it was added last.
        ManualEvent quiet = d::allDay(u"Quiet"_s, u"2025-03-14"_s, false);
        // A note that only names the recording is left out of the row, and so is a location made
        // of blanks.
        quiet.notes = u"From recording: Lecture 5"_s;
        quiet.location = u"  "_s;
        m_state->addManualEvent(undated);
        m_state->addManualEvent(d::allDay(u"Loud"_s, u"2025-03-14"_s, true));
        m_state->addManualEvent(quiet);
        const QList<StudyEvent> rows = m_state->studyEvents({});
        QCOMPARE(d::tasks(rows), (QStringList{u"Quiet"_s, u"Loud"_s, u"Someday"_s}));
        QCOMPARE(rows[0].due, test::atOffset(2025, 3, 14, 0, 0, 8));
        QVERIFY(!rows[0].notes && !rows[0].location);
        QCOMPARE(rows[1].due, test::atOffset(2025, 3, 14, 9, 0, 8));
        QVERIFY(!rows[2].due);
        QCOMPARE(rows[2].manualID, undated.id);
    }

    void keptListsServeRepeatsAndTheOldestGoes()
    {
        namespace d = tst_events_state_detail;
        // Held by pointer so that it can end before the Berlin override starts.
        auto shanghai = std::make_unique<test::TimeZoneOverride>(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        m_state->addManualEvent(d::allDay(u"Exam"_s, u"2025-03-14"_s, false));
        auto store = std::move(LibraryStore::openInMemory().value());
        QList<MeetingProject *> recordings;
        for (int i = 0; i < 4; ++i)
            recordings << d::recording(*store, u"R"_s + QString::number(i), test::atOffset(2025, 3, 3, 10, 0, 8),
                                       "[]");
        // This list and the three below make four kept at once, as the ask in Berlin time shows by
        // still giving the old rows.
        const QList<StudyEvent> first = m_state->studyEvents({});
        QCOMPARE(first[0].due, test::atOffset(2025, 3, 14, 0, 0, 8));
        for (int i = 0; i < 3; ++i)
            m_state->studyEvents({recordings[i]});
        // The zone moves without a stamp change: a kept list still has the old due, a rebuilt one the new.
        shanghai.reset();
        test::TimeZoneOverride berlin(u"Europe/Berlin"_s);
        QCOMPARE(m_state->studyEvents({}), first);
        // This and the next three asks are for four other lists. That is enough to push out the
        // one without recordings, whether or not the repeat above counted as a use.
        m_state->studyEvents({recordings[3]});
        for (int i = 0; i < 3; ++i)
            m_state->studyEvents({recordings[i]});
        // Berlin is still on winter time on 14 March, so a list built now has midnight at +01:00.
        QCOMPARE(m_state->studyEvents({})[0].due, test::atOffset(2025, 3, 14, 0, 0, 1));
    }

    // Every input the rows are read from, changed once after the list was kept: the next ask gives the rows a
    // store without kept lists gives. The clock stands still, so a write leaves the update time as it was.
    void keptListsFollowEveryInput_data()
    {
        QTest::addColumn<int>("change");
        for (int i = 0; i < int(tst_events_state_detail::inputChanges().size()); ++i)
            QTest::newRow(tst_events_state_detail::inputChanges()[size_t(i)].name) << i;
    }
    void keptListsFollowEveryInput()
    {
        namespace d = tst_events_state_detail;
        QFETCH(int, change);
        test::TimeZoneOverride shanghai(u"Asia/Shanghai"_s);
        m_state->load(u"U1"_s);
        m_state->addManualEvent(d::allDay(u"Exam"_s, u"2025-03-14"_s, false));
        auto store = std::move(LibraryStore::openInMemory().value());
        // The recordings are filled in below; the state is held by reference, so marks and events
        // changed through the fixture land in the store under test.
        d::InputFixture fixture{*m_state, {}, {}, {}};
        fixture.lecture = d::recording(*store, u"Lecture 5"_s, test::atOffset(2025, 3, 3, 10, 0, 8), d::kLectureItems);
        fixture.seminar = d::recording(*store, u"Seminar"_s, test::atOffset(2025, 3, 4, 10, 0, 8),
                                       R"([{"task":"essay 2!","important":true,"dueDate":"2025-03-14"}])");
        // Recordings without a summary give no rows, before and after the change.
        MeetingProject *bare = store->insert(std::make_unique<MeetingProject>(u"Bare"_s, SourceKind(SourceKind::audio)));
        // The recording without a summary goes first, as one of the changes looks for it there.
        // The seminar's item folds with the lecture's, so binning the seminar or leaving it out
        // changes which row is shown.
        fixture.recordings = {bare, fixture.seminar, fixture.lecture};
        const QList<StudyEvent> before = m_state->studyEvents(fixture.recordings);
        QCOMPARE(m_state->studyEvents(fixture.recordings), before);

        d::inputChanges()[size_t(change)].apply(fixture);
        const QList<StudyEvent> after = m_state->studyEvents(fixture.recordings);
        // A second store on the same settings reads the saved marks and events anew. A change that
        // was never saved would therefore show up as a difference too.
        EventsState fresh;
        fresh.load(u"U1"_s);
        const QList<StudyEvent> expected = fresh.studyEvents(fixture.recordings);
        // Guards the data: a change without effect on the rows would pass even if the kept list
        // were out of date.
        QVERIFY(expected != before);
        QCOMPARE(d::tasks(after), d::tasks(expected));
        QCOMPARE(after, expected);
        // Deleting and marking rows go by groups, so these must follow the change as well as the
        // rows.
        QCOMPARE(m_state->matesOf(aiEventKey(fixture.lecture->id(), u"Essay 2"_s)),
                 fresh.matesOf(aiEventKey(fixture.lecture->id(), u"Essay 2"_s)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // Also held as the shared settings, so the test and the store work on the same object. The
    // tests write to it to seed data and read it to see what was saved.
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<EventsState> m_state;
    QStringList m_reports;
    QStringList m_aiDone;
    QStringList m_scheduled;
    QStringList m_withdrawn;
};

PELKO_TEST(EventsStateTest)
#include "tst_events_state.moc"
