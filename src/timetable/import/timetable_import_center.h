#pragma once
// The one timetable or exam import of the application. It runs in the background as a saved job, so an import
// survives a quit, a crash, a lost connection and a switch of account: the job and its sources wait in the job
// folder until its text has been read, then the text waits there until the organising step has answered. A
// finished job replaces the account's timetable or adds the exams to the user's own events, announced with a toast
// that can undo it; while the upload sheet is open and the application visible, the sheet gets the result to
// review instead. The upload sheet starts imports and watches `running`, `stage` and `failed`. Main thread only.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "timetable/import/import_job_record.h"
#include "timetable/import/timetable_importer.h"
#include "timetable/timetable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class EventsState;
class LocalLanguageModel;
class TimetableStore;

class TimetableImportCenter : public QObject
{
    Q_OBJECT
public:
    using Kind = TimetableImporter::Kind;
    using Pending = TimetableImportPending;
    enum class Stage { reading, organizing };
    // Receives a finished result in place of its application: the upload sheet, while it is open.
    using ReviewHandler = std::function<void(Kind, const TimetableImporter::Result &, const Pending &)>;

    // Where the job's work goes. Empty members take the process's own: the shared stores, the system's recogniser
    // and on-device model, and an application that counts as visible.
    struct Services {
        std::function<bool()> isAppVisible;
        std::optional<TimetableImporter::Recognition> recognition;
        std::shared_ptr<LocalLanguageModel> model;
        TimetableStore *timetables = nullptr;
        EventsState *events = nullptr;
    };

    // An interrupted job is tried again this long after, if the application can be seen then.
    static constexpr Milliseconds kRetryDelay = std::chrono::seconds(20);
    // A saved job older than this is dropped instead of resumed.
    static constexpr double kJobLifetimeSeconds = 86400;
    // Typed text is cut to this many characters before it is saved.
    static constexpr qsizetype kTypedTextLimit = 20000;
    static constexpr double kToastSeconds = 6;
    // The notification of a finished or failed import; a later one replaces an earlier one.
    static constexpr auto kNotificationIdentifier = "timetable-import";

    // Made on first use, with the saved job read from disk; it never starts that job by itself.
    static TimetableImportCenter &shared();
    explicit TimetableImportCenter(QObject *parent = nullptr);
    explicit TimetableImportCenter(Services services, QObject *parent = nullptr);
    ~TimetableImportCenter() override;

    // The app shell hands in whether the application can be seen.
    void setAppVisibility(std::function<bool()> isAppVisible) { m_services.isAppVisible = std::move(isAppVisible); }

    const std::optional<Kind> &running() const { return m_running; }
    Stage stage() const { return m_stage; }
    // The failure message of the last import of each kind.
    const QHash<Kind, QString> &failed() const { return m_failed; }
    const std::optional<Pending> &pending() const { return m_pending; }
    bool hasTask() const { return m_task.has_value(); }

    const ReviewHandler &reviewHandler() const { return m_reviewHandler; }
    void setReviewHandler(ReviewHandler handler) { m_reviewHandler = std::move(handler); }

    // An import of `kind` begins while the sheet still loads the picked photos; false when another one runs.
    bool beginLoading(Kind kind);
    void start(Kind kind, const QList<TimetableImporter::Source> &sources, Date termStart, Date termEnd,
               bool datesTouched);
    // Typed or pasted text: a calendar file when it begins with "BEGIN:VCALENDAR", else text to organise.
    void startText(Kind kind, const QString &text, Date termStart, Date termEnd, bool datesTouched);
    // Ends an import begun with beginLoading() that never got sources.
    void fail(Kind kind, const std::optional<QString> &message);
    // Takes away the failure message of a kind, as manual entry of that kind does.
    void clearFailure(Kind kind) { setFailed(kind, std::nullopt); }
    // Stops the running task's work from having any effect; the sheet's cancel does this, then discard().
    void cancelTask();
    // Drops the job and its files. The task is not cancelled.
    void discard();
    // Drops the job of a user whose local data is being wiped; a job without a user stays.
    void discardPending(const QString &userID);
    // Takes the saved job up again when it belongs to the signed-in account and is younger than a day.
    void resumePending();

    // The timetable a class result makes of the account's current one; changes nothing.
    Timetable buildTimetable(const TimetableImporter::Result &result, const Pending &job) const;
    // Adds the exams as the user's own events, skipping empty titles and an existing event of the same title on
    // the same day; the ids of the events added, in order.
    QList<QUuid> addExamEvents(const QList<TimetableImporter::ExamItem> &exams, Kind kind);
    void undoTimetable(const std::optional<Timetable> &previous);
    void undoExams(const QList<QUuid> &ids);

Q_SIGNALS:
    void runningChanged();
    void stageChanged();
    void failedChanged();

private:
    // The task that runs the current job; a body whose generation is not this one's leaves everything alone.
    struct Task {
        quint64 generation = 0;
        CancelToken token;
    };

    bool isAppVisible() const;
    TimetableStore &timetables() const;
    EventsState &events() const;
    TimetableImporter::Recognition recognition() const;
    std::shared_ptr<LocalLanguageModel> model() const;
    bool isCurrent(quint64 generation) const { return m_task && m_task->generation == generation; }

    void setRunning(const std::optional<Kind> &kind);
    void setStage(Stage stage);
    void setFailed(Kind kind, const std::optional<QString> &message);

    Pending newJob(Kind kind, Date termStart, Date termEnd, bool datesTouched) const;
    void run(const Pending &job);
    void save() const;
    static QCoro::Task<> body(QPointer<TimetableImportCenter> self, quint64 generation);
    void rememberJob(quint64 generation, const std::optional<QString> &jobID);
    void handleFailure(const TimetableImporter::Failure &failure, Kind kind);
    void interrupted();
    void retryLater();
    static QCoro::Task<> retry(QPointer<TimetableImportCenter> self, CancelToken lifetime);
    void notifyInBackground(const QString &title, const QString &body) const;
    void finish(const TimetableImporter::Result &result, const Pending &job);
    // The toast with its undo, and the notification while the application is in the background.
    void announce(const QString &toast, std::function<void()> undo, const QString &title, const QString &body) const;

    Services m_services;
    std::optional<Kind> m_running;
    Stage m_stage = Stage::reading;
    QHash<Kind, QString> m_failed;
    ReviewHandler m_reviewHandler;
    std::optional<Pending> m_pending;
    std::optional<Task> m_task;
    quint64 m_generation = 0;
    // Cancelled when the centre goes, so waiting retries end.
    CancelToken m_lifetime;
};

} // namespace pelko
