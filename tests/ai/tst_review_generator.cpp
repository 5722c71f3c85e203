// Review set jobs against the fake maker's server: submitting and following a job to a stored set, reusing an
// accepted job within the hour (also after a relaunch), the failures and their texts, remaking a set, and results
// that arrive for an account or a set that is no longer there.
#include "core/bilingual_text.h"
#include "review_jobs_fixture.h"
#include "summary_gateway_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

using Source = ReviewGenerator::Source;

namespace tst_review_generator_detail {

// What a second request changes against the first.
enum class Change { none, title, kind, course, language, chapters, order, remake };

} // namespace tst_review_generator_detail

// Lets Change be a column type in the data table of followsAnAcceptedJob. The macro has to stand
// at global scope and name the type in full.
Q_DECLARE_METATYPE(tst_review_generator_detail::Change)

class ReviewGeneratorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReviewJobsFixture> m_fixture;
    // The set that make(), storedPending() and stored() work on. It is a fresh id for each run; a
    // test that remakes an existing set puts that set's id here before it calls make().
    QUuid m_setID;

    // True means that the generation came to its end, not that it made a set: the failure tests
    // also expect true here and then look at errorOf(). The defaults describe one plain request,
    // so a test names just what it varies.
    bool make(const QList<Source> &sources, const std::optional<QString> &language = u"en"_s,
              const QString &title = u"Set"_s, bool regenerate = false, CancelToken cancel = {},
              const QString &kind = u"custom"_s, const std::optional<QString> &course = std::nullopt)
    {
        return f().runToEnd(
            f().generator->generate(m_setID, title, kind, sources, course, regenerate, language, cancel));
    }
    // A job accepted and left pending: the generation is cancelled at its first wait.
    bool acceptAndLeave(const QList<Source> &sources, const std::optional<QString> &language = u"en"_s)
    {
        // The token is cancelled before the generation starts. The submission still goes out and
        // its job is recorded, because the cancellation takes effect at the wait before the first
        // poll.
        CancelToken cancel;
        cancel.cancel();
        return make(sources, language, u"Set"_s, false, cancel);
    }
    // Reads the record from the settings rather than from the generator, so it shows what a
    // relaunch would find. The settings hold one JSON object, keyed by set id in upper case
    // without braces; an absent record gives an empty object.
    QJsonObject storedPending() const
    {
        const QByteArray bytes
            = Settings::standard().bytesValue(QString::fromLatin1(ReviewGenerator::kPendingJobsKey)).value_or(QByteArray());
        return QJsonDocument::fromJson(bytes).object().value(m_setID.toString(QUuid::WithoutBraces).toUpper()).toObject();
    }
    std::optional<ReviewSet> stored() const { return f().base.store.findSet(m_setID); }
    ReviewJobsFixture &f() const { return *m_fixture; }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the server answers, clock or sets of another.
    void init()
    {
        m_fixture = std::make_unique<ReviewJobsFixture>();
        m_setID = QUuid::createUuid();
    }
    void cleanup() { m_fixture.reset(); }

    void makesASetFromAPolledJob()
    {
        // The path without trouble, from the submission through two unfinished polls to the stored
        // set, with the request body, the timing and the ids checked on the way.
        MeetingProject *r = f().recording({.documentText = u"Notes"_s});
        f().accept(u"j1"_s);
        QJsonObject result = ReviewJobsFixture::result(2, 1);
        // The middle item has an empty question and gets dropped. The others keep the number of
        // their place in the reply, so the ids below start with p1 and p3, not p1 and p2.
        result.insert(u"practice"_s, QJsonArray{ReviewJobsFixture::practiceItem(u"a"_s),
                                               ReviewJobsFixture::practiceItem(QString()),
                                               ReviewJobsFixture::practiceItem(u"c"_s)});
        result.insert(u"cram"_s, QJsonArray{QJsonObject{{u"title"_s, u"T"_s}}});
        // Answers are given in this order, one for each poll. The last one repeats if more polls
        // come, which the time limit tests rely on.
        f().answerJob("GET", u"/v1/review/jobs/j1"_s,
                      {ReviewJobsFixture::notYet(), ReviewJobsFixture::notYet(), FakeResponse::json(200, result)});
        QSignalSpy running(f().generator.get(), &ReviewGenerator::runningChanged);
        QVERIFY(make({{r, std::nullopt, {u"A"_s}}}, u"en"_s, u"Mine"_s));

        QCOMPARE(f().posts().size(), 1);
        QCOMPARE(f().polls(u"j1"_s).size(), 3);
        // The submission comes at 0 seconds, then each poll follows a wait of two seconds, the
        // first poll included.
        QCOMPARE(gapsInSeconds(f().times, f().times.first()), (QList<int>{0, 2, 2, 2}));
        const QJsonObject body = f().posts().first().json().toObject();
        // QJsonObject returns its keys sorted. This is the exact set for a first request: the
        // title and kind are not sent, and regenerate is absent rather than false.
        QCOMPARE(body.keys(), (QStringList{u"auto"_s, u"cram"_s, u"language"_s, u"sources"_s}));
        QCOMPARE(body.value(u"auto"_s), QJsonValue(true));
        QCOMPARE(body.value(u"cram"_s), QJsonValue(true));
        // The expected value comes from the generator's own sourcePayload(), so this proves that
        // the source is sent as that method builds it, not what its fields are.
        QCOMPARE(body.value(u"sources"_s).toArray().first().toObject(),
                 f().generator->sourcePayload({r, std::nullopt, {u"A"_s}}));

        const std::optional<ReviewSet> set = stored();
        QVERIFY(set);
        QCOMPARE(set->title, u"Mine"_s);
        QCOMPARE(set->recordingIDs, QStringList{r->id().toString(QUuid::WithoutBraces).toUpper()});
        QCOMPARE(set->chapters.value(set->recordingIDs.first()), QStringList{u"A"_s});
        QCOMPARE(set->language, u"en"_s);
        QCOMPARE(set->cards.size(), 2);
        // An id is a letter for the list, the place counted from 1, an underscore and eight
        // lower-case hex digits.
        for (int i = 0; i < 2; ++i)
            QVERIFY(QRegularExpression(u"^c[12]_[0-9a-f]{8}$"_s).match(set->cards.at(i).id).hasMatch());
        QVERIFY(set->cards.at(0).id.startsWith(u"c1_"_s));
        QVERIFY(set->questions.at(0).id.startsWith(u"q1_"_s));
        QCOMPARE(set->practice->size(), 2);
        QVERIFY(set->practice->at(0).id.startsWith(u"p1_"_s));
        QVERIFY(set->practice->at(1).id.startsWith(u"p3_"_s));
        QCOMPARE(set->cram->size(), 1);
        // The time of the result, not of the request: the three waits of two seconds make up the
        // six seconds.
        QCOMPARE(set->createdAt, u"2026-03-10T10:00:06Z"_s);
        QVERIFY(!set->edited);
        QVERIFY(!f().hasPendingRecord());
        QVERIFY(f().generator->running().isEmpty());
        QVERIFY(f().generator->errors().isEmpty());
        QCOMPARE(running.size(), 2); // marked, then ended
    }

    void languageAndSignature()
    {
        // An empty language in the request falls back to the language of the app, so this has to
        // be set before the job is submitted. It is also why the error text below is Chinese.
        AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *r = f().recording();
        f().accept(u"j1"_s);
        QVERIFY(acceptAndLeave({{r, {}, {u"A"_s}}}, QString()));
        QCOMPARE(f().posts().first().json().toObject().value(u"language"_s).toString(), u"zh-Hans"_s);
        const QJsonObject pending = storedPending();
        QCOMPARE(pending.value(u"id"_s).toString(), u"j1"_s);
        // The signature decides whether a later request may follow this job. For recording X with
        // chapter A its text is "U1|zh-Hans|n|XA", with the resolved language, not the empty one
        // that was passed, and the recording id in upper case.
        QCOMPARE(pending.value(u"signature"_s).toString(),
                 ReviewGenerator::jobSignature(u"U1|zh-Hans|n|"_s + r->id().toString(QUuid::WithoutBraces).toUpper()
                                               + u"A"_s));
        // The time is stored as seconds since the reference date, read from the fixture's clock,
        // so moving that clock is enough to age a record.
        QCOMPARE(pending.value(u"at"_s).toDouble(), f().base.clock->now().timeIntervalSinceReferenceDate());
        // Cancelled at its first wait: the generic text, no poll, the record kept.
        QVERIFY(f().polls(u"j1"_s).isEmpty());
        QCOMPARE(f().errorOf(m_setID), u"没能生成复习，请稍后再试。"_s);
    }

    // Each row sends a second request after a first one was accepted and left. What goes into the
    // signature forces a new job; title, kind and course don't, so changing them still follows the
    // old one.
    void followsAnAcceptedJob_data()
    {
        using tst_review_generator_detail::Change;
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("reuses");
        // A job is reused while its age is below 3600 seconds: 3599 still follows it, and 3600
        // exactly, in the row further down, submits again.
        QTest::newRow("same request") << Change::none << 3599 << true;
        QTest::newRow("title") << Change::title << 10 << true;
        QTest::newRow("kind") << Change::kind << 10 << true;
        QTest::newRow("course") << Change::course << 10 << true;
        QTest::newRow("an hour later") << Change::none << 3600 << false;
        QTest::newRow("language") << Change::language << 10 << false;
        QTest::newRow("chapters") << Change::chapters << 10 << false;
        QTest::newRow("order") << Change::order << 10 << false;
        QTest::newRow("remake") << Change::remake << 10 << false;
    }
    void followsAnAcceptedJob()
    {
        using tst_review_generator_detail::Change;
        QFETCH(Change, change);
        QFETCH(int, secondsLater);
        QFETCH(bool, reuses);
        MeetingProject *r = f().recording();
        MeetingProject *s = f().recording();
        // Two different ids, so a second submission gets a job of its own. Both jobs are answered
        // below, which lets either path end in a stored set.
        f().answerJob("POST", ReviewJobsFixture::kJobsPath, {ReviewJobsFixture::accepted(u"j1"_s),
                                                             ReviewJobsFixture::accepted(u"j2"_s)});
        QVERIFY(acceptAndLeave({{r, {}, {u"A"_s}}, {s, {}, {}}}));
        QVERIFY(f().hasPendingRecord());

        f().base.clock->advance(std::chrono::seconds(secondsLater));
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {FakeResponse::json(200, ReviewJobsFixture::result(1, 0))});
        f().answerJob("GET", u"/v1/review/jobs/j2"_s, {FakeResponse::json(200, ReviewJobsFixture::result(1, 0))});
        QList<Source> sources{{r, {}, {u"A"_s}}, {s, {}, {}}};
        if (change == Change::chapters)
            sources.first().chapters = {u"B"_s};
        // The same two recordings the other way round count as another request, since the sources
        // are compared in order.
        if (change == Change::order)
            std::swap(sources.first(), sources.last());
        // A remake stores its result only if the set is still there when the result arrives, so
        // the set has to be in the store first.
        if (change == Change::remake) {
            ReviewSet existing = ReviewStoreFixture::makeSet(u"Old"_s);
            existing.id = m_setID;
            f().base.store.upsertSet(existing);
        }
        const Milliseconds start = f().base.clock->monotonicNow();
        // Drops the time of the first submission. What is counted below is then one poll when the
        // job is reused, or a submission and a poll when it isn't.
        f().times.clear();
        QVERIFY(make(sources, change == Change::language ? u"fr"_s : u"en"_s,
                     change == Change::title ? u"Other"_s : u"Set"_s, change == Change::remake, {},
                     change == Change::kind ? u"lecture"_s : u"custom"_s,
                     change == Change::course ? std::optional(u"C1"_s) : std::nullopt));
        QCOMPARE(f().posts().size(), reuses ? 1 : 2);
        QCOMPARE(f().times.size(), reuses ? 1 : 2);
        // The last request is the poll on either path. Even a job that was accepted long ago is
        // not asked for at once but after the usual two seconds.
        QCOMPARE(gapsInSeconds({f().times.last()}, start), QList<int>{2});
        QVERIFY(stored());
        QVERIFY(!f().hasPendingRecord());
    }

    // The time limit runs from the start of following, not from the acceptance. The job is 3000
    // seconds old here and still gets all its 180 polls, which at two seconds each make six
    // minutes.
    void followingGetsAFullTimeLimitAgain()
    {
        MeetingProject *r = f().recording();
        f().accept(u"j1"_s);
        QVERIFY(acceptAndLeave({{r, {}, {}}}));
        f().base.clock->advance(std::chrono::seconds(3000));
        // This one answer repeats for every poll, so the job never finishes and only the time
        // limit ends the run.
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {ReviewJobsFixture::notYet()});
        QVERIFY(make({{r, {}, {}}}));
        QCOMPARE(f().posts().size(), 1);
        QCOMPARE(f().polls(u"j1"_s).size(), 180);
        QCOMPARE(f().errorOf(m_setID), u"This is taking too long. Please try again later."_s);
    }

    void relaunchReusesYoungJobsOnly_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("posts");
        QTest::newRow("younger than an hour") << 3599 << 1;
        QTest::newRow("an hour old") << 3600 << 2;
    }
    void relaunchReusesYoungJobsOnly()
    {
        QFETCH(int, age);
        QFETCH(int, posts);
        MeetingProject *r = f().recording();
        f().answerJob("POST", ReviewJobsFixture::kJobsPath, {ReviewJobsFixture::accepted(u"j1"_s),
                                                             ReviewJobsFixture::accepted(u"j2"_s)});
        QVERIFY(acceptAndLeave({{r, {}, {}}}));
        // The old generator goes first, so nothing it holds in memory can reach the new one. Only
        // the settings file carries the job over.
        f().generator.reset();

        // A relaunch: the user defaults read again from their file, a new generator on them.
        f().base.clock->advance(std::chrono::seconds(age));
        Settings relaunched(Settings::standard().filePath());
        f().generator = f().makeGenerator(relaunched);
        // Age is already judged when the records are read: at 3600 seconds the job is gone before
        // any request is made, and the one below submits a second time.
        QCOMPARE(f().generator->pendingJobs().size(), age < 3600 ? 1 : 0);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {FakeResponse::json(200, ReviewJobsFixture::result(0, 1))});
        f().answerJob("GET", u"/v1/review/jobs/j2"_s, {FakeResponse::json(200, ReviewJobsFixture::result(0, 1))});
        QVERIFY(make({{r, {}, {}}}));
        QCOMPARE(f().posts().size(), posts);
        QVERIFY(stored());
        QCOMPARE(stored()->questions.size(), 1);
    }

    // A stored record is taken only if all of it is usable. Every row but the first breaks one
    // thing and must yield no job, without stopping the generator from being made.
    void readsStoredJobsWhole_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("jobs");
        const QString set = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const auto map = [](const QString &key, const QJsonObject &job) {
            return QJsonDocument(QJsonObject{{key, job}}).toJson();
        };
        // Ten seconds old against the wall time that the test sets, so no row is refused for its
        // age and only the form of the record decides.
        const QJsonObject job{{u"id"_s, u"j1"_s}, {u"signature"_s, u"s"_s}, {u"at"_s, 800000000.0 - 10}};
        QJsonObject unsigned_ = job;
        unsigned_.remove(u"signature"_s);
        QJsonObject leaving = job;
        // The id becomes the last part of the poll path /v1/review/jobs/, and "../j" would lead
        // out of that folder.
        leaving.insert(u"id"_s, u"../j"_s);
        QTest::newRow("a record") << map(set, job) << 1;
        QTest::newRow("not JSON") << "{"_ba << 0;
        QTest::newRow("a record without signature") << map(set, unsigned_) << 0;
        QTest::newRow("a key that is no set id") << map(u"S1"_s, job) << 0;
        QTest::newRow("an id leaving its path") << map(set, leaving) << 0;
    }
    void readsStoredJobsWhole()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, jobs);
        // Clock and settings have to be in place before the generator is made, because
        // pendingJobs() is asked right after that.
        f().base.clock->setWallTime(Date::fromReferenceSeconds(800000000.0));
        Settings settings;
        settings.setBytes(QString::fromLatin1(ReviewGenerator::kPendingJobsKey), stored);
        QCOMPARE(f().makeGenerator(settings)->pendingJobs().size(), jobs);
    }

    // The text is the expected error, and an empty text stands for success. Of these endings only
    // the time limit keeps the record, because the job may still finish and a later request can
    // follow it; after any other answer there is nothing left to follow.
    void failuresWhileFollowing_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepsRecord");
        const QString generic = u"Couldn’t make the review. Please try again later."_s;
        // A lost connection while polling is not an error by itself: polling goes on until the
        // time limit. When submitting, the same loss ends the run at once with the offline text.
        QTest::newRow("offline the whole time") << FakeResponse::dropped()
                                                << u"This is taking too long. Please try again later."_s << true;
        // The server no longer knows the job. The record has to go, or the retry that the text
        // offers would follow the same dead job again.
        QTest::newRow("404") << FakeResponse::text(404, QByteArray())
                             << u"Generation was interrupted. Tap again to retry."_s << false;
        QTest::newRow("no cards and no questions") << FakeResponse::json(200, ReviewJobsFixture::result(0, 0))
                                                   << generic << false;
        QTest::newRow("not an object") << FakeResponse::json(200, QJsonArray{}) << generic << false;
        // Both lists must be present, even though one of them may be empty; the last row has no
        // cards and is taken.
        QTest::newRow("without questions") << FakeResponse::text(200, R"({"cards":[{"front":"f"}]})") << generic
                                           << false;
        QTest::newRow("items not objects") << FakeResponse::text(200, R"({"cards":[1],"questions":[]})") << generic
                                           << false;
        const QString tooLarge = ReviewGenerator::tooLargeText();
        // The limit itself is still allowed, for cards and questions at once. One card more, two
        // rows down, refuses the whole result instead of cutting it short.
        QTest::newRow("every list at its limit is taken")
            << FakeResponse::json(200, ReviewJobsFixture::result(int(ReviewGenerator::kResultItemLimit),
                                                                 int(ReviewGenerator::kResultItemLimit)))
            << QString() << false;
        QTest::newRow("100,000 cards and questions") << FakeResponse::json(200, ReviewJobsFixture::result(100000, 100000))
                                                     << tooLarge << false;
        QTest::newRow("a card past the limit")
            << FakeResponse::json(200, ReviewJobsFixture::result(int(ReviewGenerator::kResultItemLimit) + 1, 1))
            << tooLarge << false;
        // Spaces before a JSON value are valid, so the body would parse and pass the other checks.
        // Its size alone gets it refused.
        QTest::newRow("a body past the byte limit")
            << FakeResponse::text(200, QByteArray(ReviewGenerator::kReplyByteLimit + 1, ' ') + R"({"cards":[],"questions":[{}]})")
            << tooLarge << false;
        // An explicit null counts as no practice at all, not as a value of the wrong type.
        QTest::newRow("practice null is fine") << FakeResponse::text(200, R"({"cards":[],"questions":[{}],"practice":null})")
                                               << QString() << false;
    }
    void failuresWhileFollowing()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, text);
        QFETCH(bool, keepsRecord);
        f().accept(u"j1"_s);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {answer});
        QVERIFY(make({{f().recording(), {}, {}}}));
        QCOMPARE(f().errorOf(m_setID), text);
        // Either there is an error text or there is a set, never both and never neither.
        QCOMPARE(stored().has_value(), text.isEmpty());
        QCOMPARE(f().hasPendingRecord(), keepsRecord);
        QVERIFY(f().generator->running().isEmpty());
    }

    // In the first five rows the server answers with success but without an id that can be
    // followed. Such a submission counts as failed and leaves no record.
    void failedSubmissions_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("text");
        const QString generic = u"Couldn’t make the review. Please try again later."_s;
        QTest::newRow("no id") << FakeResponse::json(202, QJsonObject{{u"job"_s, u"j1"_s}}) << generic;
        QTest::newRow("id a number") << FakeResponse::json(200, QJsonObject{{u"id"_s, 7}}) << generic;
        QTest::newRow("no body") << FakeResponse::text(200, QByteArray()) << generic;
        // A single dot is dropped when a URL path is resolved, so the poll would go to the job
        // list instead of a job.
        QTest::newRow("id a dot segment") << FakeResponse::json(200, QJsonObject{{u"id"_s, u"."_s}}) << generic;
        QTest::newRow("id leaving its path") << FakeResponse::json(200, QJsonObject{{u"id"_s, u"../x"_s}}) << generic;
        // This error code has its own text, because trying again later would not help with too
        // little material.
        QTest::newRow("refused") << FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"bad_count"_s}}}})
                                 << u"There isn’t enough material to make a review from."_s;
        QTest::newRow("offline") << FakeResponse::dropped() << u"You’re offline. Connect and try again."_s;
    }
    void failedSubmissions()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, text);
        f().answerJob("POST", ReviewJobsFixture::kJobsPath, {answer});
        QVERIFY(make({{f().recording(), {}, {}}}));
        QCOMPARE(f().errorOf(m_setID), text);
        QVERIFY(!f().hasPendingRecord());
        // Every request was a submission, so no poll went out for an id that was refused.
        QCOMPARE(f().server.requests().size(), f().posts().size());
        QVERIFY(f().generator->running().isEmpty());
    }

    void signedOutSubmitsNothing()
    {
        // The session is looked up when a generation starts. Without one the run ends with an
        // error before anything reaches the server.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        QVERIFY(make({{f().recording(), {}, {}}}));
        QCOMPARE(f().errorOf(m_setID), u"Please sign in first."_s);
        QVERIFY(f().server.requests().isEmpty());
    }

    void startsOnlyOnce()
    {
        MeetingProject *r = f().recording();
        f().accept(u"j1"_s);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {FakeResponse::json(200, ReviewJobsFixture::result(1, 0))});
        QSignalSpy running(f().generator.get(), &ReviewGenerator::runningChanged);
        QSignalSpy errors(f().generator.get(), &ReviewGenerator::errorsChanged);
        // Runs without waiting for the end. The set is marked as running before control returns,
        // so the checks below hold without a turn of the event loop, and a second tap can't slip
        // in between.
        runDetached(f().generator->generate(m_setID, u"S"_s, u"custom"_s, {{r, {}, {}}}, {}, false, u"en"_s));
        QVERIFY(f().generator->isGenerating(m_setID));
        QCOMPARE(running.size(), 1);
        QCOMPARE(errors.size(), 1);
        // A second call while it runs, and a call without sources, change nothing and send nothing.
        QVERIFY(make({{r, {}, {}}}));
        // This call uses a new set id, so it is the empty source list that stops it and not the
        // job already running.
        QVERIFY(f().runToEnd(f().generator->generate(QUuid::createUuid(), u"S"_s, u"custom"_s, {}, {}, false, {})));
        QCOMPARE(running.size(), 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY(f().runUntilDone(m_setID));
        QVERIFY(stored());
        // Counted after the end, so a submission that the second call had merely put off would
        // show up here too.
        QCOMPARE(f().posts().size(), 1);
        QVERIFY(!f().generator->isGenerating(m_setID));
    }

    // A remake puts new content into an old set. The set's own title, edited mark, creation time
    // and extra keys stay, its translations go, and old practice survives only if the result
    // brings none.
    void remakeCarriesOver_data()
    {
        QTest::addColumn<bool>("resultHasPractice");
        QTest::newRow("result without practice") << false;
        QTest::newRow("result with practice") << true;
    }
    void remakeCarriesOver()
    {
        QFETCH(bool, resultHasPractice);
        MeetingProject *r = f().recording();
        ReviewSet old = ReviewStoreFixture::makeSet(u"My own title"_s, 2);
        old.edited = true;
        old.createdAt = u"2025-01-01T00:00:00Z"_s;
        old.extra.insert(u"later_key"_s, JSONValue::number(5));
        old.practice = QList<ReviewPracticeItem>{{.id = u"p_old"_s, .question = u"Old?"_s}};
        old.translations = QMap<QString, ReviewTranslation>{{u"ja"_s, ReviewTranslation{}}};
        old.questions = {ReviewQuestion{.id = u"q_old"_s, .question = u"Q?"_s, .choices = {u"x"_s, u"y"_s}}};
        f().base.store.upsertSet(old);
        // An answer to the old question, so that there is progress which the remake has to
        // replace. The old set has one question and the new one two.
        f().base.store.recordQuizAnswer(old, 0, 0);
        m_setID = old.id;

        QJsonObject result = ReviewJobsFixture::result(1, 2);
        if (resultHasPractice)
            result.insert(u"practice"_s, QJsonArray{ReviewJobsFixture::practiceItem(u"New?"_s)});
        f().accept(u"j1"_s);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {FakeResponse::json(200, result)});
        // The last argument makes this a remake. The title passed here loses against the user's
        // own title in the edited set.
        QVERIFY(make({{r, {}, {}}}, u"en"_s, u"Server title"_s, true));
        QCOMPARE(f().posts().first().json().toObject().value(u"regenerate"_s), QJsonValue(true));

        const ReviewSet set = *stored();
        QCOMPARE(set.title, u"My own title"_s);
        QVERIFY(set.edited);
        QCOMPARE(set.createdAt, old.createdAt);
        QCOMPARE(set.extra, old.extra);
        QVERIFY(!set.translations);
        QVERIFY(!set.cram);
        QCOMPARE(set.cards.size(), 1);
        QCOMPARE(set.practice->size(), 1);
        QCOMPARE(set.practice->first().question, resultHasPractice ? u"New?"_s : u"Old?"_s);
        // Progress starts again on the new questions.
        const ReviewProgress progress = f().base.store.progressForSet(set.id);
        QVERIFY(progress.quiz);
        // Quiz progress belongs to a certain list of questions, and isCurrent() tells whether it
        // fits the set as now stored.
        QVERIFY(progress.quiz->isCurrent(set));
    }

    // In every row the set goes out of reach between submission and result. The result is then
    // dropped without an error text, and the record goes as well.
    void resultsForAnotherAccountOrAGoneSet_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("signed out") << u"signOut"_s;
        QTest::newRow("another account") << u"switch"_s;
        QTest::newRow("set deleted") << u"delete"_s;
    }
    void resultsForAnotherAccountOrAGoneSet()
    {
        QFETCH(QString, meanwhile);
        ReviewSet old = ReviewStoreFixture::makeSet(u"Old"_s);
        f().base.store.upsertSet(old);
        m_setID = old.id;
        f().accept(u"j1"_s);
        // The change is made inside the answer to the poll, so it surely falls after the
        // submission and before the result is handled. The handler holds references to locals,
        // which is fine because make() returns only when the run has ended.
        f().server.route("GET", u"/v1/review/jobs/j1"_s, [&](const RecordedRequest &) {
            if (meanwhile == u"signOut"_s)
                f().base.store.load(std::nullopt);
            else if (meanwhile == u"switch"_s)
                f().base.store.load(u"U2"_s);
            else
                f().base.store.deleteSet(m_setID);
            return FakeResponse::json(200, ReviewJobsFixture::result(1, 1));
        });
        // It has to be a remake: a first generation has no stored set yet, so a missing one would
        // mean nothing there.
        QVERIFY(make({{f().recording(), {}, {}}}, u"en"_s, u"New"_s, true));
        QVERIFY(f().generator->errors().isEmpty());
        QVERIFY(!f().hasPendingRecord());
        // Signed out there is no set to find, the second account must not receive one, and a
        // deleted set must not come back.
        QVERIFY(!stored());
        if (meanwhile != u"delete"_s) {
            // Back in the first account the old set is still there with its old title, so the late
            // result did not reach it by another way either.
            f().base.store.load(f().account);
            QCOMPARE(stored()->title, u"Old"_s);
        }
    }

    void remakeGathersLiveRecordings()
    {
        CourseCategory *course = f().course(u"Biology"_s);
        MeetingProject *binned = f().recording({.inBin = true});
        MeetingProject *first = f().recording({.category = course});
        MeetingProject *second = f().recording();
        // The ids are a mix on purpose: one that is no UUID, one of a binned recording, and two
        // live ones in lower and upper case. The first and third are passed over, and letter case
        // makes no difference.
        ReviewSet set = ReviewStoreFixture::makeSet(u"Mix"_s, 1, u"custom"_s,
                                                    {u"not a uuid"_s, second->id().toString(QUuid::WithoutBraces),
                                                     binned->id().toString(QUuid::WithoutBraces),
                                                     first->id().toString(QUuid::WithoutBraces).toUpper()});
        set.language = QString();
        // Chapters are looked up by the recording id in upper case without braces, whatever form
        // the id has in the list of recordings.
        set.chapters.insert(first->id().toString(QUuid::WithoutBraces).toUpper(), {u"Ch"_s});
        f().base.store.upsertSet(set);
        m_setID = set.id;
        f().accept(u"j1"_s);
        f().answerJob("GET", u"/v1/review/jobs/j1"_s, {FakeResponse::json(200, ReviewJobsFixture::result(1, 1))});

        // Returns while the job still runs, so the end is awaited through runUntilDone(). The
        // courses are passed in because a source carries the name of its recording's course.
        f().generator->regenerate(set, *f().library, {course});
        QVERIFY(f().generator->isGenerating(set.id));
        QVERIFY(f().runUntilDone(set.id));
        const QJsonObject body = f().posts().first().json().toObject();
        QCOMPARE(body.value(u"regenerate"_s), QJsonValue(true));
        QCOMPARE(body.value(u"language"_s).toString(), u"en"_s);
        const QJsonArray sources = body.value(u"sources"_s).toArray();
        QCOMPARE(sources.size(), 2);
        // Sources follow the order of ids in the set, not the order in which the recordings were
        // made: second comes before first.
        QCOMPARE(sources.at(0).toObject(), f().generator->sourcePayload({second, std::nullopt, {}}));
        QCOMPARE(sources.at(1).toObject(), f().generator->sourcePayload({first, u"Biology"_s, {u"Ch"_s}}));
        // The stored set now lists only the recordings that were used, two of the four ids it had.
        QCOMPARE(stored()->recordingIDs.size(), 2);
    }

    void remakeWithoutRecordings()
    {
        MeetingProject *binned = f().recording({.inBin = true});
        // Two ways to end up with no source: a recording that is in the bin, and an id that can't
        // name a recording. Both give the same text, and the set is never marked as running.
        for (const QStringList &ids : {QStringList{binned->id().toString(QUuid::WithoutBraces)},
                                       QStringList{u"R1"_s}}) {
            const ReviewSet set = ReviewStoreFixture::makeSet(u"Gone"_s, 1, u"lecture"_s, ids);
            f().generator->regenerate(set, *f().library, {});
            QCOMPARE(f().errorOf(set.id), u"The recordings for this review set were deleted."_s);
            QVERIFY(!f().generator->isGenerating(set.id));
        }
        // Lets the event loop turn for a moment, so a request sent in the background would have
        // arrived before the check that there is none.
        QTest::qWait(20);
        QVERIFY(f().server.requests().isEmpty());
    }

    void observedMaps()
    {
        ReviewGenerator &generator = *f().generator;
        QSignalSpy running(&generator, &ReviewGenerator::runningChanged);
        QSignalSpy errors(&generator, &ReviewGenerator::errorsChanged);
        const QUuid id = QUuid::createUuid();
        generator.setErrors({{id, u"x"_s}});
        // Setting an equal map again is silent, so listeners hear only real changes; the same
        // holds below for an empty map of running sets. Ending a single entry signals even if that
        // set was not running.
        generator.setErrors({{id, u"x"_s}});
        QCOMPARE(errors.size(), 1);
        generator.setRunning({});
        QCOMPARE(running.size(), 0);
        generator.endRunning(id); // one entry: always heard
        QCOMPARE(running.size(), 1);
    }
};

PELKO_TEST(ReviewGeneratorTest)
#include "tst_review_generator.moc"
