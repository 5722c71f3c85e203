/*
 * Holds the observed sets of project ids, brings progress reports onto the coordinator's thread
 * and reads imported documents on a worker. The functions that change a set signal only when its
 * content really changes. A progress callback goes through the scale of its step into
 * postProgress(), which queues the write and checks the project again when the write runs. The
 * document reader hands its result to the awaiting coroutine; for a PDF it first races the read
 * against a time limit.
 */
#include "processing/processing_coordinator.h"

#include "core/cancel_token.h"
#include "core/clock.h"
#include "import/document_importer.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"
#include "processing/translation_runner.h"

#include <QCoroFuture>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/qtconcurrenttask.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_coordinator_detail {

// The QPointer empties itself when its object is destroyed, so the destructor has nothing to
// reset. A second coordinator replaces the first; once the second is destroyed this holds null,
// not the first again.
QPointer<ProcessingCoordinator> &currentCoordinator()
{
    static QPointer<ProcessingCoordinator> coordinator;
    return coordinator;
}

// The reader works for a user who waits for it, ahead of background work on the same pool.
constexpr int kDocumentReaderPriority = 1;

} // namespace processing_coordinator_detail

ProcessingCoordinator::ProcessingCoordinator()
{
    processing_coordinator_detail::currentCoordinator() = this;
}

ProcessingCoordinator::~ProcessingCoordinator() = default;

ProcessingCoordinator *ProcessingCoordinator::current()
{
    return processing_coordinator_detail::currentCoordinator().data();
}

void ProcessingCoordinator::setTasks(QSet<QUuid> tasks)
{
    if (m_tasks == tasks)
        return;
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

void ProcessingCoordinator::markFetching(const QUuid &id)
{
    if (m_fetching.contains(id))
        return;
    m_fetching.insert(id);
    Q_EMIT fetchingChanged();
}

void ProcessingCoordinator::beginWaiting(const QUuid &id)
{
    if (m_waiting.contains(id))
        return;
    m_waiting.insert(id);
    Q_EMIT waitingChanged();
}

void ProcessingCoordinator::endWaiting(const QUuid &id)
{
    // remove() is true only if the id was in the set, so ending the same wait twice signals once.
    if (m_waiting.remove(id))
        Q_EMIT waitingChanged();
}

void ProcessingCoordinator::reportTranscribingProgress(const QPointer<MeetingProject> &project,
                                                       const QPointer<LibraryStore> &context, const QString &message,
                                                       double fraction)
{
    // With a fraction of 0.5 the bar stands at 0.3, and a finished transcription leaves it at 0.6.
    postProgress(project, context, ProjectStatus::transcribing, message, 0.6 * fraction);
}

void ProcessingCoordinator::reportAnalyzingProgress(const QPointer<MeetingProject> &project,
                                                    const QPointer<LibraryStore> &context, const QString &message,
                                                    double fraction)
{
    // A fraction of 0.5 gives 0.62 + 0.19 = 0.81. Starting above the 0.6 where transcription ends
    // keeps the bar from falling back when the step changes.
    postProgress(project, context, ProjectStatus::analyzing, message, 0.62 + 0.38 * fraction);
}

ProcessingCoordinator::ProgressReport ProcessingCoordinator::transcribingProgress(const ProcessingRun &run)
{
    // Captures guarded pointers instead of the run, so the callback does not depend on how long
    // the run lives.
    return [coordinator = QPointer(this), project = run.project, context = run.context](const QString &message,
                                                                                       double fraction) {
        if (coordinator)
            coordinator->reportTranscribingProgress(project, context, message, fraction);
    };
}

ProcessingCoordinator::ProgressReport ProcessingCoordinator::analyzingProgress(const ProcessingRun &run)
{
    return [coordinator = QPointer(this), project = run.project, context = run.context](const QString &message,
                                                                                       double fraction) {
        if (coordinator)
            coordinator->reportAnalyzingProgress(project, context, message, fraction);
    };
}

void ProcessingCoordinator::postProgress(const QPointer<MeetingProject> &project, const QPointer<LibraryStore> &context,
                                         ProjectStatus step, const QString &message, double progress)
{
    const QString status = step.toRaw();
    // Queued even when called on the coordinator's own thread, so a caller never sees the project
    // change during its call. With `this` as the receiver, a report still queued when the
    // coordinator is destroyed is dropped.
    QMetaObject::invokeMethod(
        this, [project, context, status, message, progress] {
            // Checked on delivery, not on posting: a transcription report worth 0.54 that arrives
            // when the project is already analyzing at 0.7 would otherwise pull the bar back.
            if (!ProcessingRun::isAlive(project.data(), context.data()) || project->statusRaw() != status)
                return;
            // The step's next save takes these along; a report alone is not worth a write.
            project->setStatusRaw(status);
            project->setProgress(progress);
            project->setStatusMessage(message);
            project->setUpdatedAt(Clock::shared().now());
        },
        Qt::QueuedConnection);
}

std::optional<QString> ProcessingCoordinator::categoryName(const QUuid &id, LibraryStore &context)
{
    const RecordQuery query{RecordFilter::where(CourseCategory::Property::id, RecordFilter::Op::equal, id), {}};
    const auto categories = context.fetchCategories(query);
    // A failed read and an unknown id look the same to the caller.
    if (!categories || categories->isEmpty())
        return std::nullopt;
    return categories->first()->name();
}

bool ProcessingCoordinator::isUnfiledLive(const MeetingProject &project)
{
    return !project.deletedAt() && !project.categoryID();
}

QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>>
ProcessingCoordinator::readDocumentText(const QString &filePath, SourceKind kind, Milliseconds pdfTimeLimit)
{
    using Segments = DocumentImporter::Segments;
    const CancelToken stop;
    // `filePath` is a reference, copied into the task before the first suspension. Code after a
    // co_await must not rely on it, as the caller's string may be gone by then.
    QFuture<Segments> reading =
        QtConcurrent::task([filePath, kind, stop] { return DocumentImporter::segments(filePath, kind, stop); })
            .withPriority(processing_coordinator_detail::kDocumentReaderPriority)
            .spawn();
    // Only a PDF is raced against the clock; for other kinds `pdfTimeLimit` has no effect.
    if (kind != SourceKind::pdf) {
        // Named steps: GCC 12 mishandles a co_await inside a braced initialiser.
        Segments segments = co_await reading;
        AsyncResult<QList<TranscriptSegment>, DocumentParseError> result{std::move(segments)};
        co_return result;
    }
    // The sleep ends early when the read is done. The watcher tells it on this thread, and outlives a read that ran
    // out of time: it goes once the reader is done.
    const CancelToken done;
    auto *watcher = new QFutureWatcher<Segments>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, done] {
        watcher->deleteLater();
        done.cancel();
    });
    // Set after connecting, so that the finished signal of a very quick read is not missed.
    watcher->setFuture(reading);
    QCoro::Task<bool> waiting = Clock::shared().sleep(pdfTimeLimit, done);
    // True when the whole limit passed, false when `done` cut the sleep short: a PDF read in 2 of
    // the 30 seconds resumes here after about 2.
    const bool ranOut = co_await std::move(waiting);
    if (ranOut) {
        stop.cancel();
        AsyncResult<QList<TranscriptSegment>, DocumentParseError> late{std::unexpected(DocumentParseError::timedOut)};
        co_return late;
    }
    // Reached only after the watcher has reported the end of the read, so result() returns without
    // blocking this thread.
    AsyncResult<QList<TranscriptSegment>, DocumentParseError> result{reading.result()};
    co_return result;
}

} // namespace pelko
