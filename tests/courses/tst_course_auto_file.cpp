#include "ai/openai_compatible_client.h"
#include "core/settings.h"
#include "courses/course_auto_file.h"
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

using Record = CourseAutoFile::Record;
using SuggestState = CourseAutoFile::SuggestState;

class CourseAutoFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        auto store = LibraryStore::openInMemory();
        QVERIFY(store);
        m_store = std::move(*store);
        m_server.clearRequests();
        m_client = std::make_shared<OpenAICompatibleClient>(m_server.baseUrl().toString() + u"/v1"_s, u"token"_s,
                                                            u"pelko-summary"_s);
    }
    void cleanup() { m_store.reset(); }

    void storedForms()
    {
        const QUuid id = QUuid::createUuid();
        QVERIFY(!CourseAutoFile::record(id));
        const Record record{QUuid::createUuid(), u"Algorithms"_s, true, u"Recording Mar 5 10:00"_s, true, false};
        CourseAutoFile::setRecord(record, id);
        QCOMPARE(CourseAutoFile::record(id), std::optional<Record>(record));
        const QString key = u"autoFile."_s + id.toString(QUuid::WithoutBraces).toUpper();
        const std::optional<QByteArray> stored = Settings::standard().bytesValue(key);
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(*stored).object().value(u"categoryID"_s).toString(),
                 record.categoryID.toString(QUuid::WithoutBraces).toUpper());

        // A record without one of its required keys is no record at all, and neither is one kept as another type.
        QJsonObject partial = record.toJson();
        partial.remove(u"verified"_s);
        Settings::standard().setBytes(CourseAutoFile::recordKey(id), QJsonDocument(partial).toJson());
        QVERIFY(!CourseAutoFile::record(id));
        Settings::standard().setDict(CourseAutoFile::recordKey(id), record.toJson().toVariantMap());
        QVERIFY(!CourseAutoFile::record(id));
        CourseAutoFile::setRecord(std::nullopt, id);
        QVERIFY(!Settings::standard().contains(CourseAutoFile::recordKey(id)));

        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());
        Settings::standard().setBytes(CourseAutoFile::suggestStateKey(id), R"({"reshown":false,"dismissed":true})");
        QCOMPARE(CourseAutoFile::suggestState(id), (SuggestState{std::nullopt, std::nullopt, false, true}));
        Settings::standard().setBytes(CourseAutoFile::suggestStateKey(id), R"({"dismissed":true})");
        QCOMPARE(CourseAutoFile::suggestState(id), SuggestState());

        QVERIFY(!CourseAutoFile::isUserPicked(id));
        Settings::standard().setBool(u"autoFile.userPicked."_s + id.toString(QUuid::WithoutBraces).toUpper(), true);
        QVERIFY(CourseAutoFile::isUserPicked(id));
    }

    void suggestedCourse()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = u"autoFile.suggest."_s + id.toString(QUuid::WithoutBraces).toUpper();
        CourseAutoFile::setSuggestedCourse(u"LVS 1370"_s, id);
        QCOMPARE(Settings::standard().stringValue(key), std::optional<QString>(u"LVS 1370"_s));
        QCOMPARE(CourseAutoFile::suggestedCourse(id), std::optional<QString>(u"LVS 1370"_s));
        // The course chip clears its binding by writing an empty text: that is no suggestion.
        Settings::standard().setString(key, QString());
        QVERIFY(!CourseAutoFile::suggestedCourse(id));
        CourseAutoFile::setSuggestedCourse(u"X"_s, id);
        CourseAutoFile::setSuggestedCourse(QString(), id);
        QVERIFY(!Settings::standard().contains(key));
    }

    void verification_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fits") << u"{\"fits\": true, \"confidence\": 0.9}"_s << true;
        QTest::newRow("no verdict") << u"sorry"_s << true;
        QTest::newRow("does not fit") << u"{\"fits\": false, \"confidence\": 0.8}"_s << false;
    }
    void verification()
    {
        QFETCH(QString, reply);
        QFETCH(bool, kept);
        m_server.route("POST", u"/v1/chat/completions"_s, test::chatReply(reply));
        CourseCategory *folder = m_store->insert(std::make_unique<CourseCategory>(u"Algorithms"_s, 0));
        MeetingProject *other = m_store->insert(std::make_unique<MeetingProject>(u"Week 1"_s, SourceKind::recording));
        other->setCategoryID(folder->id());
        other->setDeletedAt(Date::now()); // a binned recording is no example
        MeetingProject *project =
            m_store->insert(std::make_unique<MeetingProject>(u"Algorithms · Class 2"_s, SourceKind::recording));
        project->setCategoryID(folder->id());
        QVERIFY(m_store->save());
        const Record record{folder->id(), u"Algorithms"_s, true, u"Recording Mar 5 10:00"_s, true, false};
        CourseAutoFile::setRecord(record, project->id());

        QCoro::waitFor(CourseAutoFile::verifyAfterSummary(project, MeetingSummary(), u"Sorting"_s, m_client,
                                                          m_store.get()));
        const auto sent = m_server.requests("POST", u"/v1/chat/completions"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonArray messages = sent[0].json().toObject().value(u"messages"_s).toArray();
        QVERIFY(messages.last().toObject().value(u"content"_s).toString().startsWith(
            u"Folder: Algorithms\n(no recordings yet)\n\nRecording:\nTitle: Algorithms · Class 2"_s));
        if (kept) {
            Record verified = record;
            verified.verified = true;
            QCOMPARE(CourseAutoFile::record(project->id()), std::optional<Record>(verified));
            QCOMPARE(project->categoryID(), std::optional<QUuid>(folder->id()));
            QCOMPARE(project->title(), u"Algorithms · Class 2"_s);
        } else {
            QVERIFY(!CourseAutoFile::record(project->id()));
            QVERIFY(!project->categoryID());
            QCOMPARE(project->title(), u"Sorting"_s);
            QVERIFY(!project->isAutoTitle());
            // The folder was made for this filing and only a binned recording besides is left in it: kept.
            QVERIFY(m_store->category(folder->id()));
        }
    }

    void undoRemovesAnUnusedCreatedFolder()
    {
        CourseCategory *folder = m_store->insert(std::make_unique<CourseCategory>(u"Algorithms"_s, 0));
        MeetingProject *project =
            m_store->insert(std::make_unique<MeetingProject>(u"Algorithms · Class 1"_s, SourceKind::recording));
        project->setCategoryID(folder->id());
        CourseAutoFile::setRecord(Record{folder->id(), u"Algorithms"_s, true, u"Old"_s, true, false}, project->id());
        CourseAutoFile::undo(*project, *m_store, std::nullopt);
        QVERIFY(!project->categoryID());
        QCOMPARE(project->title(), u"Old"_s);
        QVERIFY(project->isAutoTitle());
        QVERIFY(!m_store->category(folder->id()));
        QVERIFY(!m_store->hasChanges());
    }

    // A recording the user took out of the folder is no longer the timetable's filing: nothing is asked.
    void movedRecordingForgetsTheFiling()
    {
        MeetingProject *project = m_store->insert(std::make_unique<MeetingProject>(u"T"_s, SourceKind::recording));
        project->setCategoryID(QUuid::createUuid());
        CourseAutoFile::setRecord(Record{QUuid::createUuid(), u"Algorithms"_s, false, {}, false, false},
                                  project->id());
        QCoro::waitFor(
            CourseAutoFile::verifyAfterSummary(project, MeetingSummary(), std::nullopt, m_client, m_store.get()));
        QVERIFY(!CourseAutoFile::record(project->id()));
        QVERIFY(m_server.requests().isEmpty());
    }

private:
    std::unique_ptr<LibraryStore> m_store;
    test::FakeServer m_server;
    std::shared_ptr<OpenAICompatibleClient> m_client;
};

PELKO_TEST(CourseAutoFileTest)
#include "tst_course_auto_file.moc"
