/*
 * Wraps the decoder supplied by the separately loaded media module, turning its integer error
 * codes into TranscriptionFailure values with a readable message. open() builds a reader only
 * around a non-null decoder, so the other methods use it unchecked. setOutput() has to come before
 * the first read(), because it builds the resampler that read() converts through.
 */
#include "transcription/media_audio_reader.h"

#include "core/bilingual_text.h"
#include "core/module_loader.h"
#include "library/media_module.h"

#include <cerrno>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace media_audio_reader_detail {

TranscriptionFailure unreadable(const QString &reason)
{
    return TranscriptionFailure::platform(appLocalized(CatalogueKey(u"无法读取这个媒体文件：%@"_s, {reason})));
}

TranscriptionFailure unreadable(int code)
{
    return unreadable(MediaAudioReader::errorText(code));
}

} // namespace media_audio_reader_detail

struct MediaAudioReader::Private {
    std::unique_ptr<MediaDecoder> decoder;
};

MediaAudioReader::MediaAudioReader(std::unique_ptr<Private> d) : d(std::move(d)) {}

// Defaulted here, where Private is complete: unique_ptr cannot delete an incomplete type.
MediaAudioReader::~MediaAudioReader() = default;

std::expected<std::unique_ptr<MediaAudioReader>, TranscriptionFailure> MediaAudioReader::open(const QString &path)
{
    namespace detail = media_audio_reader_detail;
    MediaModule *media = loadModule<MediaModule>();
    if (!media)
        return std::unexpected(detail::unreadable(moduleError<MediaModule>()));
    MediaModule::Opened opened = media->openDecoder(path);
    // No decoder and code 0 means the file opened but holds no audio stream. Tested before the
    // general failure, which would otherwise put the text for code 0 in the message.
    if (!opened.decoder && opened.error == 0)
        return std::unexpected(TranscriptionFailure::of(TranscriptionError::noAudioTrack()));
    if (!opened.decoder)
        return std::unexpected(detail::unreadable(opened.error));
    return std::unique_ptr<MediaAudioReader>(new MediaAudioReader(std::make_unique<Private>(std::move(opened.decoder))));
}

int MediaAudioReader::sourceSampleRate() const
{
    return d->decoder->sourceSampleRate();
}

int MediaAudioReader::sourceChannels() const
{
    return d->decoder->sourceChannels();
}

bool MediaAudioReader::setOutput(int sampleRate, int channels)
{
    return d->decoder->setOutput(sampleRate, channels);
}

bool MediaAudioReader::limitTo(const MediaTimeRange &range)
{
    // The decoder takes an end, not a length: start 1200 and duration 900 ticks become 2.0 and 3.5
    // seconds.
    d->decoder->limitTo(range.startSeconds(), range.startSeconds() + range.durationSeconds());
    return true;
}

std::expected<std::vector<float>, TranscriptionFailure> MediaAudioReader::read()
{
    auto block = d->decoder->read();
    if (!block)
        return std::unexpected(media_audio_reader_detail::unreadable(block.error()));
    return std::move(*block);
}

QString MediaAudioReader::errorText(int code)
{
    // Only a module that was loaded gives codes to explain.
    if (MediaModule *media = loadModule<MediaModule>())
        return media->errorText(code);
    // FFmpeg passes system errors as negated errno values, so -2 is looked up as 2.
    return qt_error_string(-code);
}

} // namespace pelko
