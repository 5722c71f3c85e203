#include "audio/caf_part_file.h"

#include "audio/audio_buffer.h"
#include "audio/sound_file_module.h"
#include "core/module_loader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelko {

std::expected<std::unique_ptr<CafPartFile>, QString> CafPartFile::create(const QString &path)
{
    // Loaded before the name is claimed, so a missing module leaves nothing behind.
    SoundFileModule *soundFiles = loadModule<SoundFileModule>();
    if (!soundFiles)
        return std::unexpected(moduleError<SoundFileModule>());

    // Claim the name first: O_EXCL fails on anything already there, so an existing part is never overwritten.
    const QByteArray encoded = QFile::encodeName(path);
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::unexpected(qt_error_string(errno));
    ::close(descriptor);

    auto file = soundFiles->createCaf(path, AudioBuffer::kCaptureSampleRate, 1);
    if (!file) {
        QFile::remove(path);
        return std::unexpected(file.error());
    }
    return std::unique_ptr<CafPartFile>(new CafPartFile(std::move(*file), path));
}

CafPartFile::CafPartFile(std::unique_ptr<SoundFileWriter> file, const QString &path)
    : m_file(std::move(file))
    , m_path(path)
{
}

CafPartFile::~CafPartFile() = default;

bool CafPartFile::write(const AudioBuffer &buffer)
{
    const qint64 frames = buffer.frameLength();
    if (frames == 0)
        return true;
    return m_file->write(buffer.samples().data(), frames) == frames;
}

} // namespace pelko
