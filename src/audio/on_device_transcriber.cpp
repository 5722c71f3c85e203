#include "audio/on_device_transcriber.h"

#include "audio/legacy_live_transcriber.h"
#include "audio/pocketsphinx_decoder.h"
#include "audio/speech_model.h"
#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "transcription/audio_extraction.h"
#include "transcription/sentence_merging.h"
#include "transcription/worker_thread.h"

#include <algorithm>
#include <memory>
#include <span>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace on_device_transcriber_detail {

// A word the recogniser is less sure of than this is marked as a guess.
constexpr double kUnsureBelow = 0.35;
// A longer silence between two words ends the sentence.
constexpr double kSentencePause = 1.5;
constexpr qsizetype kMostWordsInSentence = 40;

QString joinWords(const QStringList &words)
{
    QString text;
    for (const QString &word : words) {
        if (word.isEmpty())
            continue;
        if (text.isEmpty())
            text = word;
        else if (containsCJK(text.back()) || containsCJK(word.front()))
            text += word;
        else
            text += u' ' + word;
    }
    return text;
}

using Decoder = std::shared_ptr<PocketSphinxDecoder>;

// The words of one utterance, times in seconds from the start of its chunk, and whether the utterance ended
// because its chunk did rather than where the speaker paused.
struct Utterance {
    QList<OnDeviceTranscriber::Word> words;
    bool cutByChunkEnd = false;
};
using Recognised = AsyncResult<QList<Utterance>, TranscriptionFailure>;

struct LoadWork {
    SpeechModel model;
    Decoder operator()() const { return Decoder(PocketSphinxDecoder::load(model)); }
};

// One chunk file decoded as the live engine decodes a recording: utterance after utterance, each ended where the
// speaker paused after recognised words (or where speech ran on too long), so that a sentence is decoded on its
// own and not as part of the minute around it. A chunk in which nothing is recognised gives no words; a decoder
// that fails ends the transcription.
struct RecognizeWork {
    // How often the decoder is asked whether the speaker paused: every tenth of a second, as the live engine does.
    static constexpr size_t kStepSamples = PocketSphinxDecoder::kSampleRate / 10;

    Decoder decoder;
    QString chunk;

    Recognised operator()() const
    {
        const auto failed = Recognised{std::unexpected(TranscriptionFailure::of(TranscriptionError::recognizerUnavailable()))};
        auto reader = MediaAudioReader::open(chunk);
        if (!reader)
            return {std::unexpected(reader.error())};
        if (!(*reader)->setOutput(PocketSphinxDecoder::kSampleRate, 1) || !decoder->startUtterance())
            return failed;
        QList<Utterance> utterances;
        // Samples of the chunk before the current utterance, decoded in it, and decoded when its first words were
        // recognised.
        size_t utteranceStart = 0;
        size_t decoded = 0;
        std::optional<size_t> wordsFrom;
        const auto finishUtterance = [&](bool cutByChunkEnd) {
            const auto final = decoder->endUtterance();
            if (!final)
                return false;
            const double fps = PocketSphinxDecoder::kFramesPerSecond;
            const double offset = double(utteranceStart) / PocketSphinxDecoder::kSampleRate;
            Utterance utterance{{}, cutByChunkEnd};
            for (const PocketSphinxDecoder::Word &word : final->words)
                utterance.words.append({word.text, offset + word.firstFrame / fps,
                                        (word.endFrame - word.firstFrame) / fps, word.probability});
            if (!utterance.words.isEmpty())
                utterances.append(std::move(utterance));
            return true;
        };
        std::vector<qint16> samples;
        while (true) {
            const auto block = (*reader)->read();
            if (!block)
                return {std::unexpected(block.error())};
            if (block->empty())
                break;
            samples.resize(block->size());
            std::transform(block->begin(), block->end(), samples.begin(),
                           [](float value) { return qint16(std::clamp(value, -1.0f, 1.0f) * 32767.0f); });
            for (std::span<const qint16> rest(samples); !rest.empty();) {
                const std::span<const qint16> step = rest.first(std::min(rest.size(), kStepSamples));
                rest = rest.subspan(step.size());
                if (!decoder->process(step))
                    return failed;
                decoded += step.size();
                if (!wordsFrom) {
                    if (decoder->hypothesis().isEmpty())
                        continue;
                    wordsFrom = decoded;
                }
                const double heard = double(decoded - *wordsFrom) / PocketSphinxDecoder::kSampleRate;
                if (!LegacyLiveTranscriber::requestEndsAt(decoder->pauseAfterSpeech(), heard))
                    continue;
                if (!finishUtterance(false) || !decoder->startUtterance())
                    return failed;
                utteranceStart += decoded;
                decoded = 0;
                wordsFrom.reset();
            }
        }
        // Words still open when the chunk ends were cut by its end, unless the speaker had paused already (the
        // decoder may write words the partial hypotheses never showed).
        if (!finishUtterance(decoder->pauseAfterSpeech() < LegacyLiveTranscriber::pauseSeconds))
            return failed;
        return {std::move(utterances)};
    }
};

} // namespace on_device_transcriber_detail

OnDeviceTranscriber::OnDeviceTranscriber(CancelToken cancel, QString modelFolder)
    : m_cancel(std::move(cancel)),
      m_modelFolder(modelFolder.isEmpty() ? SpeechModel::systemModelFolder() : std::move(modelFolder))
{
}

QCoro::Task<TranscriptionResult> OnDeviceTranscriber::transcribe(QUrl url, SpeechLanguage language, Progress progress)
{
    namespace detail = on_device_transcriber_detail;
    // Every co_await below awaits a named task: GCC 12 destroys class temporaries of a co_await expression twice.
    if (progress)
        progress(appLocalized(u"正在提取音频…"_s), 0.01);
    // The recogniser listens at 16 kHz mono, and Stop must end a long file's extraction, not wait for its end.
    auto exporting = AudioExtraction::exportAudio(url.toLocalFile(), std::nullopt, m_cancel,
                                                  AudioExtraction::Format::speech);
    AudioExtraction::ExportResult extracted = co_await std::move(exporting);
    if (!extracted.value)
        co_return TranscriptionResult{std::unexpected(extracted.value.error())};
    const AudioExtraction::TemporaryFile audio(*extracted.value);

    auto measuring = AudioExtraction::assetDuration(audio.path());
    const std::expected<double, TranscriptionFailure> duration = co_await std::move(measuring);
    if (!duration)
        co_return TranscriptionResult{std::unexpected(duration.error())};

    auto chunks = transcribeChunks(audio.path(), language, *duration, progress);
    TranscriptionResult raw = co_await std::move(chunks);
    if (!raw.value)
        co_return raw;
    // Each line already ends where its utterance did, at the speaker's pause, as the live engine's lines do; the
    // recogniser writes no punctuation, so a merge into sentences would only run lines on across those pauses.
    QList<TranscriptSegment> merged;
    for (const TranscriptSegment &segment : std::as_const(*raw.value)) {
        if (!segment.text.trimmed().isEmpty())
            merged.append(segment);
    }
    merged = TranscriptSegment::renumbered(merged);
    if (merged.isEmpty())
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::noSpeech()))};
    co_return TranscriptionResult{std::move(merged)};
}

QCoro::Task<TranscriptionResult> OnDeviceTranscriber::transcribeChunks(QString audio, SpeechLanguage language,
                                                                       double duration, Progress progress)
{
    namespace detail = on_device_transcriber_detail;
    const QString identifier = language.toRaw();
    const std::optional<SpeechModel> speechModel = SpeechModel::choose(SpeechModel::installed(m_modelFolder), identifier);
    if (!speechModel)
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::localeNotSupported(identifier)))};
    detail::LoadWork load{*speechModel};
    auto loading = runOnWorkerThread(std::move(load));
    const detail::Decoder decoder = co_await std::move(loading);
    if (!decoder)
        co_return TranscriptionResult{std::unexpected(TranscriptionFailure::of(TranscriptionError::recognizerUnavailable()))};
    if (!(duration > 0))
        co_return TranscriptionResult{QList<TranscriptSegment>{}};

    QList<TranscriptSegment> segments;
    double start = 0;
    bool joinAtSeam = false;
    do {
        if (m_cancel.isCancelled())
            co_return TranscriptionResult{std::unexpected(TranscriptionFailure::cancelled())};
        const double length = std::min(duration - start, m_chunkSeconds);
        if (progress) {
            const QString message = appLocalized(
                CatalogueKey(u"正在转录 %@ / %@"_s, {model::clockText(start), model::clockText(duration)}));
            progress(message, std::min(0.92 * start / std::max(1.0, duration) + 0.05, 0.97));
        }
        auto exporting = AudioExtraction::exportAudio(audio, MediaTimeRange::fromSeconds(start, length), m_cancel);
        AudioExtraction::ExportResult exported = co_await std::move(exporting);
        if (!exported.value)
            co_return TranscriptionResult{std::unexpected(exported.value.error())};
        const AudioExtraction::TemporaryFile chunk(*exported.value);
        detail::RecognizeWork recognize{decoder, chunk.path()};
        auto recognizing = runOnWorkerThread(std::move(recognize));
        detail::Recognised words = co_await std::move(recognizing);
        if (!words.value)
            co_return TranscriptionResult{std::unexpected(words.value.error())};
        for (const detail::Utterance &utterance : std::as_const(*words.value)) {
            QList<TranscriptSegment> pieces = OnDeviceTranscriber::segments(utterance.words, start);
            // Speech the chunk's end cut goes on in the line it began when the next chunk's first words follow
            // without a pause, within the limits of a merged line.
            if (joinAtSeam && !segments.isEmpty() && !pieces.isEmpty() && segments.constLast().end
                && pieces.constFirst().start
                && *pieces.constFirst().start - *segments.constLast().end < LegacyLiveTranscriber::pauseSeconds) {
                const QList<TranscriptSegment> joined =
                    mergeSegmentsIntoSentences({segments.constLast(), pieces.constFirst()}, kMostCharactersInLine,
                                               kMostSecondsInLine);
                if (joined.size() == 1) {
                    segments.last() = joined.constFirst();
                    pieces.removeFirst();
                }
            }
            joinAtSeam = false;
            segments += pieces;
        }
        joinAtSeam = !words.value->isEmpty() && words.value->constLast().cutByChunkEnd;
        start += m_chunkSeconds;
    } while (duration > start);
    co_return TranscriptionResult{TranscriptSegment::renumbered(segments)};
}

QList<TranscriptSegment> OnDeviceTranscriber::segments(const QList<Word> &words, double offset)
{
    namespace detail = on_device_transcriber_detail;
    QList<TranscriptSegment> finished;
    QStringList pending;
    std::optional<double> pendingStart;
    double lastWordEnd = 0;
    double pendingEnd = 0;
    bool uncertain = false;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        TranscriptSegment segment;
        segment.start = pendingStart;
        segment.end = pendingEnd;
        segment.text = detail::joinWords(pending);
        segment.lowConfidence = uncertain;
        finished.append(segment);
        pending.clear();
        pendingStart.reset();
        uncertain = false;
    };
    for (const Word &word : words) {
        const double at = word.timestamp + offset;
        if (pendingStart && at - lastWordEnd > detail::kSentencePause)
            flush();
        if (!pendingStart)
            pendingStart = at;
        QString text = word.text;
        if (word.confidence > 0 && word.confidence < detail::kUnsureBelow) {
            text = u'[' + word.text + u"?]"_s;
            uncertain = true;
        }
        pending.append(text);
        lastWordEnd = at + word.duration;
        pendingEnd = lastWordEnd;
        if (!word.text.isEmpty()
            && (u".?!。？！"_s.contains(word.text.back()) || pending.size() >= detail::kMostWordsInSentence))
            flush();
    }
    flush();
    return finished;
}

} // namespace pelko
