// Stop Processing on an imported recording whose audio is being extracted, in the application's own window: a long
// WAV file chosen on the Upload page goes to the cloud route, whose first chunk is ten minutes of it, or to the
// on-device route, which extracts the whole file at the recogniser's rate before it cuts it into chunks; the user
// presses Stop while that extraction reads the stored file, and the job ends there, not once the extraction is made.
// And a title typed on the Upload page over the one filled in from the file's name: it stays the recording's title.
#include "core/settings.h"
#include "library/file_store.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "model/transcription_engine.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "upload_page_steps.h"
#include "support/gateway_replies.h"
#include "ui/upload/upload_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_stop_processing_in_window_detail {

// The WAV header's length in bytes.
constexpr qint64 kHeaderBytes = 44;

// A tone of `seconds` at `rate` Hz as a 16-bit mono WAV file, written in blocks of a second.
bool writeLongWav(const QString &path, quint32 rate, quint32 seconds)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    const quint32 dataBytes = rate * 2 * seconds;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4)
               + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4));
    QByteArray second;
    for (quint32 i = 0; i < rate; ++i)
        second.append(le(quint16(qint16(std::lround(6000 * std::sin(2 * M_PI * 220 * double(i) / rate)))), 2));
    for (quint32 s = 0; s < seconds; ++s) {
        if (file.write(second) != second.size())
            return false;
    }
    return true;
}

// How far this process has read into `path` through a descriptor open on it now; nothing when none is open.
std::optional<qint64> readPosition(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(u"/proc/self/fd"_s);
    std::optional<qint64> furthest;
    for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() != target)
            continue;
        QFile info(u"/proc/self/fdinfo/"_s + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = info.readLine().trimmed();
        if (!first.startsWith("pos:"))
            continue;
        const qint64 position = first.mid(4).trimmed().toLongLong();
        if (!furthest || position > *furthest)
            furthest = position;
    }
    return furthest;
}

// The names of the files in the temporary folder the extractions write to.
QSet<QString> temporaryFiles()
{
    const QStringList names = QDir(FileStore::tempFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

template<typename Widget>
Widget *visibleChild(QWidget *in, const QString &name)
{
    if (!in)
        return nullptr;
    for (Widget *widget : in->findChildren<Widget *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace pelko::tst_stop_processing_in_window_detail

class StopProcessingInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::RoadWindow m_window;

private Q_SLOTS:
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    // A title the user types on the Upload page over the one filled in from the file's name is the recording's
    // title: the summary's own title does not take its place.
    void theTitleTypedOnTheUploadPageIsKept()
    {
        using namespace pelko;
        const QString typed = u"Week 3: Membranes"_s;
        const QJsonObject summary{{u"overview"_s, test::RoadWindow::kOverview},
                                  {u"cardSummary"_s, u"Membranes"_s},
                                  {u"basicInfo"_s, QJsonObject{{u"topic"_s, u"Cell Membranes and Transport"_s}}}};
        m_window.server->route("POST", test::RoadWindow::kSummaryJobsPath,
                               test::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)),
                                               1200, 300));
        const QString source = test::TestEnvironment::instance().current() + u"/membranes-week3.srt"_s;
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\n00:00:01,000 --> 00:00:06,000\nWater crosses a membrane by osmosis.\n\n"
                       "2\n00:00:07,000 --> 00:00:12,000\nProteins carry larger things across it.\n");
        }
        const auto removeSource = qScopeGuard([&source] { QFile::remove(source); });

        m_window.router().navigate(Route::upload());
        UploadView *page = nullptr;
        QTRY_VERIFY((page = test::upload_page::shownUploadView(m_window)));
        QWidget *area = page->findChild<QWidget *>(u"uploadDropArea"_s);
        QVERIFY(area);
        auto *choose = area->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(choose);
        QTRY_VERIFY(choose->isVisible());
        QTest::mouseClick(choose, Qt::LeftButton);
        test::chooseInDialog(test::shownFileDialog(), source);
        if (QTest::currentTestFailed())
            return;
        auto *field = page->findChild<QLineEdit *>(u"uploadTitleField"_s);
        QVERIFY(field);
        QTRY_COMPARE(field->text(), u"membranes-week3"_s);
        QTRY_VERIFY(field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        QTRY_VERIFY(page->startButton()->isEnabled());
        QTest::mouseClick(page->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.router().currentRoute().kind() == Route::Kind::detail, test::kHangLimitMs);

        const auto projects = m_window.store().fetchProjects();
        QVERIFY(projects && projects->size() == 1);
        QPointer<MeetingProject> project = projects->first();
        QVERIFY(m_window.runUntil([&] { return project && project->statusRaw() == u"completed"_s; }));
        QVERIFY(project->summary());
        QCOMPARE(project->title(), typed);
    }

    void stopEndsAnImportWhileItsAudioIsExtracted_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<QString>("status");
        // How much of the stored file the extraction under way reads to its end.
        QTest::addColumn<qint64>("extractedBytes");
        // Eleven minutes of 48 kHz mono (63 MB, and as much again for the library's copy): the cloud route's first
        // chunk is the first ten of them.
        QTest::newRow("cloud, its first chunk") << u"cloud"_s << quint32(48000) << quint32(660)
                                                << u"Uploading and transcribing"_s << qint64(48000) * 2 * 600;
        // Ten minutes of 16 kHz mono (19 MB, and the library's copy), all of it extracted before the first chunk.
        QTest::newRow("on-device, the whole file") << u"onDevice"_s << quint32(16000) << quint32(600)
                                                   << u"Extracting audio…"_s << qint64(16000) * 2 * 600;
    }

    void stopEndsAnImportWhileItsAudioIsExtracted()
    {
        using namespace pelko;
        namespace d = tst_stop_processing_in_window_detail;
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, engine);
        QFETCH(quint32, rate);
        QFETCH(quint32, seconds);
        QFETCH(QString, status);
        QFETCH(qint64, extractedBytes);
        // The cloud route has a key of the user's own and the fake server's transcription endpoint; the on-device
        // route needs neither.
        test::FakeServer &server = *m_window.server;
        server.route("POST", test::upload_page::kTranscriptionsPath,
                     test::FakeResponse::json(200, QJsonObject{{u"text"_s, u"Hello."_s}}));
        const auto forgetKey = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey); });
        if (engine == u"cloud"_s)
            QVERIFY(test::upload_page::useCloudRoute(server));
        else
            Settings::standard().setString(QString(TranscriptionEngine::kDefaultsKey), engine);

        const QString source = test::TestEnvironment::instance().current() + u"/long lecture.wav"_s;
        QVERIFY(d::writeLongWav(source, rate, seconds));
        const auto removeSource = qScopeGuard([&source] { QFile::remove(source); });
        const QSet<QString> temporaryBefore = d::temporaryFiles();
        test::upload_page::importThroughUploadPage(m_window, source);
        if (QTest::currentTestFailed())
            return;
        const auto projects = m_window.store().fetchProjects();
        QVERIFY(projects && projects->size() == 1);
        MeetingProject *project = projects->first();
        QCOMPARE(project->transcriptionEngineRaw(), engine);
        QVERIFY(project->storedFileName());
        const QString stored = FileStore::storedFilePath(*project->storedFileName());

        // The audio is being extracted: the page says so, the stored file is being read and the extraction's file
        // is there. The user stops there.
        QTRY_VERIFY_WITH_TIMEOUT(project->statusMessage().value_or(QString()).startsWith(status), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT((d::readPosition(stored).value_or(0) > d::kHeaderBytes
                                  && !(d::temporaryFiles() - temporaryBefore).isEmpty())
                                     || !m_window.app->coordinator().isProcessing(*project),
                                 test::kHangLimitMs);
        QVERIFY2(m_window.app->coordinator().isProcessing(*project), "the job ended before it could be stopped");
        auto *stop = d::visibleChild<QAbstractButton>(m_window.window(), u"stopButton"_s);
        QVERIFY(stop);
        QCOMPARE(stop->text(), u"Stop Processing"_s);
        test::RoadWindow::click(stop);

        // The job ends; until then the furthest the extraction reads is noted.
        qint64 furthest = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                furthest = std::max(furthest, d::readPosition(stored).value_or(0));
                return !m_window.app->coordinator().isProcessing(*project);
            },
            test::kHangLimitMs);
        QVERIFY2(ended, "the job did not end after Stop");
        QVERIFY2(furthest < extractedBytes / 2,
                 qPrintable(u"the extraction went on after Stop, to byte %1 of the %2 it reads"_s.arg(furthest).arg(
                     extractedBytes)));
        QCOMPARE(project->status(), ProjectStatus(ProjectStatus::imported));
        QCOMPARE(project->statusMessage().value_or(QString()), u"Cancelled"_s);
        QVERIFY(server.requests("POST", test::upload_page::kTranscriptionsPath).isEmpty());
        // What the stopped extraction had written is gone.
        const QSet<QString> left = d::temporaryFiles() - temporaryBefore;
        QVERIFY2(left.isEmpty(),
                 qPrintable(u"left in the temporary folder: "_s + QStringList(left.begin(), left.end()).join(u", "_s)));
        // The page no longer offers to stop what has ended.
        QTRY_VERIFY(!d::visibleChild<QAbstractButton>(m_window.window(), u"stopButton"_s));
    }
};

PELKO_TEST(StopProcessingInWindowTest)
#include "tst_stop_processing_in_window.moc"
