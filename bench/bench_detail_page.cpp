// Opening the page of a three-hour lecture (3,000 lines with translations, a full summary and its document) until
// the page has painted once: with the content already prepared (the page was made before, as the root view does)
// and without (a recording opened for the first time).
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "ui/detail/project_detail_view.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include "widget_bench_main.h"

namespace {

// Builds one synthetic lecture in an in-memory store and times a detail page over it, from
// construction through show, a forced paint and teardown. Both benchmarks go through the same loop
// and differ only in whether the page's shared prepared cache is filled before the clock starts.
// The project is made once per benchmark call, outside the timed loop, and is reused by every
// iteration.
std::unique_ptr<pelko::MeetingProject> lecture()
{
    auto project = std::make_unique<pelko::MeetingProject>(QStringLiteral("Thermodynamics, week 7"),
                                                           pelko::SourceKind(pelko::SourceKind::recording));
    QList<pelko::TranscriptSegment> lines;
    QList<pelko::TranslationSegment> translations;
    for (int i = 0; i < 3000; ++i) {
        // Lines start 3.6 s apart and last 3.4 s, so the last one (i = 2999) runs from 10796.4 to
        // 10799.8 s, just inside three hours.
        lines.append(pelko::TranscriptSegment{i, i * 3.6, i * 3.6 + 3.4, std::nullopt,
                                              QStringLiteral("Line %1 of the lecture about entropy and heat engines").arg(i)});
        pelko::TranslationSegment translation;
        // The translation is tied to its line by this id, so it has to equal the first value given
        // to the segment above.
        translation.segmentID = i;
        translation.language = QStringLiteral("zh-Hans");
        translation.text = QStringLiteral("讲座第 %1 行：熵与热机").arg(i);
        translations.append(translation);
    }
    project->setTranscript(lines);
    project->setTranslations(translations);
    project->setTranslationEnabled(true);
    pelko::MeetingSummary summary;
    summary.overview = QStringLiteral("A lecture on the second law.");
    for (int s = 0; s < 12; ++s) {
        pelko::TopicSection section;
        section.title = QStringLiteral("Section %1").arg(s);
        // The number given to each key point goes up to 11 * 200 + 5 = 2205, which stays within
        // the line ids 0 to 2999.
        for (int k = 0; k < 6; ++k)
            section.keyPoints.append(pelko::KeyPoint{QStringLiteral("Key point %1.%2 about entropy").arg(s).arg(k), s * 200 + k});
        section.explanations = {QStringLiteral("Why it holds"), QStringLiteral("Where it fails")};
        summary.sections.append(section);
    }
    for (int t = 0; t < 40; ++t)
        summary.terms.append(pelko::GlossaryTerm{QStringLiteral("Term %1").arg(t), QStringLiteral("术语"), QStringLiteral("Meaning")});
    summary.conclusion = QStringLiteral("Order costs energy.");
    project->setSummary(summary);
    // Comes after setSummary, so that the display document is asked of a project that already
    // holds its summary.
    project->setSummaryDocument(project->displayDocument());
    project->setStatusRaw(QStringLiteral("completed"));
    return project;
}

void openPage(benchmark::State &state, bool cached)
{
    // The store is declared before the loop and so outlives every page that refers to the project
    // inside it.
    auto store = std::move(pelko::LibraryStore::openInMemory().value());
    pelko::MeetingProject *project = store->insert(lecture());
    for (auto _ : state) {
        state.PauseTiming();
        // The cache outlives a single page, so it is emptied on each pass; otherwise the uncached
        // case could start with content left by an earlier run.
        pelko::ProjectDetailView::preparedCache().reset();
        if (cached)
            pelko::ProjectDetailView::preparedCache() = pelko::ProjectDetailView::Prepared::of(*project);
        state.ResumeTiming();
        // The page lives for one iteration only. Its destructor runs at the closing brace, after
        // timing has resumed, so hiding and destroying it are part of the measured time.
        pelko::ProjectDetailView page(*project, {}, 52);
        page.resize(1200, 800);
        page.show();
        // grab() renders the widget into a pixmap at once, so the paint happens here without
        // waiting for the event loop.
        benchmark::DoNotOptimize(page.grab());
        page.hide();
    }
}

void BM_OpenDetailPageCached(benchmark::State &state) { openPage(state, true); }
void BM_OpenDetailPageUncached(benchmark::State &state) { openPage(state, false); }
BENCHMARK(BM_OpenDetailPageCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDetailPageUncached)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()
