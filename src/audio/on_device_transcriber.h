#pragma once
// Transcribes a whole audio or video file on the device with PocketSphinx: the audio is extracted once and cut into
// 55-second chunks, and each chunk is decoded as the live engine decodes a recording, utterance by utterance, each
// ended where the speaker paused (LegacyLiveTranscriber::requestEndsAt); the words of an utterance are built into
// sentence lines, so an imported recording breaks its lines where the same speech recorded live does. Each call
// works on its own locals, so one instance may serve several calls; the token given at construction cancels the
// job between chunks.
#include "core/cancel_token.h"
#include "transcription/transcription_service.h"

#include <QList>
#include <QString>

namespace pelko {

class OnDeviceTranscriber : public TranscriptionService
{
public:
    // One recognised word, times in seconds from the start of its chunk.
    struct Word {
        QString text;
        double timestamp = 0;
        double duration = 0;
        // 0…1; 0 when the recogniser gave none.
        double confidence = 0;
    };

    static constexpr double kChunkSeconds = 55;
    // The longest line that speech cut by a chunk's end and going on in the next chunk is joined into.
    static constexpr qsizetype kMostCharactersInLine = 400;
    static constexpr double kMostSecondsInLine = 30;

    // `modelFolder` holds the installed speech models (one folder per language).
    explicit OnDeviceTranscriber(CancelToken cancel = {}, QString modelFolder = {});

    QCoro::Task<TranscriptionResult> transcribe(QUrl url, SpeechLanguage language, Progress progress) override;

    // Shorter chunks let tests walk the chunking over a few seconds of speech instead of minutes.
    void setChunkSeconds(double seconds) { m_chunkSeconds = seconds; }

    // The words of one chunk as sentence segments, their times moved by `offset`: a sentence ends at a sentence
    // mark, at the 40th word, or before a pause of more than 1.5 s; an unsure word is written "[word?]" and makes
    // its sentence low-confidence.
    static QList<TranscriptSegment> segments(const QList<Word> &words, double offset);

private:
    QCoro::Task<TranscriptionResult> transcribeChunks(QString audio, SpeechLanguage language, double duration,
                                                      Progress progress);

    CancelToken m_cancel;
    QString m_modelFolder;
    double m_chunkSeconds = kChunkSeconds;
};

} // namespace pelko
