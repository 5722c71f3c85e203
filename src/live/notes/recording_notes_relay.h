#pragma once
// Follows the notes of the recording made on this computer while the live relay holds a session for it: one shared
// notes model per session, its local reads and writes pointed at the recording's stored notes, local edits noticed
// by the stored bytes, and now and then a check whether the session's notes moved on. One per process, driven by
// its own loop on the main thread: every second while anything is live, else an idle wait of 15 s that the
// recorder's move into an active phase cuts short.
#include "core/cancel_token.h"
#include "live/notes/live_notes_model.h"
#include "live/relay/live_recorder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <optional>

namespace pelko {

class LiveRelay;
class MeetingProject;

class RecordingNotesRelay : public QObject
{
    Q_OBJECT
public:
    static RecordingNotesRelay &shared();
    explicit RecordingNotesRelay(LiveRelay &relay, QObject *parent = nullptr);
    ~RecordingNotesRelay() override;

    // How often the relay wrote server notes into each recording: an open notes editor reloads on a change.
    int reloads(const QUuid &recording) const { return m_reloads.value(recording, 0); }
    // The model of the followed session, or none.
    LiveNotesModel *model() const { return m_model.get(); }
    std::shared_ptr<LiveNotesModel> sharedModel() const { return m_model; }
    // The recording whose notes are followed.
    const std::optional<QUuid> &projectID() const { return m_projectID; }
    // Passes that found the model already following the session; never reset.
    int pollCount() const { return m_pollCount; }

    // Starts the loop; only the first call does anything.
    void start();
    bool isStarted() const { return m_started; }
    // The recorder's phase changed: an active phase wakes the idle wait at once.
    void recorderPhaseChanged(LiveRecorder::Phase phase);
    // A model exists and follows `recording`.
    bool follows(const QUuid &recording) const;
    // The recording's notes are live: it is being recorded here, or its notes are followed.
    bool isLive(const QUuid &recording) const;
    // Sends the followed recording's notes now, even while another device holds the editing lock.
    QCoro::Task<> pushLocalNow();

    // One pass of the loop, and the pause after it.
    QCoro::Task<> tick();
    QCoro::Task<> wait();

    // The recording's notes document, or a recording's default notes once it is gone or has none.
    static SummaryDocument readLocal(const QPointer<MeetingProject> &project);
    // Server notes written into the recording, remembered so that the next pass does not take them for an edit.
    void writeLocal(const QPointer<MeetingProject> &project, const SummaryDocument &document);

Q_SIGNALS:
    void reloadsChanged(const QUuid &recording, int reloads);
    void modelChanged();
    void pollCountChanged(int count);

private:
    QCoro::Task<> runLoop();
    QCoro::Task<> checkVersion(std::shared_ptr<LiveNotesModel> model, QString sessionID);
    void setModel(std::shared_ptr<LiveNotesModel> model);
    LiveRecorder *recorder() const;

    LiveRelay &m_relay;
    QHash<QUuid, int> m_reloads;
    std::shared_ptr<LiveNotesModel> m_model;
    std::optional<QUuid> m_projectID;
    std::optional<QByteArray> m_lastLocal;
    int m_pollCount = 0;
    bool m_started = false;
    std::optional<CancelToken> m_sleeper;
    CancelToken m_lifetime;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko
