// The edited summary of a recording changed on two devices before either synced: the rules of the merge against
// the version both started from, and whole runs of two devices of one user against the stateful sync service, in
// either order of coming online.
#include "core/app_paths.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/document/doc_block.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/synced_summary.h"
#include "sync_pull_fixture.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_summary_merge_detail {

// Makes one block with a single run for each text, so a list of strings and a document map onto
// each other one to one.
SummaryDocument document(const QStringList &paragraphs)
{
    SummaryDocument made;
    for (const QString &text : paragraphs) {
        DocBlock block;
        block.runs = {DocRun{text}};
        made.blocks.push_back(block);
    }
    return made;
}

// An empty list stands for no summary at all, not for an encoded document without blocks. The
// merge rows use it for a missing base and for a side that was never edited.
std::optional<QByteArray> bytes(const QStringList &paragraphs)
{
    if (paragraphs.isEmpty())
        return std::nullopt;
    return document(paragraphs).encoded();
}

// Absent and undecodable data both give an empty list, so a comparison with expected paragraphs
// fails on either.
QStringList paragraphs(const std::optional<QByteArray> &data)
{
    QStringList texts;
    if (const std::optional<SummaryDocument> read = data ? SummaryDocument::decode(*data) : std::nullopt) {
        for (const DocBlock &block : read->blocks)
            texts.append(block.plainText());
    }
    return texts;
}

// Another device of the user: a data folder (state file, bases, review file), a library and an engine of its own.
struct OtherDevice {
    // Members are destroyed in reverse order: the engine goes first, then the store, and only then
    // the folder that holds the store's database. Keep the folders declared ahead of the store,
    // which also needs its folder when it is opened.
    QTemporaryDir home;
    QTemporaryDir libraryFolder;
    std::unique_ptr<LibraryStore> store = std::move(*LibraryStore::open(libraryFolder.filePath(u"library.sqlite"_s)));
    std::unique_ptr<SyncEngine> engine = std::make_unique<SyncEngine>();

    OtherDevice()
    {
        store->setAutosaveEnabled(false);
        engine->setRunBody(&SyncRun::pullAndPush);
    }
};

} // namespace tst_sync_summary_merge_detail

// The fixture plays device A and OtherDevice plays device B. Both live in one process and talk to
// one server, so whatever is global to the process has to be switched for each run.
class SyncSummaryMergeTest : public QObject
{
    Q_OBJECT
    test::SyncPullFixture f;

    // One run of a device's engine on its library, with that device's data folder.
    void runOn(const QString &home, SyncEngine &engine, LibraryStore &library)
    {
        // The process has a single data folder, found through this variable. The variable is set
        // first, then the remembered folder is dropped, and only then are the stores loaded, or
        // they would read the other device's files.
        qputenv("XDG_DATA_HOME", home.toUtf8());
        resetAppSupportFolderForTesting();
        f.loadStores();
        engine.setLocalDirty(true);
        QCoro::Task<> running = engine.syncNow(*f.account, library);
        // Spins the event loop until the coroutine has finished. `running` must stay in scope
        // until then, as it owns the run.
        QTRY_VERIFY_WITH_TIMEOUT(running.isReady(), test::kHangLimitMs);
        // Goes back to the fixture's folder, so that code after the run, tear-down included, works
        // on device A's files again.
        qputenv("XDG_DATA_HOME", f.dataFolder->path().toUtf8());
        resetAppSupportFolderForTesting();
    }
    // The summary as the user's edit leaves it: the record changed, saved and told to the engine.
    static void editSummary(LibraryStore &library, SyncEngine &engine, const QUuid &id, const QStringList &paragraphs)
    {
        MeetingProject *project = library.project(id);
        QVERIFY(project);
        project->setSummaryDocument(tst_sync_summary_merge_detail::document(paragraphs));
        // The time comes from the clock that the test advances between the edits, and that makes
        // one edit the later one in the merge.
        project->setUpdatedAt(Clock::shared().now());
        QVERIFY(library.save());
        // The engine is told which record the save touched, so that the next run knows of the
        // edit.
        engine.noteContextSave(LibrarySave{&library, {}, {RecordIdentity{RecordIdentity::Kind::project, id}}},
                               library, false);
    }
    QStringList onServer(const QUuid &id) const
    {
        // A missing item, one without data and an unreadable payload all give an empty list, which
        // cannot match the expected paragraphs.
        const std::optional<test::FakeSyncService::Stored> stored = f.service->item(u"recording"_s, f.upper(id));
        if (!stored || !stored->data)
            return {};
        // RecordingPayload reads bytes, so the stored object is written out as JSON again first.
        const std::optional<RecordingPayload> payload =
            RecordingPayload::fromJson(QJsonDocument(stored->data->toObject()).toJson(QJsonDocument::Compact));
        return payload ? tst_sync_summary_merge_detail::paragraphs(payload->summaryDoc) : QStringList();
    }

private Q_SLOTS:
    void init() { QVERIFY(f.setUpRuns()); }
    void cleanup()
    {
        LibraryContainer::resetForTesting();
        f.tearDownRuns();
    }

    void theMergeRules_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<bool>("localLater");
        QTest::addColumn<QStringList>("kept");
        const QStringList base{u"Enzymes are proteins."_s, u"They lower the activation energy."_s,
                               u"They are not used up."_s};
        const QStringList localFirst{u"Enzymes are proteins that fold."_s, base[1], base[2]};
        const QStringList remoteLast{base[0], base[1], u"They are not used up, and work again."_s};
        // The flag names the unedited side as the later one, here and in the next row. An edit
        // made on one side alone wins whatever the times say.
        QTest::newRow("only here") << base << localFirst << base << false << localFirst;
        QTest::newRow("only there") << base << base << remoteLast << true << remoteLast;
        // The first paragraph comes from here and the last from there. As the two edits do not
        // touch the same paragraph, the next two rows expect this result for either order in time.
        const QStringList both{localFirst[0], base[1], remoteLast[2]};
        QTest::newRow("other paragraphs, there later") << base << localFirst << remoteLast << false << both;
        QTest::newRow("other paragraphs, here later") << base << localFirst << remoteLast << true << both;
        // One paragraph both rewrote: the later reads in its place, what the earlier added follows it.
        const QStringList here{u"Enzymes are proteins made of amino acids."_s, base[1], base[2]};
        const QStringList there{u"Enzymes are proteins that speed reactions up."_s, base[1], base[2]};
        // Both sides extend "Enzymes are proteins." The later text stands whole in its place, and
        // of the earlier one only the added words "made of amino acids." follow, as a paragraph of
        // their own ahead of base[1].
        QTest::newRow("one paragraph, there later")
            << base << here << there << false
            << QStringList{there[0], u"made of amino acids."_s, base[1], base[2]};
        QTest::newRow("one paragraph, here later")
            << base << here << there << true << QStringList{here[0], u"that speed reactions up."_s, base[1], base[2]};
        // Without a base nothing can be recognised as old text, so both sides are kept whole.
        QTest::newRow("no base: the later first, then the earlier's own")
            << QStringList() << QStringList{u"Cells divide."_s} << QStringList{u"Mitosis has four phases."_s} << true
            << QStringList{u"Cells divide."_s, u"Mitosis has four phases."_s};
        QTest::newRow("one side never edited") << QStringList() << QStringList() << remoteLast << false << remoteLast;
    }
    void theMergeRules()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, local);
        QFETCH(QStringList, remote);
        QFETCH(bool, localLater);
        QFETCH(QStringList, kept);
        using namespace tst_sync_summary_merge_detail;
        // The arguments are the local, the remote and the base version, in that order. Swapping
        // the first two would also turn round the meaning of localLater.
        const std::optional<QByteArray> merged =
            mergeSyncedSummary(bytes(local), bytes(remote), bytes(base), localLater);
        QCOMPARE(paragraphs(merged), kept);
    }

    // Device A and device B both hold the recording with its edited summary; each edits it before either syncs
    // again (B a minute after A), then they come online in the row's order, and each syncs once more.
    void twoDevicesEditingTheSummaryOfflineKeepBothEdits_data()
    {
        QTest::addColumn<bool>("laterFirst");
        QTest::addColumn<bool>("sameParagraph");
        QTest::newRow("other paragraphs, the earlier edit online first") << false << false;
        QTest::newRow("other paragraphs, the later edit online first") << true << false;
        QTest::newRow("one paragraph, the earlier edit online first") << false << true;
        QTest::newRow("one paragraph, the later edit online first") << true << true;
    }
    void twoDevicesEditingTheSummaryOfflineKeepBothEdits()
    {
        QFETCH(bool, laterFirst);
        QFETCH(bool, sameParagraph);
        using namespace tst_sync_summary_merge_detail;
        OtherDevice b;
        const auto runA = [&] { runOn(f.dataFolder->path(), *f.engine, *f.store); };
        const auto runB = [&] { runOn(b.home.path(), *b.engine, *b.store); };

        const QStringList base{u"Enzymes are proteins."_s, u"They lower the activation energy."_s,
                               u"They are not used up."_s};
        auto made = std::make_unique<MeetingProject>(u"Enzymes"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        made->setSummaryDocument(document(base));
        const QUuid id = f.store->insert(std::move(made))->id();
        QVERIFY(f.store->save());
        // A's run uploads the recording and B's first run pulls it. From here both devices hold
        // the same version, the base that the later merge compares with.
        runA();
        runB();
        QCOMPARE(paragraphs(b.store->project(id)->summaryDocData()), base);
        // Sets the edits apart in time from the version both started with. The further steps below
        // put B's edit a minute after A's.
        f.clock->advance(std::chrono::seconds(60));

        const QStringList onA{u"Enzymes are proteins made of amino acids."_s, base[1], base[2]};
        const QStringList onB = sameParagraph
                                    ? QStringList{u"Enzymes are proteins that speed reactions up."_s, base[1], base[2]}
                                    : QStringList{base[0], base[1], u"They are not used up, and work again."_s};
        editSummary(*f.store, *f.engine, id, onA);
        f.clock->advance(std::chrono::seconds(60));
        editSummary(*b.store, *b.engine, id, onB);
        f.clock->advance(std::chrono::seconds(60));

        // The first device online uploads its edit. The second pulls it, merges it with its own
        // and uploads the result, and the first needs another run to receive that.
        if (laterFirst) {
            runB();
            runA();
            runB();
        } else {
            runA();
            runB();
            runA();
        }
        // The same result is expected for both orders of coming online: B's edit is the later by
        // the clock, so its wording leads even when A's reached the server second.
        const QStringList expected = sameParagraph
                                         ? QStringList{onB[0], u"made of amino acids."_s, base[1], base[2]}
                                         : QStringList{onA[0], base[1], onB[2]};
        QCOMPARE(onServer(id), expected);
        QCOMPARE(paragraphs(f.store->project(id)->summaryDocData()), expected);
        QCOMPARE(paragraphs(b.store->project(id)->summaryDocData()), expected);
        // Agreed on both: nothing goes up again.
        f.server->clearRequests();
        // Had either device still taken its copy for different from the server's, it would upload
        // here, and the two could go on answering each other's merges.
        runA();
        runB();
        QVERIFY(f.server->requests("PUT", u"/v1/sync/items/recording/"_s + f.upper(id)).isEmpty());
        b.engine.reset();
    }
};

PELKO_TEST(SyncSummaryMergeTest)

#include "tst_sync_summary_merge.moc"
