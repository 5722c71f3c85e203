/*
 * Listens with a plain TCP server and hands a connection to a websocket server only once its
 * upgrade request has been recorded, so a test can refuse or hold the upgrade first. A socket
 * passes from onTcpConnection through onUpgradeRequest to onWebSocket, and from then on its
 * messages go to record, which stores, announces and answers them. Sending, closing and stalling
 * act on the newest accepted connection alone. Everything runs on the event loop, which the wait
 * methods keep turning.
 */
#include "support/fake_websocket_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace pelko::test {

FakeWebSocketServer::FakeWebSocketServer(QObject *parent)
    : QObject(parent)
    , m_tcp(new QTcpServer(this))
    , m_server(new QWebSocketServer(QStringLiteral("fake"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &FakeWebSocketServer::onTcpConnection);
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeWebSocketServer::onWebSocket);
}

FakeWebSocketServer::~FakeWebSocketServer() = default;

bool FakeWebSocketServer::start()
{
    return m_tcp->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeWebSocketServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_tcp->serverPort()));
}

void FakeWebSocketServer::onTcpConnection()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onUpgradeRequest(socket); });
    }
}

// The upgrade request is only peeked at: an accepted one is handed, unread, to the websocket server.
void FakeWebSocketServer::onUpgradeRequest(QTcpSocket *socket)
{
    const QByteArray head = socket->peek(socket->bytesAvailable());
    const qsizetype end = head.indexOf("\r\n\r\n");
    // The head can arrive in pieces; nothing was consumed, so the next readyRead peeks at the
    // whole again.
    if (end < 0)
        return;
    // One head per connection: without this, later websocket frames would be searched for an
    // upgrade request too.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    m_upgrades << parseRequestHead(head.left(end));

    // Holding wins over refusing, and the request is already recorded by now. Lifting the hold
    // does not revive this socket, as nothing listens to its readyRead any more.
    if (m_holdUpgrades)
        return;
    if (m_refuseStatus != 0) {
        socket->read(end + 4);
        socket->write("HTTP/1.1 " + QByteArray::number(m_refuseStatus) + " Refused\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    m_currentTcp = socket;
    m_server->handleConnection(socket);
}

void FakeWebSocketServer::onWebSocket()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_current = socket;
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            record({WebSocketFrame::Kind::text, text.toUtf8()});
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &bytes) {
            record({WebSocketFrame::Kind::binary, bytes});
        });
    }
}

void FakeWebSocketServer::record(WebSocketFrame frame)
{
    m_frames << frame;
    // Stored before it is announced, so a slot that reads frames() already finds it.
    Q_EMIT frameReceived(frame);
    if (!m_replier)
        return;
    for (const QString &reply : m_replier(frame))
        sendText(reply);
}

void FakeWebSocketServer::sendText(const QString &text)
{
    if (m_current)
        m_current->sendTextMessage(text);
}

void FakeWebSocketServer::sendBinary(const QByteArray &bytes)
{
    if (m_current)
        m_current->sendBinaryMessage(bytes);
}

void FakeWebSocketServer::closeConnection()
{
    if (m_current)
        m_current->close();
}

void FakeWebSocketServer::dropConnection()
{
    if (m_current)
        m_current->abort();
}

void FakeWebSocketServer::stopReading()
{
    if (!m_currentTcp)
        return;
    // The websocket no longer hears of new bytes, and the socket stops taking them from the system once a byte
    // is held, so what the client writes piles up until its sends no longer complete.
    m_currentTcp->blockSignals(true);
    m_currentTcp->setReadBufferSize(1);
}

void FakeWebSocketServer::resumeReading()
{
    if (!m_currentTcp)
        return;
    // Size 0 lifts the limit. Signals must be unblocked before the manual readyRead, which tells
    // the websocket of bytes that arrived while blocked; otherwise it would hear of them only with
    // the next new data.
    m_currentTcp->setReadBufferSize(0);
    m_currentTcp->blockSignals(false);
    Q_EMIT m_currentTcp->readyRead();
}

int FakeWebSocketServer::textFrameCount(const QString &text) const
{
    int count = 0;
    for (const WebSocketFrame &frame : m_frames)
        count += frame.kind == WebSocketFrame::Kind::text && frame.text() == text ? 1 : 0;
    return count;
}

bool FakeWebSocketServer::isConnected() const
{
    return m_current && m_current->state() == QAbstractSocket::ConnectedState;
}

// Counts every frame since construction, as the list is never cleared: with 3 already recorded,
// waiting for 2 more takes a count of 5.
bool FakeWebSocketServer::waitForFrames(int count, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (m_frames.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_frames.size() >= count;
}

// Returns true at once when no websocket was ever accepted.
bool FakeWebSocketServer::waitForDisconnect(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (isConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !isConnected();
}

} // namespace pelko::test
