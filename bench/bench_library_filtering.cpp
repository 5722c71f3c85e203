// One keystroke in the library's search box: the folder filter and then the day and text filters over 5,000
// recordings not in the bin, as the grid and the toolbar count redraw with it. Goal: under 8 ms. The recordings span
// three years, a third of them in folders, with English and Chinese titles, card texts and transcripts.
#include "core/app_identity.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"

#include <QCoreApplication>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_library_filtering_detail {

// The 5,000 recordings that both benchmarks filter, built once and then only read. The store took
// the recordings over as unique pointers and the list holds plain pointers to them, so the two are
// kept together.
struct Library {
    std::unique_ptr<LibraryStore> store;
    QList<MeetingProject *> projects;
    QUuid folder;
};

Library &library()
{
    // Built on the first call and kept until the program ends, so later calls and repeated runs of
    // a benchmark get the same recordings.
    static Library built = [] {
        Library made;
        made.store = std::move(*LibraryStore::openInMemory());
        made.folder = QUuid::createUuid();
        const Date now = Date::now();
        const QStringList titles{QStringLiteral("Linear Algebra lecture"), QStringLiteral("Résumé workshop"),
                                 QStringLiteral("线性代数复习"), QStringLiteral("Organic chemistry"),
                                 QStringLiteral("周会记录"), QString()};
        // The number added to each title keeps them distinct, and the empty sixth title becomes
        // just its number, such as "5" or "11".
        for (int i = 0; i < 5000; ++i) {
            auto *project = made.store->insert(
                std::make_unique<MeetingProject>(titles.at(i % titles.size()) + QString::number(i), SourceKind::recording));
            // 5,000 steps of 5.3 hours come to 26,500 hours, about 1,104 days back from now.
            project->setCreatedAt(now.addingTimeInterval(-double(i) * 5.3 * 3600));
            // Six titles in rotation mean that the folder's 1,667 recordings carry only the first
            // and the fourth title.
            if (i % 3 == 0)
                project->setCategoryID(made.folder);
            // Even recordings get a card summary and odd ones a transcript line, none both.
            if (i % 2 == 0) {
                project->setCardSummary(QStringLiteral("We covered the main results and worked through examples %1").arg(i));
            } else {
                TranscriptSegment line;
                line.id = 1;
                line.text = QStringLiteral("Good morning everyone, today we continue where we stopped %1").arg(i);
                project->setTranscript({line});
            }
        }
        made.store->save();
        made.projects = *made.store->fetchProjects(activeProjectsQuery());
        return made;
    }();
    return built;
}

void BM_KeystrokeAllFolders(benchmark::State &state)
{
    // Taken before the loop, so building the library is not timed.
    Library &lib = library();
    for (auto _ : state) {
        // No title or text above contains "xqz", so no recording can match early.
        const auto found = projectsMatching(projectsInFolder(lib.projects, LibraryFilter::all()), {},
                                            QStringLiteral("xqz"));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_KeystrokeAllFolders)->Unit(benchmark::kMillisecond);

void BM_KeystrokeOneFolder(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state) {
        // Ignoring case, "alg" is in the titles of 834 of the folder's 1,667 recordings, those
        // where i is a multiple of 6.
        const auto found = projectsMatching(projectsInFolder(lib.projects, LibraryFilter::category(lib.folder)), {},
                                            QStringLiteral("alg"));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_KeystrokeOneFolder)->Unit(benchmark::kMillisecond);

} // namespace bench_library_filtering_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>());
    // Set before the benchmarks run, since the first of them builds the library.
    AppLanguage::applyLive(AppLanguage::en);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
