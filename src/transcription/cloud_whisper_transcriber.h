#pragma once
// Transcribes a whole audio or video file through a Whisper-style endpoint that the user configured with a key of
// their own: the file goes up in chunks of at most ten minutes, each an M4A export uploaded as a multipart form,
// and the answers come back as segments timed from the start of the whole file. Holds only the settings of the
// moment the job started; the token given at construction cancels the job between chunks and during an upload.
#include "ai/app_settings_snapshot.h"
#include "core/cancel_token.h"
#include "transcription/transcription_service.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace pelko {

class CloudWhisperTranscriber : public TranscriptionService
{
public:
    static constexpr double kChunkSeconds = 600;

    // The answer asked of the endpoint, chosen by the model's name, and the one further form field it needs.
    struct ResponseFormat {
        QString format;
        QString extraField; // empty when there is none
        QString extraValue;
        bool operator==(const ResponseFormat &) const = default;
    };

    explicit CloudWhisperTranscriber(AppSettingsSnapshot settings, double chunkSeconds = kChunkSeconds,
                                     CancelToken cancel = {});

    QCoro::Task<TranscriptionResult> transcribe(QUrl url, SpeechLanguage language, Progress progress) override;

    static ResponseFormat responseFormat(const QString &model);
    // The form body, byte for byte: the text fields model, language, response_format and the format's further
    // field, then the file part, each line ending in CR LF.
    static QByteArray multipartBody(const QByteArray &boundary, const QString &model, const QString &language,
                                    const ResponseFormat &format, const QByteArray &audio);
    // The error text of an OpenAI-style JSON error body ("error.message", "message", or "error" as text), else
    // the first 300 bytes of the body as UTF-8, cut back to the last whole character when the cut splits one.
    static QString apiErrorMessage(const QByteArray &body);

private:
    using Segments = AsyncResult<QList<TranscriptSegment>, TranscriptionFailure>;
    QCoro::Task<Segments> uploadChunk(QString chunk, QString key, SpeechLanguage language, double start);

    AppSettingsSnapshot m_settings;
    double m_chunkSeconds;
    CancelToken m_cancel;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::CloudWhisperTranscriber::ResponseFormat)
