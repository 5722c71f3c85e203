#include "support/log_capture.h"
#include "support/test_registry.h"
#include "transcription/media_audio_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::media_log_test {

// What the process writes to its standard error while `work` runs, by the descriptor itself: FFmpeg writes there
// without Qt.
template<typename Work>
QByteArray standardErrorOf(const QString &into, Work work)
{
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(QFile::encodeName(into).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || file < 0)
        return "(no descriptor)";
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile written(into);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(unreadable)");
}

} // namespace pelko::media_log_test

class MediaLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A damaged Core Audio file (the start of one found by fuzzing) makes FFmpeg warn once for every 12 bytes it skips:
    // 4,000 lines here, 700,000 (64 MB) for the whole 4 MB file. They go to the program's log, a few of them, and
    // none to standard error.
    void aDamagedFileLogsAFewLinesOfFfmpegOnly()
    {
        QTemporaryDir dir;
        QByteArray written;
        QStringList lines;
        {
            test::LogCapture capture;
            written = media_log_test::standardErrorOf(dir.filePath(u"stderr"_s), [] {
                auto reader = MediaAudioReader::open(QStringLiteral(PELKO_SOURCE_DIR "/tests/transcription/fixtures/caf-chunk-flood.caf"));
                if (!reader || !(*reader)->setOutput(16000, 1))
                    return;
                for (int block = 0; block < 100000; ++block) {
                    const auto samples = (*reader)->read();
                    if (!samples || samples->empty())
                        break;
                }
            });
            lines = capture.lines();
        }
        QVERIFY2(written.size() < 4096, written.left(400).constData());
        const QStringList media = lines.filter(QRegularExpression(u"^pelko\\.media\\|FFmpeg: "_s));
        QVERIFY2(!media.isEmpty(), qPrintable(lines.join(u'\n')));
        QVERIFY2(media.size() <= 100, qPrintable(QString::number(media.size())));
        QVERIFY(media.first().contains(u"skipping CAF chunk"_s));
    }
};

PELKO_TEST(MediaLogTest)
#include "tst_media_log.moc"
