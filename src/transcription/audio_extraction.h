#pragma once
// The audio of a media file as a file of its own: both file transcribers work on audio alone and in pieces of
// bounded length. Exports are audio-only M4A files (AAC in an MP4 container) named by a new UUID in the
// application's temporary folder; whoever asked for one deletes it with removeTemporaryFile(). When the application
// quits, the exports still there (one being written among them) are deleted, as nobody is left to do it.
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "transcription/media_audio_reader.h"
#include "transcription/transcription_service.h"

#include <QCoroTask>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

class AudioExtraction
{
public:
    using ExportResult = AsyncResult<QString, TranscriptionFailure>;

    // What the export is written as. `source` keeps the source's rate (when AAC carries it) and up to two channels.
    // `speech` is mono at no more than 16 kHz, all a transcription listens to: a ten-minute chunk of a 48 kHz
    // stereo lecture is a sixth of the samples to encode (3 s of a core against 11 s, 23 s for a steady tone).
    enum class Format { source, speech };
    static constexpr int kSpeechSampleRate = 16000;

    // The first audio stream of `source` (an audio or a video file), or the part of it in `range`, written to a
    // new file; returns its path. A file without sound fails with noAudioTrack; one that cannot be read fails with
    // the reader's error; an encoder failure with exportFailed; an export whose `cancel` is cancelled, or that
    // runs when the application quits, stops within one block of audio and fails as cancelled. A failure leaves no
    // file behind.
    static QCoro::Task<ExportResult> exportAudio(QString source, std::optional<MediaTimeRange> range,
                                                 CancelToken cancel = {}, Format format = Format::source);
    // The same, blocking the calling thread.
    static std::expected<QString, TranscriptionFailure> exportAudioNow(const QString &source,
                                                                      const std::optional<MediaTimeRange> &range,
                                                                      const CancelToken &cancel = {},
                                                                      Format format = Format::source);

    // The playing time of the file in seconds as its container states it; 0 when that is not a finite number.
    static QCoro::Task<std::expected<double, TranscriptionFailure>> assetDuration(QString path);
    static std::expected<double, TranscriptionFailure> assetDurationNow(const QString &path);

    // Deletes the file; a missing file or a failure is of no interest to anyone.
    static void removeTemporaryFile(const QString &path);

    // Holds an exported file and deletes it when it goes out of scope, whichever way the caller leaves.
    class TemporaryFile
    {
    public:
        explicit TemporaryFile(QString path) : m_path(std::move(path)) {}
        ~TemporaryFile() { removeTemporaryFile(m_path); }
        TemporaryFile(const TemporaryFile &) = delete;
        TemporaryFile &operator=(const TemporaryFile &) = delete;
        const QString &path() const { return m_path; }

    private:
        QString m_path;
    };

private:
    AudioExtraction() = delete;
};

} // namespace pelko
