/*
 * Checks which library store an account, a guest or a signed-out user is given, and how an earlier
 * library at default.store passes to an account. Account identifiers are reduced to folder names,
 * and one open store is shared per folder. The hand-over is tracked in two settings, one naming
 * the account that claimed the earlier library and one naming the account it still waits for.
 * Container, settings and support folder are process-wide, so init renews them before every test.
 * Resetting the container within a test plays a restart: files and settings stay, while stores are
 * opened afresh.
 */
#include "core/app_paths.h"
#include "library/library_container.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "sync/legacy_record_copier.h"

#include <QCryptographicHash>
#include <QTest>

using namespace pelko;
using Container = LibraryContainer;

namespace tst_library_container_detail {

// Ends with a slash, so callers append the reduced folder name directly.
QString accountsFolder()
{
    return appSupportFolder() + u"/Accounts/";
}

// An unreadable path gives an empty array, which no 32-byte SHA-256 digest equals. A file that has
// vanished therefore differs from a digest taken while it could still be read.
QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Makes the parent folders as well, which lets a test place files before the container has seen
// the account. A failing QVERIFY returns from this helper alone: the test is marked as failed, but
// its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A fresh container as a new process makes it: the app hands in the record copier at launch.
void resetContainer()
{
    // The reset comes first, because the copier belongs to the container that shared() hands out
    // afterwards. handOverWaitsForACopier leaves the second step out on purpose.
    Container::resetForTesting();
    Container::shared().setLegacyRecordCopier(legacyRecordCopier());
}

// An absent key gives std::nullopt, which the tests use to tell "not claimed" or "nothing pending"
// from a stored account.
std::optional<QString> setting(QLatin1StringView key)
{
    return Settings::standard().stringValue(key);
}

} // namespace

class LibraryContainerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The container lets go of the previous test's stores before the folder that holds their
        // files is deleted. Empty settings matter as much: a claim or a kept account left over
        // from another test would change which store is handed out.
        tst_library_container_detail::resetContainer();
        Settings::setStandard(std::make_shared<Settings>());
        QDir(appSupportFolder()).removeRecursively();
        resetAppSupportFolderForTesting();
    }
    // The container is shared by the whole process, so what the last test opened would otherwise
    // outlive this class.
    void cleanupTestCase() { Container::resetForTesting(); }

    void accountFolders_data()
    {
        QTest::addColumn<QString>("accountID");
        QTest::addColumn<QString>("folder");
        // Separators, dots and spaces are dropped, not replaced, so "../x y" becomes "xy" and
        // can't climb out of the accounts folder.
        QTest::newRow("path characters dropped") << u"../x y"_qs << u"xy"_qs;
        QTest::newRow("kept as is") << u"user_01-a"_qs << u"user_01-a"_qs;
        // Letters and digits of every script in this row stay, the Arabic digit included; the
        // slash alone goes.
        QTest::newRow("unicode letters and numbers") << u"账户Ω٣/ё"_qs << u"账户Ω٣ё"_qs;
        // The first letter takes two UTF-16 units, so the filter has to judge whole code points.
        // Looked at one by one, the surrogate halves are not letters and would be dropped.
        QTest::newRow("letters beyond the BMP") << u"𝐀.b"_qs << u"𝐀b"_qs;
        QTest::newRow("nothing usable") << u"// \t.."_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void accountFolders()
    {
        QFETCH(QString, accountID);
        QFETCH(QString, folder);
        const std::optional<QString> made = Container::accountFolder(accountID);
        // An identifier with no usable character has no folder. It shares the guest library, so
        // that no store is made directly in the accounts folder.
        if (folder.isEmpty()) {
            QCOMPARE(made, std::nullopt);
            QCOMPARE(&Container::shared().container(accountID), &Container::shared().guest());
            return;
        }
        QCOMPARE(made, std::optional(tst_library_container_detail::accountsFolder() + folder));
        // No store has been asked for yet, so it is accountFolder() itself that makes the
        // directory.
        QVERIFY(QFileInfo(*made).isDir());
        LibraryStore &store = Container::shared().container(accountID);
        QCOMPARE(store.filePath(), *made + u"/Pelko.store");
        QVERIFY(QFileInfo::exists(store.filePath()));
        QVERIFY(!Container::storeFailed());
    }

    void oneStorePerAccountAndPerFile()
    {
        Container &container = Container::shared();
        LibraryStore &first = container.container(u"acct.1"_qs);
        // Addresses are compared, not contents: two store objects on one file would each hold
        // their own state of the same library.
        QCOMPARE(&container.container(u"acct.1"_qs), &first);
        // Another identifier naming the same folder must not open a second store on the same file.
        QCOMPARE(&container.container(u"acct1"_qs), &first);
        // "acct.1", "acct1" and "acct/1" all reduce to "acct1", so the lookup has to go by folder
        // and not by the identifier as given.
        QCOMPARE(&container.container(u"acct/1"_qs), &first);
        QVERIFY(&container.container(u"acct2"_qs) != &first);

        // The guest library is one, in memory, and nothing of it outlives the process.
        LibraryStore &guest = container.guest();
        QCOMPARE(&container.container(std::nullopt), &guest);
        QVERIFY(guest.isInMemory());
        QVERIFY(!Container::storeFailed());
    }

    // Signed out, the library of the account kept last whose store is still here; the guest library once the
    // kept accounts are back or their content is gone, and nothing is made again for an account without a store.
    void signedOutLibraryFollowsTheKeptAccounts()
    {
        Container &container = Container::shared();
        // With no account kept, signing out leads to the guest library.
        QCOMPARE(&container.signedOut(), &container.guest());
        LibraryStore &first = container.container(u"first"_qs);
        LibraryStore &second = container.container(u"second"_qs);
        Container::keep(u"first"_qs);
        Container::keep(u"second"_qs);
        Container::keep(u"never-here"_qs);
        // "never-here" was kept last but has no store on disk, so the search goes back to
        // "second". The check on its folder below shows that looking for a store does not create
        // one.
        QCOMPARE(Container::keptAccount(), std::optional(u"second"_qs));
        QCOMPARE(&container.signedOut(), &second);
        QVERIFY(!QFileInfo::exists(tst_library_container_detail::accountsFolder() + u"never-here"_qs));
        // Kept again, an account becomes the newest.
        Container::keep(u"first"_qs);
        QCOMPARE(&container.signedOut(), &first);
        // The order is now second, never-here, first. Releasing "first" makes "never-here" the
        // newest, which is passed over again in favour of "second".
        Container::release(u"first"_qs);
        QCOMPARE(&container.signedOut(), &second);

        // A store removed from the disk is passed over, whether or not it is still open in this process.
        container.retire(u"second"_qs);
        QVERIFY(QDir(tst_library_container_detail::accountsFolder() + u"second"_qs).removeRecursively());
        // "second" is still on the list, but its file is gone and "first" was released, so the
        // guest library is what remains.
        QCOMPARE(&container.signedOut(), &container.guest());
        Container::release(u"second"_qs);
        Container::release(u"never-here"_qs);
        // Releasing the last account removes the key itself instead of storing an empty list.
        QVERIFY(!Settings::standard().contains(Container::kKeptAccountsKey));
    }

    void syncStateOfAnEarlierLibraryGoes()
    {
        const QString fresh = tst_library_container_detail::accountsFolder() + u"fresh/sync-state.json";
        const QString existing = tst_library_container_detail::accountsFolder() + u"existing/sync-state.json";
        tst_library_container_detail::writeFile(fresh, "{}");
        tst_library_container_detail::writeFile(existing, "{}");
        // Opening creates the store file, and the temporary result is destroyed at the end of the
        // statement, so the container later finds an existing store that nobody holds open.
        // writeFile has to run first, since it makes the folder.
        QVERIFY(LibraryStore::open(tst_library_container_detail::accountsFolder() + u"existing/Pelko.store"));
        Container::shared().container(u"fresh"_qs);
        Container::shared().container(u"existing"_qs);
        // A sync state found without a store describes a library that is no longer there, and it
        // goes when the new store is made. Next to an existing store it still applies and must
        // survive.
        QVERIFY(!QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(existing));
    }

    void retiredStoreIsReplaced()
    {
        Container &container = Container::shared();
        LibraryStore &old = container.container(u"acct"_qs);
        old.insert(std::make_unique<MeetingProject>(u"saved"_qs, SourceKind::text));
        QVERIFY(old.save());
        // Registers a second identifier for the same folder, so that retiring "acct" has to clear
        // this way to the old store too.
        container.container(u"a.cct"_qs); // another name for the same store
        container.retire(u"acct"_qs);
        // The reference stays valid after retire(): the container gives up handing the store out
        // but doesn't destroy it, so code still holding it can ask whether it is retired. With
        // autosave off, the old object no longer writes by itself to the file that its successor
        // opens.
        QVERIFY(!old.autosaveEnabled());
        QVERIFY(old.isRetired());
        LibraryStore &renewed = container.container(u"acct"_qs);
        QVERIFY(&renewed != &old);
        QCOMPARE(&container.container(u"a.cct"_qs), &renewed);
        // The new object reads the project saved before the retirement, so the file was kept and
        // reopened, not started again.
        QCOMPARE(renewed.fetchProjects()->size(), 1);
        container.retire(u"never opened"_qs); // nothing to do
    }

    // A directory where the store should be: the account works in memory, the flag is raised and nothing on disk
    // is touched.
    void unopenableStoreFallsBackToMemory()
    {
        const QString storePath = tst_library_container_detail::accountsFolder() + u"acct/Pelko.store";
        // writeFile makes every parent folder, which turns Pelko.store into a directory that can't
        // be opened as a store.
        tst_library_container_detail::writeFile(storePath + u"/inside.txt", "precious");
        tst_library_container_detail::writeFile(tst_library_container_detail::accountsFolder() + u"acct/sync-state.json", "{}");
        const QByteArray inside = tst_library_container_detail::digest(storePath + u"/inside.txt");
        // Has to be announced before the call that logs it. Qt Test also fails the test if no such
        // message arrives, so this line checks the log as well.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_qs));

        LibraryStore &store = Container::shared().container(u"acct"_qs);
        QVERIFY(Container::storeFailed());
        QVERIFY(store.isInMemory());
        // The fallback is remembered like any other store. A new one for every call would lose
        // what was inserted through the first.
        QCOMPARE(&Container::shared().container(u"acct"_qs), &store);
        store.insert(std::make_unique<MeetingProject>(u"in memory"_qs, SourceKind::text));
        QVERIFY(store.save());
        QVERIFY(QFileInfo(storePath).isDir());
        QCOMPARE(tst_library_container_detail::digest(storePath + u"/inside.txt"), inside);
        // No store could be opened here, yet the sync state stays: it belongs to the library that
        // may still be in the blocked place, unlike in syncStateOfAnEarlierLibraryGoes.
        QVERIFY(QFileInfo::exists(tst_library_container_detail::accountsFolder() + u"acct/sync-state.json"));
        // Other accounts are unaffected, and the flag stays up.
        QVERIFY(!Container::shared().container(u"other"_qs).isInMemory());
        QVERIFY(Container::storeFailed());
    }

    // The earlier library is never handed to a library that vanishes at quit (that would lose it for good); the
    // account's next opening takes it over instead.
    void noHandOverIntoAnInMemoryFallback()
    {
        tst_library_container_detail::writeFile(appSupportFolder() + u"/default.store", "legacy");
        // A plain file occupies the path of the account folder, so neither the folder nor a store
        // inside it can be made.
        tst_library_container_detail::writeFile(tst_library_container_detail::accountsFolder() + u"acct", "a file where the account folder belongs");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_qs));
        QVERIFY(Container::shared().container(u"acct"_qs).isInMemory());
        QVERIFY(Container::storeFailed());
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::nullopt);
        // The account is noted as waiting instead of as the owner, which keeps the earlier library
        // available for its next opening.
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyPendingForKey), std::optional(u"acct"_qs));
    }

    void firstAccountClaimsAnEmptyLegacy()
    {
        Container::shared().container(u"first"_qs);
        // There is no default.store in this test, and the claim is recorded all the same. It is
        // final: opening "second" afterwards doesn't move it.
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::optional(u"first"_qs));
        Container::shared().container(u"second"_qs);
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::optional(u"first"_qs));
    }

    void legacyLibraryIsHandedOver()
    {
        const QString legacyPath = appSupportFolder() + u"/default.store";
        QUuid shared;
        QUuid oddKind;
        QList<QUuid> categoryIDs;
        {
            // Scoped so that the earlier store is closed before its digest is taken and before the
            // container opens it.
            auto legacy = std::move(*LibraryStore::open(legacyPath));
            for (int i = 0; i < 2; ++i) {
                auto category = std::make_unique<CourseCategory>(QStringLiteral("Course %1").arg(i), 10 + i);
                category->setColorIndex(i);
                // 1000.5, 77.125 and 0.25 are exact in binary, so the comparisons after the
                // hand-over need no tolerance.
                category->setCreatedAt(Date::fromReferenceSeconds(1000.5 + i));
                categoryIDs << category->id();
                legacy->insert(std::move(category));
            }
            for (int i = 0; i < 3; ++i) {
                auto project = std::make_unique<MeetingProject>(QStringLiteral("Old %1").arg(i), SourceKind::audio);
                project->setCategoryID(categoryIDs.first());
                project->setTranscriptData(QByteArray("[]"));
                project->setSummaryCostUSD(0.25);
                project->setStoredFileName(u"stored.m4a"_qs);
                project->setTermsCount(4);
                project->setCreatedAt(Date::fromReferenceSeconds(77.125));
                // Project 0 will also exist in the account under the same ID, project 1 gets a
                // source kind text the program doesn't know, and project 2 is the plain case.
                if (i == 0)
                    shared = project->id();
                if (i == 1) {
                    project->setSourceKindRaw(u"mp3"_qs);
                    oddKind = project->id();
                }
                legacy->insert(std::move(project));
            }
            QVERIFY(legacy->save());
        }
        // The account already holds one of the projects; an earlier hand-over to it failed.
        {
            // Opened directly and not through the container, so no hand-over runs yet.
            // accountFolder() makes the directory that the store file needs.
            auto account = std::move(*LibraryStore::open(*Container::accountFolder(u"acct"_qs) + u"/Pelko.store"));
            auto mine = std::make_unique<MeetingProject>(u"Mine, edited"_qs, SourceKind::audio);
            mine->setId(shared);
            account->insert(std::move(mine));
            QVERIFY(account->save());
        }
        // Plays the state an unfinished attempt leaves behind. The successful hand-over must both
        // set the claim and clear this entry.
        Settings::standard().setString(Container::kLegacyPendingForKey, u"acct"_qs);
        const QByteArray legacyBefore = tst_library_container_detail::digest(legacyPath);

        LibraryStore &store = Container::shared().container(u"acct"_qs);
        QCOMPARE(store.fetchCategories()->size(), 2);
        for (int i = 0; i < 2; ++i) {
            const CourseCategory *category = store.category(categoryIDs[i]);
            QVERIFY(category);
            QCOMPARE(category->name(), QStringLiteral("Course %1").arg(i));
            QCOMPARE(category->sortIndex(), 10 + i);
            QCOMPARE(category->colorIndex(), std::optional<qint64>(i));
            QCOMPARE(category->createdAt(), Date::fromReferenceSeconds(1000.5 + i));
        }
        const auto projects = store.fetchProjects();
        // Two projects are copied and one was there already: the shared ID is matched instead of
        // being added as a fourth.
        QCOMPARE(projects->size(), 3);
        QCOMPARE(store.project(shared)->title(), QStringLiteral("Mine, edited")); // never overwritten
        const MeetingProject *odd = store.project(oddKind);
        QVERIFY(odd);
        // An unknown raw kind is read as text, while the stored "mp3" itself is passed on
        // unchanged.
        QCOMPARE(odd->sourceKind().toRaw(), QStringLiteral("text"));
        QCOMPARE(odd->sourceKindRaw(), QStringLiteral("mp3")); // the payload carries the stored text as it is
        QCOMPARE(odd->categoryID(), std::optional(categoryIDs.first()));
        QCOMPARE(odd->transcriptData(), std::optional(QByteArray("[]")));
        QCOMPARE(odd->summaryCostUSD(), 0.25);
        QCOMPARE(odd->storedFileName(), std::optional(u"stored.m4a"_qs));
        QCOMPARE(odd->createdAt(), Date::fromReferenceSeconds(77.125));
        QCOMPARE(odd->termsCount(), 0); // counts are not carried: the copy counts its own (no summary, no terms)

        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::optional(u"acct"_qs));
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyPendingForKey), std::nullopt);
        QCOMPARE(tst_library_container_detail::digest(legacyPath), legacyBefore); // read, never written

        // Written for good: a new process sees the copies.
        tst_library_container_detail::resetContainer();
        // The claim is already settled, so this opening copies nothing more and the count stays at
        // three.
        QCOMPARE(Container::shared().container(u"acct"_qs).fetchProjects()->size(), 3);
    }

    // Without the copier the earlier library is not claimed half-copied: it waits for an opening that has one.
    void handOverWaitsForACopier()
    {
        const QString legacyPath = appSupportFolder() + u"/default.store";
        {
            auto legacy = std::move(*LibraryStore::open(legacyPath));
            legacy->insert(std::make_unique<MeetingProject>(u"old"_qs, SourceKind::text));
            QVERIFY(legacy->save());
        }
        // A bare reset without setLegacyRecordCopier(), so the container meets an earlier library
        // that it has no means to copy.
        Container::resetForTesting();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"earlier library waits"_qs));
        QCOMPARE(Container::shared().container(u"acct"_qs).fetchProjects()->size(), 0);
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyPendingForKey), std::optional(u"acct"_qs));
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::nullopt);

        // The hand-over is tried when a store is opened. The one for "acct" is already open, so
        // the copier has an effect only after a reset makes the account open again.
        tst_library_container_detail::resetContainer();
        QCOMPARE(Container::shared().container(u"acct"_qs).fetchProjects()->size(), 1);
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::optional(u"acct"_qs));
    }

    void failedHandOverIsRetried()
    {
        const QString legacyPath = appSupportFolder() + u"/default.store";
        // 4096 bytes of 0x01 are no readable store. The digest shows afterwards that the failed
        // opening neither repaired nor replaced the file.
        tst_library_container_detail::writeFile(legacyPath, QByteArray(4096, '\x01'));
        const QByteArray damaged = tst_library_container_detail::digest(legacyPath);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"earlier library could not be opened"_qs));
        Container::shared().container(u"acct"_qs);
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyPendingForKey), std::optional(u"acct"_qs));
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::nullopt);
        QCOMPARE(tst_library_container_detail::digest(legacyPath), damaged);

        // Once the earlier library reads, the account's next opening takes it over.
        QFile::remove(legacyPath);
        {
            // The damaged file had to be removed first, since opening a store at this path would
            // otherwise meet the same bytes again.
            auto legacy = std::move(*LibraryStore::open(legacyPath));
            legacy->insert(std::make_unique<MeetingProject>(u"old"_qs, SourceKind::text));
            QVERIFY(legacy->save());
        }
        tst_library_container_detail::resetContainer();
        QCOMPARE(Container::shared().container(u"acct"_qs).fetchProjects()->size(), 1);
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyClaimedByKey), std::optional(u"acct"_qs));
        // The retry completes the change of state: the waiting entry is gone and the claim is set,
        // so later openings have nothing left to take over.
        QCOMPARE(tst_library_container_detail::setting(Container::kLegacyPendingForKey), std::nullopt);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
PELKO_TEST(LibraryContainerTest)
#include "tst_library_container.moc"
