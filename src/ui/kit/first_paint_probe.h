#pragma once
// Start-up measurement: when PELKO_BENCH_T0 holds the steady-clock time (nanoseconds) at which a benchmark started
// this process, the first paint of `window` prints the milliseconds since then and the number of shared libraries
// mapped by then, and ends the event loop. Header-only, so that the bare comparison window of the start-up benchmark
// measures itself the same way.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <link.h>

namespace pelko {

class FirstPaintProbe : public QObject
{
public:
    static void install(QWidget *window)
    {
        bool ok = false;
        const qint64 t0 = qEnvironmentVariable("PELKO_BENCH_T0").toLongLong(&ok);
        if (ok)
            window->installEventFilter(new FirstPaintProbe(window, t0));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs once this paint has been drawn and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const auto now = std::chrono::steady_clock::now().time_since_epoch();
                    const double ms = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()
                                             - m_t0) / 1e6;
                    std::printf("first-paint-ms %.3f\nshared-libraries %d\n", ms, sharedLibraryCount());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Every loaded object but the program itself (which the loader lists without a name).
    static int sharedLibraryCount()
    {
        int count = 0;
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                if (info->dlpi_name && *info->dlpi_name)
                    ++*static_cast<int *>(data);
                return 0;
            },
            &count);
        return count;
    }

    FirstPaintProbe(QWidget *window, qint64 t0) : QObject(window), m_t0(t0) {}
    qint64 m_t0;
    bool m_seen = false;
};

} // namespace pelko
