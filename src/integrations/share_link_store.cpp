/*
 * Keeps a map of recording id to share link for the current account, mirrored as JSON in Settings,
 * and changes it according to the outcome of ShareAPI calls. Publishing and withdrawing take the
 * account's cache key before the request, mark the recording busy, wait for the reply and write
 * through editCache. Recordings leaving the library take another path: revokeLinks drops their
 * links at once and stores their tokens in a queue, which sweep shortens as the server answers.
 * The map in memory belongs to the account named by m_loadedKey, so link and revokeLinks call
 * loadIfNeeded before reading it.
 */
#include "integrations/share_link_store.h"

#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace share_link_store_detail {

// In seconds, added to the time at which an attempt starts.
constexpr double kRetryWait = 300;
constexpr qsizetype kTitleLimit = 200;

// Holds the writer in a function-local static, which is empty until setMinutesWriter runs;
// shareBody checks for that before calling it.
ShareLinkStore::MinutesWriter &minutesWriter()
{
    static ShareLinkStore::MinutesWriter writer;
    return writer;
}

// The stored cache: one JSON object of recording id text to {"token", "url"}. Data that does not decode as a
// whole is an empty cache, which the next save overwrites.
QHash<QString, ShareLinkStore::Link> decodeLinks(const std::optional<QByteArray> &stored)
{
    QHash<QString, ShareLinkStore::Link> links;
    if (!stored)
        return links;
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    if (!document.isObject())
        return links;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonObject value = it.value().toObject();
        const QJsonValue token = value.value(u"token"_s);
        const QJsonValue url = value.value(u"url"_s);
        // One entry without both strings discards those already read as well, so the result is
        // never a partial cache. A value that is no object reads as an empty one and ends here
        // too.
        if (!token.isString() || !url.isString())
            return {};
        links.insert(it.key(), {token.toString(), url.toString()});
    }
    return links;
}

QByteArray encodeLinks(const QHash<QString, ShareLinkStore::Link> &links)
{
    QJsonObject object;
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        object.insert(it.key(), QJsonObject{{u"token"_s, it->token}, {u"url"_s, it->url}});
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A reply counts only with both members, a url, and a token that can name the page later.
std::optional<ShareLinkStore::Link> decodeLink(const QByteArray &reply)
{
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    const QJsonValue token = object.value(u"token"_s);
    const QJsonValue url = object.value(u"url"_s);
    if (!token.isString() || !url.isString() || url.toString().isEmpty() || !ShareAPI::isValidToken(token.toString()))
        return std::nullopt;
    return ShareLinkStore::Link{token.toString(), url.toString()};
}

void toast(const QString &message, double seconds)
{
    SnackbarCenter::shared().show(message, {}, seconds);
}

// Names the queue of the account signed in at the moment of the call. Code that waits for a reply
// has to keep the key it started with, as sweep does.
QString pendingRevokeKey()
{
    return u"shareLinks.pendingRevoke."_s + ShareLinkStore::userKey();
}

} // namespace share_link_store_detail

ShareLinkStore &ShareLinkStore::shared()
{
    static ShareLinkStore store;
    return store;
}

void ShareLinkStore::setMinutesWriter(MinutesWriter writer)
{
    share_link_store_detail::minutesWriter() = std::move(writer);
}

QString ShareLinkStore::userKey()
{
    return AccountSession::storedUserID().value_or(u"local"_s);
}

QString ShareLinkStore::cacheKey()
{
    return u"shareLinks."_s + userKey();
}

// Emits no signals. With m_loadedKey empty, the next loadIfNeeded always reads the store, because
// a cache key is never empty.
void ShareLinkStore::reset()
{
    m_links.clear();
    m_loadedKey.clear();
    m_busy.clear();
    m_pendingRetryAt = Date::distantPast();
}

// Replaces the map and announces it. An equal map emits nothing, so loading an account with the
// same links, for instance none, causes no linksChanged.
void ShareLinkStore::setLinks(QHash<QString, Link> links)
{
    if (links == m_links)
        return;
    m_links = std::move(links);
    Q_EMIT linksChanged();
    Q_EMIT changed();
}

// The key contains the user id, so an account change shows up here as a different key and the
// other account's links replace those in memory. Nothing reloads by itself at sign-in or sign-out;
// the switch happens on the next access.
void ShareLinkStore::loadIfNeeded()
{
    const QString key = cacheKey();
    if (key == m_loadedKey)
        return;
    // Set before setLinks, so that a slot of linksChanged which calls link() finds the key current
    // and does not load again.
    m_loadedKey = key;
    Q_EMIT loadedKeyChanged();
    setLinks(share_link_store_detail::decodeLinks(Settings::standard().bytesValue(key)));
}

// Writes under the loaded key rather than the current one, so the map goes back to the account it
// came from even if the session has changed since.
void ShareLinkStore::save()
{
    Settings::standard().setBytes(m_loadedKey, share_link_store_detail::encodeLinks(m_links));
}

void ShareLinkStore::editCache(const QString &key, const std::function<void(QHash<QString, Link> &)> &edit)
{
    if (key == m_loadedKey) {
        // The edit works on a copy, because setLinks compares the new map with m_links to decide
        // whether to signal.
        QHash<QString, Link> links = m_links;
        edit(links);
        setLinks(std::move(links));
        save();
        return;
    }
    // The key belongs to an account that is not loaded: its stored data is changed directly, and
    // the map in memory and its signals stay untouched.
    QHash<QString, Link> links = share_link_store_detail::decodeLinks(Settings::standard().bytesValue(key));
    edit(links);
    Settings::standard().setBytes(key, share_link_store_detail::encodeLinks(links));
}

// Adds or removes the recording and signals only on a real change. The set does not count, so one
// markBusy(id, false) ends the busy state however often it was set.
void ShareLinkStore::markBusy(const QUuid &recordingID, bool busy)
{
    if (busy == m_busy.contains(recordingID))
        return;
    if (busy)
        m_busy.insert(recordingID);
    else
        m_busy.remove(recordingID);
    Q_EMIT busyChanged();
    Q_EMIT changed();
}

std::optional<ShareLinkStore::Link> ShareLinkStore::link(const QUuid &recordingID)
{
    loadIfNeeded();
    const auto found = m_links.constFind(uuidText(recordingID));
    return found == m_links.cend() ? std::nullopt : std::optional(*found);
}

// Collects the fields of a share without changing the project. A summary document wins over the
// meeting minutes, and with neither, or without a minutes writer, summary_md is empty; publish
// relies on empty strings to recognise a recording with nothing to share.
QJsonObject ShareLinkStore::shareBody(const MeetingProject &project)
{
    QString summary;
    if (const std::optional<SummaryDocument> document = project.summaryDocument()) {
        summary = document->markdown();
    } else if (const std::optional<MeetingSummary> minutes = project.summary();
               minutes && share_link_store_detail::minutesWriter()) {
        QStringList lines = share_link_store_detail::minutesWriter()(project, *minutes).split(u'\n');
        // The title travels in its own field, so a leading level-one heading is dropped: "#
        // Weekly\nPlan" becomes "Plan", while a text starting with "## " keeps its first line.
        if (!lines.isEmpty() && lines.first().startsWith(u"# "_s))
            lines.removeFirst();
        summary = lines.join(u'\n');
    }
    const std::optional<SummaryDocument> notes = project.notesDocument();
    // The title is cut by graphemes, so an emoji or a combined character at the limit is kept or
    // dropped whole. The creation time is sent in UTC.
    return QJsonObject{
        {u"recording_id"_s, uuidText(project.id())},
        {u"title"_s, graphemePrefix(project.displayTitle(), share_link_store_detail::kTitleLimit)},
        {u"created_at"_s, project.createdAt().toDateTime().toUTC().toString(Qt::ISODate)},
        {u"language"_s, project.outputLanguageRaw()},
        {u"summary_md"_s, summary.trimmed()},
        {u"notes_md"_s, notes ? notes->markdown().trimmed() : QString()},
    };
}

// Gives the two share-specific refusals their own text, then sorts the rest by account error. A
// default Failure, as stopSharing passes for an unusable token, ends in the general message.
QString ShareLinkStore::errorMessage(const ShareAPI::Failure &failure)
{
    using Kind = ShareAPI::Failure::Kind;
    switch (failure.kind) {
    case Kind::tooLarge:
        return bilingualText(u"总结和笔记太长了，没法生成链接（每部分最多约 200 KB）"_s,
                             u"The summary or notes are too long to share (about 200 KB each at most)");
    case Kind::tooMany:
        return bilingualText(u"分享的链接已经到上限（500 条），先停止分享一些旧的再试"_s,
                             u"You’ve reached the limit of 500 shared links. Stop sharing some older ones and try again");
    case Kind::gone:
    case Kind::account:
        break;
    }
    // The error field has meaning only for the account kind, so gone is read as unexpected and
    // gets the general message.
    switch (failure.kind == Kind::account ? failure.error.kind() : AccountError::unexpected) {
    case AccountError::rateLimited:
        return bilingualText(u"操作太频繁了，稍后再试"_s, u"Too many requests. Try again in a moment");
    case AccountError::unauthorized:
        return bilingualText(u"登录已过期，请重新登录后再分享"_s, u"Your sign-in has expired. Sign in again to share");
    case AccountError::offline:
        return bilingualText(u"没有网络，稍后再试"_s, u"You’re offline. Try again later");
    case AccountError::serverUnavailable:
        return bilingualText(u"分享链接暂时不可用，稍后再试"_s, u"Sharing links isn’t available right now. Try again later");
    default:
        return bilingualText(u"没能完成分享，稍后再试"_s, u"Couldn’t finish sharing. Try again later");
    }
}

// A cached link is returned as it is, with no request and no sign-in check; only a recording
// without one goes on to publish.
QCoro::Task<std::optional<ShareLinkStore::Link>> ShareLinkStore::share(MeetingProject &project)
{
    if (const std::optional<Link> existing = link(project.id()))
        co_return existing;
    std::optional<Link> published = co_await publish(project);
    co_return published;
}

// Checks sign-in and content before marking the recording busy, so these early exits need no
// cleanup. From markBusy(id, true) on, each way out has to clear the mark again. The cache is not
// consulted, which lets updateSharedPage send a recording that already has a link.
QCoro::Task<std::optional<ShareLinkStore::Link>> ShareLinkStore::publish(MeetingProject &project)
{
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token) {
        share_link_store_detail::toast(
            bilingualText(u"登录 Pelko 账户后才能分享链接"_s, u"Sign in to your Pelko account to share a link"), 4);
        co_return std::nullopt;
    }
    const QJsonObject body = shareBody(project);
    if (body.value(u"summary_md"_s).toString().isEmpty() && body.value(u"notes_md"_s).toString().isEmpty()) {
        share_link_store_detail::toast(bilingualText(u"这条录音还没有总结或笔记可以分享"_s,
                                                     u"This recording has no summary or notes to share yet"),
                                       4);
        co_return std::nullopt;
    }
    // The id and the cache key are taken before the wait. The user may sign out or switch accounts
    // meanwhile, and a key computed afterwards would file the link under the wrong account.
    const QUuid id = project.id();
    const QString key = cacheKey();
    markBusy(id, true);
    const ShareAPI::Reply reply = (co_await ShareAPI::send("POST", u"/v1/shares"_s, body, *token)).value;
    std::optional<Link> link;
    if (reply)
        link = share_link_store_detail::decodeLink(*reply);
    // Reached by a refused request and also by a 2xx reply whose body gives no usable link. The
    // latter has no error of its own, so reading reply.error() there would be invalid and an
    // unexpected account error stands in for it.
    if (!link) {
        share_link_store_detail::toast(
            errorMessage(reply ? ShareAPI::Failure{ShareAPI::Failure::Kind::account, AccountError::unexpected}
                               : reply.error()),
            5);
        markBusy(id, false);
        co_return std::nullopt;
    }
    // Replaces an earlier link of this recording, so the cache follows the token and url the
    // server returned last.
    editCache(key, [&](QHash<QString, Link> &links) { links.insert(uuidText(id), *link); });
    markBusy(id, false);
    co_return link;
}

// Success shows a toast here; for a failure publish has already shown its own, so nothing is
// added.
QCoro::Task<> ShareLinkStore::updateSharedPage(MeetingProject &project)
{
    if (!link(project.id()))
        co_return;
    const std::optional<Link> published = co_await publish(project);
    if (published)
        share_link_store_detail::toast(bilingualText(u"已更新分享的内容"_s, u"Shared page updated"), 2);
}

// Withdraws the page first and drops the link only after the server's answer. On any other failure
// the link stays cached, so the recording still counts as shared and the user can try again.
QCoro::Task<> ShareLinkStore::stopSharing(MeetingProject &project)
{
    const QUuid id = project.id();
    const std::optional<Link> cached = link(id);
    if (!cached)
        co_return;
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token) {
        share_link_store_detail::toast(bilingualText(u"登录 Pelko 账户后才能停止分享"_s,
                                                     u"Sign in to your Pelko account to stop sharing"),
                                       4);
        co_return;
    }
    // Taken before the wait, as in publish, so the link is removed from the account that asked.
    const QString key = cacheKey();
    const std::optional<QString> path = ShareAPI::sharePath(cached->token);
    if (!path) {
        // Only a stored cache changed outside the app holds such a token; it names no page this app can reach.
        share_link_store_detail::toast(errorMessage({}), 5);
        co_return;
    }
    markBusy(id, true);
    const ShareAPI::Reply reply = (co_await ShareAPI::send("DELETE", *path, std::nullopt, *token)).value;
    // A page that is already gone has reached the wanted state, so it clears the cache like a
    // success. The order of the test matters: error() may be read only when reply holds no value.
    if (reply || reply.error().kind == ShareAPI::Failure::Kind::gone) {
        editCache(key, [&](QHash<QString, Link> &links) { links.remove(uuidText(id)); });
        share_link_store_detail::toast(
            bilingualText(u"已停止分享，链接已失效"_s, u"Stopped sharing. The link no longer works"), 3);
    } else {
        share_link_store_detail::toast(errorMessage(reply.error()), 5);
    }
    markBusy(id, false);
}

void ShareLinkStore::copyLink(const QString &url, const std::function<void(const QString &)> &setClipboardText)
{
    setClipboardText(url);
    share_link_store_detail::toast(bilingualText(u"已复制链接"_s, u"Link copied"), 2);
}

// Unlike stopSharing, this does not wait for the server: the links vanish locally at once, and the
// tokens live on in the stored queue, so a revocation survives a failed request or a restart.
// Recordings without a cached link are skipped, and if none has one, nothing is written.
void ShareLinkStore::revokeLinks(const QList<QUuid> &recordingIDs)
{
    loadIfNeeded();
    QStringList tokens;
    for (const QUuid &id : recordingIDs) {
        const auto found = m_links.constFind(uuidText(id));
        if (found != m_links.cend())
            tokens.append(found->token);
    }
    if (tokens.isEmpty())
        return;
    QHash<QString, Link> links = m_links;
    for (const QUuid &id : recordingIDs)
        links.remove(uuidText(id));
    setLinks(std::move(links));
    save();
    // The tokens are appended to those still waiting from earlier and stored before a request goes
    // out.
    const QString queueKey = share_link_store_detail::pendingRevokeKey();
    Settings::standard().setStringList(queueKey,
                                       Settings::standard().stringListValue(queueKey).value_or(QStringList()) + tokens);
    // Lifts the wait, so new tokens are tried now instead of up to 300 s later. If a sweep is
    // already running, the call below returns and they stay queued for a later one.
    m_pendingRetryAt = Date::distantPast();
    retryPendingRevokes();
}

// Starts at most one sweep at a time and keeps attempts apart. After an attempt at second 0, a
// call at second 299 returns and one at second 300 goes ahead.
void ShareLinkStore::retryPendingRevokes()
{
    const Date now = Clock::shared().now();
    if (m_revoking || now < m_pendingRetryAt)
        return;
    // Set before the queue and the session are looked at, so a call that finds no tokens or no
    // sign-in also starts the wait.
    m_pendingRetryAt = now.addingTimeInterval(share_link_store_detail::kRetryWait);
    const QString queueKey = share_link_store_detail::pendingRevokeKey();
    const QStringList tokens = Settings::standard().stringListValue(queueKey).value_or(QStringList());
    if (tokens.isEmpty())
        return;
    const std::optional<QString> sessionToken = AccountSession::storedToken();
    if (!sessionToken)
        return;
    // Raised before the sweep begins and lowered at its end, which keeps a second sweep from
    // sending the same tokens.
    m_revoking = true;
    runDetached(sweep(tokens, *sessionToken, queueKey));
}

// Sends the deletions one after another. The parameters are taken by value, so they live in the
// coroutine while it is suspended, and the queue key and session stay those of the account that
// started the sweep.
QCoro::Task<> ShareLinkStore::sweep(QStringList tokens, QString sessionToken, QString queueKey)
{
    for (const QString &token : tokens) {
        // A token of another form names no page: it leaves the queue without a request.
        if (const std::optional<QString> path = ShareAPI::sharePath(token)) {
            const ShareAPI::Reply reply = (co_await ShareAPI::send("DELETE", *path, std::nullopt, sessionToken)).value;
            // Skips the removal below, so the token stays queued for a later sweep while the loop
            // goes on with the next one.
            if (!reply && reply.error().kind != ShareAPI::Failure::Kind::gone)
                continue;
        }
        // Read again: a deletion during the sweep may have queued more.
        QStringList queue = Settings::standard().stringListValue(queueKey).value_or(QStringList());
        // Removes every copy of the token, so one queued twice leaves the queue together. An
        // emptied queue is deleted from Settings rather than stored as an empty list.
        queue.removeAll(token);
        if (queue.isEmpty())
            Settings::standard().remove(queueKey);
        else
            Settings::standard().setStringList(queueKey, queue);
    }
    m_revoking = false;
}

} // namespace pelko
