// The 30-day purge of the bin agreed with the sync server: which recordings are due on the server's clock, how they
// are asked for in batches of 10, which replies confirm a purge, and what happens to recordings the server never
// received.
#include "bin_fixture.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/sync_payload_coder.h"

#include <QJsonArray>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_bin_reconciliation_detail {

// In seconds, the unit of addingTimeInterval.
constexpr double kDay = 86400.0;
// The server runs two days behind this device: only its clock may decide what is due.
constexpr double kServerOffset = -2 * kDay;

// Goes through the app's own payload encoder and back to an object, so the fake server's data has
// the form the sync code writes, and a test can then remove single keys from it.
QJsonObject payloadJson(const RecordingPayload &payload)
{
    return QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(payload.toJson()))).object();
}

} // namespace tst_bin_reconciliation_detail

// The fake server answers from m_items, which a test fills through serverItem. A test bins
// recordings, decides what the server holds, runs reconcile once and then looks at the store, the
// pending deletes and the hold.
class BinReconciliationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_fixture.signIn();
        m_fixture.writeSyncState();
        m_items.clear();
        // The handler reads m_items when a request arrives, so items added after init are still
        // served.
        m_fixture.server->route("POST", u"/v1/sync/fetch"_s, [this](const test::RecordedRequest &request) {
            QJsonArray items;
            // An id without an item is left out of the reply, and the missing list stays empty, so
            // such a recording is simply not mentioned.
            for (const QJsonValue &ref : request.json().toObject().value(u"items"_s).toArray()) {
                const QString id = ref.toObject().value(u"id"_s).toString();
                if (m_items.contains(id))
                    items.append(m_items.value(id));
            }
            // The Date header carries the same two-day lag that binned() teaches the clock, so a
            // reply does not contradict the server time the test set up.
            return test::FakeResponse::json(200, QJsonObject{{u"items"_s, items}, {u"missing"_s, QJsonArray{}}})
                .withHeader("Date", m_fixture.serverDateHeader(tst_bin_reconciliation_detail::kServerOffset));
        });
    }
    void cleanup() { m_fixture.tearDown(); }

    // Forty days is past the window by either clock, so only the lack of a server time can keep
    // this recording from being due.
    void nothingWithoutServerTime()
    {
        MeetingProject *project = binned(40);
        Q_UNUSED(project);
        // Must follow binned(), which itself teaches the clock its offset.
        SyncAPI::clock().reset();
        ProcessingCoordinator coordinator;
        QVERIFY(ProcessingCoordinator::binnedPastWindow(*m_fixture.store).isEmpty());
        reconcile(coordinator);
        QVERIFY(m_fixture.server->requests().isEmpty());
    }

    // 25 due recordings make three requests of 10, 10 and 5, in the order they were added. One
    // that is due by this device's clock alone is not asked for.
    void dueByServerTimeInBatchesOfTen()
    {
        ProcessingCoordinator coordinator;
        QList<QString> due;
        for (int i = 0; i < 25; ++i) {
            MeetingProject *project = binned(31);
            m_fixture.markPushed(*project); // pushed, and missing from every reply: left alone
            due.append(uuidText(project->id()));
        }
        // 31 days by this device's clock, 29 by the server's.
        MeetingProject *recent = binned(31, false);
        m_fixture.markPushed(*recent);

        reconcile(coordinator);
        const QList<test::RecordedRequest> requests = m_fixture.server->requests("POST", u"/v1/sync/fetch"_s);
        QCOMPARE(requests.size(), 3);
        QStringList asked;
        QList<qsizetype> sizes;
        for (const test::RecordedRequest &request : requests) {
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
            const QJsonArray refs = request.json().toObject().value(u"items"_s).toArray();
            sizes.append(refs.size());
            for (const QJsonValue &ref : refs) {
                QCOMPARE(ref.toObject().value(u"kind"_s).toString(), u"recording"_s);
                asked.append(ref.toObject().value(u"id"_s).toString());
            }
        }
        QCOMPARE(sizes, (QList<qsizetype>{10, 10, 5}));
        QCOMPARE(asked, due);
        QVERIFY(!asked.contains(uuidText(recent->id())));
        // The 25 due ones and the recent one are still there, as no reply mentioned them.
        QCOMPARE(m_fixture.store->fetchProjects()->size(), 26);
        QVERIFY(PendingDelete::load(test::BinFixture::kUser).isEmpty());
    }

    // The server's copy is binned 31 days by its own clock and nothing changed here since the
    // push, so the purge goes ahead. It leaves a pending delete marked automatic and moves the
    // audio to the hold.
    void confirmedPurge()
    {
        ProcessingCoordinator coordinator;
        MeetingProject *project = binned(31);
        m_fixture.markPushed(*project);
        const QUuid id = project->id();
        serverItem(*project, u"2026-04-01T12:00:00.700Z"_s, 31, false);

        reconcile(coordinator);
        const auto pending = PendingDelete::load(test::BinFixture::kUser);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.value(uuidText(id)).automatic, true);
        // The pending delete takes its time from the item's modified_at, in whole seconds:
        // 12:00:00.700 becomes 12:00:01, where cutting off the fraction would give 12:00:00.
        QCOMPARE(syncPayloadDateText(pending.value(uuidText(id)).at), u"2026-04-01T12:00:01Z"_s);
        // The text above could hide a fraction, so this checks that the stored value itself is a
        // whole second.
        QCOMPARE(pending.value(uuidText(id)).at.timeIntervalSince1970(),
                 std::floor(pending.value(uuidText(id)).at.timeIntervalSince1970()));
        QVERIFY(!m_fixture.reopened()->project(id));
        QVERIFY(QFileInfo::exists(AudioHold::holdFolder(id) + u"/recording/part-1.caf"_s));
        QVERIFY(!QFileInfo::exists(RecordingStore::folderPath(id)));
        QCOMPARE(AudioHold::info(id)->state, AudioHold::State::held);
    }

    void staysInTheBin_data()
    {
        QTest::addColumn<QString>("serverCase");
        QTest::newRow("changed here since the last push") << u"changed"_s;
        QTest::newRow("server copy live") << u"live"_s;
        QTest::newRow("server item a tombstone") << u"tombstone"_s;
        QTest::newRow("server copy binned 29 days") << u"recent"_s;
        QTest::newRow("item without modification time") << u"undated"_s;
        QTest::newRow("payload that does not decode") << u"undecodable"_s;
        QTest::newRow("item id not in canonical form") << u"braced id"_s;
    }
    // Starts from the setup that confirmedPurge shows being purged and spoils one thing per row.
    // Whatever the row, the recording must keep its place in the bin and its audio, with no
    // pending delete.
    void staysInTheBin()
    {
        QFETCH(QString, serverCase);
        ProcessingCoordinator coordinator;
        MeetingProject *project = binned(31);
        m_fixture.markPushed(*project);
        const QUuid id = project->id();
        // An empty text makes serverItem leave modified_at out altogether.
        const QString modified = serverCase == u"undated"_s ? QString() : u"2026-04-01T12:00:00Z"_s;
        // 29 days falls short of the 30-day window although this device's own bin date is 31 days
        // back, so the server's copy has the last word.
        serverItem(*project, modified, serverCase == u"recent"_s ? 29 : 31, serverCase == u"tombstone"_s);
        // A reference into m_items, so the edits below change what the route will send.
        QJsonObject &item = m_items[uuidText(id)];
        if (serverCase == u"live"_s) {
            QJsonObject data = item.value(u"data"_s).toObject();
            data.remove(u"deletedAt"_s);
            item.insert(u"data"_s, data);
        } else if (serverCase == u"undecodable"_s) {
            QJsonObject data = item.value(u"data"_s).toObject();
            // The payload needs searchText to decode; without it the reply cannot confirm
            // anything.
            data.remove(u"searchText"_s);
            item.insert(u"data"_s, data);
        } else if (serverCase == u"braced id"_s) {
            // Only the id inside the item gets braces. The key in m_items stays as it was, so the
            // route still finds the item and sends it with the odd id.
            item.insert(u"id"_s, QString(u"{"_s + uuidText(id) + u"}"_s));
        } else if (serverCase == u"changed"_s) {
            // Changed and saved after both markPushed and serverItem, so the recording no longer
            // matches what was pushed.
            project->setTitle(u"Renamed after the push"_s);
            QVERIFY(m_fixture.store->save());
        }

        reconcile(coordinator);
        QVERIFY(m_fixture.reopened()->project(id));
        QVERIFY(m_fixture.store->project(id)->deletedAt());
        QVERIFY(PendingDelete::load(test::BinFixture::kUser).isEmpty());
        QVERIFY(QFileInfo::exists(RecordingStore::folderPath(id) + u"/part-1.caf"_s));
    }

    // Both recordings are due and absent from the reply; the push mark alone decides. Without it
    // the recording is erased with its files, with it the recording stays.
    void neverPushedIsErased()
    {
        ProcessingCoordinator coordinator;
        MeetingProject *neverPushed = binned(31);
        MeetingProject *pushedMissing = binned(31);
        m_fixture.markPushed(*pushedMissing);
        const QUuid id = neverPushed->id();
        const QString folder = RecordingStore::folderPath(id);
        const QString source = test::BinFixture::sourcePath(*neverPushed);

        reconcile(coordinator);
        QVERIFY(!m_fixture.reopened()->project(id));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), pelko::test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(source), pelko::test::kHangLimitMs);
        QVERIFY(!AudioHold::info(id));
        QVERIFY(PendingDelete::load(test::BinFixture::kUser).isEmpty());
        // Pushed before and missing from the reply: not this run's to decide.
        QVERIFY(m_fixture.reopened()->project(pushedMissing->id()));
    }

    // Twelve recordings need two batches. The first gets a 500, so the second is never sent and
    // nothing is erased, since a failed request says nothing about what the server has.
    void failedRequestEndsTheRun()
    {
        ProcessingCoordinator coordinator;
        for (int i = 0; i < 12; ++i)
            binned(31); // never pushed: each would be erased
        // Takes the place of the route that init set up.
        m_fixture.server->route("POST", u"/v1/sync/fetch"_s, test::FakeResponse::json(500, QJsonObject{}));
        reconcile(coordinator);
        QCOMPARE(m_fixture.server->requests().size(), 1);
        QCOMPARE(m_fixture.store->fetchProjects()->size(), 12);
    }

private:
    // A recording binned `days` ago on the server's clock (or on this device's, which runs ahead of it).
    MeetingProject *binned(double days, bool byServerClock = true)
    {
        using namespace tst_bin_reconciliation_detail;
        // Has to come before serverNow() is dereferenced below, as there is no value until an
        // offset is known.
        m_fixture.learnServerClock(kServerOffset);
        MeetingProject *project = m_fixture.addRecording();
        // With the server two days behind, binned(31) is 31 days on its clock, while binned(31,
        // false) is 31 days here and 29 there.
        const Date reference = byServerClock ? *ProcessingCoordinator::serverNow() : m_fixture.clock->now();
        project->setDeletedAt(reference.addingTimeInterval(-days * kDay));
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // returning a pointer; the lambda gives it a void function to leave.
        [&] { QVERIFY(m_fixture.store->save()); }();
        return project;
    }

    // The server's copy of the project, binned `days` ago on its clock.
    void serverItem(const MeetingProject &project, const QString &modifiedAt, double days, bool tombstone)
    {
        // Built from the project and then given its own bin date, so the server's copy can differ
        // from the local one in age. It needs a known server time, so binned() has to run first.
        RecordingPayload payload(project, false);
        payload.deletedAt = ProcessingCoordinator::serverNow()->addingTimeInterval(
            -days * tst_bin_reconciliation_detail::kDay);
        QJsonObject item{{u"kind"_s, u"recording"_s}, {u"id"_s, uuidText(project.id())}, {u"rev"_s, 7},
                         {u"deleted"_s, tombstone}, {u"data"_s, tst_bin_reconciliation_detail::payloadJson(payload)}};
        if (!modifiedAt.isEmpty())
            item.insert(u"modified_at"_s, modifiedAt);
        m_items.insert(uuidText(project.id()), item);
    }

    void reconcile(ProcessingCoordinator &coordinator)
    {
        bool done = false;
        // Coordinator, store and flag are parameters and not captures: the lambda is a temporary
        // that dies at the end of this statement, while the coroutine keeps its parameters for as
        // long as it runs.
        auto run = [](ProcessingCoordinator &coordinator, LibraryStore &store, bool &done) -> QCoro::Task<> {
            co_await coordinator.reconcileBin(store);
            done = true;
        }(coordinator, *m_fixture.store, done);
        // Polling runs the event loop, which the requests and replies need in order to make
        // progress.
        QTRY_VERIFY_WITH_TIMEOUT(done, pelko::test::kHangLimitMs);
    }

    test::BinFixture m_fixture;
    // Keyed by uuidText of the recording, the same form in which the requests carry their ids.
    QHash<QString, QJsonObject> m_items;
};

PELKO_TEST(BinReconciliationTest)
#include "tst_bin_reconciliation.moc"
