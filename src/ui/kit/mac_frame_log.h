#pragma once
// A developer diagnostic, off unless the app is launched with "-PelkoFrameLog": it times the painted frames of the
// main window, logs frames that took too long and a summary every second, and twice writes a dump of the window's
// widget tree. Both go to text files in the user's caches folder ("pelko-frames.txt", "pelko-views.txt").
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QWindow;

namespace pelko {

class Clock;
class ScheduledCall;

class MacFrameLog final : public QObject
{
    Q_OBJECT
public:
    // True when the launch arguments hold "-PelkoFrameLog" exactly; decided once per process.
    static bool isEnabled();
    static bool isEnabledFor(const QStringList &arguments);
    // The process's log, made on first use, while the launch argument is given; nullptr without it, so that
    // nothing at all exists or runs then.
    static MacFrameLog *shared();

    explicit MacFrameLog(Clock &clock, QObject *parent = nullptr);
    ~MacFrameLog() override;

    // The page on screen, written by the app shell; it tags the long-frame and summary lines.
    QString route() const { return m_route; }
    void setRoute(const QString &route) { m_route = route; }

    // Begins timing the frames of the view's window and schedules the window dumps 4 s and 12 s from now. Only the
    // first call does anything.
    void start(QWidget *view);
    // Appends a time-stamped line to the buffer and rewrites the frame log file.
    void log(const QString &line);
    // Writes the structure of the window and its widget tree to the views file, replacing the last dump.
    void dumpWindow(QWidget *window);

    QStringList lines() const { return m_lines; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();
    void tick();
    static void dumpView(QWidget *view, int depth, QWidget *window, QStringList &lines);

    Clock &m_clock;
    QString m_route;
    bool m_started = false;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_windowHandle;
    // Times are the clock's monotonic readings, kept whole so that a gap of exactly 25 ms is not a long frame.
    std::optional<std::chrono::nanoseconds> m_last;
    std::chrono::nanoseconds m_second{0};
    std::vector<double> m_gaps; // milliseconds
    QStringList m_lines;
    std::chrono::nanoseconds m_t0;
    std::unique_ptr<ScheduledCall> m_firstDump;
    std::unique_ptr<ScheduledCall> m_secondDump;
};

} // namespace pelko
