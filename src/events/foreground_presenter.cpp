/*
 * Turns a notification's user info into hook calls or a recording to open. Arrivals go through
 * willPresent() and clicks through didReceive(); both read the nested "pelko" map with the same
 * parser, so they agree on what counts as a push type. Clicks arrive only once
 * installAsNotificationDelegate() has connected the signal, and a hook that was not set is
 * skipped.
 */
#include "events/foreground_presenter.h"

#include "core/notification_open_request.h"
#include "core/stored_json.h"
#include "platform/desktop_notifications.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace foreground_presenter_detail {

// The push payload's "pelko" dictionary and its "type", each only when of the right type.
struct PushPayload {
    bool present = false;
    QVariantMap values;
    std::optional<QString> type;
};

// A missing key yields an invalid QVariant, which fails the type check just as a mistyped one
// does. A type is found only inside a present map, so type implies present.
PushPayload pushPayload(const QVariantMap &userInfo)
{
    PushPayload payload;
    const QVariant pelko = userInfo.value(u"pelko"_s);
    if (pelko.typeId() != QMetaType::QVariantMap)
        return payload;
    payload.present = true;
    payload.values = pelko.toMap();
    const QVariant type = payload.values.value(u"type"_s);
    if (type.typeId() == QMetaType::QString)
        payload.type = type.toString();
    return payload;
}

// An empty string still counts as a value; only a missing or non-string entry gives none.
std::optional<QString> textValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void call(const std::function<void()> &hook)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (hook)
        hook();
}

} // namespace foreground_presenter_detail

const QSet<QString> &ForegroundPresenter::handledPushTypes()
{
    static const QSet<QString> types{u"summary_ready"_s, u"timetable_ready"_s, u"exams_ready"_s};
    return types;
}

ForegroundPresenter &ForegroundPresenter::shared()
{
    static ForegroundPresenter instance;
    return instance;
}

void ForegroundPresenter::installAsNotificationDelegate()
{
    if (m_installed)
        return;
    // Guards the connection below: a second one would run didReceive() twice for each click.
    m_installed = true;
    connect(&DesktopNotifications::shared(), &DesktopNotifications::activated, this,
            [this](const QString &, const QVariantMap &userInfo) { didReceive(userInfo); });
}

ForegroundPresenter::Presentation ForegroundPresenter::willPresent(const QVariantMap &userInfo, bool isPush) const
{
    using namespace foreground_presenter_detail;
    if (!isPush)
        return Presentation::bannerAndSound;
    const PushPayload payload = pushPayload(userInfo);
    if (!payload.type || !handledPushTypes().contains(*payload.type))
        return Presentation::bannerAndSound;
    // The check above leaves three kinds, so the second branch means timetable_ready or
    // exams_ready. A kind added to handledPushTypes() would also land there.
    call(*payload.type == u"summary_ready"_s ? m_hooks.scheduleSync : m_hooks.resumePendingImport);
    return Presentation::none;
}

void ForegroundPresenter::didReceive(const QVariantMap &userInfo) const
{
    using namespace foreground_presenter_detail;
    const PushPayload payload = pushPayload(userInfo);
    // A top-level projectID wins; the push's recording_id is read only for summary_ready.
    std::optional<QString> recording = textValue(userInfo, u"projectID"_s);
    if (!recording && payload.present && payload.type == u"summary_ready"_s)
        recording = textValue(payload.values, u"recording_id"_s);
    // The route starts before the window comes forward, so the window opens on the recording.
    if (const std::optional<QUuid> projectID = recording ? parseUuid(*recording) : std::nullopt)
        NotificationOpenRequest::shared().setProjectID(projectID);
    else if (payload.type == u"timetable_ready"_s || payload.type == u"exams_ready"_s)
        call(m_hooks.resumePendingImport);
    call(m_hooks.showMainWindow);
}

} // namespace pelko
