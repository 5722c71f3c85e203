#pragma once
// Apple sign-in through the default browser. The maker's start page runs Apple's sign-in and sends the browser back to
// "/callback" on a one-shot HTTP receiver listening on 127.0.0.1; the receiver answers with a short page and hands the
// query to the waiting sign-in, which returns the code with its PKCE verifier. Any local program can reach the port
// (it stands on the browser's command line), so only a callback carrying the attempt's own state ends the wait; any
// other is answered and dropped. Redeeming the code is the account store's business. Main thread only.
#include "account/account_api.h"
#include "account/account_error.h"
#include "core/async_result.h"
#include "core/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QTcpServer;
class QTcpSocket;

namespace pelko {

// The callback's query: item name to value, the last of a repeated name winning.
using CallbackParameters = QMap<QString, QString>;

class LoopbackReceiver : public QObject
{
    Q_OBJECT
public:
    struct Cancelled {
        bool operator==(const Cancelled &) const = default;
    };
    using Outcome = std::expected<CallbackParameters, Cancelled>;
    static constexpr qsizetype kMaxRequestBytes = 16384;

    // Waits for a callback whose "state" is `state`; an empty state is answered by no callback.
    explicit LoopbackReceiver(QString state, QObject *parent = nullptr);
    ~LoopbackReceiver() override;

    // Listens on 127.0.0.1 at a port the system picks and returns it; appleFailed when it cannot listen.
    std::expected<quint16, AccountError> start();
    // Stops listening; connections already answered finish on their own.
    void close();

    // The callback's parameters, or Cancelled once `timeout` ran out on the process clock. An outcome that came before
    // the wait began is handed over at once.
    QCoro::Task<AsyncResult<CallbackParameters, Cancelled>> waitForCallback(Milliseconds timeout);
    // Records the outcome and wakes the waiter; only the first call has any effect.
    void finish(Outcome outcome);

    // One request's answer: the status line, headers and page, and the parameters when it was a callback with
    // `state` (the last of repeated "state" items, as the sign-in judges it). A callback without it gets 400 and no
    // parameters: it ends nothing.
    struct Reply {
        QByteArray bytes;
        std::optional<CallbackParameters> parameters;
    };
    static Reply replyTo(const QByteArray &request, const QString &state);

Q_SIGNALS:
    void finished();

private:
    void accept();
    void answer(QTcpSocket *socket);

    QTcpServer *m_server;
    QString m_state;
    std::optional<Outcome> m_result;
};

class BrowserAppleAuth
{
public:
    using Cancelled = LoopbackReceiver::Cancelled;
    using Failure = std::variant<AccountError, Cancelled>;
    struct Code {
        QString code;
        QString verifier;
    };
    static constexpr Milliseconds kWaitLimit{600 * 1000};

    // Opens the maker's start page in the default browser and waits for its callback. Throws nothing: the failure is an
    // AccountError or Cancelled (the user's cancel, the 600-second wait, or cancelled at Apple).
    static QCoro::Task<AsyncResult<Code, Failure>> signIn(AccountAPI api);
    // Ends the waiting attempt as Cancelled; nothing when none waits.
    static void cancel();
    // The receiver of the attempt in progress, if any.
    static LoopbackReceiver *active();

    // Brings the application to the front when the browser hands back; the shell sets it. Best effort: a Wayland
    // compositor may refuse.
    static void setBringToFront(std::function<void()> bringToFront);

    // The parameters as the sign-in judges them, the state first.
    static std::expected<QString, Failure> judge(const CallbackParameters &parameters, const QString &state);
};

} // namespace pelko
