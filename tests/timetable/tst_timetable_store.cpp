// The account's timetable in the user defaults (a real settings file in the test profile): loading per account,
// saves and deletions reported to synchronisation, pulled changes applied quietly, undecodable data kept, and the
// calendar export debounced on the manual clock, with recorders in place of the reminder and calendar hooks.
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_timetable_store_detail {

// Drives a TimetableStore through loads, saves, deletions and pulled changes, then compares what
// it holds, what lies in the settings and what its hooks and signals were told. The hooks write
// into the fixture's lists and counter, which init empties before each test. The calendar hook is
// delayed, so a test must advance the manual clock before it can expect an entry; CalendarRun
// pairs the timetable handed over with the clock's time at that moment. The helpers reach the
// settings directly, so stored bytes are checked apart from the store's memory.
struct CalendarRun {
    Milliseconds at;
    std::optional<Timetable> timetable;
};

// Each call makes a new id, so two results differ even under the same name; a test must keep the
// returned value to compare against it later.
Timetable timetable(const QString &name, const QString &calendar = u"apple"_s)
{
    Timetable made;
    made.id = QUuid::createUuid();
    made.name = name;
    // The two dates lie 119 days of 86400 seconds apart, less the half second that gives the start
    // a fractional value to carry through the stored form.
    made.termStart = Date::fromReferenceSeconds(747100800.5);
    made.termEnd = Date::fromReferenceSeconds(757382400);
    // One default course puts a nested object into the stored form, so the checks on its bytes
    // reach inside the list too.
    made.courses = {TimetableCourse{}};
    made.calendar = calendar;
    return made;
}

// Lets a test plant an entry without going through save, so that a load meets data this store did
// not write.
QByteArray encoded(const Timetable &timetable)
{
    return *writeJson(timetable.toJson());
}

// An absent entry and one that does not decode both come back as nullopt, so tests that need to
// prove an entry is gone ask the settings with contains instead.
std::optional<Timetable> stored(const QString &key)
{
    const std::optional<QByteArray> data = Settings::standard().bytesValue(key);
    return data ? Timetable::fromJson(QJsonDocument::fromJson(*data).object()) : std::nullopt;
}

} // namespace tst_timetable_store_detail

class TimetableStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The manual clock is shared before the store is made, so the store has no chance to start
        // its delay on another clock.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        // The settings outlive a test function. Without this wipe an entry for u1 would leak into
        // the next test, and the check in deletion() that no keys exist would fail.
        for (const QString &key : Settings::standard().keys())
            Settings::standard().remove(key);
        m_reminders.clear();
        m_runs.clear();
        m_changes.clear();
        m_forgotten = 0;
        m_access = true;
        m_store = std::make_unique<TimetableStore>();
        // The hooks are given by position: reminders, calendar access, calendar run, then the one
        // that is only counted. Changing their order changes which recorder hears what.
        m_store->setHooks({
            [this](const std::optional<Timetable> &timetable) { m_reminders.append(timetable); },
            [this] { return m_access; },
            [this](const std::optional<Timetable> &timetable) {
                // The time is taken when the hook is called, not when the save was made, which is
                // what lets a test measure the delay.
                m_runs.append({m_clock->monotonicNow(), timetable});
            },
            [this] { ++m_forgotten; },
        });
        m_store->setOnLocalChange([this](const QString &key) { m_changes.append(key); });
    }

    void cleanup()
    {
        // The store goes first, while the manual clock is still the shared one and the recorders
        // its hooks point to still exist.
        m_store.reset();
        Clock::setShared(nullptr);
    }

    // A guest's timetable lives only while the program runs, as the guest library does: a save writes nothing
    // (and the entry an earlier version left is removed at the load), so a later launch cannot find it.
    void signedOutKeepsTheTimetableInMemoryOnly()
    {
        namespace detail = tst_timetable_store_detail;
        Settings::standard().setBytes(u"timetable.guest"_s, detail::encoded(detail::timetable(u"left over"_s)));
        m_store->load(std::nullopt);
        QVERIFY(!m_store->timetable());
        QVERIFY(!m_store->loadFailed());
        QVERIFY(!Settings::standard().contains(u"timetable.guest"_s));

        const Timetable saved = detail::timetable(u"guest's"_s);
        m_store->save(saved);
        QCOMPARE(m_store->timetable(), std::optional(saved));
        QVERIFY(!Settings::standard().contains(u"timetable.guest"_s));
        // The key is reported although nothing was written: reporting a change does not depend on
        // its being stored.
        QCOMPARE(m_changes, QStringList{TimetableStore::changeKey(saved.id)});
        // The reminders and the calendar follow it all the same.
        QCOMPARE(m_reminders.last(), std::optional(saved));
        m_clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(m_runs.size(), 1);
        // Loading the guest again stands for the next launch: it drops the timetable held in
        // memory and finds no entry to replace it.
        m_store->load(std::nullopt);
        QVERIFY(!m_store->timetable());
    }

    // The store's form: dates as numbers, no absent optional written as null.
    void savedFormUsesNumbersAndNoNulls()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        const Timetable saved = detail::timetable(u"mine"_s);
        m_store->save(saved);
        QCOMPARE(detail::stored(u"timetable.u1"_s), std::optional(saved));
        const QByteArray data = *Settings::standard().bytesValue(u"timetable.u1"_s);
        QVERIFY(QJsonDocument::fromJson(data).object().value(u"termStart"_s).isDouble());
        // Searching the raw bytes catches a null at any depth, the course included. The fixture
        // sets no lead minutes, so that key must be missing altogether.
        QVERIFY(!data.contains("null") && !data.contains("leadMinutes"));
    }

    void loadSwitchesAccounts()
    {
        namespace detail = tst_timetable_store_detail;
        const Timetable first = detail::timetable(u"first"_s);
        Settings::standard().setBytes(u"timetable.u1"_s, detail::encoded(first));
        QSignalSpy userChanges(m_store.get(), &TimetableStore::userIDChanged);
        QSignalSpy timetableChanges(m_store.get(), &TimetableStore::timetableChanged);

        m_store->load(u"u1"_s);
        QCOMPARE(m_store->userID(), std::optional(u"u1"_s));
        QCOMPARE(m_store->timetable(), std::optional(first));
        // Loading the same account with unchanged data emits neither signal again, but the
        // reminders hook is still called, hence the same timetable twice in the list below.
        m_store->load(u"u1"_s);
        QCOMPARE(userChanges.size(), 1);
        QCOMPARE(timetableChanges.size(), 1);
        QCOMPARE(m_reminders, (QList<std::optional<Timetable>>{first, first}));
        QVERIFY(m_changes.isEmpty());
        m_clock->advance(TimetableStore::kCalendarDelay);
        // Both loads asked for a calendar run within one delay, and they collapse into one.
        QCOMPARE(m_runs.size(), 1);

        // No entry exists for u2, so the switch must clear the first account's timetable and tell
        // the reminders so with an empty value.
        m_store->load(u"u2"_s);
        QVERIFY(!m_store->timetable());
        QCOMPARE(userChanges.size(), 2);
        QCOMPARE(timetableChanges.size(), 2);
        QCOMPARE(m_reminders.last(), std::optional<Timetable>());
    }

    void savesReportOldKeyFirst()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        const Timetable first = detail::timetable(u"first"_s);
        Timetable second = detail::timetable(u"second"_s);
        m_store->save(first);
        m_store->save(second);
        QSignalSpy timetableChanges(m_store.get(), &TimetableStore::timetableChanged);
        // Saving an equal timetable emits no signal yet still reports its key. The list below is
        // therefore first from the first save, first then second from the replacement, and second
        // once more from this save.
        m_store->save(second);
        QCOMPARE(timetableChanges.size(), 0);
        QCOMPARE(m_changes, (QStringList{u"timetable/"_s + uuidText(first.id), u"timetable/"_s + uuidText(first.id),
                                         u"timetable/"_s + uuidText(second.id), TimetableStore::changeKey(second.id)}));
        // The prefix "timetable/" has 10 characters and the id's text has 36.
        QCOMPARE(TimetableStore::changeKey(second.id).size(), 10 + 36);
        QCOMPARE(detail::stored(u"timetable.u1"_s), std::optional(second));
    }

    void deletion()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        // With nothing held, a deletion reports no key, and the single reminders call is the one
        // made by the load.
        m_store->deleteTimetable();
        QVERIFY(m_changes.isEmpty());
        QVERIFY(m_reminders.size() == 1 && Settings::standard().keys().isEmpty());

        const Timetable held = detail::timetable(u"held"_s);
        m_store->save(held);
        m_changes.clear();
        m_store->deleteTimetable();
        QVERIFY(!m_store->timetable());
        QCOMPARE(m_changes, QStringList{TimetableStore::changeKey(held.id)});
        QVERIFY(!Settings::standard().contains(u"timetable.u1"_s));
    }

    void pulledChangesAreNotReported()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        const Timetable held = detail::timetable(u"held"_s);
        m_store->save(held);
        m_changes.clear();

        const Timetable pulled = detail::timetable(u"pulled"_s);
        // The pulled timetable replaces the held one although their ids differ; the second
        // argument names the timetable the change is about.
        m_store->applyRemote(pulled, pulled.id);
        QCOMPARE(m_store->timetable(), std::optional(pulled));
        QCOMPARE(detail::stored(u"timetable.u1"_s), std::optional(pulled));

        // A deletion of another timetable keeps the held one, and still writes it.
        Settings::standard().remove(u"timetable.u1"_s);
        // The entry was removed by hand just before, so finding it again proves that this call
        // wrote it. The id is that of the timetable already replaced, so it no longer matches the
        // held one.
        m_store->applyRemote(std::nullopt, held.id);
        QCOMPARE(m_store->timetable(), std::optional(pulled));
        QCOMPARE(detail::stored(u"timetable.u1"_s), std::optional(pulled));

        m_store->applyRemote(std::nullopt, pulled.id);
        QVERIFY(!m_store->timetable());
        QVERIFY(!Settings::standard().contains(u"timetable.u1"_s));
        // Checked at the end to cover all three pulled changes: reporting one would send it back
        // to synchronisation as a local edit.
        QVERIFY(m_changes.isEmpty());
    }

    void calendarRunsOnceAfterTheLastChange()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        const Milliseconds start = m_clock->monotonicNow();
        const Timetable first = detail::timetable(u"first"_s);
        Timetable second = detail::timetable(u"second"_s);
        m_store->save(first);
        m_clock->advance(Milliseconds(300));
        m_store->save(second);
        // The second save at 300 ms restarts the wait, so the run is due at 300 + 800 = 1100 ms.
        // At 1099 ms there is still none, and the next millisecond brings it with the second
        // timetable only.
        m_clock->advance(Milliseconds(799));
        QVERIFY(m_runs.isEmpty());
        m_clock->advance(Milliseconds(1));
        QCOMPARE(m_runs.size(), 1);
        QCOMPARE(m_runs[0].at - start, Milliseconds(1100));
        QCOMPARE(m_runs[0].timetable, std::optional(second));

        // Classes mirrored no more: the run leaves the calendar without them.
        second.calendar = u"none"_s;
        m_store->save(second);
        m_clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(m_runs.size(), 2);
        QCOMPARE(m_runs[1].timetable, std::optional<Timetable>());

        // Without full access to the calendar nothing runs.
        m_access = false;
        m_store->save(detail::timetable(u"third"_s));
        m_clock->advance(TimetableStore::kCalendarDelay * 2);
        QCOMPARE(m_runs.size(), 2);
    }

    void activation()
    {
        namespace detail = tst_timetable_store_detail;
        m_store->load(u"u1"_s);
        // With no timetable held, activation neither calls the counted hook nor schedules a run.
        m_store->applicationBecameActive();
        m_clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(m_forgotten, 0);
        QVERIFY(m_runs.isEmpty());

        const Timetable held = detail::timetable(u"held"_s);
        m_store->save(held);
        m_clock->advance(TimetableStore::kCalendarDelay);
        // The timetable has not changed since the first run, so the second one can only come from
        // the activation, and it too waits out the delay.
        m_store->applicationBecameActive();
        QCOMPARE(m_forgotten, 1);
        m_clock->advance(TimetableStore::kCalendarDelay);
        QCOMPARE(m_runs.size(), 2);
        QCOMPARE(m_runs.last().timetable, std::optional(held));
    }

    // A run still pending must end with its store; otherwise advancing the clock would call into a
    // destroyed object.
    void storeGoneBeforeTheRun()
    {
        m_store->load(u"u1"_s);
        m_store->save(tst_timetable_store_detail::timetable(u"held"_s));
        m_store.reset();
        m_clock->advance(TimetableStore::kCalendarDelay);
        QVERIFY(m_runs.isEmpty());
    }

    // The rows fail at different stages: broken JSON, valid JSON that is not an object, an object
    // lacking a required date, and an entry held as text instead of bytes.
    void undecodableDataIsKept_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("asText");
        QTest::newRow("not JSON") << QByteArray("{\"id\":") << false;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("no term end") << QByteArray(R"({"id":"0B9E6F2A-58D4-4C1E-9A57-3F1D2C6B7E80","termStart":1})")
                                     << false;
        QTest::newRow("a text value") << QByteArray("{}") << true;
    }

    void undecodableDataIsKept()
    {
        namespace detail = tst_timetable_store_detail;
        QFETCH(QByteArray, data);
        QFETCH(bool, asText);
        const QString key = u"timetable.u1"_s;
        if (asText)
            Settings::standard().setString(key, QString::fromUtf8(data));
        else
            Settings::standard().setBytes(key, data);
        m_store->load(u"u1"_s);
        QVERIFY(!m_store->timetable());
        QVERIFY(m_store->loadFailed());
        // Since nothing was decoded, nothing is held, and the deletion must leave the unreadable
        // entry byte for byte as it was and report no key.
        m_store->deleteTimetable();
        QVERIFY(m_changes.isEmpty());
        const Settings &settings = Settings::standard();
        QCOMPARE(asText ? settings.stringValue(key)->toUtf8() : *settings.bytesValue(key), data);

        const Timetable saved = detail::timetable(u"new"_s);
        m_store->save(saved);
        // The flag describes the last load, so it stays set even after a save has replaced the bad
        // data; the next load clears it.
        QVERIFY(m_store->loadFailed());
        QCOMPARE(detail::stored(key), std::optional(saved));
        m_store->load(u"u1"_s);
        QVERIFY(!m_store->loadFailed());
        QCOMPARE(m_store->timetable(), std::optional(saved));
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<TimetableStore> m_store;
    // An empty element records that the reminders were told there is no timetable, which differs
    // from no call at all.
    QList<std::optional<Timetable>> m_reminders;
    QList<tst_timetable_store_detail::CalendarRun> m_runs;
    QStringList m_changes;
    int m_forgotten = 0;
    // The access hook reads this at each call, so a test can withdraw access halfway through.
    bool m_access = true;
};

PELKO_TEST(TimetableStoreTest)
#include "tst_timetable_store.moc"
