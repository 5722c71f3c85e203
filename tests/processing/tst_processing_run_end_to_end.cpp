/*
 * Takes files from disk through import and a whole processing run, then checks the project that
 * comes out. Each test writes its input into a temporary folder, hands it to importFile to be
 * stored and given a saved project, and starts the run through the bench. What is set up for a
 * run, such as the services, the gateway routes or the engine, has to be in place before process()
 * is called. Status histories are attached before that call as well, so that they catch the first
 * status.
 */
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "processing_run_bench.h"
#include "audio/speech_model.h"
#include "support/media_fixtures.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// Files imported the way the user imports them, processed side by side with the real readers and the on-device
// recogniser, against the fake gateway.
class ProcessingRunEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_bench.setUp(); }
    void cleanup() { m_bench.tearDown(); }

    void importedTextAndSpeechReachCompleted()
    {
        if (!test::mediaToolsAvailable())
            QSKIP("sox, espeak-ng and ffmpeg make the speech of this test");
        QTemporaryDir outside;
        const QString textPath = outside.filePath(u"reading.txt"_s);
        const QString speechPath = outside.filePath(u"lecture.wav"_s);
        {
            // The inner scope destroys the QFile, which flushes and closes it, so the whole text
            // is on disk before importFile reads it.
            QFile text(textPath);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // The blank line makes two paragraphs, and the transcript is expected to have one
            // segment for each.
            text.write("Supply and demand meet at a price.\n\nA tax moves the supply curve.\n");
        }
        QVERIFY(test::writeSpeechWav(speechPath, 6, {u"The weather is nice today and we will go for a walk."_s}));
        m_bench.coordinator->setRunServices({m_bench.recordingFolderOf(), {}});
        m_bench.signIn();
        m_bench.routeSummary();

        MeetingProject *text = importFile(textPath);
        MeetingProject *speech = importFile(speechPath);
        QVERIFY(text && speech);
        QCOMPARE(text->sourceKind(), SourceKind(SourceKind::text));
        QCOMPARE(speech->sourceKind(), SourceKind(SourceKind::audio));
        // A history attached after process() could miss "extracting" or "transcribing", the first
        // entries compared below.
        test::StatusHistory textHistory(*text);
        test::StatusHistory speechHistory(*speech);

        // Both runs are started before either is waited for, so they overlap. Waiting for the
        // first before starting the second would test them one after the other.
        const auto textRun = m_bench.process(*text);
        const auto speechRun = m_bench.process(*speech);
        QVERIFY(m_bench.waitFor(textRun, 60000));
        QVERIFY(m_bench.waitFor(speechRun, 60000));

        // Text goes through "extracting" where audio goes through "transcribing"; from "analyzing"
        // on the two paths are the same.
        QCOMPARE(textHistory.statuses(), (QStringList{u"extracting"_s, u"analyzing"_s, u"completed"_s}));
        QCOMPARE(speechHistory.statuses(), (QStringList{u"transcribing"_s, u"analyzing"_s, u"completed"_s}));
        // The recogniser's reports moved the bar within the transcription's share.
        double highest = 0;
        // Starts at 0, so a transcription that never reports leaves 0 and fails the check below.
        // Reports of 0.2 and 0.5 would give 0.5 and pass.
        for (const test::ShownStatus &shown : speechHistory.shown()) {
            if (shown.status == u"transcribing"_s)
                highest = std::max(highest, shown.progress);
        }
        QVERIFY(highest > 0 && highest <= 0.6);
        for (MeetingProject *project : {text, speech}) {
            QCOMPARE(project->progress(), 1.0);
            QCOMPARE(project->errorMessage(), std::nullopt);
            QVERIFY(!project->transcript().isEmpty());
            // The overview has nothing to do with either source. It is the fake gateway's answer,
            // which shows that the reply was stored on each project.
            QCOMPARE(project->summary()->overview, u"We planned the release."_s);
        }
        QCOMPARE(text->transcript().size(), 2);
        // The upper bound leaves half a second over the 6 given to writeSpeechWav.
        QVERIFY(speech->durationSeconds() > 1 && speech->durationSeconds() <= 6.5);
        // One summary request for each project; a repeated request would make it three.
        QCOMPARE(m_bench.summaryRequests().size(), 2);
        // The runs must save what they change themselves, as the test never saves after starting
        // them.
        QVERIFY(!m_bench.fixture.store->hasChanges());
    }

    // The cloud engine: the user's own Whisper-style endpoint with the user's key, its reports on the bar.
    void cloudEngineTranscribesThroughTheEndpoint()
    {
        if (!test::mediaToolsAvailable())
            QSKIP("sox, espeak-ng and ffmpeg make the speech of this test");
        QTemporaryDir outside;
        const QString speechPath = outside.filePath(u"seminar.wav"_s);
        QVERIFY(test::writeSpeechWav(speechPath, 4, {u"Please open the window before the meeting starts."_s}));
        // The base address ends in /v1, and the client has to add /audio/transcriptions to reach
        // the route registered below.
        Settings::standard().setString(u"transcription.baseURL"_s, m_bench.server->baseUrl().toString() + u"/v1"_s);
        QVERIFY(KeychainStore::save(u"sk-own"_s, KeychainStore::Key::transcriptionAPIKey));
        // The reply's text is shorter than the spoken sentence, so the transcript check can tell
        // the endpoint's answer from a local recognition of the same audio.
        m_bench.server->route(
            "POST", u"/v1/audio/transcriptions"_s,
            test::FakeResponse::json(
                200, QJsonObject{{u"segments"_s, QJsonArray{QJsonObject{{u"start"_s, 0.5},
                                                                        {u"end"_s, 3.5},
                                                                        {u"text"_s, u"Please open the window."_s}}}}}));
        m_bench.coordinator->setRunServices({m_bench.recordingFolderOf(), {}});
        MeetingProject *speech = importFile(speechPath);
        QVERIFY(speech);
        // The engine belongs to the project, so it is chosen after the import and before the run.
        speech->setTranscriptionEngineRaw(u"cloud"_s);
        test::StatusHistory history(*speech);

        QVERIFY(m_bench.waitFor(m_bench.process(*speech), 60000));
        // Signed out, so the run stops at the summary; the transcript is in.
        QCOMPARE(history.statuses(), (QStringList{u"transcribing"_s, u"analyzing"_s, u"failed"_s}));
        QVERIFY(history.shown().size() > 2); // the upload's reports
        const QList<TranscriptSegment> transcript = speech->transcript();
        QCOMPARE(transcript.size(), 1);
        QCOMPARE(transcript.first().text, u"Please open the window."_s);
        // The duration follows the end of the segment, 3.5, and not the 4 the WAV was written
        // with.
        QCOMPARE(speech->durationSeconds(), 3.5);
        const auto uploads = m_bench.server->requests("POST", u"/v1/audio/transcriptions"_s);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().header("Authorization"), QByteArray("Bearer sk-own"));
    }

    // A lecture imported as an MP3 and transcribed on the device: a transcript line for each sentence, broken where
    // the speaker paused, as a recording of the same speech gives.
    void importedLectureGivesALinePerSentence()
    {
        if (!test::mediaToolsAvailable() || SpeechModel::installed().isEmpty())
            QSKIP("sox, espeak-ng, ffmpeg and the English speech model make and hear the speech of this test");
        // The track keeps the start and end of each sentence, against which the transcript lines
        // are measured.
        const std::optional<test::SpokenTrack> track =
            test::spokenTrack({u"The cells divide and grow every day."_s, u"The membrane lets the water through."_s,
                               u"The heart pumps blood around the body."_s},
                              4.0, 2.0);
        QVERIFY(track);
        QTemporaryDir outside;
        const QString speechPath = outside.filePath(u"lecture.mp3"_s);
        // Stereo MP3 at 44.1 kHz, so the run has to decode a compressed file before it can
        // recognise anything.
        QVERIFY(test::writeSamples(speechPath, track->samples,
                                   {u"-ar"_s, u"44100"_s, u"-ac"_s, u"2"_s, u"-c:a"_s, u"libmp3lame"_s}));
        m_bench.coordinator->setRunServices({m_bench.recordingFolderOf(), {}});
        MeetingProject *speech = importFile(speechPath);
        QVERIFY(speech);
        // The test chooses no engine, so this confirms that an imported file defaults to the
        // device.
        QCOMPARE(speech->transcriptionEngine(), TranscriptionEngine(TranscriptionEngine::onDevice));

        QVERIFY(m_bench.waitFor(m_bench.process(*speech)));
        const QList<TranscriptSegment> transcript = speech->transcript();
        // The lines are collected for the failure messages. A missing start or end prints as -1.
        QStringList shown;
        for (const TranscriptSegment &line : transcript)
            shown << u"%1–%2 %3"_s.arg(line.start.value_or(-1)).arg(line.end.value_or(-1)).arg(line.text);
        // The count is checked first because the loop indexes the sentences with the transcript's
        // index.
        QVERIFY2(transcript.size() == qsizetype(track->sentences.size()), qPrintable(shown.join(u"; "_s)));
        for (qsizetype i = 0; i < transcript.size(); ++i) {
            const test::SpokenTrack::Sentence &sentence = track->sentences[size_t(i)];
            // A sentence from 6.0 to 8.5 needs a line that starts after 5.5 and ends before 9.0,
            // which keeps a line from reaching into its neighbours.
            QVERIFY2(*transcript[i].start > sentence.start - 0.5 && *transcript[i].end < sentence.end + 0.5,
                     qPrintable(shown.join(u"; "_s)));
        }
    }

private:
    // Returns null when the file is refused, cannot be stored or the project cannot be saved, so
    // callers check the result before using it.
    MeetingProject *importFile(const QString &path)
    {
        const auto kind = UploadPolicy::validate(path);
        const auto stored = FileStore::importFile(path);
        if (!kind || !stored)
            return nullptr;
        const QString name = QFileInfo(path).fileName();
        MeetingProject *project = m_bench.fixture.addProject(name, *kind);
        project->setStatusRaw(u"imported"_s);
        // The project keeps two names: the user's file name, also used as its title, and the name
        // the file store gave its own file.
        project->setSourceFileName(name);
        project->setSourceFileSize(stored->size);
        project->setStoredFileName(stored->storedName);
        return m_bench.fixture.store->save() ? project : nullptr;
    }

    test::RunBench m_bench;
};

PELKO_TEST(ProcessingRunEndToEndTest)
#include "tst_processing_run_end_to_end.moc"
