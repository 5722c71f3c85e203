#pragma once
// One device's side of a live session's shared notes: the recording's local notes document kept in step with the
// server's copy, which the server numbers by a version it returns with every read and accepted write. The model
// loads the server copy and reconciles it with what the device already had, pushes local edits with the version
// they were based on, takes in newer server versions, settles refused saves, and stops once the session is over.
// It reads and writes the local document only through the two functions its owner sets. Main thread.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "live/notes/notes_task.h"
#include "live/wire/live_wire.h"
#include "model/document/summary_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class LiveNotesModel : public QObject
{
    Q_OBJECT
public:
    // The reply of a notes save: one integer "version"; other keys are ignored.
    struct R {
        qint64 version = 0;
        // Nothing for a reply that is no JSON object or whose "version" is missing, null, a text or a fraction.
        static std::optional<R> decode(const QByteArray &reply);
    };
    enum class PutOutcome { done, retryNow, backOff };

    // The user-defaults key of the remembered base digest of a recording.
    static QString baseKey(const QString &recordingID);
    // A version-1 document of one empty text block, what a recording without notes reads as.
    static SummaryDocument defaultLocal();

    explicit LiveNotesModel(QString sessionID, QObject *parent = nullptr);
    ~LiveNotesModel() override;

    const QString &sessionID() const { return m_sessionID; }
    // The recording whose editing lock applies and under which the base digest is remembered.
    std::optional<QString> recordingID;
    std::function<SummaryDocument()> readLocal = [] { return defaultLocal(); };
    std::function<void(const SummaryDocument &)> writeLocal = [](const SummaryDocument &) {};
    // Keep a digest of `base` in user defaults, so that a restarted app tells which side changed since they agreed.
    bool rememberBase = false;
    // The server notes version this device's state is based on.
    qint64 version = 0;

    // Observed fields.
    bool loaded() const { return m_loaded; }
    int revision() const { return m_revision; }
    const std::optional<QString> &lastEditor() const { return m_lastEditor; }
    bool ended() const { return m_ended; }

    // The last document known to be on the server.
    const SummaryDocument &base() const { return m_base; }
    void setBase(const SummaryDocument &document);
    bool closed() const { return m_closed; }
    bool hasPutTask() const { return m_putTask != nullptr; }

    // False only while another device holds the recording's editing lock (or its answer is awaited).
    bool editable() const;
    // A put is pending, or the local document differs from `base`.
    bool hasLocalChanges() const;
    // The local document made canonical.
    SummaryDocument canonicalLocal() const;

    // The first load: up to four reads, then the local and the server copy reconciled.
    QCoro::Task<> load();
    // Reads the server copy now and takes it in unless the user is typing.
    QCoro::Task<> refresh();
    // Reads the server copy only when `serverVersion` is newer than ours.
    QCoro::Task<> catchUp(std::optional<qint64> serverVersion);
    // Takes in a server copy newer than `version`: local edits win while this device may edit and has them.
    void receiveRemote(const LiveNotes &notes);
    // Pushes the local document `delaySeconds` after the last call.
    void schedulePut(bool force, double delaySeconds);
    // Pushes pending local changes now and waits for the outcome.
    QCoro::Task<> flush(bool force = false);
    // The last exchange before the owner drops the model; forgets the remembered digest.
    QCoro::Task<> close();

    // Takes a server document in: it becomes `base`, and the local document when that differs.
    void applyRemote(const SummaryDocument &document, const std::optional<QString> &editor);
    QCoro::Task<PutOutcome> putOnce(bool force);

Q_SIGNALS:
    void loadedChanged();
    void revisionChanged();
    void lastEditorChanged();
    void endedChanged();

private:
    using NotesReply = AsyncResult<LiveNotes, LiveError>;
    using PutReply = AsyncResult<R, LiveError>;

    QCoro::Task<NotesReply> getNotes();
    QCoro::Task<PutReply> putRequest(QJsonObject body);
    // Runs puts until one is done; `failureCap` bounds the back-offs (none: until cancelled, ended or closed).
    QCoro::Task<> putLoop(bool force, std::optional<int> failureCap, CancelToken cancel);
    QCoro::Task<> runDelayedPut(NotesTaskHandle task, bool force, Milliseconds delay);
    QCoro::Task<> runFlush(NotesTaskHandle task, bool force);
    void cancelPutTask();
    void raiseRevision();
    void storeBaseDigest(const SummaryDocument &old);
    // The first load's reconciliation of the server copy with the local document.
    void reconcile(const LiveNotes &notes);
    static bool endsSession(const LiveError &error);

    QString m_sessionID;
    bool m_loaded = false;
    int m_revision = 0;
    std::optional<QString> m_lastEditor;
    bool m_ended = false;
    SummaryDocument m_base = SummaryDocument::canonical(std::vector<DocBlock>());
    NotesTaskHandle m_putTask;
    NotesTaskHandle m_flushTask;
    bool m_closed = false;
    // Cancelled when the model goes: every request and sleep of it gives up.
    CancelToken m_lifetime;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko
