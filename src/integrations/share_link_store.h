#pragma once
// The share links of recordings: a signed-in user publishes a recording's title, summary and notes as a web page
// on the maker's server and gets its link; audio and transcript never leave the device. The links this device
// made are cached per account, so a page knows without asking whether a recording is shared. Links of recordings
// that leave the library are revoked, and a revocation that did not reach the server is retried later. One
// process-wide instance. Main thread only.
#include "core/date.h"
#include "integrations/share_api.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace pelko {

class MeetingProject;
struct MeetingSummary;

class ShareLinkStore : public QObject
{
    Q_OBJECT
public:
    struct Link {
        QString token; // names the page on the server
        QString url;   // its public address
        bool operator==(const Link &) const = default;
    };

    static ShareLinkStore &shared();

    // The meeting-minutes Markdown of a recording without a summary document. Processing writes the minutes and
    // already builds on this folder, so it is handed in at launch; until then such a recording shares no summary.
    using MinutesWriter = std::function<QString(const MeetingProject &, const MeetingSummary &)>;
    static void setMinutesWriter(MinutesWriter writer);

    // The cached link of a recording, from the signed-in account's cache.
    std::optional<Link> link(const QUuid &recordingID);
    bool isBusy(const QUuid &recordingID) const { return m_busy.contains(recordingID); }
    const QSet<QUuid> &busy() const { return m_busy; }
    const QHash<QString, Link> &links() const { return m_links; }
    const QString &loadedKey() const { return m_loadedKey; }
    // Unobserved: the earliest start of the next retry sweep, and whether one is under way.
    Date pendingRetryAt() const { return m_pendingRetryAt; }
    bool revoking() const { return m_revoking; }

    // The recording's cached link, else a newly published one; nothing on failure (the toast says why).
    QCoro::Task<std::optional<Link>> share(MeetingProject &project);
    // Sends the recording's page and caches the link the server returns.
    QCoro::Task<std::optional<Link>> publish(MeetingProject &project);
    // Publishes a shared recording again under its link; nothing for one that is not shared.
    QCoro::Task<> updateSharedPage(MeetingProject &project);
    // Withdraws the recording's page; a page already gone counts as withdrawn.
    QCoro::Task<> stopSharing(MeetingProject &project);
    // Puts `url` on the clipboard as plain text through `setClipboardText` (the window's clipboard lives above
    // this layer) and says so.
    void copyLink(const QString &url, const std::function<void(const QString &)> &setClipboardText);

    // Recordings that leave the library: their cached links are dropped and the links' tokens queued under
    // "shareLinks.pendingRevoke.<user>" for revocation, which is tried at once.
    void revokeLinks(const QList<QUuid> &recordingIDs);
    // Retries the revocations still pending, unless one is under way or the last attempt was under 300 s ago.
    void retryPendingRevokes();

    // The body of a share: recording id, title (200 characters at most), creation time, language, and the
    // summary and notes Markdown trimmed at both ends.
    static QJsonObject shareBody(const MeetingProject &project);
    // The toast text of a failed share call, in the in-app language.
    static QString errorMessage(const ShareAPI::Failure &failure);

    // The account part of the keys: the stored session's user id, or "local" without one.
    static QString userKey();
    // Forgets the cache in memory and the retry wait, so the next access reads the stored values. For tests.
    void reset();

Q_SIGNALS:
    // Each only when its field really changed; `changed` with any of them.
    void busyChanged();
    void linksChanged();
    void loadedKeyChanged();
    void changed();

private:
    ShareLinkStore() = default;
    static QString cacheKey();
    void loadIfNeeded();
    void save();
    void setLinks(QHash<QString, Link> links);
    void markBusy(const QUuid &recordingID, bool busy);
    // Changes the cache stored under `key`: the one in memory when it is the loaded one, else the stored data, so
    // a reply that arrives after an account change lands in its own account's cache.
    void editCache(const QString &key, const std::function<void(QHash<QString, Link> &)> &edit);
    QCoro::Task<> sweep(QStringList tokens, QString sessionToken, QString queueKey);

    QSet<QUuid> m_busy;
    QHash<QString, Link> m_links;
    QString m_loadedKey;
    Date m_pendingRetryAt = Date::distantPast();
    bool m_revoking = false;
};

namespace share_link_store_detail {
// The two readers of outside bytes: the stored cache (all or nothing) and a publish reply.
QHash<QString, ShareLinkStore::Link> decodeLinks(const std::optional<QByteArray> &stored);
std::optional<ShareLinkStore::Link> decodeLink(const QByteArray &reply);
} // namespace share_link_store_detail

} // namespace pelko
