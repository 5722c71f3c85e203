#include "platform/single_instance.h"

#include "core/app_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <signal.h>
#include <unistd.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

QStringList SingleInstance::awaitEarlierExit(const QStringList &arguments, std::chrono::milliseconds limit)
{
    QStringList kept;
    qint64 pid = 0;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1StringView(kAfterExitArgument))) {
            bool ok = false;
            const qint64 value = argument.mid(int(qstrlen(kAfterExitArgument))).toLongLong(&ok);
            if (ok && value > 0)
                pid = value;
            continue;
        }
        kept.append(argument);
    }
    if (pid > 0 && pid != QCoreApplication::applicationPid()) {
        QElapsedTimer waited;
        waited.start();
        while (processIsRunning(pid) && waited.elapsed() < limit.count())
            QThread::msleep(50);
    }
    return kept;
}

bool SingleInstance::processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only checks: no such process answers ESRCH; one of another user's still exists.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace single_instance_detail {

// Requests are one line of compact JSON; the answer is one line too.
constexpr char kAcknowledgement[] = "ok\n";
QByteArray encode(const SingleInstance::Request &request)
{
    QJsonObject object;
    object.insert(u"arguments"_s, QJsonArray::fromStringList(request.arguments));
    object.insert(u"workingDirectory"_s, request.workingDirectory);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SingleInstance::Request> decode(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue arguments = object.value(u"arguments"_s);
    const QJsonValue folder = object.value(u"workingDirectory"_s);
    if (!arguments.isArray() || !folder.isString())
        return std::nullopt;
    SingleInstance::Request request;
    for (const QJsonValue &argument : arguments.toArray()) {
        if (!argument.isString())
            return std::nullopt;
        request.arguments.append(argument.toString());
    }
    request.workingDirectory = folder.toString();
    return request;
}

bool isPrivateFolder(const QString &path)
{
    const QFileInfo folder(path);
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
    return folder.isDir() && !folder.isSymLink() && folder.ownerId() == uint(::getuid())
           && !(folder.permissions() & others);
}

} // namespace single_instance_detail

QString SingleInstance::defaultServerName()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/pelko-instance"_s;
}

bool SingleInstance::fitsHandOff(const Request &request)
{
    return single_instance_detail::encode(request).size() <= kMaxRequestBytes;
}

bool SingleInstance::handOff(const Request &request, const QString &serverName, QString *answer)
{
    const QByteArray encoded = single_instance_detail::encode(request);
    if (encoded.size() > kMaxRequestBytes)
        return false;
    const int timeout = int(kHandOffTimeout.count());
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeout))
        return false;
    socket.write(encoded);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeout))
            return false;
    }
    if (socket.readLine() != single_instance_detail::kAcknowledgement)
        return false;
    // The answer is what follows, up to the end of the connection.
    if (answer) {
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(timeout)) {
        }
        *answer = QString::fromUtf8(socket.readAll()).trimmed();
    }
    return true;
}

// The socket's side of the instance, on its own thread: accepts the launches, reads each request, acknowledges it
// at once and hands it to the main thread; the answer the main thread gives follows on the same connection.
class SingleInstance::Listener : public QObject
{
public:
    explicit Listener(SingleInstance *owner) : m_owner(owner) {}

    bool listen(const QString &serverName, QLocalServer::SocketOptions options)
    {
        if (!m_server) {
            m_server = new QLocalServer(this);
            connect(m_server, &QLocalServer::newConnection, this, &Listener::acceptConnections);
        }
        m_server->setSocketOptions(options);
        QLocalServer::removeServer(serverName);
        return m_server->listen(serverName);
    }

    // The main thread's answer to the request of `id`, and the end of that connection.
    void finish(quint64 id, const QByteArray &answer)
    {
        const QPointer<QLocalSocket> connection = m_connections.take(id);
        if (!connection)
            return;
        connection->write(answer);
        connection->flush();
        connection->disconnectFromServer();
    }

private:
    void acceptConnections()
    {
        while (QLocalSocket *connection = m_server->nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            connect(connection, &QLocalSocket::readyRead, this, [this, connection = QPointer(connection)] {
                if (connection)
                    read(*connection);
            });
        }
    }

    void read(QLocalSocket &connection)
    {
        if (!connection.canReadLine()) {
            if (connection.bytesAvailable() > kMaxRequestBytes)
                connection.abort();
            return;
        }
        // A line past the limit is refused however it arrived (in one piece or in several), as a launch expects.
        const QByteArray line = connection.readLine(kMaxRequestBytes);
        if (!line.endsWith('\n')) {
            connection.abort();
            return;
        }
        const std::optional<Request> request = single_instance_detail::decode(line);
        if (!request) {
            connection.abort();
            return;
        }
        // Taken: the launch may go. The main thread acts on it when it comes to it.
        connection.write(single_instance_detail::kAcknowledgement);
        connection.flush();
        const quint64 id = ++m_lastID;
        m_connections.insert(id, QPointer(&connection));
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, request = *request, id] { owner->take(request, id); }, Qt::QueuedConnection);
    }

    // Lives on the main thread and outlives this listener's thread (its destructor ends the thread first).
    SingleInstance *m_owner;
    QLocalServer *m_server = nullptr;
    QHash<quint64, QPointer<QLocalSocket>> m_connections;
    quint64 m_lastID = 0;
};

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
    , m_thread(new QThread(this))
    , m_listener(new Listener(this))
{
    m_thread->setObjectName(u"pelko-instance"_s);
    m_listener->moveToThread(m_thread);
    m_thread->start();
}

SingleInstance::~SingleInstance()
{
    // The listener and its server go on their own thread, where their socket notifiers live; then the thread ends.
    QMetaObject::invokeMethod(m_listener, [listener = m_listener] { delete listener; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool SingleInstance::listen()
{
    if (m_listening)
        return true;
    // Someone answering there is a running Pelko; a socket nobody answers on was left by one that died. (The
    // server puts its socket in place by renaming, so listening alone would quietly take over a live one.)
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(int(kHandOffTimeout.count())))
        return false;
    const QString folder = QFileInfo(m_serverName).absolutePath();
    QDir().mkpath(folder);
    // Only this user may hand the application requests. In a folder nobody else may enter (the runtime folder is
    // one) the socket is private as it stands; elsewhere Qt makes it private itself, which it does by building it
    // in a temporary folder beside it: a few file-system steps that cost milliseconds at every start on some disks.
    const QLocalServer::SocketOptions options = single_instance_detail::isPrivateFolder(folder)
                                                    ? QLocalServer::NoOptions
                                                    : QLocalServer::UserAccessOption;
    bool listening = false;
    QMetaObject::invokeMethod(
        m_listener, [this, options, &listening] { listening = m_listener->listen(m_serverName, options); },
        Qt::BlockingQueuedConnection);
    m_listening = listening;
    return listening;
}

bool SingleInstance::isListening() const
{
    return m_listening;
}

void SingleInstance::take(const Request &request, quint64 connection)
{
    const QString answer = m_answering ? m_answering(request) : QString();
    QMetaObject::invokeMethod(
        m_listener, [listener = m_listener, connection, bytes = answer.toUtf8()] { listener->finish(connection, bytes); },
        Qt::QueuedConnection);
    if (!m_answering)
        Q_EMIT requestReceived(request);
}

} // namespace pelko
