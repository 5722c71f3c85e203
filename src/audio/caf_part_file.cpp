#include "audio/caf_part_file.h"

#include "audio/audio_buffer.h"

#include <QFile>
#include <sndfile.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelko {

std::expected<std::unique_ptr<CafPartFile>, QString> CafPartFile::create(const QString &path)
{
    // Claim the name first: O_EXCL fails on anything already there, so an existing part is never overwritten.
    const QByteArray encoded = QFile::encodeName(path);
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::unexpected(qt_error_string(errno));
    ::close(descriptor);

    SF_INFO info{};
    info.samplerate = AudioBuffer::kCaptureSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(encoded.constData(), SFM_WRITE, &info);
    if (!file) {
        const QString error = QString::fromUtf8(sf_strerror(nullptr));
        QFile::remove(path);
        return std::unexpected(error);
    }
    return std::unique_ptr<CafPartFile>(new CafPartFile(file, path));
}

CafPartFile::~CafPartFile()
{
    sf_close(m_file);
}

bool CafPartFile::write(const AudioBuffer &buffer)
{
    const sf_count_t frames = buffer.frameLength();
    if (frames == 0)
        return true;
    return sf_writef_short(m_file, buffer.samples().data(), frames) == frames;
}

} // namespace pelko
