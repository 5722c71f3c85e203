/*
 * Keeps a recording's local notes in step with the copy a live session shares on the server.
 * `version` is the server version that local edits build on, and m_base the document last taken as
 * agreed; local text that differs from m_base is still to be sent. load() settles the first
 * meeting of both copies, catchUp() and refresh() take in newer ones, and schedulePut() and
 * flush() send edits through putLoop() and putOnce(). The coroutines share these fields and can
 * interleave at each await, so they check m_alive and often `version` again after resuming.
 */
#include "live/notes/live_notes_model.h"

#include "core/assign_changed.h"
#include "core/clock.h"
#include "core/json_value.h"
#include "core/settings.h"
#include "live/live_catch_up.h"
#include "live/notes/notes_edit_state.h"
#include "live/notes_body_format.h"
#include "live/three_way_merge.h"
#include "live/wire/live_api.h"
#include "sync/content_hashes.h"

#include <QJsonDocument>
#include <QUuid>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_notes_model_detail {

constexpr double kRequestTimeout = 20.0;
// Typing within this long keeps the local document against a server copy taken in.
constexpr double kTypingWindow = 3.0;
// A refused save is sent again at once while the server confirmed this device as the editor this recently.
constexpr double kConfirmedWindow = 30.0;
constexpr int kConflictRetries = 2;
constexpr int kLoadAttempts = 4;
constexpr int kFlushFailureCap = 2;

// Turns seconds into whole milliseconds, with negative values as zero: 0.3 becomes 300.
Milliseconds seconds(double value)
{
    return Milliseconds(static_cast<qint64>(std::llround(std::max(0.0, value) * 1000.0)));
}

} // namespace live_notes_model_detail

std::optional<LiveNotesModel::R> LiveNotesModel::R::decode(const QByteArray &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return std::nullopt;
    const std::optional<qint64> version = jsonInteger(document.object().value(u"version"_s));
    if (!version)
        return std::nullopt;
    return R{*version};
}

QString LiveNotesModel::baseKey(const QString &recordingID)
{
    return u"liveNotes.base."_s + recordingID;
}

SummaryDocument LiveNotesModel::defaultLocal()
{
    DocBlock block;
    block.id = QUuid::createUuid();
    block.kind = DocBlock::Kind::text;
    block.runs = {DocRun{QString()}};
    SummaryDocument document;
    document.version = 1;
    document.blocks = {block};
    return document;
}

LiveNotesModel::LiveNotesModel(QString sessionID, QObject *parent)
    : QObject(parent)
    , m_sessionID(std::move(sessionID))
{
}

LiveNotesModel::~LiveNotesModel()
{
    *m_alive = false;
    // The alive flag is already false here. A coroutine that resumes after this point holds its
    // own copy of the flag and leaves without touching the members.
    m_lifetime.cancel();
    if (m_putTask)
        m_putTask->cancel.cancel();
    if (m_flushTask)
        m_flushTask->cancel.cancel();
}

void LiveNotesModel::raiseRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

// The old base is kept for storeBaseDigest(), which writes only when the base really changed.
void LiveNotesModel::setBase(const SummaryDocument &document)
{
    const SummaryDocument old = m_base;
    m_base = document;
    storeBaseDigest(old);
}

// The digest outlives the run, so that reconcile() can later tell which side changed since the
// last agreement without storing the document itself.
void LiveNotesModel::storeBaseDigest(const SummaryDocument &old)
{
    if (!rememberBase || m_base == old || !recordingID)
        return;
    if (const std::optional<QString> digest = contentHashOfSummaryDocument(m_base))
        Settings::standard().setString(baseKey(*recordingID), *digest);
}

bool LiveNotesModel::editable() const
{
    return !NotesEditState::shared().isLocked(recordingID);
}

SummaryDocument LiveNotesModel::canonicalLocal() const
{
    return SummaryDocument::canonical(readLocal().blocks);
}

// A put that is waiting or running counts as a change even when the text equals the base, because
// its result is not settled yet.
bool LiveNotesModel::hasLocalChanges() const
{
    return m_putTask != nullptr || canonicalLocal() != m_base;
}

bool LiveNotesModel::endsSession(const LiveError &error)
{
    // "http_404" is the code LiveAPI makes up for a 404 whose body names none.
    return error.isServer(u"session_ended"_s) || error.isServer(u"http_404"_s);
}

QCoro::Task<LiveNotesModel::NotesReply> LiveNotesModel::getNotes()
{
    const LiveReply reply = co_await LiveAPI::send(u"GET"_s, LiveAPI::sessionPath(m_sessionID, u"/notes"_s),
                                                   std::nullopt, live_notes_model_detail::kRequestTimeout,
                                                   m_lifetime);
    if (!reply.value)
        co_return NotesReply{std::unexpected(reply.value.error())};
    std::optional<LiveNotes> notes = LiveNotes::decode(*reply.value);
    // A reply that does not decode is reported as offline, so load() tries again instead of giving
    // up.
    if (!notes)
        co_return NotesReply{std::unexpected(LiveError::offline())};
    co_return NotesReply{std::move(*notes)};
}

QCoro::Task<LiveNotesModel::PutReply> LiveNotesModel::putRequest(QJsonObject body)
{
    const LiveReply reply = co_await LiveAPI::send(u"PUT"_s, LiveAPI::sessionPath(m_sessionID, u"/notes"_s),
                                                   std::move(body), live_notes_model_detail::kRequestTimeout,
                                                   m_lifetime);
    if (!reply.value)
        co_return PutReply{std::unexpected(reply.value.error())};
    const std::optional<R> decoded = R::decode(*reply.value);
    if (!decoded)
        co_return PutReply{std::unexpected(LiveError::offline())};
    co_return PutReply{*decoded};
}

// Up to four requests, with pauses of 1, 2, 4 and 8 s after failures. The model counts as loaded
// even when all of them fail or the session has ended; only destruction or a cancelled pause
// leaves it unloaded.
QCoro::Task<> LiveNotesModel::load()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_closed = false;
    for (int attempt = 0;; ++attempt) {
        const NotesReply reply = co_await getNotes();
        if (!*alive)
            co_return;
        if (reply.value) {
            const LiveNotes &notes = *reply.value;
            if (m_loaded) {
                // Loaded again (a closed model reopened): only a newer copy is taken in.
                if (version < notes.version) {
                    // Comes before receiveRemote(), which chooses between the two copies by the
                    // local text as it stands then.
                    NotesEditState::shared().flush(recordingID);
                    receiveRemote(notes);
                }
            } else {
                reconcile(notes);
            }
            break;
        }
        if (endsSession(reply.value.error())) {
            assignChanged(this, m_ended, true, &LiveNotesModel::endedChanged);
            break;
        }
        const bool slept = co_await Clock::shared().sleep(liveBackoff(attempt), m_lifetime);
        if (!*alive || !slept)
            co_return;
        if (attempt + 1 == live_notes_model_detail::kLoadAttempts)
            break;
    }
    assignChanged(this, m_loaded, true, &LiveNotesModel::loadedChanged);
}

// First meeting of the local and server notes. The remembered digest stands for the last agreed
// text: if local still matches it, the server's copy is taken; if the server's matches it, ours is
// sent; if neither does, the two are merged. Without a digest nothing shows that the local text is
// newer, so the server's copy is taken.
void LiveNotesModel::reconcile(const LiveNotes &notes)
{
    version = notes.version;
    const std::optional<SummaryDocument> server =
        notes.notes ? decodeNotesBody(notes.notes->format, notes.notes->body) : std::nullopt;
    if (!server) {
        // The server holds no notes yet: ours go up, unless there is nothing to send.
        if (!readLocal().plainText().trimmed().isEmpty())
            schedulePut(true, 0.0);
        return;
    }
    const std::optional<QString> remembered =
        rememberBase && recordingID ? Settings::standard().stringValue(baseKey(*recordingID)) : std::nullopt;
    if (!remembered || remembered->isEmpty()) {
        applyRemote(*server, std::nullopt);
        return;
    }
    const SummaryDocument local = canonicalLocal();
    if (contentHashOfSummaryDocument(local) == remembered || local == *server) {
        // The local notes did not change since both sides last agreed.
        applyRemote(*server, std::nullopt);
        return;
    }
    // Overwrites the stored digest, so the comparison below relies on `remembered` having been
    // read earlier. The base must also be the server's document before the put, since putOnce()
    // sends only what differs from it.
    setBase(*server);
    if (contentHashOfSummaryDocument(*server) == remembered) {
        // Only the local notes changed: they go up as they are.
        schedulePut(true, 0.0);
        return;
    }
    // Both changed while apart: keep everything of both.
    const SummaryDocument merged = mergeWithoutBase(*server, local.blocks);
    writeLocal(SummaryDocument::canonical(merged.blocks));
    raiseRevision();
    schedulePut(true, 0.0);
}

// The base moves even when the text is already the same; the revision rises only when the local
// document is rewritten. Without an editor the last one named stays.
void LiveNotesModel::applyRemote(const SummaryDocument &document, const std::optional<QString> &editor)
{
    setBase(document);
    if (editor)
        assignChanged(this, m_lastEditor, editor, &LiveNotesModel::lastEditorChanged);
    if (canonicalLocal() == document)
        return;
    writeLocal(document);
    raiseRevision();
}

void LiveNotesModel::receiveRemote(const LiveNotes &notes)
{
    const std::optional<SummaryDocument> server =
        notes.notes ? decodeNotesBody(notes.notes->format, notes.notes->body) : std::nullopt;
    // Edits not yet sent, or very recent typing, keep the local text, but only while the notes are
    // editable here. With local edits based on version 5 and the server at 6, both `version` and
    // the base move to 6, and the next put offers the edits against 6.
    if (editable()
        && (hasLocalChanges()
            || NotesEditState::shared().typedRecently(recordingID, live_notes_model_detail::kTypingWindow))) {
        // The local edits win and go up on top of the newer version.
        version = notes.version;
        setBase(server.value_or(SummaryDocument::canonical(std::vector<DocBlock>())));
        // A put already scheduled is left alone: putOnce() reads the version and the text when it
        // runs, not when it was scheduled.
        if (!m_putTask)
            schedulePut(false, 0.3);
        return;
    }
    // Drops a delayed put, which would otherwise still count as a local change after the server's
    // copy is in.
    cancelPutTask();
    version = notes.version;
    if (server)
        applyRemote(*server, notes.deviceName);
}

QCoro::Task<> LiveNotesModel::catchUp(std::optional<qint64> serverVersion)
{
    if (!serverVersion || version >= *serverVersion || !m_loaded || m_ended)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const NotesReply reply = co_await getNotes();
    // The version is compared again because a put may have raised it during the request, and the
    // fetched copy would then be old news.
    if (!*alive || !reply.value || version >= reply.value->version)
        co_return;
    NotesEditState::shared().flush(recordingID);
    receiveRemote(*reply.value);
}

// Unlike catchUp() this needs no version hint and also accepts a copy of the same version. An
// older one is dropped: if a put moved us from 7 to 8 while the request ran, an answer of 7
// changes nothing.
QCoro::Task<> LiveNotesModel::refresh()
{
    if (m_ended)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const NotesReply reply = co_await getNotes();
    if (!*alive)
        co_return;
    if (!reply.value) {
        if (endsSession(reply.value.error()))
            assignChanged(this, m_ended, true, &LiveNotesModel::endedChanged);
        co_return;
    }
    const LiveNotes &notes = *reply.value;
    if (notes.version < version)
        co_return;
    NotesEditState::shared().flush(recordingID);
    const bool keepLocal = editable() && hasLocalChanges();
    if (keepLocal && notes.version == version) {
        // The server holds nothing newer than what our edits are based on: edits made while the puts failed
        // (offline, or before the lock came back) are still owed to it, so they are kept and sent instead of being
        // replaced by the older copy.
        if (!m_putTask)
            schedulePut(false, 0.3);
        co_return;
    }
    if (keepLocal && NotesEditState::shared().typedRecently(recordingID, live_notes_model_detail::kTypingWindow)) {
        // Only the version moves; the text and the base stay, so a later put names the newer
        // version as its base.
        version = notes.version;
        co_return;
    }
    cancelPutTask();
    version = notes.version;
    if (notes.notes) {
        if (const std::optional<SummaryDocument> server = decodeNotesBody(notes.notes->format, notes.notes->body))
            applyRemote(*server, notes.deviceName);
    }
}

void LiveNotesModel::cancelPutTask()
{
    if (m_putTask)
        m_putTask->cancel.cancel();
    // The coroutine holds its own handle, so the task lives on until it has finished.
    m_putTask.reset();
}

// Each call replaces the waiting put, so quick repeats end in one request after the last delay.
// `force` sends even while the notes are locked here.
void LiveNotesModel::schedulePut(bool force, double delaySeconds)
{
    cancelPutTask();
    m_putTask = NotesTask::make();
    // Runs without being awaited. With no delay it starts inside this call, so m_putTask has to be
    // set before it.
    runDelayedPut(m_putTask, force, live_notes_model_detail::seconds(delaySeconds));
}

QCoro::Task<> LiveNotesModel::runDelayedPut(NotesTaskHandle task, bool force, Milliseconds delay)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (delay.count() > 0) {
        const bool slept = co_await Clock::shared().sleep(delay, task->cancel);
        Q_UNUSED(slept);
    }
    if (*alive && !task->cancel.isCancelled())
        co_await putLoop(force, std::nullopt, task->cancel);
    // A newer schedulePut() may have put its own task here by now; that one must not be cleared.
    if (*alive && !task->cancel.isCancelled() && m_putTask == task)
        m_putTask.reset();
    task->finish();
}

// Repeats putOnce() until it is done. Without a cap, offline failures are retried until the task
// is cancelled, the session ends or the model closes. With a cap of 2 there are three puts with
// pauses of 1 and 2 s between them, and the third failure ends the loop.
QCoro::Task<> LiveNotesModel::putLoop(bool force, std::optional<int> failureCap, CancelToken cancel)
{
    const std::shared_ptr<bool> alive = m_alive;
    int failures = 0;
    int conflicts = 0;
    while (*alive && !cancel.isCancelled() && !m_ended && !m_closed) {
        const PutOutcome outcome = co_await putOnce(force);
        if (!*alive)
            co_return;
        if (outcome == PutOutcome::done)
            co_return;
        if (outcome == PutOutcome::retryNow) {
            // Conflicts have their own count and no pause: the third one in a loop ends it.
            if (++conflicts > live_notes_model_detail::kConflictRetries)
                co_return;
            continue;
        }
        if (failureCap && failures >= *failureCap)
            co_return;
        const bool slept = co_await Clock::shared().sleep(liveBackoff(failures), cancel);
        if (!slept)
            co_return;
        ++failures;
    }
}

QCoro::Task<LiveNotesModel::PutOutcome> LiveNotesModel::putOnce(bool force)
{
    if (m_ended || (!force && !editable()))
        co_return PutOutcome::done;
    // One snapshot serves the comparison, the request and the new base, whatever is typed while
    // the request runs.
    const SummaryDocument local = canonicalLocal();
    if (local == m_base)
        co_return PutOutcome::done;
    const QString body = SummaryDocument::canonicalJSON(local.blocks);
    if (body.isEmpty())
        co_return PutOutcome::done;
    const QJsonObject request{
        {u"device_id"_s, LiveAPI::liveDeviceID()},
        {u"device_name"_s, LiveAPI::deviceName()},
        {u"base_version"_s, version},
        {u"notes"_s, LiveNotesBody{u"pelko-doc"_s, body}.toJson()},
    };
    const std::shared_ptr<bool> alive = m_alive;
    const PutReply reply = co_await putRequest(request);
    if (!*alive)
        co_return PutOutcome::done;
    if (reply.value) {
        version = reply.value->version;
        // The base becomes what was sent, not the current text, so letters typed during the
        // request still show as a change.
        setBase(local);
        co_return PutOutcome::done;
    }
    const LiveError &error = reply.value.error();
    if (error.kind == LiveError::Kind::unavailable)
        co_return PutOutcome::done;
    if (error.kind == LiveError::Kind::offline)
        co_return PutOutcome::backOff;
    if (error.code == u"notes_conflict"_s) {
        const std::optional<LiveError::ConflictNotes> conflict = error.conflictNotes();
        if (!conflict)
            co_return PutOutcome::done;
        // Taken over before the choice below, so that a retry names the version the server now
        // holds instead of meeting the same conflict.
        version = conflict->version;
        if (editable()
            && NotesEditState::shared().confirmedRecently(recordingID, live_notes_model_detail::kConfirmedWindow))
            co_return PutOutcome::retryNow;
        // This device is not the confirmed editor, so the server's copy replaces the local text
        // and nothing is sent again.
        if (conflict->notes) {
            if (const std::optional<SummaryDocument> server =
                    decodeNotesBody(conflict->notes->format, conflict->notes->body))
                applyRemote(*server, conflict->deviceName);
        }
        co_return PutOutcome::done;
    }
    // Other refusals are final for this put; only an ended session stops later ones too.
    if (endsSession(error))
        assignChanged(this, m_ended, true, &LiveNotesModel::endedChanged);
    co_return PutOutcome::done;
}

QCoro::Task<> LiveNotesModel::flush(bool force)
{
    const std::shared_ptr<bool> alive = m_alive;
    // Flushes run one after another. The conditions are tested after the wait, as the earlier
    // flush may have sent everything.
    if (m_flushTask) {
        const NotesTaskHandle running = m_flushTask;
        co_await running->waitFinished();
        if (!*alive)
            co_return;
    }
    if (!m_loaded || m_ended || !hasLocalChanges())
        co_return;
    // Follows the test above, which counts a waiting put as a change; from here the flush sends in
    // its place.
    cancelPutTask();
    const NotesTaskHandle task = NotesTask::make();
    m_flushTask = task;
    runFlush(task, force);
    co_await task->waitFinished();
    if (*alive && m_flushTask == task)
        m_flushTask.reset();
}

QCoro::Task<> LiveNotesModel::runFlush(NotesTaskHandle task, bool force)
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await putLoop(force, live_notes_model_detail::kFlushFailureCap, task->cancel);
    Q_UNUSED(alive);
    // Reached on every way out of putLoop(), so that callers waiting for the task are released. It
    // uses only the task, not the model.
    task->finish();
}

// Takes in a newer server copy, sends what is left, then forgets the digest. A later load() opens
// the model again.
QCoro::Task<> LiveNotesModel::close()
{
    const std::shared_ptr<bool> alive = m_alive;
    NotesEditState::shared().flush(recordingID);
    if (m_loaded) {
        const NotesReply reply = co_await getNotes();
        if (!*alive)
            co_return;
        if (reply.value && version < reply.value->version) {
            NotesEditState::shared().flush(recordingID);
            receiveRemote(*reply.value);
        }
    }
    co_await flush(false);
    if (!*alive)
        co_return;
    if (rememberBase && recordingID)
        Settings::standard().remove(baseKey(*recordingID));
    // Set after the removal, so that a put answered late does not store a digest again through
    // setBase().
    rememberBase = false;
    // Must follow the flush: putLoop() stops as soon as the model is closed, so closing earlier
    // would leave the last edits unsent.
    m_closed = true;
    cancelPutTask();
}

} // namespace pelko
