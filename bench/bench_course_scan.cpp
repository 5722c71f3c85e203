// The library scan for course filing over a library of 10,000 recordings that it has all seen before: the home
// library runs it on every change of its list of recordings, so this common case must stay under 5 ms. Half of the
// recordings sit in the folders that filing put them into, the other half are unfiled; filing is on and a timetable
// is held, so both steps walk the whole list.
#include "core/app_identity.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_course_scan_detail {

constexpr int kRecordings = 10000;
constexpr int kFolders = 12;

struct Library {
    std::unique_ptr<LibraryStore> store;
    QList<MeetingProject *> recordings;
};

Library &library()
{
    static Library built = [] {
        Library made{std::move(LibraryStore::openInMemory().value()), {}};
        QList<CourseCategory *> folders;
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = Date::fromReferenceSeconds(790000000.0);
        timetable.termEnd = Date::fromReferenceSeconds(810000000.0);
        for (int f = 0; f < kFolders; ++f) {
            const QString name = QStringLiteral("Course %1").arg(f);
            folders.append(made.store->insert(std::make_unique<CourseCategory>(name, f)));
            TimetableCourse course;
            course.title = name;
            course.weekday = 1 + f % 5;
            course.start = 480 + 120 * (f / 5);
            course.end = course.start + 90;
            timetable.courses.append(course);
        }
        QStringList scanned;
        for (int r = 0; r < kRecordings; ++r) {
            MeetingProject *project = made.store->insert(std::make_unique<MeetingProject>(
                QStringLiteral("Lecture %1").arg(r), SourceKind(SourceKind::recording)));
            project->setCreatedAt(Date::fromReferenceSeconds(800000000.0 + 3600.0 * r));
            project->setDurationSeconds(3000.0);
            if (r % 2 == 0) {
                const QUuid folder = folders[r % kFolders]->id();
                project->setCategoryID(folder);
                CourseAutoFile::setSuggestState({folder, std::nullopt, false, false}, project->id());
            }
            scanned.append(uuidText(project->id()));
            made.recordings << project;
        }
        (void)made.store->save();
        Settings::standard().setStringList(CourseAutoFile::scannedKey(), scanned);
        TimetableStore::shared().load(QStringLiteral("bench"));
        TimetableStore::shared().save(timetable);
        return made;
    }();
    return built;
}

void BM_ScanLibraryAllScanned(benchmark::State &state)
{
    Library &made = library();
    if (!CourseAutoFile::isEnabled())
        state.SkipWithError("filing is off");
    for (auto _ : state)
        CourseAutoFile::scanLibrary(made.recordings, *made.store);
    if (made.store->hasChanges() || made.recordings.first()->suggestedCategoryID())
        state.SkipWithError("the scan suggested something");
}
BENCHMARK(BM_ScanLibraryAllScanned)->Unit(benchmark::kMillisecond);

} // namespace bench_course_scan_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
