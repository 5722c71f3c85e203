// A recording killed without warning comes back at the next launch: a child process records speech-like audio
// through the real controller into a library on disk, its scripted engine committing a sentence every few blocks,
// and is killed with SIGKILL at a random moment. A fresh start then recovers exactly one recording, whose audio
// holds every block the child reported written (and at most the one it was writing) and whose transcript holds
// every line the child reported committed.
#include "audio/audio_capture_sink.h"
#include "core/app_paths.h"
#include "core/stored_json.h"
#include "killed_child.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_crash_recovery_detail {

constexpr qint64 kBlock = AudioCaptureSink::kTapFrames;
constexpr int kBlocksPerLine = 3;
constexpr int kKills = 20;
constexpr int kMostBlocksBeforeKill = 120;
const char *const kDataVariable = "PELKO_CRASH_RECOVERY_DATA";
const QByteArray kFrames = "frames ";
const QByteArray kLine = "line ";

// Voiced syllables about four times a second: a low fundamental with two harmonics under a syllable envelope.
double speechLike(qint64 frame)
{
    const double t = double(frame) / 16000.0;
    const double envelope = std::pow(std::max(0.0, std::sin(2.0 * std::numbers::pi * 4.0 * t)), 2.0);
    const double pitch = 140.0 + 20.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t);
    const double voice = std::sin(2.0 * std::numbers::pi * pitch * t) + 0.5 * std::sin(4.0 * std::numbers::pi * pitch * t)
                         + 0.25 * std::sin(6.0 * std::numbers::pi * pitch * t);
    return 0.3 * envelope * voice / 1.75;
}

QString sentence(qint64 number)
{
    return u"Sentence number %1 about cells."_s.arg(number);
}

void useDataFolder(const QByteArray &folder)
{
    qputenv("XDG_DATA_HOME", folder);
    resetAppSupportFolderForTesting();
}

} // namespace tst_recording_crash_recovery_detail

class RecordingCrashRecoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child's part: records until it is killed. Skipped when run on its own.
    void childRecordsThroughTheController()
    {
        using namespace tst_recording_crash_recovery_detail;
        if (qEnvironmentVariableIsEmpty(kDataVariable))
            QSKIP("runs as the child of killedRecordingIsRecoveredAtTheNextLaunch");
        useDataFolder(qgetenv(kDataVariable));
        RecordingFixture fixture;
        fixture.setUp();
        fixture.store = std::move(*LibraryStore::open(QString::fromLocal8Bit(qgetenv(kDataVariable)) + u"/library.sqlite"_s));
        const auto controller = fixture.makeController();
        MeetingProject *project = fixture.storedProject();
        fixture.record(*controller, project);

        qint64 frames = 0;
        for (qint64 block = 1;; ++block) {
            fixture.source->deliver(
                FakeAudioInput::generate(FakeAudioInput::kCaptureFormat, kBlock, &speechLike, frames));
            frames += kBlock;
            std::fprintf(stdout, "%s%lld\n", kFrames.constData(), static_cast<long long>(frames));
            if (block % kBlocksPerLine == 0) {
                const qsizetype before = controller->segments().size();
                fixture.engine(*controller).sendFinal(sentence(before));
                QCoreApplication::processEvents();
                if (controller->segments().size() == before + 1)
                    std::fprintf(stdout, "%s%lld\n", kLine.constData(), static_cast<long long>(before + 1));
            }
            std::fflush(stdout);
            // The ticker keeps "session.json" and the recording time going as it would in real time.
            fixture.advance(double(kBlock) / 16000.0);
            QThread::usleep(200);
        }
    }

    void killedRecordingIsRecoveredAtTheNextLaunch()
    {
        using namespace tst_recording_crash_recovery_detail;
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int kill = 0; kill < kKills; ++kill) {
            QTemporaryDir data;
            QVERIFY(data.isValid());
            const qint64 killAfter = kBlock * random.bounded(1, kMostBlocksBeforeKill + 1);

            QByteArray output;
            runAndKill(u"RecordingCrashRecoveryTest"_s, u"childRecordsThroughTheController"_s,
                       {{QString::fromLatin1(kDataVariable), data.path()}},
                       [killAfter](const QByteArray &written) { return lastReported(written, kFrames) >= killAfter; },
                       output);
            if (QTest::currentTestFailed())
                return;
            const qint64 frames = lastReported(output, kFrames);
            const qint64 committed = lastReported(output, kLine);
            const QString context = u"seed %1, kill %2, %3 frames, %4 lines"_s.arg(seed).arg(kill).arg(frames).arg(committed);

            // The next launch, on the child's library and folders.
            const QByteArray ownData = qgetenv("XDG_DATA_HOME");
            useDataFolder(QFile::encodeName(data.path()));
            auto store = LibraryStore::open(data.filePath(u"library.sqlite"_s));
            QVERIFY2(store, qPrintable(context));
            RecordingController::recoverInterruptedRecordings(**store);
            const auto projects = (*store)->fetchProjects();
            QVERIFY(projects);
            QVERIFY2(projects->size() == 1, qPrintable(context));
            const MeetingProject *recovered = projects->first();
            QCOMPARE(recovered->statusRaw(), u"interrupted"_s);

            const qint64 recoveredFrames = qRound64(recovered->durationSeconds() * 16000.0);
            QVERIFY2(recoveredFrames >= frames && recoveredFrames <= frames + kBlock,
                     qPrintable(context + u", recovered %1 frames"_s.arg(recoveredFrames)));
            const QList<TranscriptSegment> lines = recovered->transcript();
            QVERIFY2(lines.size() >= committed && lines.size() <= committed + 1,
                     qPrintable(context + u", recovered %1 lines"_s.arg(lines.size())));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QCOMPARE(lines[i].id, i);
                QCOMPARE(lines[i].text, sentence(i));
            }
            store->reset();
            useDataFolder(ownData);
        }
    }
};

PELKO_TEST(RecordingCrashRecoveryTest)
#include "tst_recording_crash_recovery.moc"
