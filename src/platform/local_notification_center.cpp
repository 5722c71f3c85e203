/*
 * Holds the pending requests in memory, mirrors them in a JSON file, and hands them to the desktop
 * once their minute has come. A change through add() or remove() updates the list, rewrites the
 * file, signals, and then sets the wait anew. The wait ends in check(), which takes out what is
 * due, sends it, and calls arm() for the next one. Fire minutes are turned into dates afresh on
 * every pass, so a changed zone or wall clock counts from the next pass on. Until start() runs,
 * requests are stored but nothing is sent or timed.
 */
#include "platform/local_notification_center.h"

#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/file_type.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "platform/desktop_notifications.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTime>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace local_notification_center_detail {

constexpr auto kPendingFile = "pending-notifications.json";
constexpr auto kAuthorizationFile = "notification-authorization.json";
constexpr double kNoServiceToastSeconds = 8;

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
// any step leaves the former file whole. A folder that could not be made shows up as a failing
// open.
bool writeAtomically(const QString &path, const JsonValue &value)
{
    const std::optional<QByteArray> data = writeJson(value);
    if (!data)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
}

// A missing, unreadable or malformed file gives a null value, whose toArray() and toObject() are
// empty, so load() needs no error path of its own.
QJsonValue readFile(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return {};
}

// keptAcrossLaunches is not written: save() passes only requests that have it set, and fromJson()
// gets the same value back from the member's default.
JsonObject toJson(const LocalNotificationRequest &request)
{
    const FireComponents &f = request.fire;
    return JsonObject{
        {u"identifier"_s, request.identifier},
        {u"title"_s, request.title},
        {u"body"_s, request.body},
        {u"fire"_s,
         JsonObject{{u"year"_s, f.year}, {u"month"_s, f.month}, {u"day"_s, f.day}, {u"hour"_s, f.hour},
                    {u"minute"_s, f.minute}}},
        {u"userInfo"_s, JsonValue::fromQJson(QJsonObject::fromVariantMap(request.userInfo))},
    };
}

// JSON numbers are doubles, and toInt() gives 0 for one that is not a whole int. So 8.5 compares
// as 8.5 against 0 and is refused, while 8 and 0 pass.
std::optional<int> readInt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || value.toDouble() != double(value.toInt()))
        return std::nullopt;
    return value.toInt();
}

// A request of wrong shape reads as none.
std::optional<LocalNotificationRequest> fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue identifier = object.value(u"identifier"_s);
    const QJsonValue title = object.value(u"title"_s);
    const QJsonValue body = object.value(u"body"_s);
    const QJsonObject fire = object.value(u"fire"_s).toObject();
    if (!identifier.isString() || !title.isString() || !body.isString())
        return std::nullopt;
    const std::optional<int> year = readInt(fire, u"year"_s), month = readInt(fire, u"month"_s),
                             day = readInt(fire, u"day"_s), hour = readInt(fire, u"hour"_s),
                             minute = readInt(fire, u"minute"_s);
    // Only the presence and type of the numbers are settled here. A stored month 13 still loads;
    // date() then gives none for it, and check() drops it.
    if (!year || !month || !day || !hour || !minute)
        return std::nullopt;
    QVariantMap userInfo;
    const QJsonObject info = object.value(u"userInfo"_s).toObject();
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        // A value of another type is left out on its own; the request itself still loads.
        if (it.value().isString())
            userInfo.insert(it.key(), it.value().toString());
    }
    return LocalNotificationRequest{identifier.toString(), title.toString(), body.toString(),
                                    FireComponents{*year, *month, *day, *hour, *minute}, userInfo};
}

} // namespace local_notification_center_detail

// Since date() gives the start of the minute, a request made from the present moment is normally
// already due: 08:00:45 becomes 08:00.
FireComponents FireComponents::of(Date date)
{
    const QDateTime local = date.toDateTime().toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return FireComponents{d.year(), d.month(), d.day(), t.hour(), t.minute()};
}

std::optional<Date> FireComponents::date() const
{
    const QDate day(year, month, this->day);
    // The time is checked by hand because QDateTime takes a valid day with an invalid time as
    // midnight, so hour 25 would otherwise ring at 00:00.
    if (!day.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    QDateTime local(day, QTime(hour, minute), Qt::LocalTime);
    // With clocks going from 02:00 to 03:00, 02:30 is midnight plus 9,000 seconds, which reads
    // 03:30.
    if (!local.isValid()) {
        // A minute inside a spring gap: the same distance past the start of the day, which lands after the change.
        local = QDateTime(day, QTime(0, 0), Qt::LocalTime).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
        if (!local.isValid())
            return std::nullopt;
    }
    return Date::fromDateTime(local);
}

// Neither the clock nor the notifications are owned; both must outlive this object.
LocalNotificationCenter::LocalNotificationCenter(QString folder, Clock *clock, DesktopNotifications &notifications,
                                                 QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_clock(clock), m_notifications(notifications)
{
    load();
}

LocalNotificationCenter::~LocalNotificationCenter() = default;

LocalNotificationCenter &LocalNotificationCenter::shared()
{
    static LocalNotificationCenter center(appSupportFolder(), nullptr, DesktopNotifications::shared());
    center.start();
    return center;
}

void LocalNotificationCenter::start()
{
    if (m_started)
        return;
    // Set before check(), because arm() waits only once started, and because a signal handler that
    // calls shared() comes back into start() and must return at once.
    m_started = true;
    check();
}

QString LocalNotificationCenter::pendingFilePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(local_notification_center_detail::kPendingFile));
}

QString LocalNotificationCenter::authorizationFilePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(local_notification_center_detail::kAuthorizationFile));
}

// Entries that cannot be read are skipped, and the next save() rewrites the file without them.
void LocalNotificationCenter::load()
{
    using namespace local_notification_center_detail;
    m_pending.clear();
    const QJsonArray stored = readFile(pendingFilePath()).toArray();
    for (const QJsonValue &value : stored) {
        if (std::optional<LocalNotificationRequest> request = fromJson(value))
            m_pending.append(std::move(*request));
    }
    const bool authorized = readFile(authorizationFilePath()).toObject().value(u"authorized"_s).toBool();
    m_authorization = authorized ? NotificationAuthorization::authorized : NotificationAuthorization::notDetermined;
}

// The whole list is written each time. When writing fails, the list in memory stays as it is, so
// the requests can still ring during this run.
void LocalNotificationCenter::save() const
{
    JsonArray requests;
    requests.reserve(size_t(m_pending.size()));
    for (const LocalNotificationRequest &request : m_pending) {
        if (request.keptAcrossLaunches)
            requests.emplace_back(local_notification_center_detail::toJson(request));
    }
    if (!local_notification_center_detail::writeAtomically(pendingFilePath(), JsonValue(std::move(requests))))
        qWarning() << "Pending notifications could not be written to" << pendingFilePath();
}

void LocalNotificationCenter::add(const LocalNotificationRequest &request)
{
    const auto same = std::find_if(m_pending.begin(), m_pending.end(), [&](const LocalNotificationRequest &r) {
        return r.identifier == request.identifier;
    });
    if (same != m_pending.end())
        *same = request;
    else
        m_pending.append(request);
    save();
    Q_EMIT pendingChanged();
    // check() rather than arm(), so that a request whose minute has already come is handled now.
    if (m_started)
        check();
}

void LocalNotificationCenter::remove(const QStringList &identifiers)
{
    const qsizetype removed = m_pending.removeIf(
        [&](const LocalNotificationRequest &request) { return identifiers.contains(request.identifier); });
    if (removed == 0)
        return;
    save();
    Q_EMIT pendingChanged();
    // The removed request may have been the one the wait was set for.
    arm();
}

QCoro::Task<bool> LocalNotificationCenter::requestAuthorization()
{
    // The agreement is the permission, kept even when no service runs now, so the primer is not offered again.
    if (m_authorization != NotificationAuthorization::authorized) {
        m_authorization = NotificationAuthorization::authorized;
        local_notification_center_detail::writeAtomically(authorizationFilePath(),
                                                          JsonObject{{u"authorized"_s, true}});
    }
    QCoro::Task<bool> asking = m_notifications.isAuthorized();
    // No member is read after this point, so the rest does not depend on the center still being
    // there.
    const bool answered = co_await std::move(asking);
    if (!answered)
        SnackbarCenter::shared().show(
            bilingualText(u"通知已打开，但这台电脑上没有运行通知服务，提醒暂时无法显示。"_s,
                          u"Notifications are on, but no notification service is running on this computer, so "
                          u"reminders can’t appear for now."_s),
            {}, local_notification_center_detail::kNoServiceToastSeconds);
    co_return true;
}

void LocalNotificationCenter::check()
{
    const Date now = clock().now();
    QList<LocalNotificationRequest> due;
    m_pending.removeIf([&](const LocalNotificationRequest &request) {
        const std::optional<Date> fire = request.fire.date();
        // A minute that no longer exists on the calendar can never come.
        if (fire && *fire > now)
            return false;
        due.append(request);
        return true;
    });
    if (!due.isEmpty()) {
        // The due requests leave the list and the file before any signal goes out. A handler that
        // calls add() re-enters check(), which no longer finds them, so none is sent twice.
        save();
        for (const LocalNotificationRequest &request : std::as_const(due)) {
            const std::optional<Date> fire = request.fire.date();
            // The limit is 43,200 seconds: a request for 08:00 is still sent at 19:59 and dropped
            // at 20:00. A dropped one gives no fired(), but pendingChanged() still follows.
            if (!fire || now.timeIntervalSince(*fire) >= kLateLimitSeconds)
                continue;
            Q_EMIT fired(request.identifier);
            m_notifications.post(DesktopNotification{request.identifier, request.title, request.body, QString(),
                                                     request.userInfo});
        }
        Q_EMIT pendingChanged();
    }
    // Comes last because handlers of the signals above may have changed the list.
    arm();
}

void LocalNotificationCenter::arm()
{
    m_wait.reset();
    if (!m_started)
        return;
    std::optional<Date> earliest;
    for (const LocalNotificationRequest &request : std::as_const(m_pending)) {
        const std::optional<Date> fire = request.fire.date();
        if (fire && (!earliest || *fire < *earliest))
            earliest = fire;
    }
    if (!earliest)
        return;
    // A minute that came since check() read the clock gives a negative interval, which becomes a
    // wait of zero.
    const double seconds = std::max(0.0, earliest->timeIntervalSince(clock().now()));
    // Rounded up so that the wait does not end a fraction of a millisecond before the minute. A
    // request 150 seconds away is reached by waits of about 60, 60 and 30 seconds, with check()
    // run after each.
    const Milliseconds wait = std::min(kLongestWait, Milliseconds(qint64(std::ceil(seconds * 1000))));
    m_wait = clock().callAfter(wait, this, [this] { check(); });
}

} // namespace pelko
