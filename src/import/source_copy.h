#pragma once
// Copies a file the user imports into the library's Sources folder on a worker thread, so the page stays
// responsive, and hands the copy's progress to the main thread. Each run has a generation: a progress report of an
// earlier run, or one that arrives after its run has returned, is dropped, so a late report never shows progress
// again once the run is over.
#include "core/async_result.h"
#include "library/file_store.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace pelko {

class SourceCopy : public QObject
{
    Q_OBJECT
public:
    using Result = AsyncResult<FileStore::ImportResult, FileStoreError>;
    // The user waits on this copy: it goes ahead of background work queued in the shared pool.
    static constexpr int kPriority = 2;

    explicit SourceCopy(QObject *parent = nullptr);

    // The file store's checked, chunked copy into the Sources folder; the result comes back on the main thread.
    QCoro::Task<Result> run(QString path);
    // A run has started and not yet returned.
    bool isRunning() const { return m_running; }
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    // On the main thread, only for the run in progress.
    void progressed(double fraction);

private:
    void deliver(quint64 generation, double fraction);

    quint64 m_generation = 0;
    bool m_running = false;
};

} // namespace pelko
