#include "ai/openai_compatible_client.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "courses/category_suggester.h"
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

namespace tst_category_suggester_detail {

QList<Candidate> folders()
{
    return {Candidate{QUuid::createUuid(), u"Microeconomics"_s, {u"Lecture 3 — supply"_s}},
            Candidate{QUuid::createUuid(), u"LVS 1370"_s, {}}};
}

} // namespace tst_category_suggester_detail


class CategorySuggesterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::zhHans);
    }
    void cleanupTestCase() { AppLanguage::resetForTesting(); }

    void recordingDescription()
    {
        MeetingSummary summary;
        QCOMPARE(CategorySuggester::recordingDescription(u"Talk"_s, summary), u"Title: Talk"_s);

        summary.basicInfo.topic = u"Supply"_s;
        summary.basicInfo.domains = {u"Economics"_s, u"Markets"_s};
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
        QCOMPARE(CategorySuggester::folderList(candidates),
                 u"Folder: Microeconomics\n  - Lecture 3 — supply\n\nFolder: LVS 1370\n(no recordings yet)"_s);
        QCOMPARE(CategorySuggester::folderList({}), QString());
    }

    // The rules are sent byte for byte; their lengths in UTF-8 are part of what the model was tuned against.
    void systemMessages()
    {
        const QString withNew = CategorySuggester::filingSystemMessage(true);
        const QString without = CategorySuggester::filingSystemMessage(false);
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
        const QString none = CategorySuggester::filingUserMessage({}, names, true, u"Title: T"_s);
        QCOMPARE(none, u"Folders:\n(none yet)\n\nNames already suggested: "_s + names.first(20).join(u" | "_s)
                           + u"\n\nRecording:\nTitle: T"_s);
        const QList<Candidate> candidates = tst_category_suggester_detail::folders();
        QCOMPARE(CategorySuggester::filingUserMessage(candidates, names, false, u"Title: T"_s),
                 u"Folders:\n"_s + CategorySuggester::folderList(candidates) + u"\n\nRecording:\nTitle: T"_s);
        QCOMPARE(CategorySuggester::strictUserMessage(candidates[1], u"Title: T"_s),
                 u"Folder: LVS 1370\n(no recordings yet)\n\nRecording:\nTitle: T"_s);
    }

    void folderChoice_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("chosen"); // index into folders(), -1 for none
        QTest::newRow("exact") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.85}"_s << 1;
        QTest::newRow("padded name") << u"{\"category\": \" LVS 1370\\n\", \"confidence\": 0.9}"_s << 1;
        QTest::newRow("in prose and fence")
            << u"Sure!\n```json\n{\"category\": \"Microeconomics\", \"confidence\": 1}\n```"_s << 0;
        QTest::newRow("0.849") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.849}"_s << -1;
        QTest::newRow("letter case") << u"{\"category\": \"microeconomics\", \"confidence\": 0.95}"_s << -1;
        QTest::newRow("unknown folder") << u"{\"category\": \"Physics\", \"confidence\": 0.95}"_s << -1;
        QTest::newRow("confidence as text") << u"{\"category\": \"LVS 1370\", \"confidence\": \"0.9\"}"_s << -1;
        QTest::newRow("null") << u"{\"category\": null, \"confidence\": 0.9}"_s << -1;
        QTest::newRow("cut off") << u"{\"category\": \"LVS 1370\", \"confidence\": 0.9"_s << -1;
        QTest::newRow("prose") << u"I would file it under LVS 1370."_s << -1;
    }
    void folderChoice()
    {
        QFETCH(QString, reply);
        QFETCH(int, chosen);
        const QList<Candidate> candidates = tst_category_suggester_detail::folders();
        const std::optional<Candidate> choice = CategorySuggester::parseFolderChoice(reply, candidates);
        QCOMPARE(choice, chosen < 0 ? std::optional<Candidate>() : std::optional<Candidate>(candidates[chosen]));
    }

    void newFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // null: rejected
        QTest::newRow("30 characters") << QString(30, u'a') << QString(30, u'a');
        QTest::newRow("31 characters") << QString(31, u'a') << QString();
        QTest::newRow("30 wide characters") << QString(30, u'课') << QString(30, u'课');
        QTest::newRow("null") << u"null"_s << QString();
        QTest::newRow("NULL") << u"NULL"_s << QString();
        QTest::newRow("full stop") << u"Lecture 3."_s << QString();
        QTest::newRow("ideographic full stop") << u"第三讲。内容"_s << QString();
        QTest::newRow("line feed") << u"  LVS\n1370 "_s << u"LVS 1370"_s;
        QTest::newRow("blank") << u" \n "_s << QString();
    }
    void newFolder()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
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
        QCOMPARE(CategorySuggester::parseFitCheck(reply), std::make_pair(fits, confidence));
    }

    void candidatesFromTheLibrary()
    {
        auto store = LibraryStore::openInMemory();
        QVERIFY(store);
        LibraryStore &context = **store;
        CourseCategory *second = context.insert(std::make_unique<CourseCategory>(u"Second"_s, 2));
        CourseCategory *first = context.insert(std::make_unique<CourseCategory>(u"First"_s, 1));
        const Date base = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        MeetingProject *filing = nullptr;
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
        const QStringList examples{u"未命名 — "_s + QString(120, u'c'), u"R5"_s, u"R3"_s, u"R2"_s, u"R1"_s};
        QCOMPARE(candidates[0].examples, examples);
        QCOMPARE(candidates[1], (Candidate{second->id(), u"Second"_s, {}}));
    }

    void verifyAgainstTheGateway_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        QTest::addColumn<int>("verdict"); // 1 yes, 0 no, -1 none
        using test::chatReply;
        QTest::newRow("fits") << chatReply(u"{\"fits\": true, \"confidence\": 0.2}"_s) << 1;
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
        test::FakeServer server;
        QVERIFY(server.start());
        server.route("POST", u"/v1/chat/completions"_s, response);
        auto client = std::make_shared<OpenAICompatibleClient>(server.baseUrl().toString() + u"/v1"_s, u"token"_s,
                                                               u"pelko-summary"_s);
        const Candidate candidate = tst_category_suggester_detail::folders().first();
        MeetingSummary summary;
        summary.basicInfo.topic = u"Supply"_s;
        const std::optional<bool> result =
            QCoro::waitFor(CategorySuggester::verify(u"Talk"_s, summary, candidate, client));
        QCOMPARE(result, verdict < 0 ? std::optional<bool>() : std::optional<bool>(verdict == 1));

        const QList<test::RecordedRequest> sent = server.requests("POST", u"/v1/chat/completions"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json().toObject();
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 60);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        QCOMPARE(messages.last().toObject().value(u"content"_s).toString(),
                 CategorySuggester::strictUserMessage(candidate, u"Title: Talk\nTopic: Supply"_s));
    }
};

PELKO_TEST(CategorySuggesterTest)
#include "tst_category_suggester.moc"
