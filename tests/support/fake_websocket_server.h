#pragma once
// A websocket server on 127.0.0.1 for the realtime engines' tests. It records the upgrade requests and every
// frame that arrives, in order, answers frames with replies the test scripts, and can refuse the upgrade with a
// chosen HTTP status or stop reading to play a connection too slow to carry the audio.
#include "support/fake_server.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace pelko::test {

struct WebSocketFrame {
    enum class Kind { text, binary };
    Kind kind = Kind::text;
    QByteArray payload;

    qsizetype size() const { return payload.size(); }
    QString text() const { return QString::fromUtf8(payload); }
};

class FakeWebSocketServer : public QObject
{
    Q_OBJECT
public:
    // The text replies to one frame (none by default).
    using Replier = std::function<QStringList(const WebSocketFrame &)>;

    explicit FakeWebSocketServer(QObject *parent = nullptr);
    ~FakeWebSocketServer() override;

    bool start();
    QUrl url() const; // ws://127.0.0.1:<port>

    // Answers the next upgrades with this HTTP status instead of switching protocols; 0 accepts again.
    void refuseUpgrades(int status) { m_refuseStatus = status; }
    // Accepts the connection but never answers the upgrade.
    void holdUpgrades(bool hold) { m_holdUpgrades = hold; }
    void setReplier(Replier replier) { m_replier = std::move(replier); }

    // To the current connection.
    void sendText(const QString &text);
    void sendBinary(const QByteArray &bytes);
    // Closes the current connection (a normal close) or drops it without a close frame.
    void closeConnection();
    void dropConnection();
    // Stops reading from the current connection: what the client writes piles up in the buffers until its
    // sends no longer complete.
    void stopReading();
    // Takes the bytes again, those that piled up first.
    void resumeReading();

    QList<RecordedRequest> upgrades() const { return m_upgrades; }
    QList<WebSocketFrame> frames() const { return m_frames; }
    // How many text frames arrived with exactly this text.
    int textFrameCount(const QString &text) const;
    bool isConnected() const;
    // Spins the event loop until `count` frames arrived or the wait ran out.
    bool waitForFrames(int count, std::chrono::milliseconds timeout = kHangLimit);
    bool waitForDisconnect(std::chrono::milliseconds timeout = kHangLimit);

Q_SIGNALS:
    void frameReceived(const pelko::test::WebSocketFrame &frame);

private:
    void onTcpConnection();
    void onUpgradeRequest(QTcpSocket *socket);
    void onWebSocket();
    void record(WebSocketFrame frame);

    QTcpServer *m_tcp;
    QWebSocketServer *m_server;
    QPointer<QTcpSocket> m_currentTcp;
    QPointer<QWebSocket> m_current;
    int m_refuseStatus = 0;
    bool m_holdUpgrades = false;
    Replier m_replier;
    QList<RecordedRequest> m_upgrades;
    QList<WebSocketFrame> m_frames;
};

} // namespace pelko::test
