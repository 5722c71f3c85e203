#pragma once
// This device's side of the single-editor lock on a live recording's notes, for one notes editor on screen. While
// attached it keeps claiming the editor's place (renewed every 20 s), watches the lock through a long poll, tells
// its host who holds the lock, takes the lock over on the user's "Edit Here" and gives the claim back when the
// editor goes. It keeps the recording's entries of NotesEditState in step, which the notes models read before they
// send or take in notes. Main thread; every wait and request runs on the Clock with a cancel token, so a detached
// model's late answers change nothing.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "core/clock.h"
#include "live/notes/notes_task.h"
#include "live/wire/live_wire.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pelko {

class RecordingNotesRelay;

class LivePresenceModel : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<QCoro::Task<>()>;
    static constexpr Milliseconds kDistantPast{std::numeric_limits<Milliseconds::rep>::min() / 2};

    explicit LivePresenceModel(QObject *parent = nullptr);
    ~LivePresenceModel() override;

    // Observed fields.
    // The other device that holds the lock; none while this device may edit.
    const std::optional<LivePresence::Editor> &lockedBy() const { return m_lockedBy; }
    // True while this device asks to become the editor.
    bool claiming() const { return m_claiming; }
    // Raised each time this device becomes the editor; the editor takes focus on each change.
    int focusToken() const { return m_focusToken; }
    // False from attaching until the first answer (or the local fall-back).
    bool ready() const { return m_ready; }

    // The host's callbacks.
    Callback onLost;      // another device took the lock
    Callback onRelease;   // detached while this device held the lock
    std::function<void()> flushEditor;
    Callback onGained;    // this device becomes the editor, before the editor is shown free
    Callback onLateCheck; // this device holds the lock and the user has not typed since

    // The attached recording: the upper-case text of its id.
    const std::optional<QString> &recordingID() const { return m_recordingID; }
    // The opaque presence state token of the last reply that carried one.
    const std::optional<QString> &state() const { return m_state; }
    // Set by the host from the window's state.
    bool foreground = true;
    // Monotonic times.
    Milliseconds lastTyping = kDistantPast;
    Milliseconds gainedAt = kDistantPast;
    Milliseconds openedAt = kDistantPast;
    bool answered = false;

    bool isLocked() const { return m_lockedBy.has_value(); }
    bool canEdit() const { return !m_lockedBy && m_ready; }
    bool loopsRunning() const { return m_renewLoop != nullptr; }

    void attach(const QString &recordingID);
    void detach();
    void startLoops();
    void stopLoops();
    // The user's "Edit Here": takes the lock over from the device that holds it.
    void editHere();
    void noteTyping();

    // One renewal of the claim: false when it failed.
    QCoro::Task<bool> renew(CancelToken cancel);
    // Takes in a presence reply of either loop.
    QCoro::Task<> apply(LivePresence reply);

    // The presence request body: renew (editing, no claim), take over (editing and claim), release (neither).
    static QJsonObject presenceBody(const QString &recordingID, bool editing, bool claim);
    // Models attached per recording, and the last release task started per recording.
    static QHash<QString, int> &openCount();
    static QHash<QString, NotesTaskHandle> &pendingRelease();
    // Brings the recording's notes up to date before editing: the followed model's refresh, else a sync of at most
    // 8 s.
    static QCoro::Task<> pullLatest(QUuid recording, RecordingNotesRelay &relay);
    // The sync engine, handed in by the application: a sync soon, and a sync awaited for at most the given seconds.
    static inline std::function<void()> scheduleSync;
    static inline std::function<QCoro::Task<>(double)> syncNowAndWait;
    static void resetForTesting();

Q_SIGNALS:
    void lockedByChanged();
    void claimingChanged();
    void focusTokenChanged();
    void readyChanged();

private:
    using PresenceReply = AsyncResult<LivePresence, LiveError>;

    void setLockedBy(const std::optional<LivePresence::Editor> &editor);
    void localFallback(const QString &recordingID);
    QCoro::Task<PresenceReply> post(QString recordingID, bool editing, bool claim, CancelToken cancel);
    QCoro::Task<> runRenewLoop(NotesTaskHandle task);
    QCoro::Task<> runWatchLoop(NotesTaskHandle task);
    QCoro::Task<> becomeEditor();
    QCoro::Task<> claim(QString recordingID);
    // Runs onLateCheck when the user has not typed since `since`; after `delay` when one is given, and then only
    // when no newer gain came.
    QCoro::Task<> lateCheck(QString recordingID, Milliseconds since, std::optional<Milliseconds> delay);
    static QCoro::Task<> runCallback(Callback callback);
    static QCoro::Task<> release(NotesTaskHandle task, NotesTaskHandle previous, bool wasEditor, Callback onRelease,
                                 QString recordingID);

    std::optional<LivePresence::Editor> m_lockedBy;
    bool m_claiming = false;
    int m_focusToken = 0;
    bool m_ready = true;
    std::optional<QString> m_recordingID;
    std::optional<QString> m_state;
    NotesTaskHandle m_renewLoop;
    NotesTaskHandle m_watchLoop;
    CancelToken m_lifetime;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko
