#pragma once
// The questions asked before this computer records or resumes while another device of the user records or holds
// a paused recording, and their texts. Nothing is armed before the user accepts: a take-over armed too early
// would stop the other device's captions for a recording that never starts here.
#include "core/date.h"
#include "live/wire/live_wire.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>

namespace pelko {

class LiveRecorder;
class LiveRelay;
class LiveWatcher;

// The record-here dialog's texts for another device's session, by whether that session is paused.
QString recordHereTitle(const LiveSession &session);
QString recordHereMessage(const LiveSession &session);
QString recordHereButtonTitle(const LiveSession &session);
// The resume-here dialog's title.
QString resumeHereTitle(const LiveSession &session);
// A session counts as paused when its status says so.
bool liveSessionPaused(const LiveSession &session);

// Before the recording page starts a recording: while the watcher shows another device's session (other than a
// paused one on a device that has gone away) asks first and returns true; accepting arms the relay's take-over
// of that session and then runs `action`, once. Returns false, showing nothing, without such a session.
bool confirmRecordHere(std::function<void()> action);
bool confirmRecordHere(std::function<void()> action, LiveWatcher &watcher, LiveRelay &relay);

// The resume button of a paused or interrupted recording. When another device continues this very recording it
// is marked as continued there and does not resume; when resuming could not clash with another device's
// session it resumes at once; otherwise the user is asked, and only "Continue Here Anyway" resumes. No take-over
// is armed here: both devices go on.
void confirmResumeHere(LiveRecorder &recorder);
void confirmResumeHere(LiveRecorder &recorder, LiveRelay &relay);

// Whether the recording another device shows is finished on this computer already (completed or failed with a
// transcript, and not waiting for that device's version), so that taking it over makes no sense. Answers are
// reused for 5 s on the monotonic clock.
bool recordingFinishedHere(const LiveSession &session);
// The same worked out now from the signed-in account's library. An id that is not a UUID is false without a look.
bool recordingFinishedHere(const QString &recordingID);

// The answers of recordingFinishedHere by recording id, each with the monotonic time it was worked out.
class FinishedHereCache
{
public:
    static constexpr std::chrono::milliseconds kFresh{5000};
    // Above this many entries, answers that are no longer fresh are dropped on the next store.
    static constexpr qsizetype kTrimAbove = 256;

    static FinishedHereCache &shared();
    std::optional<bool> fresh(const QString &recordingID, std::chrono::milliseconds now) const;
    void store(const QString &recordingID, bool answer, std::chrono::milliseconds now);
    qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        std::chrono::milliseconds at;
        bool answer = false;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace pelko
