#pragma once
// The browser half of Google sign-in and linking. The maker's start address opens in the default browser; the run then
// waits for the "pelko-auth:" address the maker's server sends the browser to, which the desktop hands to a second
// launch of Pelko and that launch to this process through the single-instance socket. On Linux any program or web page
// can open the scheme, so an address is taken only when it answers the request this run started: each run sends a
// random `state` of its own with the start address, and only a callback that carries the same `state` back is taken,
// once. An address with nobody waiting, with another state or none, or after the run took its callback is dropped (and
// a waiting run goes on waiting). A sign-in binds its code to this device's request a second way: the code is redeemed
// with the PKCE verifier of the challenge the start address carried. A browser tab reports no closing, so the run ends
// as Cancelled through cancel() or after 600 seconds. Main thread only.
#include "account/account_error.h"
#include "core/async_result.h"
#include "core/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>
#include <utility>
#include <variant>

namespace pelko {

struct GoogleWebAuthCancelled {
    bool operator==(const GoogleWebAuthCancelled &) const = default;
};

// One run's wait for its callback address; the first outcome wins.
class GoogleCallbackWait : public QObject
{
    Q_OBJECT
public:
    using Outcome = std::expected<QUrl, std::variant<AccountError, GoogleWebAuthCancelled>>;
    // `state`: what the run sent with its start address, and what its callback must carry back.
    explicit GoogleCallbackWait(QString state) : m_state(std::move(state)) {}
    // Whether the callback's first "state" item is this run's.
    bool answers(const QUrl &callback) const;
    void finish(Outcome outcome);
    const std::optional<Outcome> &result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    QString m_state;
    std::optional<Outcome> m_result;
};

class GoogleWebAuth
{
public:
    using Cancelled = GoogleWebAuthCancelled;
    using Failure = std::variant<AccountError, Cancelled>;
    static constexpr Milliseconds kWaitLimit{600 * 1000};
    static constexpr auto kCallbackScheme = "pelko-auth";

    // Opens `startURL`, with this run's "state" item added, in the browser and returns the Google code of the
    // callback address. Without the cryptographic generator there is no state and so no run: AccountError
    // googleFailed.
    static QCoro::Task<AsyncResult<QString, Failure>> run(QUrl startURL);
    // A "pelko-auth:" address from the single-instance socket: taken when a run waits for one and the address
    // carries that run's state (true), else dropped.
    static bool deliver(const QUrl &callback);
    // Ends the waiting run as Cancelled; nothing when none waits.
    static void cancel();
    static bool isWaiting();

    // The code of a callback address: the first "google_code" when it is not empty; else the first "error", which is
    // Cancelled for "google_cancelled" and otherwise the AccountError of status 400 and that code. The state is
    // judged before, by deliver().
    static std::expected<QString, Failure> readCallback(const QUrl &callback);
};

} // namespace pelko
