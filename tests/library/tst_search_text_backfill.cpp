// The search texts an older build's library lacks, filled in after the start: nothing before the delay, then a
// slice a turn, each saved (to the rows and the search index), the whole heard as one change by the lists; a search
// made before the end finds the projects still waiting.
#include "core/clock.h"
#include "library/library_filtering.h"
#include "library/library_maintenance.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/meeting_project.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

class SearchTextBackfillTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<LibraryStore> m_store;

    // A library as an older build left it: projects with titles and transcripts of two lines, and no search text.
    QList<MeetingProject *> olderLibrary(int count)
    {
        QList<MeetingProject *> projects;
        for (int i = 0; i < count; ++i) {
            auto made = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording);
            // The first line is what the card shows (and the search reads beside the stored text); the second is
            // only in the stored text.
            made->setTranscript({{0, 0.0, 2.0, std::nullopt, u"Good morning"_s, std::nullopt, false},
                                 {1, 2.0, 4.0, std::nullopt, u"Spoken line %1"_s.arg(i), std::nullopt, false}});
            projects.append(m_store->insert(std::move(made)));
        }
        [&] { QVERIFY(m_store->save()); }();
        return projects;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        auto opened = LibraryStore::open(m_dir.filePath(u"library-%1-%2.sqlite"_s.arg(QString::fromLatin1(QTest::currentTestFunction()), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
        QVERIFY(opened);
        m_store = std::move(*opened);
    }
    void cleanup()
    {
        m_store.reset();
        Clock::setShared(nullptr);
    }

    // The texts are owed before the start, or by the start-up sweep a little after it: either way the first slice
    // waits out the delay from the start.
    void slicesAreSavedAndHeardAsOneChange_data()
    {
        QTest::addColumn<bool>("owedAfterTheStart");
        QTest::newRow("owed before the start") << false;
        QTest::newRow("owed after the start") << true;
    }
    void slicesAreSavedAndHeardAsOneChange()
    {
        QFETCH(bool, owedAfterTheStart);
        const QList<MeetingProject *> projects = olderLibrary(int(2 * SearchTextBackfill::kSliceSize + 7));
        QSignalSpy changes(m_store.get(), &LibraryStore::contentsChanged);
        QSignalSpy edits(m_store.get(), &LibraryStore::recordEdited);
        const Milliseconds sweep(owedAfterTheStart ? 40 : 0);
        if (!owedAfterTheStart)
            SearchTextBackfill::owe(*m_store, projects);
        SearchTextBackfill::start(*m_store);
        if (owedAfterTheStart) {
            m_clock->advance(sweep);
            QCoreApplication::processEvents();
            SearchTextBackfill::owe(*m_store, projects);
        }
        m_clock->advance(SearchTextBackfill::kStartDelay - sweep - Milliseconds(1));
        QCoreApplication::processEvents();
        QVERIFY(projects.last()->searchText().isEmpty());
        QVERIFY(SearchTextBackfill::isPending(*m_store));

        m_clock->advance(Milliseconds(1));
        QTRY_VERIFY(!SearchTextBackfill::isPending(*m_store));
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(edits.size(), 0);
        QVERIFY(!m_store->hasChanges());
        for (const MeetingProject *project : projects)
            QVERIFY(project->searchText().contains(u"spoken line"_s));

        // On the disk, in the rows and in the index: the library opened again finds them through its index.
        const QString path = m_store->filePath();
        m_store.reset();
        auto reopened = LibraryStore::open(path);
        QVERIFY(reopened);
        QVERIFY((*reopened)->isSearchIndexed());
        const auto found = (*reopened)->fetchProjects(
            {RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains, u"spoken line 20"_s),
             {}});
        QVERIFY(found);
        QCOMPARE(found->size(), 1 + 7); // 20 and 200 to 206
    }

    // Slices whose saves grow the library's log past what they may leave in it wait for the log to be copied and
    // started over before the next one: the worker runs no checkpoint pass of its own under their saves (one that
    // lets the log start over holds a save up while the disk takes the log's new header), and every text is filled.
    void slicesWhoseSavesOutgrowTheLogPauseForTheCheckpoint()
    {
        // Started a moment before the library is written, so that the first slice comes before the quiet second
        // after that write.
        SearchTextBackfill::start(*m_store);
        m_clock->advance(SearchTextBackfill::kStartDelay - Milliseconds(1));
        // Transcripts of some 4,000 words of their own each: each slice writes megabytes of the search index, and the
        // slices together twice the log's allowance.
        QList<MeetingProject *> projects;
        for (int i = 0; i < int(8 * SearchTextBackfill::kSliceSize); ++i) {
            auto made = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording);
            QString text;
            for (int word = 0; word < 4000; ++word)
                text += u"w%1x%2 "_s.arg(i).arg(word);
            made->setTranscript({{0, 0.0, 2.0, std::nullopt, text, std::nullopt, false}});
            projects.append(m_store->insert(std::move(made)));
        }
        QVERIFY(m_store->save());
        QFuture<bool> emptied = m_store->checkpointLog();
        QTRY_VERIFY_WITH_TIMEOUT(emptied.isFinished(), test::kHangLimitMs);
        // What the worker made of that save is heard before the backfill starts.
        QCoreApplication::processEvents();
        QVERIFY(m_store->maintenance());
        QSignalSpy checkpoints(m_store->maintenance(), &LibraryMaintenance::checkpointFinished);
        // The log header's salts, which change each time the log starts over from its beginning.
        const QString log = m_store->filePath() + u"-wal"_s;
        QSet<QByteArray> generations;
        connect(m_store.get(), &LibraryStore::saved, this, [&] {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly))
                generations.insert(file.read(24).mid(12));
        });
        SearchTextBackfill::owe(*m_store, projects);
        m_clock->advance(Milliseconds(1));
        // The slice after a pause is due at once; the clock makes the calls due now as the real one would, and the
        // quiet second after the saves never comes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock->advance(Milliseconds(0));
                return !SearchTextBackfill::isPending(*m_store);
            },
            test::kHangLimitMs));
        QVERIFY2(generations.size() >= 2, "the log never started over between the slices");
        // The worker's rounds for the slices' saves came before the pauses' checkpoints, which were waited for.
        QCoreApplication::processEvents();
        QCOMPARE(checkpoints.count(), 0);
        for (const MeetingProject *project : std::as_const(projects))
            QVERIFY(!project->searchText().isEmpty());
    }

    // Before the start, and after it while the first slice waits: the search fills everything in first.
    void searchBeforeTheEndFindsEveryProject_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("before the start") << false;
        QTest::newRow("started") << true;
    }
    void searchBeforeTheEndFindsEveryProject()
    {
        QFETCH(bool, started);
        const QList<MeetingProject *> projects = olderLibrary(int(2 * SearchTextBackfill::kSliceSize));
        SearchTextBackfill::owe(*m_store, projects);
        if (started) {
            SearchTextBackfill::start(*m_store);
            m_clock->advance(SearchTextBackfill::kStartDelay - Milliseconds(1));
            QVERIFY(projects.first()->searchText().isEmpty());
        }
        const QList<MeetingProject *> found = projectsMatching(projects, std::nullopt, u"line 199"_s);
        QCOMPARE(found, QList<MeetingProject *>{projects.last()});
        QVERIFY(!SearchTextBackfill::isPending(*m_store));
        QVERIFY(!m_store->hasChanges());
        QCOMPARE(projectsMatching(projects, std::nullopt, u"line 0"_s), QList<MeetingProject *>{projects.first()});
    }
};

PELKO_TEST(SearchTextBackfillTest)

#include "tst_search_text_backfill.moc"
