#pragma once
// Review generation: the maker's server turns the summaries of chosen lectures into a review set. The generator
// submits a job, polls it every 2 seconds for at most 360 seconds, and stores the result through the review store.
// Views follow the work only through running() and errors(), keyed by set id; a view that starts a generation
// keeps no handle, so the generation goes on when the view closes. Accepted jobs are remembered in the user
// defaults for an hour, so that asking again with the same inputs follows the job the server is already working
// on, also after a relaunch. Practice questions for a set are made by jobs of their own, polled for at most 240
// seconds; practice jobs that still run on the server (started on another device, or before a relaunch) are
// learned on request and followed into the set they were made for. Free answers are graded in one request.
// Main thread only.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "core/date.h"
#include "review/practice_grade.h"
#include "review/review_bounds.h"
#include "review/review_set.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <expected>
#include <functional>
#include <optional>

namespace pelko {

class CourseCategory;
class LibraryStore;
class MeetingProject;
class ReviewStore;
class Settings;
struct MeetingSummary;

// One of the user's jobs that the server reports as still running.
struct ReviewRunningJob {
    QString id;
    // What the job makes; only "practice" jobs are acted on, the others are only listed.
    std::optional<QString> kind;
    // The recordings' UUID texts the job was made from; absent counts as none.
    std::optional<QStringList> recordingIDs;
    // Kept as received and only compared.
    std::optional<QString> startedAt;

    // An object with an "id" text; "kind" and "started_at" texts and "recording_ids" texts may be absent or null.
    static std::optional<ReviewRunningJob> fromJson(const QJsonValue &value);
    // The "jobs" of a running-jobs reply. Read whole: a body that is not such an object, or one job that does not
    // read, gives no jobs at all, like a missing or null "jobs".
    static QList<ReviewRunningJob> listFromReply(const QByteArray &body);
    // Whether the job was made from exactly the set's recordings; letter case, order and repeats do not count.
    bool matches(const ReviewSet &set) const;
    bool isPractice() const;
    bool operator==(const ReviewRunningJob &) const = default;
};

class ReviewGenerator : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kPendingJobsKey = "review.pendingJobs";
    static constexpr double kPendingJobLifetime = 3600; // seconds
    static constexpr double kJobTimeLimit = 360;        // seconds
    static constexpr double kPracticeTimeLimit = 240;   // seconds
    static constexpr qsizetype kTitleLimit = 200;       // user-perceived characters of a source's title
    static constexpr qsizetype kCategoryLimit = 120;    // and of its course name
    // What one reply of the server may bring. A real set holds tens of cards and questions in some tens of
    // kilobytes; these stand far above that, so that only a faulty or hostile server meets them. A reply past them
    // is refused whole, with its own text, rather than parsed, stored, saved and laid out: a body over the byte
    // limit is cut off as it arrives and never parsed.
    static constexpr qint64 kReplyByteLimit = review_bounds::kByteLimit;
    static constexpr qsizetype kResultItemLimit = review_bounds::kItemLimit;  // cards, questions, practice, cram
    static constexpr qsizetype kNestedItemLimit = review_bounds::kNestedItemLimit;  // lists inside one item

    // The error of every review call to the maker's server.
    struct GenError {
        enum class Kind { message, offline };
        Kind kind = Kind::message;
        // The ready text of a message, in the app language of the moment it was made.
        QString text;

        static GenError message(const QString &text) { return {Kind::message, text}; }
        static GenError offline() { return {Kind::offline, {}}; }
        // The text shown for it: the message's own, or the offline text.
        QString description() const;
        bool operator==(const GenError &) const = default;
    };

    // The reply body; nothing when a request other than a POST was answered 202 (the job has no result yet).
    using SendResult = AsyncResult<std::optional<QByteArray>, GenError>;
    // The body of a 200 reply, else nothing; only a failed transfer is an error.
    using FetchResult = AsyncResult<std::optional<QByteArray>, QNetworkReply::NetworkError>;

    // One lecture of a job. The recording is read while the job's request is built and not after.
    struct Source {
        const MeetingProject *project = nullptr;
        // The name of the recording's course.
        std::optional<QString> category;
        // The chapter titles the set is limited to; empty means the whole lecture.
        QStringList chapters;
    };

    // An accepted job whose result has not been settled.
    struct PendingJob {
        QString id;
        // SHA-256 of the job signature text, 64 lower-case hexadecimal digits.
        QString signature;
        Date at;
        bool operator==(const PendingJob &) const = default;
    };

    // Why a job's reply gave no result: not of the expected shape, or past the limits above.
    enum class ResultFault { unreadable, tooLarge };

    // A finished review set job as the server answers it: the body must be an object whose "cards" and
    // "questions" are arrays of objects; "language" (text), "practice" and "cram" (arrays of objects) may be absent
    // or null. The items themselves read leniently. A body past the byte limit, a list past the item limit, or a
    // list inside an item past the nested limit is too large, and no item is read.
    struct Result {
        std::optional<QString> language;
        QList<ReviewCard> cards;
        QList<ReviewQuestion> questions;
        std::optional<QList<ReviewPracticeItem>> practice;
        std::optional<QList<ReviewCramSection>> cram;

        static std::expected<Result, ResultFault> fromJson(const QByteArray &body);
    };
    // Replies of finished jobs being read on a worker whose result has not yet come back to the main thread (for
    // tests that move a clock only while nothing else is under way).
    static int readsUnderWay() { return s_readsUnderWay; }
    // A finished practice job: an object whose optional "practice" holds the items; absent or null is none. Bound
    // like a set job's result.
    static std::expected<QList<ReviewPracticeItem>, ResultFault> practiceResult(const QByteArray &body);

    // The Markdown meeting minutes of a recording's AI summary; the app hands in the processing pipeline's.
    using MinutesRenderer = std::function<QString(const MeetingProject &, const MeetingSummary &)>;

    // Accepted jobs are read from `settings` now; records an hour old or older are forgotten.
    ReviewGenerator(Settings &settings, ReviewStore &store, MinutesRenderer minutes, QObject *parent = nullptr);
    ~ReviewGenerator() override;

    // --- Requests to the maker's server ---
    // Sends `method path` with the session token read now and the identification headers, `body` as JSON, and
    // maps the reply: 200 and 201 give the body, 202 the body for a POST and nothing otherwise; every refusal
    // becomes a message with its text and every failed transfer `offline`. Signed out, nothing is sent. A body
    // past kReplyByteLimit is cut off as it arrives and fails with tooLargeText().
    static QCoro::Task<SendResult> send(QString method, QString path, std::optional<QJsonObject> body = {});
    // A quiet GET for lists: the body of a 200 reply, else nothing (signed out, nothing is sent); only a failed
    // transfer comes back as its error. A body past kReplyByteLimit is cut off and gives nothing.
    static QCoro::Task<FetchResult> fetchIfOK(QString method, QString path);
    // The code of the current app language, sent when a job is given no language.
    static QString appLanguageCode();
    // "Couldn’t make the review. Please try again later." in the app language of the moment.
    static QString genericText();
    // The text of a reply past the limits.
    static QString tooLargeText();
    // The poll path of a job; nothing for an id that would leave its one path segment (empty, "." or "..", or
    // with such a part between slashes), which then is never sent anywhere.
    static std::optional<QString> jobPath(const QString &jobID);

    // --- Sources, identifiers, signatures ---
    // The source's element of a request's "sources".
    QJsonObject sourcePayload(const Source &source) const;
    // The recording's chapter titles for picking: the titles of its AI summary's sections that are not blank
    // (spaces and tabs), as stored.
    static QStringList chapterTitles(const MeetingProject &project);
    static QStringList chapterTitles(const MeetingSummary &summary);
    // The items that have a question, each with a new id numbered by its place in `items`.
    static QList<ReviewPracticeItem> renumberPractice(const QList<ReviewPracticeItem> &items);
    // Account, language, "r" or "n", then per source its recording's UUID text followed by its chapters joined
    // with ",", all joined with "|".
    static QString jobSignatureText(const std::optional<QString> &accountID, const QString &language,
                                    bool regenerate, const QList<Source> &sources);
    static QString jobSignature(const QString &signatureText);

    // --- Review set jobs ---
    // Makes the set `setID`, or makes it again when `regenerate`. Returns when the generation ended (stored,
    // failed or dropped), or at once when the set is being made already or there are no sources. Cancelling
    // `cancel` ends it at its next wait with the generic text.
    QCoro::Task<> generate(QUuid setID, QString title, QString kind, QList<Source> sources,
                           std::optional<QString> categoryID, bool regenerate, std::optional<QString> language,
                           CancelToken cancel = {});
    // Makes the set again from its recordings that are still in the library outside the bin, with their course
    // names from `categories`; returns at once. Without any such recording the set gets the deleted-recordings
    // text and nothing is sent.
    void regenerate(const ReviewSet &set, LibraryStore &library, const QList<CourseCategory *> &categories);

    // --- Observed ---
    const QHash<QUuid, Date> &running() const { return m_running; }
    const QHash<QUuid, QString> &errors() const { return m_errors; }
    bool isGenerating(const QUuid &setID) const { return m_running.contains(setID); }
    // A whole new value notifies only when it differs.
    void setRunning(const QHash<QUuid, Date> &running);
    void setErrors(const QHash<QUuid, QString> &errors);
    // Ends the set's running mark; notifies in any case, like every change of one entry.
    void endRunning(const QUuid &setID);

    const QHash<QUuid, PendingJob> &pendingJobs() const { return m_pendingJobs; }

    // --- Practice questions ---
    // Makes practice questions for the set from its recordings that are still in the library outside the bin,
    // with their course names from `categories`, and puts them in place of the set's earlier ones; returns at
    // once. Nothing happens while the set's own practice generation runs; without any such recording the set
    // gets the deleted-recordings text and nothing is sent.
    void generatePractice(const ReviewSet &set, LibraryStore &library, const QList<CourseCategory *> &categories);
    // Polls the practice job every 2 seconds for at most 240, going on while offline: its items that have a
    // question, numbered anew (possibly none), or the failure.
    QCoro::Task<AsyncResult<QList<ReviewPracticeItem>, GenError>> pollPracticeJob(QString jobID);
    // Ends the set's own practice running mark; notifies in any case.
    void clearPracticeRunning(const QUuid &setID);
    // Asks the server for the user's running jobs and follows each new practice job into the first set, in store
    // order, made from the same recordings. A failed request or a refusal keeps the list; it never fails.
    QCoro::Task<> fetchRunningJobs();
    // Whether practice questions are being made for the set: by this process, or by a server job followed or not.
    bool isPracticeRunning(const ReviewSet &set) const;
    // Grades the user's answer to the item in one request; `language` empty means the app language. The request's
    // failure comes back unchanged.
    static QCoro::Task<AsyncResult<PracticeGrade, GenError>> grade(ReviewPracticeItem item, QString response,
                                                                   QString language);

    // --- Observed: practice ---
    const QHash<QUuid, Date> &practiceRunning() const { return m_practiceRunning; }
    const QHash<QUuid, QString> &practiceErrors() const { return m_practiceErrors; }
    // A whole new value notifies only when it differs.
    void setPracticeRunning(const QHash<QUuid, Date> &running);
    void setPracticeErrors(const QHash<QUuid, QString> &errors);
    // The last list the server gave, less the jobs whose following ended.
    const QList<ReviewRunningJob> &serverJobs() const { return m_serverJobs; }
    // The practice jobs this process submitted and polls, and the server jobs it follows.
    const QSet<QString> &localJobIDs() const { return m_localJobIDs; }
    const QSet<QString> &followedJobIDs() const { return m_followedJobIDs; }

Q_SIGNALS:
    void runningChanged();
    void errorsChanged();
    void practiceRunningChanged();
    void practiceErrorsChanged();
    void serverJobsChanged();

private:
    void setError(const QUuid &setID, const QString &text);
    void fail(const QUuid &setID, const GenError &error);
    void loadPendingJobs();
    void savePendingJobs();
    // Sets the set's pending record (none removes it) and saves the pending jobs.
    void storePendingJob(const QUuid &setID, const std::optional<PendingJob> &job);
    // Submits the job; the job id, or the failure. A reply without a usable id fails with `unreadable`'s text.
    QCoro::Task<AsyncResult<QString, GenError>> submit(QJsonObject body, QString (*unreadable)());
    // What polling a job came to; `settled` when the server answered with a result or a refusal.
    struct Polled {
        std::expected<QByteArray, GenError> value;
        bool settled = false;
    };
    // Polls the job's `path` every 2 seconds, the first time 2 seconds from now, until a result or a refusal
    // arrives or `limit` seconds have passed (then `tooLong`'s text); a failed transfer only goes on polling.
    QCoro::Task<Polled> pollJob(QString path, double limit, QString (*tooLong)(), CancelToken cancel);
    // Polls until the result arrives: its body, or the failure. The pending record goes when a result or a
    // refusal arrives.
    QCoro::Task<AsyncResult<QByteArray, GenError>> follow(QUuid setID, QString jobID, CancelToken cancel);
    // The set's recordings that are in the library outside the bin, in the set's order, with their course names
    // and the set's chapters for them.
    static QList<Source> liveSources(const ReviewSet &set, LibraryStore &library,
                                     const QList<CourseCategory *> &categories);
    static QString deletedRecordingsText();
    // Whether the store still belongs to the account that started a piece of work.
    bool storeBelongsTo(const std::optional<QString> &accountID) const;

    QCoro::Task<> runPracticeJob(ReviewSet set, QList<Source> sources, std::optional<QString> accountID);
    void failPractice(const QUuid &setID, const QString &text);
    QCoro::Task<> followPracticeJob(ReviewRunningJob job, ReviewSet set, std::optional<QString> accountID);
    void endFollowing(const QString &jobID);
    // Steps after the result arrived and was read (its items numbered); a failure text, or nothing when the set was
    // stored or the result dropped.
    std::optional<GenError> settleResult(const QUuid &setID, std::expected<Result, ResultFault> result,
                                         const ReviewSet &made, const std::optional<QString> &accountID,
                                         bool regenerate);

    // Reads from their start until their result is back on the main thread (main thread only).
    static inline int s_readsUnderWay = 0;

    Settings &m_settings;
    QPointer<ReviewStore> m_store;
    MinutesRenderer m_minutes;
    QHash<QUuid, Date> m_running;
    QHash<QUuid, QString> m_errors;
    QHash<QUuid, PendingJob> m_pendingJobs;
    QHash<QUuid, Date> m_practiceRunning;
    QHash<QUuid, QString> m_practiceErrors;
    QSet<QString> m_localJobIDs;
    QList<ReviewRunningJob> m_serverJobs;
    QSet<QString> m_followedJobIDs;
};

} // namespace pelko
