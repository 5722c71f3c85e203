// Practice questions: this process's own practice jobs, the practice jobs still running on the server that are
// followed into their sets, and the grading of free answers.
#include "ai/review_generator.h"

#include "core/assign_changed.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "review/review_store.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtConcurrentRun>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_generator_practice_detail {

QString practiceGenericText()
{
    return bilingualText(u"没能出题，请稍后再试。"_s, u"Couldn’t make the questions. Please try again later."_s);
}

QString practiceTooLongText()
{
    return bilingualText(u"出题时间太长了，请稍后再试。"_s, u"This is taking too long. Please try again later."_s);
}

// A missing key reads as undefined and an explicit JSON null as null; both count as not given.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// An optional text of a running job: absent or null is none, a text is kept, anything else does not read.
bool readOptionalText(const QJsonValue &value, std::optional<QString> &out)
{
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// The set drops order, case and repeats, so ["a1", "B2", "b2"] and ["B2", "A1"] come out equal.
QSet<QString> upperCased(const QStringList &ids)
{
    QSet<QString> set;
    for (const QString &id : ids)
        set.insert(id.toUpper());
    return set;
}

} // namespace review_generator_practice_detail

// Only the id is required. An optional field that is present with the wrong type rejects the whole
// job instead of being dropped.
std::optional<ReviewRunningJob> ReviewRunningJob::fromJson(const QJsonValue &value)
{
    namespace detail = review_generator_practice_detail;
    // For anything but an object this gives an empty one, so the lookup of the id is harmless
    // before the type check below.
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(u"id"_s);
    if (!value.isObject() || !id.isString())
        return std::nullopt;
    ReviewRunningJob job{id.toString(), std::nullopt, std::nullopt, std::nullopt};
    if (!detail::readOptionalText(object.value(u"kind"_s), job.kind)
        || !detail::readOptionalText(object.value(u"started_at"_s), job.startedAt))
        return std::nullopt;
    // An absent list stays nullopt, while an empty array becomes an empty list; matches() treats
    // the two alike.
    const QJsonValue recordings = object.value(u"recording_ids"_s);
    if (!detail::isAbsent(recordings)) {
        QStringList ids;
        if (!recordings.isArray())
            return std::nullopt;
        for (const QJsonValue element : recordings.toArray()) {
            if (!element.isString())
                return std::nullopt;
            ids.append(element.toString());
        }
        job.recordingIDs = ids;
    }
    return job;
}

// All or nothing: one entry that does not read empties the whole list, so a caller cannot tell
// such a reply from one without jobs.
QList<ReviewRunningJob> ReviewRunningJob::listFromReply(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue jobs = document.object().value(u"jobs"_s);
    if (!document.isObject() || !jobs.isArray())
        return {};
    QList<ReviewRunningJob> list;
    for (const QJsonValue element : jobs.toArray()) {
        std::optional<ReviewRunningJob> job = fromJson(element);
        if (!job)
            return {};
        list.append(std::move(*job));
    }
    return list;
}

// The recordings must be equal as sets; an overlap is not enough. A job for A and B does not match
// a set of A, B and C, and a job without recordings matches only a set without recordings.
bool ReviewRunningJob::matches(const ReviewSet &set) const
{
    namespace detail = review_generator_practice_detail;
    return detail::upperCased(recordingIDs.value_or(QStringList())) == detail::upperCased(set.recordingIDs);
}

// A job without a kind compares unequal here, so it is not practice.
bool ReviewRunningJob::isPractice() const
{
    return kind == u"practice"_s;
}

void ReviewGenerator::setPracticeRunning(const QHash<QUuid, Date> &running)
{
    assignChanged(this, m_practiceRunning, running, &ReviewGenerator::practiceRunningChanged);
}

void ReviewGenerator::setPracticeErrors(const QHash<QUuid, QString> &errors)
{
    assignChanged(this, m_practiceErrors, errors, &ReviewGenerator::practiceErrorsChanged);
}

void ReviewGenerator::clearPracticeRunning(const QUuid &setID)
{
    m_practiceRunning.remove(setID);
    Q_EMIT practiceRunningChanged();
}

// The error is stored and announced before the running mark goes, so whoever reacts to the end of
// the run already finds its reason.
void ReviewGenerator::failPractice(const QUuid &setID, const QString &text)
{
    // The text of the moment of failure; it does not follow a later language switch.
    m_practiceErrors.insert(setID, text);
    Q_EMIT practiceErrorsChanged();
    clearPracticeRunning(setID);
}

void ReviewGenerator::generatePractice(const ReviewSet &set, LibraryStore &library,
                                       const QList<CourseCategory *> &categories)
{
    // The check and the mark happen in one step on the main thread, so a set never has two own generations.
    if (m_practiceRunning.contains(set.id))
        return;
    // With no source left the call ends here with an error and without a running mark, so nothing
    // has to be cleared later.
    const QList<Source> sources = liveSources(set, library, categories);
    if (sources.isEmpty()) {
        m_practiceErrors.insert(set.id, deletedRecordingsText());
        Q_EMIT practiceErrorsChanged();
        return;
    }
    // The account is noted now and compared once the job is done, because the user may have
    // switched accounts during the waits.
    const std::optional<QString> accountID = m_store ? m_store->userID() : std::nullopt;
    m_practiceRunning.insert(set.id, Clock::shared().now());
    Q_EMIT practiceRunningChanged();
    m_practiceErrors.remove(set.id);
    Q_EMIT practiceErrorsChanged();
    // Left to run: the job reads the recordings before its first wait.
    runDetached(runPracticeJob(set, sources, accountID));
}

// The arguments are taken by value because the coroutine outlives its caller; references could
// dangle after the first wait. Each ending reached while the generator lives removes the running
// mark, through failPractice or clearPracticeRunning; without that generatePractice would refuse
// the set from then on.
QCoro::Task<> ReviewGenerator::runPracticeJob(ReviewSet set, QList<Source> sources, std::optional<QString> accountID)
{
    namespace detail = review_generator_practice_detail;
    QJsonArray payloads;
    for (const Source &source : std::as_const(sources))
        payloads.append(sourcePayload(source));
    const QJsonObject body{{u"kind"_s, u"practice"_s},
                           {u"practice"_s, u"auto"_s},
                           {u"language"_s, set.language.isEmpty() ? appLanguageCode() : set.language},
                           {u"sources"_s, payloads}};
    // The generator can be destroyed during a wait, so this guard is made before the first one and
    // tested after each, before a member is touched.
    QPointer<ReviewGenerator> self(this);
    const AsyncResult<QString, GenError> submitted = co_await submit(body, &detail::practiceGenericText);
    if (!self)
        co_return;
    if (!submitted.value) {
        failPractice(set.id, submitted.value.error().description());
        co_return;
    }
    const QString jobID = *submitted.value;
    // While the id is listed here, fetchRunningJobs does not follow the job a second time and
    // isPracticeRunning does not count the server's entry for it.
    m_localJobIDs.insert(jobID);
    const AsyncResult<QList<ReviewPracticeItem>, GenError> polled = co_await pollPracticeJob(jobID);
    if (!self)
        co_return;
    // Removed before the outcome is looked at, so that failures release the id too.
    m_localJobIDs.remove(jobID);
    if (!polled.value) {
        failPractice(set.id, polled.value.error().description());
        co_return;
    }
    // An empty list also stands for a result that could not be read, since pollPracticeJob reports
    // only an oversized one as an error of its own.
    if (polled.value->isEmpty()) {
        failPractice(set.id, detail::practiceGenericText());
        co_return;
    }
    // Questions the user asked for replace the set's earlier ones; for another account or a deleted set they go
    // without a word.
    std::optional<ReviewSet> stored = storeBelongsTo(accountID) ? m_store->findSet(set.id) : std::nullopt;
    // The set was read from the store again after the waits, so only its questions change and
    // other edits made meanwhile survive.
    if (stored) {
        stored->practice = *polled.value;
        m_store->upsertSet(*stored);
    }
    clearPracticeRunning(set.id);
}

QCoro::Task<AsyncResult<QList<ReviewPracticeItem>, ReviewGenerator::GenError>>
ReviewGenerator::pollPracticeJob(QString jobID)
{
    namespace detail = review_generator_practice_detail;
    using Items = AsyncResult<QList<ReviewPracticeItem>, GenError>;
    // An id that cannot be one path segment, such as ".." or "a//b", fails here before any request
    // is made.
    const std::optional<QString> path = jobPath(jobID);
    if (!path)
        co_return Items{std::unexpected(GenError::message(detail::practiceGenericText()))};
    const Polled polled = co_await pollJob(*path, kPracticeTimeLimit, &detail::practiceTooLongText, {});
    if (!polled.value)
        co_return Items{std::unexpected(polled.value.error())};
    // Read and numbered on a worker, as a set job's result is: a reply near the limits takes a while.
    const QByteArray body = *polled.value;
    // The lambda holds its own copy of the body and nothing of the generator, so the worker does
    // not depend on the generator's lifetime.
    QFuture<std::expected<QList<ReviewPracticeItem>, ResultFault>> reading
        = QtConcurrent::run([body]() -> std::expected<QList<ReviewPracticeItem>, ResultFault> {
              std::expected<QList<ReviewPracticeItem>, ResultFault> read = practiceResult(body);
              if (read)
                  read = renumberPractice(*read);
              return read;
          });
    // Raised before the wait and lowered right after it, ahead of both returns, so the count stays
    // balanced whatever the result.
    ++s_readsUnderWay;
    const std::expected<QList<ReviewPracticeItem>, ResultFault> items = co_await reading;
    --s_readsUnderWay;
    // Other faults fall through to an empty list: runPracticeJob turns that into the general
    // failure text, followPracticeJob ignores it.
    if (!items && items.error() == ResultFault::tooLarge)
        co_return Items{std::unexpected(GenError::message(tooLargeText()))};
    co_return Items{items.value_or(QList<ReviewPracticeItem>())};
}

QCoro::Task<> ReviewGenerator::fetchRunningJobs()
{
    QPointer<ReviewGenerator> self(this);
    const FetchResult reply = co_await fetchIfOK(u"GET"_s, u"/v1/review/running"_s);
    // A failed transfer, a refusal or a sign-out keeps what was known.
    if (!self || !reply.value || !reply.value->has_value())
        co_return;
    // The loop below walks this local list, not m_serverJobs, because endFollowing can replace the
    // member's contents.
    const QList<ReviewRunningJob> jobs = ReviewRunningJob::listFromReply(**reply.value);
    assignChanged(this, m_serverJobs, jobs, &ReviewGenerator::serverJobsChanged);
    for (const ReviewRunningJob &job : jobs) {
        if (!m_store)
            co_return;
        // Own jobs are already polled by runPracticeJob, and followed ones have their poller.
        if (!job.isPractice() || m_localJobIDs.contains(job.id) || m_followedJobIDs.contains(job.id))
            continue;
        const QList<ReviewSet> &sets = m_store->sets();
        // The first set with the same recordings takes the job. Without a match the job stays
        // listed unfollowed, and the next fetch tries again.
        const auto set = std::find_if(sets.cbegin(), sets.cend(), [&](const ReviewSet &s) { return job.matches(s); });
        if (set == sets.cend())
            continue;
        // Marked before the follow starts and in the same step as the check, so that two fetches that overlap
        // follow a job once.
        m_followedJobIDs.insert(job.id);
        runDetached(followPracticeJob(job, *set, m_store->userID()));
    }
}

// Unlike an own run, a failure here leaves no error text, as the user did not start this job from
// here.
QCoro::Task<> ReviewGenerator::followPracticeJob(ReviewRunningJob job, ReviewSet set,
                                                 std::optional<QString> accountID)
{
    QPointer<ReviewGenerator> self(this);
    const AsyncResult<QList<ReviewPracticeItem>, GenError> polled = co_await pollPracticeJob(job.id);
    if (!self)
        co_return;
    // A job started elsewhere never overwrites questions the set has: only an empty set takes its items.
    std::optional<ReviewSet> stored = polled.value && !polled.value->isEmpty() && storeBelongsTo(accountID)
                                          ? m_store->findSet(set.id)
                                          : std::nullopt;
    // Questions that were never made and an empty list count alike. The test uses the set as
    // stored now, so questions that arrived during the wait are kept.
    if (stored && stored->practice.value_or(QList<ReviewPracticeItem>()).isEmpty()) {
        stored->practice = *polled.value;
        m_store->upsertSet(*stored);
    }
    // Reached after failures as well; otherwise the job would stay marked as followed and its set
    // would go on showing as running.
    endFollowing(job.id);
}

// The list is changed in a copy, so that assignChanged still has the old value to compare with.
// Once the id is released, a later fetch that still lists the job can follow it again.
void ReviewGenerator::endFollowing(const QString &jobID)
{
    m_followedJobIDs.remove(jobID);
    QList<ReviewRunningJob> jobs = m_serverJobs;
    jobs.removeIf([&](const ReviewRunningJob &job) { return job.id == jobID; });
    assignChanged(this, m_serverJobs, jobs, &ReviewGenerator::serverJobsChanged);
}

// Own runs are found by set id, server jobs by recordings, so two sets with the same recordings
// both show as running for one server job. Own jobs are left out of the second search because the
// first already covers them.
bool ReviewGenerator::isPracticeRunning(const ReviewSet &set) const
{
    if (m_practiceRunning.contains(set.id))
        return true;
    return std::any_of(m_serverJobs.cbegin(), m_serverJobs.cend(), [&](const ReviewRunningJob &job) {
        return job.isPractice() && !m_localJobIDs.contains(job.id) && job.matches(set);
    });
}

// Nothing is stored in the generator; the grade or the error goes only to the caller.
QCoro::Task<AsyncResult<PracticeGrade, ReviewGenerator::GenError>>
ReviewGenerator::grade(ReviewPracticeItem item, QString response, QString language)
{
    using Graded = AsyncResult<PracticeGrade, GenError>;
    const QJsonObject body{{u"question"_s, item.question},
                           {u"answer"_s, item.answer},
                           {u"points"_s, QJsonArray::fromStringList(item.points)},
                           {u"response"_s, response},
                           {u"language"_s, language.isEmpty() ? appLanguageCode() : language}};
    // Refusals with a text of their own pass through: a 429 naming "grade_limit_reached" keeps its
    // message, while a 500 brings the general review text, which is swapped below.
    const SendResult reply = co_await send(u"POST"_s, u"/v1/review/grade"_s, body);
    const GenError couldNotGrade =
        GenError::message(bilingualText(u"没能批改，请稍后再试。"_s, u"Couldn’t grade it. Please try again later."_s));
    // A refusal without a reason of its own says what failed: the grading, not the making of a review.
    if (!reply.value && reply.value.error() == GenError::message(genericText()))
        co_return Graded{std::unexpected(couldNotGrade)};
    if (!reply.value)
        co_return Graded{std::unexpected(reply.value.error())};
    // For a POST, send() returns a body with each success, so this mainly guards the double
    // dereference below.
    if (!reply.value->has_value())
        co_return Graded{std::unexpected(couldNotGrade)};
    co_return Graded{PracticeGrade::fromReply(**reply.value, response)};
}

} // namespace pelko
