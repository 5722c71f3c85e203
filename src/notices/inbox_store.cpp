/*
 * Keeps the inbox in step with a server that answers late. Fetched lists arrive through load or
 * through refreshUnread and refreshList, and on success both ways end in setItems, which also
 * recounts the unread messages. Read marks and deletions change the list here first and reach the
 * server through detached tasks. A deleted message moves from m_items to m_pendingDelete, from
 * where restore brings it back or flushPendingDeletes sends it. A reset may come during a wait, so
 * fetches and deletions compare m_generation with the copy they took before it.
 */
#include "notices/inbox_store.h"

#include "account/account_session.h"
#include "account/account_store.h"
#include "core/assign_changed.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/space_trim.h"
#include "events/foreground_presenter.h"
#include "platform/desktop_notifications.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_store_detail {

int unreadIn(const QList<InboxMessage> &items)
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const InboxMessage &m) { return !m.read; }));
}

void sortNewestFirst(QList<InboxMessage> &items)
{
    std::stable_sort(items.begin(), items.end(), &InboxMessage::isNewerThan);
}

QString deletedText(qsizetype count)
{
    if (count == 1)
        return bilingualText(u"已删除 1 条消息"_s, u"Deleted 1 message"_s);
    const QString number = QString::number(count);
    return bilingualText(u"已删除 "_s + number + u" 条消息"_s, LocalizedText(u"Deleted %@ messages"_s, {number}));
}

// The server calls of read marks: nobody waits for them, and their outcome is not looked at.
QCoro::Task<> sendMarkRead(InboxAPI api, QList<qint64> ids, QString token)
{
    // The coroutine owns its copies of the API client, the ids and the token, so the request does
    // not depend on the store while it runs.
    QCoro::Task<AccountDone> sending = api.markRead(std::move(ids), std::move(token));
    co_await std::move(sending);
}

QCoro::Task<> sendMarkAllRead(InboxAPI api, QString token)
{
    QCoro::Task<AccountDone> sending = api.markAllRead(std::move(token));
    co_await std::move(sending);
}

} // namespace inbox_store_detail

InboxStore &InboxStore::shared()
{
    static InboxStore *inbox = new InboxStore(InboxAPI(), SnackbarCenter::shared()); // lives as long as the process
    return *inbox;
}

InboxStore::InboxStore(InboxAPI api, SnackbarCenter &toasts, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_toasts(toasts)
{
}

InboxStore::~InboxStore()
{
    m_deleteTask.cancel();
}

void InboxStore::setItems(const QList<InboxMessage> &items)
{
    assignChanged(this, m_items, items, &InboxStore::itemsChanged);
    setUnread(inbox_store_detail::unreadIn(m_items));
}

void InboxStore::setUnread(int unread)
{
    assignChanged(this, m_unread, unread, &InboxStore::unreadChanged);
}

void InboxStore::setLoading(bool loading)
{
    assignChanged(this, m_loading, loading, &InboxStore::loadingChanged);
}

void InboxStore::setLoaded(bool loaded)
{
    assignChanged(this, m_loaded, loaded, &InboxStore::loadedChanged);
}

void InboxStore::setError(const std::optional<QString> &error)
{
    assignChanged(this, m_error, error, &InboxStore::errorChanged);
}

// The server still lists a message whose deletion is waiting out its delay; without this filter a
// fetch in that time would bring it back on screen.
QList<InboxMessage> InboxStore::withoutPending(const QList<InboxMessage> &messages) const
{
    QList<InboxMessage> kept;
    for (const InboxMessage &message : messages) {
        if (!m_pendingDelete.contains(message.id))
            kept.append(message);
    }
    return kept;
}

// Work waiting for the server has copied the old generation and drops its answer when it sees the
// new one. The pending deletions have to go too: a later flush would send them with the next
// account's token.
void InboxStore::reset()
{
    ++m_generation;
    setItems({});
    setUnread(0);
    setLoaded(false);
    m_pendingDelete.clear();
    m_planNoticePending = false;
    m_pendingPlanID = 0;
}

QCoro::Task<> InboxStore::refreshUnread()
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token) {
        setUnread(0);
        co_return;
    }
    QPointer self(this);
    const quint64 generation = m_generation;
    QCoro::Task<AccountResult<int>> counting = m_api.unreadCount(*token);
    const AccountResult<int> count = co_await std::move(counting);
    // An answer for an account that has gone since would count another account's mail.
    if (!self || generation != m_generation || !count.value)
        co_return;
    setUnread(*count.value);
    // The list is fetched only for a count of 1 or more; at 0 the messages held here stay as they
    // were.
    if (*count.value < 1)
        co_return;
    QCoro::Task<> listing = refreshList(*token);
    co_await std::move(listing);
}

QCoro::Task<> InboxStore::refreshList(QString token)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    QCoro::Task<AccountResult<QList<InboxMessage>>> listing = m_api.list(std::move(token));
    const AccountResult<QList<InboxMessage>> fetched = co_await std::move(listing);
    if (!self || generation != m_generation || !fetched.value)
        co_return;
    setItems(withoutPending(*fetched.value));
    setLoaded(true);
    setError(std::nullopt);
    // Gets the list as fetched, so a plan message still counts while it waits here to be deleted.
    checkAccountRefreshMessages(*fetched.value);
    QCoro::Task<> notifying = notifyNewMessages(*fetched.value);
    co_await std::move(notifying);
}

// Signed out, the list and the count are emptied without a request. A failed load keeps the
// messages already shown and reports the error beside them.
QCoro::Task<> InboxStore::load()
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token) {
        setItems({});
        setUnread(0);
        co_return;
    }
    QPointer self(this);
    const quint64 generation = m_generation;
    setLoading(true);
    QCoro::Task<AccountResult<QList<InboxMessage>>> listing = m_api.list(*token);
    const AccountResult<QList<InboxMessage>> fetched = co_await std::move(listing);
    if (!self)
        co_return;
    // The account was reset meanwhile: what its server said belongs to nobody on screen now.
    if (generation != m_generation) {
        setLoading(false);
        co_return;
    }
    if (fetched.value) {
        QList<InboxMessage> items = withoutPending(*fetched.value);
        inbox_store_detail::sortNewestFirst(items);
        setItems(items);
        setError(std::nullopt);
        checkAccountRefreshMessages(*fetched.value);
    } else {
        const AccountError error = fetched.value.error();
        setError(error.description());
        // These two refusals concern the account itself and not just the inbox, so the
        // notification is posted for them and for no other error.
        if (error.kind() == AccountError::accountBanned || error.kind() == AccountError::unauthorized)
            NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
    }
    setLoaded(true);
    setLoading(false);
}

// Only messages that are listed and still unread are changed and sent: of ids 4, 5 and 9, with 4
// already read and 9 not in the list, only 5 goes out.
void InboxStore::markRead(const QSet<qint64> &ids)
{
    QList<qint64> marked;
    QList<InboxMessage> items = m_items;
    for (InboxMessage &message : items) {
        if (!message.read && ids.contains(message.id)) {
            message.read = true;
            marked.append(message.id);
        }
    }
    if (marked.isEmpty())
        return;
    setItems(items);
    if (const std::optional<QString> token = AccountSession::storedToken())
        runDetached(inbox_store_detail::sendMarkRead(m_api, marked, *token));
}

void InboxStore::markAllRead()
{
    QList<InboxMessage> items = m_items;
    for (InboxMessage &message : items)
        message.read = true;
    setItems(items);
    setUnread(0);
    if (const std::optional<QString> token = AccountSession::storedToken())
        runDetached(inbox_store_detail::sendMarkAllRead(m_api, *token));
}

void InboxStore::deleteMessages(const QSet<qint64> &ids)
{
    QList<InboxMessage> removed;
    QList<InboxMessage> kept;
    for (const InboxMessage &message : std::as_const(m_items))
        (ids.contains(message.id) ? removed : kept).append(message);
    if (removed.isEmpty())
        return;
    setItems(kept);
    QList<qint64> removedIDs;
    for (const InboxMessage &message : std::as_const(removed)) {
        m_pendingDelete.insert(message.id, message);
        removedIDs.append(message.id);
    }
    // The toast may outlive the store, hence the QPointer. It gets only the ids of this call, so
    // Undo brings back this batch and leaves earlier ones pending.
    m_toasts.show(inbox_store_detail::deletedText(removed.size()),
                  [store = QPointer(this), removedIDs] {
                      if (store)
                          store->restore(removedIDs);
                  },
                  kUndoSeconds);
    scheduleDeleteFlush();
}

// Collects the ids first, since deleteMessages replaces m_items and must not do so during the walk
// over it.
void InboxStore::deleteAllRead()
{
    QSet<qint64> ids;
    for (const InboxMessage &message : std::as_const(m_items)) {
        if (message.read)
            ids.insert(message.id);
    }
    if (!ids.isEmpty())
        deleteMessages(ids);
}

// Ids no longer pending are skipped: their deletion was taken for sending, they were restored
// before, or a reset cleared them. Restored messages are appended at the end, so the list has to
// be sorted again.
void InboxStore::restore(const QList<qint64> &ids)
{
    QList<InboxMessage> items = m_items;
    for (const qint64 id : ids) {
        const auto pending = m_pendingDelete.constFind(id);
        if (pending == m_pendingDelete.cend())
            continue;
        items.append(*pending);
        m_pendingDelete.erase(pending);
    }
    inbox_store_detail::sortNewestFirst(items);
    setItems(items);
}

// One delay serves all pending deletions and starts anew with each call. With one deletion at 0 s
// and another at 4 s, the first wait is cancelled and a single flush at 10.5 s sends both.
void InboxStore::scheduleDeleteFlush()
{
    m_deleteTask.cancel();
    m_deleteTask = CancelToken();
    runDetached(flushAfterDelay(QPointer(this), m_deleteTask));
}

QCoro::Task<> InboxStore::flushAfterDelay(QPointer<InboxStore> store, CancelToken token)
{
    QCoro::Task<bool> waiting = Clock::shared().sleep(kDeleteDelay, token);
    const bool elapsed = co_await std::move(waiting);
    if (!elapsed || token.isCancelled() || !store)
        co_return;
    QCoro::Task<> flushing = store->flushPendingDeletes();
    co_await std::move(flushing);
}

QCoro::Task<> InboxStore::flushPendingDeletes()
{
    if (m_pendingDelete.isEmpty())
        co_return;
    // Checked before the hash is emptied, so that nothing is lost while signed out.
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        co_return;
    // Taken out before the wait, so that a second flush during the request cannot send the same
    // ids again, and messages deleted meanwhile gather for the next flush.
    const QHash<qint64, InboxMessage> sending = std::exchange(m_pendingDelete, {});
    QPointer self(this);
    const quint64 generation = m_generation;
    QCoro::Task<AccountDone> deleting = m_api.deleteMessages(sending.keys(), *token);
    const AccountDone deleted = co_await std::move(deleting);
    // Refused, the messages would come back with the next fetch although the user saw them go: they stay hidden
    // and go out again with the next flush, unless the account has changed meanwhile.
    if (deleted || !self || generation != m_generation)
        co_return;
    for (auto it = sending.cbegin(); it != sending.cend(); ++it) {
        if (!m_pendingDelete.contains(it.key()))
            m_pendingDelete.insert(it.key(), it.value());
    }
}

std::optional<QString> InboxStore::planRefreshKey()
{
    const std::optional<QString> user = AccountSession::storedUserID();
    if (!user)
        return std::nullopt;
    return QString::fromLatin1(kLastPlanRefreshKeyPrefix) + *user;
}

// Asks for an account refresh when an unread plan message has an id above both the stored mark and
// the one already pending. With 40 stored and unread plan messages 38 and 43, 43 becomes pending;
// the same list fetched again asks for nothing new, since 43 is not above 43. After the first
// sighting the stored mark moves only in carryOutPlanRefresh.
void InboxStore::checkAccountRefreshMessages(const QList<InboxMessage> &messages)
{
    const std::optional<QString> key = planRefreshKey();
    if (!key)
        return;
    qint64 newest = 0;
    for (const InboxMessage &message : messages) {
        if (message.kind == QLatin1StringView(kPlanKind) && !message.read)
            newest = std::max(newest, message.id);
    }
    Settings &settings = Settings::standard();
    const std::optional<qint64> stored = settings.intValue(*key);
    // The first sighting for a user only sets the mark: messages from before it ask for nothing.
    if (!stored) {
        settings.setInt(*key, newest);
        return;
    }
    if (std::max(*stored, m_pendingPlanID) < newest) {
        m_pendingPlanID = newest;
        m_planNoticePending = true;
    }
}

QCoro::Task<> InboxStore::carryOutPlanRefresh(AccountStore &account)
{
    if (!m_planNoticePending)
        co_return;
    QPointer self(this);
    QCoro::Task<> refreshing = account.refreshUser();
    co_await std::move(refreshing);
    if (!self)
        co_return;
    // A reset while the account was refreshed cleared the request; nothing is remembered then.
    if (const std::optional<QString> key = planRefreshKey(); key && m_pendingPlanID > 0) {
        // The mark only moves up: a higher one already stored stays.
        const std::optional<qint64> stored = Settings::standard().intValue(*key);
        if (!stored || *stored < m_pendingPlanID)
            Settings::standard().setInt(*key, m_pendingPlanID);
    }
    m_planNoticePending = false;
}

// Notifies of unread messages above the user's watermark; without a watermark every unread message
// qualifies. With a watermark of 10 and unread ids 11 to 15, the messages 13, 14 and 15 are shown
// and the mark ends at 15, so 11 and 12 are not taken up later. The key is fixed before the first
// wait, so the marks stay with the user it began with.
QCoro::Task<> InboxStore::notifyNewMessages(QList<InboxMessage> messages)
{
    const std::optional<QString> user = AccountSession::storedUserID();
    if (!user)
        co_return;
    const QString key = QString::fromLatin1(kLastNotifiedKeyPrefix) + *user;
    const std::optional<qint64> watermark = Settings::standard().intValue(key);
    QList<InboxMessage> candidates;
    for (const InboxMessage &message : std::as_const(messages)) {
        if (!message.read && (!watermark || message.id > *watermark))
            candidates.append(message);
    }
    // Ascending order matters: the watermark follows each delivery, and starting with the highest
    // id would pass over the others if a later delivery failed.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const InboxMessage &a, const InboxMessage &b) { return a.id < b.id; });
    // At most the newest three: more at once would flood the desktop, and the older ones are in the inbox anyway.
    if (candidates.size() > kMaxNotifications)
        candidates = candidates.mid(candidates.size() - kMaxNotifications);
    if (candidates.isEmpty())
        co_return;

    ForegroundPresenter::shared().installAsNotificationDelegate();
    DesktopNotifications &notifications = DesktopNotifications::shared();
    QCoro::Task<bool> asking = notifications.isAuthorized();
    const bool authorized = co_await std::move(asking);
    if (!authorized)
        co_return;
    for (const InboxMessage &message : std::as_const(candidates)) {
        DesktopNotification notification{
            .identifier = u"inbox|"_s + *user + u'|' + QString::number(message.id),
            .title = message.title,
            .body = notificationBodyText(message.body),
            .thread = {},
        };
        QCoro::Task<std::optional<uint>> delivering = notifications.deliver(std::move(notification));
        const std::optional<uint> delivered = co_await std::move(delivering);
        // The watermark has not reached this message yet, so it and the ones after it qualify
        // again at the next refresh if still unread.
        if (!delivered)
            co_return;
        Settings::standard().setInt(key, message.id);
    }
}

// Strips the marks first and cuts last, so only characters that are shown count toward the limit.
// "## **Hello** " loses the asterisks, then the two hashes, then the blanks, and gives "Hello".
QString InboxStore::notificationBodyText(const QString &body)
{
    QString text = body;
    text.remove(u"**"_s);
    text.remove(u"__"_s);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        qsizetype hashes = 0;
        while (hashes < line.size() && line.at(hashes) == u'#')
            ++hashes;
        line = trimmedOfSpaces(line.mid(hashes));
    }
    return graphemePrefix(lines.join(u'\n'), kNotificationBodyLength);
}

} // namespace pelko
