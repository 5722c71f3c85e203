/*
 * Runs CloudWhisperTranscriber against a fake HTTP server and checks both directions: the requests
 * the server recorded, and the segments, progress reports or failures made from its answers. The
 * static helpers for the request body, the response format and the error text are tested directly,
 * without traffic. One server serves the whole class, so init drops the recorded requests before
 * each test and the counts start from zero. A test that needs an answer sets its route first and
 * then transcribes. cleanup empties the temp folder, where several tests check that no audio file
 * was left.
 */
#include "core/bilingual_text.h"
#include "core/cancel_token.h"
#include "library/file_store.h"
#include "platform/network_policy.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/test_registry.h"
#include "transcription/cloud_whisper_transcriber.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;


namespace pelko::cloud_whisper_test {

// One call of the progress callback. The long-file test keeps them in order of arrival to compare
// both count and values.
struct Report {
    QString message;
    double fraction = 0;
};

// One segment as the fake answers carry it. The times count from the start of the uploaded chunk,
// not of the whole recording.
QJsonObject segment(double start, double end, const QString &text)
{
    return {{u"start"_s, start}, {u"end"_s, end}, {u"text"_s, text}};
}

// The quoted names of a recorded multipart body in order: the field names, then the file name.
QByteArray fieldsInOrder(const QByteArray &body)
{
    QByteArray names;
    qsizetype at = 0;
    // The search text also matches the tail of filename=", which is how the file's name gets into
    // the list: name="file"; filename="audio.m4a" gives "file,audio.m4a,". Moving on by 6, the
    // length of name=", puts the position at the value and keeps the loop from finding the same
    // spot again.
    while ((at = body.indexOf("name=\"", at)) >= 0) {
        at += 6;
        names += body.mid(at, body.indexOf('"', at) - at) + ',';
    }
    return names;
}

} // namespace pelko::cloud_whisper_test

class CloudWhisperTranscriberTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Two seconds of a 440 Hz tone. Stays empty without the media tools, so a test that needs its
    // audio has to check for them first.
    QString m_short;
    test::FakeServer m_server;

    // The defaults make a setup that can transcribe, and a test changes just the part it is about.
    // The key is optional so that an absent key and an empty one can be tried separately, and the
    // base address is passed on exactly as given.
    AppSettingsSnapshot settings(const QString &base, const std::optional<QString> &key = u"sk-test"_s,
                                 const QString &model = u"whisper-1"_s)
    {
        AppSettingsSnapshot snapshot;
        snapshot.transcriptionBaseURL = base;
        snapshot.transcriptionModel = model;
        snapshot.transcriptionAPIKey = key;
        return snapshot;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Returns instead of skipping: a skip here would skip the whole class, including tests
        // that need no media, such as goldenBody.
        if (!test::mediaToolsAvailable())
            return;
        m_short = m_dir.filePath(u"short.wav"_s);
        QVERIFY(test::writeToneSteps(m_short, {440}, 2));
    }

    // Runs before each data row too, so a row that expects no traffic does not see the requests of
    // the row before it.
    void init() { m_server.clearRequests(); }
    void cleanup() { FileStore::clearTempFolder(); }

    void goldenBody()
    {
        // A fixed boundary makes the body comparable byte for byte. The audio begins with a zero
        // byte, so its length of 5 is given; without it the text would end at once and the array
        // would be empty. The model is sent as written, with its capital W, yet still gets the
        // format for whisper.
        const QByteArray body = CloudWhisperTranscriber::multipartBody(
            "Boundary-FIXED", u"Whisper-1"_s, u"en"_s, CloudWhisperTranscriber::responseFormat(u"Whisper-1"_s),
            QByteArray("\x00\x01m4a", 5));
        // Lines end in CRLF, an empty line parts each field's headers from its value, and the
        // closing boundary carries two more dashes. The file comes last, after the text fields.
        const QByteArray golden = QByteArray("--Boundary-FIXED\r\n"
                                             "Content-Disposition: form-data; name=\"model\"\r\n"
                                             "\r\n"
                                             "Whisper-1\r\n"
                                             "--Boundary-FIXED\r\n"
                                             "Content-Disposition: form-data; name=\"language\"\r\n"
                                             "\r\n"
                                             "en\r\n"
                                             "--Boundary-FIXED\r\n"
                                             "Content-Disposition: form-data; name=\"response_format\"\r\n"
                                             "\r\n"
                                             "verbose_json\r\n"
                                             "--Boundary-FIXED\r\n"
                                             "Content-Disposition: form-data; name=\"timestamp_granularities[]\"\r\n"
                                             "\r\n"
                                             "segment\r\n"
                                             "--Boundary-FIXED\r\n"
                                             "Content-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n"
                                             "Content-Type: audio/mp4\r\n"
                                             "\r\n")
            + QByteArray("\x00\x01m4a", 5) + "\r\n--Boundary-FIXED--\r\n";
        QCOMPARE(body, golden);
    }

    void responseFormatByModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<CloudWhisperTranscriber::ResponseFormat>("format");
        // Case does not matter when the model's name is matched.
        QTest::newRow("diarize in capitals") << u"gpt-4o-transcribe-DIARIZE"_s
                                             << CloudWhisperTranscriber::ResponseFormat{u"diarized_json"_s, u"chunking_strategy"_s, u"auto"_s};
        // The name contains both words, and diarize wins; testing for whisper first would ask for
        // verbose_json instead.
        QTest::newRow("diarize before whisper") << u"whisper-diarize"_s
                                                << CloudWhisperTranscriber::ResponseFormat{u"diarized_json"_s, u"chunking_strategy"_s, u"auto"_s};
        QTest::newRow("whisper") << u"whisper-1"_s
                                 << CloudWhisperTranscriber::ResponseFormat{u"verbose_json"_s, u"timestamp_granularities[]"_s, u"segment"_s};
        // No extra field goes with plain json, so its name and value are empty.
        QTest::newRow("neither") << u"gpt-4o-transcribe"_s << CloudWhisperTranscriber::ResponseFormat{u"json"_s, {}, {}};
    }

    void responseFormatByModel()
    {
        QFETCH(QString, model);
        QFETCH(CloudWhisperTranscriber::ResponseFormat, format);
        QCOMPARE(CloudWhisperTranscriber::responseFormat(model), format);
    }

    void apiErrorMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The first three rows set the order of choice: the message inside the error object, then
        // the top-level message, then an error that is plain text. A body that is none of these is
        // quoted itself, up to 300 bytes.
        QTest::newRow("error object") << QByteArray(R"({"error":{"message":"Bad key"},"message":"top"})") << u"Bad key"_s;
        QTest::newRow("message before textual error") << QByteArray(R"({"message":"top","error":"text"})") << u"top"_s;
        QTest::newRow("textual error") << QByteArray(R"({"error":"text"})") << u"text"_s;
        QTest::newRow("short plain body") << QByteArray("Bad Gateway") << u"Bad Gateway"_s;
        const QByteArray long400(400, 'a');
        QTest::newRow("first 300 bytes") << long400 << QString(300, u'a');
        // The cut at byte 300 falls inside "é" (two bytes): the text ends before it.
        QTest::newRow("cut inside a character") << QByteArray(299, 'b') + "é and more" << QString(299, u'b');
        // 298 bytes and the two of "é" make exactly 300, so the character stays. One byte more in
        // front, as in the row above, and it would be cut in half and dropped.
        QTest::newRow("cut after a whole character") << QByteArray(298, 'b') + "é and more" << QString(298, u'b') + u'é';
        // Bytes that are not valid UTF-8 give an empty message rather than unreadable characters.
        QTest::newRow("invalid bytes before the cut") << QByteArray("\xff\xfe not text") << QString();
    }

    void apiErrorMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QCOMPARE(CloudWhisperTranscriber::apiErrorMessage(body), message);
    }

    void emptyKeyFailsWithoutTraffic_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        // An empty key counts as no key: both rows expect the same error.
        QTest::newRow("empty") << std::optional<QString>(u""_s);
        QTest::newRow("absent") << std::optional<QString>();
    }

    void emptyKeyFailsWithoutTraffic()
    {
        QFETCH(std::optional<QString>, key);
        CloudWhisperTranscriber transcriber(settings(m_server.baseUrl().toString(), key));
        // Counts the progress reports. It has to stay 0, because the key is checked before any
        // progress is shown or any request is sent. The test therefore needs no media tools, even
        // though m_short may be empty.
        int reports = 0;
        const auto result = QCoro::waitFor(transcriber.transcribe(QUrl::fromLocalFile(m_short), SpeechLanguage::enUS,
                                                                  [&](const QString &, double) { ++reports; }));
        QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::missingAPIKey()));
        QCOMPARE(reports, 0);
        QVERIFY(m_server.requests().isEmpty());
    }

    void longFileGoesUpInThreeChunks()
    {
        namespace t = pelko::cloud_whisper_test;
        if (!test::mediaToolsAvailable())
            QSKIP("sox, espeak-ng and ffmpeg make the media of this test");
        const QString path = m_dir.filePath(u"lecture.wav"_s);
        // 1500 s are cut into chunks starting at 0, 600 and 1200 s, the last one 300 s long. The
        // spoken sentences at 10, 700 and 1300 s put speech into each of them.
        QVERIFY(test::writeSilenceWithSpeech(path, 1500, u"Welcome to the lecture."_s, {10, 700, 1300}));
        int served = 0;
        m_server.route("POST", u"/v1/audio/transcriptions"_s, [&](const test::RecordedRequest &) {
            // The number goes into the segment's text, so the result shows which answer each
            // segment came from.
            ++served;
            // The top-level text is there to be passed over: an answer with usable segments is
            // read from those alone.
            return test::FakeResponse::json(
                200, QJsonObject{{u"text"_s, u"ignored"_s},
                                 {u"segments"_s, QJsonArray{t::segment(1, 3, u"Part %1."_s.arg(served))}}});
        });
        QList<t::Report> reports;
        // The base address ends in two slashes on purpose. They have to be trimmed before the path
        // is added, or the request would miss the route set above.
        CloudWhisperTranscriber transcriber(settings(m_server.baseUrl().toString() + u"/v1//"_s, u"sk-secret"_s));
        const auto result = QCoro::waitFor(transcriber.transcribe(
            QUrl::fromLocalFile(path), SpeechLanguage::enGB,
            [&](const QString &message, double fraction) { reports.append({message, fraction}); }));
        QVERIFY(result.value.has_value());

        const auto requests = m_server.requests("POST", u"/v1/audio/transcriptions"_s);
        QCOMPARE(requests.size(), 3);
        for (const auto &request : requests) {
            QCOMPARE(request.header("authorization"), QByteArray("Bearer sk-secret"));
            const QByteArray type = request.header("content-type");
            QVERIFY(type.startsWith("multipart/form-data; boundary=Boundary-"));
            // The boundary differs from request to request, so it is taken from the header and
            // then looked for in the body: the two have to agree for a server to split the parts.
            const QByteArray boundary = type.mid(type.indexOf('=') + 1);
            QVERIFY(request.body.startsWith(QByteArray("--" + boundary + "\r\n")));
            QVERIFY(request.body.endsWith(QByteArray("\r\n--" + boundary + "--\r\n")));
            QCOMPARE(t::fieldsInOrder(request.body), QByteArray("model,language,response_format,timestamp_granularities[],file,audio.m4a,"));
            // SpeechLanguage::enGB goes out as "en", without its region.
            QVERIFY(request.body.contains("name=\"language\"\r\n\r\nen\r\n"));
        }
        // Three chunks give four reports, since one comes before the first chunk.
        QCOMPARE(reports.size(), 4);
        // After the opening 0.01, the values follow 0.03 + 0.94 * chunk start / length: 600 / 1500
        // gives 0.03 + 0.376 = 0.406, and 1200 / 1500 gives 0.03 + 0.752 = 0.782.
        const QList<double> fractions{0.01, 0.03, 0.406, 0.782};
        for (qsizetype i = 0; i < fractions.size(); ++i)
            QVERIFY2(qAbs(reports.at(i).fraction - fractions.at(i)) < 1e-9, qPrintable(QString::number(reports.at(i).fraction)));
        // The last report names the start of the third chunk, 1200 s, and the length of the file,
        // 1500 s, both as hours, minutes and seconds.
        QCOMPARE(reports.at(3).message, appLocalized(CatalogueKey(u"正在上传并转录 %@ / %@"_s, {u"00:20:00"_s, u"00:25:00"_s})));

        const QList<TranscriptSegment> &segments = *result.value;
        QCOMPARE(segments.size(), 3);
        QCOMPARE(segments.at(2).text, u"Part 3."_s);
        // Each answer says 1 to 3 s; the chunk's start is added, so the third gives 1200 + 1 =
        // 1201.
        QCOMPARE(segments.at(2).start, 1201.0);
        QCOMPARE(segments.at(2).end, 1203.0);
        QCOMPARE(segments.at(1).start, 601.0);
        // The audio cut out for each chunk must be gone once the job has ended, before cleanup
        // gets to run.
        QCOMPARE(QDir(FileStore::tempFolder()).entryList(QDir::Files), QStringList{});
    }

    void answers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("low");
        QTest::addColumn<QStringList>("speakers");
        // Covers three conversions at once: the spaces around the text go, speaker "A" becomes
        // "Speaker A", and an average of -1.2 marks the segment as low in confidence.
        QJsonObject a = pelko::cloud_whisper_test::segment(0, 1, u" first "_s);
        a.insert(u"speaker"_s, u"A"_s);
        a.insert(u"avg_logprob"_s, -1.2);
        // An average of exactly -1.0 is not yet low. This segment names no speaker, and it is kept
        // although it starts at 40 s and the audio lasts 2 s.
        QJsonObject b = pelko::cloud_whisper_test::segment(40, 41, u"second"_s);
        b.insert(u"avg_logprob"_s, -1.0);
        QTest::newRow("segments with speakers and confidence")
            << QJsonObject{{u"segments"_s, QJsonArray{a, b}}} << QStringList{u"first"_s, u"second"_s}
            << QList<bool>{true, false} << QStringList{u"Speaker A"_s, QString()};
        // Each sentence is 40 characters with its last space, so 25 of them make about 1000.
        // Pieces of at most 400 then need at least three segments.
        QString sentences;
        for (int i = 0; i < 25; ++i)
            sentences += u"This is a sentence of forty letters ok. "_s;
        // The empty list for "low" marks this row as the text-only case: answers() checks it in a
        // branch of its own and returns before it looks at the texts or speakers given here.
        QTest::newRow("empty segments take the text") << QJsonObject{{u"segments"_s, QJsonArray{}}, {u"text"_s, sentences}}
                                                      << QStringList{QString(3, u'x')} << QList<bool>{} << QStringList{};
    }

    void answers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, low);
        QFETCH(QStringList, speakers);
        if (!test::mediaToolsAvailable())
            QSKIP("sox makes the audio of this test");
        // The base address has no /v1 here, so the path added to it stands alone in the route.
        m_server.route("POST", u"/audio/transcriptions"_s, test::FakeResponse::json(200, answer));
        CloudWhisperTranscriber transcriber(settings(m_server.baseUrl().toString()));
        const auto result = QCoro::waitFor(
            transcriber.transcribe(QUrl::fromLocalFile(m_short), SpeechLanguage::enUS, [](const QString &, double) {}));
        QVERIFY(result.value.has_value());
        const QList<TranscriptSegment> &segments = *result.value;
        if (low.isEmpty()) {
            // A text-only answer: pieces of at most 400 characters, all at the chunk's start, without an end.
            QVERIFY(segments.size() >= 3);
            for (const TranscriptSegment &segment : segments) {
                QVERIFY(segment.text.size() <= 400);
                QCOMPARE(segment.start, 0.0);
                QCOMPARE(segment.end, std::nullopt);
            }
            return;
        }
        QCOMPARE(segments.size(), texts.size());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments.at(i).text, texts.at(i));
            QCOMPARE(segments.at(i).lowConfidence, low.at(i));
            // A segment without a speaker is compared as an empty string, as the rows give it.
            QCOMPARE(segments.at(i).speaker.value_or(QString()), speakers.at(i));
        }
    }

    // A cancel while a chunk is going up ends the job there, as cancelled, without waiting for the server's answer.
    void cancelDuringTheUpload()
    {
        if (!test::mediaToolsAvailable())
            QSKIP("sox makes the audio of this test");
        // The server holds its answer: only the cancel can end the job.
        const auto held = test::HeldReply::make();
        m_server.route("POST", u"/audio/transcriptions"_s, test::FakeResponse::heldBy(held));
        const CancelToken cancel;
        // The token comes after the chunk length, so the length has to be passed too.
        CloudWhisperTranscriber transcriber(settings(m_server.baseUrl().toString()),
                                            CloudWhisperTranscriber::kChunkSeconds, cancel);
        // The result is stored by the continuation so that the test can poll for it with a time
        // limit. QCoro::waitFor has no limit here and would hang if the cancel did not work.
        std::optional<TranscriptionResult> result;
        auto running = transcriber
                           .transcribe(QUrl::fromLocalFile(m_short), SpeechLanguage::enUS,
                                       [](const QString &, double) {})
                           .then([&result](TranscriptionResult ended) { result = std::move(ended); });
        // Waits until the request has reached the server, so the cancel falls into an upload under
        // way and not before the job's first request.
        QVERIFY(m_server.waitForRequests(1));
        cancel.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), test::kHangLimitMs);
        QVERIFY(!result->value.has_value());
        QCOMPARE(result->value.error(), TranscriptionFailure::cancelled());
        QCOMPARE(QDir(FileStore::tempFolder()).entryList(QDir::Files), QStringList{});
        // Let go only after the checks, so that the reply cannot have been what ended the job.
        held->drop();
    }

    void failures_data()
    {
        // An empty base stands for the fake server's address. An empty "expected" asks just for
        // some description, without fixing its words.
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The expected text is built from the status alone, without the "boom" of the body.
        QTest::newRow("HTTP 500 with a message") << QString() << 500
                                                 << QByteArray(R"({"error":{"message":"boom"}})")
                                                 << TranscriptionError::server(u"HTTP 500"_s).description();
        // The status is 200, but the segment has neither an end nor a text, so the answer cannot
        // be decoded and the job must fail.
        QTest::newRow("undecodable answer") << QString() << 200 << QByteArray(R"({"segments":[{"start":1}]})")
                                            << QString();
        // The expected text comes from the same policy check, applied to the full address with the
        // path added, so the test follows the policy's wording when that changes.
        QTest::newRow("plain http to another host") << u"http://example.com/v1"_s << 200 << QByteArray("{}")
                                                    << NetworkPolicy::checkedURL(u"http://example.com/v1/audio/transcriptions"_s)
                                                           .error()
                                                           .description();
        // Text of nothing but spaces counts as no speech: the job fails instead of succeeding with
        // an empty result.
        QTest::newRow("nothing said") << QString() << 200 << QByteArray(R"({"text":"  "})")
                                      << TranscriptionError::noSpeech().description();
    }

    void failures()
    {
        QFETCH(QString, base);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        if (!test::mediaToolsAvailable())
            QSKIP("sox makes the audio of this test");
        m_server.route("POST", u"/audio/transcriptions"_s, test::FakeResponse::text(status, body, "application/json"));
        CloudWhisperTranscriber transcriber(settings(base.isEmpty() ? m_server.baseUrl().toString() : base));
        const auto result = QCoro::waitFor(
            transcriber.transcribe(QUrl::fromLocalFile(m_short), SpeechLanguage::enUS, [](const QString &, double) {}));
        QVERIFY(!result.value.has_value());
        QVERIFY(!result.value.error().description().isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(result.value.error().description(), expected);
        // An address of its own has to be refused before any traffic, so the fake server must not
        // have been asked in its place.
        if (!base.isEmpty())
            QVERIFY(m_server.requests().isEmpty());
        // The chunk's audio file has to go on each way of failing, whether the address, the status
        // or the answer was at fault.
        QCOMPARE(QDir(FileStore::tempFolder()).entryList(QDir::Files), QStringList{});
    }
};

PELKO_TEST(CloudWhisperTranscriberTest)
#include "tst_cloud_whisper_transcriber.moc"
