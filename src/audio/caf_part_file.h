#pragma once
// One audio part file being written: a Core Audio Format file of 16 kHz mono 16-bit audio, written through the
// sound-file module (libsndfile), which the first part of a process loads before capture starts. Every write goes
// straight to the file, so a process that is killed leaves all audio written so far on disk; only the data chunk's
// length in the header is then stale, which the recording store repairs. Closing (destroying) the file writes the
// final header.
#include <QString>
#include <expected>
#include <memory>

namespace pelko {

class AudioBuffer;
class SoundFileWriter;

class CafPartFile
{
public:
    // Creates the file; an existing file at `path` is never touched and counts as a failure, as does a sound-file
    // module that cannot be loaded. The error is the underlying description.
    static std::expected<std::unique_ptr<CafPartFile>, QString> create(const QString &path);
    ~CafPartFile();

    QString path() const { return m_path; }
    // True when every frame was written. The buffer must be in the capture format.
    bool write(const AudioBuffer &buffer);

private:
    CafPartFile(std::unique_ptr<SoundFileWriter> file, const QString &path);
    std::unique_ptr<SoundFileWriter> m_file;
    QString m_path;
};

} // namespace pelko
