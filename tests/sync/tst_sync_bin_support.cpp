// What the bin takes from the sync layer: the wait for a sync run, the recording payload's stored form and
// fingerprint, the server clock and the fetch call, pending deletes and restore marks, and the audio hold.
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "library/file_store.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutexLocker>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_sync_bin_support_detail {

// Callers drop the returned task: a QCoro coroutine starts running at the call and carries on
// after its Task object is gone, so done flips whenever the wait ends. Both references must
// outlive it.
QCoro::Task<> awaitSync(SyncEngine &engine, bool &done)
{
    co_await engine.syncNowAndWait(8s);
    done = true;
}

// base is taken by value because the coroutine outlives the call. page stays empty when the reply
// holds no value while done is set either way, so the test can tell a failed fetch from one still
// under way.
QCoro::Task<> fetch(QUrl base, bool &done, std::optional<SyncAPI::FetchPage> &page)
{
    const QStringList ids{u"A"_s, u"B"_s};
    auto fetching = SyncAPI(base.toString()).fetch(u"tok"_s, u"recording"_s, ids);
    auto reply = co_await std::move(fetching);
    if (reply.value)
        page = *reply.value;
    done = true;
}

// Parent folders are created first, so a caller may name a file in a folder that does not exist
// yet. A failing QVERIFY returns from this helper only; the calling test runs on, already marked
// as failed.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bytes");
}

} // namespace tst_sync_bin_support_detail

class SyncBinSupportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Time moves only through advance(), so sleeps end at exact instants. New settings and a
        // reset server clock keep one data row from seeing what the row before it left.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        Settings::setStandard(std::make_shared<Settings>());
        SyncAPI::clock().reset();
    }
    void cleanup()
    {
        // Sleeps still pending, such as the 30 s run that outlives its 8 s wait, come due here
        // while the manual clock is still the shared one.
        m_clock->advance(1h);
        SyncAPI::clock().reset();
        Clock::setShared(nullptr);
    }

    void syncNowAndWait_data()
    {
        QTest::addColumn<int>("runSeconds");
        QTest::addColumn<int>("waitedSeconds");
        // The expected wait is the shorter of the run and the 8 s limit in awaitSync: 3 s for a 3
        // s run, 8 s for a 30 s run.
        QTest::newRow("run ends first") << 3 << 3;
        QTest::newRow("time runs out first") << 30 << 8;
    }
    void syncNowAndWait()
    {
        QFETCH(int, runSeconds);
        QFETCH(int, waitedSeconds);
        SyncEngine engine;
        int runs = 0;
        engine.setRunner([&runs, runSeconds]() -> QCoro::Task<> {
            ++runs;
            co_await Clock::shared().sleep(std::chrono::seconds(runSeconds));
        });
        bool done = false;
        tst_sync_bin_support_detail::awaitSync(engine, done);
        // The run has already begun before the clock moves at all: the request starts it within
        // the call.
        QCOMPARE(runs, 1);
        QVERIFY(engine.isLocalDirty());
        // Stopping 1 ms short pins the end exactly: at 2.999 s (or 7.999 s) the wait still holds,
        // and the next millisecond ends it.
        m_clock->advance(std::chrono::seconds(waitedSeconds) - 1ms);
        QVERIFY(!done);
        m_clock->advance(1ms);
        QVERIFY(done);
    }

    void syncNowAndWaitWithoutRunner()
    {
        SyncEngine engine;
        bool done = false;
        tst_sync_bin_support_detail::awaitSync(engine, done);
        // True without any clock advance: with no runner set the wait finishes inside the call.
        QVERIFY(done);
    }

    void payloadFormAndFingerprint()
    {
        MeetingProject project(u"Bio / 101"_s, SourceKind::recording);
        project.setCreatedAt(Date::fromUnixSeconds(1704164645.678)); // 2024-01-02T03:04:05.678Z
        project.setTranscriptData(QByteArray("[1]"));
        project.setStoredFileName(u"A.m4a"_s);
        const RecordingPayload payload(project, false);
        // These bytes, taken while the title is still "Bio / 101", also serve as the valid base
        // for the damaged payloads at the end.
        const QByteArray encoded = *encodeSyncPayload(JsonValue(payload.toJson()));
        QVERIFY(encoded.contains(R"("createdAt":"2024-01-02T03:04:05Z")"));
        QVERIFY(encoded.contains(R"("title":"Bio \/ 101")"));
        // The transcript's three raw bytes [1] travel as base64, which makes WzFd.
        QVERIFY(encoded.contains(R"("transcript":"WzFd")"));
        // The quote after summary restricts the search to a name that ends there; a longer key
        // merely beginning with it would not match.
        QVERIFY(!encoded.contains("summary\"") && !encoded.contains("local") && !encoded.contains("storedFileName"));
        const QStringList keys = QJsonDocument::fromJson(encoded).object().keys();
        // QJsonObject sorts its keys by itself, so keys() cannot show the order sent; the
        // positions in the encoded bytes do.
        QVERIFY(encoded.indexOf("\"createdAt\"") < encoded.indexOf("\"durationSeconds\""));
        QVERIFY(encoded.indexOf("\"updatedAt\"") < encoded.indexOf("\"v\""));
        QCOMPARE(keys.size(), 16);

        // Device-local fields and fractions of a second leave the fingerprint alone; a synced field does not.
        const QString fingerprint = *contentHashOfRecording(payload);
        QCOMPARE(fingerprint.size(), 64);
        // With true the payload carries the local group, stored file name included, and still
        // gives the same fingerprint.
        QCOMPARE(*contentHashOfRecording(RecordingPayload(project, true)), fingerprint);
        project.setProgress(0.5);
        // .001 and the earlier .678 lie in the same second, 1704164645, so both are written as the
        // same text.
        project.setCreatedAt(Date::fromUnixSeconds(1704164645.001));
        QCOMPARE(*contentHashOfRecording(RecordingPayload(project, false)), fingerprint);
        project.setTitle(u"Bio 102"_s);
        QVERIFY(*contentHashOfRecording(RecordingPayload(project, false)) != fingerprint);

        // Read back, with and without the local group; a required key missing or a bad blob spoils it all.
        const std::optional<RecordingPayload> read =
            RecordingPayload::fromJson(*encodeSyncPayload(JsonValue(RecordingPayload(project, true).toJson())));
        QVERIFY(read);
        QCOMPARE(read->title, u"Bio 102"_s);
        QCOMPARE(read->transcript, std::optional(QByteArray("[1]")));
        QCOMPARE(read->local->storedFileName, std::optional(u"A.m4a"_s));
        // The .001 set above is gone: the date went through whole-second text.
        QCOMPARE(read->createdAt.timeIntervalSince1970(), 1704164645.0);
        // The object is rebuilt from the valid bytes before each case, so every failure has a
        // single cause.
        QJsonObject broken = QJsonDocument::fromJson(encoded).object();
        broken.remove(u"searchText"_s);
        QVERIFY(!RecordingPayload::fromJson(QJsonDocument(broken).toJson()));
        broken = QJsonDocument::fromJson(encoded).object();
        broken.insert(u"transcript"_s, u"not base64!"_s);
        QVERIFY(!RecordingPayload::fromJson(QJsonDocument(broken).toJson()));
        broken = QJsonDocument::fromJson(encoded).object();
        // A null here counts as absent and the payload still decodes, unlike the missing
        // searchText or the malformed blob.
        broken.insert(u"deletedAt"_s, QJsonValue());
        QVERIFY(!RecordingPayload::fromJson(QJsonDocument(broken).toJson())->deletedAt);
    }

    void serverClock_data()
    {
        QTest::addColumn<double>("ahead");
        QTest::addColumn<double>("offset");
        // An offset of 3 s is treated as none, while 10 s is taken in full, not reduced by the
        // tolerance. A server behind this device gives a negative offset.
        QTest::newRow("within the tolerance") << 3.0 << 0.0;
        QTest::newRow("ahead") << 10.0 << 10.0;
        QTest::newRow("behind") << -3600.0 << -3600.0;
    }
    void serverClock()
    {
        QFETCH(double, ahead);
        QFETCH(double, offset);
        test::FakeServer server;
        QVERIFY(server.start());
        // The HTTP date names days and months in English, so the C locale formats it whatever the
        // machine's own locale. The header has no place for fractions of a second.
        const QDateTime serverTime = m_clock->now().addingTimeInterval(ahead).toDateTime();
        const QByteArray date =
            QLocale::c().toString(serverTime.toUTC(), u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1() + " GMT";
        const QJsonObject item{{u"kind"_s, u"recording"_s}, {u"id"_s, u"A"_s}, {u"rev"_s, 3},
                               {u"modified_at"_s, u"2026-04-01T12:00:00.700Z"_s}, {u"data"_s, QJsonValue()}};
        server.route("POST", u"/v1/sync/fetch"_s,
                     test::FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray{item}}})
                         .withHeader("Date", date));

        QVERIFY(!SyncAPI::clock().serverNow());
        bool done = false;
        std::optional<SyncAPI::FetchPage> page;
        tst_sync_bin_support_detail::fetch(server.baseUrl(), done, page);
        // The request goes through a real local server and needs the event loop. The manual clock
        // stands still meanwhile, so no travel time enters the offset.
        QTRY_VERIFY(done);
        QVERIFY(page);
        QCOMPARE(page->items.size(), 1);
        // The item's null data reads as no data, and its modified_at keeps the .7 that a payload's
        // own dates lose when written.
        QVERIFY(!page->items.first().data);
        QCOMPARE(page->items.first().modifiedAt->timeIntervalSince1970(), 1775044800.7);
        // Both ids were sent, although the server answered with one item.
        QCOMPARE(server.requests().first().json().toObject().value(u"items"_s).toArray().size(), 2);
        QVERIFY(SyncAPI::clock().isKnown());
        QCOMPARE(SyncAPI::clock().offset(), offset);
        QCOMPARE(SyncAPI::clock().serverNow(), std::optional(m_clock->now().addingTimeInterval(offset)));

        // An unreadable date is ignored: the offset learned before stays instead of falling back
        // to zero.
        SyncAPI::clock().recordServerDate("not a date", m_clock->now(), m_clock->now());
        QCOMPARE(SyncAPI::clock().offset(), offset);
    }

    void pendingDeletesAndRestoreMarks()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        PendingDelete::mark({a}, u"U1"_s, Date::fromReferenceSeconds(100), false);
        PendingDelete::mark({b}, u"U1"_s, Date::fromReferenceSeconds(200), true);
        QCOMPARE(PendingDelete::load(u"U1"_s).value(uuidText(a)),
                 (PendingDelete::Entry{Date::fromReferenceSeconds(100), false}));
        QCOMPARE(PendingDelete::load(u"U1"_s).value(uuidText(b)).automatic, true);
        // Pending deletes are kept per user, whereas the restore marks below are set and read by
        // record id alone.
        QVERIFY(PendingDelete::load(u"U2"_s).isEmpty());

        PendingDelete::markRestored({a});
        // The mark of a is now exactly 60 days old, so the limit itself already counts as expired;
        // the mark of b is made at the current time and stays.
        m_clock->advance(std::chrono::hours(24 * 60));
        PendingDelete::markRestored({b}); // drops marks 60 days old
        QVERIFY(!PendingDelete::restoredAt(a));
        QCOMPARE(PendingDelete::restoredAt(b), std::optional(m_clock->now()));
        PendingDelete::clearRestoreMark(b);
        QVERIFY(!PendingDelete::restoredAt(b));
    }

    void audioHold()
    {
        using namespace tst_sync_bin_support_detail;
        const QUuid id = QUuid::createUuid();
        // The recording is a whole folder and the source a single file; each gets its own place
        // under the hold folder.
        const QString recording = FileStore::recordingFolder(id);
        const QString source = appSupportFolder() + u"/Sources/"_s + uuidText(id) + u".m4a"_s;
        writeFile(recording + u"/part-1.caf"_s);
        writeFile(source);

        AudioHold::Info info;
        info.at = Date::fromReferenceSeconds(5);
        info.local = RecordingPayload::LocalFields{.storedFileName = u"x.m4a"_s, .progress = 1.0};
        {
            // The caller takes the lock, here around both the move and the stored info, and the
            // block ends before the results are read.
            QMutexLocker locker(&AudioHold::lock());
            AudioHold::hold(id, recording, source, info);
            AudioHold::setInfo(id, info);
        }
        const QString held = AudioHold::holdFolder(id);
        QVERIFY(QFileInfo::exists(held + u"/recording/part-1.caf"_s));
        QVERIFY(QFileInfo::exists(held + u"/source/"_s + QFileInfo(source).fileName()));
        QVERIFY(!QFileInfo::exists(recording));
        // Both parts were moved, so neither is flagged as left behind.
        QVERIFY(!info.leftRecording && !info.leftSource);
        const std::optional<AudioHold::Info> stored = AudioHold::info(id);
        QCOMPARE(stored->at, info.at);
        QCOMPARE(stored->local->storedFileName, std::optional(u"x.m4a"_s));

        // Held again: earlier files keep their names, the new ones take the next free one.
        writeFile(recording + u"/part-2.caf"_s);
        {
            QMutexLocker locker(&AudioHold::lock());
            // The name recording is already taken in the hold folder, so the second folder lands
            // in recording-2 and part-1.caf is not overwritten. No source is passed this time.
            AudioHold::hold(id, recording, std::nullopt, info);
        }
        QVERIFY(QFileInfo::exists(held + u"/recording-2/part-2.caf"_s));

        // Nothing to hold: no empty hold folder stays behind.
        const QUuid empty = QUuid::createUuid();
        {
            QMutexLocker locker(&AudioHold::lock());
            AudioHold::hold(empty, FileStore::recordingFolder(empty), std::nullopt, info);
        }
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(empty)));
    }

private:
    // The test keeps its own handle to advance the clock that the code under test reaches through
    // Clock::shared().
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(SyncBinSupportTest)
#include "tst_sync_bin_support.moc"
