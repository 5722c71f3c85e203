/*
 * Announces a finished summary on the desktop, unless the user already has that recording open in
 * a visible window. postSummaryReadyNotification decides and builds the text synchronously, then a
 * detached coroutine settles the permission and posts. The callbacks in the shared environment
 * replace the defaults for visibility and permission, so they have to be set before the first
 * notice that should use them.
 */
#include "integrations/summary_ready_notification.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "core/stored_json.h"
#include "platform/desktop_notifications.h"

#include <QVariantMap>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_ready_notification_detail {

constexpr qsizetype kTitleLimit = 32;
constexpr qsizetype kCourseLimit = 20;

// One process-wide value; a callback left empty selects the default behaviour where it is used.
SummaryNoticeEnvironment &environment()
{
    static SummaryNoticeEnvironment value;
    return value;
}

// Full case folding, so "STRASSE" and "straße" name the same course.
QString folded(const QString &text)
{
    // ICU and QString both hold UTF-16, so the casts need no conversion. Folding can change the
    // length, hence the result takes its length from the folded string.
    icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return QString(reinterpret_cast<const QChar *>(unicode.getBuffer()), unicode.length());
}

QCoro::Task<NotificationPermission> servicePermission()
{
    QCoro::Task<bool> asking = DesktopNotifications::shared().isAuthorized();
    const bool authorized = co_await std::move(asking);
    co_return authorized ? NotificationPermission::authorized : NotificationPermission::denied;
}

// Visibility is the value from when the notice was raised, not from when the permission answer
// arrives.
QCoro::Task<> askAndPost(bool visible, DesktopNotification notification)
{
    const SummaryNoticeEnvironment &env = environment();
    QCoro::Task<NotificationPermission> reading = env.permission ? env.permission() : servicePermission();
    const NotificationPermission permission = co_await std::move(reading);
    // Nobody is asked while the application is in the background.
    if (permission == NotificationPermission::notDetermined && !visible)
        co_return;
    bool allowed = permission == NotificationPermission::authorized;
    // When this callback is set, its answer replaces the permission read above, even a denial.
    if (env.ensureAuthorization) {
        QCoro::Task<bool> ensuring = env.ensureAuthorization();
        allowed = co_await std::move(ensuring);
    }
    if (allowed)
        DesktopNotifications::shared().post(notification);
}

} // namespace summary_ready_notification_detail

void setSummaryNoticeEnvironment(SummaryNoticeEnvironment environment)
{
    summary_ready_notification_detail::environment() = std::move(environment);
}

// Counts graphemes and includes the ellipsis in the limit: at 32, a title of 40 becomes its first
// 31 plus "…". Spaces left at the cut are trimmed, so the result can be shorter.
QString clippedText(const QString &text, qsizetype limit)
{
    const QString trimmed = text.trimmed();
    if (graphemeCount(trimmed) <= limit)
        return trimmed;
    return trimmedOfSpaces(graphemePrefix(trimmed, limit - 1)) + u'…';
}

// Puts the course before the title unless the title already contains it, ignoring case: "Biology"
// and "Week 3" give "Biology · Week 3", while "biology week 3" stays alone. Both are compared
// after clipping. With both empty the name is empty, and the caller uses a heading without a name.
QString summaryNotificationName(const QString &title, const std::optional<QString> &courseName)
{
    namespace detail = summary_ready_notification_detail;
    const QString t = clippedText(title, detail::kTitleLimit);
    const QString c = clippedText(courseName.value_or(QString()), detail::kCourseLimit);
    if (c.isEmpty() || detail::folded(t).contains(detail::folded(c)))
        return t;
    return t.isEmpty() ? c : c + u" · "_s + t;
}

QString summaryNotificationIdentifier(const QUuid &projectID)
{
    // The text before the id has to equal SummaryNotificationClicks::kIdentifierPrefix, or clicks
    // no longer find the recording.
    return u"summary|"_s + uuidText(projectID);
}

void postSummaryReadyNotification(const QUuid &projectID, const QString &title,
                                  const std::optional<QString> &folderName)
{
    const SummaryNoticeEnvironment &env = summary_ready_notification_detail::environment();
    // Without a callback the application counts as visible, which also lets askAndPost go on while
    // the permission is undetermined.
    const bool visible = env.visible ? env.visible() : true;
    // The user is already looking at this recording.
    if (visible && env.openedRecordingID && env.openedRecordingID() == projectID)
        return;
    const QString name = summaryNotificationName(title, folderName);
    const QString heading =
        name.isEmpty() ? bilingualText(u"总结做好了"_s, u"Your summary is ready")
                       : bilingualText(u"「"_s + name + u"」的总结好了"_s,
                                       LocalizedText(u"“%@” summary is ready"_s, {name}));
    DesktopNotification notification{
        summaryNotificationIdentifier(projectID),
        heading,
        bilingualText(u"点开查看"_s, u"Tap to view"),
        u"summary"_s,
        // A click opens the recording.
        {{u"projectID"_s, uuidText(projectID)}},
    };
    runDetached(summary_ready_notification_detail::askAndPost(visible, std::move(notification)));
}

} // namespace pelko
