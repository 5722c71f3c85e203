#pragma once
// A throw-away home (the test runner points HOME and every XDG folder at a fresh folder per class) with the
// application's data folder filled as a few accounts would leave it: real stores made through the library
// container, recording folders, sources, review, practice and avatar files.
#include "account/local_wipe.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "support/test_environment.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUuid>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::test {

struct WipeHome {
    LocalWipe::Roots roots;

    // Every case starts in a home of its own.
    WipeHome()
    {
        LibraryContainer::resetForTesting();
        TestEnvironment::instance().freshFolders(QStringLiteral("wipe"));
        Settings::setStandard(nullptr);
        resetAppSupportFolderForTesting();
        roots = LocalWipe::Roots::current();
    }
    ~WipeHome() { LibraryContainer::resetForTesting(); }

    static void write(const QString &path, const QByteArray &bytes = QByteArray("x"))
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }
    static bool exists(const QString &path) { return LocalWipe::itemExists(path); }
    QString support(const QString &rest) const { return roots.support + u'/' + rest; }

    struct Project {
        QUuid id = QUuid::createUuid();
        std::optional<QString> storedFileName;
        std::optional<QByteArray> blob;
    };
    // Saves the projects into the account's real store; the store stays open, so its write-ahead log is live.
    static void addProjects(const QString &userID, const QList<Project> &projects)
    {
        LibraryStore &store = LibraryContainer::shared().container(userID);
        QVERIFY(!store.isInMemory());
        for (const Project &given : projects) {
            auto project = std::make_unique<MeetingProject>(QStringLiteral("Lecture"), SourceKind::audio);
            project->setId(given.id);
            project->setStoredFileName(given.storedFileName);
            if (given.blob)
                project->setTranscriptData(given.blob);
            store.insert(std::move(project));
        }
        QVERIFY(store.save());
    }

    // A recording's folders as recording, cloud upload and the bin leave them.
    void addRecordingFolders(const QUuid &id) const
    {
        const QString text = LocalWipe::idText(id);
        write(support(u"Recordings/"_qs + text + u"/audio.caf"_qs), "caf");
        write(support(u"Recordings/"_qs + text + u"/.parts/part-1.caf"_qs), "caf");
        write(support(u"CloudAudio/"_qs + text + u"/upload.json"_qs), "{}");
        write(support(u"PendingDeletion/"_qs + text + u"/audio.caf"_qs), "caf");
    }
    bool hasRecordingFolders(const QUuid &id) const
    {
        const QString text = LocalWipe::idText(id);
        return exists(support(u"Recordings/"_qs + text)) && exists(support(u"CloudAudio/"_qs + text))
            && exists(support(u"PendingDeletion/"_qs + text));
    }
    bool hasNoRecordingFolder(const QUuid &id) const
    {
        const QString text = LocalWipe::idText(id);
        return !exists(support(u"Recordings/"_qs + text)) && !exists(support(u"CloudAudio/"_qs + text))
            && !exists(support(u"PendingDeletion/"_qs + text));
    }

    // Whether this process is refused a write in a folder without write permission (not so for root).
    static bool permissionsHold()
    {
        const QString probe = QDir::tempPath() + u"/wipe-permission-probe"_qs;
        QDir().mkpath(probe);
        ::chmod(QFile::encodeName(probe).constData(), 0555);
        QFile file(probe + u"/f"_qs);
        const bool refused = !file.open(QIODevice::WriteOnly);
        file.remove();
        ::chmod(QFile::encodeName(probe).constData(), 0755);
        QDir(probe).removeRecursively();
        return refused;
    }
};

} // namespace pelko::test
