// When the relay's session ends behind its back: start over, follow the device that continued the recording
// (and stop it here), or detach with a notice. Also the course kept in step both ways, the check of our session
// when the watcher sees another device's, and the recorder's pause and stop hooks.
#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"
#include "model/project_status.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_notices_detail {

constexpr double kRequestTimeout = 20.0;
constexpr double kContinuedToastSeconds = 5.0;
constexpr double kDisconnectedToastSeconds = 6.0;
// Both limits must be met: 50 seconds with 30 characters of transcript falls short, 45 seconds
// with 40 characters passes.
constexpr double kLongEnoughSeconds = 45.0;
constexpr qint64 kLongEnoughCharacters = 40;
constexpr Milliseconds kSecondStopWait{1500};

// False for no session and for a session without a recording id, so callers treat both as being
// about this recording. The comparison ignores case.
bool namesOtherRecording(const std::optional<LiveSession> &session, const QUuid &recording)
{
    return session && session->recordingID && session->recordingID->toLower() != uuidText(recording).toLower();
}

// The id is compared as well as the activity, so a recorder that has moved on to another recording
// does not count as still busy with this one.
bool stillRecording(const LiveRecorder *recorder, const QUuid &recording)
{
    return recorder && recorder->isActive() && recorder->project() && recorder->project()->id() == recording;
}

} // namespace live_relay_notices_detail

void LiveRelay::showDisconnected()
{
    SnackbarCenter::shared().show(bilingualText(u"和其他设备断开了，录音仍在本机"_s,
                                                u"Disconnected from your devices. Recording kept here."_s),
                                  {}, live_relay_notices_detail::kDisconnectedToastSeconds);
}

// Parameters are taken by value because the coroutine can outlive the caller's locals once it
// suspends. A restart resets the session and returns; every other path detaches first and then
// decides what the user is told. With no code, as for an error that did not come from the server,
// it detaches without a notice.
QCoro::Task<void> LiveRelay::sessionLost(std::optional<QString> code, std::optional<LiveSession> session)
{
    namespace detail = live_relay_notices_detail;
    // Shared with the relay and copied before the first suspension, so it can still be read when
    // the relay itself is gone. It is checked after an await before a member is touched.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QString> reason = session ? session->endReason : std::nullopt;
    if (reason && reason->isEmpty())
        reason.reset();
    const LiveRecorder *current = recorder();
    // A session the server does not know, or one that timed out, can be replaced by a fresh one
    // while the recording runs. For session_ended the reason must be timeout: a missing reason
    // does not restart.
    const bool restart = code == u"not_found"_s || code == u"http_404"_s
        || (code == u"session_ended"_s && reason == u"timeout"_s);
    if (restart && current && current->isActive()) {
        resetSession();
        co_return;
    }
    // Done before the request below, so the relay does not pass for attached to a lost session
    // while it waits for the answer.
    setDetached(true);
    setSessionID(std::nullopt);

    if (code == u"session_ended"_s) {
        // A known reason other than taken_over settles the matter here. With taken_over, or with
        // no reason, the server is asked which session is active now.
        if (reason && reason != u"taken_over"_s) {
            showDisconnected();
            co_return;
        }
        const QString path = u"/v1/live/active"_s + LiveAPI::query({{u"device_id"_s, LiveAPI::liveDeviceID()}});
        const LiveReply reply =
            co_await LiveAPI::send(u"GET"_s, path, std::nullopt, detail::kRequestTimeout, m_lifetime);
        if (!*alive)
            co_return;
        const std::optional<LiveActive> active = reply.value ? LiveActive::decode(*reply.value) : std::nullopt;
        // thisDevice is optional: a missing value counts as another device, and an explicit true
        // rules the session out.
        if (active && active->session && active->session->thisDevice != true
            && active->session->status != u"ended"_s) {
            continuedElsewhere(active->session);
            co_return;
        }
        // The reason alone is enough for a handoff, though the device then has no name. With no
        // reason either, the relay stays detached and shows nothing.
        if (reason == u"taken_over"_s)
            continuedElsewhere(std::nullopt);
        co_return;
    }
    if (code == u"not_recording_device"_s)
        showDisconnected();
}

// Server errors pass on their code and session to be judged; the other kinds go in empty and so
// end in a silent detach.
QCoro::Task<void> LiveRelay::sessionLostFromError(LiveError error)
{
    if (error.kind != LiveError::Kind::server) {
        co_await sessionLost(std::nullopt, std::nullopt);
        co_return;
    }
    co_await sessionLost(error.code, error.session());
}

// Detaching and forgetting come first, so they also take effect when there is no recorder or
// project. The recorder's phase decides the rest: a stop under way is told the device's name, an
// active recording is stopped here, and in other phases nothing more happens.
void LiveRelay::continuedElsewhere(const std::optional<LiveSession> &session)
{
    namespace detail = live_relay_notices_detail;
    setDetached(true);
    setSessionID(std::nullopt);
    if (recordingID)
        forgetOwnSession(*recordingID);
    const QString device = session ? session->deviceName : bilingualText(u"另一台设备"_s, u"another device"_s);

    LiveRecorder *current = recorder();
    const MeetingProject *project = current ? current->project() : nullptr;
    if (!current || !project)
        return;
    const QUuid recording = project->id();
    if (current->phase() == LiveRecorder::Phase::stopping) {
        // The stop under way reads this and ends the recording as handed off.
        if (!detail::namesOtherRecording(session, recording))
            pendingHandoff.insert(recording, device);
        return;
    }
    // A second report that arrives while the first stop is still running ends here, so the user
    // gets one notice and the recorder one stop sequence.
    if (!current->isActive() || stoppingForHandoff)
        return;
    // Both marks are set before stopForHandoff is called. It runs at once up to its first
    // suspension and its early exit clears them, so marks set after the call could stay set for
    // good.
    stoppingForHandoff = true;
    setHandoffProjectID(recording);
    SnackbarCenter::shared().show(bilingualText(u"已在 "_s + device + u" 上继续录音"_s,
                                                LocalizedText(u"Recording continued on %@"_s, {device})),
                                  {}, detail::kContinuedToastSeconds);
    stopForHandoff(session, recording, device);
}

// Nobody awaits this, so it owns copies of its arguments and must clear the handoff marks itself.
// It stops the recorder, tries once more if the recording is still active, then releases a
// finished recorder and calls m_handoffShown.
QCoro::Task<void> LiveRelay::stopForHandoff(std::optional<LiveSession> session, QUuid recording, QString device)
{
    namespace detail = live_relay_notices_detail;
    const std::shared_ptr<bool> alive = m_alive;
    LiveRecorder *current = recorder();
    if (!current || !current->canStop() || !current->isActive()) {
        setHandoffProjectID(std::nullopt);
        stoppingForHandoff = false;
        co_return;
    }
    // A session of another recording only means that this one cannot go on here: it is stopped, not handed off.
    const std::optional<QString> handedTo =
        detail::namesOtherRecording(session, recording) ? std::nullopt : std::optional(device);
    const bool longEnough = current->elapsed() >= detail::kLongEnoughSeconds
        && current->transcriptCharacterCount() >= detail::kLongEnoughCharacters;
    std::optional<QString> note;
    // The note explains a missing summary, so it is given when the recording ends for good. A
    // recording that goes on elsewhere gets none, however short it is.
    if (!handedTo && !longEnough)
        note = bilingualText(u"录音太短或内容太少，没有生成 AI 总结。可以在「转录」里查看原文。"_s,
                             u"The recording was too short, so no AI summary was made. The transcript is in the Transcript tab."_s);

    co_await current->stop(note, handedTo);
    if (!*alive)
        co_return;
    // If the recording is still active after the first stop, it is asked once more after 1.5
    // seconds. The recorder is fetched again because the earlier pointer need not hold after a
    // wait.
    if (detail::stillRecording(recorder(), recording)) {
        co_await Clock::shared().sleep(detail::kSecondStopWait, m_lifetime);
        if (!*alive)
            co_return;
        if (LiveRecorder *again = recorder(); detail::stillRecording(again, recording)) {
            co_await again->stop(note, handedTo);
            if (!*alive)
                co_return;
        }
    }
    setHandoffProjectID(std::nullopt);
    // Phase and id are both checked, so a recording started in the meantime is not reset.
    if (LiveRecorder *after = recorder(); after && after->phase() == LiveRecorder::Phase::finished
        && after->project() && after->project()->id() == recording)
        after->reset();
    if (m_handoffShown)
        m_handoffShown(session);
    // Cleared last: until the callback has returned, a new report cannot start another stop.
    stoppingForHandoff = false;
}

// The course goes out only if the session belongs to the project now in the recorder; otherwise
// one recording's course would land on another's session.
void LiveRelay::reportCategory()
{
    const LiveRecorder *current = recorder();
    MeetingProject *project = current ? current->project() : nullptr;
    if (!m_sessionID || !project || !recordingID || project->id() != *recordingID)
        return;
    postCategory(*m_sessionID, project, courseString(*project));
}

// The course comes along as text because it must be the value that was current when the request
// was built. If the user picks B while A is on its way, A is noted as synced, and the difference
// to B remains visible.
QCoro::Task<void> LiveRelay::postCategory(QString session, QPointer<MeetingProject> recording, QString course)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!recording)
        co_return;
    const std::optional<QUuid> category = recording->categoryID();
    QJsonObject body;
    body.insert(u"device_id"_s, LiveAPI::liveDeviceID());
    // An explicit null reports that there is no course; without the key the body would say nothing
    // about it.
    body.insert(u"category_id"_s, category ? QJsonValue(uuidText(*category)) : QJsonValue(QJsonValue::Null));
    const LiveReply reply = co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session, u"/category"_s), body,
                                                   live_relay_notices_detail::kRequestTimeout, m_lifetime);
    // A failure leaves the old value, so the next upload step finds the course changed and sends it.
    if (*alive && reply.value && m_sessionID == session)
        categorySynced = course;
}

// Compares three values: the server's course, the last synced one and the local one. With synced
// none, server A and local none, the recording takes A. With synced none, server A and local B, B
// stays and categorySynced remains none.
void LiveRelay::adoptServerCategory(const LiveSession &session)
{
    if (!m_sessionID || *m_sessionID != session.id || !categorySynced)
        return;
    const QString server = normalizedCategory(session.categoryID);
    if (server == *categorySynced)
        return;
    const LiveRecorder *current = recorder();
    MeetingProject *project = current ? current->project() : nullptr;
    if (!project || project->id() != recordingID)
        return;
    // A local change not sent yet wins: the next upload step sends it.
    if (courseString(*project) != *categorySynced)
        return;
    // Updated before the project changes, so the adopted course already equals the synced one and
    // is not mistaken for a local change to send back.
    categorySynced = server;
    applyServerCategory(server, project);
}

void LiveRelay::applyServerCategory(const QString &course, MeetingProject *project)
{
    if (!project)
        return;
    std::optional<QUuid> target;
    if (course != u"none"_s) {
        // A value that is no course id clears the course rather than keeping a stale one.
        if (const QUuid parsed(course); !parsed.isNull())
            target = parsed;
    }
    // Without this return an unchanged course would still move updatedAt and cause a save.
    if (project->categoryID() == target)
        return;
    project->setCategoryID(target);
    CourseAutoFile::recordUserChoice(*project, target);
    project->setUpdatedAt(Clock::shared().now());
    saveRecording(*project);
}

void LiveRelay::checkWatchedSession(const std::optional<LiveSession> &session, double requestUptime)
{
    if (!m_sessionID || m_detached || !session)
        return;
    if (session->thisDevice == true || session->status == u"ended"_s || session->id == *m_sessionID)
        return;
    // The other session names ours as the one it continues, so the handoff is certain without
    // asking the server.
    if (session->continuedFrom == *m_sessionID) {
        continuedElsewhere(session);
        return;
    }
    // Another device records something else: make sure the server still counts our session.
    if (requestUptime > sessionSince && !verifying) {
        // Keeps repeated sightings from starting overlapping checks; verifySession clears it at
        // its end. A sighting older than our registration says nothing about it: with sessionSince
        // at 100.0, a requestUptime of 98.0 is passed over.
        verifying = true;
        verifySession(*m_sessionID);
    }
}

// The heartbeat serves as the question. An answer with status ended, or an error that
// sessionIsLost accepts, leads into sessionLost; after any other outcome the session stays as it
// is.
QCoro::Task<void> LiveRelay::verifySession(QString session)
{
    const std::shared_ptr<bool> alive = m_alive;
    QJsonObject body;
    body.insert(u"device_id"_s, LiveAPI::liveDeviceID());
    body.insert(u"status"_s, lastStatus.isEmpty() ? u"recording"_s : lastStatus);
    if (const LiveRecorder *current = recorder())
        body.insert(u"elapsed_ms"_s, timelineMs(current->recordedSeconds()));
    const LiveReply reply = co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session, u"/heartbeat"_s), body,
                                                   live_relay_notices_detail::kRequestTimeout, m_lifetime);
    if (!*alive)
        co_return;
    if (reply.value) {
        const std::optional<LiveSession> answer = LiveSession::decode(*reply.value);
        // The id is compared again because the relay may hold another session by now, which must
        // not be dropped over an answer about the old one.
        if (answer && answer->status == u"ended"_s && m_sessionID == session)
            co_await sessionLost(u"session_ended"_s, answer);
    } else if (sessionIsLost(reply.value.error()) && m_sessionID == session) {
        co_await sessionLostFromError(reply.value.error());
    }
    // sessionLost can suspend for a request of its own, so the earlier look at the flag no longer
    // suffices.
    if (*alive)
        verifying = false;
}

std::optional<LiveSession> LiveRelay::continuingSession(const std::optional<QUuid> &recording) const
{
    if (!recording || !watchedOther || watchedOther->thisDevice == true || !watchedOther->recordingID
        || watchedOther->recordingID->compare(uuidText(*recording), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Our own attached session for this recording takes precedence over the watched one. Once
    // detached, it no longer stands in the way.
    if (m_sessionID && recordingID == recording && !m_detached)
        return std::nullopt;
    return watchedOther;
}

// True means that the recording continues elsewhere, even if its status was left alone. The status
// is rewritten for a recording, paused or interrupted project; one in another state keeps it, but
// its own session is still forgotten and the other one presented.
bool LiveRelay::markHandedOff(MeetingProject *recording)
{
    if (!recording)
        return false;
    const std::optional<LiveSession> other = continuingSession(recording->id());
    if (!other)
        return false;
    if (LiveRecorder *current = recorder(); current && current->project() == recording)
        current->dropPendingResume();
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(recording->statusRaw());
    if (status && (status->isRecordingOrPaused() || *status == ProjectStatus::interrupted)) {
        if (cancelProcessing)
            cancelProcessing(*recording);
        markProjectHandedOff(*recording, other->deviceName);
    }
    forgetOwnSession(recording->id());
    Q_EMIT presentRequested(*other);
    return true;
}

// The upload is not awaited: it runs to its first suspension, and the notes push is requested
// without waiting for the server.
void LiveRelay::recordingPaused()
{
    uploadPaused();
    Q_EMIT notesPushRequested();
}

QCoro::Task<void> LiveRelay::uploadPaused()
{
    const std::shared_ptr<bool> alive = m_alive;
    LiveRecorder *current = recorder();
    MeetingProject *project = current ? current->project() : nullptr;
    if (!project || !m_sessionID || recordingID != project->id() || m_detached)
        co_return;
    // A copy, since m_sessionID may change during the push. Comparing the two afterwards leaves
    // the status of a newer session untouched.
    const QString session = *m_sessionID;
    refreshFrom(*current);
    co_await push(current, project, session);
    // The loop's next step sends the status again, in case this one crossed a change.
    if (*alive && m_sessionID == session)
        lastStatus.clear();
}

// The relay's current session is left alone here. For a remembered older one, the end is queued
// before it is tried, so a failed request does not lose it. No elapsed time is known, so none is
// sent.
void LiveRelay::endSessionFor(const QUuid &recording)
{
    if (m_sessionID && recordingID == recording)
        return;
    const std::optional<QString> session = ownSession(recording);
    if (!session)
        return;
    forgetOwnSession(recording);
    queueEnd(*session, recording, std::nullopt);
    // Resetting the last retry time keeps an earlier sweep from delaying this end.
    lastEndRetry = Date::distantPast();
    retryEndsIfDue();
}

} // namespace pelko
