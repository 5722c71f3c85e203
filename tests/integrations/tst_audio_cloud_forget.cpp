// Forgetting a recording in the cloud audio backup: on this system only its local cache folder can exist, and it
// goes; a link put in its place goes as a link, never what it points to.
#include "core/app_paths.h"
#include "integrations/audio_cloud_sync.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace pelko;
using namespace Qt::StringLiterals;

class AudioCloudForgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forgetClearsTheCacheOnly()
    {
        const QUuid id = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        AudioCloudSync &cloud = AudioCloudSync::shared();
        for (const QUuid &each : {id, other}) {
            QVERIFY(QDir().mkpath(cloud.cacheFolder(each)));
            QFile part(cloud.cacheFolder(each) + u"/part-1.caf"_s);
            QVERIFY(part.open(QIODevice::WriteOnly));
        }
        cloud.forget(id);
        QVERIFY(!QFileInfo::exists(cloud.cacheFolder(id)));
        QVERIFY(QFileInfo::exists(cloud.cacheFolder(other) + u"/part-1.caf"_s));

        QTemporaryDir outside;
        QFile kept(outside.filePath(u"kept"_s));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        const QUuid linked = QUuid::createUuid();
        QVERIFY(QFile::link(outside.path(), cloud.cacheFolder(linked)));
        cloud.forget(linked);
        QVERIFY(!QFileInfo(cloud.cacheFolder(linked)).isSymLink());
        QVERIFY(QFileInfo::exists(outside.filePath(u"kept"_s)));
    }
};

PELKO_TEST(AudioCloudForgetTest)
#include "tst_audio_cloud_forget.moc"
