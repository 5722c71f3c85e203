#pragma once
// Start-up measurement: when PELKO_BENCH_T0 holds the steady-clock time (nanoseconds) at which a benchmark started this
// process, the first paint of `window` prints the milliseconds since then and the number of shared libraries mapped by
// then. A window whose content is made after its first frame says so when it is installed; the probe then also waits
// for the content's first paint and prints its milliseconds as "content-paint-ms". Header-only, so that the bare
// comparison window of the start-up benchmark measures itself the same way. With PELKO_STARTUP_TRACE set as well,
// mark() prints the milliseconds at which each step of the start was reached and the main thread's processor time by
// then, to find where the time goes (and what of it was waiting), and the first paint lists the shared libraries mapped
// by then ("mapped <path>").
// Once the window (or its content) has painted, the probe clicks into the window as a user would the moment it shows: a
// press and release posted to the window, which the event loop delivers behind whatever work the start queued
// meanwhile. When the loop delivers the press to the window, the probe prints "input-ms" and ends the loop: the start
// is over only when the window answers.
// With PELKO_BENCH_SETTLE_MS set as well, the click does not end the loop: from the click for that many
// milliseconds, while what the start began settles, the probe measures the stretches between two turns of the event
// loop (a timer due at every turn) and then prints "settle-longest-ms", "settle-over-16ms" and "settle-over-50ms" (the
// stretches longer than a frame and than 50 ms) and ends the loop. With PELKO_STARTUP_TRACE set, each stretch over a
// frame is printed as "startup-stretch <ms at its end> <length>".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <link.h>

namespace pelko {

class FirstPaintProbe : public QObject
{
public:
    enum class Content { inWindow, later };

    static void install(QWidget *window, Content content = Content::inWindow)
    {
        bool ok = false;
        const qint64 t0 = qEnvironmentVariable("PELKO_BENCH_T0").toLongLong(&ok);
        if (!ok)
            return;
        auto *probe = new FirstPaintProbe(window, t0, content == Content::later);
        probe->m_settleMs = qEnvironmentVariable("PELKO_BENCH_SETTLE_MS").toInt();
        window->installEventFilter(probe);
        current() = probe;
    }

    // The content made after the window's first frame: its first paint ends the measurement.
    static void watchContent(QWidget *content)
    {
        if (FirstPaintProbe *probe = current(); probe && probe->m_contentLater && !probe->m_content) {
            probe->m_content = content;
            content->installEventFilter(probe);
        }
    }

    // Prints "startup-mark <ms> cpu=<ms> <step>" when both PELKO_BENCH_T0 and PELKO_STARTUP_TRACE are set.
    static void mark(const char *step)
    {
        static const qint64 t0 = qEnvironmentVariableIsSet("PELKO_STARTUP_TRACE")
                                     ? qEnvironmentVariable("PELKO_BENCH_T0").toLongLong()
                                     : 0;
        if (t0 > 0) {
            // Beside the wall clock, the main thread's own processor time: where the two part, it was waiting.
            timespec cpu{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            std::printf("startup-mark %.3f cpu=%.3f %s\n", millisecondsSince(t0),
                        double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, step);
            std::fflush(stdout);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_clicked && watched == m_clicked && event->type() == QEvent::MouseButtonPress) {
            m_clicked = nullptr;
            std::printf("input-ms %.3f\n", millisecondsSince(m_t0));
            std::fflush(stdout);
            if (m_settleMs <= 0)
                QCoreApplication::exit(0);
            return QObject::eventFilter(watched, event);
        }
        if (event->type() != QEvent::Paint)
            return QObject::eventFilter(watched, event);
        if (!m_seen && watched == parent()) {
            m_seen = true;
            mark("first paint event");
            // Queued: runs once this paint has been drawn and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("first-paint-ms %.3f\nshared-libraries %d\n", millisecondsSince(m_t0),
                                sharedLibraryCount());
                    if (qEnvironmentVariableIsSet("PELKO_STARTUP_TRACE"))
                        printSharedLibraries();
                    std::fflush(stdout);
                    if (!m_contentLater)
                        click();
                },
                Qt::QueuedConnection);
        } else if (!m_contentSeen && m_content && watched == m_content) {
            m_contentSeen = true;
            mark("content paint event");
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mark("content painted");
                    std::printf("content-paint-ms %.3f\n", millisecondsSince(m_t0));
                    std::fflush(stdout);
                    click();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchSettling()
    {
        m_turns.setInterval(0);
        connect(&m_turns, &QTimer::timeout, this, [this] {
            const double stretch = double(m_sinceTurn.nsecsElapsed()) / 1e6;
            m_sinceTurn.restart();
            m_longestMs = std::max(m_longestMs, stretch);
            m_over16 += stretch > 16.0 ? 1 : 0;
            m_over50 += stretch > 50.0 ? 1 : 0;
            if (stretch > 16.0 && qEnvironmentVariableIsSet("PELKO_STARTUP_TRACE"))
                std::printf("startup-stretch %.3f %.3f\n", millisecondsSince(m_t0), stretch);
            if (m_settling.elapsed() >= m_settleMs) {
                m_turns.stop();
                std::printf("settle-longest-ms %.3f\nsettle-over-16ms %d\nsettle-over-50ms %d\n", m_longestMs,
                            m_over16, m_over50);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }
        });
        m_settling.start();
        m_sinceTurn.start();
        m_turns.start();
    }

    // A click at the window's lower right corner, clear of its controls, posted to the window as the platform
    // would hand it in.
    void click()
    {
        if (m_settleMs > 0)
            watchSettling();
        auto *window = static_cast<QWidget *>(parent());
        QWindow *handle = window->windowHandle();
        if (!handle) {
            QCoreApplication::exit(0);
            return;
        }
        m_clicked = handle;
        handle->installEventFilter(this);
        const QPointF at(window->width() - 2, window->height() - 2);
        const QPointF global = window->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(handle, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        }
    }

    static double millisecondsSince(qint64 t0)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - t0) / 1e6;
    }

    static void printSharedLibraries()
    {
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *) {
                if (info->dlpi_name && *info->dlpi_name)
                    std::printf("mapped %s\n", info->dlpi_name);
                return 0;
            },
            nullptr);
    }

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

    static QPointer<FirstPaintProbe> &current()
    {
        static QPointer<FirstPaintProbe> probe;
        return probe;
    }

    FirstPaintProbe(QWidget *window, qint64 t0, bool contentLater)
        : QObject(window), m_t0(t0), m_contentLater(contentLater)
    {
    }
    qint64 m_t0;
    bool m_contentLater;
    bool m_seen = false;
    QPointer<QWidget> m_content;
    bool m_contentSeen = false;
    QPointer<QWindow> m_clicked;
    int m_settleMs = 0;
    QTimer m_turns;
    QElapsedTimer m_settling;
    QElapsedTimer m_sinceTurn;
    double m_longestMs = 0;
    int m_over16 = 0;
    int m_over50 = 0;
};

} // namespace pelko
