// Review set jobs: the start and its running mark, reusing or submitting a job, following it to its result, and
// turning the result into the stored set; the accepted jobs kept in the user defaults.
#include "ai/review_generator.h"

#include "core/assign_changed.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/internet_date.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_item_id.h"
#include "review/review_store.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtConcurrentRun>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_generator_detail {

// Reads one stored record, whose shape savePendingJobs writes: "id", "signature" and "at". A
// record lacking one of them gives nothing rather than a half-filled job.
std::optional<ReviewGenerator::PendingJob> readPendingJob(const QJsonValue &value)
{
    // For a value that is no object, toObject() gives an empty object, so the three lookups may
    // come before the isObject() test.
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue signature = object.value(u"signature"_s);
    const std::optional<Date> at = readStoredDate(object.value(u"at"_s));
    // An id that could not be polled safely counts as a record that does not read.
    if (!value.isObject() || !id.isString() || !ReviewGenerator::jobPath(id.toString()) || !signature.isString()
        || !at)
        return std::nullopt;
    return ReviewGenerator::PendingJob{id.toString(), signature.toString(), *at};
}

QString tooLongText()
{
    return bilingualText(u"生成时间太长了，请稍后再试。"_s, u"This is taking too long. Please try again later."_s);
}

// Gives the items new ids by their place, counting from 1: the first card is numbered 1 under "c",
// the first question 1 under "q". A template, because cards and questions are separate types that
// share only the `id` field used here.
template<typename Item>
void renumber(QList<Item> &items, const QString &prefix)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].id = newReviewItemID(prefix, i + 1);
}

// A job's reply read into its items, numbered as the set keeps them. Touches nothing but the body: it runs on a
// worker.
QFuture<std::expected<ReviewGenerator::Result, ReviewGenerator::ResultFault>> readResult(QByteArray body)
{
    // The body moves into the lambda, so the worker owns its bytes and needs neither the generator
    // nor the waiting coroutine to stay alive.
    return QtConcurrent::run([body = std::move(body)] {
        std::expected<ReviewGenerator::Result, ReviewGenerator::ResultFault> result
            = ReviewGenerator::Result::fromJson(body);
        if (result) {
            renumber(result->cards, u"c"_s);
            renumber(result->questions, u"q"_s);
            // Practice items go through renumberPractice instead of renumber, because that one
            // also leaves out items without a question.
            if (result->practice)
                result->practice = ReviewGenerator::renumberPractice(*result->practice);
        }
        return result;
    });
}

} // namespace review_generator_detail

// The settings are held by reference and must outlive the generator. The store is held by a
// QPointer that turns null when the store is destroyed, which is why later steps test m_store
// before using it.
ReviewGenerator::ReviewGenerator(Settings &settings, ReviewStore &store, MinutesRenderer minutes, QObject *parent)
    : QObject(parent), m_settings(settings), m_store(&store), m_minutes(std::move(minutes))
{
    loadPendingJobs();
}

ReviewGenerator::~ReviewGenerator() = default;

void ReviewGenerator::setRunning(const QHash<QUuid, Date> &running)
{
    assignChanged(this, m_running, running, &ReviewGenerator::runningChanged);
}

void ReviewGenerator::setErrors(const QHash<QUuid, QString> &errors)
{
    assignChanged(this, m_errors, errors, &ReviewGenerator::errorsChanged);
}

void ReviewGenerator::endRunning(const QUuid &setID)
{
    m_running.remove(setID);
    Q_EMIT runningChanged();
}

void ReviewGenerator::setError(const QUuid &setID, const QString &text)
{
    m_errors.insert(setID, text);
    Q_EMIT errorsChanged();
}

// The error is set before the running mark goes, so a view that reacts to runningChanged already
// finds the reason in errors().
void ReviewGenerator::fail(const QUuid &setID, const GenError &error)
{
    // The text of the moment of failure; it does not follow a later language switch.
    setError(setID, error.description());
    endRunning(setID);
}

// Runs one generation from mark to stored set: submit or pick up a job, follow it, read the reply
// on a worker, settle it. The parameters are taken by value because the coroutine outlives its
// caller's variables. Once the mark is set, each way out must end it through fail or endRunning,
// except when the generator itself is gone.
QCoro::Task<> ReviewGenerator::generate(QUuid setID, QString title, QString kind, QList<Source> sources,
                                        std::optional<QString> categoryID, bool regenerate,
                                        std::optional<QString> language, CancelToken cancel)
{
    // The check and the mark happen before anything is awaited, so one set is never made twice at once.
    if (m_running.contains(setID) || sources.isEmpty())
        co_return;
    m_running.insert(setID, Clock::shared().now());
    Q_EMIT runningChanged();
    m_errors.remove(setID);
    Q_EMIT errorsChanged();

    // The account is noted before the first wait. settleResult compares it with the store's
    // account at the end, so a switch of user in between drops the result.
    const std::optional<QString> accountID = m_store ? m_store->userID() : std::nullopt;
    const QString code = language && !language->isEmpty() ? *language : appLanguageCode();

    // Everything read from the recordings is read now; they are not touched after the first wait.
    QJsonArray payloads;
    // Filled now with what is known before the server answers; settleResult later copies it and
    // adds the cards, questions and other content.
    ReviewSet made;
    made.id = setID;
    made.title = title;
    made.kind = kind;
    made.categoryID = categoryID;
    made.language = code;
    for (const Source &source : std::as_const(sources)) {
        payloads.append(sourcePayload(source));
        const QString recordingID = uuidText(source.project->id());
        made.recordingIDs.append(recordingID);
        // Chapters are kept only for a limited lecture, so a missing entry stands for the whole
        // one. If a recording occurs twice, its first non-empty chapter list stays.
        if (!source.chapters.isEmpty() && !made.chapters.contains(recordingID))
            made.chapters.insert(recordingID, source.chapters);
    }
    QJsonObject body{{u"language"_s, code}, {u"auto"_s, true}, {u"cram"_s, true}, {u"sources"_s, payloads}};
    if (regenerate)
        body.insert(u"regenerate"_s, true);
    // The signature covers account, language, the regenerate flag, recordings and chapters. A
    // change in one of them, such as regenerating a set whose first job is still pending,
    // therefore submits a new job instead of following the old one.
    const QString signature = jobSignature(jobSignatureText(accountID, code, regenerate, sources));

    // The generator can be destroyed during a wait, so `self` is tested after each co_await before
    // a member is touched.
    QPointer<ReviewGenerator> self(this);
    QString jobID;
    const auto pending = m_pendingJobs.constFind(setID);
    // A job is picked up only with the same signature and while younger than an hour: at 3599
    // seconds it is followed again, at 3600 a new one is submitted. The record keeps its first
    // time when picked up, so the hour runs from acceptance.
    if (pending != m_pendingJobs.cend() && pending->signature == signature
        && Clock::shared().now().timeIntervalSince(pending->at) < kPendingJobLifetime) {
        jobID = pending->id;
    } else {
        const AsyncResult<QString, GenError> submitted = co_await submit(body, &ReviewGenerator::genericText);
        if (!self)
            co_return;
        if (!submitted.value) {
            fail(setID, submitted.value.error());
            co_return;
        }
        jobID = *submitted.value;
        // Saved before the polling starts, so that a relaunch or a repeated request during the
        // wait finds the job.
        storePendingJob(setID, PendingJob{jobID, signature, Clock::shared().now()});
    }

    // The token first takes effect here. A cancel during the submission leaves the accepted job on
    // record, and the same request can pick it up within the hour.
    const AsyncResult<QByteArray, GenError> followed = co_await follow(setID, jobID, cancel);
    if (!self)
        co_return;
    if (!followed.value) {
        fail(setID, followed.value.error());
        co_return;
    }
    // Read on a worker: a reply near the limits takes a good part of a second to parse and number, which the window
    // spends answering instead.
    QFuture<std::expected<Result, ResultFault>> reading = review_generator_detail::readResult(*followed.value);
    ++s_readsUnderWay;
    std::expected<Result, ResultFault> result = co_await reading;
    // Counted down before the `self` test. The counter is static, so this works without the
    // generator, and returning first would leave the count too high for good.
    --s_readsUnderWay;
    if (!self)
        co_return;
    // No error means either stored or silently dropped; in both cases only the running mark has to
    // go.
    if (const std::optional<GenError> error = settleResult(setID, std::move(result), made, accountID, regenerate))
        fail(setID, *error);
    else
        endRunning(setID);
}

// Uses no member after its wait, only static functions and its own parameters, so it needs no
// QPointer test. `unreadable` is a function rather than a text, so the message is made in the
// language of the moment of failure.
QCoro::Task<AsyncResult<QString, ReviewGenerator::GenError>> ReviewGenerator::submit(QJsonObject body,
                                                                                    QString (*unreadable)())
{
    const auto generic = [unreadable] {
        return AsyncResult<QString, GenError>{std::unexpected(GenError::message(unreadable()))};
    };
    const SendResult reply = co_await send(u"POST"_s, u"/v1/review/jobs"_s, std::move(body));
    if (!reply.value)
        co_return AsyncResult<QString, GenError>{std::unexpected(reply.value.error())};
    const QJsonDocument document = QJsonDocument::fromJson(reply.value->value_or(QByteArray()));
    const QJsonValue id = document.object().value(u"id"_s);
    // An id that jobPath refuses is turned down here, before generate can store it as a pending
    // job. An empty body ends here too, since it does not parse to an object.
    if (!document.isObject() || !id.isString() || !jobPath(id.toString()))
        co_return generic();
    co_return AsyncResult<QString, GenError>{id.toString()};
}

QCoro::Task<ReviewGenerator::Polled> ReviewGenerator::pollJob(QString path, double limit, QString (*tooLong)(),
                                                             CancelToken cancel)
{
    // Failures made here leave `settled` false: running out of time or being cancelled says
    // nothing about the job on the server. follow then keeps the pending record, and the job can
    // be picked up again.
    const auto failure = [](GenError error) { return Polled{std::unexpected(std::move(error))}; };
    QPointer<ReviewGenerator> self(this);
    // Taken once: a job followed again gets the whole time once more.
    const Milliseconds deadline = Clock::shared().monotonicNow() + std::chrono::seconds(qint64(limit));
    for (;;) {
        // The time is checked only at the start of a round. With a limit of 360, a round begun at
        // 359 seconds still sleeps its 2 seconds and sends one more request.
        if (Clock::shared().monotonicNow() >= deadline)
            co_return failure(GenError::message(tooLong()));
        const bool waited = co_await Clock::shared().sleep(std::chrono::seconds(2), cancel);
        // A wait that did not run its course was cancelled. The token is not handed to send, so a
        // request already under way finishes before a cancel is noticed.
        if (!self || !waited)
            co_return failure(GenError::message(genericText()));
        const SendResult reply = co_await send(u"GET"_s, path);
        if (!self)
            co_return failure(GenError::message(genericText()));
        // A success without a body is the 202 answer: the job is still being worked on.
        if (reply.value && !reply.value->has_value())
            continue;
        // Being offline ends the polling only through the deadline.
        if (!reply.value && reply.value.error().kind == GenError::Kind::offline)
            continue;
        // An error other than offline is the server's refusal. It counts as settled, because
        // asking for the same job again would not help.
        if (!reply.value)
            co_return Polled{std::unexpected(reply.value.error()), true};
        co_return Polled{**reply.value, true};
    }
}

QCoro::Task<AsyncResult<QByteArray, ReviewGenerator::GenError>> ReviewGenerator::follow(QUuid setID, QString jobID,
                                                                                         CancelToken cancel)
{
    using Followed = AsyncResult<QByteArray, GenError>;
    QPointer<ReviewGenerator> self(this);
    const std::optional<QString> path = jobPath(jobID);
    if (!path)
        co_return Followed{std::unexpected(GenError::message(genericText()))};
    Polled polled = co_await pollJob(*path, kJobTimeLimit, &review_generator_detail::tooLongText, cancel);
    // A result or a refusal settles the job, whatever becomes of the result.
    if (self && polled.settled)
        storePendingJob(setID, std::nullopt);
    co_return Followed{std::move(polled.value)};
}

// Decides what becomes of a read result. Faults and empty results are reported first, even if the
// account has changed meanwhile; only a usable result can be dropped in silence. Runs without a
// wait, so the store cannot change between the account check and the save.
std::optional<ReviewGenerator::GenError> ReviewGenerator::settleResult(const QUuid &setID,
                                                                       std::expected<Result, ResultFault> result,
                                                                       const ReviewSet &made,
                                                                       const std::optional<QString> &accountID,
                                                                       bool regenerate)
{
    if (!result)
        return GenError::message(result.error() == ResultFault::tooLarge ? tooLargeText() : genericText());
    // Cards or questions alone are enough for a set; practice or cram alone are not.
    if (result->cards.isEmpty() && result->questions.isEmpty())
        return GenError::message(genericText());
    // A result belongs to the account that asked for it and to a set that still exists; otherwise it goes
    // without a word.
    if (!storeBelongsTo(accountID))
        return std::nullopt;
    const std::optional<ReviewSet> existing = m_store->findSet(setID);
    // A set deleted while it was being made again must not come back. For a first generation,
    // finding no stored set is the normal case.
    if (regenerate && !existing)
        return std::nullopt;

    ReviewSet set = made;
    set.language = result->language.value_or(made.language);
    set.cards = std::move(result->cards);
    set.questions = std::move(result->questions);
    set.createdAt = internetDateTimeText(Clock::shared().now());
    set.edited = false;
    set.translations = std::nullopt;
    set.practice = std::move(result->practice);
    set.cram = std::move(result->cram);
    set.extra = {};
    if (existing) {
        set.createdAt = existing->createdAt;
        set.extra = existing->extra;
        // The move above empties the list but leaves the optional engaged, so this test still
        // tells whether the reply carried practice. A reply without it keeps the earlier
        // questions; one with an empty list replaces them.
        if (!result->practice)
            set.practice = existing->practice;
        // An edited set keeps its title and its mark, so the title also survives the next
        // regeneration.
        if (existing->edited) {
            set.title = existing->title;
            set.edited = true;
        }
        m_store->carryOverProgress(*existing, set.questions.isEmpty() ? std::nullopt
                                                                      : std::optional(set.questions.first().id));
    }
    m_store->upsertSet(set);
    return std::nullopt;
}

// The store must have a user at all: without the middle test, two missing accounts would compare
// equal and work started signed out would count as belonging.
bool ReviewGenerator::storeBelongsTo(const std::optional<QString> &accountID) const
{
    return m_store && m_store->userID() && m_store->userID() == accountID;
}

// Skips, without an error, texts that are not UUIDs and recordings that are gone or in the bin;
// the caller has to handle an empty list. The sources hold plain pointers to the library's
// projects, so they must be used before anything is awaited.
QList<ReviewGenerator::Source> ReviewGenerator::liveSources(const ReviewSet &set, LibraryStore &library,
                                                            const QList<CourseCategory *> &categories)
{
    const QList<MeetingProject *> projects = library.fetchProjects().value_or(QList<MeetingProject *>());
    QList<Source> sources;
    for (const QString &text : set.recordingIDs) {
        const std::optional<QUuid> id = parseUuid(text);
        if (!id)
            continue;
        const auto live = std::find_if(projects.cbegin(), projects.cend(), [&](const MeetingProject *project) {
            return project->id() == *id && !project->deletedAt();
        });
        if (live == projects.cend())
            continue;
        // The chapters are looked up under uuidText of the parsed id, the form generate uses for
        // the keys, not under the text as stored in the set.
        Source source{*live, std::nullopt, set.chapters.value(uuidText(*id))};
        if (const std::optional<QUuid> categoryID = (*live)->categoryID()) {
            const auto category = std::find_if(categories.cbegin(), categories.cend(),
                                               [&](const CourseCategory *c) { return c->id() == *categoryID; });
            if (category != categories.cend())
                source.category = (*category)->name();
        }
        sources.append(source);
    }
    return sources;
}

QString ReviewGenerator::deletedRecordingsText()
{
    return bilingualText(u"这个复习集用到的录音已经删除了。"_s, u"The recordings for this review set were deleted."_s);
}

void ReviewGenerator::regenerate(const ReviewSet &set, LibraryStore &library, const QList<CourseCategory *> &categories)
{
    const QList<Source> sources = liveSources(set, library, categories);
    if (sources.isEmpty()) {
        setError(set.id, deletedRecordingsText());
        return;
    }
    // Started here and left to run: the generation reads the recordings before its first wait.
    runDetached(generate(set.id, set.title, set.kind, sources, set.categoryID, true, set.language));
}

// Takes over the stored jobs as a whole or not at all. The map is cleared first and assigned only
// at the end, so each early return, also the one for a key that is no UUID, leaves it empty.
void ReviewGenerator::loadPendingJobs()
{
    m_pendingJobs.clear();
    const QJsonDocument document = QJsonDocument::fromJson(m_settings.bytesValue(QString::fromLatin1(kPendingJobsKey))
                                                               .value_or(QByteArray()));
    const std::optional<QMap<QString, PendingJob>> stored
        = readWholeMap<PendingJob>(document.object(), review_generator_detail::readPendingJob);
    if (!document.isObject() || !stored)
        return;
    const Date now = Clock::shared().now();
    QHash<QUuid, PendingJob> jobs;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const std::optional<QUuid> setID = parseUuid(it.key());
        if (!setID)
            return;
        // Older records are forgotten here; the stored value keeps them until the next save.
        if (now.timeIntervalSince(it->at) < kPendingJobLifetime)
            jobs.insert(*setID, *it);
    }
    m_pendingJobs = jobs;
}

void ReviewGenerator::savePendingJobs()
{
    const QString key = QString::fromLatin1(kPendingJobsKey);
    JsonObject object;
    for (auto it = m_pendingJobs.cbegin(); it != m_pendingJobs.cend(); ++it)
        object.insert(uuidText(it.key()), JsonObject{{u"id"_s, it->id},
                                                     {u"signature"_s, it->signature},
                                                     {u"at"_s, storedDate(it->at)}});
    // With no jobs left the key is removed rather than stored as an empty object. Sorted keys make
    // the bytes independent of the hash's changing order.
    const std::optional<QByteArray> encoded = m_pendingJobs.isEmpty() ? std::nullopt
                                                                      : writeJson(object, {.sortedKeys = true});
    if (encoded)
        m_settings.setBytes(key, *encoded);
    else
        m_settings.remove(key);
}

void ReviewGenerator::storePendingJob(const QUuid &setID, const std::optional<PendingJob> &job)
{
    if (job)
        m_pendingJobs.insert(setID, *job);
    else
        m_pendingJobs.remove(setID);
    savePendingJobs();
}

} // namespace pelko
