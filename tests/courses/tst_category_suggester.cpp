/*
 * Checks how CategorySuggester proposes a folder for a recording, from building the question to
 * storing the answer. Some tests call its text builders and parsers directly; others send a
 * question through the gateway client to the fake server, then look at both the result and the
 * requests recorded there. The reply has to be set on the server before the question is asked.
 * Names suggested earlier reach the question through the settings, which the fixture replaces for
 * each test. The remaining tests fill the library to see which folders, examples and names are
 * picked.
 */
#include "ai/model_identity_scrub.h"
#include "ai/openai_compatible_client.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "courses_fixture.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Candidate = CategorySuggester::Candidate;
using Suggestion = CategorySuggester::Suggestion;
using Fixture = test::CoursesFixture;

namespace tst_category_suggester_detail {

// Each call creates new ids, so a test that compares candidates has to keep one list and use it
// for both sides. The first folder has an example and the second has none, which covers both forms
// of a folder block.
QList<Candidate> folders()
{
    return {Candidate{QUuid::createUuid(), u"Microeconomics"_s, {u"Lecture 3 — supply"_s}},
            Candidate{QUuid::createUuid(), u"LVS 1370"_s, {}}};
}

} // namespace tst_category_suggester_detail


// Qt Test runs init and cleanup around each test function and each data row, so every row starts
// with a new library, settings and clock. The server is started once and keeps its routes from one
// test to the next; setUp clears only the recorded requests.
class CategorySuggesterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // Takes back the address that startServer put into the environment, which belongs to the whole
    // process and would otherwise outlast this class.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void recordingDescription()
    {
        MeetingSummary summary;
        // Empty summary fields add no line at all, not even a label, so only the title is left.
        QCOMPARE(CategorySuggester::recordingDescription(u"Talk"_s, summary), u"Title: Talk"_s);

        summary.basicInfo.topic = u"Supply"_s;
        summary.basicInfo.domains = {u"Economics"_s, u"Markets"_s};
        // The three blanks in front fix the order of the steps: the text is trimmed first and cut
        // to 1200 characters afterwards. Cutting first would leave only 1197 letters. The line
        // feed must go too, or the split below would find more than five lines.
        summary.overview = u"\n  "_s + QString(1300, u'o') + u"  "_s;
        for (int i = 0; i < 14; ++i)
            summary.sections.append(TopicSection{i == 1 ? QString() : u"S%1"_s.arg(i), {}, {}, {}, {}, {}, {}});
        const QStringList lines = CategorySuggester::recordingDescription(u"Talk"_s, summary).split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[1], u"Topic: Supply"_s);
        QCOMPARE(lines[2], u"Fields: Economics, Markets"_s);
        QCOMPARE(lines[3], u"Overview: "_s + QString(1200, u'o'));
        // Twelve titles that are not empty: the empty second one is skipped, so S13 is the one left over.
        QCOMPARE(lines[4], u"Sections: S0 | S2 | S3 | S4 | S5 | S6 | S7 | S8 | S9 | S10 | S11 | S12"_s);
    }

    void folderBlocks()
    {
        const QList<Candidate> candidates = tst_category_suggester_detail::folders();
        // Blocks are separated by one blank line with nothing after the last, and a folder without
        // examples says so instead of ending at its name. An empty list gives an empty string; the
        // "(none yet)" text comes from filingUserMessage.
        QCOMPARE(CategorySuggester::folderList(candidates),
                 u"Folder: Microeconomics\n  - Lecture 3 — supply\n\nFolder: LVS 1370\n(no recordings yet)"_s);
        QCOMPARE(CategorySuggester::folderList({}), QString());
    }

    // The rules are sent byte for byte; their lengths in UTF-8 are part of what the model was tuned against.
    void systemMessages()
    {
        const QString withNew = CategorySuggester::filingSystemMessage(true);
        const QString without = CategorySuggester::filingSystemMessage(false);
        // The sums are 1027 and 575 bytes. The parts 488, 86 and 1 are in both texts, so the rule
        // about new folders accounts for 421 + 31 = 452 bytes. The size is taken in UTF-8, where
        // the long dash counts as three bytes although it is one QChar.
        QCOMPARE(withNew.toUtf8().size(), 488 + 421 + 86 + 31 + 1);
        QCOMPARE(without.toUtf8().size(), 488 + 86 + 1);
        QVERIFY(withNew.contains(u"\nIf no existing folder fits, and the recording"_s));
        QVERIFY(withNew.endsWith(u"<0.0-1.0>, \"newFolder\": \"<name or null>\"}"_s));
        QVERIFY(without.endsWith(
            u"\nReturn JSON only: {\"category\": \"<exact folder name or null>\", \"confidence\": <0.0-1.0>}"_s));
        QVERIFY(!without.contains(u"newFolder"_s));
        QVERIFY(withNew.contains(u"choose null \u2014 a wrong"_s));
        QCOMPARE(CategorySuggester::strictSystemMessage().toUtf8().size(), 250);
    }

    void userMessages()
    {
        QStringList names;
        for (int i = 0; i < 25; ++i)
            names.append(u"N%1"_s.arg(i));
        // Of the 25 names the first 20 are sent, N0 to N19, in the order given.
        const QString none = CategorySuggester::filingUserMessage({}, names, true, u"Title: T"_s);
        QCOMPARE(none, u"Folders:\n(none yet)\n\nNames already suggested: "_s + names.first(20).join(u" | "_s)
                           + u"\n\nRecording:\nTitle: T"_s);
        const QList<Candidate> candidates = tst_category_suggester_detail::folders();
        // With false the names are left out although the caller passes them, so the question holds
        // no hint of new folders.
        QCOMPARE(CategorySuggester::filingUserMessage(candidates, names, false, u"Title: T"_s),
                 u"Folders:\n"_s + CategorySuggester::folderList(candidates) + u"\n\nRecording:\nTitle: T"_s);
        // The check shows a single folder block, without the "Folders:" heading of the first
        // question.
        QCOMPARE(CategorySuggester::strictUserMessage(candidates[1], u"Title: T"_s),
                 u"Folder: LVS 1370\n(no recordings yet)\n\nRecording:\nTitle: T"_s);
    }

    void folderChoice_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("chosen"); // index into folders(), -1 for none
        // The limit is inclusive: 0.85 is enough, while 0.849 further down is refused without
        // rounding.
        QTest::newRow("exact") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.85}"_s << 1;
        // The doubled backslash puts a JSON escape into the reply, so the parsed name ends in a
        // real line feed. Blanks around a name are forgiven, but a difference in letter case is
        // not, as "microeconomics" below shows.
        QTest::newRow("padded name") << u"{\"category\": \" LVS 1370\\n\", \"confidence\": 0.9}"_s << 1;
        // The object is found inside the surrounding prose and code fence, and a confidence
        // written as the integer 1 is accepted as a number.
        QTest::newRow("in prose and fence")
            << u"Sure!\n```json\n{\"category\": \"Microeconomics\", \"confidence\": 1}\n```"_s << 0;
        QTest::newRow("0.849") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.849}"_s << -1;
        QTest::newRow("letter case") << u"{\"category\": \"microeconomics\", \"confidence\": 0.95}"_s << -1;
        QTest::newRow("unknown folder") << u"{\"category\": \"Physics\", \"confidence\": 0.95}"_s << -1;
        QTest::newRow("confidence as text") << u"{\"category\": \"LVS 1370\", \"confidence\": \"0.9\"}"_s << -1;
        QTest::newRow("null") << u"{\"category\": null, \"confidence\": 0.9}"_s << -1;
        // Only the closing brace is missing here. A truncated object is not repaired, even though
        // both values can be read.
        QTest::newRow("cut off") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.9"_s << -1;
        QTest::newRow("prose") << u"I would file it under LVS 1370."_s << -1;
    }
    void folderChoice()
    {
        QFETCH(QString, reply);
        QFETCH(int, chosen);
        const QList<Candidate> candidates = tst_category_suggester_detail::folders();
        const std::optional<Candidate> choice = CategorySuggester::parseChoice(reply, candidates);
        QCOMPARE(choice, chosen < 0 ? std::optional<Candidate>() : std::optional<Candidate>(candidates[chosen]));
    }

    void newFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // null: rejected
        QTest::newRow("30 characters") << QString(30, u'a') << QString(30, u'a');
        QTest::newRow("31 characters") << QString(31, u'a') << QString();
        // The limit counts characters, not bytes: these 30 take 90 bytes in UTF-8 and still pass.
        QTest::newRow("30 wide characters") << QString(30, u'课') << QString(30, u'课');
        // This is the word null inside a JSON string, not a JSON null. It is refused in any letter
        // case, so that no folder gets that name.
        QTest::newRow("null") << u"null"_s << QString();
        QTest::newRow("NULL") << u"NULL"_s << QString();
        QTest::newRow("full stop") << u"Lecture 3."_s << QString();
        // The stop is in the middle here, so a name is refused for containing one and not just for
        // ending in one.
        QTest::newRow("ideographic full stop") << u"第三讲。内容"_s << QString();
        // The ends are trimmed and the inner line feed turns into a space, which keeps the name on
        // one line.
        QTest::newRow("line feed") << u"  LVS\n1370 "_s << u"LVS 1370"_s;
        QTest::newRow("blank") << u" \n "_s << QString();
    }
    void newFolder()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        // QJsonDocument does the escaping, so the line feeds in the values arrive as valid JSON.
        // The default QJsonValue is null, which leaves the new name as the only usable part of the
        // reply.
        const QString reply = u"```\n"_s
            + QString::fromUtf8(QJsonDocument(QJsonObject{{u"category"_s, QJsonValue()}, {u"newFolder"_s, value}})
                                    .toJson(QJsonDocument::Compact))
            + u"\n```"_s;
        const std::optional<QString> parsed = CategorySuggester::parseNewFolder(reply);
        QCOMPARE(parsed, name.isNull() ? std::optional<QString>() : std::optional<QString>(name));
    }

    void fitCheck_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<double>("confidence");
        QTest::newRow("fits at 0.85") << u"{\"fits\": true, \"confidence\": 0.85}"_s << true << 0.85;
        // Just below the limit the answer turns to false but the confidence is still reported. In
        // the rows after this one, where fits is not a JSON true or the confidence is missing, it
        // comes back as 0.0, even if the reply said 0.95.
        QTest::newRow("fits at 0.849") << u"{\"fits\": true, \"confidence\": 0.849}"_s << false << 0.849;
        QTest::newRow("does not fit") << u"{\"fits\": false, \"confidence\": 0.95}"_s << false << 0.0;
        QTest::newRow("no confidence") << u"{\"fits\": true}"_s << false << 0.0;
        QTest::newRow("fits as text") << u"{\"fits\": \"true\", \"confidence\": 0.95}"_s << false << 0.0;
        QTest::newRow("unreadable") << u"yes"_s << false << 0.0;
    }
    void fitCheck()
    {
        QFETCH(QString, reply);
        QFETCH(bool, fits);
        QFETCH(double, confidence);
        QCOMPARE(CategorySuggester::parseStrictCheck(reply), std::make_pair(fits, confidence));
    }

    void candidatesFromTheLibrary()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        LibraryStore &context = *m_fixture.store;
        // Inserted before the folder with the lower sort index, so the expected order can only
        // come from the index and not from the order of insertion.
        CourseCategory *second = context.insert(std::make_unique<CourseCategory>(u"Second"_s, 2));
        CourseCategory *first = context.insert(std::make_unique<CourseCategory>(u"First"_s, 1));
        const Date base = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        MeetingProject *filing = nullptr;
        // Eight recordings one minute apart, all in the folder "First": R4 is the one being filed,
        // R5 has a blank card, the seventh has no title but a long card, and R7 is deleted. They
        // are not saved, so candidates has to see pending inserts.
        for (int i = 0; i < 8; ++i) {
            const QString title = i == 6 ? QString() : u"R%1"_s.arg(i);
            auto project = std::make_unique<MeetingProject>(title, SourceKind::recording);
            project->setCreatedAt(base.addingTimeInterval(i * 60));
            project->setCategoryID(first->id());
            if (i == 7)
                project->setDeletedAt(base); // in the bin
            if (i == 6)
                project->setCardSummary(u"  "_s + QString(300, u'c') + u"\n"_s);
            if (i == 5)
                project->setCardSummary(u" \n "_s);
            MeetingProject *inserted = context.insert(std::move(project));
            if (i == 4)
                filing = inserted;
        }
        const QList<Candidate> candidates = CategorySuggester::candidates(*filing, context);
        QCOMPARE(candidates.size(), 2);
        QCOMPARE(candidates[0].name, u"First"_s);
        // Newest first. Without R7 and R4 six recordings remain, and the limit of five drops R0,
        // the oldest. The card of the untitled one is trimmed and then cut from 300 to 120
        // characters, while R5 shows its title alone because its card is blank.
        const QStringList examples{u"未命名 — "_s + QString(120, u'c'), u"R5"_s, u"R3"_s, u"R2"_s, u"R1"_s};
        QCOMPARE(candidates[0].examples, examples);
        QCOMPARE(candidates[1], (Candidate{second->id(), u"Second"_s, {}}));
    }

    void verifyAgainstTheGateway_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        QTest::addColumn<int>("verdict"); // 1 yes, 0 no, -1 none
        using test::chatReply;
        // A yes counts here however low its confidence is. This differs from parseStrictCheck,
        // which would refuse 0.2 because it asks for at least 0.85.
        QTest::newRow("fits") << chatReply(u"{\"fits\": true, \"confidence\": 0.2}"_s) << 1;
        // A no counts only from 0.7 upwards. At 0.69 it is too unsure to reject the folder, so the
        // verdict is yes; the next row sits exactly on the limit and gives no.
        QTest::newRow("unsure no") << chatReply(u"{\"fits\": false, \"confidence\": 0.69}"_s) << 1;
        QTest::newRow("sure no") << chatReply(u"{\"fits\": false, \"confidence\": 0.7}"_s) << 0;
        QTest::newRow("no fits") << chatReply(u"{\"confidence\": 0.9}"_s) << -1;
        QTest::newRow("prose") << chatReply(u"It does not."_s) << -1;
        QTest::newRow("server error") << test::FakeResponse::json(500, QJsonObject{}) << -1;
    }
    void verifyAgainstTheGateway()
    {
        QFETCH(test::FakeResponse, response);
        QFETCH(int, verdict);
        m_fixture.answerChat(response);
        const auto client = m_fixture.client();
        const Candidate candidate = tst_category_suggester_detail::folders().first();
        MeetingSummary summary;
        summary.basicInfo.topic = u"Supply"_s;
        // waitFor runs an event loop until the coroutine has finished, so the result and the
        // recorded request are both complete when they are compared.
        const std::optional<bool> result =
            QCoro::waitFor(CategorySuggester::verify(u"Talk"_s, summary, candidate, client));
        QCOMPARE(result, verdict < 0 ? std::optional<bool>() : std::optional<bool>(verdict == 1));

        const QList<test::RecordedRequest> sent = m_fixture.chatRequests();
        // This holds for the row with the server error too: a failed check is not sent a second
        // time.
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json().toObject();
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 60);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        QCOMPARE(messages.last().toObject().value(u"content"_s).toString(),
                 CategorySuggester::strictUserMessage(candidate, u"Title: Talk\nTopic: Supply"_s));
    }
    // The first question with no folders and no course suggested yet: only a new folder can come back.
    void newFolderInAnEmptyLibrary()
    {
        // The reply also names a folder with high confidence, but the question offered none. The
        // category must therefore be ignored and only the new name used.
        m_fixture.answerChat(
            test::chatReply(u"```json\n{\"category\": \"Physics\", \"confidence\": 0.99, \"newFolder\": \"ECON 101\"}\n```"_s));
        MeetingProject *other = m_fixture.addRecording(u"Other"_s, Fixture::monday(9, 0));
        // The suggestion belongs to another recording. It has to appear among the names in the
        // question, so that the model can reuse a name instead of inventing a variant.
        CourseAutoFile::setSuggestedCourse(u"Statistics"_s, other->id());
        MeetingProject *project = m_fixture.addRecording(u"Lecture 4"_s, Fixture::monday(10, 0));
        // The missing suggested course is what selects the longer rules and allows a new name to
        // be read from the reply.
        const std::optional<Suggestion> suggestion = ask(*project, {}, std::nullopt);
        QCOMPARE(suggestion, std::optional(Suggestion::newFolder(u"ECON 101"_s)));

        const QList<test::RecordedRequest> sent = m_fixture.chatRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(test::messageContent(sent[0], u"system"_s),
                 OpenAICompatibleClient::identityText() + u"\n\n"_s + CategorySuggester::filingSystemMessage(true));
        QCOMPARE(test::messageContent(sent[0], u"user"_s),
                 u"Folders:\n(none yet)\n\nNames already suggested: Statistics\n\nRecording:\nTitle: Lecture 4\n"
                 u"Topic: Elasticity"_s);
        const QJsonObject body = sent[0].json().toObject();
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 120);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);

        // A new name is only noted for this recording: it stays unfiled until something else sets
        // its category. No unsaved change may be left in the store afterwards.
        CategorySuggester::apply(*suggestion, project, m_fixture.store.get());
        QCOMPARE(CourseAutoFile::suggestedCourse(project->id()), std::optional(u"ECON 101"_s));
        QVERIFY(!project->categoryID());
        QVERIFY(!m_fixture.store->hasChanges());
    }

    // Once a course was suggested, only existing folders are asked about and a new name is not read.
    void onlyExistingFoldersOnceACourseWasSuggested()
    {
        m_fixture.answerChat(test::chatReply(u"{\"category\": null, \"confidence\": 0.9, \"newFolder\": \"Physics\"}"_s));
        m_fixture.addFolder(u"Microeconomics"_s);
        MeetingProject *other = m_fixture.addRecording(u"Other"_s, Fixture::monday(9, 0));
        CourseAutoFile::setSuggestedCourse(u"Statistics"_s, other->id());
        MeetingProject *project = m_fixture.addRecording(u"Lecture 4"_s, Fixture::monday(10, 0));
        // Passing a course that was suggested before switches to the shorter rules. The stored
        // name "Statistics" is then missing from the user message as well, and the null category
        // ends the matter after one request.
        QVERIFY(!ask(*project, CategorySuggester::candidates(*project, *m_fixture.store), u"ECON 101"_s));
        const QList<test::RecordedRequest> sent = m_fixture.chatRequests();
        QCOMPARE(sent.size(), 1);
        const QString system = test::messageContent(sent[0], u"system"_s);
        QCOMPARE(system,
                 OpenAICompatibleClient::identityText() + u"\n\n"_s + CategorySuggester::filingSystemMessage(false));
        QVERIFY(!system.contains(u"newFolder"_s));
        QCOMPARE(test::messageContent(sent[0], u"user"_s),
                 u"Folders:\nFolder: Microeconomics\n(no recordings yet)\n\nRecording:\nTitle: Lecture 4\n"
                 u"Topic: Elasticity"_s);
    }

    void unusableReplies_data()
    {
        // The replies are served in order, the choice first and the strict check second. Their
        // number is also the expected number of requests, so a row with one reply proves that an
        // unusable choice is never followed by a check.
        QTest::addColumn<QList<test::FakeResponse>>("replies");
        QTest::addColumn<bool>("suggested");
        const auto chat = [](const QString &text) { return test::chatReply(text); };
        const QString choice = u"{\"category\": \"Microeconomics\", \"confidence\": 0.9}"_s;
        QTest::newRow("chosen and checked")
            << QList{chat(choice), chat(u"{\"fits\": true, \"confidence\": 0.9}"_s)} << true;
        QTest::newRow("prose") << QList{chat(u"Microeconomics, clearly."_s)} << false;
        QTest::newRow("not an object") << QList{chat(u"[\"Microeconomics\", 0.9]"_s)} << false;
        QTest::newRow("confidence as text")
            << QList{chat(u"{\"category\": \"Microeconomics\", \"confidence\": \"0.9\"}"_s)} << false;
        QTest::newRow("not in the list")
            << QList{chat(u"{\"category\": \"Macroeconomics\", \"confidence\": 0.9}"_s)} << false;
        QTest::newRow("cut off") << QList{chat(u"{\"category\": \"Microeconomics\", \"confid"_s)} << false;
        // A yes without a confidence is not enough here, in line with parseStrictCheck, so the
        // folder that was chosen is dropped.
        QTest::newRow("check without a confidence") << QList{chat(choice), chat(u"{\"fits\": true}"_s)} << false;
        // If the check cannot be made, the choice is not used on its own; the outcome is no
        // suggestion.
        QTest::newRow("check fails") << QList{chat(choice), test::FakeResponse::json(500, QJsonObject{})} << false;
        QTest::newRow("question fails") << QList{test::FakeResponse::json(502, QJsonObject{})} << false;
    }
    void unusableReplies()
    {
        QFETCH(QList<test::FakeResponse>, replies);
        QFETCH(bool, suggested);
        m_fixture.server.routeSequence("POST", QString::fromLatin1(Fixture::kChat), replies);
        CourseCategory *folder = m_fixture.addFolder(u"Microeconomics"_s);
        MeetingProject *project = m_fixture.addRecording(u"Lecture 4"_s, Fixture::monday(10, 0));
        CourseAutoFile::setSuggestedCourse(u"ECON 101"_s, project->id());
        const std::optional<Suggestion> suggestion =
            ask(*project, CategorySuggester::candidates(*project, *m_fixture.store), u"ECON 101"_s);
        QCOMPARE(suggestion, suggested ? std::optional(Suggestion::existing(folder->id())) : std::nullopt);
        QCOMPARE(m_fixture.chatRequests().size(), replies.size());
    }

    // The user files the recording while the question is out: the answer is not applied.
    void filedWhileTheQuestionWasOut()
    {
        CourseCategory *mine = m_fixture.addFolder(u"Mine"_s);
        MeetingProject *project = m_fixture.addRecording(u"Lecture 4"_s, Fixture::monday(10, 0));
        QVERIFY(m_fixture.store->save());
        // The handler changes the recording while the request is being answered, so the category
        // is set after the question was built and before its answer is read. The reply has no
        // confidence, which a new name does not need.
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kChat), [&](const test::RecordedRequest &) {
            project->setCategoryID(mine->id());
            return test::chatReply(u"{\"category\": null, \"newFolder\": \"ECON 101\"}"_s);
        });
        const std::optional<Suggestion> suggestion = ask(*project, {}, std::nullopt);
        // The suggestion still comes back, because suggest gets only the title and not the
        // recording. It is apply that looks at the current category and leaves a filed recording
        // alone, storing neither a course name nor a suggested folder.
        QVERIFY(suggestion);
        CategorySuggester::apply(*suggestion, project, m_fixture.store.get());
        QCOMPARE(project->categoryID(), std::optional(mine->id()));
        QVERIFY(!CourseAutoFile::suggestedCourse(project->id()));
        QVERIFY(!project->suggestedCategoryID());
    }

    // The gateway client runs every reply through the scrub; these are the cases course filing relies on.
    void scrubbingReplies_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("scrubbed");
        QTest::newRow("three characters kept") << u"glm"_s << QString() << u"GLM and glm-4 at api.host"_s;
        // Four characters are the shortest model name that is replaced; the three of "glm" above
        // are left alone. Only the matching part goes, so "glm-4" becomes "AI4".
        QTest::newRow("four characters in any case") << u"glm-"_s << QString() << u"GLM and AI4 at api.host"_s;
        // The blank at the end belongs to the name: it counts towards the four characters and is
        // replaced with them, so "GLM and" becomes "AIand". Letter case makes no difference to the
        // match.
        QTest::newRow("four letters") << u"gLm "_s << QString() << u"AIand glm-4 at api.host"_s;
        QTest::newRow("empty host") << u"none"_s << QString() << u"GLM and glm-4 at api.host"_s;
        // A host is removed without a substitute, again in any letter case, and the blank before
        // it stays. The model name "none" does not occur in the text, so this row shows the effect
        // of the host alone.
        QTest::newRow("host") << u"none"_s << u"API.host"_s << u"GLM and glm-4 at "_s;
    }
    void scrubbingReplies()
    {
        QFETCH(QString, model);
        QFETCH(QString, host);
        QFETCH(QString, scrubbed);
        QCOMPARE(scrubModelIdentity(u"GLM and glm-4 at api.host"_s, {model}, {host}), scrubbed);
    }

    void folderCandidates()
    {
        LibraryStore &store = *m_fixture.store;
        CourseCategory *physics = store.insert(std::make_unique<CourseCategory>(u"Physics"_s, 2));
        CourseCategory *algebra = store.insert(std::make_unique<CourseCategory>(u"Algebra"_s, 1));
        CourseCategory *empty = store.insert(std::make_unique<CourseCategory>(u"Chemistry"_s, 3));
        // The minute sets the creation time and with it the place among the examples, independent
        // of the order in which recordings are added.
        const auto add = [&](const QString &title, CourseCategory *folder, int minute,
                             std::optional<QString> card = std::nullopt) {
            MeetingProject *project = store.insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            project->setCategoryID(folder->id());
            project->setCreatedAt(Date::fromReferenceSeconds(800000000.0 + minute * 60));
            project->setCardSummary(card);
            return project;
        };
        for (int minute = 1; minute <= 6; ++minute)
            add(u"Lecture %1"_s.arg(minute), algebra, minute);
        // The newest in its folder, so it would come first if deleted recordings were not left
        // out.
        add(u"Binned"_s, algebra, 10)->setDeletedAt(m_fixture.clock->now());
        // It has both a title and a card, and neither may turn up as an example for its own
        // folder.
        MeetingProject *filing = add(u"Being filed"_s, empty, 20, u"Alkanes"_s);
        add(u"Waves"_s, physics, 1, QString(300, u'w'));
        add(u""_s, physics, 2, u"  Optics and lenses\n"_s);
        add(u"Blank card"_s, physics, 3, u" \n\t "_s);
        QVERIFY(store.save());

        const QList<CategorySuggester::Candidate> candidates = CategorySuggester::candidates(*filing, store);
        QCOMPARE(candidates.size(), 3);
        QCOMPARE(candidates[0].id, algebra->id());
        // The five newest, the binned one never among them.
        QCOMPARE(candidates[0].examples,
                 (QStringList{u"Lecture 6"_s, u"Lecture 5"_s, u"Lecture 4"_s, u"Lecture 3"_s, u"Lecture 2"_s}));
        QCOMPARE(candidates[1].name, u"Physics"_s);
        // Newest first, from minute 3 down to 1. A blank card adds no dash, an empty title becomes
        // "Untitled" in the fixture's English, and the long card is cut from 300 to 120 letters;
        // the title in front of it does not count towards that limit.
        QCOMPARE(candidates[1].examples, (QStringList{u"Blank card"_s, u"Untitled — Optics and lenses"_s,
                                                      u"Waves — "_s + QString(120, u'w')}));
        // Its only recording is the one being filed.
        QCOMPARE(candidates[2], (CategorySuggester::Candidate{empty->id(), u"Chemistry"_s, {}}));
    }

    void noFoldersNoCandidates()
    {
        MeetingProject *project = m_fixture.addRecording(u"R"_s, test::CoursesFixture::monday(10, 0));
        QVERIFY(CategorySuggester::candidates(*project, *m_fixture.store).isEmpty());
    }

    void namesAlreadySuggested()
    {
        LibraryStore &store = *m_fixture.store;
        CourseCategory *folder = store.insert(std::make_unique<CourseCategory>(u"Algebra"_s, 0));
        // Writes the setting directly by its key, which lets a test store values such as an empty
        // name exactly as given.
        const auto add = [&](int minute, const std::optional<QString> &suggestion) {
            MeetingProject *project = store.insert(std::make_unique<MeetingProject>(u"R"_s, SourceKind::recording));
            project->setCreatedAt(Date::fromReferenceSeconds(800000000.0 + minute * 60));
            if (suggestion)
                Settings::standard().setString(CourseAutoFile::suggestedCourseKey(project->id()), *suggestion);
            return project;
        };
        add(1, u"Organic Chemistry"_s);
        add(2, u"organic chemistry"_s);   // newer spelling wins
        // Skipped, as are the recording without a suggestion, the deleted one and the one already
        // filed in a folder.
        add(3, u""_s);
        add(4, std::nullopt);
        add(5, u"History"_s)->setDeletedAt(m_fixture.clock->now());
        add(6, u"Filed"_s)->setCategoryID(folder->id());
        add(7, u"Statistics"_s);
        MeetingProject *wrongType = add(8, std::nullopt);
        // A setting of another type is ignored and not turned into the text "3".
        Settings::standard().setInt(CourseAutoFile::suggestedCourseKey(wrongType->id()), 3);
        QVERIFY(store.save());
        QCOMPARE(CourseAutoFile::suggestedCourseKey(wrongType->id()), u"autoFile.suggest."_s + uuidText(wrongType->id()));

        // Newest first, with spellings that differ only in letter case merged: minute 7 gives
        // "Statistics", minute 2 gives "organic chemistry", and the older spelling from minute 1
        // is dropped.
        QCOMPARE(CategorySuggester::namesAlreadySuggested(store), (QStringList{u"Statistics"_s, u"organic chemistry"_s}));
    }

private:
    // Asks with a fixed topic, so the description in the expected messages is the title plus
    // "Topic: Elasticity". Candidates and the earlier course are passed in, which lets a test
    // choose a combination that the library itself does not hold.
    std::optional<Suggestion> ask(const MeetingProject &project, const QList<Candidate> &candidates,
                                  const std::optional<QString> &suggestedCourse)
    {
        MeetingSummary summary;
        summary.basicInfo.topic = u"Elasticity"_s;
        return QCoro::waitFor(CategorySuggester::suggest(project.title(), summary, candidates, suggestedCourse,
                                                         m_fixture.client(), *m_fixture.store));
    }

    test::CoursesFixture m_fixture;
};

PELKO_TEST(CategorySuggesterTest)
#include "tst_category_suggester.moc"
