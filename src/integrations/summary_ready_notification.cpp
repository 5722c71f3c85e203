#include "integrations/summary_ready_notification.h"

#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "core/stored_json.h"
#include "platform/desktop_notifications.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_ready_notification_detail {

constexpr qsizetype kTitleLimit = 32;
constexpr qsizetype kCourseLimit = 20;

RecordingOnScreenCheck &onScreenCheck()
{
    static RecordingOnScreenCheck check;
    return check;
}

} // namespace summary_ready_notification_detail

void setRecordingOnScreenCheck(RecordingOnScreenCheck check)
{
    summary_ready_notification_detail::onScreenCheck() = std::move(check);
}

QString clippedText(const QString &text, qsizetype limit)
{
    const QString trimmed = text.trimmed();
    if (graphemeCount(trimmed) <= limit)
        return trimmed;
    return trimmedOfSpaces(graphemePrefix(trimmed, limit - 1)) + u'…';
}

QString summaryNotificationName(const QString &title, const std::optional<QString> &courseName)
{
    namespace detail = summary_ready_notification_detail;
    const QString t = clippedText(title, detail::kTitleLimit);
    const QString c = clippedText(courseName.value_or(QString()), detail::kCourseLimit);
    if (c.isEmpty() || t.contains(c, Qt::CaseInsensitive))
        return t;
    return t.isEmpty() ? c : c + u" · "_s + t;
}

void postSummaryReadyNotification(const QUuid &projectID, const QString &title,
                                  const std::optional<QString> &folderName)
{
    const RecordingOnScreenCheck &onScreen = summary_ready_notification_detail::onScreenCheck();
    if (onScreen && onScreen(projectID))
        return;
    const QString name = summaryNotificationName(title, folderName);
    const QString heading =
        name.isEmpty() ? bilingualText(u"总结做好了"_s, u"Your summary is ready")
                       : bilingualText(u"「"_s + name + u"」的总结好了"_s,
                                       LocalizedText(u"“%@” summary is ready"_s, {name}));
    DesktopNotifications::shared().post(DesktopNotification{
        u"summary|"_s + uuidText(projectID),
        heading,
        bilingualText(u"点开查看"_s, u"Tap to view"),
        u"summary"_s,
        // A click opens the recording.
        {{u"projectID"_s, uuidText(projectID)}},
    });
}

} // namespace pelko
