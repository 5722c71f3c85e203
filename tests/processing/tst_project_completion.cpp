/*
 * Completes runs with a ready-made summary and checks the stored result, the title, the filing
 * into course folders and the desktop notification. CompletionBench joins a fresh library and
 * client for each test to one fake server, and its complete() drives a single run to its end.
 * Scripted chat replies are used up in the order of the requests, so a test lists them in the
 * order the completion asks. The notification checks sit in a class of their own that does its
 * work only in a child process on a private bus, started by the first class.
 */
#include "ai/openai_compatible_client.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "support/gateway_replies.h"
#include "model/course_category.h"
#include "model/default_recording_title.h"
#include "platform/desktop_notifications.h"
#include "processing/processing_coordinator.h"
#include "processing/processing_run.h"
#include "processing_fixture.h"
#include "support/fake_notification_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_project_completion_detail {

// The client's base address already ends in /v1; the server routes and the request lists need the
// full path.
constexpr auto kChat = "/v1/chat/completions";
// A non-empty value of this environment variable tells the notification class that it runs in the
// child process.
constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_COMPLETION_NOTIFICATIONS";

// Builds the summary the tests complete with. The topic and the section titles vary because the
// project's title is taken from them.
MeetingSummary summary(const QString &topic = u"Elasticity"_s, const QStringList &sections = {})
{
    MeetingSummary summary;
    summary.basicInfo.topic = topic;
    for (const QString &title : sections)
        summary.sections.append(TopicSection{title, {}, {}, {}, {}, {}, {}});
    // Exactly one term, which the stored terms count of 1 relies on.
    summary.terms = {GlossaryTerm{u"elasticity"_s, u"弹性"_s, QString()}};
    summary.cardSummary = u"How demand answers price."_s;
    return summary;
}

// What the tests share: the library, a gateway client on the fake server, and the completion of one run.
struct CompletionBench {
    test::ProcessingFixture fixture;
    // Started once for a test class and kept running; setUp() only clears the recorded requests.
    test::FakeServer server;
    std::shared_ptr<OpenAICompatibleClient> client;

    // The server must be running by now, because its address goes into the client. A new client
    // for each test keeps token counts from carrying over from the test before.
    void setUp()
    {
        fixture.setUp();
        server.clearRequests();
        client = std::make_shared<OpenAICompatibleClient>(server.baseUrl().toString() + u"/v1"_s, u"token"_s,
                                                          u"pelko-summary"_s);
    }
    // Blocks until the completion has ended, so the local coordinator and run outlive the
    // coroutine that uses them. Success is an empty result, which is why callers check for its
    // negation.
    std::optional<ProcessingRunError> complete(MeetingProject *project, const MeetingSummary &summary)
    {
        ProcessingCoordinator coordinator;
        const ProcessingRun run(*project, *fixture.store, false);
        return QCoro::waitFor(coordinator.completeRun(run, summary, client));
    }
    // Every chat request since setUp(), including any that a test sends through the client itself.
    QList<test::RecordedRequest> requests() const { return server.requests("POST", QString::fromLatin1(kChat)); }
};

} // namespace tst_project_completion_detail

class ProjectCompletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before the first init(), which needs the server's address.
    void initTestCase() { QVERIFY(m_bench.server.start()); }
    void init() { m_bench.setUp(); }
    void cleanup() { m_bench.fixture.tearDown(); }

    void storesTheSummaryAndCompletes()
    {
        using namespace tst_project_completion_detail;
        // The summary's own request left its token counts on the client; filing then meets a gateway error, which
        // must not reach the status.
        const QList<test::FakeResponse> replies{test::chatReply(u"{}"_s, 1200, 300),
                                                test::FakeResponse::json(502, QJsonObject{})};
        // The first reply answers the request made directly below, the second the filing question
        // asked during completion.
        m_bench.server.routeSequence("POST", QString::fromLatin1(kChat), replies);
        // Sent by the test itself so that the client holds 1200 and 300 tokens when the completion
        // reads them.
        QVERIFY(QCoro::waitFor(m_bench.client->complete({ChatMessage::user(u"summarise"_s)}, true, 100, 0)).value);

        MeetingProject *project = m_bench.fixture.addProject(u"Lecture 4"_s);
        project->setStatusRaw(u"analyzing"_s);
        project->setProgress(0.9);
        project->setStatusMessage(u"Summarizing…"_s);
        // From here on the project gets leftovers of earlier work: a skip reason, a summary
        // document, a suggested folder and an old card text. Completion has to clear or replace
        // each of them.
        project->setSummarySkipReason(u"tooShort"_s);
        project->setSummaryDocData(QByteArray("{}"));
        project->setSuggestedCategoryID(QUuid::createUuid());
        project->setCardSummary(u"old"_s);
        // Moves the clock away from the project's creation, so the two time stamps below must come
        // from the completion.
        m_bench.fixture.clock->advance(Milliseconds(5000));

        // An empty result although the filing request got a 502: the filing error does not fail
        // the run.
        QVERIFY(!m_bench.complete(project, summary()));

        QCOMPARE(m_bench.requests().size(), 2); // the summary's, then the filing question
        // Reading through a reopened library proves that the values were saved and not only set on
        // the object in memory.
        auto reopened = m_bench.fixture.reopened();
        QVERIFY(reopened);
        const MeetingProject *stored = reopened->project(project->id());
        QVERIFY(stored);
        QCOMPARE(stored->statusRaw(), u"completed"_s);
        QCOMPARE(stored->progress(), 1.0);
        QVERIFY(!stored->statusMessage());
        QVERIFY(!stored->summaryDocData());
        QVERIFY(!stored->suggestedCategoryID());
        QVERIFY(!stored->summarySkipReason());
        QCOMPARE(stored->summaryModel(), std::optional<QString>(u"pelko-summary"_s));
        QCOMPARE(stored->summaryInputTokens(), 1200);
        QCOMPARE(stored->summaryOutputTokens(), 300);
        QCOMPARE(stored->summaryCostUSD(), -1.0);
        QCOMPARE(stored->summaryGeneratedAt(), std::optional<Date>(m_bench.fixture.clock->now()));
        QCOMPARE(stored->updatedAt(), m_bench.fixture.clock->now());
        QCOMPARE(stored->summary(), std::optional<MeetingSummary>(summary()));
        QCOMPARE(stored->termsCount(), 1);
        QCOMPARE(stored->cardSummary(), std::optional<QString>(u"How demand answers price."_s));
        QVERIFY(stored->searchText().contains(u"elasticity"_s));
    }

    // The topic replaces a title only when the title is empty, equals the source file's name, is
    // marked automatic or has the form of a default recording title.
    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sourceFileName"); // null: none
        QTest::addColumn<bool>("isAutoTitle");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("expected");
        const QString file = u"talk.m4a"_s;
        // The title equals the source file name, so the user is not taken to have chosen it.
        QTest::newRow("imported file's name") << file << file << false << u"Elasticity"_s << QStringList{}
                                              << u"Elasticity"_s;
        QTest::newRow("chosen by the user") << u"My notes"_s << QString() << false << u"Elasticity"_s
                                            << QStringList{} << u"My notes"_s;
        // The same title as in the row before is replaced here, because the automatic mark alone
        // is enough.
        QTest::newRow("chosen, marked automatic") << u"My notes"_s << QString() << true << u"Elasticity"_s
                                                  << QStringList{} << u"Elasticity"_s;
        QTest::newRow("empty") << QString() << QString() << false << u"Elasticity"_s << QStringList{}
                               << u"Elasticity"_s;
        // The default is recognised by its form and not by the project's own date. The topic is
        // trimmed as well: spaces and the line break around "Elasticity" go.
        QTest::newRow("English default of another day") << u"Recording Mar 5 10:00"_s << QString() << false
                                                        << u"  Elasticity \n"_s << QStringList{} << u"Elasticity"_s;
        QTest::newRow("Chinese default without 日") << u"录音 3月5 9:07"_s << QString() << false << u"Elasticity"_s
                                                   << QStringList{} << u"Elasticity"_s;
        QTest::newRow("Chinese default") << u"录音 12月25日 21:30"_s << QString() << false << u"Elasticity"_s
                                         << QStringList{} << u"Elasticity"_s;
        // The month is matched with its case, so "mar" makes this a title of the user's.
        QTest::newRow("month in lower case") << u"Recording mar 5 10:00"_s << QString() << false << u"Elasticity"_s
                                             << QStringList{} << u"Recording mar 5 10:00"_s;
        // The form has to cover the whole title; the added "(2)" is enough to keep it.
        QTest::newRow("default with more after it") << u"Recording Mar 5 10:00 (2)"_s << QString() << false
                                                    << u"Elasticity"_s << QStringList{}
                                                    << u"Recording Mar 5 10:00 (2)"_s;
        // With an empty topic the first section's title is used, trimmed in the same way; the
        // second is ignored.
        QTest::newRow("empty topic: first section") << u"Recording Mar 5 10:00"_s << QString() << false << QString()
                                                    << QStringList{u" Supply curves "_s, u"Other"_s}
                                                    << u"Supply curves"_s;
        // A topic of blanks counts as empty, and with no section to fall back on the old title
        // stays.
        QTest::newRow("empty topic, no sections") << u"Recording Mar 5 10:00"_s << QString() << false << u"  "_s
                                                  << QStringList{} << u"Recording Mar 5 10:00"_s;
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, sourceFileName);
        QFETCH(bool, isAutoTitle);
        QFETCH(QString, topic);
        QFETCH(QStringList, sections);
        QFETCH(QString, expected);
        MeetingProject *project = m_bench.fixture.addProject(title);
        // The rows without a source file hold a null QString, and their projects are left with no
        // name at all.
        if (!sourceFileName.isNull())
            project->setSourceFileName(sourceFileName);
        project->setIsAutoTitle(isAutoTitle);
        QVERIFY(!m_bench.complete(project, tst_project_completion_detail::summary(topic, sections)));
        QCOMPARE(project->title(), expected);
        // The automatic mark goes once the title is replaced: "My notes" marked automatic becomes
        // "Elasticity" and is no longer marked.
        QCOMPARE(project->isAutoTitle(), expected == title && isAutoTitle);
    }

    // The title a recording got when it started, whatever the language and the day.
    void ownDefaultTitleIsReplaceable()
    {
        MeetingProject *project = m_bench.fixture.addProject();
        // Built from the project's creation time, as the check compares against the default for
        // that moment.
        project->setTitle(defaultRecordingTitle(project->createdAt()));
        QVERIFY(ProcessingCoordinator::isReplaceableTitle(*project));
        // One trailing space is enough to make it a title to keep.
        project->setTitle(project->title() + u" "_s);
        QVERIFY(!ProcessingCoordinator::isReplaceableTitle(*project));
    }

    void emptyCardSummaryClearsTheCard()
    {
        MeetingProject *project = m_bench.fixture.addProject();
        project->setCardSummary(u"old"_s);
        MeetingSummary summary = tst_project_completion_detail::summary();
        // An empty text must remove the old card text and not leave it beside the new summary.
        summary.cardSummary.clear();
        QVERIFY(!m_bench.complete(project, summary));
        QVERIFY(!project->cardSummary());
    }

    void goneProjectEndsInACancellation()
    {
        MeetingProject *project = m_bench.fixture.addProject();
        ProcessingCoordinator coordinator;
        const ProcessingRun run(*project, *m_bench.fixture.store, false);
        // Removed after the run was built, so the completion finds the project gone. It must end
        // before it sends any request.
        m_bench.fixture.store->remove(project);
        const auto result =
            QCoro::waitFor(coordinator.completeRun(run, tst_project_completion_detail::summary(), m_bench.client));
        QVERIFY(result && result->isCancellation());
        QVERIFY(m_bench.requests().isEmpty());
    }

    // A timetable filing the model overturns is undone, and the now unfiled recording goes on to AI filing.
    void overturnedTimetableFilingThenFiling()
    {
        using namespace tst_project_completion_detail;
        // The store takes ownership of the folder and hands back a plain pointer for the test to
        // use.
        CourseCategory *folder = m_bench.fixture.store->insert(std::make_unique<CourseCategory>(u"Algorithms"_s, 0));
        MeetingProject *project = m_bench.fixture.addProject(u"Algorithms · Class 2"_s);
        project->setCategoryID(folder->id());
        // Marks the folder as the timetable's choice and carries a default title along with it.
        // This record is what the completion looks at again, and undoing the filing removes it.
        CourseAutoFile::setRecord(CourseAutoFile::Record{folder->id(), u"Algorithms"_s, false,
                                                         u"Recording Mar 5 10:00"_s, true, false},
                                  project->id());
        // The first reply rejects the timetable's folder with confidence 0.9, which undoes the
        // filing. The second offers the same folder at only 0.5 and names a new one, so the
        // recording stays unfiled and "Sorting" is kept as a suggestion.
        m_bench.server.routeSequence(
            "POST", QString::fromLatin1(kChat),
            {test::chatReply(u"{\"fits\": false, \"confidence\": 0.9}"_s),
             test::chatReply(u"{\"category\": \"Algorithms\", \"confidence\": 0.5, \"newFolder\": \"Sorting\"}"_s)});
        QVERIFY(!m_bench.complete(project, summary(u"Elasticity"_s)));

        const auto sent = m_bench.requests();
        QCOMPARE(sent.size(), 2);
        // The order matters: the strict check of the existing filing comes first, and only its
        // rejection leads to the question that lists the folders.
        QVERIFY(test::messageContent(sent[0], u"system"_s).endsWith(CategorySuggester::strictSystemMessage()));
        QVERIFY(test::messageContent(sent[1], u"user"_s).startsWith(u"Folders:\nFolder: Algorithms\n"_s));
        QVERIFY(!project->categoryID());
        QVERIFY(!CourseAutoFile::record(project->id()));
        // The filing had renamed the recording; undoing it gives the summary's title, not the old default.
        QCOMPARE(project->title(), u"Elasticity"_s);
        QCOMPARE(CourseAutoFile::suggestedCourse(project->id()), std::optional<QString>(u"Sorting"_s));
        QCOMPARE(project->statusRaw(), u"completed"_s);
    }

    // Runs the other class in a child process and judges it by its output: a leading "!needs"
    // skips the test, any other leading "!" fails it with that output as the message.
    void notificationNamesTheFolder()
    {
        const QByteArray output = test::runClassOnPrivateBus(u"CompletionNotificationBusTest"_s,
                                                             tst_project_completion_detail::kPrivateBusFlag);
        // Tested before the plain "!" because it begins with the same character and would
        // otherwise count as a failure.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }

private:
    tst_project_completion_detail::CompletionBench m_bench;
};

// Checks the notifications that a completion posts, against a fake service on the session bus.
class CompletionNotificationBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The class is registered like the others, so in an ordinary run it has to skip itself
        // here, before it touches the session bus.
        if (qEnvironmentVariableIsEmpty(tst_project_completion_detail::kPrivateBusFlag))
            QSKIP("runs in the child that ProjectCompletionTest starts on a bus of its own");
        // The fake service must be on the bus before the first completion posts to it.
        QVERIFY(m_service.registerOnSessionBus());
        QVERIFY(m_bench.server.start());
    }
    void init()
    {
        m_bench.setUp();
        // The service lives as long as the class, so older calls are dropped to let each test
        // count from index 0.
        m_service.calls.clear();
    }
    void cleanup() { m_bench.fixture.tearDown(); }
    void cleanupTestCase() { test::FakeNotificationService::unregister(); }

    void folderNamedOnlyForAFiledRecording()
    {
        // Each filing question fails with a 502, so the second recording stays without a folder.
        m_bench.server.route("POST", QString::fromLatin1(tst_project_completion_detail::kChat),
                             test::FakeResponse::json(502, QJsonObject{}));
        CourseCategory *folder = m_bench.fixture.store->insert(std::make_unique<CourseCategory>(u"Algorithms"_s, 0));
        MeetingProject *filed = m_bench.fixture.addProject(u"Week 3"_s);
        filed->setCategoryID(folder->id());
        MeetingProject *unfiled = m_bench.fixture.addProject(u"Week 4"_s);
        // Created before the first completion, which may already post while it runs.
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        QVERIFY(!m_bench.complete(filed, tst_project_completion_detail::summary()));
        // The signal may have arrived during complete(). Waiting without looking at the count
        // first would then wait for a further signal until it timed out.
        QVERIFY(posted.count() == 1 || posted.wait());
        // Completed only after the first notification was posted, which fixes the order of the two
        // recorded calls.
        QVERIFY(!m_bench.complete(unfiled, tst_project_completion_detail::summary()));
        QVERIFY(posted.count() == 2 || posted.wait());
        QCOMPARE(m_service.calls.size(), 2);
        // The folder's name stands before the title. "Week 3" is not a default title, so the
        // summary's topic has not replaced it.
        QCOMPARE(m_service.calls[0].title, u"“Algorithms · Week 3” summary is ready"_s);
        // The identifier joins "summary|" and the project's id, which ties the notification to its
        // recording.
        QCOMPARE(m_service.calls[0].hints.value(u"x-pelko-identifier"_s).toString(),
                 u"summary|"_s + uuidText(filed->id()));
        QCOMPARE(m_service.calls[1].title, u"“Week 4” summary is ready"_s);
    }

private:
    test::FakeNotificationService m_service;
    tst_project_completion_detail::CompletionBench m_bench;
};

PELKO_TEST(ProjectCompletionTest)
PELKO_TEST(CompletionNotificationBusTest)
#include "tst_project_completion.moc"
