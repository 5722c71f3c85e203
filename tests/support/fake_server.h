#pragma once
// A stand-in for the maker's server: a real HTTP/1.1 server on 127.0.0.1 with a free port. Each test scripts the
// answers of the routes it needs and reads back every request that arrived. Unscripted routes answer 404.
#include "support/hang_limit.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace pelko::test {

struct RecordedRequest {
    QByteArray method;
    QString path;
    QByteArray target; // the request line's target as sent, escapes kept
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QList<QByteArray> headerNames;         // the same names, in the order they were sent
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
};

// The request line and headers of an HTTP request head (everything before the empty line); no body.
RecordedRequest parseRequestHead(const QByteArray &head);

class HeldReply;

struct FakeResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    // Close the connection without answering, as a server that went away mid-request.
    bool dropConnection = false;
    // Keep the request waiting until the test releases or drops it through this handle (a long-poll).
    std::shared_ptr<HeldReply> hold;

    static FakeResponse json(int status, const QJsonValue &body);
    static FakeResponse text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    FakeResponse &withDelay(std::chrono::milliseconds wait);
    static FakeResponse dropped();
    static FakeResponse heldBy(std::shared_ptr<HeldReply> held);
};

// Requests that a route holds without an answer until the test says so: release() answers every one held now,
// drop() closes their connections. A request whose client gave up (aborted, timed out) leaves the hold by itself.
class HeldReply
{
public:
    static std::shared_ptr<HeldReply> make() { return std::make_shared<HeldReply>(); }
    // Requests held now whose connection is still open.
    int waiting() const;
    void release(const FakeResponse &response);
    void drop();

private:
    friend class FakeServer;
    struct Waiter {
        QPointer<QTcpSocket> socket;
        std::function<void(const FakeResponse &)> answer;
    };
    QList<Waiter> m_waiters;
};

class FakeServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    bool start();
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    // Answers every request to `method path` (path without query) with `response`.
    void route(const QByteArray &method, const QString &path, FakeResponse response);
    // Answers with a handler that sees the request.
    void route(const QByteArray &method, const QString &path, Handler handler);
    // Answers every request to `method` whose path starts with `prefix` and has no exact route.
    void routePrefix(const QByteArray &method, const QString &prefix, Handler handler);
    // Answers the next requests with these responses in turn; the last one repeats.
    void routeSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until `count` requests arrived or the wait ran out; returns whether they did.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = kHangLimit);

Q_SIGNALS:
    void requestReceived(const pelko::test::RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request, bool keepAlive);
    void write(QTcpSocket *socket, const FakeResponse &response, bool keepAlive);
    FakeResponse answer(const RecordedRequest &request);

    QTcpServer *m_server;
    QHash<QString, Handler> m_handlers;
    QList<std::pair<QString, Handler>> m_prefixHandlers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
};

} // namespace pelko::test

Q_DECLARE_METATYPE(pelko::test::FakeResponse)
