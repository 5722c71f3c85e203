#pragma once
// The inbox of the maker's messages for the signed-in account: the list the inbox view shows, the unread count of
// the sidebar, read marks, deletion with an undo toast and a delayed server deletion, local notifications for new
// messages, and the account refresh that a "plan" message asks for. Every operation reads the session token afresh
// from key storage; without one it counts as signed out. One process-wide instance. Main thread only.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "notices/inbox_api.h"
#include "notices/inbox_message.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

namespace pelko {

class AccountStore;
class SnackbarCenter;

class InboxStore : public QObject
{
    Q_OBJECT
public:
    static constexpr double kUndoSeconds = 6.0;
    // Half a second after the toast has gone, so the server deletion never starts while Undo is offered.
    static constexpr Milliseconds kDeleteDelay{6500};
    static constexpr int kMaxNotifications = 3;
    static constexpr qsizetype kNotificationBodyLength = 300;
    static constexpr auto kPlanKind = "plan";
    static constexpr auto kLastNotifiedKeyPrefix = "inbox.lastNotifiedID.";
    static constexpr auto kLastPlanRefreshKeyPrefix = "inbox.lastPlanRefreshID.";

    static InboxStore &shared();
    // A store of its own, for tests: requests go to `api`, toasts to `toasts`.
    InboxStore(InboxAPI api, SnackbarCenter &toasts, QObject *parent = nullptr);
    ~InboxStore() override;

    // The messages shown, without those waiting to be deleted.
    const QList<InboxMessage> &items() const { return m_items; }
    int unread() const { return m_unread; }
    // A full load is running.
    bool isLoading() const { return m_loading; }
    // A full load has ended since the last reset, or a background list refresh succeeded.
    bool isLoaded() const { return m_loaded; }
    // The text of the last failed load, in the app language.
    const std::optional<QString> &error() const { return m_error; }

    // Deleted here, not yet on the server; kept for undo.
    const QHash<qint64, InboxMessage> &pendingDelete() const { return m_pendingDelete; }
    // A "plan" message asked for an account refresh that has not been carried out.
    bool planNoticePending() const { return m_planNoticePending; }
    qint64 pendingPlanID() const { return m_pendingPlanID; }

    // Forgets the previous account: the list, the count, deletions not yet sent, a pending account refresh.
    // `error`, `loading` and a scheduled deletion are left alone (that deletion then finds nothing to send).
    void reset();
    // The server's unread count; when there is unread mail, the list too, with notifications for new messages.
    // Failures change nothing.
    QCoro::Task<> refreshUnread();
    // The whole list for the inbox view, newest first; a failure lands in `error`.
    QCoro::Task<> load();
    // Marks the unread messages among `ids` read, here at once and on the server in the background.
    void markRead(const QSet<qint64> &ids);
    // Marks everything read; the server hears of it whenever a session exists, even with nothing unread.
    void markAllRead();
    // Removes the messages here, offers Undo in a toast and sends the deletion 6.5 seconds after the last one.
    void deleteMessages(const QSet<qint64> &ids);
    void deleteAllRead();
    // Sends the pending deletions now. Signed out they stay pending; a refused deletion is pending again, still
    // hidden, and goes out with the next flush.
    QCoro::Task<> flushPendingDeletes();

    // The app shell's part of a "plan" message: when an account refresh is pending, the account is refreshed and
    // the message's id is remembered for the user, so that message asks no more.
    QCoro::Task<> carryOutPlanRefresh(AccountStore &account);

    // "inbox.lastPlanRefreshID." and the stored session's user id; none without a stored session.
    static std::optional<QString> planRefreshKey();
    // A message body for a notification: no "**" or "__", no leading "#" and surrounding blanks on any line, at most
    // 300 characters as the reader counts them.
    static QString notificationBodyText(const QString &body);

Q_SIGNALS:
    void itemsChanged();
    void unreadChanged();
    void loadingChanged();
    void loadedChanged();
    void errorChanged();

private:
    QCoro::Task<> refreshList(QString token);
    void restore(const QList<qint64> &ids);
    void scheduleDeleteFlush();
    static QCoro::Task<> flushAfterDelay(QPointer<InboxStore> store, CancelToken token);
    void checkAccountRefreshMessages(const QList<InboxMessage> &messages);
    QCoro::Task<> notifyNewMessages(QList<InboxMessage> messages);

    // The fetched list without the messages waiting to be deleted.
    QList<InboxMessage> withoutPending(const QList<InboxMessage> &messages) const;
    // Replaces the list and counts its unread messages.
    void setItems(const QList<InboxMessage> &items);
    void setUnread(int unread);
    void setLoading(bool loading);
    void setLoaded(bool loaded);
    void setError(const std::optional<QString> &error);

    InboxAPI m_api;
    SnackbarCenter &m_toasts;
    QList<InboxMessage> m_items;
    int m_unread = 0;
    bool m_loading = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
    QHash<qint64, InboxMessage> m_pendingDelete;
    bool m_planNoticePending = false;
    qint64 m_pendingPlanID = 0;
    CancelToken m_deleteTask;
    // Counts resets, so work that was waiting on the server can tell that the account it worked for is gone.
    quint64 m_generation = 0;
};

} // namespace pelko
