/*
 * Has AudioExtraction export the source's audio to a temporary file, then moves that file to the
 * target path, with a copy as the fallback.
 */
#include "integrations/cloudaudio/ffmpeg_audio_compressor.h"

#include "transcription/audio_extraction.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<std::optional<CloudAudioError>> FfmpegAudioCompressor::compress(QString source, QString target)
{
    const AudioExtraction::ExportResult exported = co_await AudioExtraction::exportAudio(source, std::nullopt);
    if (!exported.value)
        co_return CloudAudioError::other(exported.value.error().description());
    // Neither rename nor copy of QFile overwrites an existing file, so an old target has to go
    // first.
    QFile::remove(target);
    if (QFile::rename(*exported.value, target))
        co_return std::nullopt;
    // Another file system: copy, then drop the first file.
    const bool copied = QFile::copy(*exported.value, target);
    AudioExtraction::removeTemporaryFile(*exported.value);
    if (copied)
        co_return std::nullopt;
    co_return CloudAudioError::other(u"The compressed audio could not be written."_s);
}

} // namespace pelko
