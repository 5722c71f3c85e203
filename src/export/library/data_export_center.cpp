/*
 * Turns the library and the account's events and timetable into a folder of files and then one
 * archive, in a coroutine that hands the heavy file work to workers. start() sets phase and run ID
 * and detaches job(), which awaits runExport() and turns its callbacks and result into phases.
 * m_runID ties a job to the center: once cancel() clears it or a later start() replaces it, the
 * older job can no longer change the phase. All runs share one export area, emptied when a run
 * begins and when it is cancelled, finished or reset.
 */
#include "export/library/data_export_center.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "events/events_state.h"
#include "export/library/export_data_file.h"
#include "export/library/export_markdown.h"
#include "export/library/export_names.h"
#include "export/library/library_export_packing.h"
#include "export/library/recording_snapshot.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFuture>
#include <QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace data_export_center_detail {

// A QSet has no fixed iteration order; sorting gives the same exported list for the same set.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

bool isCancellation(const std::error_code &error)
{
    // Comparing with the errc condition, not with one error code, also matches ECANCELED from the
    // system category.
    return error == std::errc::operation_canceled;
}

} // namespace data_export_center_detail

DataExportCenter &DataExportCenter::shared()
{
    static DataExportCenter *instance = new DataExportCenter();
    return *instance;
}

DataExportCenter::DataExportCenter(QObject *parent) : QObject(parent)
{
}

// An empty function brings back the default of reading the shared stores, since start() tests it
// before calling.
void DataExportCenter::setAccountData(std::function<AccountData()> provider)
{
    m_accountData = std::move(provider);
}

QString DataExportCenter::exportArea()
{
    return QDir(FileStore::tempFolder()).filePath(u"Export"_s);
}

void DataExportCenter::clearExportTemp()
{
    // This takes the folders of all runs, including an archive that is ready but not yet saved.
    QDir(exportArea()).removeRecursively();
}

void DataExportCenter::setPhase(const Phase &phase)
{
    // Listeners hear of real changes only; a repeated progress value emits nothing.
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void DataExportCenter::start(LibraryStore *library)
{
    // A ready phase passes: runExport() then clears the earlier archive before it writes anything.
    if (m_phase.kind == Phase::Kind::working || m_phase.kind == Phase::Kind::packing)
        return;
    // Set before the rest, so that a start() called from a phaseChanged slot is already refused
    // above.
    setPhase(Phase::working(0, 0));
    const QUuid runID = QUuid::createUuid();
    // Must be in place before job() runs, because its callbacks compare their own ID with this
    // one.
    m_runID = runID;
    const QString runFolder = QDir(exportArea()).filePath(uuidText(runID));
    AccountData account;
    if (m_accountData) {
        account = m_accountData();
    } else {
        const EventsState &events = EventsState::shared();
        account = {events.manual(), events.done(), events.hidden(), TimetableStore::shared().timetable()};
    }
    // Each run gets a fresh token; one cancelled earlier would end the new run at its first check.
    m_cancel = CancelToken();
    runDetached(job(this, library, runFolder, runID, std::move(account), *m_cancel));
}

// Doesn't wait for the worker: the token asks the run to stop, and clearing the run ID silences
// its job, so the phase can be idle at once. The job removes its own folder when it comes to its
// end.
void DataExportCenter::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.reset();
    m_runID.reset();
    clearExportTemp();
    setPhase(Phase::idle());
    SnackbarCenter::shared().show(bilingualText(u"已取消导出"_s, u"Export canceled"_s), {}, 3);
}

void DataExportCenter::finish(bool exported)
{
    clearExportTemp();
    setPhase(Phase::idle());
    if (exported)
        SnackbarCenter::shared().show(bilingualText(u"已导出"_s, u"Exported"_s), {}, 3);
}

void DataExportCenter::reset()
{
    clearExportTemp();
    setPhase(Phase::idle());
}

// The parameters are taken by value because the coroutine outlives the call to start(). The
// QPointers turn null if the center or the library is destroyed while it is suspended.
QCoro::Task<> DataExportCenter::job(QPointer<DataExportCenter> center, QPointer<LibraryStore> library,
                                    QString runFolder, QUuid runID, AccountData account, CancelToken cancel)
{
    const auto current = [center, runID] { return center && center->m_runID == runID; };
    auto onProgress = [center, current](qint64 finished, qint64 total) {
        if (current())
            center->setPhase(Phase::working(finished, total));
    };
    // The call with 0 is the one that may move the phase from working to packing. The run ID alone
    // would not hold back a late share, as it stays set once the archive is ready.
    auto onPacking = [center, current](double packed) {
        // A share that arrives after the run ended (its call was already on its way) changes nothing.
        if (current() && (packed == 0 || center->m_phase.kind == Phase::Kind::packing))
            center->setPhase(Phase::packing(packed));
    };
    QCoro::Task<std::expected<QString, std::error_code>> running =
        runExport(library, runFolder, std::move(account), onProgress, onPacking, cancel);
    std::expected<QString, std::error_code> result = co_await std::move(running);
    // A run that succeeded just as it was cancelled counts as cancelled, so no path into the
    // cleared export area is announced. Past this line a result also means that the center still
    // exists.
    if (result && (cancel.isCancelled() || !current()))
        result = std::unexpected(std::make_error_code(std::errc::operation_canceled));
    if (result) {
        center->setPhase(Phase::ready(*result));
        co_return;
    }
    // Also catches files a worker wrote after cancel() had emptied the export area.
    QDir(runFolder).removeRecursively();
    // The phase now belongs to nobody or to a newer run, so this job leaves it alone and shows no
    // message.
    if (!current())
        co_return;
    center->m_runID.reset();
    center->setPhase(Phase::idle());
    // Cancelling is not reported as a failure.
    if (!data_export_center_detail::isCancellation(result.error()) && !cancel.isCancelled())
        SnackbarCenter::shared().show(exportFailureText(result.error()), {}, 6, SnackbarCenter::Kind::refusal);
}

QCoro::Task<std::expected<QString, std::error_code>>
DataExportCenter::runExport(QPointer<LibraryStore> library, QString runFolder, AccountData account,
                            std::function<void(qint64, qint64)> onProgress, std::function<void(double)> onPacking,
                            CancelToken cancel)
{
    const auto cancelled = [] { return std::unexpected(std::make_error_code(std::errc::operation_canceled)); };
    clearExportTemp();
    const QString exportFolderName = u"Pelko Export "_s + exportStamp(Clock::shared().now());
    const QDir exportFolder(QDir(runFolder).filePath(exportFolderName));
    std::error_code created;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(exportFolder.path()).toStdString()),
                                        created);
    if (created)
        co_return std::unexpected(created);

    QList<MeetingProject *> projects;
    QList<CourseCategory *> categories;
    // With the library gone or a fetch failing, the lists stay empty and the run goes on with the
    // account's data.
    if (library) {
        projects = library->fetchProjects({{}, {SortOrder::by(MeetingProject::Property::createdAt)}}).value_or(
            QList<MeetingProject *>());
        categories = library->fetchCategories({{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                         .value_or(QList<CourseCategory *>());
    }
    QHash<QUuid, QString> categoryNames;
    QList<ExportCategory> exportCategories;
    QList<QUuid> projectIDs;
    for (const CourseCategory *category : categories) {
        // Should an ID occur twice, the name that comes first by sortIndex is kept, while both
        // categories are exported.
        if (!categoryNames.contains(category->id()))
            categoryNames.insert(category->id(), category->name());
        exportCategories.append(ExportCategory::from(*category));
    }
    // IDs are kept instead of pointers, since a record may be deleted during one of the awaits
    // below.
    for (const MeetingProject *project : projects)
        projectIDs.append(project->id());
    const qint64 total = projects.size();
    onProgress(0, total);

    QSet<QString> usedFolders;
    QList<QByteArray> encodedRecordings;
    QList<ExportAIEvent> aiEvents;
    for (qint64 i = 0; i < total; ++i) {
        // Back to the event loop before each record, which redraws the progress: a worker already done when it is
        // awaited goes on at once, and a small library was then exported to the end inside the call that started it.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(pause);
        if (cancel.isCancelled())
            co_return cancelled();
        // The library may have changed while the last recording was written: look the record up again.
        const MeetingProject *project = library ? library->project(projectIDs.at(i)) : nullptr;
        // A recording deleted meanwhile still counts as finished, so that the progress reaches its
        // total.
        if (!project) {
            onProgress(i + 1, total);
            continue;
        }
        std::optional<QString> categoryName;
        // An ID without a known category leaves the name unset.
        if (const std::optional<QUuid> id = project->categoryID(); id && categoryNames.contains(*id))
            categoryName = categoryNames.value(*id);
        // Taken here, on the main thread, so that the worker gets a copy and never touches the
        // live record.
        const RecordingSnapshot snapshot(*project, categoryName);
        const QString top = project->deletedAt() ? u"Trash"_s : u"Recordings"_s;
        const QString baseName = recordingFolderName(*project);
        QString relative = top + u'/' + baseName;
        // Three recordings named "Physics" become "Recordings/Physics", "Recordings/Physics 2" and
        // "Recordings/Physics 3". The top folder is part of the key, so one in the trash keeps the
        // plain name.
        for (int n = 2; usedFolders.contains(relative); ++n)
            relative = top + u'/' + baseName + u' ' + QString::number(n);
        usedFolders.insert(relative);

        ExportRecording recording(*project, relative, categoryName);
        recording.audioFiles = snapshot.fileNames();
        std::optional<QByteArray> encoded = exportEncoded(recording.toJson());
        if (!encoded)
            co_return std::unexpected(std::make_error_code(std::errc::invalid_argument));
        encodedRecordings.append(std::move(*encoded));
        // A recording in the trash is exported with its files but adds no event.
        if (!project->deletedAt())
            aiEvents.append(ExportAIEvent::of(*project));

        const QString folder = exportFolder.filePath(relative);
        // The lambda owns copies of all it uses, and awaiting the future leaves the main thread
        // free while the files are written.
        QFuture<std::error_code> writing =
            QtConcurrent::run([snapshot, folder, cancel] { return snapshot.write(folder, &cancel); });
        const std::error_code written = co_await writing;
        // One failed recording ends the whole export; job() then removes what was written so far.
        if (written)
            co_return std::unexpected(written);
        onProgress(i + 1, total);
    }
    if (cancel.isCancelled())
        co_return cancelled();

    ExportRoot root;
    root.categories = exportCategories;
    root.events.manual = account.manual;
    root.events.done = data_export_center_detail::sorted(account.done);
    root.events.hidden = data_export_center_detail::sorted(account.hidden);
    root.events.fromRecordings = aiEvents;
    root.timetable = account.timetable;
    root.exportedAt = Clock::shared().now();
    root.app = ExportRoot::appText();
    const std::optional<QByteArray> rootBytes = exportEncoded(root.toJson());
    if (!rootBytes)
        co_return std::unexpected(std::make_error_code(std::errc::invalid_argument));

    // Only the important events go into the Markdown, while the JSON root above holds them all.
    QList<ExportAIEvent> important;
    std::copy_if(aiEvents.cbegin(), aiEvents.cend(), std::back_inserter(important),
                 [](const ExportAIEvent &event) { return event.important; });
    LibraryExportPacking::Input input{*rootBytes,
                                      encodedRecordings,
                                      exportFolder.path(),
                                      eventsMarkdown(account.manual, important, categoryNames),
                                      account.timetable ? std::optional(timetableMarkdown(*account.timetable))
                                                        : std::nullopt,
                                      exportReadme(total),
                                      runFolder,
                                      exportFolderName};
    // Switches the phase before the worker starts; the shares it sends later are accepted only
    // while packing.
    onPacking(0);
    // The archive is written on a worker; the share written goes back to the main thread, in whole percents.
    // Called on the one packing thread only.
    auto packed = [onPacking, shown = std::make_shared<int>(0)](double written) {
        // Rounded down: 0.376 and 0.379 both give 37, and the second is dropped below. At most 100
        // calls are queued, however often the writer reports.
        const int percent = int(std::clamp(written, 0.0, 1.0) * 100);
        if (percent <= *shown)
            return;
        *shown = percent;
        // Queued on the application object, so onPacking runs in the main thread's event loop and
        // not on the packing thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onPacking, percent] { onPacking(percent / 100.0); }, Qt::QueuedConnection);
    };
    QFuture<std::expected<QString, std::error_code>> packing = QtConcurrent::run(
        [input, cancel, packed] { return LibraryExportPacking::packExportFolder(input, &cancel, packed); });
    // Success and error both go to job() unchanged, which decides on the phase and the message.
    co_return co_await packing;
}

} // namespace pelko
