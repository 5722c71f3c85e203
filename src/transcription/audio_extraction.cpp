#include "transcription/audio_extraction.h"

#include "core/bilingual_text.h"
#include "core/localized_text.h"
#include "core/module_loader.h"
#include "library/file_store.h"
#include "library/media_duration.h"
#include "library/media_module.h"
#include "transcription/worker_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace audio_extraction_detail {

struct ExportWork {
    QString source;
    std::optional<MediaTimeRange> range;
    CancelToken cancel;
    AudioExtraction::Format format;
    std::expected<QString, TranscriptionFailure> operator()() const
    {
        return AudioExtraction::exportAudioNow(source, range, cancel, format);
    }
};

struct DurationWork {
    QString path;
    std::expected<double, TranscriptionFailure> operator()() const { return AudioExtraction::assetDurationNow(path); }
};

TranscriptionFailure exportFailed(int code)
{
    return TranscriptionFailure::of(TranscriptionError::exportFailed(MediaAudioReader::errorText(code)));
}

// A failure to write the export names the folder it was written in: the system's words alone ("Read-only file
// system") leave the user guessing which of their disks is meant.
TranscriptionFailure writeFailed(const QString &folder, int code)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QString reason = MediaAudioReader::errorText(code);
    return TranscriptionFailure::of(TranscriptionError::exportFailed(
        bilingualText(u"无法写入文件夹「%1」：%2"_s.arg(shown, reason),
                      LocalizedText(u"cannot write in the folder “%@”: %@"_s, {shown, reason}))));
}

// The exports that exist now: from their creation (an export being written counts) until whoever asked for them
// deletes them. Once the application quits, what is left of them is deleted and no new one is made; the event loop
// has ended, so nobody would come back to delete them.
struct ExportsInUse {
    QMutex lock;
    QSet<QString> paths;
    bool closed = false;
};

ExportsInUse &exportsInUse()
{
    static ExportsInUse exports;
    return exports;
}

void removeAtQuit()
{
    ExportsInUse &exports = exportsInUse();
    const QMutexLocker locker(&exports.lock);
    exports.closed = true;
    for (const QString &path : std::as_const(exports.paths))
        QFile::remove(path);
    exports.paths.clear();
}

// The quit is watched from the first export on; the application object is the receiver, so the deletion runs on
// the main thread however late the export thread asked.
void watchQuit()
{
    static std::once_flag watching;
    std::call_once(watching, [] {
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &removeAtQuit);
    });
}

} // namespace audio_extraction_detail

std::expected<QString, TranscriptionFailure> AudioExtraction::exportAudioNow(const QString &source,
                                                                            const std::optional<MediaTimeRange> &range,
                                                                            const CancelToken &cancel, Format format)
{
    namespace detail = audio_extraction_detail;
    const CancelToken &quit = CancelToken::applicationQuit();
    const auto cancelled = [&cancel, &quit] { return cancel.isCancelled() || quit.isCancelled(); };
    if (cancelled())
        return std::unexpected(TranscriptionFailure::cancelled());
    auto reader = MediaAudioReader::open(source);
    if (!reader)
        return std::unexpected(reader.error());
    // The reader opened, so the media module is there.
    MediaModule *media = loadModule<MediaModule>();
    const int sourceRate = (*reader)->sourceSampleRate();
    const std::optional<int> rate = media->encoderSampleRate(
        format == Format::speech ? std::min(sourceRate, kSpeechSampleRate) : sourceRate);
    if (!rate)
        return std::unexpected(
            TranscriptionFailure::of(TranscriptionError::exportFailed(appLocalized(u"无法创建导出任务"_s))));
    const int channels = format == Format::speech ? 1 : std::clamp((*reader)->sourceChannels(), 1, 2);
    if (!(*reader)->setOutput(*rate, channels))
        return std::unexpected(detail::exportFailed(-EINVAL));
    if (range)
        (*reader)->limitTo(*range);

    const QString folder = FileStore::tempFolder();
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".m4a"_s);
    // Whatever of the file a failure leaves is deleted, after the encoder (destroyed first) has closed it.
    auto discard = qScopeGuard([&path] { removeTemporaryFile(path); });
    detail::watchQuit();
    std::expected<std::unique_ptr<MediaEncoder>, int> created = std::unexpected(-ECANCELED);
    {
        // Made and listed in one step, so a quit meanwhile deletes it or finds it not made.
        detail::ExportsInUse &exports = detail::exportsInUse();
        const QMutexLocker locker(&exports.lock);
        if (exports.closed) {
            discard.dismiss();
            return std::unexpected(TranscriptionFailure::cancelled());
        }
        created = media->createM4a(path, *rate, channels);
        if (created)
            exports.paths.insert(path);
    }
    if (!created)
        return std::unexpected(detail::writeFailed(folder, created.error()));
    MediaEncoder &writer = **created;
    // The encoder takes whole frames of its own size; what is left over waits for the next block.
    std::vector<float> pending;
    const size_t frameSamples = size_t(writer.frameSize()) * size_t(channels);
    while (true) {
        // Looked at between blocks, each a few milliseconds of work: a long file is hours of them.
        if (cancelled())
            return std::unexpected(TranscriptionFailure::cancelled());
        auto block = (*reader)->read();
        if (!block)
            return std::unexpected(block.error());
        const bool end = block->empty();
        pending.insert(pending.end(), block->begin(), block->end());
        size_t used = 0;
        while (pending.size() - used >= frameSamples || (end && pending.size() > used)) {
            const size_t take = std::min(frameSamples, pending.size() - used);
            if (const int written = writer.write(pending.data() + used, int(take / size_t(channels))); written < 0)
                return std::unexpected(detail::writeFailed(folder, written));
            used += take;
        }
        pending.erase(pending.begin(), pending.begin() + qsizetype(used));
        if (end)
            break;
    }
    if (const int finished = writer.finish(); finished < 0)
        return std::unexpected(detail::writeFailed(folder, finished));
    discard.dismiss();
    return path;
}

QCoro::Task<AudioExtraction::ExportResult> AudioExtraction::exportAudio(QString source,
                                                                       std::optional<MediaTimeRange> range,
                                                                       CancelToken cancel, Format format)
{
    // No temporary of a class type inside a co_await expression: GCC 12 destroys such temporaries twice.
    audio_extraction_detail::ExportWork work{source, range, cancel, format};
    std::expected<QString, TranscriptionFailure> exported = co_await runOnWorkerThread(std::move(work));
    co_return ExportResult{std::move(exported)};
}

std::expected<double, TranscriptionFailure> AudioExtraction::assetDurationNow(const QString &path)
{
    const std::optional<double> seconds = mediaDurationSeconds(path);
    if (!seconds)
        return std::unexpected(TranscriptionFailure::platform(
            appLocalized(CatalogueKey(u"无法读取这个媒体文件：%@"_s, {QDir::toNativeSeparators(path)}))));
    return std::isfinite(*seconds) ? *seconds : 0.0;
}

QCoro::Task<std::expected<double, TranscriptionFailure>> AudioExtraction::assetDuration(QString path)
{
    audio_extraction_detail::DurationWork work{path};
    std::expected<double, TranscriptionFailure> duration = co_await runOnWorkerThread(std::move(work));
    co_return duration;
}

void AudioExtraction::removeTemporaryFile(const QString &path)
{
    {
        audio_extraction_detail::ExportsInUse &exports = audio_extraction_detail::exportsInUse();
        const QMutexLocker locker(&exports.lock);
        exports.paths.remove(path);
    }
    QFile::remove(path);
}

MediaTimeRange MediaTimeRange::fromSeconds(double start, double duration)
{
    return {std::llround(start * kTimescale), std::llround(duration * kTimescale)};
}

} // namespace pelko
