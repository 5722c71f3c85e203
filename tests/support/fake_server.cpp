/*
 * Accepts local TCP connections, cuts their bytes into HTTP requests, records each one and answers
 * it from the routes a test has set. Bytes gather per socket in m_buffers; onReadyRead() takes
 * complete requests off the front, and respond() asks answer() for a reply, which goes to write()
 * at once or is parked in a HeldReply until the test releases it. Exact routes win over prefix
 * routes, and the rest get 404. It all runs on the event loop, so a test has to spin it, for
 * instance through waitForRequests(), for requests to arrive.
 */
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace pelko::test {

namespace fake_server_detail {

// The key under which both exact and prefix routes are stored: "get" and "/a" give "GET /a".
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

RecordedRequest parseRequestHead(const QByteArray &head)
{
    RecordedRequest request;
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at the line feed leaves a carriage return at the line's end, which trimmed() takes
    // off. value() gives an empty array for a part that is absent, so a short request line does
    // not fail here.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const QUrl target(QString::fromLatin1(request.target));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Only the first colon separates, so "Host: a:80" gives "host" and "a:80". A name sent
        // twice appears twice in headerNames, while headers keeps the later value.
        if (colon > 0) {
            request.headerNames.append(line.left(colon).trimmed().toLower());
            request.headers.insert(request.headerNames.last(), line.mid(colon + 1).trimmed());
        }
    }
    return request;
}

QJsonValue RecordedRequest::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue::Undefined;
}

FakeResponse FakeResponse::json(int status, const QJsonValue &body)
{
    FakeResponse response;
    response.status = status;
    // Other kinds of value, such as a string or null, leave the body empty but still get the JSON
    // content type.
    if (body.isObject())
        response.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        response.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return response;
}

FakeResponse FakeResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return response;
}

FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

FakeResponse &FakeResponse::withDelay(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

FakeResponse FakeResponse::dropped()
{
    FakeResponse response;
    response.dropConnection = true;
    return response;
}

FakeResponse FakeResponse::heldBy(std::shared_ptr<HeldReply> held)
{
    FakeResponse response;
    response.hold = std::move(held);
    return response;
}

int HeldReply::waiting() const
{
    // The pointer turns null once the socket is deleted; the state check also leaves out one that
    // has closed but is not deleted yet.
    return int(std::count_if(m_waiters.cbegin(), m_waiters.cend(), [](const Waiter &waiter) {
        return waiter.socket && waiter.socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void HeldReply::release(const FakeResponse &response)
{
    // The list is emptied before the answers go out, so a request held while they are sent stays
    // for the next release.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters) {
        if (waiter.socket)
            waiter.answer(response);
    }
}

void HeldReply::drop()
{
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters) {
        if (waiter.socket)
            waiter.socket->abort();
    }
}

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
}

FakeServer::~FakeServer() = default;

bool FakeServer::start()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeServer::route(const QByteArray &method, const QString &path, FakeResponse response)
{
    // Every request gets a copy of the same response; with a hold in it, the copies share one
    // HeldReply, so a single release() answers them all.
    m_handlers.insert(fake_server_detail::routeKey(method, path), [response](const RecordedRequest &) { return response; });
}

void FakeServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_handlers.insert(fake_server_detail::routeKey(method, path), std::move(handler));
}

void FakeServer::routeSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses)
{
    // The queue is behind a shared pointer so that copies of the handler draw from the same list.
    // With A and B queued, requests get A, B, B and so on; an empty list gives a 500.
    auto queue = std::make_shared<QList<FakeResponse>>(std::move(responses));
    m_handlers.insert(fake_server_detail::routeKey(method, path), [queue](const RecordedRequest &) {
        if (queue->isEmpty())
            return FakeResponse::json(500, QJsonObject{{QStringLiteral("error"), QStringLiteral("no_response")}});
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

QList<RecordedRequest> FakeServer::requests(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method.toUpper() && request.path == path)
            matching << request;
    }
    return matching;
}

bool FakeServer::waitForRequests(int count, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // Compared with the total recorded since the last clearRequests(), not with the requests that
    // arrive during the wait.
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_requests.size() >= count;
}

void FakeServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A connection may carry several requests one after another (keep-alive).
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // A request line needs three parts (method, target, version); a shorter one closes the
        // connection without being recorded.
        if (buffer.left(headerEnd).split('\n').value(0).trimmed().split(' ').size() < 3) {
            socket->disconnectFromHost();
            return;
        }
        RecordedRequest request = parseRequestHead(buffer.left(headerEnd));
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the length of the empty-line separator. With the separator at 50 and a
        // content-length of 10, the request is complete at 64 bytes; until then the bytes stay in
        // the buffer for the next readyRead.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        const bool keepAlive = request.headers.value("connection").toLower() != "close";
        m_requests << request;
        Q_EMIT requestReceived(request);
        respond(socket, request, keepAlive);
    }
}

void FakeServer::routePrefix(const QByteArray &method, const QString &prefix, Handler handler)
{
    m_prefixHandlers.append({fake_server_detail::routeKey(method, prefix), std::move(handler)});
}

FakeResponse FakeServer::answer(const RecordedRequest &request)
{
    const auto handler = m_handlers.constFind(fake_server_detail::routeKey(request.method, request.path));
    if (handler == m_handlers.cend()) {
        const QString key = fake_server_detail::routeKey(request.method, request.path);
        // Prefixes are tried in the order they were added and the first match wins, so a longer
        // prefix has to be registered before a shorter one that covers it. The key starts with the
        // method, so a PUT prefix does not catch a GET.
        for (const auto &[prefix, prefixHandler] : m_prefixHandlers) {
            if (key.startsWith(prefix))
                return prefixHandler(request);
        }
    }
    if (handler == m_handlers.cend())
        return FakeResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}});
    return (*handler)(request);
}

void FakeServer::respond(QTcpSocket *socket, const RecordedRequest &request, bool keepAlive)
{
    const FakeResponse response = answer(request);
    if (response.hold) {
        // The test holds the handle and may release it after the socket or the server is gone, so
        // both are tracked by QPointer. The released response passes through write(), where its
        // delay and dropConnection apply but a hold of its own does not.
        QPointer<QTcpSocket> guarded(socket);
        QPointer<FakeServer> server(this);
        response.hold->m_waiters.append({guarded, [server, guarded, keepAlive](const FakeResponse &released) {
                                             if (server && guarded)
                                                 server->write(guarded, released, keepAlive);
                                         }});
        return;
    }
    write(socket, response, keepAlive);
}

void FakeServer::write(QTcpSocket *socket, const FakeResponse &response, bool keepAlive)
{
    if (response.dropConnection) {
        // Later: the caller is still reading from this socket's buffer.
        QTimer::singleShot(0, socket, [socket] { socket->abort(); });
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + fake_server_detail::reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        hasLength = hasLength || name.toLower() == "content-length";
        out += name + ": " + value + "\r\n";
    }
    // A test that sets its own Content-Length keeps it, even when it does not match the body.
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n" + response.body;
    // With a delay, the client may have gone before send runs.
    QPointer<QTcpSocket> guarded(socket);
    auto send = [guarded, out, keepAlive] {
        if (!guarded)
            return;
        guarded->write(out);
        if (!keepAlive)
            guarded->disconnectFromHost();
    };
    if (response.delay.count() > 0)
        QTimer::singleShot(response.delay, this, send);
    else
        send();
}

} // namespace pelko::test
