#include "library/media_duration.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace pelko {

std::optional<double> mediaDurationSeconds(const QString &path)
{
    // An explicit "file:" URL of the absolute path: a name that looks like "concat:" or "http:" is still a file.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVDictionary *options = nullptr;
    // Playlists inside a file must not reach out to the network or other protocols.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *context = nullptr;
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::nullopt;
    const std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> closer(&context, avformat_close_input);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return std::nullopt;
    if (context->duration != AV_NOPTS_VALUE)
        return double(context->duration) / AV_TIME_BASE;
    std::optional<double> longest;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->duration == AV_NOPTS_VALUE)
            continue;
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (!longest || seconds > *longest)
            longest = seconds;
    }
    return longest;
}

} // namespace pelko
