#pragma once
// The notification that a recording's new summary is ready. It is left out while the user is
// already looking at that recording, and nobody is asked for permission while the application cannot be seen. This
// layer sees no window: the application hands in what it needs (setSummaryNoticeEnvironment). Main thread.
#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

// Whether the application's notifications may be shown; `notDetermined` until the user answered our own asking.
enum class NotificationPermission { notDetermined, denied, authorized };

struct SummaryNoticeEnvironment {
    // The application is not hidden and one of its windows can be seen. Empty: visible.
    std::function<bool()> visible;
    // The recording whose page is on screen. Empty: none.
    std::function<std::optional<QUuid>()> openedRecordingID;
    // The permission as it stands, asking nobody. Empty: authorised exactly when a notification service answers.
    std::function<QCoro::Task<NotificationPermission>()> permission;
    // Makes sure notifications are allowed, asking the user when still undecided (a declined asking keeps its
    // pause of three days). Empty: the permission above, without asking.
    std::function<QCoro::Task<bool>()> ensureAuthorization;
};
void setSummaryNoticeEnvironment(SummaryNoticeEnvironment environment);

// The text trimmed, and cut to `limit` characters with "…" as the last one when it is longer.
QString clippedText(const QString &text, qsizetype limit);
// What the notification calls the recording: its title (32 characters at most), led by the course name (20 at
// most) and " · " when the title does not already name the course (in any letter case).
QString summaryNotificationName(const QString &title, const std::optional<QString> &courseName);
// The notification's identifier for a recording: "summary|" and the id in upper case.
QString summaryNotificationIdentifier(const QUuid &projectID);

// Posts "summary|<id>" with the recording's stored title and its course folder's name, if any; returns at once.
void postSummaryReadyNotification(const QUuid &projectID, const QString &title,
                                  const std::optional<QString> &folderName);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::NotificationPermission)
