#include "import/source_copy.h"

#include "core/cancel_token.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/qtconcurrenttask.h>
#include <atomic>
#include <memory>

namespace pelko {

namespace source_copy_detail {

// The copy's newest share, and whether a report of it is queued for the main thread.
struct LatestShare {
    std::atomic<double> fraction = 0;
    std::atomic<bool> queued = false;
};

} // namespace source_copy_detail

SourceCopy::SourceCopy(QObject *parent)
    : QObject(parent)
{
}

void SourceCopy::deliver(quint64 generation, double fraction)
{
    if (m_running && generation == m_generation)
        Q_EMIT progressed(fraction);
}

QCoro::Task<SourceCopy::Result> SourceCopy::run(QString path)
{
    const quint64 generation = ++m_generation;
    m_running = true;
    QPointer<SourceCopy> self(this);
    // Called on the worker after each mebibyte: it keeps the newest share and queues a report only when none is on
    // its way, so the main thread takes one report a turn however fast the disk is (one a mebibyte had the page
    // rebuild its progress thousands of times for a long video, holding everything else the main thread serves).
    // The application object outlives any page.
    const auto latest = std::make_shared<source_copy_detail::LatestShare>();
    FileStore::Progress progress = [self, generation, latest](double fraction) {
        latest->fraction.store(fraction);
        if (latest->queued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, latest] {
                // Cleared before the share is read: a share stored after this queues a report of its own.
                latest->queued.store(false);
                if (self)
                    self->deliver(generation, latest->fraction.load());
            },
            Qt::QueuedConnection);
    };
    // The program waits for its workers when it ends: a long copy stops there instead of holding the exit.
    const CancelToken quit = CancelToken::applicationQuit();
    QFuture<std::expected<FileStore::ImportResult, FileStoreError>> copying =
        QtConcurrent::task([path, progress, quit] { return FileStore::importFile(path, progress, quit); })
            .withPriority(kPriority)
            .spawn();
    std::expected<FileStore::ImportResult, FileStoreError> copied = co_await copying;
    if (self && self->m_generation == generation)
        self->m_running = false;
    Result result{std::move(copied)};
    co_return result;
}

} // namespace pelko
