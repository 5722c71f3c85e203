// Pending deletes and restore marks as they are stored, read back and replaced, and the three decisions taken when
// a pending delete meets the server's copy.
#include "core/stored_json.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "sync/pending_delete.h"
#include "sync_clock_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVariantMap>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_pending_delete_detail {

// Exercises the stored delete entries, the restore marks and the pure decisions of PendingDelete.
// The storage tests write through mark, markRestored and clear, then read back through
// PendingDelete or straight from the settings keys, so both the meaning and the stored form are
// held fast. The decision tests are tables whose times travel as optional seconds and become Dates
// through at(). Tests share the settings and the clock of one fixture, which is set up before and
// torn down after each run.
const QString kUser = u"U1"_s;
// 2024-01-02T03:04:05Z: 1704164645 s after 1970, 725857445 s after 2001.
constexpr double kFixedUnix = 1704164645.0;
// Names the same instant as kFixedUnix: 1704164645 - 725857445 = 978307200 s, the gap between the
// 1970 and 2001 epochs. A value written from the wrong epoch therefore misses by about 31 years.
constexpr double kFixedReference = 725857445.0;

// An empty optional stays empty, so a row can tell "no time" from the time 0. at(10) is ten
// seconds after the start of 2001.
std::optional<Date> at(std::optional<double> seconds)
{
    return seconds ? std::optional(Date::fromReferenceSeconds(*seconds)) : std::nullopt;
}

} // namespace tst_pending_delete_detail

class PendingDeleteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function and again before each data row, so a row never
    // sees entries, marks or a clock offset that the row before it left in the fixture.
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Checks the raw numbers under the settings keys as well as the values read back. A round trip
    // alone would pass if writing and reading both used the same wrong epoch.
    void storedFormsCountFromTheirOwnEpochs()
    {
        using namespace tst_pending_delete_detail;
        const QUuid id = QUuid::createUuid();
        const Date fixed = Date::fromUnixSeconds(kFixedUnix);
        PendingDelete::mark({id}, kUser, fixed, false);
        // markRestored takes no time and stamps the mark from the clock, so the clock has to stand
        // at the fixed instant before the call.
        m_fixture.clock->setWallTime(fixed);
        PendingDelete::markRestored({id});

        const auto stored = test::SyncClockFixture::reread();
        const QJsonObject pending =
            QJsonDocument::fromJson(*stored->bytesValue(u"trash.pendingDelete.U1"_s)).object();
        // The delete's time is stored counted from 2001, here 725857445, and the automatic flag
        // goes in as "auto".
        QCOMPARE(pending, (QJsonObject{{uuidText(id), QJsonObject{{u"at"_s, kFixedReference}, {u"auto"_s, false}}}}));
        // Restore marks live in one dictionary without a user in its key, and count from 1970, so
        // the same instant is stored as 1704164645.
        const QVariant mark = stored->dictValue(u"trash.restoredAt"_s)->value(uuidText(id));
        QCOMPARE(mark.toDouble(), kFixedUnix);
        QCOMPARE(PendingDelete::entry(id, kUser), (PendingDelete::Entry{fixed, false}));
        QCOMPARE(PendingDelete::restoredAt(id), std::optional(fixed));
    }

    void withoutUserNothingIsFoundOrChanged()
    {
        const QUuid id = QUuid::createUuid();
        PendingDelete::mark({id}, tst_pending_delete_detail::kUser, Date::fromReferenceSeconds(1), false);
        // Without a user there is no key to look under, so the entry stored for U1 is not found;
        // the clear that follows must likewise leave it in place.
        QVERIFY(!PendingDelete::entry(id, std::nullopt));
        PendingDelete::clear(id, std::nullopt);
        QVERIFY(PendingDelete::entry(id, tst_pending_delete_detail::kUser));
    }

    void markReplacesOnlyWhatDiffersAndClearingTheLastRemovesTheKey()
    {
        using tst_pending_delete_detail::kUser;
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        PendingDelete::mark({a, b}, kUser, Date::fromReferenceSeconds(100), false);
        // Marking again with the same time and flag leaves the entry equal to what it was.
        PendingDelete::mark({a}, kUser, Date::fromReferenceSeconds(100), false);
        QCOMPARE(PendingDelete::entry(a, kUser), (PendingDelete::Entry{Date::fromReferenceSeconds(100), false}));
        // A different time or flag replaces the entry of that id, and b, stored under the same
        // key, keeps its time of 100.
        PendingDelete::mark({a}, kUser, Date::fromReferenceSeconds(200), true);
        QCOMPARE(PendingDelete::entry(a, kUser), (PendingDelete::Entry{Date::fromReferenceSeconds(200), true}));
        QCOMPARE(PendingDelete::entry(b, kUser), (PendingDelete::Entry{Date::fromReferenceSeconds(100), false}));
        QCOMPARE(PendingDelete::ids(kUser), (QSet<QUuid>{a, b}));

        // All entries of a user share one settings key, so it has to stay as long as b is still
        // pending.
        PendingDelete::clear(a, kUser);
        QVERIFY(Settings::standard().contains(u"trash.pendingDelete.U1"_s));
        PendingDelete::clear(b, kUser);
        // Clearing the last entry takes the key away instead of leaving an empty dictionary
        // behind, both in the live settings and in the reread ones.
        QVERIFY(!Settings::standard().contains(u"trash.pendingDelete.U1"_s));
        QVERIFY(!test::SyncClockFixture::reread()->contains(u"trash.pendingDelete.U1"_s));
    }

    void unreadableEntriesReadAsEmptyAndAreReplaced_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not JSON") << QByteArray("{oops");
        QTest::newRow("an array") << QByteArray(R"([{"at":1,"auto":false}])");
        // One bad member spoils the whole dictionary: A is well formed here, but B lacks "auto",
        // and load still has to give nothing at all.
        QTest::newRow("auto missing") << QByteArray(R"({"A":{"at":1,"auto":false},"B":{"at":2}})");
        QTest::newRow("at as text") << QByteArray(R"({"A":{"at":"1","auto":false}})");
        QTest::newRow("member not an object") << QByteArray(R"({"A":true})");
    }
    void unreadableEntriesReadAsEmptyAndAreReplaced()
    {
        QFETCH(QByteArray, stored);
        using tst_pending_delete_detail::kUser;
        Settings::standard().setBytes(u"trash.pendingDelete.U1"_s, stored);
        QVERIFY(PendingDelete::load(kUser).isEmpty());
        QVERIFY(PendingDelete::ids(kUser).isEmpty());

        // Marking on top of unreadable bytes starts from an empty dictionary, so afterwards the
        // new id is the sole key and nothing of the old value remains.
        const QUuid id = QUuid::createUuid();
        PendingDelete::mark({id}, kUser, Date::fromReferenceSeconds(5), false);
        QCOMPARE(PendingDelete::load(kUser).keys(), QList<QString>{uuidText(id)});
        // Marking nothing writes the readable dictionary back as it is.
        PendingDelete::mark({}, kUser, Date::fromReferenceSeconds(9), true);
        // The time is still 5 and the flag still false: the 9 and true passed along with the empty
        // set touched no entry.
        QCOMPARE(PendingDelete::entry(id, kUser), (PendingDelete::Entry{Date::fromReferenceSeconds(5), false}));
    }

    void idsOfOneUserAndOfAll()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        PendingDelete::mark({a}, u"U1"_s, Date::fromReferenceSeconds(1), false);
        PendingDelete::mark({b}, u"U2"_s, Date::fromReferenceSeconds(1), true);
        // A well-formed entry whose name is no UUID: ids() has to drop it because it returns
        // QUuids, whereas allIDs() returns text and keeps it.
        Settings::standard().setBytes(u"trash.pendingDelete.U3"_s, R"({"not-a-uuid":{"at":1,"auto":false}})");
        // Shares its beginning with the real keys but has no dot and user after "pendingDelete". X
        // must not turn up in allIDs(), so matching on the bare prefix would be too wide.
        Settings::standard().setBytes(u"trash.pendingDeleted"_s, R"({"X":{"at":1,"auto":false}})");
        QVERIFY(PendingDelete::ids(u"U3"_s).isEmpty());
        QCOMPARE(PendingDelete::ids(u"U2"_s), QSet<QUuid>{b});
        QCOMPARE(PendingDelete::allIDs(), (QSet<QString>{uuidText(a), uuidText(b), u"not-a-uuid"_s}));
    }

    void restoreMarksExpireAtSixtyDays_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("kept");
        // 60 days are 60 * 86400 = 5184000 s. A mark of exactly that age is gone and one of
        // 5183999 s is kept, so the limit itself counts as expired.
        QTest::newRow("exactly 60 days") << 5184000.0 << false;
        QTest::newRow("a second younger") << 5183999.0 << true;
        // A negative age puts the mark 60 s ahead of the clock; it counts as young and is kept.
        QTest::newRow("later than now") << -60.0 << true;
    }
    void restoreMarksExpireAtSixtyDays()
    {
        QFETCH(double, age);
        QFETCH(bool, kept);
        const QUuid old = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        const Date now = m_fixture.clock->now();
        // The old mark is written straight into the settings, in seconds since 1970, because
        // markRestored could only stamp the present time.
        Settings::standard().setDict(u"trash.restoredAt"_s,
                                     {{uuidText(old), now.timeIntervalSince1970() - age}});
        PendingDelete::markRestored({other});
        // Looked up after another mark was written, so a kept mark has also survived that write.
        QCOMPARE(bool(PendingDelete::restoredAt(old)), kept);
        QCOMPARE(PendingDelete::restoredAt(other), std::optional(now));

        PendingDelete::clearRestoreMark(other);
        QVERIFY(!PendingDelete::restoredAt(other));
    }

    void unreadableRestoreMarksReadAsEmpty()
    {
        const QUuid id = QUuid::createUuid();
        // The number for the id is valid, but the text beside it makes the whole dictionary read
        // as empty, so the id has no mark either.
        Settings::standard().setDict(u"trash.restoredAt"_s, {{uuidText(id), 5.0}, {u"B"_s, u"5"_s}});
        QVERIFY(PendingDelete::restoreMarks().isEmpty());
        QVERIFY(!PendingDelete::restoredAt(id));
        // Marking nothing still writes: the unreadable dictionary is replaced by an empty one, and
        // the key stays present.
        PendingDelete::markRestored({});
        QCOMPARE(Settings::standard().dictValue(u"trash.restoredAt"_s), std::optional(QVariantMap()));
    }

    void manualServerDateMovesWithTheOffset()
    {
        const PendingDelete::Entry manual{Date::fromReferenceSeconds(1000), false};
        const PendingDelete::Entry automatic{Date::fromReferenceSeconds(1000), true};
        // No server offset has been learned yet, so the manual entry's date passes through
        // unchanged.
        QCOMPARE(PendingDelete::serverDate(manual), manual.at);
        // With an offset of 3600 s the manual date moves from 1000 to 4600, while the automatic
        // one stays at 1000. Shifting both would move automatic deletes by the offset for no
        // reason this rule allows.
        m_fixture.learnServerClock(3600);
        QCOMPARE(PendingDelete::serverDate(manual), Date::fromReferenceSeconds(4600));
        QCOMPARE(PendingDelete::serverDate(automatic), automatic.at);
    }

    void verdict_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("inBin");
        QTest::addColumn<std::optional<double>>("modified");
        QTest::addColumn<PendingDelete::Verdict>("expected");
        using V = PendingDelete::Verdict;
        using O = std::optional<double>;
        // The entry's server date is 1000.
        QTest::newRow("deleted on the server") << false << true << false << O(5000) << V::accept;
        // A modification at the very second of the delete does not count as later, so 1000 keeps
        // the delete and 1001 on a live copy withdraws it.
        QTest::newRow("modified at the delete") << false << false << false << O(1000) << V::keep;
        QTest::newRow("a second later, live") << false << false << false << O(1001) << V::withdraw;
        // A later change to a copy that is in the bin does not speak against a manual delete; the
        // same change withdraws an automatic one, as the next row shows.
        QTest::newRow("a second later, binned, manual") << false << false << true << O(1001) << V::keep;
        QTest::newRow("a second later, binned, automatic") << true << false << true << O(1001) << V::withdraw;
        // A missing modification time is treated like a later one: live withdraws, binned and
        // manual keeps.
        QTest::newRow("no time, live") << false << false << false << O() << V::withdraw;
        QTest::newRow("no time, binned, manual") << false << false << true << O() << V::keep;
    }
    void verdict()
    {
        QFETCH(bool, automatic);
        QFETCH(bool, deleted);
        QFETCH(bool, inBin);
        QFETCH(std::optional<double>, modified);
        QFETCH(PendingDelete::Verdict, expected);
        const PendingDelete::Entry entry{Date::fromReferenceSeconds(1000), automatic};
        // The server date is handed in separately and equals the entry's own time, so no clock
        // offset plays into these rows.
        QCOMPARE(PendingDelete::verdict(entry, Date::fromReferenceSeconds(1000), deleted, inBin,
                                        tst_pending_delete_detail::at(modified)),
                 expected);
    }

    void resolveConflict_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("inBin");
        QTest::addColumn<std::optional<double>>("modified");
        QTest::addColumn<PendingDelete::Conflict>("expected");
        using C = PendingDelete::Conflict;
        using O = std::optional<double>;
        // Deleted is decided first: the copy is neither readable nor dated, and the delete is
        // still accepted.
        QTest::newRow("deleted") << false << true << false << false << O() << C::accepted();
        // Readable, this copy would be binned, manual and dated, which leads to a retry; being
        // unreadable outranks all of that and the delete is just kept.
        QTest::newRow("unreadable") << false << false << false << true << O(50) << C::keep();
        // The retry is dated one second after the server's modification: 50.25 + 1 = 51.25, with
        // the fraction carried along.
        QTest::newRow("binned, manual") << false << false << true << true << O(50.25)
                                        << C::retry(Date::fromReferenceSeconds(51.25));
        // Without a modification time there is nothing to date a retry from, so the delete waits.
        QTest::newRow("binned, manual, no time") << false << false << true << true << O() << C::keep();
        QTest::newRow("binned, automatic") << true << false << true << true << O(50) << C::withdraw();
        QTest::newRow("live, manual") << false << false << true << false << O(50) << C::withdraw();
    }
    void resolveConflict()
    {
        QFETCH(bool, automatic);
        QFETCH(bool, deleted);
        QFETCH(bool, readable);
        QFETCH(bool, inBin);
        QFETCH(std::optional<double>, modified);
        QFETCH(PendingDelete::Conflict, expected);
        QCOMPARE(PendingDelete::resolveConflict(automatic, deleted, readable, inBin,
                                                tst_pending_delete_detail::at(modified)),
                 expected);
    }

    void mergedDeletedAt_data()
    {
        // Whether the item was last recorded as being in the bin; empty means there is no record.
        // It decides which side changed when just one of them has a deletion date.
        QTest::addColumn<std::optional<bool>>("trashed");
        QTest::addColumn<std::optional<double>>("local");
        QTest::addColumn<std::optional<double>>("server");
        QTest::addColumn<std::optional<double>>("mark");
        QTest::addColumn<std::optional<double>>("modified");
        QTest::addColumn<std::optional<double>>("expected");
        using B = std::optional<bool>;
        using O = std::optional<double>;
        // With no deletion date on either side the result is none, whatever the record, mark and
        // modification time say.
        QTest::newRow("neither") << B(true) << O() << O() << O(9) << O(9) << O();
        // When both sides have a date the earlier one wins, 10 of 10 and 20, and the record has no
        // say, hence all three of its states.
        for (const B trashed : {B(true), B(false), B()}) {
            const QByteArray state = trashed ? (*trashed ? "true" : "false") : "none";
            QTest::newRow(QByteArray("both, local earlier, " + state).constData()) << trashed << O(10) << O(20) << O() << O() << O(10);
            QTest::newRow(QByteArray("both, server earlier, " + state).constData()) << trashed << O(30) << O(20) << O() << O() << O(20);
        }
        // The record says binned and the server no longer has a date, so the restore happened
        // there and the local date goes.
        QTest::newRow("local only, restored elsewhere") << B(true) << O(10) << O() << O() << O() << O();
        // Recorded as not binned, so the local date is the news and stays, even against a server
        // modification at 99.
        QTest::newRow("local only, binned here") << B(false) << O(10) << O() << O() << O(99) << O(10);
        // Without a record the times decide: a server change at 11 is after the local delete at 10
        // and counts as a restore, while one at 10 does not.
        QTest::newRow("local only, no record, server later") << B() << O(10) << O() << O() << O(11) << O();
        QTest::newRow("local only, no record, server at it") << B() << O(10) << O() << O() << O(10) << O(10);
        QTest::newRow("server only, restored here") << B(true) << O() << O(10) << O() << O() << O();
        QTest::newRow("server only, binned elsewhere") << B(false) << O() << O(10) << O(99) << O() << O(10);
        // The mirror case uses the local restore mark: 11 is after the server's delete at 10, so
        // the item stays out of the bin. Without a mark the server's date is taken.
        QTest::newRow("server only, no record, restored later") << B() << O() << O(10) << O(11) << O() << O();
        QTest::newRow("server only, no record, no mark") << B() << O() << O(10) << O() << O() << O(10);
    }
    void mergedDeletedAt()
    {
        using tst_pending_delete_detail::at;
        QFETCH(std::optional<bool>, trashed);
        QFETCH(std::optional<double>, local);
        QFETCH(std::optional<double>, server);
        QFETCH(std::optional<double>, mark);
        QFETCH(std::optional<double>, modified);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(PendingDelete::mergedDeletedAt(trashed, at(local), at(server), at(mark), at(modified)), at(expected));
    }

private:
    test::SyncClockFixture m_fixture;
};

PELKO_TEST(PendingDeleteTest)
#include "tst_pending_delete.moc"
