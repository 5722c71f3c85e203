#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "processing/processing_coordinator.h"
#include "processing_fixture.h"
#include "support/hang_limit.h"
#include "support/pdf_fixture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <signal.h>
#include <thread>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_processing_coordinator_detail {

template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The process id of a child of this process that runs the program `name` (as the kernel names it, its first 15
// characters) and has not ended; 0 when there is none.
qint64 runningChild(const QByteArray &name)
{
    const QByteArray parent = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, so it ends at the last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name.left(15) && rest.size() > 1 && rest.at(1) == parent
            && rest.at(0) != "Z")
            return entry.toLongLong();
    }
    return 0;
}

bool childRunning(const QByteArray &name)
{
    return runningChild(name) != 0;
}

// A damaged PDF that keeps QtPdf inside one call for over an hour, written at `path`; whether it was.
bool writeHangingPdf(const QString &path)
{
    const QByteArray bytes = test::hangingPdf();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Set in the copy of this test program that ends while a PDF is still being read.
constexpr auto kReadAtExitVariable = "PELKO_TEST_PDF_READ_AT_EXIT";
// That copy's page-text program, ended once the application object is being destroyed.
std::atomic<qint64> readerAtExit{0};

void endReaderAtExit()
{
    if (const qint64 pid = readerAtExit.load(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace tst_processing_coordinator_detail

class ProcessingCoordinatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void currentIsTheNewestLivingCoordinator()
    {
        auto first = std::make_unique<ProcessingCoordinator>();
        QCOMPARE(ProcessingCoordinator::current(), first.get());
        auto second = std::make_unique<ProcessingCoordinator>();
        QCOMPARE(ProcessingCoordinator::current(), second.get());
        // The handle is weak: it never keeps a coordinator alive, nor points at a dead one.
        second.reset();
        QCOMPARE(ProcessingCoordinator::current(), nullptr);
    }

    void observedSets()
    {
        ProcessingCoordinator coordinator;
        QSignalSpy fetching(&coordinator, &ProcessingCoordinator::fetchingChanged);
        QSignalSpy waiting(&coordinator, &ProcessingCoordinator::waitingChanged);
        const QUuid id = QUuid::createUuid();
        coordinator.markFetching(id);
        coordinator.markFetching(id);
        QCOMPARE(coordinator.fetching(), QSet<QUuid>{id});
        QCOMPARE(fetching.count(), 1);
        // Ending a wait that never began tells nobody anything.
        coordinator.endWaiting(id);
        QCOMPARE(waiting.count(), 0);
    }

    void progressReports_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("analyzing"); // which callback reports
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("expected"); // -1: the project is left as it was
        QTest::newRow("summary start") << u"analyzing"_s << true << 0.0 << 0.62;
        QTest::newRow("summary half") << u"analyzing"_s << true << 0.5 << 0.81;
        QTest::newRow("summary end") << u"analyzing"_s << true << 1.0 << 1.0;
        QTest::newRow("transcription end") << u"transcribing"_s << false << 1.0 << 0.6;
        QTest::newRow("transcription quarter") << u"transcribing"_s << false << 0.25 << 0.15;
        QTest::newRow("summary after completion") << u"completed"_s << true << 0.5 << -1.0;
        QTest::newRow("summary after failure") << u"failed"_s << true << 0.5 << -1.0;
        QTest::newRow("transcription after it moved on") << u"analyzing"_s << false << 0.5 << -1.0;
    }
    void progressReports()
    {
        QFETCH(QString, status);
        QFETCH(bool, analyzing);
        QFETCH(double, fraction);
        QFETCH(double, expected);
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        project->setStatusRaw(status);
        project->setProgress(0.3);
        project->setStatusMessage(u"before"_s);
        QVERIFY(m_fixture.store->save());
        const Date before = project->updatedAt();
        m_fixture.clock->advance(Milliseconds(5000));

        // Reports come from the service's own thread.
        std::thread reporter([&] {
            if (analyzing)
                coordinator.reportAnalyzingProgress(project, m_fixture.store.get(), u"working"_s, fraction);
            else
                coordinator.reportTranscribingProgress(project, m_fixture.store.get(), u"working"_s, fraction);
        });
        reporter.join();
        QCOMPARE(project->progress(), 0.3); // applied later, on the main thread
        QCoreApplication::processEvents();

        QCOMPARE(project->statusRaw(), status);
        if (expected < 0) {
            QCOMPARE(project->progress(), 0.3);
            QCOMPARE(project->statusMessage(), u"before"_s);
            QCOMPARE(project->updatedAt(), before);
        } else {
            QVERIFY(qFuzzyCompare(project->progress(), expected));
            QCOMPARE(project->statusMessage(), u"working"_s);
            QCOMPARE(project->updatedAt(), m_fixture.clock->now());
            // Reports are not saved by themselves.
            QVERIFY(project->hasChanges());
        }
    }

    void progressOfAProjectThatIsGone_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("removed, not saved yet") << false;
        QTest::newRow("removed and saved") << true;
    }
    void progressOfAProjectThatIsGone()
    {
        QFETCH(bool, saved);
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        project->setStatusRaw(u"analyzing"_s);
        QVERIFY(m_fixture.store->save());
        const QPointer<MeetingProject> guard(project);
        coordinator.reportAnalyzingProgress(guard, m_fixture.store.get(), u"working"_s, 0.5);
        m_fixture.store->remove(project);
        if (saved)
            QVERIFY(m_fixture.store->save());
        QCoreApplication::processEvents();
        if (guard)
            QCOMPARE(guard->progress(), 0.0);
        // Destroyed before its report runs: the report is dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        coordinator.reportAnalyzingProgress(guard, m_fixture.store.get(), u"working"_s, 0.5);
        QCoreApplication::processEvents();
    }

    void categoryName()
    {
        CourseCategory *category = m_fixture.store->insert(std::make_unique<CourseCategory>(u"Linear Algebra"_s, 0));
        m_fixture.store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 1));
        QVERIFY(m_fixture.store->save());
        QCOMPARE(ProcessingCoordinator::categoryName(category->id(), *m_fixture.store), u"Linear Algebra"_s);
        QCOMPARE(ProcessingCoordinator::categoryName(QUuid::createUuid(), *m_fixture.store), std::nullopt);
    }

    void unfiledLive_data()
    {
        QTest::addColumn<bool>("binned");
        QTest::addColumn<bool>("filed");
        QTest::addColumn<bool>("expected");
        QTest::newRow("neither") << false << false << true;
        QTest::newRow("filed") << false << true << false;
        QTest::newRow("binned without a course") << true << false << false;
        QTest::newRow("binned and filed") << true << true << false;
    }
    void unfiledLive()
    {
        QFETCH(bool, binned);
        QFETCH(bool, filed);
        QFETCH(bool, expected);
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        if (binned)
            project.setDeletedAt(m_fixture.clock->now());
        if (filed)
            project.setCategoryID(QUuid::createUuid());
        QCOMPARE(ProcessingCoordinator::isUnfiledLive(project), expected);
    }

    void documentText()
    {
        using namespace tst_processing_coordinator_detail;
        const QString path = m_fixture.folder->filePath(u"notes.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("First line.\n\nSecond line.\n");
        file.close();

        const auto read = await(ProcessingCoordinator::readDocumentText(path, SourceKind::text));
        QVERIFY(read.value);
        QCOMPARE(read.value->size(), 2);
        QCOMPARE(read.value->at(1).text, u"Second line."_s);
        QCOMPARE(read.value->at(1).id, 1);

        // The reader's error comes back unchanged.
        const auto pdf = await(ProcessingCoordinator::readDocumentText(path, SourceKind::pdf));
        QCOMPARE(pdf.value.error(), DocumentParseError::unreadable);
        const auto missing =
            await(ProcessingCoordinator::readDocumentText(m_fixture.folder->filePath(u"gone.txt"_s), SourceKind::text));
        QCOMPARE(missing.value.error(), DocumentParseError::unreadable);
    }

    // The shared clock is a manual one: the limit runs out only when the test moves it on.
    void pdfTimeLimit()
    {
        using namespace tst_processing_coordinator_detail;
        const QString path = m_fixture.folder->filePath(u"pages.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(test::textPdf({"The first page speaks.", "Then the second.", "And the third ends it."}));
        file.close();
        const std::chrono::milliseconds limit{5'000};
        const auto read = await(ProcessingCoordinator::readDocumentText(path, SourceKind::pdf, limit));
        QVERIFY(read.value);
        QCOMPARE(read.value->size(), 3);
        QCOMPARE(read.value->at(2).page, std::optional<qint64>(3));
        QCOMPARE(read.value->at(1).text, u"Then the second."_s);

        // The limit passes before the read's end reaches this thread.
        QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>> slow =
            ProcessingCoordinator::readDocumentText(path, SourceKind::pdf, limit);
        m_fixture.clock->advance(limit);
        const auto late = await(std::move(slow));
        QCOMPARE(late.value.error(), DocumentParseError::timedOut);
        QCOMPARE(description(late.value.error()),
                 appLocalized(u"读取这个 PDF 用时过长，文件可能已损坏。请将它另存为新的 PDF 后再试。"_s));
    }

    // A damaged PDF keeps QtPdf inside one call for over an hour. At the limit the step stops waiting and the read
    // is ended too: nothing is left reading the file, and the worker it ran on is free for the next document.
    void pdfPastTheLimitIsEnded()
    {
        using namespace tst_processing_coordinator_detail;
        const QString path = m_fixture.folder->filePath(u"damaged.pdf"_s);
        QVERIFY(writeHangingPdf(path));

        QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>> reading =
            ProcessingCoordinator::readDocumentText(path, SourceKind::pdf);
        // The read is under way in QtPdf when the limit passes.
        QVERIFY(QTest::qWaitFor([] { return childRunning("pelko-pdf-text"); }, test::kHangLimitMs));
        m_fixture.clock->advance(ProcessingCoordinator::kPDFReadTimeLimit);
        const auto late = await(std::move(reading));
        QCOMPARE(late.value.error(), DocumentParseError::timedOut);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(test::kHangLimitMs));
        QVERIFY(!childRunning("pelko-pdf-text"));
    }

    // The program ends while a PDF is still read: at its end it waits for its workers, by then with no event
    // delivered to any object. The reading program ending meanwhile still ends the read, so the program ends too
    // (the read once spun over the ended program's descriptors, which stayed a zombie, for as long as it lived).
    void pdfReadEndsAfterTheApplication()
    {
        using namespace tst_processing_coordinator_detail;
        if (qEnvironmentVariableIsSet(kReadAtExitVariable)) {
            // The copy: starts the read as the processing step does, and leaves it running as it returns.
            const QString path = m_fixture.folder->filePath(u"damaged.pdf"_s);
            QVERIFY(writeHangingPdf(path));
            // The task is dropped unawaited: the read goes on by itself, as a step's does when the program quits.
            QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>> reading =
                ProcessingCoordinator::readDocumentText(path, SourceKind::pdf);
            QVERIFY(QTest::qWaitFor([] { return childRunning("pelko-pdf-text"); }, test::kHangLimitMs));
            readerAtExit = runningChild("pelko-pdf-text");
            // Called by the application object's destructor just before it stops delivering events and waits for
            // the thread pool.
            qAddPostRoutine(&endReaderAtExit);
            return;
        }
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kReadAtExitVariable), u"1"_s);
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(),
                   {u"-class"_s, u"ProcessingCoordinatorTest"_s, u"pdfReadEndsAfterTheApplication"_s});
        QVERIFY2(copy.waitForFinished(test::kHangLimitMs), "the program did not end after its PDF read");
        const QByteArray log = copy.readAll();
        QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0, log.constData());
        QVERIFY2(log.contains("PASS   : ProcessingCoordinatorTest::pdfReadEndsAfterTheApplication()"),
                 log.constData());
    }

private:
    test::ProcessingFixture m_fixture;
};

PELKO_TEST(ProcessingCoordinatorTest)
#include "tst_processing_coordinator.moc"
