#pragma once
// What the transcript player asks of the audio backup: which parts of a recording the cloud lists, fetching them
// into the backup's cache, and which parts are here already. The player talks to this interface only, so a test
// can script the backup; the real one is AudioCloudSync.
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class MeetingProject;

// One part of a recording as the backup lists it.
struct AudioCloudPart {
    QString fileName; // the part's name in the cloud
    double startOffset = 0.0; // seconds on the recording's timeline
    double duration = 0.0; // seconds
    bool operator==(const AudioCloudPart &) const = default;
};

// A part together with the file that holds it on this machine.
struct AudioCloudFile {
    QString path;
    AudioCloudPart part;
    bool operator==(const AudioCloudFile &) const = default;
};

class AudioCloudPlayback
{
public:
    virtual ~AudioCloudPlayback() = default;

    // Whether the cloud database can be used on this machine at all.
    virtual bool capable() const = 0;
    // The parts of the recording's cloud manifest; nothing when the backup is unusable or switched off, the
    // recording has no cloud record, the fetch fails or the list is empty.
    virtual QCoro::Task<std::optional<QList<AudioCloudPart>>> remoteParts(QUuid id) = 0;
    // Places every part not named in `skipping` in the recording's cache folder; true when at least one of them is
    // there at the end.
    virtual QCoro::Task<bool> download(QUuid id, QList<AudioCloudPart> parts, QSet<QString> skipping) = 0;
    // The recording's parts that exist on this machine, under their cloud names.
    virtual QList<AudioCloudFile> localParts(const MeetingProject &project) const = 0;
    // The parts of the cache folder's manifest whose files are there.
    virtual QList<AudioCloudFile> cachedParts(const QUuid &id) const = 0;
    // The recording's cache folder; whatever its manifest says, only files inside it are read.
    virtual QString cacheFolder(const QUuid &id) const = 0;
};

} // namespace pelko
