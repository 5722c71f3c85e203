/*
 * Tells the server that this device has a recording's notes open for editing, and tracks which
 * device holds the editing lock. While attached and in the foreground, one loop posts presence at
 * intervals and another asks for changes from the last state received; both hand their replies to
 * apply, which alone decides between locked, free and taking over. A take-over, whether the lock
 * fell free or the user asked for it, ends in becomeEditor. Lock, typing and confirmation times
 * are mirrored into the shared NotesEditState. Coroutines can outlive the model or its recording,
 * so after a wait they test a copied alive flag before they touch a field.
 */
#include "live/notes/live_presence_model.h"

#include "core/assign_changed.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "live/live_catch_up.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/notes_edit_state.h"
#include "live/notes/recording_notes_relay.h"
#include "live/wire/live_api.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_presence_model_detail {

const QString kPath = u"/v1/live/presence"_s;
constexpr double kPostTimeout = 20.0;
// Larger than the wait of 25 in the watch query, which leaves room for a reply held back that
// long.
constexpr double kWatchTimeout = 40.0;
constexpr Milliseconds kRenewEvery{20000};
constexpr Milliseconds kReleaseWait{3000};
constexpr Milliseconds kIdleWatch{500};
constexpr Milliseconds kQuickAnswer{2000};
constexpr Milliseconds kQuickAnswerPause{3000};
constexpr Milliseconds kAfterGainCheck{2500};
constexpr double kRefusalToastSeconds = 3.0;
constexpr double kSyncLimit = 8.0;

Milliseconds now()
{
    return Clock::shared().monotonicNow();
}

} // namespace live_presence_model_detail

LivePresenceModel::LivePresenceModel(QObject *parent)
    : QObject(parent)
{
}

// The flag falls before anything is cancelled, so a coroutine woken by the cancelling finds the
// model gone and leaves its fields alone.
LivePresenceModel::~LivePresenceModel()
{
    *m_alive = false;
    m_lifetime.cancel();
    stopLoops();
}

// Models of this process that have each recording open. When one view closes and another opens the
// same recording, the count goes 1, 0, 1, and the release, which reads it late, sees 1 and keeps
// the claim.
QHash<QString, int> &LivePresenceModel::openCount()
{
    static QHash<QString, int> table;
    return table;
}

// The latest release of each recording. A newer release waits for it, and so does renew, for a
// limited time. Finished tasks stay in the table until the next detach replaces them.
QHash<QString, NotesTaskHandle> &LivePresenceModel::pendingRelease()
{
    static QHash<QString, NotesTaskHandle> table;
    return table;
}

void LivePresenceModel::resetForTesting()
{
    openCount().clear();
    pendingRelease().clear();
    scheduleSync = nullptr;
    syncNowAndWait = nullptr;
}

QJsonObject LivePresenceModel::presenceBody(const QString &recordingID, bool editing, bool claim)
{
    QJsonObject body{{u"device_id"_s, LiveAPI::liveDeviceID()},
                     {u"device_name"_s, LiveAPI::deviceName()},
                     {u"platform"_s, u"mac"_s},
                     {u"recording_id"_s, recordingID},
                     {u"editing"_s, editing}};
    if (claim)
        body.insert(u"claim"_s, true);
    return body;
}

// The shared lock is written even when the editor is unchanged, since other code here sets it
// directly, and before the signal, so that slots already read the new value.
void LivePresenceModel::setLockedBy(const std::optional<LivePresence::Editor> &editor)
{
    const bool changed = m_lockedBy != editor;
    m_lockedBy = editor;
    if (m_recordingID)
        NotesEditState::shared().locked.insert(*m_recordingID, m_lockedBy.has_value());
    if (changed)
        Q_EMIT lockedByChanged();
}

void LivePresenceModel::noteTyping()
{
    lastTyping = live_presence_model_detail::now();
    if (m_recordingID)
        NotesEditState::shared().lastTyping.insert(*m_recordingID, lastTyping);
}

void LivePresenceModel::attach(const QString &recordingID)
{
    // With its loops stopped, the same recording goes through a full detach and attach again.
    if (m_recordingID == recordingID && m_renewLoop)
        return;
    detach();
    m_recordingID = recordingID;
    assignChanged(this, m_ready, false, &LivePresenceModel::readyChanged);
    answered = false;
    openedAt = live_presence_model_detail::now();
    openCount()[recordingID] += 1;
    // Locked until the first answer, or until localFallback opens it, although m_lockedBy names
    // nobody yet.
    NotesEditState::shared().locked.insert(recordingID, true);
    // The flusher sits in a shared table and must not keep the model alive or call into it once it
    // is gone.
    const QPointer<LivePresenceModel> weak(this);
    NotesEditState::shared().flushers.insert(recordingID, [weak] {
        if (weak && weak->flushEditor)
            weak->flushEditor();
    });
    if (scheduleSync)
        scheduleSync();
    startLoops();
}

void LivePresenceModel::detach()
{
    stopLoops();
    m_state.reset();
    assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
    if (!m_recordingID) {
        setLockedBy(std::nullopt);
        assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
        return;
    }
    const QString id = *m_recordingID;
    // Taken before the recording, the lock and the readiness are reset below.
    const bool wasEditor = canEdit();
    // Reset before setLockedBy, which would otherwise mark the recording as unlocked in the shared
    // state.
    m_recordingID.reset();
    setLockedBy(std::nullopt);
    assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
    NotesEditState::shared().flushers.remove(id);
    // A missing entry counts as 1, so it ends at 0 like a single open model; 2 becomes 1, and the
    // count never goes negative.
    openCount().insert(id, std::max(0, openCount().value(id, 1) - 1));
    const NotesTaskHandle previous = pendingRelease().value(id);
    const NotesTaskHandle task = NotesTask::make();
    // Entered before the release starts, so that an attach following at once finds a task to wait
    // for.
    pendingRelease().insert(id, task);
    release(task, previous, wasEditor, onRelease, id);
}

// Works on its parameters and the shared tables and reads no field of the model, so it can run on
// after the model is gone. The task is finished on both paths, because renew and a later release
// wait for it.
QCoro::Task<> LivePresenceModel::release(NotesTaskHandle task, NotesTaskHandle previous, bool wasEditor,
                                         Callback onRelease, QString recordingID)
{
    // Starts after the code that detached has run on: an attach that follows at once counts before the release.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (previous)
        co_await previous->waitFinished();
    // The host's last work runs to its end before the lock is given up.
    if (wasEditor)
        co_await runCallback(onRelease);
    // Another model of this device still has the recording open: the claim stays.
    if (openCount().value(recordingID, 0) <= 0) {
        NotesEditState::shared().locked.insert(recordingID, true);
        const QJsonObject body = presenceBody(recordingID, false, false);
        // Sent once; a failure is not retried.
        const LiveReply reply = co_await LiveAPI::send(u"POST"_s, live_presence_model_detail::kPath, body,
                                                       live_presence_model_detail::kPostTimeout);
        Q_UNUSED(reply);
    }
    task->finish();
}

// The callback is taken by value, so what it captured lives until its task ends, even if the owner
// replaces the field meanwhile.
QCoro::Task<> LivePresenceModel::runCallback(Callback callback)
{
    if (!callback)
        co_return;
    QCoro::Task<> running = callback();
    co_await std::move(running);
}

// Stops the old pair first, so repeated calls leave one current loop of each kind. The returned
// tasks are dropped, which in QCoro lets the coroutines run on.
void LivePresenceModel::startLoops()
{
    stopLoops();
    if (!foreground || !m_recordingID)
        return;
    m_renewLoop = NotesTask::make();
    runRenewLoop(m_renewLoop);
    m_watchLoop = NotesTask::make();
    runWatchLoop(m_watchLoop);
}

// Cancels without waiting. An old loop may still be winding down while a new one starts, which is
// why each loop holds its own handle and token instead of reading these fields.
void LivePresenceModel::stopLoops()
{
    for (NotesTaskHandle *loop : {&m_renewLoop, &m_watchLoop}) {
        if (*loop)
            (*loop)->cancel.cancel();
        loop->reset();
    }
}

QCoro::Task<LivePresenceModel::PresenceReply> LivePresenceModel::post(QString recordingID, bool editing, bool claim,
                                                                      CancelToken cancel)
{
    const QJsonObject body = presenceBody(recordingID, editing, claim);
    const LiveReply reply = co_await LiveAPI::send(u"POST"_s, live_presence_model_detail::kPath, body,
                                                   live_presence_model_detail::kPostTimeout, cancel);
    if (!reply.value)
        co_return PresenceReply{std::unexpected(reply.value.error())};
    std::optional<LivePresence> presence = LivePresence::decode(*reply.value);
    // An unreadable reply counts as being offline, so the renew loop backs off as for a failed
    // request.
    if (!presence)
        co_return PresenceReply{std::unexpected(LiveError::offline())};
    co_return PresenceReply{std::move(*presence)};
}

// Allows editing when the server can't be asked. It acts only before the model is ready: a later
// failure leaves a known lock of another device in place.
void LivePresenceModel::localFallback(const QString &recordingID)
{
    if (m_ready)
        return;
    NotesEditState::shared().locked.insert(recordingID, false);
    assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
}

// True means wait the usual interval, not that the server agreed: a missing token or a changed
// recording also returns true. False, for a failed post, makes the loop back off.
QCoro::Task<bool> LivePresenceModel::renew(CancelToken cancel)
{
    if (!m_recordingID)
        co_return true;
    const QString id = *m_recordingID;
    if (!LiveAPI::cachedToken()) {
        localFallback(id);
        co_return true;
    }
    const std::shared_ptr<bool> alive = m_alive;
    if (const NotesTaskHandle pending = pendingRelease().value(id)) {
        // Keeps this post from overtaking the editing=false of an earlier release, which would
        // drop the new claim. After 3000 ms it goes ahead anyway.
        co_await pending->waitFinished(live_presence_model_detail::kReleaseWait);
        if (!*alive)
            co_return true;
    }
    if (m_recordingID != id || cancel.isCancelled())
        co_return true;
    const PresenceReply reply = co_await post(id, true, false, cancel);
    // The flag is tested first, since the other tests may read fields of a model that is gone.
    if (!*alive || m_recordingID != id || cancel.isCancelled())
        co_return true;
    if (reply.value) {
        co_await apply(*reply.value);
        co_return true;
    }
    localFallback(id);
    co_return false;
}

QCoro::Task<> LivePresenceModel::runRenewLoop(NotesTaskHandle task)
{
    const std::shared_ptr<bool> alive = m_alive;
    const CancelToken cancel = task->cancel;
    int failures = 0;
    while (*alive && !cancel.isCancelled()) {
        const bool renewed = co_await renew(cancel);
        if (!*alive || cancel.isCancelled())
            break;
        if (renewed) {
            failures = 0;
            co_await Clock::shared().sleep(live_presence_model_detail::kRenewEvery, cancel);
        } else {
            // The count restarts after a success: the first failure in a row passes 0, the third
            // passes 2.
            const Milliseconds pause = liveBackoff(failures++);
            co_await Clock::shared().sleep(pause, cancel);
        }
    }
    task->finish();
}

QCoro::Task<> LivePresenceModel::runWatchLoop(NotesTaskHandle task)
{
    namespace detail = live_presence_model_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const CancelToken cancel = task->cancel;
    int failures = 0;
    while (*alive && !cancel.isCancelled()) {
        // The state comes from apply, so watching begins only after a renewal has brought one.
        if (!m_recordingID || !m_state) {
            co_await Clock::shared().sleep(detail::kIdleWatch, cancel);
            continue;
        }
        const QString id = *m_recordingID;
        const QString sent = *m_state;
        const Milliseconds began = detail::now();
        const QString path = detail::kPath
                             + LiveAPI::query({{u"recording_id"_s, id},
                                               {u"device_id"_s, LiveAPI::liveDeviceID()},
                                               {u"wait"_s, u"25"_s},
                                               {u"state"_s, sent}});
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt, detail::kWatchTimeout, cancel);
        if (!*alive || cancel.isCancelled())
            break;
        const std::optional<LivePresence> presence = reply.value ? LivePresence::decode(*reply.value) : std::nullopt;
        if (!presence) {
            const Milliseconds pause = liveBackoff(failures++);
            co_await Clock::shared().sleep(pause, cancel);
            continue;
        }
        if (m_recordingID != id)
            break;
        co_await apply(*presence);
        if (!*alive || cancel.isCancelled())
            break;
        // Stops a busy loop when the server answers at once with nothing new. The same state back
        // after 100 ms pauses for 3000 ms; after 2000 ms or more, or with a new state, the next
        // request follows directly. The time spent in apply counts too.
        if ((!presence->state || *presence->state == sent) && detail::now() - began < detail::kQuickAnswer)
            co_await Clock::shared().sleep(detail::kQuickAnswerPause, cancel);
        failures = 0;
    }
    task->finish();
}

// Both loops call this, so it can be entered again while an earlier call waits; m_claiming keeps a
// second take-over from starting.
QCoro::Task<> LivePresenceModel::apply(LivePresence reply)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (reply.state)
        m_state = reply.state;
    const bool answeredBefore = answered;
    answered = true;
    // An editor not marked as this device counts as another one.
    const bool namesThisDevice = reply.editor && reply.editor->thisDevice == true;
    if (m_recordingID && namesThisDevice)
        NotesEditState::shared().confirmedAt.insert(*m_recordingID, live_presence_model_detail::now());
    // A running take-over decides by its own answer.
    if (m_claiming)
        co_return;
    if (reply.editor && !namesThisDevice) {
        // Another device is the editor.
        assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
        // onLost runs only on the step from free to locked, with the lock already set. When the
        // lock passes between two other devices, only the name changes.
        if (!m_lockedBy) {
            setLockedBy(reply.editor);
            co_await runCallback(onLost);
        } else if (m_lockedBy != reply.editor) {
            setLockedBy(reply.editor);
        }
        co_return;
    }
    if (!m_lockedBy) {
        if (m_recordingID)
            NotesEditState::shared().locked.insert(*m_recordingID, false);
        assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
        // Only the first answer since attach asks for the late check, here without a delay.
        if (!answeredBefore && m_recordingID)
            lateCheck(*m_recordingID, openedAt, std::nullopt);
        co_return;
    }
    // This device was locked out and may edit now.
    assignChanged(this, m_claiming, true, &LivePresenceModel::claimingChanged);
    if (reply.editor) {
        co_await becomeEditor();
        co_return;
    }
    if (!m_recordingID) {
        assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
        co_return;
    }
    // Nobody holds the lock: claim it before editing.
    const QString id = *m_recordingID;
    // Sent without the claim key, so the answer may still name another device that came first; the
    // lock then moves to that one. The lifetime token lets the request outlast a restart of the
    // loops.
    const PresenceReply answer = co_await post(id, true, false, m_lifetime);
    if (!*alive)
        co_return;
    // After a failure the lock stays as it was, and a later reply that shows it free tries again.
    if (m_recordingID != id || !answer.value) {
        assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
        co_return;
    }
    if (answer.value->state)
        m_state = answer.value->state;
    const std::optional<LivePresence::Editor> &editor = answer.value->editor;
    if (!editor || editor->thisDevice == true) {
        co_await becomeEditor();
        co_return;
    }
    setLockedBy(editor);
    assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
}

QCoro::Task<> LivePresenceModel::becomeEditor()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> id = m_recordingID;
    gainedAt = live_presence_model_detail::now();
    if (id)
        NotesEditState::shared().confirmedAt.insert(*id, gainedAt);
    co_await runCallback(onGained);
    // If the recording changed during onGained, detach has already cleared the lock and
    // m_claiming.
    if (!*alive || m_recordingID != id)
        co_return;
    // Shown free only once the host has brought the notes up to date.
    setLockedBy(std::nullopt);
    assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
    assignChanged(this, m_ready, true, &LivePresenceModel::readyChanged);
    // Counts up so that each gain is a new value, even when nothing else changed.
    ++m_focusToken;
    Q_EMIT focusTokenChanged();
    if (id)
        lateCheck(*id, gainedAt, live_presence_model_detail::kAfterGainCheck);
}

// Runs onLateCheck unless the user has typed since the given moment. With a gain at 10000 ms,
// typing at 10000 or 11200 skips it, while a last key at 9000 lets it run at about 12500.
QCoro::Task<> LivePresenceModel::lateCheck(QString recordingID, Milliseconds since, std::optional<Milliseconds> delay)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (delay) {
        co_await Clock::shared().sleep(*delay, m_lifetime);
        // A newer gain has its own check, so this one gives way. Without a delay, since is the
        // opening time and can't be compared with gainedAt.
        if (!*alive || gainedAt != since)
            co_return;
    }
    if (m_recordingID != recordingID || lastTyping >= since || m_lockedBy)
        co_return;
    co_await runCallback(onLateCheck);
}

void LivePresenceModel::editHere()
{
    if (!m_recordingID || !m_lockedBy || m_claiming)
        return;
    // Set before the request starts, so a second call returns early instead of claiming twice.
    assignChanged(this, m_claiming, true, &LivePresenceModel::claimingChanged);
    claim(*m_recordingID);
}

QCoro::Task<> LivePresenceModel::claim(QString recordingID)
{
    const std::shared_ptr<bool> alive = m_alive;
    const PresenceReply reply = co_await post(recordingID, true, true, m_lifetime);
    if (!*alive || m_recordingID != recordingID)
        co_return;
    // An answer that names no editor counts as success too.
    if (reply.value && (!reply.value->editor || reply.value->editor->thisDevice == true)) {
        if (reply.value->state)
            m_state = reply.value->state;
        co_await becomeEditor();
        co_return;
    }
    // The editor here is another device. If the request itself failed, the former lock holder
    // stays shown.
    if (reply.value && reply.value->editor)
        setLockedBy(reply.value->editor);
    assignChanged(this, m_claiming, false, &LivePresenceModel::claimingChanged);
    SnackbarCenter::shared().show(
        bilingualText(u"没能切到这台编辑，请稍后再试"_s, u"Couldn’t switch to this device. Try again."_s), {},
        live_presence_model_detail::kRefusalToastSeconds);
}

// Refreshes the shared live model when the relay follows this recording and has one; otherwise
// runs a sync bounded by kSyncLimit, or nothing if no sync function is set. The local shared_ptr
// keeps the model alive during the refresh.
QCoro::Task<> LivePresenceModel::pullLatest(QUuid recording, RecordingNotesRelay &relay)
{
    if (relay.follows(recording)) {
        if (const std::shared_ptr<LiveNotesModel> model = relay.sharedModel()) {
            co_await model->refresh();
            co_return;
        }
    }
    if (syncNowAndWait) {
        QCoro::Task<> sync = syncNowAndWait(live_presence_model_detail::kSyncLimit);
        co_await std::move(sync);
    }
}

} // namespace pelko
