// Practice questions against the fake maker's server: this process's own practice jobs, the running jobs the
// server lists and the following of practice jobs into their sets, and the grading of a free answer.
#include "core/notification_hub.h"
#include "core/stored_json.h"
#include "review_jobs_fixture.h"
#include "summary_gateway_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_review_practice_jobs_detail {

// A set of practice work: the fixture, and drivers that move the clock until a condition holds.
class PracticeHarness
{
public:
    // Open to the tests, which reach the server, the store, the clock and the generator through
    // it.
    ReviewJobsFixture f;

    // Stored in the review store; it becomes the first set in store order.
    ReviewSet storedSet(const QStringList &recordingIDs, const QString &language = u"en"_s,
                        const std::optional<QList<ReviewPracticeItem>> &practice = std::nullopt)
    {
        ReviewSet set = ReviewStoreFixture::makeSet(u"Set"_s, 1, u"custom"_s, recordingIDs);
        set.language = language;
        // No value and an empty list are different states of a set; the tests for followed jobs
        // use both as a set without questions.
        set.practice = practice;
        f.base.store.upsertSet(set);
        // The caller gets a copy. Later changes in the store don't show in it, so results are
        // checked by looking the set up again by its id.
        return set;
    }
    static QString idOf(const MeetingProject *project) { return uuidText(project->id()); }

    // Turns a condition into a task and lets the fixture run that to its end. The result has to be
    // checked by the caller, as the tests do with QVERIFY.
    bool runUntil(std::function<bool()> done) { return f.runToEnd(waitFor(std::move(done))); }
    // Takes the condition by value so that it lives in the coroutine's own frame across the
    // suspensions.
    static QCoro::Task<> waitFor(std::function<bool()> done)
    {
        // The condition is looked at before the first sleep, so one that already holds costs no
        // time. Otherwise it is looked at again every half second of the shared clock.
        while (!done())
            co_await Clock::shared().sleep(std::chrono::milliseconds(500));
    }
    // Starts the questions and waits until the set's running mark is gone, whether the work
    // succeeded or failed. Success therefore has to be read from the practice or the errors
    // afterwards.
    bool makePractice(const ReviewSet &set, const QList<CourseCategory *> &categories = {})
    {
        f.generator->generatePractice(set, *f.library, categories);
        ReviewGenerator *generator = f.generator.get();
        return runUntil([generator, id = set.id] { return !generator->practiceRunning().contains(id); });
    }
    bool fetch() { return f.runToEnd(f.generator->fetchRunningJobs()); }
    // Two fetches that overlap, as when the view appears while the application becomes active.
    bool fetchTwice() { return f.runToEnd(overlapping(f.generator.get())); }
    static QCoro::Task<> overlapping(ReviewGenerator *generator)
    {
        // A QCoro task starts running when it is called, so both fetches are under way before the
        // first is awaited. Awaiting each call in turn would make them run one after the other.
        QCoro::Task<> first = generator->fetchRunningJobs();
        QCoro::Task<> second = generator->fetchRunningJobs();
        co_await std::move(first);
        co_await std::move(second);
    }
    // Returns at once when nothing is followed, so it says something only after a fetch that has
    // started following a job.
    bool followAll()
    {
        ReviewGenerator *generator = f.generator.get();
        return runUntil([generator] { return generator->followedJobIDs().isEmpty(); });
    }

    // An empty text still makes an item, which lets a test put a gap in the middle of a reply.
    static FakeResponse practiceResult(const QStringList &questions)
    {
        QJsonArray items;
        for (const QString &question : questions)
            items.append(ReviewJobsFixture::practiceItem(question));
        return FakeResponse::json(200, QJsonObject{{u"practice"_s, items}});
    }
    // A missing kind or list of recordings leaves its key out of the object altogether. An empty
    // list is written as an empty array.
    static QJsonObject job(const QString &id, const std::optional<QString> &kind, const std::optional<QStringList> &ids)
    {
        QJsonObject object{{u"id"_s, id}, {u"started_at"_s, u"2026-03-10T09:58:00Z"_s}};
        if (kind)
            object.insert(u"kind"_s, *kind);
        if (ids)
            object.insert(u"recording_ids"_s, QJsonArray::fromStringList(*ids));
        return object;
    }
    void running(const QJsonArray &jobs)
    {
        f.server.route("GET", u"/v1/review/running"_s, FakeResponse::json(200, QJsonObject{{u"jobs"_s, jobs}}));
    }
    // Reads from the account now loaded in the store. A set that is gone, one without practice and
    // one with an empty list all give an empty result, so a test that needs to tell them apart
    // must look at the set itself.
    QStringList practiceOf(const QUuid &setID) const
    {
        QStringList questions;
        const std::optional<ReviewSet> set = f.base.store.findSet(setID);
        for (const ReviewPracticeItem &item : set ? set->practice.value_or(QList<ReviewPracticeItem>())
                                                  : QList<ReviewPracticeItem>())
            questions.append(item.question);
        return questions;
    }
};

} // namespace tst_review_practice_jobs_detail

using tst_review_practice_jobs_detail::PracticeHarness;

// A fresh harness for every test function.
class PracticeTestBase : public QObject
{
protected:
    // Builds a new harness, so no request, stored set or running mark of an earlier test function
    // or data row carries over. The classes below call this from init and stop from cleanup, the
    // slots Qt Test runs around each of them.
    void start() { m_h = std::make_unique<PracticeHarness>(); }
    void stop() { m_h.reset(); }
    // Valid only between start and stop; outside them the pointer is null.
    PracticeHarness &h() { return *m_h; }
    ReviewJobsFixture &f() { return m_h->f; }

private:
    std::unique_ptr<PracticeHarness> m_h;
};

class ReviewPracticeJobsTest : public PracticeTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { start(); }
    void cleanup() { stop(); }

    void makesQuestionsInPlaceOfOldOnes()
    {
        // The set below has no language of its own, so the request must fall back to the app's.
        // Chinese makes that visible as zh-Hans.
        AppLanguage::applyLive(AppLanguage::zhHans);
        CourseCategory *course = f().course(u"Biology"_s);
        MeetingProject *binned = f().recording({.inBin = true});
        MeetingProject *first = f().recording({.category = course});
        MeetingProject *second = f().recording({.category = f().course(u"Not given"_s)});
        // Four ids of which two count: the first is no uuid and the third is in the bin. The last
        // is in lower case and must still find its recording.
        ReviewSet set = h().storedSet({u"not a uuid"_s, PracticeHarness::idOf(first), PracticeHarness::idOf(binned),
                                       PracticeHarness::idOf(second).toLower()},
                                      QString(), QList<ReviewPracticeItem>{{.id = u"p_old"_s, .question = u"Old?"_s}});
        set.chapters.insert(PracticeHarness::idOf(first), {u"Ch"_s});
        f().base.store.upsertSet(set);
        // The space in the id shows that it is percent-encoded when it becomes part of a path: "j
        // 1" must go out as "j%201".
        f().accept(u"j 1"_s);
        // The first poll finds the job unfinished, the second brings three items, of which the
        // middle one has no question.
        f().answerJob("GET", u"/v1/review/jobs/j 1"_s,
                      {ReviewJobsFixture::notYet(), PracticeHarness::practiceResult({u"A?"_s, QString(), u"C?"_s})});
        QSignalSpy running(f().generator.get(), &ReviewGenerator::practiceRunningChanged);

        // Only the Biology course is handed over. The second recording's course is not among the
        // categories, so its source is expected without a course name.
        f().generator->generatePractice(set, *f().library, {course});
        // The mark is set before the call returns, without the clock moving, and is kept apart
        // from the mark for generating a whole set.
        QVERIFY(f().generator->isPracticeRunning(set));
        QVERIFY(!f().generator->isGenerating(set.id));
        QVERIFY(h().runUntil([&] { return !f().generator->practiceRunning().contains(set.id); }));

        const QJsonObject body = f().posts().first().json().toObject();
        // QJsonObject gives its keys in sorted order, so this list fixes the complete set of keys
        // and not the order of sending.
        QCOMPARE(body.keys(), (QStringList{u"kind"_s, u"language"_s, u"practice"_s, u"sources"_s}));
        QCOMPARE(body.value(u"kind"_s).toString(), u"practice"_s);
        QCOMPARE(body.value(u"practice"_s).toString(), u"auto"_s);
        QCOMPARE(body.value(u"language"_s).toString(), u"zh-Hans"_s);
        const QJsonArray sources = body.value(u"sources"_s).toArray();
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).toObject(), f().generator->sourcePayload({first, u"Biology"_s, {u"Ch"_s}}));
        QCOMPARE(sources.at(1).toObject(), f().generator->sourcePayload({second, std::nullopt, {}}));
        QCOMPARE(f().posts().first().target, "/v1/review/jobs"_ba);
        const QList<RecordedRequest> polls = f().server.requests("GET", u"/v1/review/jobs/j 1"_s);
        QCOMPARE(polls.size(), 2);
        QCOMPARE(polls.first().target, "/v1/review/jobs/j%201"_ba);
        // The first moment is measured against itself, hence the 0. The two polls come after it,
        // each two seconds later than the moment before.
        QCOMPARE(gapsInSeconds(f().times, f().times.first()), (QList<int>{0, 2, 2}));

        const ReviewSet stored = *f().base.store.findSet(set.id);
        QCOMPARE(h().practiceOf(set.id), (QStringList{u"A?"_s, u"C?"_s}));
        // The number in an id is the item's place in the reply, counted from 1 before blank items
        // are dropped. "C?" was third, so it is p3 although it is stored second.
        QVERIFY(stored.practice->at(0).id.startsWith(u"p1_"_s));
        QVERIFY(stored.practice->at(1).id.startsWith(u"p3_"_s));
        QCOMPARE(stored.title, set.title);
        QVERIFY(f().generator->practiceErrors().isEmpty());
        QVERIFY(f().generator->localJobIDs().isEmpty());
        QVERIFY(!f().generator->isPracticeRunning(set));
        QCOMPARE(running.size(), 2); // marked, then cleared
    }

    void askingAgainWhileItRunsSendsNothing()
    {
        const ReviewSet set = h().storedSet({PracticeHarness::idOf(f().recording())});
        f().accept(u"j1"_s);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {PracticeHarness::practiceResult({u"A?"_s})});
        f().generator->generatePractice(set, *f().library, {});
        // Both spies are set up after the first call, so they count only what the second one
        // causes. A repeated call must not even clear the errors or set the mark anew.
        QSignalSpy running(f().generator.get(), &ReviewGenerator::practiceRunningChanged);
        QSignalSpy errors(f().generator.get(), &ReviewGenerator::practiceErrorsChanged);
        f().generator->generatePractice(set, *f().library, {});
        QCOMPARE(running.size(), 0);
        QCOMPARE(errors.size(), 0);
        // This asks a third time and then waits for the work begun by the first call, and still
        // one POST has gone out.
        QVERIFY(h().makePractice(set));
        QCOMPARE(f().posts().size(), 1);
        QCOMPARE(h().practiceOf(set.id), QStringList{u"A?"_s});
    }

    void deletedRecordings_data()
    {
        QTest::addColumn<QString>("recordings");
        QTest::newRow("all in the bin") << u"bin"_s;
        QTest::newRow("gone") << u"gone"_s;
        QTest::newRow("no uuid texts") << u"texts"_s;
    }
    void deletedRecordings()
    {
        QFETCH(QString, recordings);
        // Stands for the row without uuid texts; the other two rows replace it with a binned
        // recording or with an id that no recording has.
        QStringList ids{u"R1"_s};
        if (recordings == u"bin"_s)
            ids = {PracticeHarness::idOf(f().recording({.inBin = true}))};
        else if (recordings == u"gone"_s)
            ids = {uuidText(QUuid::createUuid())};
        const ReviewSet set = h().storedSet(ids);
        // With no recording left to send, the error is there as soon as the call returns and the
        // running mark is not left behind.
        f().generator->generatePractice(set, *f().library, {});
        QCOMPARE(f().generator->practiceErrors().value(set.id), u"The recordings for this review set were deleted."_s);
        QVERIFY(f().generator->practiceRunning().isEmpty());
        QVERIFY(!f().generator->isPracticeRunning(set));
        // A short wait in real time gives a request sent by mistake the chance to arrive before
        // the list is checked.
        QTest::qWait(20);
        QVERIFY(f().server.requests().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<FakeResponse>("accepted");
        QTest::addColumn<FakeResponse>("polled");
        QTest::addColumn<int>("polls");
        QTest::addColumn<QString>("text");
        const QString generic = u"Couldn’t make the questions. Please try again later."_s;
        const FakeResponse ok = ReviewJobsFixture::accepted(u"j1"_s);
        // For the rows that fail before any poll, where the expected count of polls is 0.
        const FakeResponse unused = FakeResponse::text(500, QByteArray());
        QTest::newRow("offline at the start") << FakeResponse::dropped() << unused << 0
                                              << u"You’re offline. Connect and try again."_s;
        QTest::newRow("refused at the start")
            << FakeResponse::text(413, QByteArray()) << unused << 0
            << u"That’s too much material. Pick fewer lectures and try again."_s;
        QTest::newRow("accepted without id") << FakeResponse::json(200, QJsonObject()) << unused << 0 << generic;
        // As a path segment, ".." would lead out of the jobs path, so the id is refused like a
        // missing one and nothing is polled.
        QTest::newRow("accepted with a dot segment id")
            << FakeResponse::json(200, QJsonObject{{u"id"_s, u".."_s}}) << unused << 0 << generic;
        QTest::newRow("404 while polling") << ok << FakeResponse::text(404, QByteArray()) << 1
                                           << u"Generation was interrupted. Tap again to retry."_s;
        QTest::newRow("no item has a question")
            << ok << PracticeHarness::practiceResult({QString(), u" \n"_s}) << 1 << generic;
        QTest::newRow("a result without practice") << ok << FakeResponse::json(200, QJsonObject()) << 1 << generic;
        QTest::newRow("a result that is no object") << ok << FakeResponse::text(200, "[]") << 1 << generic;
        QStringList many;
        // The loop runs up to and including the limit, which makes one question more than is
        // allowed.
        for (qsizetype i = 0; i <= ReviewGenerator::kResultItemLimit; ++i)
            many.append(u"Q%1?"_s.arg(i));
        QTest::newRow("items past the limit") << ok << PracticeHarness::practiceResult(many) << 1
                                              << ReviewGenerator::tooLargeText();
        // Dropped polls do not end the job by themselves. They go on every two seconds until the
        // time is up: 120 polls at 2 seconds make 240.
        QTest::newRow("offline for 240 seconds") << ok << FakeResponse::dropped() << 120
                                                 << u"This is taking too long. Please try again later."_s;
    }
    void failures()
    {
        QFETCH(FakeResponse, accepted);
        QFETCH(FakeResponse, polled);
        QFETCH(int, polls);
        QFETCH(QString, text);
        const ReviewSet set = h().storedSet({PracticeHarness::idOf(f().recording())}, u"en"_s,
                                            QList<ReviewPracticeItem>{{.id = u"p_old"_s, .question = u"Old?"_s}});
        // Routed directly and not through the fixture's accept, so that the recorded moments are
        // those of the polls alone.
        f().server.route("POST", ReviewJobsFixture::kJobsPath, accepted);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {polled});
        QVERIFY(h().makePractice(set));
        QCOMPARE(f().generator->practiceErrors().value(set.id), text);
        // Counted by the moments they went out at: the network layer resends a request on a dropped connection
        // once of its own accord.
        QSet<qint64> moments;
        for (const Milliseconds time : std::as_const(f().times))
            moments.insert(time.count());
        QCOMPARE(moments.size(), polls);
        // Whatever the failure, the questions the set had before stay as they were.
        QCOMPARE(h().practiceOf(set.id), QStringList{u"Old?"_s});
        QVERIFY(f().generator->localJobIDs().isEmpty());
        QVERIFY(!f().generator->isPracticeRunning(set));
    }

    void resultsForAnotherAccountOrAGoneSet_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("another account") << u"switch"_s;
        QTest::newRow("signed out") << u"signOut"_s;
        QTest::newRow("set deleted") << u"delete"_s;
    }
    void resultsForAnotherAccountOrAGoneSet()
    {
        QFETCH(QString, meanwhile);
        const ReviewSet set = h().storedSet({PracticeHarness::idOf(f().recording())}, u"en"_s,
                                            QList<ReviewPracticeItem>{{.id = u"p_old"_s, .question = u"Old?"_s}});
        f().accept(u"j1"_s);
        // The change is made while the server answers the poll: the job has been accepted by then,
        // but its result has not reached the generator. The handler refers to locals of this
        // function, which live until the waiting below is over.
        f().server.route("GET", u"/v1/review/jobs/j1"_s, [&](const RecordedRequest &) {
            if (meanwhile == u"switch"_s)
                f().base.store.load(u"U2"_s);
            else if (meanwhile == u"signOut"_s)
                f().base.store.load(std::nullopt);
            else
                f().base.store.deleteSet(set.id);
            return PracticeHarness::practiceResult({u"New?"_s});
        });
        QVERIFY(h().makePractice(set));
        // A result that no longer has a place is dropped without an error, and the running mark is
        // cleared all the same, or the wait above would not end.
        QVERIFY(f().generator->practiceErrors().isEmpty());
        // Holds in each row for its own reason: the other account has no sets, nobody is signed
        // in, or the only set was deleted.
        QVERIFY(f().base.store.sets().isEmpty());
        // Back to the first account to see that its set was not touched: "Old?" is still there
        // after a switch or a sign-out, and a deleted set has not come back with the new question.
        f().base.store.load(f().account);
        QCOMPARE(h().practiceOf(set.id), meanwhile == u"delete"_s ? QStringList() : QStringList{u"Old?"_s});
    }
};

class ReviewRunningJobsTest : public PracticeTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { start(); }
    void cleanup() { stop(); }

    void followsAPracticeJobOnce()
    {
        const QString a = PracticeHarness::idOf(f().recording());
        const QString b = PracticeHarness::idOf(f().recording());
        // Shares only one of the job's two recordings, so it must neither count as running nor
        // receive the questions.
        const ReviewSet other = h().storedSet({a});
        const ReviewSet set = h().storedSet({a, b});
        // The ids are in another order, partly in lower case, and one is repeated. They still name
        // the same two recordings as the set.
        h().running({PracticeHarness::job(u"s1"_s, u"practice"_s, QStringList{b.toLower(), a.toLower(), b})});
        f().answerJob("GET", u"/v1/review/jobs/s1"_s,
                      {ReviewJobsFixture::notYet(), ReviewJobsFixture::notYet(),
                       PracticeHarness::practiceResult({u"A?"_s, u"B?"_s})});
        QSignalSpy jobs(f().generator.get(), &ReviewGenerator::serverJobsChanged);

        // Taken before the fetch, since the first poll is due two seconds after following starts
        // and not at once.
        const Milliseconds start = f().base.clock->monotonicNow();
        QVERIFY(h().fetchTwice());
        QCOMPARE(f().server.requests("GET", u"/v1/review/running"_s).size(), 2);
        QCOMPARE(f().generator->serverJobs().size(), 1);
        QCOMPARE(f().generator->followedJobIDs(), QSet<QString>{u"s1"_s});
        QVERIFY(f().generator->isPracticeRunning(set));
        QVERIFY(!f().generator->isPracticeRunning(other));
        // Both replies carry the same list, so only the first one to be read announces a change.
        QCOMPARE(jobs.size(), 1);

        QVERIFY(h().followAll());
        // One follow: one poll every 2 seconds, counted from the start of following.
        QCOMPARE(gapsInSeconds(f().times, start), (QList<int>{2, 2, 2}));
        QCOMPARE(h().practiceOf(set.id), (QStringList{u"A?"_s, u"B?"_s}));
        QVERIFY(f().base.store.findSet(set.id)->practice->first().id.startsWith(u"p1_"_s));
        QVERIFY(h().practiceOf(other.id).isEmpty());
        QVERIFY(f().generator->serverJobs().isEmpty());
        // The second change is the finished job leaving the list. That also ends the set's running
        // state, which came from this job alone.
        QCOMPARE(jobs.size(), 2);
        QVERIFY(!f().generator->isPracticeRunning(set));
        QVERIFY(f().generator->practiceErrors().isEmpty());
    }

    void theFirstSetInStoreOrderTakesTheJob()
    {
        const QString a = PracticeHarness::idOf(f().recording());
        const ReviewSet older = h().storedSet({a});
        // Stored last and therefore first in store order. Both sets match the job, as letter case
        // makes no difference, but only this one gets the questions.
        const ReviewSet newer = h().storedSet({a.toLower()});
        h().running({PracticeHarness::job(u"s1"_s, u"practice"_s, QStringList{a})});
        f().answerJob("GET", u"/v1/review/jobs/s1"_s, {PracticeHarness::practiceResult({u"A?"_s})});
        QVERIFY(h().fetch());
        QVERIFY(h().followAll());
        QCOMPARE(f().polls(u"s1"_s).size(), 1);
        QCOMPARE(h().practiceOf(newer.id), QStringList{u"A?"_s});
        QVERIFY(h().practiceOf(older.id).isEmpty());
    }

    void followedResultsAreKeptOnlyForAnEmptySetOfTheAccount_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<FakeResponse>("result");
        QTest::addColumn<QStringList>("practice");
        const FakeResponse result = PracticeHarness::practiceResult({u"Server?"_s});
        QTest::newRow("nothing happened") << QString() << result << QStringList{u"Server?"_s};
        QTest::newRow("the set got questions of its own") << u"own"_s << result << QStringList{u"Own?"_s};
        QTest::newRow("another account") << u"switch"_s << result << QStringList();
        QTest::newRow("an empty result") << QString() << PracticeHarness::practiceResult({}) << QStringList();
        QTest::newRow("a refusal") << QString() << FakeResponse::text(404, QByteArray()) << QStringList();
    }
    void followedResultsAreKeptOnlyForAnEmptySetOfTheAccount()
    {
        QFETCH(QString, meanwhile);
        QFETCH(FakeResponse, result);
        QFETCH(QStringList, practice);
        const QString a = PracticeHarness::idOf(f().recording());
        // Has an empty list and not a missing one, so the first row also shows that an empty list
        // counts as having no questions yet.
        const ReviewSet set = h().storedSet({a}, u"en"_s, QList<ReviewPracticeItem>());
        h().running({PracticeHarness::job(u"s1"_s, u"practice"_s, QStringList{a})});
        // Acts between the poll and its answer, so the generator has to look at the set and the
        // account again when the result arrives, and not rely on what held when following began.
        f().server.route("GET", u"/v1/review/jobs/s1"_s, [&](const RecordedRequest &) {
            if (meanwhile == u"own"_s) {
                ReviewSet changed = *f().base.store.findSet(set.id);
                changed.practice = QList<ReviewPracticeItem>{{.id = u"p1"_s, .question = u"Own?"_s}};
                f().base.store.upsertSet(changed);
            } else if (meanwhile == u"switch"_s) {
                f().base.store.load(u"U2"_s);
            }
            return result;
        });
        QVERIFY(h().fetch());
        QVERIFY(h().followAll());
        // After a switch the result must have reached neither account's sets; loading the first
        // account again lets its set be checked.
        f().base.store.load(f().account);
        QCOMPARE(h().practiceOf(set.id), practice);
        QVERIFY(f().generator->serverJobs().isEmpty());
        // Nobody in this process asked for the job, so even a refusal or an empty result shows no
        // error on the set.
        QVERIFY(f().generator->practiceErrors().isEmpty());
    }

    void jobsNotActedOn()
    {
        const QString a = PracticeHarness::idOf(f().recording());
        const ReviewSet set = h().storedSet({a});
        const ReviewSet empty = h().storedSet({});
        f().accept(u"L1"_s);
        f().answerJob("GET", u"/v1/review/jobs/L1"_s, {ReviewJobsFixture::notYet()});
        f().generator->generatePractice(set, *f().library, {});
        // Waits until the server's answer has given the job its id. Before that, L1 in the
        // server's list could not be told from a job started elsewhere.
        QVERIFY(h().runUntil([&] { return f().generator->localJobIDs().contains(u"L1"_s); }));

        // Four reasons not to follow: another kind, no kind at all, a job this process started
        // itself, and recordings that no set has.
        h().running({PracticeHarness::job(u"k1"_s, u"cards"_s, QStringList{a}),
                     PracticeHarness::job(u"k2"_s, std::nullopt, QStringList{a}),
                     PracticeHarness::job(u"L1"_s, u"practice"_s, QStringList{a}),
                     PracticeHarness::job(u"n1"_s, u"practice"_s, QStringList{uuidText(QUuid::createUuid())})});
        QVERIFY(h().fetch());
        QCOMPARE(f().generator->serverJobs().size(), 4);
        QVERIFY(f().generator->followedJobIDs().isEmpty());
        QVERIFY(f().generator->isPracticeRunning(set)); // by its own running mark
        // Takes the set's own mark away while L1 is still in the server's list. The set then stops
        // counting as running, so a job of this process's own does not count through the list.
        f().generator->setPracticeRunning({});
        QVERIFY(!f().generator->isPracticeRunning(set));
        QVERIFY(!f().generator->isPracticeRunning(empty));
        // L1 is left out here because the generator does poll it, as its own job.
        for (const QString &id : {u"k1"_s, u"k2"_s, u"n1"_s})
            QVERIFY(f().polls(id).isEmpty());
    }

    void aJobIDThatWouldLeaveItsPathIsNeverPolled()
    {
        const QString a = PracticeHarness::idOf(f().recording());
        const ReviewSet set = h().storedSet({a});
        // Put after the jobs path, this id would lead back to the list of running jobs. The job is
        // left out of the list entirely, so it is neither followed nor shown as running.
        h().running({PracticeHarness::job(u"../running"_s, u"practice"_s, QStringList{a})});
        QVERIFY(h().fetch());
        QVERIFY(f().generator->serverJobs().isEmpty());
        QVERIFY(f().generator->followedJobIDs().isEmpty());
        QVERIFY(!f().generator->isPracticeRunning(set));
        QTest::qWait(20);
        // The one request is the fetch of the list itself.
        QCOMPARE(f().server.requests().size(), 1);
    }

    void aJobWithoutRecordingsMatchesOnlyASetWithout()
    {
        const ReviewSet withRecording = h().storedSet({PracticeHarness::idOf(f().recording())});
        const ReviewSet without = h().storedSet({});
        // The job is sent without the key for its recordings, which reads as an empty list. An
        // empty list equals only another empty one, so it does not match every set.
        h().running({PracticeHarness::job(u"s1"_s, u"practice"_s, std::nullopt)});
        QVERIFY(h().fetch());
        QVERIFY(f().generator->isPracticeRunning(without));
        QVERIFY(!f().generator->isPracticeRunning(withRecording));
        QCOMPARE(f().generator->followedJobIDs(), QSet<QString>{u"s1"_s});
    }

    void matches_data()
    {
        QTest::addColumn<QJsonValue>("jobIDs");
        QTest::addColumn<QStringList>("setIDs");
        QTest::addColumn<bool>("matches");
        // The two sides are compared as sets of ids, without regard to letter case: b, A, b and a,
        // B both come down to the same two.
        QTest::newRow("case, order and repeats") << QJsonValue(QJsonArray{u"b"_s, u"A"_s, u"b"_s})
                                                 << QStringList{u"a"_s, u"B"_s} << true;
        QTest::newRow("fewer") << QJsonValue(QJsonArray{u"a"_s}) << QStringList{u"a"_s, u"b"_s} << false;
        QTest::newRow("more") << QJsonValue(QJsonArray{u"a"_s, u"b"_s}) << QStringList{u"a"_s} << false;
        QTest::newRow("absent and none") << QJsonValue() << QStringList() << true;
        QTest::newRow("absent and one") << QJsonValue() << QStringList{u"a"_s} << false;
        QTest::newRow("empty and none") << QJsonValue(QJsonArray()) << QStringList() << true;
    }
    void matches()
    {
        QFETCH(QJsonValue, jobIDs);
        QFETCH(QStringList, setIDs);
        QFETCH(bool, matches);
        QJsonObject object{{u"id"_s, u"j"_s}};
        // A null value in the data stands for a missing key, so the key is added only for the
        // other rows.
        if (!jobIDs.isNull())
            object.insert(u"recording_ids"_s, jobIDs);
        ReviewSet set;
        set.recordingIDs = setIDs;
        QCOMPARE(ReviewRunningJob::fromJson(object)->matches(set), matches);
    }

    // A reply with status 200 replaces the list, and one that can't be read as a whole counts as
    // an empty list. A refusal or a dropped connection says nothing about the jobs, so the last
    // list stays and no change is announced.
    void listsReadWholeAndFailuresKeepTheLast_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("changes");
        const auto body = [](const QByteArray &json) { return FakeResponse::text(200, json, "application/json"); };
        QTest::newRow("the same list") << body(R"({"jobs":[{"id":"k1","kind":"cards","started_at":"t"}]})") << 1 << 0;
        // Null for the kind or the recordings is accepted like a missing key, and an unknown key
        // beside the jobs is ignored.
        QTest::newRow("another list")
            << body(R"({"jobs":[{"id":"k1","kind":"cards","started_at":"t"},{"id":"k2","kind":null,"recording_ids":null}],"more":1})")
            << 2 << 1;
        // One unreadable job empties the whole list: the result is 0 jobs, not the 1 that could be
        // read.
        QTest::newRow("one job without id") << body(R"({"jobs":[{"id":"k1","kind":"cards"},{"kind":"cards"}]})")
                                            << 0 << 1;
        QTest::newRow("an empty object") << body("{}") << 0 << 1;
        QTest::newRow("jobs null") << body(R"({"jobs":null})") << 0 << 1;
        QTest::newRow("a kind that is no text") << body(R"({"jobs":[{"id":"k1","kind":1}]})") << 0 << 1;
        QTest::newRow("a recording id that is no text") << body(R"({"jobs":[{"id":"k1","recording_ids":["a",1]}]})")
                                                        << 0 << 1;
        QTest::newRow("not JSON") << body("<jobs/>") << 0 << 1;
        QTest::newRow("500") << FakeResponse::text(500, "{}") << 1 << 0;
        QTest::newRow("401") << FakeResponse::text(401, "{}") << 1 << 0;
        QTest::newRow("offline") << FakeResponse::dropped() << 1 << 0;
    }
    void listsReadWholeAndFailuresKeepTheLast()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(int, jobs);
        QFETCH(int, changes);
        // The first fetch always fills the list with one job; the reply under test answers the
        // second. The job is of the kind cards, so neither fetch starts following anything.
        f().server.routeSequence("GET", u"/v1/review/running"_s,
                                 {FakeResponse::text(200, R"({"jobs":[{"id":"k1","kind":"cards","started_at":"t"}]})"),
                                  reply});
        QVERIFY(h().fetch());
        QCOMPARE(f().generator->serverJobs().size(), 1);
        // The spies start after the first fetch, so the change it caused is not counted.
        QSignalSpy changed(f().generator.get(), &ReviewGenerator::serverJobsChanged);
        QSignalSpy hub(&NotificationHub::shared(), &NotificationHub::posted);
        QVERIFY(h().fetch());
        QCOMPARE(f().generator->serverJobs().size(), jobs);
        QCOMPARE(changed.size(), changes);
        QCOMPARE(hub.size(), 0);
        QVERIFY(f().generator->followedJobIDs().isEmpty());
    }
};

class ReviewGradingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReviewJobsFixture> m_fixture;
    // Shared by the tests below, which never change it. It has points, so the request can be
    // checked with a list that is not empty.
    static inline const ReviewPracticeItem kItem{.id = u"p1"_s,
                                                 .question = u"Why does water boil?"_s,
                                                 .answer = u"Heat."_s,
                                                 .points = {u"heat"_s, u"pressure"_s}};

    // Runs the event loop until the grading is done and hands back either the grade or the error.
    AsyncResult<PracticeGrade, ReviewGenerator::GenError> grade(const QString &response, const QString &language)
    {
        return QCoro::waitFor(ReviewGenerator::grade(kItem, response, language));
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<ReviewJobsFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void sendsFiveKeysAndReadsTheReply_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sent");
        QTest::newRow("the set's language") << u"fr"_s << u"fr"_s;
        QTest::newRow("none: the app's") << QString() << u"zh-Hans"_s;
    }
    void sendsFiveKeysAndReadsTheReply()
    {
        QFETCH(QString, language);
        QFETCH(QString, sent);
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The score has a fraction and the second segment is only white space, to show what
        // reading the reply does with each.
        const QByteArray reply = R"({"verdict":"partial","score":55.5,"segments":[{"text":" Heat","mark":"correct"},
                                    {"text":" \n","mark":"neutral"}],"missing":["pressure"],"feedback":"Half."})";
        m_fixture->server.route("POST", u"/v1/review/grade"_s, FakeResponse::text(200, reply, "application/json"));
        const auto graded = grade(u" Heat \n"_s, language);
        QVERIFY(graded.value);
        QCOMPARE(*graded.value, PracticeGrade::fromReply(reply, u" Heat \n"_s));
        // The fraction is cut off: 55.5 gives 55, where rounding would give 56.
        QCOMPARE(graded.value->score, qint64(55));
        // The segment of white space is kept, so the line break the student typed is not lost from
        // the marked answer.
        QCOMPARE(graded.value->segments.size(), 2);

        const QList<RecordedRequest> requests = m_fixture->server.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = requests.first().json().toObject();
        // The whole object is compared, so an added key fails as well as a missing one. The
        // response goes out with its spaces and line break untouched.
        QCOMPARE(body, (QJsonObject{{u"question"_s, kItem.question},
                                    {u"answer"_s, kItem.answer},
                                    {u"points"_s, QJsonArray{u"heat"_s, u"pressure"_s}},
                                    {u"response"_s, u" Heat \n"_s},
                                    {u"language"_s, sent}}));
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("text");
        // The code inside the error object chooses the text here. A code that is not known, as in
        // the row with bad_input, falls back to the general text for grading.
        QTest::newRow("grading used up")
            << FakeResponse::json(429, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"grade_limit_reached"_s}}}})
            << u"You’ve used today’s grading. Come back tomorrow."_s;
        // A refusal without a reason of its own names the grading, not the making of a review.
        QTest::newRow("refused") << FakeResponse::text(500, "{}") << u"Couldn’t grade it. Please try again later."_s;
        QTest::newRow("refused, code unknown")
            << FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"bad_input"_s}}}})
            << u"Couldn’t grade it. Please try again later."_s;
        QTest::newRow("offline") << FakeResponse::dropped() << u"You’re offline. Connect and try again."_s;
    }
    void failuresReachTheCaller()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(QString, text);
        m_fixture->server.route("POST", u"/v1/review/grade"_s, reply);
        const auto graded = grade(u"Heat."_s, u"en"_s);
        QVERIFY(!graded.value);
        QCOMPARE(graded.value.error().description(), text);
        // One attempt; only the network layer resends a request whose connection dropped, once.
        if (reply.dropConnection)
            QVERIFY(m_fixture->server.requests().size() <= 2);
        else
            QCOMPARE(m_fixture->server.requests().size(), 1);
    }

    // A reply with status 200 that is not JSON is no failure. It gives the verdict incorrect, with
    // the student's whole answer as a single segment marked wrong.
    void aBodyOfAnyShapeGivesAGrade()
    {
        m_fixture->server.route("POST", u"/v1/review/grade"_s, FakeResponse::text(200, "<p>ok</p>", "text/html"));
        const auto graded = grade(u"Heat."_s, u"en"_s);
        QVERIFY(graded.value);
        QCOMPARE(graded.value->verdict, u"incorrect"_s);
        QCOMPARE(graded.value->segments, (QList<PracticeGrade::Segment>{{u"Heat."_s, u"wrong"_s, std::nullopt}}));
    }
};

PELKO_TEST(ReviewPracticeJobsTest)
PELKO_TEST(ReviewRunningJobsTest)
PELKO_TEST(ReviewGradingTest)
#include "tst_review_practice_jobs.moc"
