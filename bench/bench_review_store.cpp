// The review file of a heavy student: 300 sets of 100 cards and 20 questions each, with progress for every card
// of every set. Every rating and quiz answer saves the whole file, so one upsert with its save must keep the main
// thread under 20 ms; the write on the writer's thread, the first save after a load and the load are measured
// beside it.
#include "core/app_identity.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "review/review_file.h"
#include "review/review_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_review_store_detail {

constexpr int kSets = 300;
constexpr int kCards = 100;
constexpr int kQuestions = 20;
const QString kAccount = QStringLiteral("bench-user");

ReviewSet makeSet(int s)
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = QStringLiteral("Lecture %1: thermodynamics and statistical mechanics").arg(s);
    set.recordingIDs = {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
    set.createdAt = QStringLiteral("2026-01-05T09:30:00Z");
    for (int c = 0; c < kCards; ++c) {
        set.cards.append(ReviewCard{
            QStringLiteral("c%1").arg(c + 1),
            QStringLiteral("What does the %1th law of the lecture %2 say about entropy?").arg(c).arg(s),
            QStringLiteral("In an isolated system entropy never decreases; every real process produces entropy, "
                           "and the change is zero only for a reversible one (card %1).")
                .arg(c),
            QStringLiteral("Chapter %1").arg(c / 10), std::nullopt, std::nullopt, {}});
    }
    for (int q = 0; q < kQuestions; ++q) {
        set.questions.append(ReviewQuestion{
            QStringLiteral("q%1").arg(q + 1),
            QStringLiteral("Which statement about the heat engine in example %1 is correct?").arg(q),
            {QStringLiteral("Its efficiency can reach one"), QStringLiteral("It rejects heat to the cold side"),
             QStringLiteral("It needs no temperature difference"), QStringLiteral("It decreases total entropy")},
            1,
            QStringLiteral("A heat engine must reject some heat to the cold reservoir, so its efficiency stays below "
                           "the Carnot limit."),
            std::nullopt, std::nullopt, {}});
    }
    return set;
}

ReviewProgress makeProgress(const ReviewSet &set)
{
    ReviewProgress progress;
    for (int c = 0; c < set.cards.size(); ++c) {
        ReviewCardState state;
        state.due = QStringLiteral("2026-03-%1").arg(1 + c % 28, 2, 10, QLatin1Char('0'));
        state.interval = 1 + c % 30;
        state.ease = 2.5 - 0.15 * (c % 4);
        state.reps = c % 6;
        state.lapses = c % 3;
        state.last = QStringLiteral("good");
        state.ratedAt = QStringLiteral("2026-03-01T09:15:00Z");
        progress.cards.insert(set.cards.at(c).id, state);
    }
    ReviewQuizState quiz;
    quiz.lastScore = 15;
    quiz.lastTotal = kQuestions;
    quiz.lastAt = QStringLiteral("2026-03-01T09:15:00Z");
    quiz.wrong = {1, 4, 9, 12, 17};
    quiz.answers = QMap<QString, qint64>();
    for (int q = 0; q < kQuestions; ++q)
        quiz.answers->insert(QString::number(q), q % 4);
    quiz.done = true;
    quiz.qid = QStringLiteral("q1");
    progress.quiz = quiz;
    progress.today = ReviewToday{QStringLiteral("2026-03-01"), 40, 7};
    return progress;
}

// The account's review file at full size.
void fill()
{
    QList<ReviewSet> sets;
    QHash<QUuid, ReviewProgress> progress;
    for (int s = 0; s < kSets; ++s) {
        sets.append(makeSet(s));
        progress.insert(sets.last().id, makeProgress(sets.last()));
    }
    QDir().mkpath(reviewFolderPath());
    const QString path = reviewFolderPath() + QStringLiteral("/review-") + kAccount + QStringLiteral(".json");
    if (!writeReviewFileAtomically(path, *ReviewFileEncoder().encode(sets, progress)))
        qFatal("the review file did not write");
}

} // namespace bench_review_store_detail

// What the main thread spends on a change: the store, the encoding of what changed, the hand-over to the writer.
// With `write` set the wait for the file on disk is counted too (the writer's own thread, flushed to disk).
void upsertAndSave(benchmark::State &state, bool write)
{
    using namespace bench_review_store_detail;
    ReviewStore store;
    store.load(kAccount);
    ReviewSet set = store.sets().at(kSets / 2);
    store.save(); // the first save after a load encodes every set and record; later ones only what changed
    ReviewFileWriter::shared().waitForWrites();
    for (auto _ : state) {
        set.edited = !set.edited;
        store.upsertSet(set);
        if (write)
            ReviewFileWriter::shared().waitForWrites();
    }
    ReviewFileWriter::shared().waitForWrites();
    state.counters["file_MB"] = double(QFileInfo(*store.fileURL()).size()) / 1e6;
}

void BM_ReviewStoreUpsertAndSave(benchmark::State &state)
{
    upsertAndSave(state, false);
}
BENCHMARK(BM_ReviewStoreUpsertAndSave)->Unit(benchmark::kMillisecond);

void BM_ReviewStoreUpsertSaveAndWrite(benchmark::State &state)
{
    upsertAndSave(state, true);
}
BENCHMARK(BM_ReviewStoreUpsertSaveAndWrite)->Unit(benchmark::kMillisecond);

void BM_ReviewStoreLoad(benchmark::State &state)
{
    using namespace bench_review_store_detail;
    for (auto _ : state) {
        ReviewStore store;
        store.load(kAccount);
        if (store.sets().size() != kSets || store.progress().size() != kSets)
            state.SkipWithError("the store did not load whole");
    }
}
BENCHMARK(BM_ReviewStoreLoad)->Unit(benchmark::kMillisecond);

// The first save after a load, which encodes the whole store (the write itself not counted).
void BM_ReviewStoreFirstSave(benchmark::State &state)
{
    using namespace bench_review_store_detail;
    for (auto _ : state) {
        state.PauseTiming();
        ReviewStore store;
        store.load(kAccount);
        state.ResumeTiming();
        store.save();
        state.PauseTiming();
        ReviewFileWriter::shared().waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReviewStoreFirstSave)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>());
    bench_review_store_detail::fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
