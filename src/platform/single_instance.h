#pragma once
// One Pelko per user. The first process listens on a local socket in the user's runtime folder; a later launch
// hands its request (its arguments and the folder it was started in) to that process and exits, so "open Pelko
// again", a desktop-entry action or a file opened with Pelko all reach the running application. Main thread only;
// the socket itself is served on a thread of its own, which takes each request at once whatever the main thread is
// doing (an import, a long layout), so a launch never gives up on a running Pelko that is merely busy.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>

class QThread;

namespace pelko {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    struct Request {
        // The launch's arguments without the program's name.
        QStringList arguments;
        // Where it was started, to resolve relative file paths against.
        QString workingDirectory;
        bool operator==(const Request &) const = default;
    };

    // How long a second launch waits for the running process to take its request.
    static constexpr std::chrono::milliseconds kHandOffTimeout{3000};
    // The longest request the running process takes, in its encoded form: a handful of paths and links fit many
    // times over; anything longer is refused whole, unread.
    static constexpr qint64 kMaxRequestBytes = 256 * 1024;
    // Whether `request` is short enough to be handed over (a longer one is never sent: it would not be taken).
    static bool fitsHandOff(const Request &request);

    // The longest a relaunched instance waits for the one it replaces to end.
    static constexpr std::chrono::milliseconds kAfterExitLimit{15000};
    // A launch whose arguments hold the after-exit wait (kAfterExitArgument) waits, at most `limit`, for that
    // process to end, before it looks for a running instance. Answers the arguments without the wait.
    static QStringList awaitEarlierExit(const QStringList &arguments, std::chrono::milliseconds limit = kAfterExitLimit);
    // Whether a process of `pid` is still running.
    static bool processIsRunning(qint64 pid);

    // The socket's path: "pelko-instance" in the user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultServerName();

    // Sends `request` to the process listening on `serverName`; true once that process confirmed it. False when
    // nobody listens (this launch is the first), the other process did not answer in time, or the request does not
    // fit (fitsHandOff), in which case nothing is sent. `answer`, when
    // given, receives the text the running process answered (empty for most requests).
    static bool handOff(const Request &request, const QString &serverName = defaultServerName(),
                        QString *answer = nullptr);

    explicit SingleInstance(const QString &serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; a socket left behind by a process that died is replaced. False when another process
    // listens already or the socket cannot be made.
    bool listen();
    bool isListening() const;

    // Takes each request in place of requestReceived; what it returns goes back to the launch that sent it. Runs
    // on the main thread, after the launch has been told its request was taken.
    void setAnswering(std::function<QString(const Request &)> answering) { m_answering = std::move(answering); }

    class Listener;

Q_SIGNALS:
    void requestReceived(const pelko::SingleInstance::Request &request);

private:
    // On the main thread: a request the listener took on connection `connection`.
    void take(const Request &request, quint64 connection);

    QString m_serverName;
    QThread *m_thread;
    Listener *m_listener;
    std::atomic<bool> m_listening = false;
    std::function<QString(const Request &)> m_answering;
};

} // namespace pelko
