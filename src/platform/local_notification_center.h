#pragma once
// Notifications that are due later. The desktop shows a notification the moment it is sent and keeps nothing for
// later, so the pending requests live here, in a JSON file in the data folder, and are sent through
// DesktopNotifications when their minute comes. A request names its minute as a wall-clock time (year to minute)
// taken in the zone in force when it was made, and fires when the wall clock of the zone in force then reaches it:
// a class at 08:00 still rings at 08:00 after a trip to another zone. Main thread.
#include "core/clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace pelko {

class DesktopNotifications;

// A minute on the local wall clock, without a zone.
struct FireComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;

    // The minute of `date` in the zone in force now; seconds are dropped.
    static FireComponents of(Date date);
    // The start of the minute in the zone in force now; none for a day that does not exist. A minute the clock
    // skips (a spring change) is read after the change.
    std::optional<Date> date() const;

    bool operator==(const FireComponents &) const = default;
};

struct LocalNotificationRequest {
    QString identifier;
    QString title;
    QString body;
    FireComponents fire;
    // Text values only; handed back with a click on the shown notification.
    QVariantMap userInfo;
    // False for a reminder of data the program keeps only while it runs: it is never written to the pending file,
    // so a later launch cannot ring it for something it no longer shows.
    bool keptAcrossLaunches = true;

    bool operator==(const LocalNotificationRequest &) const = default;
};

enum class NotificationAuthorization { notDetermined, authorized };

class LocalNotificationCenter : public QObject
{
    Q_OBJECT
public:
    // A request whose minute passed this long ago or longer is dropped unshown: a class or a deadline reminder
    // half a day late misleads more than it helps.
    static constexpr double kLateLimitSeconds = 12 * 3600;
    // The longest single wait, so that a changed wall clock, a resume or a new zone is noticed within it.
    static constexpr Milliseconds kLongestWait{60'000};

    // Keeps its files in `folder`; sends through `notifications`; times by `clock` (none: the shared clock). Reads
    // what is pending; start() begins the wait.
    LocalNotificationCenter(QString folder, Clock *clock, DesktopNotifications &notifications,
                            QObject *parent = nullptr);
    ~LocalNotificationCenter() override;

    // In the application's data folder, over the shared clock and the desktop's notifications; started.
    static LocalNotificationCenter &shared();

    // Shows at once what came due while the application was not running (less than twelve hours late), drops what
    // is later than that, and waits for the next.
    void start();

    // A request under an identifier already pending replaces it.
    void add(const LocalNotificationRequest &request);
    void remove(const QStringList &identifiers);
    const QList<LocalNotificationRequest> &pendingRequests() const { return m_pending; }

    // The only permission the desktop knows is our own: the user agreed to notifications on our primer.
    NotificationAuthorization authorization() const { return m_authorization; }
    // Called once the user agreed on our primer: remembers the permission and gives true. When no notification
    // service answers on the session bus, a toast says that reminders cannot appear for now; the requests are kept
    // and are sent when their minute comes.
    QCoro::Task<bool> requestAuthorization();

    QString pendingFilePath() const;
    QString authorizationFilePath() const;

Q_SIGNALS:
    void pendingChanged();
    // A request's minute came and it was handed to the desktop.
    void fired(const QString &identifier);

private:
    void load();
    void save() const;
    // Sends what is due, drops what is too late, and waits for the next.
    void check();
    void arm();

    bool m_started = false;
    QString m_folder;
    // None: whichever clock is the shared one at the time.
    Clock *m_clock;
    Clock &clock() const { return m_clock ? *m_clock : Clock::shared(); }
    DesktopNotifications &m_notifications;
    QList<LocalNotificationRequest> m_pending;
    NotificationAuthorization m_authorization = NotificationAuthorization::notDetermined;
    std::unique_ptr<ScheduledCall> m_wait;
};

} // namespace pelko
