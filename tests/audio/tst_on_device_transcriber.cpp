/*
 * Checks how recognised words become transcript segments, then runs whole media files through the
 * transcriber. The first tests hand made-up words to the static segments() and need no tools. The
 * later ones write a file into m_dir, transcribe it in 10 s chunks and watch the progress calls,
 * so they depend on the media tools and an installed speech model. They end by looking into the
 * shared temporary folder, which has to be empty before cleanup() runs.
 */
#include "audio/on_device_transcriber.h"
#include "audio/speech_model.h"
#include "core/bilingual_text.h"
#include "library/file_store.h"
#include "model/clock_text.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::on_device_transcriber_test {

using Word = OnDeviceTranscriber::Word;

// Short chunks keep the recogniser's work to seconds of speech.
constexpr double kChunkSeconds = 10;

struct Report {
    QString message;
    double fraction = 0;
};

QStringList texts(const QList<TranscriptSegment> &segments)
{
    QStringList all;
    for (const TranscriptSegment &segment : segments)
        all.append(segment.text);
    return all;
}

const QStringList &sentences()
{
    static const QStringList spoken{u"The weather is nice today and we will go for a walk."_s,
                                    u"Please open the window before the meeting starts."_s,
                                    u"Students should read the first chapter of the book."_s};
    return spoken;
}

} // namespace pelko::on_device_transcriber_test

class OnDeviceTranscriberTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs after each test function and data row, so a file left by one case cannot fail the
    // folder check of the next.
    void cleanup() { FileStore::clearTempFolder(); }

    void sentences_data()
    {
        using W = OnDeviceTranscriber::Word;
        QTest::addColumn<QList<W>>("words");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("times"); // start and end of each segment
        QTest::addColumn<QList<bool>>("low");

        QTest::newRow("latin words, one space")
            << QList<W>{{u"hello"_s, 0, 0.4, 0.9}, {u"world"_s, 0.5, 0.4, 0.9}} << 0.0
            << QStringList{u"hello world"_s} << QList<double>{0, 0.9} << QList<bool>{false};
        // A confidence of 0.2 puts the word in brackets and marks the segment, while the 0 of "ok"
        // does neither. The cut comes from the full stop: "later." ends at 0.6 + 0.3 = 0.9 and
        // "ok" starts at 1, far too short a pause to split.
        QTest::newRow("unsure word marks its sentence")
            << QList<W>{{u"we"_s, 0, 0.2, 0.9}, {u"meet"_s, 0.3, 0.2, 0.2}, {u"later."_s, 0.6, 0.3, 0.9},
                        {u"ok"_s, 1, 0.2, 0}}
            << 0.0 << QStringList{u"we [meet?] later."_s, u"ok"_s} << QList<double>{0, 0.9, 1, 1.2}
            << QList<bool>{true, false};
        // No space goes in where either neighbour is Chinese, so "go" touches the characters on
        // both sides. The end is that of the last word, 1 + 0.2 = 1.2.
        QTest::newRow("chinese and latin join tight")
            << QList<W>{{u"我们"_s, 0, 0.3, 1}, {u"go"_s, 0.4, 0.2, 1}, {u"吧"_s, 0.7, 0.2, 1}, {u"now"_s, 1, 0.2, 1}}
            << 0.0 << QStringList{u"我们go吧now"_s} << QList<double>{0, 1.2} << QList<bool>{false};
        // The limit itself does not split: "one" ends at 0.5 and "two" starts at 2.0, a gap of
        // exactly 1.5. From 2.5 to 4.1 the gap is 1.6, so "three" stands alone. The offset moves
        // starts and ends alike, as in 4.1 + 55 = 59.1.
        QTest::newRow("pause over 1.5 s starts a new sentence, moved by the offset")
            << QList<W>{{u"one"_s, 0, 0.5, 1}, {u"two"_s, 2.0, 0.5, 1}, {u"three"_s, 4.1, 0.5, 1}} << 55.0
            << QStringList{u"one two"_s, u"three"_s} << QList<double>{55, 57.5, 59.1, 59.6}
            << QList<bool>{false, false};
    }

    void sentences()
    {
        QFETCH(QList<OnDeviceTranscriber::Word>, words);
        QFETCH(double, offset);
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, times);
        QFETCH(QList<bool>, low);
        const QList<TranscriptSegment> segments = OnDeviceTranscriber::segments(words, offset);
        // Comes first because a wrong number of segments ends the test here, before the loop uses
        // it to index the other lists.
        QCOMPARE(pelko::on_device_transcriber_test::texts(segments), texts);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments.at(i).start.value_or(-1), times.at(2 * i));
            // End times are sums of start, length and offset, so they are compared with a small
            // tolerance for rounding.
            QVERIFY(qAbs(segments.at(i).end.value_or(-1) - times.at(2 * i + 1)) < 1e-9);
            QCOMPARE(segments.at(i).lowConfidence, low.at(i));
        }
    }

    void fortyWordsEndASentence()
    {
        QList<OnDeviceTranscriber::Word> words;
        // Words start 0.3 s apart and last 0.2 s, leaving pauses of 0.1 s and no punctuation, so
        // the word count is the one thing that can cut: w0 to w39 fill the first segment and w40
        // opens the second.
        for (int i = 0; i < 41; ++i)
            words.append({u"w%1"_s.arg(i), i * 0.3, 0.2, 1});
        const auto segments = OnDeviceTranscriber::segments(words, 0);
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments.first().text.split(u' ').size(), 40);
        QCOMPARE(segments.last().text, u"w40"_s);
    }

    void transcribesInChunks_data()
    {
        QTest::addColumn<double>("seconds");
        // The expected fraction of a chunk is 0.05 + 0.92 * start / length. For 20 s the second
        // chunk gives 0.05 + 0.92 * 10 / 20 = 0.51. The 21 s row shows that a last single second
        // gets a chunk and a report of its own.
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<QStringList>("starts");
        // Chunks of 10 s here (55 s in use): two whole chunks, and one second past them.
        QTest::newRow("20 s") << 20.0 << QList<double>{0.05, 0.51} << QStringList{u"00:00:00"_s, u"00:00:10"_s};
        QTest::newRow("21 s") << 21.0 << QList<double>{0.05, 0.92 * 10 / 21 + 0.05, 0.92 * 20 / 21 + 0.05}
                              << QStringList{u"00:00:00"_s, u"00:00:10"_s, u"00:00:20"_s};
    }

    void transcribesInChunks()
    {
        QFETCH(double, seconds);
        QFETCH(QList<double>, fractions);
        QFETCH(QStringList, starts);
        if (!test::mediaToolsAvailable() || SpeechModel::installed().isEmpty())
            PELKO_NEEDS_TOOL("needs sox, espeak-ng, ffmpeg and the English speech model");
        const QString path = m_dir.filePath(u"speech.wav"_s);
        // Inside the class a plain sentences() would name the test slot, hence the full name.
        QVERIFY(test::writeSpeechWav(path, seconds, pelko::on_device_transcriber_test::sentences()));

        QList<pelko::on_device_transcriber_test::Report> reports;
        OnDeviceTranscriber transcriber;
        transcriber.setChunkSeconds(pelko::on_device_transcriber_test::kChunkSeconds);
        // waitFor() runs an event loop until the task is done, so the callback's reference to
        // reports stays valid for the whole call.
        const TranscriptionResult result = QCoro::waitFor(transcriber.transcribe(
            QUrl::fromLocalFile(path), SpeechLanguage::enUS,
            [&](const QString &message, double fraction) { reports.append({message, fraction}); }));
        QVERIFY(result.value.has_value());
        const QList<TranscriptSegment> &segments = *result.value;
        QVERIFY(!segments.isEmpty());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            // Ids count through the joined transcript and do not restart at a chunk border.
            QCOMPARE(segments.at(i).id, i);
            QVERIFY(!segments.at(i).text.isEmpty());
            QVERIFY(*segments.at(i).start >= 0 && *segments.at(i).end <= seconds + 0.1);
        }
        // Speech runs through the whole file, so the transcript reaches into the last chunk.
        QVERIFY(*segments.last().end > 0.9 * seconds);

        // One report at 0.01 comes before the chunks, so the chunk reports start at index 1.
        // Checking the count first keeps the indexes below in range.
        QCOMPARE(reports.size(), fractions.size() + 1);
        QCOMPARE(reports.first().fraction, 0.01);
        for (qsizetype i = 0; i < fractions.size(); ++i) {
            QVERIFY(qAbs(reports.at(i + 1).fraction - fractions.at(i)) < 1e-9);
            QCOMPARE(reports.at(i + 1).message,
                     appLocalized(CatalogueKey(u"正在转录 %@ / %@"_s, {starts.at(i), model::clockText(seconds)})));
        }
        QCOMPARE(QDir(FileStore::tempFolder()).entryList(QDir::Files), QStringList{});
    }

    void failuresLeaveNoTemporaryFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cancelled between chunks") << u"cancel"_s;
        QTest::newRow("language without a model") << u"language"_s;
        QTest::newRow("video without sound") << u"silent"_s;
    }

    void failuresLeaveNoTemporaryFile()
    {
        QFETCH(QString, kind);
        if (!test::mediaToolsAvailable() || SpeechModel::installed().isEmpty())
            PELKO_NEEDS_TOOL("needs sox, espeak-ng, ffmpeg and the English speech model");
        QString path = m_dir.filePath(u"short.wav"_s);
        if (kind == u"silent") {
            path = m_dir.filePath(u"silent.mp4"_s);
            QVERIFY(test::writeVideo(path, 2));
        } else {
            // With 15 s of speech and 10 s chunks there is a second chunk left to cancel.
            QVERIFY(test::writeSpeechWav(path, 15, pelko::on_device_transcriber_test::sentences()));
        }
        SpeechLanguage language = SpeechLanguage::enUS;
        if (kind == u"language") {
            // With a Chinese model present the call would have no reason to fail, so the row is
            // skipped.
            if (SpeechModel::choose(SpeechModel::installed(), u"zh-CN"_s))
                QSKIP("a Chinese model is installed");
            language = SpeechLanguage::zhCN;
        }
        CancelToken cancel;
        OnDeviceTranscriber transcriber(cancel);
        transcriber.setChunkSeconds(pelko::on_device_transcriber_test::kChunkSeconds);
        // The first report is the one before the chunks and the second belongs to chunk one, which
        // is why a count of 2 triggers the cancel.
        int reports = 0;
        const TranscriptionResult result = QCoro::waitFor(
            transcriber.transcribe(QUrl::fromLocalFile(path), language, [&](const QString &, double) {
                // Cancelled while the first chunk is worked on: the call ends before the second.
                if (++reports == 2 && kind == u"cancel")
                    cancel.cancel();
            }));
        QVERIFY(!result.value.has_value());
        if (kind == u"cancel")
            QCOMPARE(result.value.error(), TranscriptionFailure::cancelled());
        else if (kind == u"language")
            QCOMPARE(result.value.error(),
                     TranscriptionFailure::of(TranscriptionError::localeNotSupported(u"zh-CN"_s)));
        else
            QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::noAudioTrack()));
        // Checked here, because cleanup() empties the folder afterwards and would hide a leftover.
        QCOMPARE(QDir(FileStore::tempFolder()).entryList(QDir::Files), QStringList{});
    }
};

PELKO_TEST(OnDeviceTranscriberTest)
#include "tst_on_device_transcriber.moc"
