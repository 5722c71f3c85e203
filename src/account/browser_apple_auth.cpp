/*
 * Runs one browser sign-in attempt from the start URL to the code and its verifier. signIn()
 * starts a LoopbackReceiver, puts its port, a fresh state and the PKCE challenge into the URL,
 * opens the browser and suspends until the receiver has an outcome. A matching callback, the time
 * limit, cancel() and a browser that fails to open all meet in finish(), where the first one wins.
 * The parameters of a callback then pass through judge(), which turns them into a code or a
 * failure. The attempt in progress sits in a process-wide slot, which is how cancel() finds it.
 */
#include "account/browser_apple_auth.h"

#include "account/scoped_slot.h"
#include "account/sign_in_tokens.h"
#include "core/bilingual_text.h"
#include "platform/browser_opener.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QStringDecoder>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace browser_apple_auth_detail {

// The QPointer turns null by itself when the receiver is destroyed, so active() cannot hand out a
// dangling one.
QPointer<LoopbackReceiver> &activeSlot()
{
    static QPointer<LoopbackReceiver> receiver;
    return receiver;
}

std::function<void()> &bringToFront()
{
    static std::function<void()> bring;
    return bring;
}

// The first non-empty line of a request, lines ending at CR LF; invalid UTF-8 counts as no text.
QString requestLine(const QByteArray &request)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so the error flag means something only
    // afterwards. One invalid sequence anywhere in the chunk, headers included, discards the whole
    // request.
    const QString text = decoder.decode(request);
    if (decoder.hasError())
        return {};
    const QStringList lines = text.split(u"\r\n"_s);
    for (const QString &line : lines) {
        if (!line.isEmpty())
            return line;
    }
    return {};
}

std::optional<CallbackParameters> callbackParameters(const QByteArray &request)
{
    // "GET /callback?state=s1&apple_code=c HTTP/1.1" gives three pieces, the second being the
    // request target. The path is matched as a prefix because the query hangs on the same piece.
    const QStringList pieces = requestLine(request).split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces[0] != u"GET"_s || !pieces[1].startsWith(u"/callback"_s))
        return std::nullopt;
    // The target is only a path and query; the fixed host makes it a full URL to parse and is
    // never contacted.
    const QUrl url(u"http://127.0.0.1"_s + pieces[1]);
    if (!url.isValid())
        return std::nullopt;
    CallbackParameters parameters;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items)
        parameters.insert(name, value);
    return parameters;
}

// Builds the page from fixed texts alone: nothing of the request is echoed into the HTML.
QByteArray page(bool success)
{
    const QString title
        = success ? bilingualText(u"已登录"_s, u"Signed in"_s) : bilingualText(u"没有登录"_s, u"Not signed in"_s);
    const QString message = success
        ? bilingualText(u"可以关掉这个页面，回到 Pelko 了。"_s, u"You can close this page and go back to Pelko."_s)
        : bilingualText(u"请关掉这个页面，回到 Pelko 再试一次。"_s, u"Close this page and try again in Pelko."_s);
    const QString body = u"<!doctype html><meta charset=utf-8><meta name=viewport content='width=device-width'>"
                         "<title>Pelko</title><body style='font:16px -apple-system,system-ui,sans-serif;"
                         "display:grid;place-items:center;height:90vh;margin:0;background:#f5f5f7;color:#1d1d1f'>"
                         "<div style='text-align:center'><h2 style='margin:0 0 8px'>"_s
        + title + u"</h2><p style='color:#6e6e73'>"_s + message + u"</p></div></body>"_s;
    return body.toUtf8();
}

} // namespace browser_apple_auth_detail

LoopbackReceiver::LoopbackReceiver(QString state, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_state(std::move(state))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackReceiver::accept);
}

LoopbackReceiver::~LoopbackReceiver() = default;

std::expected<quint16, AccountError> LoopbackReceiver::start()
{
    // The loopback address only: nothing off this machine may reach the receiver.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return std::unexpected(AccountError::appleFailed);
    // The port is known only once listen() has succeeded, since port 0 leaves the choice to the
    // system.
    return m_server->serverPort();
}

void LoopbackReceiver::close()
{
    m_server->close();
}

void LoopbackReceiver::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Until answered it belongs to the listener, which takes it along when the attempt ends.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Only the first chunk is read: each connection gets exactly one reply.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            answer(socket);
        });
    }
}

void LoopbackReceiver::answer(QTcpSocket *socket)
{
    // Anything beyond the limit stays unread and plays no part in the answer; the request line
    // comes first in the chunk.
    const Reply reply = replyTo(socket->read(kMaxRequestBytes), m_state);
    // An answered connection lives on its own until its reply is out, even when the attempt ends first.
    socket->setParent(nullptr);
    socket->write(reply.bytes);
    // Closes only after the pending bytes are written. The disconnected signal then deletes the
    // socket, which no longer has a parent to do so.
    socket->disconnectFromHost();
    // A request that is not this attempt's callback (a favicon, a probe, another program's guess) delivers nothing
    // and the wait goes on.
    if (reply.parameters)
        finish(*reply.parameters);
}

// With the state "s1", "/callback?state=s1&apple_code=c" gets 200 and the success page.
// "/callback?state=s1&error=apple_cancelled" also gets 200 and ends the wait, but shows the
// failure page. "state=s2" gets 400, and "/favicon.ico" gets 404.
LoopbackReceiver::Reply LoopbackReceiver::replyTo(const QByteArray &request, const QString &state)
{
    std::optional<CallbackParameters> parameters = browser_apple_auth_detail::callbackParameters(request);
    // Noted before the parameters may be dropped, because the status line must still tell a wrong
    // state (400) from no callback at all (404).
    const bool callback = parameters.has_value();
    const auto stateItem = callback ? parameters->constFind(u"state"_s) : CallbackParameters::const_iterator();
    if (callback && (state.isEmpty() || stateItem == parameters->cend() || *stateItem != state))
        parameters.reset();
    const bool success = parameters && !parameters->value(u"apple_code"_s).isEmpty();
    const QByteArray body = browser_apple_auth_detail::page(success);
    QByteArray bytes = parameters ? "HTTP/1.1 200 OK\r\n"
        : callback                ? "HTTP/1.1 400 Bad Request\r\n"
                                  : "HTTP/1.1 404 Not Found\r\n";
    // The length is counted in UTF-8 bytes, not characters; the two differ for the Chinese page.
    bytes += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    return {bytes, std::move(parameters)};
}

void LoopbackReceiver::finish(Outcome outcome)
{
    // A time-out or cancel that comes after the callback, or the reverse, must not replace the
    // outcome the waiter is about to read.
    if (m_result)
        return;
    // Stored before the signal is queued, so a wait that begins in between finds it.
    m_result = std::move(outcome);
    // Later, from the event loop: the waiter goes on with the attempt and may end it, which must not happen inside a
    // connection's handler or a time-out that still runs.
    QMetaObject::invokeMethod(this, &LoopbackReceiver::finished, Qt::QueuedConnection);
}

QCoro::Task<AsyncResult<CallbackParameters, LoopbackReceiver::Cancelled>>
LoopbackReceiver::waitForCallback(Milliseconds timeout)
{
    const std::unique_ptr<ScheduledCall> timeUp
        = Clock::shared().callAfter(timeout, this, [this] { finish(std::unexpected(Cancelled{})); });
    // With an outcome already there, the signal may have been emitted before anyone listened, and
    // awaiting it could last forever.
    if (!m_result)
        co_await qCoro(this, &LoopbackReceiver::finished);
    // The signal is sent only after finish() has stored an outcome, so the optional is filled on
    // both paths.
    co_return AsyncResult<CallbackParameters, Cancelled>{*m_result};
}

void BrowserAppleAuth::cancel()
{
    if (LoopbackReceiver *receiver = active())
        receiver->finish(std::unexpected(Cancelled{}));
}

LoopbackReceiver *BrowserAppleAuth::active()
{
    return browser_apple_auth_detail::activeSlot().data();
}

void BrowserAppleAuth::setBringToFront(std::function<void()> bringToFront)
{
    browser_apple_auth_detail::bringToFront() = std::move(bringToFront);
}

std::expected<QString, BrowserAppleAuth::Failure> BrowserAppleAuth::judge(const CallbackParameters &parameters,
                                                                          const QString &state)
{
    const auto stateItem = parameters.constFind(u"state"_s);
    if (stateItem == parameters.cend() || *stateItem != state)
        return std::unexpected(Failure(AccountError::appleFailed));
    // A non-empty code wins even when an error item stands beside it; an empty one counts as
    // missing.
    if (const QString code = parameters.value(u"apple_code"_s); !code.isEmpty())
        return code;
    const auto error = parameters.constFind(u"error"_s);
    if (error != parameters.cend() && *error == u"apple_cancelled"_s)
        return std::unexpected(Failure(Cancelled{}));
    // The callback carries no HTTP status, so 400 stands in for it. Without an error item the
    // status goes alone.
    const std::optional<QString> code = error != parameters.cend() ? std::optional(*error) : std::nullopt;
    return std::unexpected(Failure(AccountError::fromStatus(400, code)));
}

// The API object is taken by value: it lives in the coroutine's frame and outlasts the caller's
// own during the wait.
QCoro::Task<AsyncResult<BrowserAppleAuth::Code, BrowserAppleAuth::Failure>> BrowserAppleAuth::signIn(AccountAPI api)
{
    using Result = AsyncResult<Code, Failure>;
    const std::optional<PKCEPair> pkce = makePKCEPair();
    const std::optional<QString> state = randomURLSafeToken(24);
    if (!pkce || !state)
        co_return Result{std::unexpected(Failure(AccountError::appleFailed))};
    const auto receiver = std::make_unique<LoopbackReceiver>(*state);
    // Listening comes before the URL is built, because the URL must name the port.
    const std::expected<quint16, AccountError> port = receiver->start();
    if (!port)
        co_return Result{std::unexpected(Failure(port.error()))};
    // Ending the attempt destroys the receiver, which closes the listener on every way out.
    const ScopedSlot<LoopbackReceiver> attempt(browser_apple_auth_detail::activeSlot(), receiver.get());

    // Only the challenge goes into the URL; the verifier stays here until it is returned with the
    // code.
    const std::expected<QUrl, AccountError> url = api.appleWebStartURL(*port, *state, pkce->challenge);
    if (!url)
        co_return Result{std::unexpected(Failure(url.error()))};
    // A browser that could not be opened after all ends the wait as a failure: nobody will ever call back.
    const auto browserFailed = std::make_shared<bool>(false);
    // The opener may report a failure after the attempt is over. The weak pointer and the shared
    // flag keep that late call from touching a destroyed receiver or frame.
    const QPointer<LoopbackReceiver> waiting(receiver.get());
    const auto failed = [browserFailed, waiting] {
        *browserFailed = true;
        if (waiting)
            waiting->finish(std::unexpected(Cancelled{}));
    };
    if (!BrowserOpener::shared().openWatched(*url, failed))
        co_return Result{std::unexpected(Failure(AccountError::appleFailed))};

    const AsyncResult<CallbackParameters, Cancelled> parameters = co_await receiver->waitForCallback(kWaitLimit);
    // Tested before the outcome: a failed browser also finishes the receiver as Cancelled and
    // would otherwise pass for the user's own cancel.
    if (*browserFailed)
        co_return Result{std::unexpected(Failure(AccountError::appleFailed))};
    if (!parameters.value)
        co_return Result{std::unexpected(Failure(parameters.value.error()))};
    // Reached for any accepted callback, also one reporting an error, but not after a time-out or
    // cancel.
    if (const auto &bring = browser_apple_auth_detail::bringToFront())
        bring();
    const std::expected<QString, Failure> code = judge(*parameters.value, *state);
    if (!code)
        co_return Result{std::unexpected(code.error())};
    co_return Result{Code{*code, pkce->verifier}};
}

} // namespace pelko
