// An imported lecture read by the on-device recogniser reads as the same speech recorded live does: a line for each
// sentence, broken where the speaker paused, and words written plainly unless the recogniser really doubts them.
// The speech is a few sentences with pauses of some seconds between them, as a lecturer leaves, imported as the
// files people bring (a 48 kHz stereo WAV, an MP3, an M4A) and heard live from the same samples.
#include "audio/legacy_live_transcriber.h"
#include "audio/on_device_transcriber.h"
#include "audio/speech_model.h"
#include "library/file_store.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_on_device_import_lines_detail {

const QStringList &lecture()
{
    static const QStringList sentences{u"The cells divide and grow every day."_s,
                                       u"The membrane lets the water through."_s,
                                       u"Plants make sugar from light and air."_s,
                                       u"The heart pumps blood around the body."_s};
    return sentences;
}

// Pauses of a lecturer between sentences: long enough that no line may run across one.
constexpr double kPause = 3.5;

const std::optional<SpokenTrack> &track()
{
    static const std::optional<SpokenTrack> made = spokenTrack(lecture(), kPause, 2.0);
    return made;
}

QString describe(const QList<TranscriptSegment> &lines)
{
    QStringList parts;
    for (const TranscriptSegment &line : lines)
        parts << u"%1–%2 \"%3\""_s.arg(line.start.value_or(-1)).arg(line.end.value_or(-1)).arg(line.text);
    QStringList spoken;
    for (const SpokenTrack::Sentence &sentence : track()->sentences)
        spoken << u"%1–%2"_s.arg(sentence.start).arg(sentence.end);
    return parts.join(u"; "_s) + u" (spoken: "_s + spoken.join(u", "_s) + u")"_s;
}

struct WordCount {
    int words = 0;
    int unsure = 0;
};

WordCount countWords(const QList<TranscriptSegment> &lines)
{
    static const QRegularExpression unsure(u"^\\[.+\\?\\]$"_s);
    WordCount count;
    for (const TranscriptSegment &line : lines) {
        for (const QString &word : line.text.split(u' ', Qt::SkipEmptyParts)) {
            ++count.words;
            if (unsure.match(word).hasMatch())
                ++count.unsure;
        }
    }
    return count;
}

// The track heard by the live on-device engine, as a recording hears it; its finals as lines.
std::optional<QList<TranscriptSegment>> heardLive(const std::vector<qint16> &samples)
{
    LegacyLiveTranscriber::MakeResult made = QCoro::waitFor(LegacyLiveTranscriber::make(SpeechLanguage::enUS));
    if (!made.value)
        return std::nullopt;
    LegacyLiveTranscriber &engine = **made.value;
    QMutex lock;
    QList<TranscriptSegment> lines;
    engine.onFinal = [&](const QString &text, std::optional<double> start, std::optional<double> end,
                         std::optional<QString>) {
        const QMutexLocker locker(&lock);
        lines.append(TranscriptSegment{lines.size(), start, end, std::nullopt, text, std::nullopt, false});
    };
    if (!QCoro::waitFor(engine.start()))
        return std::nullopt;
    for (const AudioBuffer &buffer : inBuffers(samples, 4000))
        engine.append(buffer);
    // Everything decoded before the end, which cuts short what is still waiting.
    if (!QTest::qWaitFor([&] { return engine.waitingBuffers() == 0; }, kHangLimitMs))
        return std::nullopt;
    QCoro::waitFor(engine.finish());
    const QMutexLocker locker(&lock);
    return lines;
}

} // namespace tst_on_device_import_lines_detail

class OnDeviceImportLinesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanup() { FileStore::clearTempFolder(); }

    void importedSpeechReadsAsLiveSpeech_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<double>("chunkSeconds");
        const QStringList wav{u"-ar"_s, u"48000"_s, u"-ac"_s, u"2"_s};
        QTest::newRow("wav, 48 kHz stereo") << u"lecture.wav"_s << wav << OnDeviceTranscriber::kChunkSeconds;
        QTest::newRow("mp3") << u"lecture.mp3"_s
                             << QStringList{u"-ar"_s, u"44100"_s, u"-ac"_s, u"2"_s, u"-c:a"_s, u"libmp3lame"_s,
                                            u"-b:a"_s, u"128k"_s}
                             << OnDeviceTranscriber::kChunkSeconds;
        QTest::newRow("m4a") << u"lecture.m4a"_s << QStringList{u"-ac"_s, u"1"_s, u"-c:a"_s, u"aac"_s}
                             << OnDeviceTranscriber::kChunkSeconds;
        // Chunks of 7 s, so that the second sentence is cut in two by a chunk's end and joined again.
        QTest::newRow("wav, a chunk ends within a sentence") << u"lecture.wav"_s << wav << 7.0;
    }

    void importedSpeechReadsAsLiveSpeech()
    {
        namespace detail = tst_on_device_import_lines_detail;
        QFETCH(QString, name);
        QFETCH(QStringList, format);
        QFETCH(double, chunkSeconds);
        if (!mediaToolsAvailable() || SpeechModel::installed().isEmpty())
            PELKO_NEEDS_TOOL("needs sox, espeak-ng, ffmpeg and the English speech model");
        QVERIFY2(detail::track(), "espeak-ng and sox make the speech");
        const SpokenTrack &track = *detail::track();
        const QString path = m_dir.filePath(name);
        QVERIFY(writeSamples(path, track.samples, format));

        OnDeviceTranscriber transcriber;
        transcriber.setChunkSeconds(chunkSeconds);
        const TranscriptionResult result =
            QCoro::waitFor(transcriber.transcribe(QUrl::fromLocalFile(path), SpeechLanguage::enUS, {}));
        QVERIFY(result.value.has_value());
        const QList<TranscriptSegment> &lines = *result.value;
        const QString shown = detail::describe(lines);

        // One line for each sentence, inside that sentence's sound: none runs on across a pause.
        QVERIFY2(lines.size() == qsizetype(track.sentences.size()), qPrintable(shown));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const SpokenTrack::Sentence &sentence = track.sentences[size_t(i)];
            QVERIFY2(lines[i].start && *lines[i].start > sentence.start - 0.5, qPrintable(shown));
            QVERIFY2(lines[i].end && *lines[i].end < sentence.end + 0.5, qPrintable(shown));
        }
        const detail::WordCount imported = detail::countWords(lines);
        QVERIFY2(imported.words >= 2 * lines.size(), qPrintable(shown));
        // Most words are written plainly: the recogniser doubts some of what it heard in synthetic speech, and
        // those stay marked, but a line of guesses is not how the recogniser heard it.
        QVERIFY2(imported.unsure * 2 < imported.words,
                 qPrintable(u"%1 of %2 words unsure: %3"_s.arg(imported.unsure).arg(imported.words).arg(shown)));

        // The same samples recorded live, the road the import is held to: as many lines, and about as many words.
        static const std::optional<QList<TranscriptSegment>> live = detail::heardLive(track.samples);
        QVERIFY2(live, "the live on-device engine starts");
        const QString heardShown = detail::describe(*live);
        QVERIFY2(live->size() == lines.size(), qPrintable(u"live: "_s + heardShown + u" imported: "_s + shown));
        const detail::WordCount heard = detail::countWords(*live);
        QVERIFY2(qAbs(imported.words - heard.words) * 4 <= heard.words,
                 qPrintable(u"live: "_s + heardShown + u" imported: "_s + shown));
    }
};

PELKO_TEST(OnDeviceImportLinesTest)
#include "tst_on_device_import_lines.moc"
