// The Review page with 500 sets in 10 courses: the time until it has painted once, and the cost of one change of
// the course filter (the list recomputed, its cards near the viewport built, painted). Both are meant to stay
// under 100 ms; only the cards near the viewport are made.
#include "library/library_store.h"
#include "model/course_category.h"
#include "review/review_store.h"
#include "ui/kit/styled_button.h"
#include "ui/review/mac_review_page.h"
#include "ui/review/review_sets_list.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

namespace bench_review_page_detail {

// Declared before the page in both benchmarks and so destroyed after it, because the page works
// through the raw pointers that context() hands out.
struct Library {
    std::unique_ptr<pelko::LibraryStore> library = std::move(pelko::LibraryStore::openInMemory().value());
    pelko::ReviewStore store;

    Library()
    {
        QList<pelko::CourseCategory *> courses;
        for (int c = 0; c < 10; ++c) {
            pelko::CourseCategory *course =
                library->insert(std::make_unique<pelko::CourseCategory>(QStringLiteral("Course %1").arg(c), c));
            // Ten courses share seven colour indexes, so courses 7, 8 and 9 repeat 0, 1 and 2.
            course->setColorIndex(c % 7);
            courses.append(course);
        }
        library->save();
        for (int i = 0; i < 500; ++i) {
            pelko::ReviewSet set;
            set.id = QUuid::createUuid();
            set.title = QStringLiteral("Review set %1 on a topic of the course").arg(i);
            // A set names its course by id text, without braces and in upper case. With i % 10
            // each course gets 50 sets.
            set.categoryID = courses.at(i % 10)->id().toString(QUuid::WithoutBraces).toUpper();
            // The day stays within 01 to 28 and is padded to two digits: set 30 gives 1 + 30 % 28
            // = 3, written "03".
            set.createdAt = QStringLiteral("2026-03-%1T10:00:00Z").arg(1 + i % 28, 2, 10, QChar(u'0'));
            for (int k = 0; k < 20; ++k)
                set.cards.append(pelko::ReviewCard{QStringLiteral("c%1").arg(k), QStringLiteral("front"),
                                                   QStringLiteral("back"), std::nullopt, std::nullopt, std::nullopt, {}});
            store.upsertSet(set);
        }
    }
    pelko::ReviewViewContext context() { return {&store, nullptr, nullptr, library.get()}; }
};

} // namespace bench_review_page_detail

namespace {

void BM_ReviewPageFirstPaint(benchmark::State &state)
{
    bench_review_page_detail::Library data;
    for (auto _ : state) {
        // Building and destroying the page are part of each timed iteration; filling the library
        // is not.
        pelko::MacReviewPage page(data.context());
        page.resize(1200, 800);
        page.show();
        // grab() renders the page at once, so the paint is timed without running the event loop.
        benchmark::DoNotOptimize(page.grab());
        state.counters["cards"] = double(page.list()->builtCards().size());
        page.hide();
    }
}

void BM_ReviewPageFilterChange(benchmark::State &state)
{
    bench_review_page_detail::Library data;
    pelko::MacReviewPage page(data.context());
    page.resize(1200, 800);
    page.show();
    // Painted once before the loop, so that the first paint stays out of the filter's time.
    benchmark::DoNotOptimize(page.grab());
    int next = 1;
    for (auto _ : state) {
        page.chips().at(next)->click();
        benchmark::DoNotOptimize(page.grab());
        // Runs 1, 2, up to 10, then back to 1, so each click lands on a different chip from the
        // last. Index 0 is never clicked, and chips() must hold at least 11 entries.
        next = next % 10 + 1;
    }
    state.counters["cards"] = double(page.list()->builtCards().size());
}

BENCHMARK(BM_ReviewPageFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewPageFilterChange)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()
