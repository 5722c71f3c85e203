// The registries the relay keeps in the user defaults so that they outlive the process: this device's own
// sessions by recording, and the session ends the server has not taken yet.
#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"

#include <QJsonObject>
#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_registries_detail {

constexpr double kEndTimeout = 20.0;

// A dictionary of texts; a missing value, or one holding anything but texts, reads as empty.
QMap<QString, QString> textDictionary(const char *key)
{
    // One entry that is not text discards the whole dictionary, so callers never work with a
    // partly read registry.
    const std::optional<QVariantMap> stored = Settings::standard().dictValue(QString::fromLatin1(key));
    if (!stored)
        return {};
    QMap<QString, QString> result;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

void storeTextDictionary(const char *key, const QMap<QString, QString> &dictionary)
{
    QVariantMap stored;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        stored.insert(it.key(), it.value());
    Settings::standard().setDict(QString::fromLatin1(key), stored);
}

// Writes back only if the entry was there, which spares the settings a needless write.
void removeEntry(const char *key, const QString &entry)
{
    QMap<QString, QString> dictionary = textDictionary(key);
    if (dictionary.remove(entry) > 0)
        storeTextDictionary(key, dictionary);
}

// The unsent ends in the order a sweep tries them: the longest-waiting first (never tried counts as the
// longest), ties in the registry's own order.
QStringList sweepOrder(const QMap<QString, QString> &ends)
{
    // Attempt times are texts in milliseconds, and a missing one reads as 0. With a tried at 2000,
    // b never and c at 1000, the order is b, c, a.
    const QMap<QString, QString> tried = textDictionary(kLivePendingEndTriesKey);
    QStringList order = ends.keys();
    std::stable_sort(order.begin(), order.end(), [&tried](const QString &a, const QString &b) {
        return tried.value(a, u"0"_s).toLongLong() < tried.value(b, u"0"_s).toLongLong();
    });
    return order;
}

// Works for kept and for dropped ends alike. Called after dropPendingEnd, it finds the id gone
// from the registry, removes its attempt time and adds no new one; for an end still waiting it
// stores the current time.
void noteTried(const QString &sessionID)
{
    QMap<QString, QString> tried = textDictionary(kLivePendingEndTriesKey);
    const QMap<QString, QString> ends = textDictionary(kLivePendingEndsKey);
    // Attempts of ends that left the registry are of no further use.
    for (auto it = tried.begin(); it != tried.end();)
        it = ends.contains(it.key()) ? std::next(it) : tried.erase(it);
    if (ends.contains(sessionID)) {
        const qint64 now = qint64(Clock::shared().now().timeIntervalSince(Date::fromUnixSeconds(0.0)) * 1000.0);
        tried.insert(sessionID, QString::number(now));
    }
    storeTextDictionary(kLivePendingEndTriesKey, tried);
}

} // namespace live_relay_registries_detail

// One session is kept for each recording: a later registration replaces the id stored before.
void LiveRelay::rememberOwnSession(const QUuid &recording, const QString &sessionID)
{
    namespace detail = live_relay_registries_detail;
    QMap<QString, QString> sessions = detail::textDictionary(kLiveMySessionsKey);
    sessions.insert(uuidText(recording), sessionID);
    detail::storeTextDictionary(kLiveMySessionsKey, sessions);
}

void LiveRelay::forgetOwnSession(const QUuid &recording)
{
    live_relay_registries_detail::removeEntry(kLiveMySessionsKey, uuidText(recording));
}

QMap<QString, QString> LiveRelay::ownSessions()
{
    return live_relay_registries_detail::textDictionary(kLiveMySessionsKey);
}

std::optional<QString> LiveRelay::ownSession(const QUuid &recording)
{
    const QMap<QString, QString> sessions = ownSessions();
    const auto found = sessions.constFind(uuidText(recording));
    return found == sessions.cend() ? std::nullopt : std::optional(*found);
}

// The value is the recording id, a comma and the elapsed milliseconds, for example the id followed
// by ",65500". Without a recording the first part is blank, and an unknown time is stored as -1.
// Queuing the same session again replaces its entry. retryPendingEnds reads this format, so both
// must change together.
void LiveRelay::queueEnd(const QString &sessionID, const std::optional<QUuid> &recording,
                         std::optional<qint64> elapsedMs)
{
    namespace detail = live_relay_registries_detail;
    QMap<QString, QString> ends = detail::textDictionary(kLivePendingEndsKey);
    ends.insert(sessionID, (recording ? uuidText(*recording) : QString()) + u',' + QString::number(elapsedMs.value_or(-1)));
    detail::storeTextDictionary(kLivePendingEndsKey, ends);
}

void LiveRelay::dropPendingEnd(const QString &sessionID)
{
    live_relay_registries_detail::removeEntry(kLivePendingEndsKey, sessionID);
}

QMap<QString, QString> LiveRelay::pendingEnds()
{
    return live_relay_registries_detail::textDictionary(kLivePendingEndsKey);
}

// Sends the waiting ends one after another and stops at the first that fails for a reason that may
// pass. An entry leaves the registry once the server confirms the end or reports the session as
// gone, so an end cut off midway is sent again in a later sweep.
QCoro::Task<void> LiveRelay::retryPendingEnds()
{
    namespace detail = live_relay_registries_detail;
    const std::shared_ptr<bool> alive = m_alive;
    // Copied like the flag above, so the loop does not depend on the member between requests.
    const CancelToken lifetime = m_lifetime;
    // The sweep works on this snapshot; an end queued while it runs waits for the next one.
    // Without a cached token nothing is sent and the entries stay.
    const QMap<QString, QString> ends = pendingEnds();
    if (ends.isEmpty() || !LiveAPI::cachedToken())
        co_return;
    for (const QString &sessionID : detail::sweepOrder(ends)) {
        // value(0) and the size check let an entry without a comma through: it still ends its
        // session, just without an elapsed time.
        const QStringList pieces = ends.value(sessionID).split(u',');
        const QUuid parsed(pieces.value(0));
        const std::optional<QUuid> recording = parsed.isNull() ? std::nullopt : std::optional(parsed);
        bool readable = false;
        const qint64 elapsed = pieces.size() > 1 ? pieces.at(1).toLongLong(&readable) : -1;
        QJsonObject body{{u"device_id"_s, LiveAPI::liveDeviceID()}};
        // The stored -1 fails this test, so an unknown time is left out of the request rather than
        // sent as a negative number.
        if (readable && elapsed >= 0)
            body.insert(u"elapsed_ms"_s, elapsed);

        const LiveReply reply = co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(sessionID, u"/end"_s), body,
                                                       detail::kEndTimeout, lifetime);
        if (!*alive)
            co_return;
        const std::optional<LiveSession> ended = reply.value ? LiveSession::decode(*reply.value) : std::nullopt;
        // A decoded session is the confirmation. A successful reply that cannot be decoded does
        // not count as one: it reaches the end of the loop and the entry is kept.
        if (ended) {
            dropPendingEnd(sessionID);
            detail::noteTried(sessionID);
            // This end may arrive long after the recording stopped here, so the takeover is
            // learned only now and the stored project is marked afterwards.
            if (ended->endReason == u"taken_over"_s && recording)
                markRecordingHandedOff(*recording);
            continue;
        }
        if (!reply.value && endIsGone(reply.value.error())) {
            dropPendingEnd(sessionID);
            detail::noteTried(sessionID);
            continue;
        }
        // The server may take it later: this entry moves behind the others, and the sweep stops here.
        detail::noteTried(sessionID);
        co_return;
    }
}

// With these codes another attempt cannot end anything: the session is unknown, already over or
// not this device's to end. Errors that did not come from the server are never final, whatever
// their code.
bool LiveRelay::endIsGone(const LiveError &error)
{
    static const QStringList gone{u"not_found"_s, u"http_404"_s, u"not_recording_device"_s, u"http_403"_s,
                                  u"session_ended"_s};
    return error.kind == LiveError::Kind::server && gone.contains(error.code);
}

// Works on the stored library, so the recording need not be open in the recorder. Without a stored
// user, or with the project missing or deleted, nothing is changed.
void LiveRelay::markRecordingHandedOff(const QUuid &recording)
{
    const std::optional<QString> user = AccountSession::storedUserID();
    if (!user)
        return;
    LibraryStore &library = LibraryContainer::shared().container(*user);
    MeetingProject *project = library.project(recording);
    if (!project || project->deletedAt())
        return;
    if (cancelProcessing)
        cancelProcessing(*project);
    // The watched session lends its device name only if it is about this same recording; otherwise
    // the message would name a device that has nothing to do with it.
    const std::optional<LiveSession> &other = shared().watchedOther;
    const bool named = other && other->recordingID
        && other->recordingID->compare(uuidText(recording), Qt::CaseInsensitive) == 0;
    markProjectHandedOff(*project,
                         named ? other->deviceName : bilingualText(u"另一台设备"_s, u"another device"_s));
}

// The shared last step for markHandedOff and markRecordingHandedOff. Status, message and time are
// set before the project is remembered and saved, so both see the final values.
void LiveRelay::markProjectHandedOff(MeetingProject &project, const std::optional<QString> &message)
{
    project.setStatusRaw(u"handedOff"_s);
    project.setStatusMessage(message);
    project.setUpdatedAt(Clock::shared().now());
    HandoffPending::remember(project);
    saveRecording(project);
}

void LiveRelay::saveRecording(const MeetingProject &project)
{
    const std::optional<QString> user = AccountSession::storedUserID();
    if (!user)
        return;
    LibraryStore &library = LibraryContainer::shared().container(*user);
    // Compares addresses, not only ids: a project object that does not belong to the stored user's
    // library, for instance after a change of account, causes no save there.
    if (library.project(project.id()) == &project)
        (void)library.save();
}

} // namespace pelko
