#pragma once
// Recordings held in the bin and dropped for good, whose purges then run on the thread pool, for the tests of the
// program's steps that must not leave such work running behind them.
#include "library/file_store.h"
#include "sync/audio_hold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutexLocker>
#include <QStringList>
#include <QUuid>

namespace pelko::test {

// `count` recordings of `parts` audio parts each, moved into the bin and dropped: a purge each is on its way, and
// none has started when this returns (they wait for the lock held here).
inline QList<QUuid> dropHeldRecordings(int count, int parts = 4)
{
    QMutexLocker held(&AudioHold::lock());
    QList<QUuid> ids;
    for (int n = 0; n < count; ++n) {
        const QUuid id = QUuid::createUuid();
        const QString folder = FileStore::recordingFolder(id);
        QDir().mkpath(folder);
        for (int part = 1; part <= parts; ++part) {
            QFile file(folder + QStringLiteral("/part-%1.caf").arg(part));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(4096, 'a'));
        }
        {
            QMutexLocker locker(&AudioHold::lock());
            AudioHold::Info info;
            AudioHold::hold(id, folder, std::nullopt, info);
            AudioHold::setInfo(id, info);
        }
        AudioHold::drop(id);
        ids.append(id);
    }
    return ids;
}

// The dropped recordings whose purge has not ended: their hold folder or their record is still there.
inline QStringList heldStill(const QList<QUuid> &ids)
{
    QStringList left;
    for (const QUuid &id : ids) {
        if (QFileInfo::exists(AudioHold::holdFolder(id)) || AudioHold::info(id))
            left.append(id.toString(QUuid::WithoutBraces));
    }
    return left;
}

} // namespace pelko::test
