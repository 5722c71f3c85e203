// A recording killed without warning keeps its audio: a child process records generated audio into a recording
// folder, a new part every 40 blocks, and is killed with SIGKILL while it writes. Afterwards every part opens (once
// its header is repaired) and together they hold every block the child reported written, and at most the one block
// it was writing when it died.
#include "audio/audio_capture_sink.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "recording/recording_store.h"
#include "killed_child.h"
#include "support/fake_audio_input.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <sndfile.h>

#include <cstdio>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_crash_detail {

constexpr int kBlockFrames = AudioCaptureSink::kTapFrames;
constexpr int kBlocksPerPart = 40;
constexpr qint64 kKillAfterFrames = qint64(kBlockFrames) * 170;
const char *const kIdVariable = "PELKO_CRASH_CHILD_ID";
const char *const kDataVariable = "PELKO_CRASH_CHILD_DATA";
const QByteArray kProgress = "frames ";

// The sample at a frame of the recording: a pattern that tells every frame apart from its neighbours.
qint16 sampleAt(qint64 frame)
{
    return qint16(quint16((frame * 7919) & 0xFFFF));
}

QByteArray block(qint64 firstFrame)
{
    QByteArray bytes(kBlockFrames * 2, Qt::Uninitialized);
    for (int i = 0; i < kBlockFrames; ++i)
        qToLittleEndian(sampleAt(firstFrame + i), bytes.data() + i * 2);
    return bytes;
}

} // namespace tst_recording_crash_detail

class RecordingCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child's part: records until it is killed. Skipped when run on its own.
    void childRecords()
    {
        using namespace tst_recording_crash_detail;
        if (qEnvironmentVariableIsEmpty(kIdVariable))
            QSKIP("runs as the child of killedRecordingKeepsItsAudio");
        qputenv("XDG_DATA_HOME", qgetenv(kDataVariable));
        resetAppSupportFolderForTesting();
        const std::optional<QUuid> id = parseUuid(qEnvironmentVariable(kIdVariable));
        QVERIFY(id);

        auto source = std::make_unique<FakeAudioInput>();
        FakeAudioInput *microphone = source.get();
        AudioCaptureSink sink(std::move(source));
        QVERIFY(sink.startEngine());
        sink.setCapturing(true);

        QList<RecordingPart> parts;
        qint64 total = 0;
        for (qint64 blockIndex = 0;; ++blockIndex) {
            if (blockIndex % kBlocksPerPart == 0) {
                double offset = 0.0;
                if (!parts.isEmpty()) {
                    parts.last().duration = double(sink.framesWritten()) / 16000.0;
                    offset = parts.last().startOffset + parts.last().duration;
                }
                const QString name = RecordingStore::nextPartFileName(*id, parts);
                QVERIFY(sink.openPart(RecordingStore::directory(*id) + u'/' + name));
                parts.append({name, offset, 0.0});
                RecordingStore::writeSession(*id, {u"recording"_s, parts, Clock::shared().now(), u"recording"_s});
            }
            microphone->deliver(block(total));
            total += kBlockFrames;
            std::fprintf(stdout, "%s%lld\n", kProgress.constData(), static_cast<long long>(total));
            std::fflush(stdout);
            QThread::usleep(300);
        }
    }

    void killedRecordingKeepsItsAudio()
    {
        using namespace tst_recording_crash_detail;
        const QUuid id = QUuid::createUuid();
        const QString data = QDir::tempPath() + u"/crash-data"_s;
        QVERIFY(QDir().mkpath(data));

        QByteArray output;
        runAndKill(u"RecordingCrashTest"_s, u"childRecords"_s,
                   {{QString::fromLatin1(kIdVariable), uuidText(id)}, {QString::fromLatin1(kDataVariable), data}},
                   [](const QByteArray &written) { return lastReported(written, kProgress) >= kKillAfterFrames; },
                   output);
        if (QTest::currentTestFailed())
            return;
        const qint64 reported = lastReported(output, kProgress);

        // The child's folder, under the data folder it was given.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        resetAppSupportFolderForTesting();
        QVERIFY(RecordingStore::folderExists(id));
        const std::optional<RecordingStore::Session> session = RecordingStore::readSession(id);
        QVERIFY(session);

        QStringList paths;
        for (int part = 1; QFile::exists(RecordingStore::folderPath(id) + u"/part-%1.caf"_s.arg(part)); ++part)
            paths << RecordingStore::folderPath(id) + u"/part-%1.caf"_s.arg(part);
        // Every part that got a reported block, and perhaps the next one, opened just before the kill.
        const qint64 reportedBlocks = reported / kBlockFrames;
        const qsizetype filled = (reportedBlocks + kBlocksPerPart - 1) / kBlocksPerPart;
        QVERIFY2(paths.size() == filled || paths.size() == filled + 1, qPrintable(paths.join(u' ')));
        // The session names every part but perhaps the newest, when the kill came right after it was opened.
        QVERIFY(session->parts.size() >= paths.size() - 1);

        qint64 recovered = 0;
        for (const QString &path : std::as_const(paths)) {
            if (!RecordingStore::repairCAFHeader(path)) {
                // Killed while the part's header was being made: a newest part without audio.
                QCOMPARE(path, paths.last());
                QVERIFY(QFileInfo(path).size() < 4096);
                break;
            }
            SF_INFO info{};
            SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
            QVERIFY2(file, sf_strerror(nullptr));
            QCOMPARE(info.samplerate, 16000);
            QCOMPARE(info.channels, 1);
            std::vector<short> samples(static_cast<size_t>(info.frames));
            QCOMPARE(sf_readf_short(file, samples.data(), info.frames), info.frames);
            sf_close(file);
            for (size_t i = 0; i < samples.size(); ++i) {
                if (samples[i] != sampleAt(recovered + qint64(i)))
                    QFAIL(qPrintable(u"%1 differs at frame %2"_s.arg(path).arg(i)));
            }
            recovered += info.frames;
        }
        QVERIFY2(recovered >= reported && recovered <= reported + kBlockFrames,
                 qPrintable(u"recovered %1 frames, the child reported %2"_s.arg(recovered).arg(reported)));
    }
};

PELKO_TEST(RecordingCrashTest)
#include "tst_recording_crash.moc"
