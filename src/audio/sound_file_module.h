#pragma once
// The interface of the sound-file module (libsndfile): the recording parts (Core Audio Format files) are written and
// read through it, and any file libsndfile can open is read through it. Loaded on first use through
// loadModule<SoundFileModule>() (core/module_loader.h); the module is built from audio/sound_file_module/.
#include <QString>
#include <QtGlobal>
#include <expected>
#include <memory>

namespace pelko {

class SoundFileReader
{
public:
    virtual ~SoundFileReader() = default;
    virtual qint64 frames() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual bool seek(qint64 frame) = 0;
    // Reads up to `frames` interleaved frames into `out`; returns how many it read.
    virtual qint64 read(float *out, qint64 frames) = 0;
};

// Closing (destroying) the writer writes the file's final header.
class SoundFileWriter
{
public:
    virtual ~SoundFileWriter() = default;
    // Writes the frames straight to the file; returns how many it wrote.
    virtual qint64 write(const qint16 *samples, qint64 frames) = 0;
};

class SoundFileModule
{
public:
    static constexpr const char *kModuleName = "soundfile";

    virtual ~SoundFileModule() = default;
    // The error is the library's description.
    virtual std::expected<std::unique_ptr<SoundFileReader>, QString> open(const QString &path) = 0;
    // A Core Audio Format file of 16-bit samples at `path`, which the caller has claimed (it may exist, empty).
    virtual std::expected<std::unique_ptr<SoundFileWriter>, QString> createCaf(const QString &path, int sampleRate,
                                                                             int channels) = 0;
};

} // namespace pelko
