/*
 * Builds the dialogs that stand between the user and recording or resuming while another device
 * has a session, and answers whether a recording is already finished here. Both confirm functions
 * look for the other session first and show a dialog only if there is one; the effects sit in the
 * accept action, so cancelling changes nothing. The finished check goes through a short-lived
 * cache in front of a library lookup.
 */
#include "live/handoff/handoff_confirmations.h"

#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/live_takeover.h"
#include "live/relay/handoff_pending.h"
#include "live/relay/live_recorder.h"
#include "live/relay/live_relay.h"
#include "live/watcher/live_watcher.h"
#include "model/meeting_project.h"
#include "model/project_status.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace handoff_confirmations_detail {

// The dialogs of the hand-off: 400 points wide, the catalogue's cancel first, then the one action.
void presentDialog(const QString &title, const QString &message, const QString &actionTitle,
                   std::function<void()> action)
{
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = title;
    model.message = message;
    model.width = 400;
    // Cancel carries an empty handler, so the caller's action is reachable only through the second
    // button.
    model.actions = {
        DialogAction{QUuid::createUuid(), appLocalized(u"取消"_s), DialogAction::Kind::cancel, [] {}},
        DialogAction{QUuid::createUuid(), actionTitle, DialogAction::Kind::normal, std::move(action)},
    };
    DialogCenter::shared().present(std::move(model));
}

} // namespace handoff_confirmations_detail

bool liveSessionPaused(const LiveSession &session)
{
    // An exact, case-sensitive match: any other status, including one unknown here, gets the
    // wording for a running recording.
    return session.status == u"paused"_s;
}

// Device names come from the other device; they are put into the texts as they are, never read as markup.
QString recordHereTitle(const LiveSession &session)
{
    const QString &device = session.deviceName;
    if (liveSessionPaused(session))
        return bilingualText(u"这条录音在 "_s + device + u" 上已暂停。"_s,
                             LocalizedText(u"This recording is paused on %@."_s, {device}));
    return bilingualText(device + u" 正在录音。"_s, LocalizedText(u"%@ is recording."_s, {device}));
}

QString recordHereMessage(const LiveSession &session)
{
    if (liveSessionPaused(session))
        return bilingualText(u"在这台设备上接着录这一条，时长、字幕和笔记都会接上。"_s,
                             u"Keep recording this one on this device. The time, captions, and notes carry over."_s);
    return bilingualText(u"在这台设备上录，那台会停止同步字幕（它自己的录音不会丢）。"_s,
                         u"If you record here, the other device stops sharing captions. Its own recording is kept."_s);
}

QString recordHereButtonTitle(const LiveSession &session)
{
    if (liveSessionPaused(session))
        return bilingualText(u"在这台设备上继续"_s, u"Continue on This Device"_s);
    return bilingualText(u"在这台设备上录"_s, u"Record on This Device"_s);
}

QString resumeHereTitle(const LiveSession &session)
{
    const QString &device = session.deviceName;
    if (liveSessionPaused(session))
        return bilingualText(u"%1 上有一条暂停中的录音。"_s.arg(device),
                             LocalizedText(u"%@ has a paused recording."_s, {device}));
    return bilingualText(u"%1 正在录音。"_s.arg(device), LocalizedText(u"%@ is recording."_s, {device}));
}

bool confirmRecordHere(std::function<void()> action)
{
    return confirmRecordHere(std::move(action), LiveWatcher::shared(), LiveRelay::shared());
}

bool confirmRecordHere(std::function<void()> action, LiveWatcher &watcher, LiveRelay &relay)
{
    // False tells the caller that nothing was asked and the action was not run, so starting is
    // left to the caller. After true the action belongs to the dialog, and the caller must not run
    // it as well.
    const std::optional<LiveSession> other = watcher.activeOther();
    if (!other)
        return false;
    // The dialog's action holds its own copy, so the session taken over is the one named in the
    // question, even if the watcher has moved on by the time the user accepts.
    const LiveSession session = *other;
    const QPointer<LiveRelay> armed(&relay);
    handoff_confirmations_detail::presentDialog(recordHereTitle(session), recordHereMessage(session),
                                                recordHereButtonTitle(session), [armed, session, action] {
                                                    // The take-over is marked before the action runs, so
                                                    // it is already in place when the action starts its
                                                    // work. If the relay has been destroyed meanwhile,
                                                    // only the marking is skipped.
                                                    if (armed)
                                                        armed->markTakeover(session);
                                                    if (action)
                                                        action();
                                                });
    return true;
}

void confirmResumeHere(LiveRecorder &recorder)
{
    confirmResumeHere(recorder, LiveRelay::shared());
}

void confirmResumeHere(LiveRecorder &recorder, LiveRelay &relay)
{
    // This comes first because a recording already continued elsewhere must neither resume nor
    // raise a question; true ends the matter here.
    if (relay.markHandedOff(recorder.project()))
        return;
    const std::optional<LiveSession> other = relay.resumeConflict(recorder);
    if (!other) {
        recorder.resume();
        return;
    }
    // The recorder may be gone by the time the user answers: the action reads the relay's current one.
    const QPointer<LiveRelay> guarded(&relay);
    // Held as a bare address and compared with the relay's current recorder before it is used. If
    // the relay is gone or has another recorder, accepting does nothing.
    LiveRecorder *asked = &recorder;
    handoff_confirmations_detail::presentDialog(
        resumeHereTitle(*other),
        bilingualText(u"在这台继续的话，这条录音只保存在本机，不会同步字幕；两台设备会同时转录、各自计算用量。"_s,
                      u"If you continue here, this recording stays on this device and captions aren't shared. Both "
                      u"devices will transcribe at the same time, and each counts toward your usage."_s),
        bilingualText(u"仍在这台继续"_s, u"Continue Here Anyway"_s), [guarded, asked] {
            if (guarded && guarded->currentRecorder() == asked)
                asked->resume();
        });
}

FinishedHereCache &FinishedHereCache::shared()
{
    static FinishedHereCache cache;
    return cache;
}

std::optional<bool> FinishedHereCache::fresh(const QString &recordingID, std::chrono::milliseconds now) const
{
    const auto it = m_entries.constFind(recordingID);
    // An answer stored at 10,000 ms is still given at 14,999 ms and counts as missing from 15,000
    // ms on. Stale entries are not removed here, since lookup is const.
    if (it == m_entries.cend() || now - it->at >= kFresh)
        return std::nullopt;
    return it->answer;
}

void FinishedHereCache::store(const QString &recordingID, bool answer, std::chrono::milliseconds now)
{
    m_entries.insert(recordingID, Entry{now, answer});
    // Trimming starts with the 257th entry and drops only stale ones, so the map can stay above
    // the limit while its answers are fresh. The entry just stored has age zero and survives.
    if (m_entries.size() <= kTrimAbove)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Erasing yields the next valid iterator, so the loop advances by hand only when it keeps
        // an entry.
        if (now - it->at >= kFresh)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

bool recordingFinishedHere(const LiveSession &session)
{
    if (!session.recordingID)
        return false;
    const QString &id = *session.recordingID;
    const std::chrono::milliseconds now = Clock::shared().monotonicNow();
    FinishedHereCache &cache = FinishedHereCache::shared();
    // A cached false is an answer too, distinct from an empty optional. A recording that finishes
    // just after a false was stored can therefore be reported as unfinished for up to five
    // seconds.
    if (const std::optional<bool> cached = cache.fresh(id, now))
        return *cached;
    const bool answer = recordingFinishedHere(id);
    cache.store(id, answer, now);
    return answer;
}

bool recordingFinishedHere(const QString &recordingID)
{
    const std::optional<QUuid> id = LiveTakeoverPlan::parseRecordingID(recordingID);
    if (!id)
        return false;
    MeetingProject *project = LibraryContainer::shared().container(AccountSession::storedUserID()).project(*id);
    if (!project)
        return false;
    const ProjectStatus status = project->status();
    // A failed recording counts as finished as well; what matters is that it is no longer in
    // progress, with the transcript checked last.
    if (status != ProjectStatus::completed && status != ProjectStatus::failed)
        return false;
    // While a hand-off snapshot exists the other device's version is still awaited, so even a
    // completed status does not count.
    if (HandoffPending::snap(*id))
        return false;
    return project->hasTranscript();
}

} // namespace pelko
