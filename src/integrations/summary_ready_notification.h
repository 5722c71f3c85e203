#pragma once
// The notification that a recording's new summary is ready. It is left out while the user is already looking at
// that recording; the application tells it when that is (setRecordingOnScreenCheck), since this layer sees no
// window. Main thread.
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

// True while the application is visible and shows the recording's page.
using RecordingOnScreenCheck = std::function<bool(const QUuid &recordingID)>;
void setRecordingOnScreenCheck(RecordingOnScreenCheck check);

// The text trimmed, and cut to `limit` characters with "…" as the last one when it is longer.
QString clippedText(const QString &text, qsizetype limit);
// What the notification calls the recording: its title (32 characters at most), led by the course name (20 at
// most) and " · " when the title does not already name the course.
QString summaryNotificationName(const QString &title, const std::optional<QString> &courseName);

// Posts "summary|<id>" with the recording's stored title and its course folder's name, if any; returns at once.
void postSummaryReadyNotification(const QUuid &projectID, const QString &title,
                                  const std::optional<QString> &folderName);

} // namespace pelko
