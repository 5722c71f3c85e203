#pragma once
// Compresses an audio part for the backup as an audio-only M4A file (AAC in an MP4 container), the form the player
// decodes when the part is restored. Decoding and encoding run off the main thread.
#include "platform/cloud_audio_database.h"

namespace pelko {

class FfmpegAudioCompressor final : public AudioCompressor
{
public:
    // A file that cannot be decoded fails with an error of kind other.
    QCoro::Task<std::optional<CloudAudioError>> compress(QString source, QString target) override;
};

} // namespace pelko
