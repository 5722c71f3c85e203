/*
 * Checks how a recording is offered a folder by the AI, by looking at the requests sent to a fake
 * server and at what is left in the project and the settings. init() makes a fresh fixture, client
 * and project; a test then adds folders or stored names, scripts the chat route and calls file(),
 * which returns only when the filing has ended. A good choice of an existing folder takes two
 * requests, the choice and a strict check, and ends in suggestedCategoryID(). A new name goes to
 * the settings instead. Filing never sets categoryID() in these tests; only the user does.
 */
#include "ai/openai_compatible_client.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "support/gateway_replies.h"
#include "model/course_category.h"
#include "processing/processing_coordinator.h"
#include "processing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_ai_folder_filing_detail {

// The client is given the server address plus "/v1", so its chat requests arrive under this path.
constexpr auto kChat = "/v1/chat/completions";

MeetingSummary summary()
{
    MeetingSummary summary;
    summary.basicInfo.topic = u"Elasticity"_s;
    summary.overview = u"Price elasticity of demand."_s;
    return summary;
}

} // namespace tst_ai_folder_filing_detail

// The server is started once and serves all tests, while the fixture, the client and the project
// are made anew for each.
class AIFolderFilingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        m_fixture.setUp();
        // The recorded requests would otherwise carry over from the test before and spoil the
        // counts.
        m_server.clearRequests();
        m_client = std::make_shared<OpenAICompatibleClient>(m_server.baseUrl().toString() + u"/v1"_s, u"token"_s,
                                                            u"pelko-summary"_s);
        m_project = m_fixture.addProject(u"Lecture 4"_s);
    }
    void cleanup() { m_fixture.tearDown(); }

    void newFolderInAnEmptyLibrary()
    {
        // The reply sits in a Markdown code fence and has confidence 0; the name must be taken all
        // the same, as no existing folder was chosen.
        const QString reply = u"```json\n{\"category\": null, \"confidence\": 0, \"newFolder\": \"ECON 101\"}\n```"_s;
        m_server.route("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat), test::chatReply(reply));
        file();
        const auto sent = requests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(test::messageContent(sent[0], u"user"_s)
                    .startsWith(u"Folders:\n(none yet)\n\nRecording:\nTitle: Lecture 4\n"_s));
        QVERIFY(test::messageContent(sent[0], u"system"_s).endsWith(CategorySuggester::filingSystemMessage(true)));
        QVERIFY(CategorySuggester::filingSystemMessage(true).contains(
            u"put a short folder name for that course in \"newFolder\""_s));
        const QJsonObject body = sent[0].json().toObject();
        // The choice may use 120 tokens; the strict check in decisions() is held to 60.
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 120);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);

        // The key is spelled out here, so a change to the stored form of the setting is noticed.
        QCOMPARE(Settings::standard().stringValue(u"autoFile.suggest."_s + uuidText(m_project->id())),
                 std::optional<QString>(u"ECON 101"_s));
        QVERIFY(!m_project->suggestedCategoryID());
        QVERIFY(!m_project->categoryID());
    }

    // With no folder to choose from and a name already stored, no answer could add anything, so no
    // request may go out.
    void nothingToAskWithASuggestedCourseAndNoFolders()
    {
        CourseAutoFile::setSuggestedCourse(u"ECON 101"_s, m_project->id());
        file();
        QVERIFY(requests().isEmpty());
    }

    void entryChecks_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("filed") << 0;
        QTest::newRow("dismissed") << 1;
        QTest::newRow("picked by hand") << 2;
    }
    // A folder exists in each row, so there would be something to ask; the one reason set must be
    // enough to stop the request.
    void entryChecks()
    {
        QFETCH(int, reason);
        addFolder(u"Microeconomics"_s);
        // A random id that belongs to no folder: it is enough that the recording has one.
        if (reason == 0)
            m_project->setCategoryID(QUuid::createUuid());
        if (reason == 1)
            CourseAutoFile::setSuggestState({std::nullopt, std::nullopt, false, true}, m_project->id());
        if (reason == 2)
            Settings::standard().setBool(CourseAutoFile::userPickedKey(m_project->id()), true);
        file();
        QVERIFY(requests().isEmpty());
    }

    // A folder makes the question worthwhile, but the stored "ECON 101" rules out new names. The
    // prompt must therefore not offer "newFolder" or list the other recording's "History", and a
    // "Physics" sent anyway must not replace the stored name.
    void onlyExistingFoldersOnceACourseWasSuggested()
    {
        addFolder(u"Microeconomics"_s);
        CourseAutoFile::setSuggestedCourse(u"ECON 101"_s, m_project->id());
        MeetingProject *other = m_fixture.addProject(u"Other"_s);
        CourseAutoFile::setSuggestedCourse(u"History"_s, other->id());
        m_server.route("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat),
                       test::chatReply(u"{\"category\": null, \"confidence\": 0.9, \"newFolder\": \"Physics\"}"_s));
        file();
        const auto sent = requests();
        QCOMPARE(sent.size(), 1);
        const QString system = test::messageContent(sent[0], u"system"_s);
        // The expected JSON closes right after the confidence, which leaves no room for a further
        // key.
        QVERIFY(system.endsWith(u"\"confidence\": <0.0-1.0>}"_s));
        QVERIFY(!system.contains(u"newFolder"_s));
        QVERIFY(!test::messageContent(sent[0], u"user"_s).contains(u"Names already suggested"_s));
        QCOMPARE(CourseAutoFile::suggestedCourse(m_project->id()), std::optional<QString>(u"ECON 101"_s));
        QVERIFY(!m_project->suggestedCategoryID());
    }

    // Each row gives the model's two answers and what they must leave behind. The limit of 0.85 is
    // inclusive and holds for both answers: 0.85 twice gives a suggestion, while 0.849 in either
    // one gives none.
    void decisions_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("check"); // empty: the check must not be asked
        QTest::addColumn<bool>("suggestsFolder");
        QTest::addColumn<QString>("newFolder"); // null: none stored
        QTest::newRow("both at 0.85")
            << u"{\"category\": \"Microeconomics\", \"confidence\": 0.85}"_s
            << u"{\"fits\": true, \"confidence\": 0.85}"_s << true << QString();
        // The choice already fails, so the empty check column also means that just one request is
        // expected.
        QTest::newRow("choice at 0.849")
            << u"{\"category\": \"Microeconomics\", \"confidence\": 0.849}"_s << QString() << false << QString();
        QTest::newRow("check at 0.849")
            << u"{\"category\": \"Microeconomics\", \"confidence\": 0.9}"_s
            << u"{\"fits\": true, \"confidence\": 0.849}"_s << false << QString();
        // The first answer named a folder, so its "newFolder" is dropped for good, even when the
        // check then says no.
        QTest::newRow("failed check leaves no new folder either")
            << u"{\"category\": \"Microeconomics\", \"confidence\": 0.9, \"newFolder\": \"ECON 101\"}"_s
            << u"{\"fits\": false, \"confidence\": 0.9}"_s << false << QString();
        // "microeconomics" is not the name of the folder "Microeconomics", so this counts as
        // choosing none: no check is asked, and the new name is kept.
        QTest::newRow("letter case is no choice")
            << u"{\"category\": \"microeconomics\", \"confidence\": 0.95, \"newFolder\": \"ECON 101\"}"_s << QString()
            << false << u"ECON 101"_s;
        QTest::newRow("prose around the choice")
            << u"Here you go: {\"category\": \"Microeconomics\", \"confidence\": 0.95} Hope that helps."_s
            << u"```json\n{\"fits\": true, \"confidence\": 0.99}\n```"_s << true << QString();
        // The closing brace is missing, so nothing in the reply may be used, although the name and
        // confidence are readable.
        QTest::newRow("cut off") << u"{\"category\": \"Microeconomics\", \"confidence\": 0.95"_s << QString() << false
                                 << QString();
        // 30 characters is the longest name taken; 31 is discarded whole, not shortened. A missing
        // confidence does not matter for a new name.
        QTest::newRow("new name of 31 characters")
            << u"{\"category\": null, \"newFolder\": \""_s + QString(31, u'x') + u"\"}"_s << QString() << false
            << QString();
        QTest::newRow("new name of 30 characters")
            << u"{\"category\": null, \"newFolder\": \""_s + QString(30, u'x') + u"\"}"_s << QString() << false
            << QString(30, u'x');
    }
    void decisions()
    {
        QFETCH(QString, choice);
        QFETCH(QString, check);
        QFETCH(bool, suggestsFolder);
        QFETCH(QString, newFolder);
        const QUuid folder = addFolder(u"Microeconomics"_s);
        // The length of this list is also the number of requests expected below: one, or two when
        // a check is asked.
        QList<test::FakeResponse> replies{test::chatReply(choice)};
        if (!check.isEmpty())
            replies.append(test::chatReply(check));
        m_server.routeSequence("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat), replies);
        file();

        const auto sent = requests();
        QCOMPARE(sent.size(), replies.size());
        if (!check.isEmpty()) {
            QVERIFY(test::messageContent(sent[1], u"system"_s).endsWith(CategorySuggester::strictSystemMessage()));
            QVERIFY(test::messageContent(sent[1], u"user"_s)
                        .startsWith(u"Folder: Microeconomics\n(no recordings yet)\n\nRecording:\nTitle: Lecture 4"_s));
            QCOMPARE(sent[1].json().toObject().value(u"max_tokens"_s).toInt(), 60);
        }
        QCOMPARE(m_project->suggestedCategoryID(), suggestsFolder ? std::optional<QUuid>(folder) : std::nullopt);
        QCOMPARE(CourseAutoFile::suggestedCourse(m_project->id()),
                 newFolder.isNull() ? std::optional<QString>() : std::optional<QString>(newFolder));
        QVERIFY(!m_project->categoryID());
        // addFolder() has saved already, so any change still open here would come from the filing,
        // which must save what it sets.
        QVERIFY(!m_fixture.store->hasChanges());
    }

    // One request and no more: a 502 is not tried again, and it leaves neither a name nor a
    // suggestion.
    void gatewayErrorEndsSilently()
    {
        m_server.route("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat),
                       test::FakeResponse::json(502, QJsonObject{}));
        file();
        QCOMPARE(requests().size(), 1);
        QVERIFY(!CourseAutoFile::suggestedCourse(m_project->id()));
        QVERIFY(!m_project->suggestedCategoryID());
    }

    void filedByTheUserWhileTheModelAnswered()
    {
        const QUuid folder = addFolder(u"Microeconomics"_s);
        const QUuid chosenByUser = addFolder(u"Statistics"_s);
        QList<test::FakeResponse> replies{
            test::chatReply(u"{\"category\": \"Microeconomics\", \"confidence\": 0.95}"_s),
            test::chatReply(u"{\"fits\": true, \"confidence\": 0.95}"_s)};
        int answered = 0;
        // `answered` is 0 for the choice and 1 for the check, so the folder is set after the
        // choice was answered and before the check is. Capturing by reference works because file()
        // waits for the filing to end.
        m_server.route("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat),
                       [&](const test::RecordedRequest &) {
                           // The user drops the recording on a folder while the strict check is out.
                           if (answered == 1)
                               m_project->setCategoryID(chosenByUser);
                           return replies.at(answered++);
                       });
        file();
        // Both answers were good enough for a suggestion, so only a fresh look at the project
        // after the check can have held it back.
        QCOMPARE(answered, 2);
        QCOMPARE(m_project->categoryID(), std::optional<QUuid>(chosenByUser));
        QVERIFY(!m_project->suggestedCategoryID());
        Q_UNUSED(folder);
    }

    void onlyTheTwentyNewestPendingNames()
    {
        for (int i = 0; i < 25; ++i) {
            MeetingProject *other = m_fixture.addProject(u"Other %1"_s.arg(i));
            // The times lie 1000 seconds apart, so the order is certain: "Other 24" is the newest
            // and "Other 0" the oldest.
            other->setCreatedAt(Date::fromReferenceSeconds(1000.0 * i));
            CourseAutoFile::setSuggestedCourse(u"Course %1"_s.arg(i), other->id());
        }
        m_server.route("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat),
                       test::chatReply(u"{\"category\": null}"_s));
        file();
        QStringList newest;
        // 24 down to 5 makes twenty names, newest first; courses 0 to 4 must be left out.
        for (int i = 24; i >= 5; --i)
            newest.append(u"Course %1"_s.arg(i));
        // value(0) gives an empty request if none arrived, so the test fails here instead of
        // reading past the end of the list.
        QVERIFY(test::messageContent(requests().value(0), u"user"_s)
                    .startsWith(u"Folders:\n(none yet)\n\nNames already suggested: "_s + newest.join(u" | "_s)
                                + u"\n\nRecording:\n"_s));
    }

private:
    void file()
    {
        // waitFor() runs an event loop until the coroutine is done, so network replies are handled
        // meanwhile and the results can be read right after file().
        QCoro::waitFor(ProcessingCoordinator::fileIntoFolderByAI(m_project, m_fixture.store.get(),
                                                                 tst_ai_folder_filing_detail::summary(), m_client));
    }
    QList<test::RecordedRequest> requests() const
    {
        return m_server.requests("POST", QString::fromLatin1(tst_ai_folder_filing_detail::kChat));
    }
    QUuid addFolder(const QString &name)
    {
        // The store takes ownership; the pointer it returns is only borrowed.
        CourseCategory *folder = m_fixture.store->insert(std::make_unique<CourseCategory>(name, 0));
        // QVERIFY returns without a value when it fails, which a function returning QUuid does not
        // allow, hence the lambda. A failed save marks the test as failed, but addFolder() still
        // goes on and returns the id.
        [&] { QVERIFY(m_fixture.store->save()); }();
        return folder->id();
    }

    test::ProcessingFixture m_fixture;
    test::FakeServer m_server;
    std::shared_ptr<OpenAICompatibleClient> m_client;
    MeetingProject *m_project = nullptr;
};

PELKO_TEST(AIFolderFilingTest)
#include "tst_ai_folder_filing.moc"
