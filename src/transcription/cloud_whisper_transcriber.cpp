/*
 * Turns a recording into timed text by exporting it chunk by chunk, posting each chunk as a
 * multipart form and merging the answers. transcribe() drives the job: it checks the key, measures
 * the duration, then exports and uploads one chunk at a time, handing uploadChunk() the chunk's
 * start so that times count from the start of the whole file. uploadChunk() takes the requested
 * answer shape from responseFormat(), the form from multipartBody() and the segments from
 * segmentsOf(). The first failure ends the job and drops the segments gathered so far. One cancel
 * token covers the loop, the export and the upload.
 */
#include "transcription/cloud_whisper_transcriber.h"

#include "core/bilingual_text.h"
#include "core/file_type.h"
#include "core/server_error_message.h"
#include "model/clock_text.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"
#include "transcription/audio_extraction.h"
#include "transcription/sentence_merging.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace cloud_whisper_transcriber_detail {

// Ten minutes, given to Qt as a transfer timeout: it counts time without any bytes moving, so a
// slow upload that still progresses may last longer.
constexpr int kUploadTimeLimitMs = 600'000;
constexpr qsizetype kPieceCharacters = 400;

// Kept for a 2xx answer whose body segmentsOf() refuses; other HTTP codes are reported by their
// number instead.
TranscriptionFailure unreadableReply()
{
    return TranscriptionFailure::platform(appLocalized(u"云端返回的内容无法解析"_s));
}

// A member that is present must have its type; absent and null are the same.
template<typename Check>
bool fits(const QJsonObject &object, const QString &key, Check check)
{
    // With a number check, {"end": null} and a missing "end" pass, while {"end": "3"} fails and
    // makes segmentsOf() refuse the whole answer.
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull() || check(value);
}

// Keeps "not there" apart from 0, so the caller decides what absence means: a missing start
// becomes 0, a missing end stays unset.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// The chunk's segments, times moved by its start; none when the answer does not decode.
std::optional<QList<TranscriptSegment>> segmentsOf(const QByteArray &body, double chunkStart)
{
    // Text that is not JSON, and JSON whose top level is an array, both fail here; an empty object
    // passes and yields an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    const auto isString = [](const QJsonValue &v) { return v.isString(); };
    const auto isNumber = [](const QJsonValue &v) { return v.isDouble(); };
    const auto isArray = [](const QJsonValue &v) { return v.isArray(); };
    if (!fits(answer, u"text"_s, isString) || !fits(answer, u"segments"_s, isArray))
        return std::nullopt;
    QList<TranscriptSegment> segments;
    const QJsonArray elements = answer.value(u"segments"_s).toArray();
    for (const QJsonValue &element : elements) {
        const QJsonObject item = element.toObject();
        // "text" is the one member a segment must have. A single malformed element refuses the
        // whole answer, so a transcript never silently lacks a passage.
        if (!element.isObject() || !item.value(u"text"_s).isString() || !fits(item, u"start"_s, isNumber)
            || !fits(item, u"end"_s, isNumber) || !fits(item, u"speaker"_s, isString)
            || !fits(item, u"avg_logprob"_s, isNumber))
            return std::nullopt;
        TranscriptSegment segment;
        // The endpoint times each chunk from its own zero. A segment at 12.5 in the chunk starting
        // at 600 becomes 612.5; without a start it falls on the chunk's start.
        segment.start = number(item, u"start"_s).value_or(0) + chunkStart;
        if (const auto end = number(item, u"end"_s))
            segment.end = *end + chunkStart;
        if (item.value(u"speaker"_s).isString())
            segment.speaker = u"Speaker "_s + item.value(u"speaker"_s).toString();
        segment.text = item.value(u"text"_s).toString().trimmed();
        const auto logprob = number(item, u"avg_logprob"_s);
        // Strictly below -1.0: a value of -1.2 marks the segment, -1.0 does not, and neither does
        // a missing one.
        segment.lowConfidence = logprob && *logprob < -1.0;
        segments.append(segment);
    }
    if (!segments.isEmpty())
        return segments;
    // Without segments the whole text stands for the chunk, cut at sentence ends.
    const QString text = answer.value(u"text"_s).toString().trimmed();
    // An empty list is a success, unlike nullopt: a silent chunk must not fail the job.
    // transcribe() reports missing speech only when nothing is left after all chunks.
    if (text.isEmpty())
        return segments;
    for (const QString &piece : splitTextBySentences(text, kPieceCharacters)) {
        TranscriptSegment segment;
        // A bare text carries no times, so every piece gets the chunk's start and no end; only the
        // order in the list tells the pieces apart.
        segment.start = chunkStart;
        segment.text = piece;
        segments.append(segment);
    }
    return segments;
}

} // namespace cloud_whisper_transcriber_detail

// chunkSeconds must be above zero: transcribe() moves forward by it, and its loop would not end
// otherwise.
CloudWhisperTranscriber::CloudWhisperTranscriber(AppSettingsSnapshot settings, double chunkSeconds, CancelToken cancel)
    : m_settings(std::move(settings)), m_chunkSeconds(chunkSeconds), m_cancel(std::move(cancel))
{
}

// The comparison ignores case, and "diarize" is tested first, so a name holding both words asks
// for speakers. Any other name gets plain "json" without a further field, an answer for which
// segmentsOf() can fall back to the whole text.
CloudWhisperTranscriber::ResponseFormat CloudWhisperTranscriber::responseFormat(const QString &model)
{
    const QString name = model.toLower();
    if (name.contains(u"diarize"_s))
        return {u"diarized_json"_s, u"chunking_strategy"_s, u"auto"_s};
    if (name.contains(u"whisper"_s))
        return {u"verbose_json"_s, u"timestamp_granularities[]"_s, u"segment"_s};
    return {u"json"_s, {}, {}};
}

// The boundary must be the one uploadChunk() names in the Content-Type header, as the receiver
// splits the body by it.
QByteArray CloudWhisperTranscriber::multipartBody(const QByteArray &boundary, const QString &model,
                                                  const QString &language, const ResponseFormat &format,
                                                  const QByteArray &audio)
{
    QByteArray body;
    const auto field = [&](const QString &name, const QString &value) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n";
        // The empty line ends the part's headers; without it the value would be read as another
        // header.
        body += "\r\n";
        body += value.toUtf8() + "\r\n";
    };
    field(u"model"_s, model);
    field(u"language"_s, language);
    field(u"response_format"_s, format.format);
    if (!format.extraField.isEmpty())
        field(format.extraField, format.extraValue);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n";
    body += "Content-Type: audio/mp4\r\n";
    body += "\r\n";
    body += audio + "\r\n";
    // The two dashes after the boundary mark the end of the form; the earlier delimiters go
    // without them.
    body += "--" + boundary + "--\r\n";
    return body;
}

QString CloudWhisperTranscriber::apiErrorMessage(const QByteArray &body)
{
    return serverErrorMessage(body);
}

// Chunks run strictly one after another, which keeps the segments in time order without sorting
// and leaves one exported chunk on disk at a time.
QCoro::Task<TranscriptionResult> CloudWhisperTranscriber::transcribe(QUrl url, SpeechLanguage language,
                                                                     Progress progress)
{
    // Every co_await below awaits a named task: GCC 12 destroys class temporaries of a co_await expression twice.
    const QString key = m_settings.transcriptionAPIKey.value_or(QString());
    if (key.isEmpty())
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::missingAPIKey()))};
    if (progress)
        progress(appLocalized(u"正在提取音频…"_s), 0.01);
    const QString source = url.toLocalFile();
    auto measuring = AudioExtraction::assetDuration(source);
    const std::expected<double, TranscriptionFailure> measured = co_await std::move(measuring);
    if (!measured)
        co_return TranscriptionResult{std::unexpected(measured.error())};
    const double duration = *measured;

    QList<TranscriptSegment> segments;
    double start = 0;
    // The test comes last so that a file whose duration is stated as 0 still gets one chunk, of
    // 0.1 s.
    do {
        if (m_cancel.isCancelled())
            co_return TranscriptionResult{std::unexpected(TranscriptionFailure::cancelled())};
        // The last chunk is cut to what remains, but never below 0.1 s. For 1250 s in chunks of
        // 600 the lengths are 600, 600 and 50.
        const double length = std::min(std::max(duration - start, 0.1), m_chunkSeconds);
        if (progress) {
            const QString message = appLocalized(
                CatalogueKey(u"正在上传并转录 %@ / %@"_s, {model::clockText(start), model::clockText(duration)}));
            // Shows the share already done as the chunk begins: at 600 of 1250 s, 0.03 + 0.94 *
            // 0.48 = 0.48. The floor of 1.0 avoids dividing by a zero duration.
            progress(message, std::min(0.03 + 0.94 * start / std::max(duration, 1.0), 0.97));
        }
        // The endpoint listens to speech: a mono chunk at its rate is quicker to make and to send than the
        // source's own format, and the token stops the making as it stops an upload.
        auto exporting = AudioExtraction::exportAudio(source, MediaTimeRange::fromSeconds(start, length), m_cancel,
                                                      AudioExtraction::Format::speech);
        AudioExtraction::ExportResult exported = co_await std::move(exporting);
        if (!exported.value)
            co_return TranscriptionResult{std::unexpected(exported.value.error())};
        // Lives until the end of this pass, so the file is there throughout the upload and is
        // deleted on the early returns too.
        const AudioExtraction::TemporaryFile chunk(*exported.value);
        auto uploading = uploadChunk(chunk.path(), key, language, start);
        Segments uploaded = co_await std::move(uploading);
        if (!uploaded.value)
            co_return TranscriptionResult{std::unexpected(uploaded.value.error())};
        segments += *uploaded.value;
        // Moves by the full chunk length even after a shorter last one, which takes start past the
        // duration and ends the loop. Exactly 1200 s gives two chunks, as 1200 > 1200 is false.
        start += m_chunkSeconds;
    } while (duration > start);

    // Merged over the whole file rather than per chunk, so segments on both sides of a chunk
    // border go through the merging together.
    QList<TranscriptSegment> merged = mergeSegmentsIntoSentences(segments, 400, 30);
    if (merged.isEmpty())
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::noSpeech()))};
    co_return TranscriptionResult{std::move(merged)};
}

QCoro::Task<CloudWhisperTranscriber::Segments> CloudWhisperTranscriber::uploadChunk(QString chunk, QString key,
                                                                                    SpeechLanguage language,
                                                                                    double start)
{
    namespace detail = cloud_whisper_transcriber_detail;
    const ResponseFormat format = responseFormat(m_settings.transcriptionModel);
    const QByteArray boundary = "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QFile file(chunk);
    if (!openRegularFile(file))
        co_return Segments{std::unexpected(TranscriptionFailure::platform(file.errorString()))};
    const QByteArray body = multipartBody(boundary, m_settings.transcriptionModel, language.languageCode(), format,
                                          file.readAll());
    file.close();

    QString base = m_settings.transcriptionBaseURL;
    // Slashes at either end are dropped because the path below brings its own: a base ending in
    // "/v1//" leads to "/v1/audio/transcriptions".
    while (base.startsWith(u'/'))
        base.remove(0, 1);
    while (base.endsWith(u'/'))
        base.chop(1);
    const auto endpoint = NetworkPolicy::checkedURL(base + u"/audio/transcriptions"_s);
    if (!endpoint)
        co_return Segments{std::unexpected(TranscriptionFailure::platform(endpoint.error().description()))};

    QNetworkRequest request(*endpoint);
    request.setTransferTimeout(detail::kUploadTimeLimitMs);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    QPointer<QNetworkReply> reply = NetworkPolicy::session().post(request, body);
    const PendingReply owner(reply);
    // The callback holds the guarded pointer, which turns null once the reply is deleted, rather
    // than a raw one that would dangle.
    const quint64 onCancel = m_cancel.onCancel([reply] { abortReply(reply); });
    // Waited for directly: a cancelled reply takes no queued call, the wait's own included.
    QNetworkReply *const pending = reply.data();
    co_await pending;
    // The token serves all chunks of the job, so each upload takes its own callback off again.
    m_cancel.removeCallback(onCancel);
    // Asked before the reply is looked at: an aborted reply would otherwise be reported as a
    // network error, and one that finished just as the user cancelled would count as a result.
    if (m_cancel.isCancelled())
        co_return Segments{std::unexpected(TranscriptionFailure::cancelled())};

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived, for instance because the connection failed; then the
    // network error's own words are the better report.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            co_return Segments{std::unexpected(TranscriptionFailure::platform(reply->errorString()))};
        co_return Segments{std::unexpected(TranscriptionFailure::of(TranscriptionError::server(appLocalized(u"无响应"_s))))};
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        co_return Segments{
            std::unexpected(TranscriptionFailure::of(TranscriptionError::server(u"HTTP "_s + QString::number(code))))};
    std::optional<QList<TranscriptSegment>> segments = detail::segmentsOf(reply->readAll(), start);
    if (!segments)
        co_return Segments{std::unexpected(detail::unreadableReply())};
    co_return Segments{std::move(*segments)};
}

} // namespace pelko
