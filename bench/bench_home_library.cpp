// The library page on 50 and on 5,000 recordings: the time until it has painted once, and one keystroke of search
// (the lists filtered again, the cards near the viewport placed, painted). The keystroke is meant to stay under
// 16 ms at either size; only the cards near the viewport are made.
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

namespace bench_home_library_detail {

struct Library {
    QTemporaryDir folder;
    std::unique_ptr<pelko::LibraryStore> store = std::move(pelko::LibraryStore::openInMemory().value());
    pelko::EventsState events;

    explicit Library(int count)
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>(folder.filePath(QStringLiteral("s.json"))));
        const pelko::Date now = pelko::Date::fromUnixSeconds(1778241600);
        for (int i = 0; i < count; ++i) {
            auto project = std::make_unique<pelko::MeetingProject>(QStringLiteral("Lecture %1 on thermodynamics").arg(i),
                                                                   pelko::SourceKind(pelko::SourceKind::recording));
            project->setStatusRaw(QStringLiteral("completed"));
            project->setCreatedAt(now.addingTimeInterval(-i * 5400.0));
            project->setDurationSeconds(3000);
            pelko::MeetingSummary summary;
            summary.overview = QStringLiteral("Entropy, heat engines and the second law, with worked examples %1.").arg(i);
            project->setSummary(summary);
            project->refreshSearchText();
            store->insert(std::move(project));
        }
        (void)store->save();
    }
    ~Library() { pelko::Settings::setStandard(nullptr); }

    pelko::HomeView::Sources sources()
    {
        pelko::HomeView::Sources made;
        made.environment.context = store.get();
        made.events = &events;
        made.scanLibrary = [](const QList<pelko::MeetingProject *> &, pelko::LibraryStore &) {};
        return made;
    }
};

void firstPaint(benchmark::State &state)
{
    Library data(int(state.range(0)));
    for (auto _ : state) {
        pelko::HomeView page(data.sources());
        page.resize(1100, 800);
        page.show();
        benchmark::DoNotOptimize(page.grab());
        state.counters["cards"] = double(page.builtCards().size());
        page.hide();
    }
}

void searchKeystroke(benchmark::State &state)
{
    Library data(int(state.range(0)));
    pelko::HomeView page(data.sources());
    page.resize(1100, 800);
    page.show();
    benchmark::DoNotOptimize(page.grab());
    const QStringList queries{QStringLiteral("th"), QStringLiteral("the"), QStringLiteral("ther")};
    int next = 0;
    for (auto _ : state) {
        page.setSearchQuery(queries.at(next));
        // What the event loop does before the next paint: the cards whose texts changed lay out their rows again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page.grab());
        next = (next + 1) % int(queries.size());
    }
    state.counters["cards"] = double(page.builtCards().size());
}

} // namespace bench_home_library_detail

BENCHMARK(bench_home_library_detail::firstPaint)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_home_library_detail::searchKeystroke)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

PELKO_WIDGET_BENCHMARK_MAIN();
