#pragma once
// One audio part file being written: a Core Audio Format file of 16 kHz mono 16-bit audio, written through
// libsndfile. Every write goes straight to the file, so a process that is killed leaves all audio written so far
// on disk; only the data chunk's length in the header is then stale, which the recording store repairs. Closing
// (destroying) the file writes the final header.
#include <QString>
#include <expected>
#include <memory>

struct sf_private_tag;

namespace pelko {

class AudioBuffer;

class CafPartFile
{
public:
    // Creates the file; an existing file at `path` is never touched and counts as a failure. The error is the
    // underlying description.
    static std::expected<std::unique_ptr<CafPartFile>, QString> create(const QString &path);
    ~CafPartFile();

    QString path() const { return m_path; }
    // True when every frame was written. The buffer must be in the capture format.
    bool write(const AudioBuffer &buffer);

private:
    CafPartFile(sf_private_tag *file, const QString &path) : m_file(file), m_path(path) {}
    sf_private_tag *m_file;
    QString m_path;
};

} // namespace pelko
