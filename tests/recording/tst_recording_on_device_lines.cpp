// The on-device recogniser through the recording's own path: spoken sentences go from the microphone through the
// sink and the audio router to the PocketSphinx engine, and the recording commits its lines while it goes on. A
// pause ends a line, on the page and in the journal, and speech that runs on is committed every few seconds;
// nothing waits for the end of the recording, which a killed program never reaches.
#include "audio/legacy_live_transcriber.h"
#include "audio/standard_live_engine_factory.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/hang_limit.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_on_device_lines_detail {

constexpr double kLeadIn = 0.5;
// Quiet after the last sentence, for the engine to hear its pause.
constexpr double kTrailingQuiet = 3.0;

// Where a sentence's sound lies in the track.
struct Spoken {
    double start = 0.0;
    double end = 0.0;
};

struct Track {
    std::vector<qint16> samples;
    std::vector<Spoken> sentences;
};

// Seconds into the clip where its first and last audible sound lie (espeak-ng leaves a little quiet at both ends).
Spoken soundOf(const std::vector<qint16> &clip)
{
    const auto loud = [](qint16 sample) { return std::abs(sample) > 300; };
    const auto first = std::find_if(clip.begin(), clip.end(), loud);
    const auto last = std::find_if(clip.rbegin(), clip.rend(), loud);
    return {double(first - clip.begin()) / 16000.0, double(clip.rend() - last) / 16000.0};
}

// The sentences one after another, `pause` seconds of quiet between the last sound of one and the first of the
// next.
std::optional<Track> spokenTrack(const QStringList &sentences, double pause)
{
    Track track;
    std::vector<std::pair<std::vector<qint16>, double>> clips;
    double soundEnd = kLeadIn - pause;
    for (const QString &sentence : sentences) {
        std::optional<std::vector<qint16>> clip = spokenSentence(sentence);
        if (!clip)
            return std::nullopt;
        const Spoken sound = soundOf(*clip);
        const double at = std::max(0.0, soundEnd + pause - sound.start);
        track.sentences.push_back({at + sound.start, at + sound.end});
        soundEnd = at + sound.end;
        clips.emplace_back(std::move(*clip), at);
    }
    track.samples.assign(size_t((soundEnd + kTrailingQuiet) * 16000), 0);
    for (const auto &[clip, from] : clips)
        mixIn(track.samples, clip, from);
    return track;
}

QString describe(const QList<TranscriptSegment> &lines)
{
    QStringList parts;
    for (const TranscriptSegment &line : lines)
        parts << u"%1–%2 \"%3\""_s.arg(line.start.value_or(-1)).arg(line.end.value_or(-1)).arg(line.text);
    return parts.join(u"; "_s);
}

} // namespace tst_recording_on_device_lines_detail

class RecordingOnDeviceLinesTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void linesAreCommittedWhileRecording_data()
    {
        QTest::addColumn<double>("pause");
        QTest::newRow("a second's pause between sentences") << 1.0;
        QTest::newRow("longer pauses") << 2.5;
        QTest::newRow("speech that runs on") << 0.0;
    }
    // Signed out, so the recording listens on the device. The microphone hands over a quarter of a second of sound
    // at a time, and the clock moves with it once the engine has heard it, as on a machine that keeps up.
    void linesAreCommittedWhileRecording()
    {
        using namespace tst_recording_on_device_lines_detail;
        QFETCH(double, pause);
        const QStringList sentences{u"The cells divide and grow every day."_s, u"The membrane lets the water through."_s,
                                    u"Plants make sugar from light and air."_s, u"The heart pumps blood around the body."_s,
                                    u"Roots take water from the soil below."_s};
        const std::optional<Track> track = spokenTrack(sentences, pause);
        QVERIFY2(track, "espeak-ng and sox are needed to make the speech fixture");

        RecordingController::Services services = m_fixture.services();
        services.engineFactory = std::make_shared<StandardLiveEngineFactory>();
        const auto controller = std::make_unique<RecordingUnderTest>(services);
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        auto *engine = dynamic_cast<LegacyLiveTranscriber *>(controller->transcriber());
        QVERIFY2(engine, "the recording listens with the on-device engine");

        const auto journal = [&] { return readTranscriptLines(kTranscriptLinesFile, project->id()); };
        // How far the speech is committed, and the longest stretch of heard speech that was not.
        double committed = track->sentences.front().start;
        double longestProvisional = 0.0;
        size_t sentencesChecked = 0;
        const qsizetype block = 4000;
        for (qsizetype at = 0; at < qsizetype(track->samples.size()); at += block) {
            const qsizetype frames = std::min(block, qsizetype(track->samples.size()) - at);
            m_fixture.source->deliver(QByteArray(reinterpret_cast<const char *>(track->samples.data() + at),
                                                 frames * qsizetype(sizeof(qint16))));
            QTRY_COMPARE_WITH_TIMEOUT(engine->waitingBuffers(), 0, kHangLimitMs);
            QCoreApplication::processEvents();
            m_fixture.advance(double(frames) / 16000.0);
            const double now = double(at + frames) / 16000.0;

            // The page shows what the journal holds.
            const QList<TranscriptSegment> lines = journal();
            QCOMPARE(lines, controller->segments());
            if (!lines.isEmpty() && lines.last().end)
                committed = std::max(committed, *lines.last().end);
            double heard = committed;
            for (const Spoken &sentence : track->sentences) {
                if (sentence.start < now)
                    heard = std::max(heard, std::min(now, sentence.end));
            }
            longestProvisional = std::max(longestProvisional, heard - committed);

            // Two seconds into a longer pause the sentence before it is a line, and nothing is shown grey.
            if (pause >= 2.0 && sentencesChecked < track->sentences.size()
                && now >= track->sentences[sentencesChecked].end + 2.0) {
                ++sentencesChecked;
                QVERIFY2(lines.size() == qsizetype(sentencesChecked), qPrintable(u"%1 s: %2"_s.arg(now).arg(describe(lines))));
                QVERIFY2(controller->volatileText().isEmpty(), qPrintable(controller->volatileText()));
            }
        }

        // The recording has not ended, and the journal holds lines for all of its speech.
        QCOMPARE(controller->phase(), RecordingController::Phase::recording);
        const QList<TranscriptSegment> lines = journal();
        QString spoken;
        for (const Spoken &sentence : track->sentences)
            spoken += u" %1–%2"_s.arg(sentence.start).arg(sentence.end);
        const QString shown = describe(lines) + u" (spoken:"_s + spoken + u")"_s;
        QVERIFY2(lines.size() >= 2, qPrintable(shown));
        QVERIFY2(lines.last().end && *lines.last().end > track->sentences.back().end - 1.0, qPrintable(shown));
        QVERIFY(controller->volatileText().isEmpty());
        QVERIFY(controller->joiner().text().isEmpty());
        // No speech stayed provisional much longer than the engine lets one request run on without a pause (the
        // words before its cut are recognised a little late, and the microphone hands sound over in blocks).
        QVERIFY2(longestProvisional <= LegacyLiveTranscriber::longestSpeechSeconds + 2.0,
                 qPrintable(u"%1 s provisional: %2"_s.arg(longestProvisional).arg(shown)));
        if (pause > 0.0) {
            // A line for each sentence, ending where the sentence did, at the pause.
            QCOMPARE(lines.size(), qsizetype(sentences.size()));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const Spoken &sentence = track->sentences[size_t(i)];
                QVERIFY2(lines[i].start && *lines[i].start > sentence.start - 0.5 && *lines[i].start < sentence.end,
                         qPrintable(shown));
                QVERIFY2(lines[i].end && std::abs(*lines[i].end - sentence.end) < 0.5, qPrintable(shown));
            }
        }
    }
};

PELKO_TEST(RecordingOnDeviceLinesTest)
#include "tst_recording_on_device_lines.moc"
