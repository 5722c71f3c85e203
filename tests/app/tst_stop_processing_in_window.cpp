// Stop Processing on an imported recording whose audio is being extracted, in the application's own window: a long
// WAV file chosen on the Upload page goes to the cloud route, whose first chunk is ten minutes of it; the user
// presses Stop while that chunk is being extracted, and the job ends there, not once the chunk is made.
#include "library/file_store.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "upload_page_steps.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_stop_processing_in_window_detail {

constexpr quint32 kRate = 48000;
// Eleven minutes of 48 kHz mono (63 MB, and as much again for the library's copy): the cloud route's first chunk is
// the first ten of them.
constexpr quint32 kSeconds = 660;
constexpr qint64 kChunkBytes = qint64(kRate) * 2 * 600;

// A tone as a 16-bit mono WAV file, written in blocks of a second.
bool writeLongWav(const QString &path)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    const quint32 dataBytes = kRate * 2 * kSeconds;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(kRate, 4)
               + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4));
    QByteArray second;
    for (quint32 i = 0; i < kRate; ++i)
        second.append(le(quint16(qint16(std::lround(6000 * std::sin(2 * M_PI * 220 * double(i) / kRate)))), 2));
    for (quint32 s = 0; s < kSeconds; ++s) {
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

    void stopEndsAnImportWhileItsAudioIsExtracted()
    {
        using namespace pelko;
        namespace d = tst_stop_processing_in_window_detail;
        if (QTest::currentTestFailed())
            return;
        // The cloud route, with a key of the user's own, against the fake server's transcription endpoint.
        test::FakeServer &server = *m_window.server;
        server.route("POST", test::upload_page::kTranscriptionsPath,
                     test::FakeResponse::json(200, QJsonObject{{u"text"_s, u"Hello."_s}}));
        QVERIFY(test::upload_page::useCloudRoute(server));
        const auto forgetKey = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey); });

        const QString source = test::TestEnvironment::instance().current() + u"/long lecture.wav"_s;
        QVERIFY(d::writeLongWav(source));
        const auto removeSource = qScopeGuard([&source] { QFile::remove(source); });
        test::upload_page::importThroughUploadPage(m_window, source);
        if (QTest::currentTestFailed())
            return;
        const auto projects = m_window.store().fetchProjects();
        QVERIFY(projects && projects->size() == 1);
        MeetingProject *project = projects->first();
        QVERIFY(project->storedFileName());
        const QString stored = FileStore::storedFilePath(*project->storedFileName());

        // The first chunk is being extracted: the page says the upload is under way, and the stored file is being
        // read. The user stops there.
        QTRY_VERIFY_WITH_TIMEOUT(project->statusMessage().value_or(QString()).startsWith(u"Uploading and transcribing"_s),
                                 test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(d::readPosition(stored).value_or(0) > 0 || !m_window.app->coordinator().isProcessing(*project),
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
        QVERIFY2(furthest < d::kChunkBytes / 2,
                 qPrintable(u"the extraction went on after Stop, to byte %1 of the %2 of its chunk"_s.arg(furthest).arg(
                     d::kChunkBytes)));
        QCOMPARE(project->status(), ProjectStatus(ProjectStatus::imported));
        QCOMPARE(project->statusMessage().value_or(QString()), u"Cancelled"_s);
        QVERIFY(server.requests("POST", test::upload_page::kTranscriptionsPath).isEmpty());
        // The page no longer offers to stop what has ended.
        QTRY_VERIFY(!d::visibleChild<QAbstractButton>(m_window.window(), u"stopButton"_s));
    }
};

PELKO_TEST(StopProcessingInWindowTest)
#include "tst_stop_processing_in_window.moc"
