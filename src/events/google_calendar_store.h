#pragma once
// The state of the Google calendar that the maker's server keeps in step with the user's events, as the events
// page shows it: the server's last report, whether a connect or disconnect is under way, the text of the last
// failure and whether the consent page was opened and the connection not seen yet. The server does all the
// Google work; the application only asks for the state, opens the consent page the server returns, ends the
// connection and reports the time zone and the automatic-reminder setting. Failures never leave the store: they
// end in errorText, or are dropped for the best-effort reports. Each property notifies only a real change. Main
// thread.
#include "events/calendar_api.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

class GoogleCalendarStore : public QObject
{
    Q_OBJECT
public:
    using Status = GoogleCalendarStatus;

    // The zone last reported to the server; one for the device, not per account.
    static constexpr auto kLastTimeZoneKey = "googleCalendar.lastTimeZone";
    // The only host whose consent page is opened.
    static constexpr auto kGoogleAccountsHost = "accounts.google.com";

    // Made on first use with the maker's API and kept for the process.
    static GoogleCalendarStore &shared();
    explicit GoogleCalendarStore(CalendarAPI api = CalendarAPI(), QObject *parent = nullptr);

    const std::optional<Status> &status() const { return m_status; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    const CalendarAPI &api() const { return m_api; }
    // Google took its access back: the user has to connect again.
    bool needsReauth() const;

    // Reloads the status; when connected, reports a changed time zone once and records the zone.
    QCoro::Task<> refresh();
    // Asks the server for the consent page and opens it in the user's browser.
    QCoro::Task<> connect();
    // Ends the connection (deleting the calendar in Google too when asked), then refreshes.
    QCoro::Task<> disconnect(bool deleteCalendar);
    // Reports the automatic-reminder setting in the background, unless the account is known not to be connected
    // or nobody is signed in; the outcome is dropped.
    void pushSettings(bool autoRemind);
    void setAutoRemind(bool autoRemind) { pushSettings(autoRemind); }

    // Whether the consent address may be opened: scheme "https" and Google's accounts host.
    static bool isConsentAddress(const QUrl &url);

    // Tests: the state of a store that has asked nothing yet, asking the server the environment names now.
    void resetForTesting();

Q_SIGNALS:
    void statusChanged();
    void busyChanged();
    void errorTextChanged();
    void waitingForBrowserChanged();

private:
    void setErrorText(const std::optional<QString> &text);

    CalendarAPI m_api;
    std::optional<Status> m_status;
    bool m_busy = false;
    std::optional<QString> m_errorText;
    bool m_waitingForBrowser = false;
};

} // namespace pelko
