#include "account/google_web_auth.h"

#include "account/scoped_slot.h"
#include "account/sign_in_tokens.h"
#include "platform/browser_opener.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcGoogleWebAuth, "pelko.account.google")

namespace pelko {

namespace google_web_auth_detail {

QPointer<GoogleCallbackWait> &waitingSlot()
{
    static QPointer<GoogleCallbackWait> wait;
    return wait;
}

// The first item named `name`, none when the query has no such item.
std::optional<QString> firstItem(const QList<std::pair<QString, QString>> &items, const QString &name)
{
    for (const auto &[itemName, value] : items) {
        if (itemName == name)
            return value;
    }
    return std::nullopt;
}

// The address without its query and fragment: the query may hold a code, which stays out of the log.
QUrl loggable(const QUrl &callback)
{
    return callback.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace google_web_auth_detail

bool GoogleCallbackWait::answers(const QUrl &callback) const
{
    const std::optional<QString> state = google_web_auth_detail::firstItem(
        QUrlQuery(callback).queryItems(QUrl::FullyDecoded), u"state"_s);
    return state && !m_state.isEmpty() && *state == m_state;
}

void GoogleCallbackWait::finish(Outcome outcome)
{
    if (m_result)
        return;
    m_result = std::move(outcome);
    // Later, from the event loop: the run ends and deletes this wait, which must not happen inside the delivery.
    QMetaObject::invokeMethod(this, &GoogleCallbackWait::finished, Qt::QueuedConnection);
}

bool GoogleWebAuth::deliver(const QUrl &callback)
{
    GoogleCallbackWait *wait = google_web_auth_detail::waitingSlot().data();
    if (!wait || wait->result()) {
        qCInfo(lcGoogleWebAuth) << "a sign-in link arrived with no Google sign-in waiting and was dropped:"
                                << google_web_auth_detail::loggable(callback);
        return false;
    }
    // Another program or page may open the scheme too, with a code of an account of its choosing: only the answer
    // to this run's own request ends it, and the run goes on waiting for that one.
    if (!wait->answers(callback)) {
        qCInfo(lcGoogleWebAuth) << "a sign-in link without the waiting Google sign-in's state was dropped:"
                                << google_web_auth_detail::loggable(callback);
        return false;
    }
    wait->finish(callback);
    return true;
}

void GoogleWebAuth::cancel()
{
    if (GoogleCallbackWait *wait = google_web_auth_detail::waitingSlot().data())
        wait->finish(std::unexpected(Failure(Cancelled{})));
}

bool GoogleWebAuth::isWaiting()
{
    const GoogleCallbackWait *wait = google_web_auth_detail::waitingSlot().data();
    return wait && !wait->result();
}

std::expected<QString, GoogleWebAuth::Failure> GoogleWebAuth::readCallback(const QUrl &callback)
{
    const QList<std::pair<QString, QString>> items = QUrlQuery(callback).queryItems(QUrl::FullyDecoded);
    if (const auto code = google_web_auth_detail::firstItem(items, u"google_code"_s); code && !code->isEmpty())
        return *code;
    std::optional<QString> error = google_web_auth_detail::firstItem(items, u"error"_s);
    if (error == u"google_cancelled"_s)
        return std::unexpected(Failure(Cancelled{}));
    if (error && error->isEmpty())
        error.reset();
    return std::unexpected(Failure(AccountError::fromStatus(400, error)));
}

QCoro::Task<AsyncResult<QString, GoogleWebAuth::Failure>> GoogleWebAuth::run(QUrl startURL)
{
    using Result = AsyncResult<QString, Failure>;
    // A guessable state would bind nothing: without the cryptographic generator there is no run.
    const std::optional<QString> state = randomURLSafeToken(24);
    if (!state)
        co_return Result{std::unexpected(Failure(AccountError::googleFailed))};
    // Added to the encoded query as it stands, so the items before keep their encoding; the token's alphabet needs
    // none.
    QString query = startURL.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += u'&';
    startURL.setQuery(query + u"state="_s + *state, QUrl::StrictMode);
    const auto wait = std::make_unique<GoogleCallbackWait>(*state);
    const ScopedSlot<GoogleCallbackWait> waiting(google_web_auth_detail::waitingSlot(), wait.get());
    // A browser that could not be opened after all ends the wait as a failure: nobody will ever call back.
    const QPointer<GoogleCallbackWait> waitingHere(wait.get());
    const auto failed = [waitingHere] {
        if (waitingHere)
            waitingHere->finish(std::unexpected(Failure(AccountError::googleFailed)));
    };
    if (!BrowserOpener::shared().openWatched(startURL, failed))
        co_return Result{std::unexpected(Failure(AccountError::googleFailed))};
    GoogleCallbackWait *waitPointer = wait.get();
    const std::unique_ptr<ScheduledCall> timeUp = Clock::shared().callAfter(
        kWaitLimit, waitPointer, [waitPointer] { waitPointer->finish(std::unexpected(Failure(Cancelled{}))); });
    if (!wait->result())
        co_await qCoro(waitPointer, &GoogleCallbackWait::finished);
    const GoogleCallbackWait::Outcome outcome = *wait->result();
    if (!outcome)
        co_return Result{std::unexpected(outcome.error())};
    co_return Result{readCallback(*outcome)};
}

} // namespace pelko
