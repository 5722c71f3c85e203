#include "audio/on_device_transcriber.h"

#include "audio/pocketsphinx_decoder.h"
#include "audio/speech_model.h"
#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "transcription/audio_extraction.h"
#include "transcription/sentence_merging.h"
#include "transcription/worker_thread.h"

#include <algorithm>
#include <memory>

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
using Recognised = AsyncResult<QList<OnDeviceTranscriber::Word>, TranscriptionFailure>;

struct LoadWork {
    SpeechModel model;
    Decoder operator()() const { return Decoder(PocketSphinxDecoder::load(model)); }
};

// One chunk file decoded as one utterance. A chunk in which nothing is recognised gives no words; a decoder that
// fails ends the transcription.
struct RecognizeWork {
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
            if (!decoder->process(samples))
                return failed;
        }
        const auto final = decoder->endUtterance();
        if (!final)
            return failed;
        QList<OnDeviceTranscriber::Word> words;
        for (const PocketSphinxDecoder::Word &word : final->words) {
            const double fps = PocketSphinxDecoder::kFramesPerSecond;
            words.append({word.text, word.firstFrame / fps, (word.endFrame - word.firstFrame) / fps,
                          word.probability});
        }
        return {std::move(words)};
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
    auto exporting = AudioExtraction::exportAudio(url.toLocalFile(), std::nullopt);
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
    QList<TranscriptSegment> merged = mergeSegmentsIntoSentences(*raw.value, 400, 30);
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
    do {
        if (m_cancel.isCancelled())
            co_return TranscriptionResult{std::unexpected(TranscriptionFailure::cancelled())};
        const double length = std::min(duration - start, m_chunkSeconds);
        if (progress) {
            const QString message = appLocalized(
                CatalogueKey(u"正在转录 %@ / %@"_s, {model::clockText(start), model::clockText(duration)}));
            progress(message, std::min(0.92 * start / std::max(1.0, duration) + 0.05, 0.97));
        }
        auto exporting = AudioExtraction::exportAudio(audio, MediaTimeRange::fromSeconds(start, length));
        AudioExtraction::ExportResult exported = co_await std::move(exporting);
        if (!exported.value)
            co_return TranscriptionResult{std::unexpected(exported.value.error())};
        const AudioExtraction::TemporaryFile chunk(*exported.value);
        detail::RecognizeWork recognize{decoder, chunk.path()};
        auto recognizing = runOnWorkerThread(std::move(recognize));
        detail::Recognised words = co_await std::move(recognizing);
        if (!words.value)
            co_return TranscriptionResult{std::unexpected(words.value.error())};
        segments += OnDeviceTranscriber::segments(*words.value, start);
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
