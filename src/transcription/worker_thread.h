#pragma once
// Blocking work (decoding, encoding, recognition) runs on a thread of its own while the calling coroutine waits,
// so the caller's thread keeps serving its event loop.
#include <QCoroTask>
#include <QCoroThread>
#include <QThread>
#include <memory>
#include <optional>
#include <type_traits>

namespace pelko {

template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> runOnWorkerThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto result = std::make_shared<std::optional<Result>>();
    // A caller that drops the coroutine early leaves the thread to finish its work and delete itself.
    const auto release = [](QThread *thread) {
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            thread->deleteLater();
    };
    const std::unique_ptr<QThread, decltype(release)> worker(
        QThread::create([result, work = std::move(work)]() mutable { result->emplace(work()); }), release);
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    co_return std::move(**result);
}

} // namespace pelko
