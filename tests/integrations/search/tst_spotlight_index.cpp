/*
 * Checks the search index integration on three levels: the conversion of a project into an index
 * entry, single runs made directly against a recording double, and the live sync that plans runs
 * by a manual clock and does them on a worker. A run compares the entries with the stamps in the
 * settings store, sends the differences to the index and hands back new bookkeeping to be saved.
 * The tests therefore check both sides, the calls that reached the index and the stamps and purge
 * mark left in the settings. In the live tests the clock has to be advanced past the wait before
 * settling, or no run has started yet.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "integrations/search/spotlight_index.h"
#include "integrations/search/spotlight_sync.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/search_index.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_spotlight_index_detail {

// Records every call; the calls numbered in `failing` (counted from 1 over all calls) fail. With `inner` set, the
// calls that do not fail go on to it. With `gate` set, each call that changes the index first waits for one
// permit, so a test can hold a run in the middle. Counts the calls made on the main thread.
class RecordingSearchIndex final : public SearchIndex
{
public:
    bool available = true;
    // Matched against `calls`, which clear() does not reset: after earlier runs a test either
    // counts on from there or sets `calls` back to 0.
    QList<int> failing;
    // One list for each batch that succeeded; a failed batch shows in `log` alone.
    QList<QList<SearchItem>> indexed;
    QList<QStringList> deleted;
    QStringList deletedDomains;
    // The calls that changed the index or tried to, in order: "index N", "delete N", "domain".
    QStringList log;
    // Counts the calls that go through enter(), failed ones included. Asking for availability does
    // not count.
    int calls = 0;
    int mainThreadCalls = 0;
    // Not owned: whoever sets it must keep it alive as long as this double is in use.
    SearchIndex *inner = nullptr;
    QSemaphore *gate = nullptr;

    // Does not go through enter(), so it takes no permit at the gate and no call number, but its
    // thread is still noted.
    bool isIndexingAvailable() override
    {
        noteThread();
        return available && (!inner || inner->isIndexingAvailable());
    }
    bool indexItems(const QList<SearchItem> &items) override
    {
        // enter() comes first, so a call chosen to fail never reaches `inner` and the real index
        // keeps its old content. The batch is recorded once both have succeeded.
        if (!enter(u"index %1"_s.arg(items.size())) || (inner && !inner->indexItems(items)))
            return false;
        indexed.append(items);
        return true;
    }
    bool deleteItems(const QStringList &ids) override
    {
        if (!enter(u"delete %1"_s.arg(ids.size())) || (inner && !inner->deleteItems(ids)))
            return false;
        deleted.append(ids);
        return true;
    }
    bool deleteDomain(const QString &domain) override
    {
        if (!enter(u"domain"_s) || (inner && !inner->deleteDomain(domain)))
            return false;
        deletedDomains.append(domain);
        return true;
    }
    // Empties the records only. The call number, the failing list and the main thread count go on
    // as they were.
    void clear()
    {
        indexed.clear();
        deleted.clear();
        deletedDomains.clear();
        log.clear();
    }

private:
    void noteThread()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mainThreadCalls;
    }
    // False when this call is to fail.
    bool enter(const QString &call)
    {
        // Noted before the gate, so a call from the wrong thread is counted even while it waits
        // for a permit.
        noteThread();
        if (gate)
            gate->acquire();
        // Logged after the permit is taken and before the outcome is known: a held call is not in
        // the log yet, a failing one is.
        log.append(call);
        // The number is raised before the lookup, so the first call is number 1 and `failing =
        // {1}` hits it.
        return !failing.contains(++calls);
    }
};

// One run as the worker makes it, with its bookkeeping read from the settings store before and saved after, as
// the main thread does around it.
void run(SearchIndex &index, const QList<SpotlightIndex::Entry> &entries, Settings &settings)
{
    // The result is saved even when calls in the run failed; the progress made until then is kept
    // that way for the next run.
    SpotlightIndex::saveBookkeeping(settings,
                                    SpotlightIndex::sync(index, entries, SpotlightIndex::loadBookkeeping(settings)));
}

// Holds one block with one run even for empty text, so an empty document here still has a line to
// give.
SummaryDocument document(const QString &text)
{
    DocBlock block;
    block.runs.push_back(DocRun{.text = text});
    return SummaryDocument{.blocks = {block}};
}

// Every call makes fresh ids, in the upper-case form without braces that Entry::fromProject gives,
// so lists from two calls share no stamps. `updated` is the value a run stores as the stamp.
QList<SpotlightIndex::Entry> newEntries(int count, double updated = 100)
{
    QList<SpotlightIndex::Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"R%1"_s.arg(i), {}, {}, updated});
    return entries;
}

} // namespace tst_spotlight_index_detail

// Covers the pure conversions; no index is called here.
class SpotlightEntryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        // The title of an untitled project depends on the language, and detailLines() compares it
        // with the Chinese text literally.
        AppLanguage::applyLive(AppLanguage::zhHans);
    }
    void cleanup()
    {
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
    }

    void detailLines()
    {
        using tst_spotlight_index_detail::document;
        // The two leading spaces show the order of steps: trimming first and then cutting to 600
        // leaves 600 letters, while cutting first would leave 598.
        const QString notes = u"  "_s + u"n"_s.repeated(700) + u"\n"_s;
        const QString longDocument = u"e\u0301"_s.repeated(450); // 450 graphemes, 900 code units

        MeetingProject withOverview(u"Week 3"_s, SourceKind::recording);
        MeetingSummary summary;
        summary.overview = u"  Overview  "_s;
        withOverview.setSummary(summary);
        // An overview with text wins over the summary document, so this text must not turn up in
        // the detail.
        withOverview.setSummaryDocument(document(u"never read"_s));
        withOverview.setNotesDocument(document(notes));
        QCOMPARE(SpotlightIndex::Entry::fromProject(withOverview).detail, u"Overview\n"_s + u"n"_s.repeated(600));

        MeetingProject blankOverview(u"Week 4"_s, SourceKind::recording);
        // Blank once trimmed, so it counts as no overview and the summary document is used
        // instead.
        summary.overview = u" \n "_s;
        blankOverview.setSummary(summary);
        blankOverview.setSummaryDocument(document(longDocument));
        // The limit of 400 counts graphemes, here 800 code units. A cut at 400 code units would
        // keep just 200 of them.
        QCOMPARE(SpotlightIndex::Entry::fromProject(blankOverview).detail, u"e\u0301"_s.repeated(400));

        // An empty summary document still gives its (empty) line.
        MeetingProject emptyDocument(u"Week 5"_s, SourceKind::recording);
        // The summary's line stays although it is empty, which is why the expected detail starts
        // with a line break.
        emptyDocument.setSummaryDocument(document(QString()));
        emptyDocument.setNotesDocument(document(u"notes"_s));
        QCOMPARE(SpotlightIndex::Entry::fromProject(emptyDocument).detail, u"\nnotes"_s);

        // Without title, summary and notes the detail is empty, but the recording still gets an
        // entry under the placeholder title.
        MeetingProject bare(QString(), SourceKind::recording);
        const SpotlightIndex::Entry entry = SpotlightIndex::Entry::fromProject(bare);
        QCOMPARE(entry.detail, QString());
        QCOMPARE(entry.title, u"未命名"_s);
        QCOMPARE(entry.id, bare.id().toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(entry.updated, bare.updatedAt().timeIntervalSince1970());
        QCOMPARE(SpotlightIndex::entries({&bare}).size(), 1);
        // A recording in the bin yields no entry. To a later run its id then looks gone, and that
        // is how it leaves the index.
        bare.setDeletedAt(Date::now());
        QVERIFY(SpotlightIndex::entries({&bare}).isEmpty());
    }

    void item()
    {
        // Each thumb with its skin tone is one grapheme of four code units. The description is cut
        // to 300 of the 350 without splitting a pair, while the text keeps them all.
        const SpotlightIndex::Entry entry{u"A"_s, u"T"_s, u"\U0001F44D\U0001F3FD"_s.repeated(350), Date::fromUnixSeconds(5),
                                          1000.5};
        const SearchItem item = SpotlightIndex::item(entry);
        QCOMPARE(item.domain, u"devive.pelkoworks.recording"_s);
        QCOMPARE(item.description, u"\U0001F44D\U0001F3FD"_s.repeated(300));
        QCOMPARE(item.text, entry.detail);
        QCOMPARE(item.created, entry.created);
        // The half second must survive the conversion.
        QCOMPARE(item.modified.timeIntervalSince1970(), 1000.5);
        // 1e9 seconds are more than 31 years, so the item does not expire in practice.
        QVERIFY(item.expires > Date::now().addingTimeInterval(1e9));
    }

    void recordingID_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("identifier");
        QTest::addColumn<bool>("valid");
        // A well-formed UUID, so that each rejected row fails for the one reason its name gives.
        const QString id = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
        QTest::newRow("ours") << QString::fromLatin1(SpotlightIndex::kActivityType) << QVariant(id) << true;
        QTest::newRow("another type") << u"other"_s << QVariant(id) << false;
        QTest::newRow("not a uuid") << QString::fromLatin1(SpotlightIndex::kActivityType) << QVariant(u"'; DROP"_s)
                                    << false;
        QTest::newRow("not a string") << QString::fromLatin1(SpotlightIndex::kActivityType) << QVariant(42) << false;
        QTest::newRow("missing") << QString::fromLatin1(SpotlightIndex::kActivityType) << QVariant() << false;
    }
    void recordingID()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, identifier);
        QFETCH(bool, valid);
        QVariantMap info;
        // The "missing" row carries an invalid QVariant and leaves the key out altogether, which
        // differs from a key with an unusable value.
        if (identifier.isValid())
            info.insert(QString::fromLatin1(SpotlightIndex::kActivityIdentifierKey), identifier);
        QCOMPARE(SpotlightIndex::recordingID(type, info).has_value(), valid);
    }
};

// Makes runs on the calling thread, without the live sync, so their results can be checked as soon
// as run() returns.
class SpotlightRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_settings = std::make_shared<Settings>(); }

    void batches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        // A batch holds at most 100 items: exactly 100 make no empty second batch, and 101 make
        // one of 100 and one of 1.
        QTest::newRow("100") << 100 << QList<int>{100};
        QTest::newRow("101") << 101 << QList<int>{100, 1};
        QTest::newRow("250") << 250 << QList<int>{100, 100, 50};
    }
    void batches()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        tst_spotlight_index_detail::RecordingSearchIndex index;
        const auto entries = tst_spotlight_index_detail::newEntries(count);
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QList<int> made;
        for (const auto &batch : std::as_const(index.indexed))
            made.append(int(batch.size()));
        QCOMPARE(made, sizes);
        QCOMPARE(SpotlightIndex::loadStamps(*m_settings).size(), count);
        // Nothing changed: no call at all.
        index.clear();
        // Each entry's `updated` now equals its stored stamp, so there is nothing to send and no
        // id is gone.
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QVERIFY(index.indexed.isEmpty() && index.deleted.isEmpty());
    }

    void failedBatchIsRetried()
    {
        tst_spotlight_index_detail::RecordingSearchIndex index;
        const auto entries = tst_spotlight_index_detail::newEntries(150);
        // 150 entries make batches of 100 and 50. The first fails and nothing at all is indexed,
        // so a run stops at a failed batch and does not try the next.
        index.failing = {1};
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QVERIFY(index.indexed.isEmpty());
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
        // The call numbers go on at 2 and 3, so both batches pass this time.
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QCOMPARE(index.indexed.size(), 2);
        QCOMPARE(index.indexed[0].size() + index.indexed[1].size(), 150);

        // The second of three fails: the first batch's stamps are kept.
        tst_spotlight_index_detail::RecordingSearchIndex other;
        auto settings = std::make_shared<Settings>();
        // Of the batches of 100, 100 and 50 the first alone is kept. Had the third been tried
        // after the failure, there would be 150 stamps.
        other.failing = {2};
        tst_spotlight_index_detail::run(other, tst_spotlight_index_detail::newEntries(250), *settings);
        QCOMPARE(SpotlightIndex::loadStamps(*settings).size(), 100);
    }

    void changesAndGoneIDs()
    {
        tst_spotlight_index_detail::RecordingSearchIndex index;
        auto entries = tst_spotlight_index_detail::newEntries(3);
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        index.clear();
        entries[1].title = u"Renamed"_s;
        // The stamp on record is 100, so 200 marks this entry as changed; entries[0] still has 100
        // and is not sent again.
        entries[1].updated = 200;
        // Its stamp stays in the settings while the entry is missing from the list, which makes
        // the id count as gone.
        const SpotlightIndex::Entry gone = entries.takeLast();
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QCOMPARE(index.indexed.size(), 1);
        QCOMPARE(index.indexed[0].size(), 1);
        QCOMPARE(index.indexed[0][0].title, u"Renamed"_s);
        QCOMPARE(index.deleted, QList<QStringList>{{gone.id}});
        QVERIFY(!SpotlightIndex::loadStamps(*m_settings).contains(gone.id));
        QCOMPARE(SpotlightIndex::loadStamps(*m_settings).value(entries[1].id), 200.0);
    }

    // A failed deletion keeps the stamps of the gone ids, so the next run deletes them after all.
    void failedDeletionIsRetried()
    {
        tst_spotlight_index_detail::RecordingSearchIndex index;
        auto entries = tst_spotlight_index_detail::newEntries(2);
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        const QString gone = entries.takeLast().id;
        // The first run used number 1 for its batch. Starting the count anew makes the coming
        // deletion number 1, the one that fails.
        index.calls = 0;
        index.failing = {1};
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QVERIFY(index.deleted.isEmpty());
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).contains(gone));
        tst_spotlight_index_detail::run(index, entries, *m_settings);
        QCOMPARE(index.deleted, QList<QStringList>{{gone}});
        QVERIFY(!SpotlightIndex::loadStamps(*m_settings).contains(gone));
    }

    // What a failed deletion of the whole domain leaves behind: no stamps, and the purge marked as pending.
    void pendingPurgeComesFirst()
    {
        tst_spotlight_index_detail::RecordingSearchIndex index;
        const auto entries = tst_spotlight_index_detail::newEntries(2);
        // Empty stamps and the purge pending.
        const SpotlightIndex::Bookkeeping afterFailedRemoval{{}, true};
        index.failing = {1};
        // Still failing: the run stops before indexing anything the purge would then remove.
        QCOMPARE(SpotlightIndex::sync(index, entries, afterFailedRemoval), afterFailedRemoval);
        QVERIFY(index.indexed.isEmpty());
        // Calls 2 and 3: the domain is deleted first, then both entries are indexed as new because
        // there are no stamps.
        const SpotlightIndex::Bookkeeping done = SpotlightIndex::sync(index, entries, afterFailedRemoval);
        QCOMPARE(index.log, (QStringList{u"domain"_s, u"domain"_s, u"index 2"_s}));
        QVERIFY(!done.purgePending);
        QCOMPARE(done.stamps.size(), 2);

        // Saved: the mark leaves the settings store with the stamps written beside it.
        m_settings->setBool(QString::fromLatin1(SpotlightIndex::kPurgePendingKey), true);
        SpotlightIndex::saveBookkeeping(*m_settings, done);
        QVERIFY(!m_settings->contains(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)));
        QCOMPARE(SpotlightIndex::loadBookkeeping(*m_settings), done);
    }

    void unavailableLeavesStamps()
    {
        tst_spotlight_index_detail::RecordingSearchIndex index;
        // A stamp for an id that is not among the entries. With the index available a run would
        // delete it and index the new entry; unavailable, it does neither and the stamp stays.
        m_settings->setDict(QString::fromLatin1(SpotlightIndex::kStampsKey), {{u"X"_s, 1.0}});
        index.available = false;
        tst_spotlight_index_detail::run(index, tst_spotlight_index_detail::newEntries(1), *m_settings);
        QCOMPARE(index.calls, 0);
        QCOMPARE(SpotlightIndex::loadStamps(*m_settings).size(), 1);
        // Another type under the key reads as no stamps.
        m_settings->setString(QString::fromLatin1(SpotlightIndex::kStampsKey), u"x"_s);
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
    }

private:
    std::shared_ptr<Settings> m_settings;
};


// The live library, the real index file (behind the recording double) and the manual clock. The index work runs
// on the sync's worker: nothing of the index may be called on the main thread.
class SpotlightSyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds everything anew for each test except the temporary folder, the clock and the gate,
    // which live as long as the class.
    void init()
    {
        m_settings = std::make_shared<Settings>();
        m_store = std::move(*LibraryStore::openInMemory());
        m_user = u"user-1"_s;
        m_file = std::make_shared<SqliteSearchIndex>(m_dir.filePath(u"search-index.sqlite"_s));
        // The index file outlasts a single test, so leftovers are removed here. This goes to the
        // file directly and so adds no call to the double's records.
        m_file->deleteDomain(QString::fromLatin1(SpotlightIndex::kDomain));
        m_index = std::make_shared<tst_spotlight_index_detail::RecordingSearchIndex>();
        m_index->inner = m_file.get();
        // User and library are fetched through functions, so a test can change m_user or swap
        // m_store under a living sync and then call userChanged().
        m_sync = std::make_unique<SpotlightSync>(SpotlightSync::Services{[this] { return m_user; },
                                                                         [this] { return m_store.get(); },
                                                                         m_index, m_settings.get(), &m_clock});
    }
    void cleanup()
    {
        // Closing the sync waits for a run under way, so a worker blocked at the gate has to be
        // let go first.
        m_gate.release(1000);
        // Goes before the count is read, so the worker has finished, and before the library, index
        // and file that it uses.
        m_sync.reset();
        QCOMPARE(m_index->mainThreadCalls, 0);
        m_store.reset();
        // The double points to the file without owning it, so it is dropped first.
        m_index.reset();
        m_file.reset();
    }

    void burstMakesOneRunAndBinLeavesTheIndex()
    {
        MeetingProject *first = m_store->insert(std::make_unique<MeetingProject>(u"Linear Algebra 3"_s,
                                                                                 SourceKind::recording));
        MeetingSummary summary;
        summary.overview = u" Matrices "_s;
        first->setSummary(summary);
        first->setNotesDocument(tst_spotlight_index_detail::document(u"rank"_s));
        m_sync->start();
        QVERIFY(m_sync->isWaiting());
        MeetingProject *second = m_store->insert(std::make_unique<MeetingProject>(u"线性代数 第三讲"_s,
                                                                                  SourceKind::recording));
        // Each change within the wait starts it anew: one run, 2 seconds after the last.
        m_clock.advance(Milliseconds(1000));
        first->setUpdatedAt(first->updatedAt().addingTimeInterval(1));
        m_clock.advance(Milliseconds(900));
        second->setUpdatedAt(second->updatedAt().addingTimeInterval(1));
        // This is 3899 ms after the start. A wait that was not started anew by the changes would
        // have ended at 2000 ms, so the checks below would find a run.
        m_clock.advance(Milliseconds(1999));
        QVERIFY(!m_sync->isBusy());
        QVERIFY(indexedIDs().isEmpty());
        m_clock.advance(Milliseconds(1));
        settle();
        // Both recordings are found in the file, and the log shows that a single call brought them
        // there.
        QCOMPARE(indexedIDs().size(), 2);
        QCOMPARE(m_index->log, QStringList{u"index 2"_s});
        // The texts are decoded on the worker from what was read on the main thread.
        QCOMPARE(m_index->indexed[0][0].text, u"Matrices\nrank"_s);

        // A change of neither updatedAt nor deletedAt starts nothing.
        const QString before = m_sync->signature();
        first->setSourceFileName(u"a.m4a"_s);
        QCOMPARE(m_sync->signature(), before);
        QVERIFY(!m_sync->isWaiting() && !m_sync->isBusy());

        const QString id = SpotlightIndex::Entry::fromProject(*second).id;
        // The recording drops out of the entries, so the run deletes its id and its stamp. Once
        // restored it has no stamp and is indexed like a new one.
        second->setDeletedAt(Date::now());
        m_clock.advance(SpotlightSync::kWait);
        settle();
        QVERIFY(!indexedIDs().contains(id));
        second->setDeletedAt(std::nullopt);
        m_clock.advance(SpotlightSync::kWait);
        settle();
        QVERIFY(indexedIDs().contains(id));
    }

    void signOutEmptiesAndSwitchReplaces()
    {
        MeetingProject *first = m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        settle();
        QCOMPARE(indexedIDs().size(), 1);

        m_user.reset();
        m_sync->userChanged();
        // The stamps go at once, on the main thread; the index follows on the worker.
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
        // The clock is not advanced here: emptying the index at sign-out does not go through the
        // wait.
        settle();
        QVERIFY(indexedIDs().isEmpty());
        QVERIFY(!m_settings->contains(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)));

        // Another account with its own library: its recordings come in, the old ones' ids go.
        m_user = u"user-1"_s;
        // The stamps were cleared at sign-out, so the same library is indexed again in full.
        m_sync->userChanged();
        m_clock.advance(SpotlightSync::kWait);
        settle();
        const QString oldID = SpotlightIndex::Entry::fromProject(*first).id;
        QCOMPARE(indexedIDs(), QStringList{oldID});
        auto other = std::move(*LibraryStore::openInMemory());
        MeetingProject *theirs = other->insert(std::make_unique<MeetingProject>(u"Week 9"_s, SourceKind::recording));
        // `other` now holds the first library, which keeps `first` valid for the rest of the test.
        std::swap(m_store, other);
        m_user = u"user-2"_s;
        m_sync->userChanged();
        m_clock.advance(SpotlightSync::kWait);
        settle();
        QCOMPARE(indexedIDs(), QStringList{SpotlightIndex::Entry::fromProject(*theirs).id});
        QVERIFY(!SpotlightIndex::loadStamps(*m_settings).contains(oldID));
        // Closed here because `other` goes at the end of this function, before cleanup() would
        // close the sync.
        m_sync.reset();
    }

    // Runs asked for while one is going wait for it and fold into one, made from the recordings as they are then.
    void runsWaitTheirTurnAndFold()
    {
        m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        m_index->gate = &m_gate;
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        // Each title is inserted and its wait runs out in full, so two more runs are asked for
        // while the first is still going.
        for (const QString &title : {u"Week 2"_s, u"Week 3"_s}) {
            m_store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            m_clock.advance(SpotlightSync::kWait);
        }
        QVERIFY(m_sync->isBusy());
        m_gate.release(1000);
        settle();
        // The folded run sends the two new recordings alone, as the first run has already left a
        // stamp for Week 1.
        QCOMPARE(m_index->log, (QStringList{u"index 1"_s, u"index 2"_s}));
        QCOMPARE(indexedIDs().size(), 3);
        QCOMPARE(SpotlightIndex::loadStamps(*m_settings).size(), 3);
    }

    // A sign-out during a run: the sync asked for meanwhile is dropped, and the index is emptied after the run has
    // ended, so nothing of the signed-out library is left in it.
    void signOutWaitsForTheRunAndWins()
    {
        MeetingProject *first = m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        m_store->insert(std::make_unique<MeetingProject>(u"Week 2"_s, SourceKind::recording));
        m_index->gate = &m_gate;
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        // Asks for a second run. Had it not been dropped at sign-out, the log would show an "index
        // 1" as well.
        first->setUpdatedAt(first->updatedAt().addingTimeInterval(1));
        m_clock.advance(SpotlightSync::kWait);
        m_user.reset();
        m_sync->userChanged();
        m_gate.release(1000);
        settle();
        QCOMPARE(m_index->log, (QStringList{u"index 2"_s, u"domain"_s}));
        QVERIFY(indexedIDs().isEmpty());
        // The run ends after the sign-out has cleared the stamps, so its own two stamps must not
        // be written back.
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
        QVERIFY(!m_settings->contains(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)));
    }

    // A failed deletion at sign-out stays marked; the next run deletes the domain first and clears the mark.
    void failedSignOutDeletionIsRetried()
    {
        m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        settle();
        // Call 1 was the batch of the first run. Number 2 is the deletion at sign-out and number 3
        // its repetition after the next sign-in.
        m_index->failing = {2, 3};
        m_user.reset();
        m_sync->userChanged();
        settle();
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
        QCOMPARE(m_settings->boolValue(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)), true);
        // The failed call never reached the file, so Week 1 can still be found.
        QCOMPARE(indexedIDs().size(), 1);

        m_user = u"user-1"_s;
        m_sync->userChanged();
        m_clock.advance(SpotlightSync::kWait);
        settle();
        // Failing again: nothing is indexed that the purge still owed would remove.
        QCOMPARE(m_index->log.mid(1), (QStringList{u"domain"_s, u"domain"_s}));
        QCOMPARE(m_settings->boolValue(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)), true);

        // Asks for another run, whose deletion is call 4 and passes. Week 1 went with the domain
        // and has no stamp, so both recordings are indexed again.
        m_store->insert(std::make_unique<MeetingProject>(u"Week 2"_s, SourceKind::recording));
        m_clock.advance(SpotlightSync::kWait);
        settle();
        QCOMPARE(m_index->log.mid(3), (QStringList{u"domain"_s, u"index 2"_s}));
        QVERIFY(!m_settings->contains(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)));
        QCOMPARE(indexedIDs().size(), 2);
    }

    // Closing during a run waits for it and keeps what it did; a sign-out that had not started yet is left marked
    // for the next launch.
    void closingKeepsTheRunsWork()
    {
        m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        QVERIFY(m_sync->isBusy());
        m_sync.reset();
        // No events are processed between closing and this check, so the closing itself has to
        // save the run's stamps.
        QCOMPARE(SpotlightIndex::loadStamps(*m_settings).size(), 1);
        QCOMPARE(indexedIDs().size(), 1);

        // A new sync over the same settings, library and index, as after a relaunch.
        m_sync = std::make_unique<SpotlightSync>(SpotlightSync::Services{[this] { return m_user; },
                                                                         [this] { return m_store.get(); },
                                                                         m_index, m_settings.get(), &m_clock});
        m_store->insert(std::make_unique<MeetingProject>(u"Week 2"_s, SourceKind::recording));
        m_sync->start();
        m_clock.advance(SpotlightSync::kWait);
        m_user.reset();
        // The run for Week 2 has been started, so the emptying has to queue behind it and is still
        // outstanding when the sync closes.
        m_sync->userChanged();
        m_sync.reset();
        QVERIFY(SpotlightIndex::loadStamps(*m_settings).isEmpty());
        // With this mark a later run deletes the domain before it indexes anything.
        QCOMPARE(m_settings->boolValue(QString::fromLatin1(SpotlightIndex::kPurgePendingKey)), true);
    }

private:
    // Processes events until the run and what follows it are done. It does not cover the wait
    // before a run: without advancing the clock first it returns at once.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_sync->isBusy(), test::kHangLimitMs); }

    // Searches the file itself rather than asking the double, so it adds nothing to the main
    // thread count. Only recordings matching one of the three terms are found, and one matching
    // two would be listed twice, so titles in these tests have to contain exactly one of them.
    QStringList indexedIDs() const
    {
        const QString path = m_dir.filePath(u"search-index.sqlite"_s);
        QStringList ids;
        for (const QString &term : {u"week"_s, u"linear"_s, u"线性"_s}) {
            for (const SearchItem &item : SqliteSearchIndex::query(path, {term}))
                ids.append(item.id);
        }
        return ids;
    }

    QTemporaryDir m_dir;
    ManualClock m_clock;
    QSemaphore m_gate;
    std::shared_ptr<Settings> m_settings;
    std::unique_ptr<LibraryStore> m_store;
    // Empty means signed out.
    std::optional<QString> m_user;
    std::shared_ptr<SqliteSearchIndex> m_file;
    std::shared_ptr<tst_spotlight_index_detail::RecordingSearchIndex> m_index;
    // Declared last and so destroyed first, while the settings, clock and library it points to
    // still exist.
    std::unique_ptr<SpotlightSync> m_sync;
};

PELKO_TEST(SpotlightEntryTest)
PELKO_TEST(SpotlightRunTest)
PELKO_TEST(SpotlightSyncTest)
#include "tst_spotlight_index.moc"
