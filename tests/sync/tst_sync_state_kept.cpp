// A sync state that cannot be written (a full disk, an account folder that is a file): the file keeps its last good
// content, the engine goes on from the state it holds in memory (no second full pull, no upload of what the server
// already has), it says so, and once the state can be written again it is, and the notice goes.
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "support/private_disk.h"
#include "support/test_registry.h"
#include "sync/sync_run.h"
#include "sync_pull_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStorageInfo>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_state_kept_detail {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes every byte left on the disk of `path`, in ever smaller writes, so that no file can grow any more.
void fillDisk(const QString &path)
{
    QFile filler(path);
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(65536), qsizetype(4096), qsizetype(1)}) {
        const QByteArray block(size, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
}

} // namespace tst_sync_state_kept_detail

class SyncStateKeptTest : public QObject
{
    Q_OBJECT
    test::SyncPullFixture f;

    QStringList puts() const
    {
        QStringList keys;
        for (const test::RecordedRequest &request : f.server->requests()) {
            if (request.method == "PUT")
                keys.append(request.path.mid(u"/v1/sync/items/"_s.size()));
        }
        return keys;
    }
    // The cursors the run asked the change feed from.
    QList<qint64> asked() const
    {
        QList<qint64> cursors;
        for (const test::RecordedRequest &request : f.server->requests("GET", u"/v1/sync/changes"_s))
            cursors.append(request.query.queryItemValue(u"since"_s).toLongLong());
        return cursors;
    }
    void syncDirty()
    {
        f.engine->setLocalDirty(true);
        f.server->clearRequests();
        f.sync();
    }
    void edit(MeetingProject &project, const QString &title)
    {
        project.setTitle(title);
        QVERIFY(f.store->save());
        f.engine->noteContextSave(
            LibrarySave{f.store.get(), {}, {RecordIdentity{RecordIdentity::Kind::project, project.id()}}}, *f.store,
            false);
    }

private Q_SLOTS:
    void init() { QVERIFY(f.setUpRuns()); }
    void cleanup()
    {
        LibraryContainer::resetForTesting();
        f.tearDownRuns();
    }

    // The disk (a real one of 30 MB holding the library, the account folder and so the state file) fills up after
    // an edit here; the run that uploads the edit cannot write its state.
    void aStateThatCannotBeWrittenIsKeptInMemoryAndTheFileStaysWhole()
    {
        if (!test::onPrivateDisk(30))
            return;
        const QString statePath = *SyncStateFile::path(f.userID);
        QVERIFY(QStorageInfo(statePath.section(u'/', 0, -2)).bytesTotal() <= 32 * 1024 * 1024);
        // Something on the server already, so that the first run's cursor moves on from the start.
        f.service->store(u"widget"_s, u"1"_s, QJsonObject());
        auto made = std::make_unique<MeetingProject>(u"Enzymes"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        MeetingProject *project = f.store->insert(std::move(made));
        QVERIFY(f.store->save());
        const QString key = u"recording/"_s + f.upper(project->id());
        syncDirty();
        QCOMPARE(puts(), QStringList{key});
        const QByteArray written = tst_sync_state_kept_detail::fileBytes(statePath);
        QVERIFY(!written.isEmpty());

        edit(*project, u"Enzymes, edited"_s);
        const QString filler = f.dataFolder->filePath(u"filler.bin"_s);
        tst_sync_state_kept_detail::fillDisk(filler);
        syncDirty();
        QCOMPARE(puts(), QStringList{key});
        QCOMPARE(asked().size(), 1);
        const qint64 cursor = asked().first();
        QVERIFY(cursor > 0);
        // The file still holds the last state written whole.
        QCOMPARE(tst_sync_state_kept_detail::fileBytes(statePath), written);
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::stateUnwrittenText()));

        // The next run goes on from where the last one got: no index, no pull from the start, the edit the server
        // has is not sent again.
        syncDirty();
        QCOMPARE(f.requestCount("GET", u"/v1/sync/index"_s), 0);
        QVERIFY(!asked().isEmpty());
        QVERIFY2(asked().first() > cursor, qPrintable(u"asked from %1"_s.arg(asked().first())));
        QVERIFY2(puts().isEmpty(), qPrintable(puts().join(u", "_s)));
        QCOMPARE(tst_sync_state_kept_detail::fileBytes(statePath), written);
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::stateUnwrittenText()));

        // Room again: the state the engine held is written, and the notice goes.
        QVERIFY(QFile::remove(filler));
        syncDirty();
        QVERIFY(puts().isEmpty());
        QCOMPARE(f.engine->lastError(), std::nullopt);
        const SyncStateFile saved = f.savedState();
        QVERIFY(saved.since > cursor);
        QVERIFY(saved.hashes.contains(key));
        // Read from the file now, it still knows the edit as sent.
        syncDirty();
        QVERIFY(puts().isEmpty());
    }

    // The account folder is a file from the start: no state can be read or written. The first run pulls everything
    // and sends the recording made here; the next ones go on from there.
    void anAccountFolderThatIsAFileDoesNotMakeEveryRunPullAndSendAgain()
    {
        const QString accountFolder = SyncStateFile::path(f.userID)->section(u'/', 0, -2);
        QVERIFY(QDir(accountFolder).removeRecursively());
        QFile file(accountFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.service->store(u"widget"_s, u"1"_s, QJsonObject());
        auto made = std::make_unique<MeetingProject>(u"Enzymes"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        const QString key = u"recording/"_s + f.upper(f.store->insert(std::move(made))->id());
        QVERIFY(f.store->save());

        syncDirty();
        QCOMPARE(f.requestCount("GET", u"/v1/sync/index"_s), 1);
        QCOMPARE(puts(), QStringList{key});
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::stateUnwrittenText()));
        for (int run = 0; run < 2; ++run) {
            syncDirty();
            QCOMPARE(f.requestCount("GET", u"/v1/sync/index"_s), 0);
            QVERIFY(!asked().isEmpty());
            QVERIFY2(asked().first() > 0, "the feed was asked from its start again");
            QVERIFY2(puts().isEmpty(), qPrintable(puts().join(u", "_s)));
            QCOMPARE(f.engine->lastError(), std::optional(SyncRun::stateUnwrittenText()));
        }
        QVERIFY(QFile::remove(accountFolder));
    }
};

PELKO_TEST(SyncStateKeptTest)

#include "tst_sync_state_kept.moc"
