#pragma once
// The client of the maker's calendar endpoints: the state of the Google calendar the server keeps in step, the
// start and end of that connection, and the settings the server needs for it (time zone, automatic reminders).
// Every request goes through the account client's send(), so it carries the same identification headers, the
// in-app language, the session token and the 20-second time-out; a refusal is read by its status and error code
// alone. A plain value; requests run on the main thread.
#include "account/account_api.h"
#include "account/account_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

// The Google calendar connection as the server reports it.
struct GoogleCalendarStatus {
    bool available = false;
    bool connected = false;
    std::optional<QString> email;
    // The server's sync state; "reauth_needed" and "error" mean something to the client, other values do not.
    std::optional<QString> status;
    std::optional<QString> lastSyncAt;
    std::optional<QString> lastError;
    std::optional<bool> autoRemind;

    bool operator==(const GoogleCalendarStatus &) const = default;
};

class CalendarAPI
{
public:
    static constexpr auto kStatusPath = "/v1/calendar/status";
    static constexpr auto kConnectPath = "/v1/calendar/google/connect";
    static constexpr auto kDisconnectPath = "/v1/calendar/google/disconnect";
    static constexpr auto kSettingsPath = "/v1/calendar/settings";

    // The maker's API, at the address of apiBaseURL().
    CalendarAPI();
    explicit CalendarAPI(QString baseURL);
    const QString &baseURL() const { return m_baseURL; }

    // The body of a 2xx answer; anything else is the AccountError its status and error code map to.
    QCoro::Task<AccountResult<QByteArray>> send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                                QString token) const;

    // None when the reply has no "google" (or a null one).
    QCoro::Task<AccountResult<std::optional<GoogleCalendarStatus>>> status(QString token) const;
    // The consent page's address; unexpected unless it parses and its scheme is written exactly "https".
    QCoro::Task<AccountResult<QUrl>> connect(QString token, QString timeZone, bool autoRemind) const;
    QCoro::Task<AccountDone> disconnect(QString token, bool deleteCalendar) const;
    QCoro::Task<AccountDone> updateSettings(QString token, QString timeZone, bool autoRemind) const;

    // The status reply: nothing when it does not read (not an object, "google" not an object, "available" or
    // "connected" missing or not Boolean, an optional key of the wrong type); an inner none without "google".
    static std::optional<std::optional<GoogleCalendarStatus>> decodeStatus(const QByteArray &body);
    // The connect reply's address: nothing unless "url" is text that parses as an https address.
    static std::optional<QUrl> decodeConnect(const QByteArray &body);

private:
    QString m_baseURL;
};

} // namespace pelko
