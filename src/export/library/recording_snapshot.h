#pragma once
// What a library export writes for one recording: its readable texts and the copies of its audio and imported
// source file. Built on the main thread, where the record and its decoded blobs are read; written on a worker,
// where it touches nothing but itself and the file system.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <system_error>

namespace pelko {

class CancelToken;
class MeetingProject;

struct RecordingSnapshot {
    struct Text {
        QString name;
        QString content;
        bool operator==(const Text &) const = default;
    };
    struct File {
        // Empty for a part whose synced name would leave the recording's folder: it is listed but never copied.
        QString source;
        QString name;
        bool operator==(const File &) const = default;
    };

    QList<Text> texts;
    QList<File> files;
    std::optional<QString> categoryName;

    RecordingSnapshot() = default;
    RecordingSnapshot(const MeetingProject &project, const std::optional<QString> &categoryName);

    // The names of the copies, in order: what data.json lists as the recording's audio files.
    QStringList fileNames() const;

    // Creates `folder`, writes each text atomically and links (else copies) each file whose source exists. Checks
    // `cancel` before every text and every file and then stops with ECANCELED; any other failure stops with the
    // system's error, leaving what was written before.
    std::error_code write(const QString &folder, const CancelToken *cancel = nullptr) const;
};

} // namespace pelko
