// The sound-file module: everything that calls libsndfile, built as a module of its own (see core/module_loader.h).
#include "audio/sound_file_module.h"

#include <QFile>
#include <sndfile.h>

namespace pelko::sound_file_module_detail {

// Owns the handle it is given and closes it once, on destruction; the factory hands it out in a
// unique_ptr so that there is one owner. The info is what sf_open filled in.
class Reader final : public SoundFileReader
{
public:
    Reader(SNDFILE *file, const SF_INFO &info) : m_file(file), m_info(info) {}
    ~Reader() override { sf_close(m_file); }

    qint64 frames() const override { return m_info.frames; }
    int sampleRate() const override { return m_info.samplerate; }
    int channels() const override { return m_info.channels; }
    // libsndfile returns the new position, or -1 on failure, so a seek to frame 0 counts as
    // success.
    bool seek(qint64 frame) override { return sf_seek(m_file, frame, SEEK_SET) >= 0; }
    // Counts are in frames, so `out` needs room for frames × channels() floats: 512 stereo frames
    // fill 1024. A negative count becomes 0, which reads like the end of the file.
    qint64 read(float *out, qint64 frames) override { return std::max<sf_count_t>(sf_readf_float(m_file, out, frames), 0); }

private:
    SNDFILE *m_file;
    SF_INFO m_info;
};

class Writer final : public SoundFileWriter
{
public:
    explicit Writer(SNDFILE *file) : m_file(file) {}
    ~Writer() override { sf_close(m_file); }

    qint64 write(const qint16 *samples, qint64 frames) override { return sf_writef_short(m_file, samples, frames); }

private:
    SNDFILE *m_file;
};

class Module final : public SoundFileModule
{
public:
    std::expected<std::unique_ptr<SoundFileReader>, QString> open(const QString &path) override
    {
        // libsndfile wants the format zeroed before reading; it fills in the fields itself.
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        // No handle exists after a failed open, so the error is asked for with a null one.
        if (!file)
            return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
        return std::make_unique<Reader>(file, info);
    }

    std::expected<std::unique_ptr<SoundFileWriter>, QString> createCaf(const QString &path, int sampleRate,
                                                                     int channels) override
    {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!file)
            return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
        return std::make_unique<Writer>(file);
    }
};

} // namespace pelko::sound_file_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::sound_file_module_detail::Module module;
    // Converted to the interface before the type is lost to void *, so the pointer must be cast
    // back to exactly SoundFileModule *. The static object is never the caller's to delete.
    return static_cast<pelko::SoundFileModule *>(&module);
}
