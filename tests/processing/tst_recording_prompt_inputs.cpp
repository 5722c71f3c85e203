#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "model/course_category.h"
#include "processing/recording_prompt_inputs.h"
#include "processing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class RecordingPromptInputsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void sourceDescription_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName"); // "-": none
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("segments");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cloud audio") << u"audio"_s << u"talk.m4a"_s << u"cloud"_s << 12 << true
                                     << u"Audio, file: talk.m4a, automatic speech recognition (cloud), 12 segments, "
                                        u"has timestamps"_s;
        QTest::newRow("on-device video") << u"video"_s << u"-"_s << u"onDevice"_s << 1 << true
                                         << u"Video, automatic speech recognition (on-device, no speaker labels), "
                                            u"1 segments, has timestamps"_s;
        QTest::newRow("live recording, any engine") << u"recording"_s << u"-"_s << u"cloud"_s << 3 << true
                                                    << u"Recording, 3 segments, has timestamps"_s;
        QTest::newRow("empty file name still named") << u"pdf"_s << u""_s << u"cloud"_s << 2 << false
                                                     << u"PDF, file: , 2 segments, no timestamps"_s;
        QTest::newRow("unknown kind reads as text") << u"hologram"_s << u"-"_s << u""_s << 0 << false
                                                    << u"Text, 0 segments, no timestamps"_s;
    }
    void sourceDescription()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QString, engine);
        QFETCH(int, segments);
        QFETCH(bool, timed);
        QFETCH(QString, expected);
        MeetingProject project(u"Talk"_s, SourceKind::text);
        project.setSourceKindRaw(kind);
        if (fileName != u"-"_s)
            project.setSourceFileName(fileName);
        project.setTranscriptionEngineRaw(engine);
        QList<TranscriptSegment> lines(segments);
        // One timed line is enough for "has timestamps".
        if (timed && !lines.isEmpty())
            lines.last().start = 4.0;
        QCOMPARE(pelko::sourceDescription(project, lines), expected);
    }

    void folderCandidates()
    {
        LibraryStore &store = *m_fixture.store;
        CourseCategory *physics = store.insert(std::make_unique<CourseCategory>(u"Physics"_s, 2));
        CourseCategory *algebra = store.insert(std::make_unique<CourseCategory>(u"Algebra"_s, 1));
        CourseCategory *empty = store.insert(std::make_unique<CourseCategory>(u"Chemistry"_s, 3));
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
        add(u"Binned"_s, algebra, 10)->setDeletedAt(m_fixture.clock->now());
        MeetingProject *filing = add(u"Being filed"_s, empty, 20, u"Alkanes"_s);
        add(u"Waves"_s, physics, 1, QString(300, u'w'));
        add(u""_s, physics, 2, u"  Optics and lenses\n"_s);
        add(u"Blank card"_s, physics, 3, u" \n\t "_s);
        QVERIFY(store.save());

        const QList<CategorySuggester::Candidate> candidates = pelko::folderCandidates(*filing, store);
        QCOMPARE(candidates.size(), 3);
        QCOMPARE(candidates[0].id, algebra->id());
        // The five newest, the binned one never among them.
        QCOMPARE(candidates[0].examples,
                 (QStringList{u"Lecture 6"_s, u"Lecture 5"_s, u"Lecture 4"_s, u"Lecture 3"_s, u"Lecture 2"_s}));
        QCOMPARE(candidates[1].name, u"Physics"_s);
        QCOMPARE(candidates[1].examples, (QStringList{u"Blank card"_s, u"Untitled — Optics and lenses"_s,
                                                      u"Waves — "_s + QString(120, u'w')}));
        // Its only recording is the one being filed.
        QCOMPARE(candidates[2], (CategorySuggester::Candidate{empty->id(), u"Chemistry"_s, {}}));
    }

    void noFoldersNoCandidates()
    {
        MeetingProject *project = m_fixture.addProject();
        QVERIFY(pelko::folderCandidates(*project, *m_fixture.store).isEmpty());
    }

    void pendingFolderNames()
    {
        LibraryStore &store = *m_fixture.store;
        CourseCategory *folder = store.insert(std::make_unique<CourseCategory>(u"Algebra"_s, 0));
        const auto add = [&](int minute, const std::optional<QString> &suggestion) {
            MeetingProject *project = store.insert(std::make_unique<MeetingProject>(u"R"_s, SourceKind::recording));
            project->setCreatedAt(Date::fromReferenceSeconds(800000000.0 + minute * 60));
            if (suggestion)
                Settings::standard().setString(CourseAutoFile::suggestedCourseKey(project->id()), *suggestion);
            return project;
        };
        add(1, u"Organic Chemistry"_s);
        add(2, u"organic chemistry"_s);   // newer spelling wins
        add(3, u""_s);
        add(4, std::nullopt);
        add(5, u"History"_s)->setDeletedAt(m_fixture.clock->now());
        add(6, u"Filed"_s)->setCategoryID(folder->id());
        add(7, u"Statistics"_s);
        MeetingProject *wrongType = add(8, std::nullopt);
        Settings::standard().setInt(CourseAutoFile::suggestedCourseKey(wrongType->id()), 3);
        QVERIFY(store.save());
        QCOMPARE(CourseAutoFile::suggestedCourseKey(wrongType->id()), u"autoFile.suggest."_s + uuidText(wrongType->id()));

        QCOMPARE(pelko::pendingFolderNames(store), (QStringList{u"Statistics"_s, u"organic chemistry"_s}));
    }

private:
    test::ProcessingFixture m_fixture;
};

PELKO_TEST(RecordingPromptInputsTest)
#include "tst_recording_prompt_inputs.moc"
