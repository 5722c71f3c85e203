// The rules by which a pulled item is weighed against the local copy: the tie-break in the server's time frame,
// what counts as a recording changed since the last agreement, the payload readers, the records made for new
// server items, and the bin state a kept recording follows. The busy guard is tested with the application's hooks
// (tests/app).
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_progress.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync_engine_fixture.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_apply_rules_detail {

// A double column has no empty value, so NaN stands for "no time". It compares unequal even to
// itself, so it has to be tested with std::isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The id is random and unrelated to the key a test passes to the engine; in these tests just the
// kind and the time of the item matter. It carries no payload.
SyncAPI::Item itemAt(const QString &kind, std::optional<Date> modifiedAt)
{
    SyncAPI::Item item;
    item.kind = kind;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item.rev = 3;
    item.modifiedAt = modifiedAt;
    return item;
}

// Turns a data column into a time, with NaN becoming an empty optional instead of a date
// calculated from NaN.
std::optional<Date> offsetFrom(Date base, double seconds)
{
    return std::isnan(seconds) ? std::nullopt : std::optional(base.addingTimeInterval(seconds));
}

} // namespace tst_sync_apply_rules_detail

// Calls the engine's single decisions directly instead of applying whole items, so each rule can
// be checked with exact times. Tests that need the server's time frame first call
// learnServerClock(30); after that a local time t stands for t + 30 when it is weighed against an
// item's modifiedAt.
class SyncApplyRulesTest : public QObject
{
    Q_OBJECT
    test::SyncEngineFixture f;

    // Inserts without saving; tests that go on to fetch from the store save it themselves.
    MeetingProject *addProject(const QString &title)
    {
        auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        return f.store->insert(std::move(made));
    }

private Q_SLOTS:
    // Both run around each data row too, which is why every test learns the clock offset again for
    // itself.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Local times are moved into the server's frame (the server runs 30 s ahead) before they meet the item's.
    void theTieBreakInTheServersFrame_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("changedAt"); // local seconds after t0; NaN: no change time
        QTest::addColumn<bool>("savedHere");   // a save of the library at t0
        QTest::addColumn<double>("serverAt");  // server seconds after t0; NaN: no modified_at
        QTest::addColumn<bool>("localWins");
        // The same id under two kinds: what differs between the rows is how each kind copes with a
        // missing change time.
        const QString set = u"reviewset/0D5B40E4-2F59-4E54-9B4B-3C8D1F1A2B3C"_s;
        const QString category = u"category/0D5B40E4-2F59-4E54-9B4B-3C8D1F1A2B3C"_s;
        using tst_sync_apply_rules_detail::kNone;
        // Changed here at 5, which is 35 in the server's frame. Against 35 it is a tie and the
        // local copy stays; against 36 it loses. Against 20 it wins, though the bare 5 would have
        // lost.
        QTest::newRow("equal times keep the local copy") << set << 5.0 << false << 35.0 << true;
        QTest::newRow("a second later, the server wins") << set << 5.0 << false << 36.0 << false;
        QTest::newRow("unshifted, the local time would lose") << set << 5.0 << false << 20.0 << true;
        QTest::newRow("no modified_at never overrides") << set << 5.0 << false << kNone << true;
        // A review set does not fall back on the library save: with no change time it is kept,
        // even against a server copy later than that save.
        QTest::newRow("no local time keeps the local copy") << set << kNone << true << 36.0 << true;
        // A category does use the save at 0, which is 30 in the server's frame: a tie with 30
        // keeps it and 31 overrides it. With no save either, there is nothing to compare and it is
        // kept.
        QTest::newRow("a category falls back to the last save") << category << kNone << true << 30.0 << true;
        QTest::newRow("and loses to a later server copy") << category << kNone << true << 31.0 << false;
        QTest::newRow("a category without any time keeps") << category << kNone << false << 31.0 << true;
    }
    void theTieBreakInTheServersFrame()
    {
        QFETCH(QString, key);
        QFETCH(double, changedAt);
        QFETCH(bool, savedHere);
        QFETCH(double, serverAt);
        QFETCH(bool, localWins);
        using namespace tst_sync_apply_rules_detail;
        // Has to come before the comparison, or the local times would be weighed without the 30 s
        // shift.
        f.learnServerClock(30);
        const Date t0 = f.clock->now();
        // The clock is not moved in this test, so the save is stamped exactly t0.
        if (savedHere)
            f.engine->noteContextSave(LibrarySave{f.store.get(), {}, {}}, *f.store, false);
        if (!std::isnan(changedAt))
            f.engine->noteChanges({key}, t0.addingTimeInterval(changedAt), false, false);

        const SyncAPI::Item item = itemAt(key.section(u'/', 0, 0), offsetFrom(t0, serverAt));
        QCOMPARE(f.engine->localWins(key, item), localWins);
        // localWins does more than answer: when the server wins, the key's change time is dropped,
        // as that local change has been overruled. A kept change holds on to its time. This check
        // therefore has to follow the call above.
        QCOMPARE(f.engine->changeTimes().contains(key), localWins && !std::isnan(changedAt));
    }

    // The recording's own time: its change time, else its last saved change, else its updatedAt.
    void aRecordingsLocalTime()
    {
        using namespace tst_sync_apply_rules_detail;
        f.learnServerClock(30);
        const Date t0 = f.clock->now();
        MeetingProject *project = addProject(u"Lecture"_s);
        project->setUpdatedAt(t0);
        const QString key = u"recording/"_s + project->id().toString(QUuid::WithoutBraces).toUpper();

        // With neither a change time nor a noted save, updatedAt counts: t0 is 30 in the server's
        // frame, so an item without a time or at 30 keeps the local copy, and one at 31 wins.
        QVERIFY(f.engine->localRecordingWins(*project, key, itemAt(u"recording"_s, std::nullopt)));
        QVERIFY(f.engine->localRecordingWins(*project, key, itemAt(u"recording"_s, t0.addingTimeInterval(30))));
        QVERIFY(!f.engine->localRecordingWins(*project, key, itemAt(u"recording"_s, t0.addingTimeInterval(31))));

        // A save stamps the record later than its updatedAt.
        f.clock->advance(Milliseconds(20000));
        // The save names this project and falls 20 s after t0, giving 20 + 30 = 50.
        f.engine->noteContextSave(LibrarySave{f.store.get(), {}, {RecordIdentity{RecordIdentity::Kind::project,
                                                                                   project->id()}}},
                                  *f.store, false);
        QCOMPARE(f.engine->localRecordingTime(*project, key), t0.addingTimeInterval(50));
        // An explicit change time comes first: 60 + 30 = 90. An item at 91 then wins, and the
        // change time is gone afterwards.
        f.engine->noteChanges({key}, t0.addingTimeInterval(60), false, false);
        QCOMPARE(f.engine->localRecordingTime(*project, key), t0.addingTimeInterval(90));
        QVERIFY(!f.engine->localRecordingWins(*project, key, itemAt(u"recording"_s, t0.addingTimeInterval(91))));
        QVERIFY(!f.engine->changeTimes().contains(key));
    }

    // Uses a state file of its own, not the engine's, as the comparison takes everything it needs
    // as arguments.
    void whatCountsAsARecordingChange()
    {
        MeetingProject *project = addProject(u"Lecture"_s);
        const QString key = u"recording/"_s + project->id().toString(QUuid::WithoutBraces).toUpper();
        SyncStateFile state;
        project->setTitle(u"Edited"_s);
        // Without a fingerprint there is nothing to compare with, so even an edited title does not
        // count as a change.
        QVERIFY2(!SyncEngine::recordingChangedSinceSync(*project, state, key), "never agreed counts as unchanged");

        // Agreed with the title "Edited". The file name, progress and token counts set next are
        // left out of the fingerprint, so they must not cause an upload; the second title edit
        // must.
        state.hashes.insert(key, *contentHashOfRecording(RecordingPayload(*project, false)));
        project->setStoredFileName(u"elsewhere.m4a"_s);
        project->setProgress(0.4);
        project->setSummaryInputTokens(900);
        project->setSummaryOutputTokens(80);
        QVERIFY(!SyncEngine::recordingChangedSinceSync(*project, state, key));
        project->setTitle(u"Edited again"_s);
        QVERIFY(SyncEngine::recordingChangedSinceSync(*project, state, key));

        // Review progress follows the opposite rule: with no agreed fingerprint it counts as
        // changed, and with a matching one it does not.
        ReviewProgress progress;
        QVERIFY(SyncEngine::reviewProgressChanged(progress, std::nullopt));
        QVERIFY(!SyncEngine::reviewProgressChanged(progress, contentHashOfReviewProgress(progress)));
    }

    // The readers give back nothing for missing bytes, a wrong top-level type or a field of the
    // wrong type, so callers have one failure case to handle. A theme name that is merely unknown
    // still decodes and keeps its text; knownThemeID is the separate step that turns it down.
    void readersTurnEveryErrorIntoNone()
    {
        QVERIFY(!SyncEngine::decodeRecordingPayload(std::nullopt));
        QVERIFY(!SyncEngine::decodeRecordingPayload("{\"title\": 3}"));
        QVERIFY(!SyncEngine::decodeAppearance("[1]"));
        QVERIFY(!SyncEngine::decodeAppearance("{\"v\":1,\"theme\":7}"));
        QCOMPARE(SyncEngine::decodeAppearance("{\"v\":1,\"theme\":\"Hologram\"}")->theme, u"Hologram"_s);
        QCOMPARE(SyncEngine::knownThemeID(u"PelkoBlue"_s), std::optional(u"PelkoBlue"_s));
        QCOMPARE(SyncEngine::knownThemeID(u"Hologram"_s), std::nullopt);
        QCOMPARE(SyncEngine::knownThemeID(u""_s), std::nullopt);
    }

    // The match is exact and case-sensitive: "Completed" is not settled, and neither is a status
    // nobody knows. "analyzing" is settled although work goes on, while "transcribing" is not.
    void isSettledStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("settled");
        for (const char *settled : {"analyzing", "completed", "failed"})
            QTest::newRow(settled) << QString::fromLatin1(settled) << true;
        for (const char *unsettled : {"transcribing", "recording", "paused", "", "Completed", "hologram"})
            QTest::newRow(unsettled) << QString::fromLatin1(unsettled) << false;
    }
    void isSettledStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, settled);
        QCOMPARE(SyncEngine::isSettledStatus(status), settled);
    }

    // A kind this version does not know is created as a text import and keeps the raw value it came with.
    void newRecordsForServerItems()
    {
        RecordingPayload payload;
        payload.title = u"From the phone"_s;
        payload.sourceKindRaw = u"hologram"_s;
        payload.statusRaw = u"completed"_s;
        const QUuid id = QUuid::createUuid();
        // The project is made under the id given, so later items for the same recording find it.
        // At this point its kind is the fallback "text".
        MeetingProject *project = SyncEngine::insertProject(payload, id, *f.store);
        QCOMPARE(project->sourceKindRaw(), u"text"_s);
        // The free function that copies a payload onto a project. It overwrites the raw kind with
        // "hologram", while sourceKind() still reads it as text, so the unknown value can go back
        // to the server unchanged.
        apply(*project, payload);
        QVERIFY(f.store->save());
        QCOMPARE(f.store->project(id), project);
        QCOMPARE(project->sourceKindRaw(), u"hologram"_s);
        QCOMPARE(project->sourceKind(), SourceKind(SourceKind::text));

        CategoryPayload folder;
        folder.name = u"Physics"_s;
        folder.sortIndex = 4;
        const QUuid folderID = QUuid::createUuid();
        CourseCategory *category = SyncEngine::insertCategory(folder, folderID, *f.store);
        QCOMPARE(category->name(), u"Physics"_s);
        QCOMPARE(category->sortIndex(), 4);
        project->setCategoryID(folderID);
        // Stays outside the folder, so the query for the folder's projects has something to leave
        // out.
        MeetingProject *other = addProject(u"Elsewhere"_s);
        QVERIFY(f.store->save());
        Q_UNUSED(other);

        // The fetch result is tested before its size is read, so a failed fetch fails the check
        // instead of being dereferenced. Comparing pointers shows that the fetch returns the
        // objects already in the store.
        const auto categories = f.store->fetchCategories(SyncEngine::categoryByID(folderID));
        QVERIFY(categories && categories->size() == 1 && categories->first() == category);
        const auto filed = f.store->fetchProjects(SyncEngine::projectsInCategory(folderID));
        QVERIFY(filed && filed->size() == 1 && filed->first() == project);
    }

    void aKeptRecordingFollowsTheServersBinState()
    {
        MeetingProject *project = addProject(u"Lecture"_s);
        const QString key = u"recording/"_s + project->id().toString(QUuid::WithoutBraces).toUpper();
        const Date t0 = f.clock->now();
        SyncAPI::Item item = tst_sync_apply_rules_detail::itemAt(u"recording"_s, t0);
        SyncStateFile state;

        // Without a readable payload the server's bin state is unknown, so neither the project nor
        // the state file is touched.
        f.engine->applyBinState(*project, std::nullopt, item, key, state);
        QVERIFY(!state.trashed.contains(key));
        QCOMPARE(project->deletedAt(), std::nullopt);

        // Binned on the server at D, restored here after D: it stays out of the bin.
        RecordingPayload binned(*project, false);
        // D is t0 - 600 and the restore is marked at t0, so the restore is the later act and the
        // project stays live. The state file still notes that the server has it in the bin, which
        // keeps the two sides distinguishable.
        binned.deletedAt = t0.addingTimeInterval(-600);
        PendingDelete::markRestored({project->id()});
        f.engine->applyBinState(*project, binned, item, key, state);
        QCOMPARE(project->deletedAt(), std::nullopt);
        QCOMPARE(state.trashed.value(key, false), true);

        // Both in the bin: the earlier date.
        PendingDelete::clearRestoreMark(project->id());
        project->setDeletedAt(t0.addingTimeInterval(-60));
        f.engine->applyBinState(*project, binned, item, key, state);
        QCOMPARE(project->deletedAt(), binned.deletedAt);
    }
};

PELKO_TEST(SyncApplyRulesTest)

#include "tst_sync_apply_rules.moc"
