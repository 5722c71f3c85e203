// Opening the Cards mode of a set of 2,000 cards whose round of today has 500 rated positions: the round restored
// from the rounds file and adapted to the cards due now, and the first card painted. Meant to stay under 30 ms.
#include "core/app_identity.h"
#include "core/clock.h"
#include "core/settings.h"
#include "review/review_store.h"
#include "ui/study/flip_card.h"
#include "ui/study/review_cards_mode.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace bench_review_cards_round_detail {

constexpr int kCards = 2000;
constexpr int kRated = 500;

struct Round {
    pelko::ReviewStore store;
    pelko::ReviewSet set;

    Round()
    {
        store.load(QStringLiteral("bench"));
        set.id = QUuid::createUuid();
        set.title = QStringLiteral("Cell biology");
        for (int i = 0; i < kCards; ++i)
            set.cards.append(pelko::ReviewCard{QStringLiteral("c%1").arg(i),
                                               QStringLiteral("What does structure %1 of the cell do?").arg(i),
                                               QStringLiteral("It takes part in process %1.").arg(i), std::nullopt,
                                               std::nullopt, std::nullopt, {}});
        store.upsertSet(set);
        // The first 500 rated this morning, the rest still due: today's round stands at its 501st position.
        pelko::ReviewRound round;
        round.generation = set.cards.first().id;
        for (const pelko::ReviewCard &card : set.cards)
            round.order.append(card.id);
        const pelko::Date now = pelko::Clock::shared().now();
        pelko::ReviewProgress progress;
        for (int i = 0; i < kRated; ++i) {
            const pelko::ReviewCardState before = pelko::ReviewCardState::initial();
            progress.cards.insert(set.cards.at(i).id, before.scheduled(now, pelko::ReviewRating::good));
            round.rated.insert(i, pelko::ReviewRound::Rated{before, pelko::ReviewRating::good, false});
        }
        round.index = kRated;
        store.replaceProgress(progress, set.id);
        store.rounds().saveRound(set, round);
    }
};

} // namespace bench_review_cards_round_detail

namespace {

void BM_ReviewCardsRestoreToFirstCard(benchmark::State &state)
{
    bench_review_cards_round_detail::Round data;
    for (auto _ : state) {
        pelko::ReviewCardsMode mode(data.set, data.store, nullptr, nullptr);
        mode.resize(720, 640);
        mode.show();
        benchmark::DoNotOptimize(mode.card()->grab());
        if (mode.index() != bench_review_cards_round_detail::kRated)
            state.SkipWithError("the round was not restored");
    }
}
BENCHMARK(BM_ReviewCardsRestoreToFirstCard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelko::applyApplicationIdentity();
    pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
