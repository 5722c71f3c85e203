#include "library/library_damage.h"
#include "library/library_store.h"
#include "support/damaged_library.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tst_library_damage_detail {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// SQLite's own full check of the file, through a connection of its own.
QString integrityOf(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"integrity"_s);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(u"PRAGMA integrity_check"_s) && query.next())
                result = query.value(0).toString();
            else
                result = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"integrity"_s);
    return result;
}

// The files in the library's folder other than the library and its log.
QStringList besideTheLibrary(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString &name) { return name == u"Pelko.store"_s || name.startsWith(u"Pelko.store-"_s); });
    return names;
}

} // namespace tst_library_damage_detail

class LibraryDamageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(u"Pelko.store"_s);
    }

    // A library with one page of a table or of an index zeroed: opened, it read every row but those on that page,
    // kept saves nobody could read back, or refused the whole library; made anew, it keeps every row that can still
    // be read, says what it kept, keeps the damaged file beside it as it was, and saves and reads back like any other.
    void aDamagedLibraryKeepsEveryRowThatCanBeRead_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("projectsLost");
        QTest::addColumn<int>("foldersLost");
        // Each read of the whole table failed; a new recording saved "ok" and was never read back.
        QTest::newRow("a leaf of the recordings") << u"library-projects-leaf-page40-zeroed"_s << 59 << 3 << 1 << 0;
        QTest::newRow("a leaf of the folders") << u"library-folders-leaf-page78-zeroed"_s << 60 << 268 << 0 << 32;
        // Every save failed.
        QTest::newRow("the recordings' id index") << u"library-id-index-page3-zeroed"_s << 60 << 3 << 0 << 0;
        // The library was refused whole.
        QTest::newRow("the recordings' date index") << u"library-createdAt-index-page14-zeroed"_s << 60 << 3 << 0 << 0;
        // The recordings' table's first page: none of its rows can be read (its index still counts them).
        QTest::newRow("the recordings' first page") << u"library-projects-root-page-zeroed"_s << 0 << 0 << 3 << 0;
    }
    void aDamagedLibraryKeepsEveryRowThatCanBeRead()
    {
        using namespace pelko;
        QFETCH(QString, fixture);
        QFETCH(int, projects);
        QFETCH(int, folders);
        QFETCH(int, projectsLost);
        QFETCH(int, foldersLost);
        const QByteArray damaged = pelko::test::damagedLibrary(fixture);
        QVERIFY(!damaged.isEmpty());
        QVERIFY(tst_library_damage_detail::writeFile(m_path, damaged));
        const QByteArray damagedDigest = tst_library_damage_detail::digestOf(m_path);
        QUuid made;
        {
            auto opened = LibraryStore::open(m_path);
            QVERIFY2(opened, opened ? "" : qPrintable(opened.error().detail));
            LibraryStore &store = **opened;
            const auto read = store.fetchProjects();
            QVERIFY2(read, read ? "" : qPrintable(read.error().detail));
            QCOMPARE(read->size(), projects);
            const auto filed = store.fetchCategories();
            QVERIFY2(filed, filed ? "" : qPrintable(filed.error().detail));
            QCOMPARE(filed->size(), folders);
            QCOMPARE(store.countProjects().value_or(-1), projects);

            auto project = std::make_unique<MeetingProject>(u"After the damage"_s, SourceKind::text);
            project->setSearchText(u"written after the damage\n"_s);
            made = project->id();
            store.insert(std::move(project));
            const auto saved = store.save();
            QVERIFY2(saved, saved ? "" : qPrintable(saved.error().detail));
            const auto found = store.fetchProjects({RecordFilter::where(MeetingProject::Property::searchText,
                                                                        RecordFilter::Op::contains, u"after the"_s),
                                                    {}});
            QVERIFY(found);
            QCOMPARE(found->size(), 1);
            QVERIFY(store.isSearchIndexed());
            QCOMPARE(store.fetchProjects().value_or(QList<MeetingProject *>()).size(), projects + 1);

            const std::optional<LibraryRepair> repair = store.takeRepair();
            QVERIFY2(repair, "the damage was not told");
            QCOMPARE(repair->projectsKept, projects);
            QCOMPARE(repair->categoriesKept, folders);
            QCOMPARE(repair->projectsLost, projectsLost);
            QCOMPARE(repair->categoriesLost, foldersLost);
            QVERIFY(!store.takeRepair());
            // The damaged file as it was, beside the library.
            QCOMPARE(QFileInfo(repair->keptCopy).absolutePath(), QFileInfo(m_path).absolutePath());
            QCOMPARE(tst_library_damage_detail::digestOf(repair->keptCopy), damagedDigest);
            QCOMPARE(tst_library_damage_detail::besideTheLibrary(m_dir->path()).join(u", "),
                     QFileInfo(repair->keptCopy).fileName());
        }
        QCOMPARE(tst_library_damage_detail::integrityOf(m_path), u"ok"_s);
        // What was saved reads back after a reopen, and the library is whole again: nothing more to mend.
        auto reopened = LibraryStore::open(m_path);
        QVERIFY(reopened);
        const auto read = (*reopened)->fetchProjects();
        QVERIFY(read);
        QCOMPARE(read->size(), projects + 1);
        QVERIFY((*reopened)->project(made));
        QCOMPARE((*reopened)->fetchCategories().value_or(QList<CourseCategory *>()).size(), folders);
        QVERIFY(!(*reopened)->takeRepair());
    }

    // Damage met while the library is in use (here, the first read of the whole list after the window painted) is
    // mended at once, and those who show the library hear of it after the read that met it has returned.
    void damageMetInUseIsToldAfterTheRead()
    {
        using namespace pelko;
        QVERIFY(tst_library_damage_detail::writeFile(
            m_path, pelko::test::damagedLibrary(u"library-projects-leaf-page40-zeroed"_s)));
        auto opened = LibraryStore::open(m_path);
        QVERIFY(opened);
        LibraryStore &store = **opened;
        QVERIFY(!store.hasRepair());
        QSignalSpy repaired(&store, &LibraryStore::repaired);
        const auto read = store.fetchProjects();
        QVERIFY(read);
        QCOMPARE(read->size(), 59);
        QCOMPARE(repaired.count(), 0);
        QVERIFY(repaired.wait(1000));
        QVERIFY(store.takeRepair());
    }

    // A recording whose long value (its transcript, kept on pages of its own) meets a zeroed page keeps its row: the
    // library is made anew with every other value of it, the record in memory stays the library's, and an edit of it
    // saved afterwards reads back.
    void aRecordingWithADamagedTranscriptKeepsItsRow()
    {
        using namespace pelko;
        QUuid id;
        {
            auto store = LibraryStore::open(m_path);
            QVERIFY(store);
            auto lecture = std::make_unique<MeetingProject>(u"Thermodynamics"_s, SourceKind::text);
            lecture->setTranscriptData(QByteArray(200000, 'Q'));
            id = lecture->id();
            (*store)->insert(std::move(lecture));
            (*store)->insert(std::make_unique<MeetingProject>(u"Optics"_s, SourceKind::text));
            QVERIFY((*store)->save());
        }
        // One page of the transcript zeroed, as a disk that lost it leaves it.
        {
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype page = 4096;
            qsizetype zeroed = -1;
            for (qsizetype at = page; at + page <= bytes.size(); at += page) {
                if (bytes.mid(at + 4, page - 4).count('Q') == page - 4) {
                    zeroed = at;
                    break;
                }
            }
            QVERIFY2(zeroed > 0, "no page of the transcript found");
            file.seek(zeroed);
            file.write(QByteArray(page, '\0'));
        }
        auto opened = LibraryStore::open(m_path);
        QVERIFY2(opened, opened ? "" : qPrintable(opened.error().detail));
        LibraryStore &store = **opened;
        const auto read = store.fetchProjects();
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
        MeetingProject *lecture = store.project(id);
        QVERIFY(lecture);
        QCOMPARE(lecture->transcriptData(), std::nullopt);
        const std::optional<LibraryRepair> repair = store.takeRepair();
        QVERIFY2(repair, "the damage was not told");
        QCOMPARE(repair->projectsKept, 2);
        QVERIFY(repair->nothingLost());
        lecture->setTitle(u"Thermodynamics, revised"_s);
        QVERIFY(store.save());
        opened->reset();
        auto reopened = LibraryStore::open(m_path);
        QVERIFY(reopened);
        QVERIFY((*reopened)->project(id));
        QCOMPARE((*reopened)->project(id)->title(), u"Thermodynamics, revised"_s);
        QCOMPARE((*reopened)->fetchProjects().value_or(QList<MeetingProject *>()).size(), 2);
    }

    // A read-only store (the earlier library read once to be copied) writes nothing, not even a repair: the damage is
    // told as such, and the file is left alone with nothing beside it.
    void aReadOnlyDamagedLibraryIsLeftAlone()
    {
        using namespace pelko;
        QVERIFY(tst_library_damage_detail::writeFile(
            m_path, pelko::test::damagedLibrary(u"library-createdAt-index-page14-zeroed"_s)));
        const QByteArray before = tst_library_damage_detail::digestOf(m_path);
        const auto opened = LibraryStore::open(m_path, LibraryStore::Access::readOnly);
        QVERIFY(!opened);
        QCOMPARE(opened.error().kind, LibraryStoreError::Kind::notALibrary);
        QCOMPARE(tst_library_damage_detail::digestOf(m_path), before);
        QCOMPARE(tst_library_damage_detail::besideTheLibrary(m_dir->path()), QStringList());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

PELKO_TEST(LibraryDamageTest)

#include "tst_library_damage.moc"
