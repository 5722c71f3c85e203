#include "import/source_copy.h"

#include "core/cancel_token.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/qtconcurrenttask.h>

namespace pelko {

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
    // Called on the worker: it only queues the report; the application object outlives any page.
    FileStore::Progress progress = [self, generation](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, fraction] {
                if (self)
                    self->deliver(generation, fraction);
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
