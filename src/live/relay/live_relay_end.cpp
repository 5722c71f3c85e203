// Closing this device's live sessions: the ordinary end when a recording stops, the end at quit, and the launch
// check of sessions left open by a quit, a crash or a pause.
#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/stored_json.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"
#include "model/project_status.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_end_detail {

constexpr double kRequestTimeout = 20.0;
constexpr double kCheckTimeout = 10.0;
// Quit blocks on both requests in turn, so they are given 1.5 + 2.0 = 3.5 s together.
constexpr double kQuitSegmentsWait = 1.5;
constexpr double kQuitEndWait = 2.0;
constexpr int kEndAttempts = 2;
constexpr qsizetype kTextLimit = 5000;

// Takes the body by value, so the caller's own stays without status and segments and can serve for
// the end request.
QJsonObject withSegments(QJsonObject body, const QString &status, const QJsonArray &segments)
{
    body.insert(u"status"_s, status);
    body.insert(u"segments"_s, segments);
    return body;
}

} // namespace live_relay_end_detail

std::optional<LiveSession> LiveRelay::otherDeviceSession(const LiveSession &session, const QString &recording)
{
    if (!session.recordingID || session.recordingID->compare(recording, Qt::CaseInsensitive) != 0
        || session.thisDevice == true)
        return std::nullopt;
    return session;
}

// The id is taken by value because callers pass the content of m_sessionID, which is cleared
// before the first request. The last lines are sent once and their result is ignored, so a failure
// there does not hold up the end. The end itself is tried twice, with 2 s and then 4 s of waiting
// after a failure, before it is queued for the sweep.
QCoro::Task<void> LiveRelay::finishSession(QString session)
{
    namespace detail = live_relay_end_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const CancelToken lifetime = m_lifetime;
    ++m_endsUnderWay;
    // The guard also runs when the coroutine leaves because the relay is gone, so it tests its own
    // copy of the flag before touching the counter.
    const auto underWay = qScopeGuard([this, alive] {
        if (*alive)
            --m_endsUnderWay;
    });
    // From here on the session is not the relay's: the loop may bind another recording while this end runs.
    setSessionID(std::nullopt);

    QJsonObject body{{u"device_id"_s, LiveAPI::liveDeviceID()}};
    std::optional<qint64> elapsed;
    // The recorder may already hold another recording, whose time would be wrong for this session;
    // the end then goes out without a time.
    if (const LiveRecorder *current = recorder(); holdsRecording(current)) {
        elapsed = timelineMs(current->recordedSeconds());
        body.insert(u"elapsed_ms"_s, *elapsed);
    }
    // Built from the copies kept by the last upload step, not from the recorder, which may have
    // moved on. The last argument asks for no full push, so only the newest 60 segments are looked
    // at.
    QJsonArray records = encodeSegments(lastSegments, lastTranslations, lastTranslate, false).records;
    // Interim text that no final segment replaced would otherwise stay on the server's side, so a
    // record that clears it goes along.
    if (const std::optional<QJsonObject> closing = closingRecord(lastSegments))
        records.append(*closing);
    if (!records.isEmpty()) {
        const QString status = lastStatus.isEmpty() ? u"recording"_s : lastStatus;
        (void)co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session, u"/segments"_s),
                                     detail::withSegments(body, status, records), detail::kRequestTimeout, lifetime);
        if (!*alive)
            co_return;
        pushedVolatile.clear();
    }

    // Held for all attempts, so a new binding during the waits cannot change which registry entry
    // is dropped.
    const std::optional<QUuid> recording = recordingID;
    for (int attempt = 1;; ++attempt) {
        const LiveReply reply = co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session, u"/end"_s), body,
                                                       detail::kRequestTimeout, lifetime);
        if (!*alive)
            co_return;
        const std::optional<LiveSession> ended = reply.value ? LiveSession::decode(*reply.value) : std::nullopt;
        // Two answers settle the end: a session that decodes, or a refusal saying no end is owed.
        // A reply that does not decode counts as a failure and is tried again.
        if (ended || (!reply.value && endIsGone(reply.value.error()))) {
            if (recording) {
                forgetOwnSession(*recording);
                if (ended && ended->endReason == u"taken_over"_s)
                    markRecordingHandedOff(*recording);
            }
            co_return;
        }
        // This wait also follows the last attempt, so the end is queued about 4 s after the second
        // failure.
        co_await Clock::shared().sleep(Milliseconds(qint64(std::min(std::pow(2.0, attempt), 15.0) * 1000.0)),
                                       lifetime);
        if (!*alive)
            co_return;
        if (attempt == detail::kEndAttempts) {
            // Queued before the entry goes, with the recording, so that a later "taken over" still marks it.
            queueEnd(session, recording, elapsed);
            if (recording)
                forgetOwnSession(*recording);
            co_return;
        }
    }
}

// Runs while the application quits, when there is no later cycle to finish awaited work, so its
// requests block. It reads the lines from the recorder itself, because some may have arrived since
// the last upload step. If the recorder no longer holds the recording, only the end is sent,
// without a time.
void LiveRelay::endOnQuit()
{
    namespace detail = live_relay_end_detail;
    if (!m_sessionID)
        return;
    const QString session = *m_sessionID;
    // Clearing the id and cancelling the loop keep a further cycle from uploading to this session
    // or ending it a second time.
    setSessionID(std::nullopt);
    m_loopCancel.cancel();

    QJsonObject body{{u"device_id"_s, LiveAPI::liveDeviceID()}};
    if (const LiveRecorder *current = recorder(); holdsRecording(current)) {
        body.insert(u"elapsed_ms"_s, timelineMs(current->recordedSeconds()));
        const QList<TranscriptSegment> segments = current->segments();
        QHash<qint64, QString> translations;
        const QHash<qint64, TranslationSegment> recorded = current->translations();
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            translations.insert(it.key(), it.value().text);
        QJsonArray records = encodeSegments(segments, translations, current->translationOn(), false).records;
        // With 12 final segments, the unfinished sentence goes out under the id s12 and starts
        // where the last segment ends. Without one, interim text the server may still show is
        // cleared instead.
        const QString unfinished = current->latestVolatile().trimmed();
        if (!unfinished.isEmpty()) {
            // The sentence being spoken is kept as a final line: no later step will finish it.
            records.append(QJsonObject{{u"id"_s, QString(u"s"_s + QString::number(segments.size()))},
                                       {u"text"_s, graphemePrefix(unfinished, detail::kTextLimit)},
                                       {u"final"_s, true},
                                       {u"start_ms"_s, interimStartMs(segments)}});
        } else if (const std::optional<QJsonObject> closing = closingRecord(segments)) {
            records.append(*closing);
        }
        if (!records.isEmpty())
            LiveAPI::postAndWait(LiveAPI::sessionPath(session, u"/segments"_s),
                                 detail::withSegments(body, u"paused"_s, records), detail::kQuitSegmentsWait);
    }
    // Added only now, so the segments request above does not carry the reason.
    body.insert(u"reason"_s, u"app_quit"_s);
    // Nothing is forgotten or queued: the next launch's check looks at the session again.
    LiveAPI::postAndWait(LiveAPI::sessionPath(session, u"/end"_s), body, detail::kQuitEndWait);
}

// Goes through the sessions this device registered. Entries whose recording is gone or closed here
// are settled without asking the server; for the others the server is asked, and a recording whose
// session ended as taken over is marked handed off.
QCoro::Task<void> LiveRelay::checkParkedSessions()
{
    namespace detail = live_relay_end_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const CancelToken lifetime = m_lifetime;
    // A copy of the registry, since entries are forgotten while the loop walks through it and
    // requests suspend it in between.
    const QMap<QString, QString> sessions = ownSessions();
    if (sessions.isEmpty() || !LiveAPI::cachedToken())
        co_return;
    const std::optional<QString> user = AccountSession::storedUserID();
    if (!user)
        co_return;
    // Stamped only once there is something to ask, and before the first request, so a failed check
    // also counts towards the 300 s interval.
    lastParkedCheck = Clock::shared().now();

    const QString device = LiveAPI::liveDeviceID();
    const QString activePath = u"/v1/live/active"_s
        + LiveAPI::query({{u"wait"_s, u"0"_s}, {u"state"_s, QString()}, {u"device_id"_s, device}});
    const LiveReply activeReply =
        co_await LiveAPI::send(u"GET"_s, activePath, std::nullopt, detail::kCheckTimeout, lifetime);
    if (!*alive)
        co_return;
    // Needed only to name the other device further down; a failed request leaves it empty and the
    // check goes on.
    const std::optional<LiveActive> active = activeReply.value ? LiveActive::decode(*activeReply.value) : std::nullopt;

    for (auto entry = sessions.cbegin(); entry != sessions.cend(); ++entry) {
        const QUuid id(entry.key());
        // A key that is not a valid id gives a null one; such an entry is passed over and stays in
        // the registry.
        if (id.isNull())
            continue;
        // What the recorder is working on belongs to the loop. A paused recording is left alone
        // only while the relay has a session; without one it is checked, because another device
        // may have continued it.
        if (LiveRecorder *current = recorder(); current && current->project() && current->project()->id() == id) {
            const LiveRecorder::Phase phase = current->phase();
            if (phase == LiveRecorder::Phase::starting || phase == LiveRecorder::Phase::recording
                || phase == LiveRecorder::Phase::stopping || (phase == LiveRecorder::Phase::paused && m_sessionID))
                continue;
        }
        // The library is looked up anew after every request: the account may have changed meanwhile.
        LibraryStore &library = LibraryContainer::shared().container(*user);
        MeetingProject *project = library.project(id);
        if (!project) {
            forgetOwnSession(id);
            continue;
        }
        const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(project->statusRaw());
        // A status that cannot be read is treated like a closed recording: its entry goes and an
        // end is queued.
        if (!status || !(status->isRecordingOrPaused() || *status == ProjectStatus::interrupted)) {
            forgetOwnSession(id);
            // A handed-off recording goes on elsewhere, so no end is owed for it. For the rest the
            // recorded time is unknown here and is left out.
            if (!status || *status != ProjectStatus::handedOff)
                queueEnd(entry.value(), id, std::nullopt);
            continue;
        }

        const QString eventsPath = LiveAPI::sessionPath(entry.value(), u"/events"_s)
            + LiveAPI::query({{u"after"_s, u"999999999"_s}, {u"wait"_s, u"0"_s}, {u"device_id"_s, device}});
        const LiveReply reply =
            co_await LiveAPI::send(u"GET"_s, eventsPath, std::nullopt, detail::kCheckTimeout, lifetime);
        if (!*alive)
            co_return;
        if (!reply.value) {
            // Only an error the server itself gave drops the entry; after any other failure it
            // stays for a later check.
            if (reply.value.error().kind == LiveError::Kind::server)
                forgetOwnSession(id);
            continue;
        }
        const std::optional<LiveEvents> events = LiveEvents::decode(*reply.value);
        // A session that is still open, or an answer that does not decode, leaves the entry in
        // place to be looked at again.
        if (!events || events->session.status != u"ended"_s)
            continue;
        // Once the session has ended the entry has no more use, whatever the reason; only a
        // take-over also changes the recording.
        forgetOwnSession(id);
        if (events->session.endReason != u"taken_over"_s)
            continue;

        // The recorder is asked again because its phase may have changed during the request. A
        // waiting resume is given up before the recording is marked, so it cannot start recording
        // here again.
        if (LiveRecorder *current = recorder(); current && current->phase() == LiveRecorder::Phase::paused
            && current->project() && current->project()->id() == id)
            current->dropPendingResume();
        LibraryStore &owner = LibraryContainer::shared().container(*user);
        MeetingProject *marked = owner.project(id);
        if (!marked)
            continue;
        // The active session belongs to the whole account and may be for another recording. Its
        // device name is used only when the recording id matches and the session is not this
        // device's; otherwise a general wording stands in.
        const std::optional<LiveSession> other =
            active && active->session ? otherDeviceSession(*active->session, entry.key()) : std::nullopt;
        markProjectHandedOff(*marked,
                             other ? other->deviceName : bilingualText(u"另一台设备"_s, u"another device"_s));
    }
}

} // namespace pelko
