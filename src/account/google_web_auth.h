#pragma once
// The browser half of Google sign-in and linking. The maker's start address opens in the default browser; the run then
// waits for the "pelko-auth:" address the maker's server sends the browser to, which the desktop hands to a second
// launch of Pelko and that launch to this process through the single-instance socket. Only a run that waits takes such
// an address, and only once: on Linux any program or web page can open the scheme, so an address with nobody waiting is
// dropped. A browser tab reports no closing, so the run ends as Cancelled through cancel() or after 600 seconds. Main
// thread only.
#include "account/account_error.h"
#include "core/async_result.h"
#include "core/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>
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
    void finish(Outcome outcome);
    const std::optional<Outcome> &result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    std::optional<Outcome> m_result;
};

class GoogleWebAuth
{
public:
    using Cancelled = GoogleWebAuthCancelled;
    using Failure = std::variant<AccountError, Cancelled>;
    static constexpr Milliseconds kWaitLimit{600 * 1000};
    static constexpr auto kCallbackScheme = "pelko-auth";

    // Opens `startURL` in the browser and returns the Google code of the callback address.
    static QCoro::Task<AsyncResult<QString, Failure>> run(QUrl startURL);
    // A "pelko-auth:" address from the single-instance socket: taken when a run waits for one (true), else dropped.
    static bool deliver(const QUrl &callback);
    // Ends the waiting run as Cancelled; nothing when none waits.
    static void cancel();
    static bool isWaiting();

    // The code of a callback address: the first "google_code" when it is not empty; else the first "error", which is
    // Cancelled for "google_cancelled" and otherwise the AccountError of status 400 and that code.
    static std::expected<QString, Failure> readCallback(const QUrl &callback);
};

} // namespace pelko
