/*
 * Checks how a new course folder is offered to recordings that already exist: a chat model gets a
 * numbered list of candidates, names the ones that fit, and those receive the folder as a
 * suggestion. The first two tests cover the text steps on their own, reading a reply and building
 * a recording's line. The others run the whole backfill against a fake server and compare the
 * requests sent with the state of the recordings afterwards. Once a request has gone out the
 * folder counts as done, whatever came back, and a mark in the settings under the folder's id
 * records that.
 */
#include "ai/openai_compatible_client.h"
#include "core/settings.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "courses_fixture.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Fixture = test::CoursesFixture;

class FolderBackfillTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // If this check fails, QTest skips the test functions, which could not reach a server anyway.
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // The environment belongs to the whole process, so the variable would otherwise outlive this
    // class.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    // QTest calls init() and cleanup() around each data row too, so every row passes through
    // setUp() and tearDown().
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void parseMatches_data()
    {
        QTest::addColumn<QJsonValue>("matches");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qsizetype>>("indices");
        // Labels count from 1 and indices from 0. The second R1 adds nothing, and a bare signed
        // number works like a label: "+2" gives 1.
        QTest::newRow("repeats, signs, spaces and case")
            << QJsonValue(QJsonArray{u"R1"_s, u"R1"_s, u"+2"_s, u" r3"_s}) << 3 << QList<qsizetype>{0, 1, 2};
        // With a count of 5, R2, R5 and the plain number 3 give 1, 4 and 2, in the order of the
        // reply. R0 and R99 lie outside 1 to 5 and are dropped without spoiling the rest.
        QTest::newRow("numbers and labels out of range")
            << QJsonValue(QJsonArray{u"R2"_s, u"r2"_s, u" R5 "_s, 3, u"R0"_s, u"R99"_s, u"word"_s}) << 5
            << QList<qsizetype>{1, 4, 2};
        QTest::newRow("negative") << QJsonValue(QJsonArray{u"R-1"_s}) << 3 << QList<qsizetype>{};
        QTest::newRow("no digits") << QJsonValue(QJsonArray{u"x"_s}) << 3 << QList<qsizetype>{};
        QTest::newRow("line break is no space") << QJsonValue(QJsonArray{u"R2\n"_s}) << 3 << QList<qsizetype>{};
        QTest::newRow("fraction") << QJsonValue(QJsonArray{2.5}) << 3 << QList<qsizetype>{};
        // A true must not pass for the number 1, and a nested array is not searched for numbers.
        QTest::newRow("other types") << QJsonValue(QJsonArray{true, QJsonValue(), QJsonArray{1}, QJsonObject{}}) << 3
                                     << QList<qsizetype>{};
        QTest::newRow("not an array") << QJsonValue(u"R1"_s) << 3 << QList<qsizetype>{};
    }
    void parseMatches()
    {
        QFETCH(QJsonValue, matches);
        QFETCH(int, count);
        QFETCH(QList<qsizetype>, indices);
        QCOMPARE(CategorySuggester::parseMatches(matches, count), indices);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("topic"); // null: no summary
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("line");
        // The topic is trimmed and three domains are kept, so "Art" is missing from the line.
        QTest::newRow("everything") << u"Week 3"_s << u" Sorting \n"_s
                                    << QStringList{u"CS"_s, u"Maths"_s, u"Logic"_s, u"Art"_s} << u"Merge sort."_s
                                    << u"Week 3 — Sorting — CS, Maths, Logic — Merge sort."_s;
        QTest::newRow("topic equal to the title") << u"Sorting"_s << u"Sorting"_s << QStringList{} << QString()
                                                  << u"Sorting"_s;
        // The card text is trimmed, its line breaks become spaces and it is cut at 100 characters:
        // "First line second line " takes 23, which leaves 77 of the 200 x. An empty title is
        // written as "Untitled".
        QTest::newRow("card summary on one line")
            << QString() << QString() << QStringList{} << u"  First line\nsecond line\n"_s + QString(200, u'x')
            << u"Untitled — First line second line "_s + QString(100 - 23, u'x');
    }
    void lines()
    {
        QFETCH(QString, title);
        QFETCH(QString, topic);
        QFETCH(QStringList, domains);
        QFETCH(QString, card);
        QFETCH(QString, line);
        MeetingProject project(title, SourceKind::recording);
        if (!topic.isNull()) {
            MeetingSummary summary;
            summary.basicInfo.topic = topic;
            summary.basicInfo.domains = domains;
            project.setSummary(summary);
        }
        project.setCardSummary(card);
        QCOMPARE(CategorySuggester::backfillLine(project), line);
    }

    void theEightyNewestCandidatesAreListed()
    {
        // The index is also the number of minutes after 8:00, so eligible[99] is the newest.
        QList<MeetingProject *> eligible;
        for (int i = 0; i < 100; ++i)
            eligible.append(candidate(u"R%1"_s.arg(i), i));
        // Each of these is newer than all of the above and fails one test of the candidate.
        CourseCategory *other = m_fixture.addFolder(u"Other"_s);
        // Minutes 200 to 205 would put these at the top of the list, so one that slipped through
        // would shift the labels of all the expected lines.
        candidate(u"binned"_s, 200)->setDeletedAt(Fixture::monday(9, 0));
        candidate(u"filed"_s, 201)->setCategoryID(other->id());
        candidate(u"suggested"_s, 202)->setSuggestedCategoryID(other->id());
        candidate(u"analyzing"_s, 203)->setStatusRaw(u"analyzing"_s);
        candidate(u"no summary"_s, 204)->setSummaryData(std::nullopt);
        CourseAutoFile::dismissSuggestion(candidate(u"dismissed"_s, 205)->id());
        m_fixture.answerChat(test::chatReply(u"{\"matches\": [\"R1\", \"R80\", \"R81\"]}"_s));
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        // With everything saved here, the hasChanges() check at the end shows that the backfill
        // saved its own suggestions.
        QVERIFY(m_fixture.store->save());

        backfill(*folder);
        const QList<test::RecordedRequest> sent = m_fixture.chatRequests();
        QCOMPARE(sent.size(), 1);
        QStringList numbered;
        // Newest first: i = 0 gives "R1: R99 — Topic 99" and i = 79 gives "R80: R20 — Topic 20".
        // The second arg() fills both places marked %2.
        for (int i = 0; i < 80; ++i)
            numbered.append(u"R%1: R%2 — Topic %2"_s.arg(i + 1).arg(99 - i));
        QCOMPARE(test::messageContent(sent[0], u"user"_s),
                 u"Folder: Algorithms\n\nRecordings:\n"_s + numbered.join(u'\n'));
        const QString system = test::messageContent(sent[0], u"system"_s);
        QVERIFY(system.startsWith(OpenAICompatibleClient::identityText() + u"\n\n"_s));
        const QString rules = system.mid(OpenAICompatibleClient::identityText().size() + 2);
        // The two sizes pin the rules without repeating them. They differ by two bytes, so the
        // text is not pure ASCII, and swapping a special character for a plain one shows up here.
        QCOMPARE(rules.size(), 374);
        QCOMPARE(rules.toUtf8().size(), 376);
        QVERIFY(rules.endsWith(u"Picking none is fine.\nReturn JSON only: {\"matches\": [\"R1\", \"R4\"]}"_s));
        const QJsonObject body = sent[0].json().toObject();
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 400);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);

        // R1 is eligible[99] and R80 is eligible[20]. R81 would have been eligible[19], but the
        // list ended at 80, so that label points nowhere.
        QCOMPARE(eligible[99]->suggestedCategoryID(), std::optional(folder->id()));
        QCOMPARE(eligible[20]->suggestedCategoryID(), std::optional(folder->id()));
        QVERIFY(!eligible[19]->suggestedCategoryID());
        // A match is a suggestion and does not file the recording.
        QVERIFY(!eligible[99]->categoryID());
        QVERIFY(!m_fixture.store->hasChanges());
    }

    // Signed out, or nothing to list: nothing is asked and the folder stays open; the rename then backfills it.
    void createdSignedOutBackfilledAtTheRename()
    {
        m_fixture.answerChat(test::chatReply(u"{\"matches\": []}"_s));
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        // Signed in, but no candidate exists yet, so this call ends without a request.
        backfill(*folder);
        candidate(u"R"_s, 1);
        Fixture::signOut();
        backfill(*folder);
        QVERIFY(m_fixture.chatRequests().isEmpty());
        QVERIFY(!Settings::standard().contains(CategorySuggester::backfillKey(folder->id())));

        Fixture::signIn();
        folder->setName(u"Algorithms I"_s);
        backfill(*folder);
        QCOMPARE(m_fixture.chatRequests().size(), 1);
        // The key is spelled out instead of taken from backfillKey(), so a change to its stored
        // form fails here. The mark is set although the reply matched nothing.
        QCOMPARE(Settings::standard().boolValue(u"categoryBackfill."_s + uuidText(folder->id())), std::optional(true));
        folder->setName(u"Algorithms II"_s);
        backfill(*folder);
        QCOMPARE(m_fixture.chatRequests().size(), 1);
    }

    void unreadableRepliesApplyNothing_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        QTest::newRow("no braces") << test::chatReply(u"R1, R2"_s);
        // The extra closing brace makes the text between the first and the last brace invalid
        // JSON.
        QTest::newRow("braces around no JSON") << test::chatReply(u"{\"matches\": [\"R1\"]}}"_s);
        QTest::newRow("matches not an array") << test::chatReply(u"{\"matches\": \"R1\"}"_s);
        QTest::newRow("server error") << test::FakeResponse::json(500, QJsonObject{});
    }
    void unreadableRepliesApplyNothing()
    {
        QFETCH(test::FakeResponse, response);
        m_fixture.answerChat(response);
        MeetingProject *project = candidate(u"R"_s, 1);
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        backfill(*folder);
        QVERIFY(!project->suggestedCategoryID());
        // A reply that could not be used still spends the folder's one request: after the rename
        // the count stays at 1.
        folder->setName(u"Algorithms II"_s);
        backfill(*folder);
        QCOMPARE(m_fixture.chatRequests().size(), 1);
    }

    // What the user did while the model was asked wins over its answer.
    void theLibraryMovedOnMeanwhile()
    {
        QList<MeetingProject *> listed;
        // Prepending puts the newest first, so listed[0] is R1 and listed[4] is R5.
        for (int i = 0; i < 5; ++i)
            listed.prepend(candidate(u"R%1"_s.arg(i), i));
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        CourseCategory *mine = m_fixture.addFolder(u"Mine"_s);
        QVERIFY(m_fixture.store->save());
        // The handler runs after the list was sent and before the answer is read, so the changes
        // fall between the two. It captures local variables by reference, which holds because
        // backfill() waits for the reply within this function.
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kChat), [&](const test::RecordedRequest &) {
            listed[0]->setCategoryID(mine->id());
            listed[1]->setSuggestedCategoryID(mine->id());
            listed[2]->setDeletedAt(Fixture::monday(12, 0));
            CourseAutoFile::dismissSuggestion(listed[3]->id());
            return test::chatReply(u"{\"matches\": [\"R1\", \"R2\", \"R3\", \"R4\", \"R5\"]}"_s);
        });
        backfill(*folder);
        QCOMPARE(listed[0]->categoryID(), std::optional(mine->id()));
        QVERIFY(!listed[0]->suggestedCategoryID());
        QCOMPARE(listed[1]->suggestedCategoryID(), std::optional(mine->id()));
        QVERIFY(!listed[2]->suggestedCategoryID());
        QVERIFY(!listed[3]->suggestedCategoryID());
        // R5 was left alone, which shows that the rest of the reply still takes effect.
        QCOMPARE(listed[4]->suggestedCategoryID(), std::optional(folder->id()));
    }

    void aFolderDeletedMeanwhileGetsNothing()
    {
        MeetingProject *project = candidate(u"R"_s, 1);
        CourseCategory *folder = m_fixture.addFolder(u"Algorithms"_s);
        QVERIFY(m_fixture.store->save());
        // The coroutine was given a reference to this folder, which can no longer be relied on
        // once the reply arrives. The test does not touch the pointer again either.
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kChat), [&](const test::RecordedRequest &) {
            m_fixture.store->remove(folder);
            return test::chatReply(u"{\"matches\": [\"R1\"]}"_s);
        });
        QCoro::waitFor(CategorySuggester::backfill(*folder, *m_fixture.store));
        QVERIFY(!project->suggestedCategoryID());
    }

private:
    // A completed, summarised recording `minutes` after 8:00 on the fixture's Monday.
    MeetingProject *candidate(const QString &title, int minutes)
    {
        // The topic drops the first letter of the title, "R99" giving "Topic 99", so that it
        // differs from the title and appears in the line.
        MeetingProject *project = m_fixture.addRecording(title, Fixture::monday(8, 0).addingTimeInterval(minutes * 60));
        MeetingSummary summary;
        summary.basicInfo.topic = u"Topic "_s + title.mid(1);
        project->setSummary(summary);
        project->setStatusRaw(ProjectStatus(ProjectStatus::completed).toRaw());
        return project;
    }
    // waitFor() keeps the event loop running until the coroutine ends, so a test can check the
    // result on the next line.
    void backfill(CourseCategory &folder) { QCoro::waitFor(CategorySuggester::backfill(folder, *m_fixture.store)); }

    test::CoursesFixture m_fixture;
};

PELKO_TEST(FolderBackfillTest)
#include "tst_folder_backfill.moc"
