#pragma once
// What the processing tests share: a library in a temporary folder, a manual clock, fresh user defaults, English as
// the in-app language, and a few ways to make projects and to make the store's next saves fail.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace pelko::test {

class ProcessingFixture
{
public:
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<LibraryStore> store;

    void setUp()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
        folder = std::make_unique<QTemporaryDir>();
        auto opened = LibraryStore::open(libraryPath());
        QVERIFY(opened);
        store = std::move(*opened);
    }
    void tearDown()
    {
        unlock();
        store.reset();
        folder.reset();
        // Waits for what the case started on other threads that still reads these user defaults (the bin's purges
        // and sweeps).
        Settings::setStandard(nullptr);
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    QString libraryPath() const { return folder->filePath(QStringLiteral("library.sqlite")); }

    MeetingProject *addProject(const QString &title = QStringLiteral("Weekly sync"),
                               SourceKind kind = SourceKind::recording)
    {
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(title, kind));
        [&] { QVERIFY(store->save()); }();
        return project;
    }

    // Another connection holds the database's write lock, so the store's saves fail (after its busy wait) until
    // unlock().
    void lock()
    {
        m_lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_lockName);
        m_lock.setDatabaseName(libraryPath());
        QVERIFY(m_lock.open());
        QSqlQuery query(m_lock);
        QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    void unlock()
    {
        if (!m_lock.isValid())
            return;
        QSqlQuery(m_lock).exec(QStringLiteral("ROLLBACK"));
        m_lock.close();
        m_lock = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_lockName);
    }

    // The project as the database holds it, read through a store of its own.
    std::unique_ptr<LibraryStore> reopened() const
    {
        auto opened = LibraryStore::open(libraryPath(), LibraryStore::Access::readOnly);
        return opened ? std::move(*opened) : nullptr;
    }

private:
    QSqlDatabase m_lock;
    QString m_lockName = QStringLiteral("processing-fixture-lock");
};

} // namespace pelko::test
