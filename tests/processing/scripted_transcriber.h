#pragma once
// A file transcriber that answers from a script, per file name, for the processing tests: segments or a failure,
// progress reports before the answer, and an optional wait on the manual clock in between. It opens every file it
// is given with libsndfile first, so a test sees that real audio files were handed over, and records each call.
#include "core/clock.h"
#include "model/transcription_engine.h"
#include "transcription/transcription_service.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <optional>
#include <sndfile.h>
#include <vector>

namespace pelko::test {

struct TranscriberScript {
    QList<TranscriptSegment> segments;
    std::optional<TranscriptionFailure> failure;
    // Fractions reported in order, each with the message "Step <n>".
    QList<double> reports;
    // Answers only after the test has advanced the manual clock this far.
    std::optional<Milliseconds> wait;
};

struct TranscriberCall {
    QString path;
    SpeechLanguage language = SpeechLanguage::enUS;
    // Frames of audio libsndfile read from the file; -1 when it could not open it.
    qint64 frames = -1;
};

struct TranscriberBook {
    QHash<QString, TranscriberScript> scripts; // by file name
    QList<TranscriberCall> calls;
    QList<TranscriptionEngine> engines; // one per transcriber made
    bool finished = false;              // the last call has answered
};

class ScriptedTranscriber : public TranscriptionService
{
public:
    ScriptedTranscriber(std::shared_ptr<TranscriberBook> book, CancelToken cancel)
        : m_book(std::move(book)), m_cancel(std::move(cancel))
    {
    }

    QCoro::Task<TranscriptionResult> transcribe(QUrl url, SpeechLanguage language, Progress progress) override
    {
        const std::shared_ptr<TranscriberBook> book = m_book;
        const QString path = url.toLocalFile();
        book->finished = false;
        book->calls.append({path, language, frames(path)});
        const TranscriberScript script = book->scripts.value(QFileInfo(path).fileName());
        for (qsizetype i = 0; i < script.reports.size(); ++i) {
            if (progress)
                progress(QStringLiteral("Step %1").arg(i + 1), script.reports.at(i));
        }
        if (script.wait) {
            auto sleeping = Clock::shared().sleep(*script.wait, m_cancel);
            const bool slept = co_await std::move(sleeping);
            if (!slept) {
                book->finished = true;
                co_return TranscriptionResult{std::unexpected(TranscriptionFailure::cancelled())};
            }
        }
        book->finished = true;
        if (script.failure)
            co_return TranscriptionResult{std::unexpected(*script.failure)};
        co_return TranscriptionResult{script.segments};
    }

    static qint64 frames(const QString &path)
    {
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return -1;
        sf_close(file);
        return info.frames;
    }

private:
    std::shared_ptr<TranscriberBook> m_book;
    CancelToken m_cancel;
};

inline TranscriptSegment timedSegment(double start, std::optional<double> end, const QString &text)
{
    TranscriptSegment segment;
    segment.start = start;
    segment.end = end;
    segment.text = text;
    return segment;
}

// A part file as the recorder writes it: CAF, 16 kHz mono 16-bit.
inline bool writeCafPart(const QString &path, const std::vector<qint16> &samples)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t written = sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return written == sf_count_t(samples.size());
}

} // namespace pelko::test
