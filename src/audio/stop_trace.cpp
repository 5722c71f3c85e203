#include "audio/stop_trace.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace stop_trace_detail {

// The one writer of the process: lines queue up in call order and are appended one by one, the file opened and
// closed for each, so no handle stays open between calls.
class Writer
{
public:
    Writer() : m_path(stopTraceFilePath()), m_thread([this](std::stop_token stop) { run(stop); }) {}
    ~Writer()
    {
        {
            // Under the lock, or a stop asked for just before the writer waits is missed and the join hangs.
            const std::lock_guard locker(m_lock);
            m_thread.request_stop();
        }
        m_wake.notify_all();
    }

    void enqueue(QByteArray line)
    {
        {
            const std::lock_guard locker(m_lock);
            m_lines.push_back(std::move(line));
        }
        m_wake.notify_all();
    }

    void flush()
    {
        std::unique_lock locker(m_lock);
        m_idle.wait(locker, [this] { return m_lines.empty() && !m_writing; });
    }

private:
    void run(std::stop_token stop)
    {
        pthread_setname_np(pthread_self(), "pelko.stoptrace");
        std::unique_lock locker(m_lock);
        while (true) {
            m_wake.wait(locker, [&] { return !m_lines.empty() || stop.stop_requested(); });
            if (m_lines.empty())
                return;
            const QByteArray line = std::move(m_lines.front());
            m_lines.pop_front();
            m_writing = true;
            locker.unlock();
            append(line);
            locker.lock();
            m_writing = false;
            if (m_lines.empty())
                m_idle.notify_all();
        }
    }

    void append(const QByteArray &line) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // The cache folder may not exist yet in a new profile; without it every line would be lost.
            QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                return;
        }
        file.write(line);
        file.close();
    }

    const QString m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QByteArray> m_lines;
    bool m_writing = false;
    std::jthread m_thread;
};

Writer &writer()
{
    static Writer instance;
    return instance;
}

} // namespace stop_trace_detail

QString stopTraceFilePath()
{
    static const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"pelko-stop-trace.log"_s);
    return path;
}

void stopTrace(const QString &message)
{
    const QString time = Clock::shared().now().toDateTime().toLocalTime().toString(u"HH:mm:ss.zzz"_s);
    const QCoreApplication *app = QCoreApplication::instance();
    const bool onMain = app && QThread::currentThread() == app->thread();
    const QString line = time + (onMain ? u" [main] "_s : u" [bg] "_s) + message + u'\n';
    stop_trace_detail::writer().enqueue(line.toUtf8());
}

void stopTraceFlush()
{
    stop_trace_detail::writer().flush();
}

} // namespace pelko
