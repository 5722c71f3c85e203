/*
 * Tracks the user's Google Calendar connection by asking CalendarAPI with the stored session
 * token. connect() only gets as far as opening the consent page; a later refresh() that finds the
 * account connected ends the browser wait. disconnect() finishes with a refresh, so the status
 * comes from the server's answer rather than from an assumption. The methods that need the account
 * do no request without a token.
 */
#include "events/google_calendar_store.h"

#include "account/account_session.h"
#include "core/assign_changed.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "events/event_days.h"
#include "events/event_rows.h"
#include "platform/browser_opener.h"

using namespace Qt::StringLiterals;

namespace pelko {

GoogleCalendarStore &GoogleCalendarStore::shared()
{
    // Allocated once and never deleted, so no destructor runs during program exit.
    static GoogleCalendarStore *store = new GoogleCalendarStore();
    return *store;
}

GoogleCalendarStore::GoogleCalendarStore(CalendarAPI api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
{
}

// False while no status is held, as before the first refresh or after one without a token.
bool GoogleCalendarStore::needsReauth() const
{
    return m_status && m_status->status == u"reauth_needed"_s;
}

bool GoogleCalendarStore::isConsentAddress(const QUrl &url)
{
    // The whole host must match, so a longer name that merely begins or ends with the expected one
    // is refused. The host is lowered first, so the constant has to be lower case.
    return url.scheme() == u"https"_s && url.host().toLower() == QLatin1String(kGoogleAccountsHost);
}

void GoogleCalendarStore::setErrorText(const std::optional<QString> &text)
{
    assignChanged(this, m_errorText, text, &GoogleCalendarStore::errorTextChanged);
}

QCoro::Task<> GoogleCalendarStore::refresh()
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token) {
        assignChanged(this, m_status, std::optional<Status>(), &GoogleCalendarStore::statusChanged);
        co_return;
    }
    QCoro::Task<AccountResult<std::optional<Status>>> asking = m_api.status(*token);
    const AccountResult<std::optional<Status>> reply = co_await std::move(asking);
    // A failed request changes the error text only; the last known status stays.
    if (!reply.value) {
        setErrorText(reply.value.error().description());
        co_return;
    }
    // The reply has two layers: the outer one says whether the request worked, the inner one may
    // be none even when it did.
    assignChanged(this, m_status, *reply.value, &GoogleCalendarStore::statusChanged);
    setErrorText(std::nullopt);
    // Without a connection the browser wait goes on and no zone is recorded.
    if (!m_status || !m_status->connected)
        co_return;
    assignChanged(this, m_waitingForBrowser, false, &GoogleCalendarStore::waitingForBrowserChanged);
    const QString zone = currentTimeZoneID();
    const QString zoneKey = QString::fromLatin1(kLastTimeZoneKey);
    // With "Europe/Berlin" stored and "Asia/Tokyo" current, one update is sent and Tokyo stored.
    // With nothing stored, the zone is recorded without a report; with equal zones nothing is
    // sent.
    const std::optional<QString> reported = Settings::standard().stringValue(zoneKey);
    // The connect request told the server the zone; only a later change of it is reported here.
    if (reported && *reported != zone) {
        QCoro::Task<AccountDone> reporting = m_api.updateSettings(*token, zone, autoRemindEnabled());
        (void)co_await std::move(reporting);
    }
    // Recorded as reported whatever became of the report: it is best effort and not retried.
    Settings::standard().setString(zoneKey, zone);
}

void GoogleCalendarStore::resetForTesting()
{
    m_api = CalendarAPI();
    assignChanged(this, m_status, std::optional<Status>(), &GoogleCalendarStore::statusChanged);
    assignChanged(this, m_busy, false, &GoogleCalendarStore::busyChanged);
    setErrorText(std::nullopt);
    assignChanged(this, m_waitingForBrowser, false, &GoogleCalendarStore::waitingForBrowserChanged);
}

// This name and disconnect() hide QObject's functions inside the class, so a signal connection
// written here needs QObject::connect.
QCoro::Task<> GoogleCalendarStore::connect()
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        co_return;
    // Set after the token check, so the early return has nothing to undo; all three outcomes below
    // reach the line that clears it.
    assignChanged(this, m_busy, true, &GoogleCalendarStore::busyChanged);
    QCoro::Task<AccountResult<QUrl>> asking = m_api.connect(*token, currentTimeZoneID(), autoRemindEnabled());
    const AccountResult<QUrl> reply = co_await std::move(asking);
    if (!reply.value) {
        setErrorText(reply.value.error().description());
    } else if (!isConsentAddress(*reply.value)) {
        // Whatever the server sent, only Google's own consent page reaches the browser.
        setErrorText(AccountError(AccountError::unexpected).description());
    } else {
        setErrorText(std::nullopt);
        assignChanged(this, m_waitingForBrowser, true, &GoogleCalendarStore::waitingForBrowserChanged);
        // A browser that does not open leaves the waiting state for the next refresh to settle.
        (void)BrowserOpener::shared().open(*reply.value);
    }
    assignChanged(this, m_busy, false, &GoogleCalendarStore::busyChanged);
}

QCoro::Task<> GoogleCalendarStore::disconnect(bool deleteCalendar)
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        co_return;
    assignChanged(this, m_busy, true, &GoogleCalendarStore::busyChanged);
    QCoro::Task<AccountDone> ending = m_api.disconnect(*token, deleteCalendar);
    const AccountDone done = co_await std::move(ending);
    setErrorText(done ? std::nullopt : std::optional(done.error().description()));
    QCoro::Task<> refreshing = refresh();
    co_await std::move(refreshing);
    // Cleared only after the refresh, so busy covers both requests.
    assignChanged(this, m_busy, false, &GoogleCalendarStore::busyChanged);
}

void GoogleCalendarStore::pushSettings(bool autoRemind)
{
    // Only a status known to be unconnected stops the report; while none is held it is still sent.
    if (m_status && !m_status->connected)
        return;
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        return;
    // Nothing of the store is touched afterwards: the report is best effort and its outcome dropped.
    const CalendarAPI api = m_api;
    // The lambda captures nothing and takes its values as parameters, because those are kept in
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    runDetached([](CalendarAPI api, QString token, QString zone, bool on) -> QCoro::Task<> {
        QCoro::Task<AccountDone> reporting = api.updateSettings(std::move(token), std::move(zone), on);
        (void)co_await std::move(reporting);
    }(api, *token, currentTimeZoneID(), autoRemind));
}

} // namespace pelko
