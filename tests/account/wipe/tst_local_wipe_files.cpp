/*
 * Exercises the part of the local wipe that deletes files, against real folders and real stores in
 * a throw-away home. A case fills the home, describes one user's content in a LocalWipe::Plan,
 * runs removeAccountFiles or removeRecordings and compares the returned Report with what is left
 * on disk. A Report tells two outcomes apart: failed names what could not be removed, kept holds
 * the recordings left alone because another store lists them. Order matters in the set-up: stores,
 * folders and links have to exist before the removal runs, since it decides by what it finds on
 * disk.
 */
#include "account/wipe/local_wipe_files.h"
#include "local_wipe_home.h"
#include "review/practice_vault.h"
#include "sync/audio_hold.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTest>
#include <QUuid>
#include <chrono>
#include <future>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_local_wipe_files_detail {

// Random bytes large enough to spill over several database pages, with `inside` in the middle.
QByteArray blobAround(const QByteArray &inside)
{
    // The size is left uninitialized because the loop below writes each byte before anything reads
    // it.
    QByteArray bytes(40000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failed search can be repeated exactly.
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    // Overwrites as many bytes as it puts in, so the blob stays 40000 bytes long. A 16-byte id
    // covers offsets 20001 to 20016, an odd start that no search stepping by aligned words would
    // hit.
    bytes.replace(20001, inside.size(), inside);
    return bytes;
}

// Makes a symbolic link; the arguments follow symlink(), with the target first. The target need
// not exist, which the dangling link case uses, but the folder of the new link must. A failed
// QVERIFY returns from this helper alone, so the calling test records the failure and still goes
// on.
void link(const QString &target, const QString &at)
{
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0);
}

// Gives an existing file a second name. Both names then share one device and inode, which is how
// the wipe recognises copies of a recording under Documents. The target must already exist and lie
// on the same file system.
void hardLink(const QString &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).path());
    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0);
}

} // namespace tst_local_wipe_files_detail

class LocalWipeFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeChildRefusesNamesAndFoldersThatLeaveTheRoot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // relative to the root; "@" names a folder outside it
        QTest::addColumn<bool>("safe");
        // In the two accepted rows the child is simply root, folder and name joined. Three dots
        // are an ordinary file name; just "." and ".." have a meaning to the file system.
        QTest::newRow("plain") << u"a.pdf"_s << u"Sources"_s << true;
        QTest::newRow("only dots beyond two") << u"..."_s << u"Sources"_s << true;
        QTest::newRow("separator") << u"a/b"_s << u"Sources"_s << false;
        QTest::newRow("parent") << u".."_s << u"Sources"_s << false;
        QTest::newRow("self") << u"."_s << u"Sources"_s << false;
        QTest::newRow("empty") << QString() << u"Sources"_s << false;
        // The literal operator receives the length, so this string really has three characters
        // with a NUL in the middle. Passed to a C call it would end after "a" and name a different
        // file.
        QTest::newRow("NUL") << u"a\0b"_s << u"Sources"_s << false;
        // Starts below the root by its text alone: the two ".." steps undo Sources and then the
        // root itself, ending in a sibling of the data folder.
        QTest::newRow("folder climbs out") << u"a.pdf"_s << u"Sources/../../elsewhere"_s << false;
        QTest::newRow("folder outside") << u"a.pdf"_s << u"@"_s << false;
        // The next two rows cover a link as the folder itself and a link as a step on the way to
        // it. Checking just the last part of the path would let Linked/inner through, although it
        // lies outside the root.
        QTest::newRow("folder is a link") << u"a.pdf"_s << u"Linked"_s << false;
        QTest::newRow("link between root and folder") << u"a.pdf"_s << u"Linked/inner"_s << false;
    }
    void safeChildRefusesNamesAndFoldersThatLeaveTheRoot()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, safe);
        WipeHome home;
        const QString root = home.roots.support;
        const QString outside = QDir::homePath() + u"/elsewhere"_s;
        QDir().mkpath(outside + u"/inner"_s);
        QDir().mkpath(root + u"/Sources"_s);
        // symlink() fails when the name is already taken, so the link is made once and a data row
        // that finds it there uses it as it is.
        if (!QFileInfo::exists(root + u"/Linked"_s))
            tst_local_wipe_files_detail::link(outside, root + u"/Linked"_s);
        const QString path = folder == u"@"_s ? outside : root + u'/' + folder;
        const std::optional<QString> child = LocalWipe::safeChild(name, path, root);
        QCOMPARE(child.has_value(), safe);
        // Both accepted rows use the Sources folder, so the expected path can be spelled out here.
        // For refused rows there is no value to dereference.
        if (safe)
            QCOMPARE(*child, root + u"/Sources/"_s + name);
    }

    // The counterpart of the refused links above: a link counts against an item when it lies below
    // the root, not when the root itself is reached through one. Otherwise nothing could be
    // removed in a home that is mounted or linked elsewhere.
    void aLinkAboveTheRootDoesNotHinder()
    {
        WipeHome home;
        // The whole data folder reached through a link, as a home on another disk would be.
        const QString real = QDir::homePath() + u"/real-data"_s;
        QDir().mkpath(real + u"/Sources"_s);
        WipeHome::write(real + u"/Sources/Week 1.pdf"_s);
        tst_local_wipe_files_detail::link(real, QDir::homePath() + u"/data-link"_s);
        const QString root = QDir::homePath() + u"/data-link"_s;
        LocalWipe::Report report;
        // Name, folder and root are all given through the link, while the check below looks at the
        // real path, which proves the file itself is gone.
        LocalWipe::removeItem(u"Week 1.pdf"_s, root + u"/Sources"_s, root, report);
        QVERIFY(report.failed.isEmpty());
        QVERIFY(!QFileInfo::exists(real + u"/Sources/Week 1.pdf"_s));
    }

    // Removal must stop at a link and take the link itself. Following "escape" while clearing
    // folder A would delete precious.txt, which lies outside the data folder.
    void removeItemTakesLinksNotTheirTargets()
    {
        WipeHome home;
        const QString root = home.roots.support;
        const QString outside = QDir::homePath() + u"/keep"_s;
        WipeHome::write(outside + u"/precious.txt"_s);
        // A recording folder that holds a link to a folder outside, and one that is itself a dangling link.
        WipeHome::write(root + u"/Recordings/A/audio.caf"_s);
        tst_local_wipe_files_detail::link(outside, root + u"/Recordings/A/escape"_s);
        tst_local_wipe_files_detail::link(u"/nowhere/at/all"_s, root + u"/Recordings/B"_s);
        LocalWipe::Report report;
        LocalWipe::removeItem(u"A"_s, root + u"/Recordings"_s, root, report);
        LocalWipe::removeItem(u"B"_s, root + u"/Recordings"_s, root, report);
        // An item that is not there, or whose whole folder is missing, counts as removed. This
        // lets a wipe that was cut short run again without reporting what the first run already
        // took.
        LocalWipe::removeItem(u"missing"_s, root + u"/Recordings"_s, root, report);
        LocalWipe::removeItem(u"x"_s, root + u"/NoSuchFolder"_s, root, report);
        QVERIFY(report.failed.isEmpty());
        QVERIFY(!WipeHome::exists(root + u"/Recordings/A"_s));
        // QFileInfo::exists follows links and would answer false for the dangling link B even
        // before its removal, so this check goes through LocalWipe::itemExists.
        QVERIFY(!WipeHome::exists(root + u"/Recordings/B"_s));
        QVERIFY(QFileInfo::exists(outside + u"/precious.txt"_s));
    }

    // Each kind of file gets a neighbour that differs in the user or in the suffix, so a pattern
    // that matches too much shows up as well as one that misses something.
    void accountFilesGoAndOthersStay()
    {
        WipeHome home;
        const QString user = u"user/1"_s; // "/" becomes "_" in review names and is dropped from the folder name
        const QUuid set = QUuid::createUuid();
        WipeHome::addProjects(user, {{}});
        LibraryContainer::shared().retire(user);
        // The folder and the avatar use the id with "/" dropped, user1, while the review and
        // rounds files use user_1. The removal has to apply the right form to each kind.
        const QString account = home.support(u"Accounts/user1"_s);
        WipeHome::write(account + u"/sync-state.json"_s, "{}");
        for (const QString &name : {u"default.store"_s, u"default.store-wal"_s, u".default_SUPPORT"_s})
            WipeHome::write(home.support(name));
        // A file set aside as unreadable may carry a number after the word. The digits in
        // "-1700000000000" match and go; "-x" in the kept list is not a number, so that file
        // stays.
        const QStringList reviewGone{u"review-user_1.json"_s, u"review-user_1.unreadable.json"_s,
                                     u"review-user_1.unreadable-1700000000000.json"_s,
                                     u"review-user_1.unreadable-1700000000001.json"_s, u"rounds-user_1.json"_s};
        const QStringList reviewKept{u"review-user_2.json"_s, u"review-user_1.unreadable-x.json"_s,
                                     u"rounds-user_2.json"_s};
        for (const QString &name : reviewGone + reviewKept)
            WipeHome::write(home.support(u"Review/"_s + name));
        const QString practice = home.support(u"Practice"_s);
        const QString vaultFile = PracticeVault::fileName(user);
        // Cuts the last four characters, the length of ".bin", to build the set-aside name from
        // the vault's own file name.
        const QString setAside = vaultFile.chopped(4) + u".unreadable-5.bin"_s;
        const QString otherVault = PracticeVault::fileName(u"user2"_s);
        for (const QString &name : QStringList{vaultFile, setAside, otherVault, LocalWipe::idText(set) + u".bin"_s})
            WipeHome::write(practice + u'/' + name);
        WipeHome::write(home.support(u"Avatars/avatar-user1.jpg"_s));
        WipeHome::write(home.support(u"Avatars/avatar-user2.jpg"_s));

        LocalWipe::Plan plan;
        plan.userID = user;
        // Practice files named after a set carry no user, so they can be found just through the
        // ids listed in the plan.
        plan.practice = {set};
        // Without this claim the earlier single store belongs to someone else, and its files would
        // have to stay.
        plan.ownsLegacy = true;
        const LocalWipe::Report report = LocalWipe::removeAccountFiles(plan, home.roots);
        QCOMPARE(report, LocalWipe::Report());
        QVERIFY(!WipeHome::exists(account));
        for (const QString &name : {u"default.store"_s, u"default.store-wal"_s, u".default_SUPPORT"_s})
            QVERIFY2(!WipeHome::exists(home.support(name)), qPrintable(name));
        for (const QString &name : reviewGone)
            QVERIFY2(!WipeHome::exists(home.support(u"Review/"_s + name)), qPrintable(name));
        for (const QString &name : reviewKept)
            QVERIFY2(WipeHome::exists(home.support(u"Review/"_s + name)), qPrintable(name));
        // Comparing the whole listing proves two things at once: the vault, its set-aside copy and
        // the set's file are gone, and the other user's vault is still there.
        QCOMPARE(QDir(practice).entryList(QDir::Files), QStringList{otherVault});
        QCOMPARE(QDir(home.support(u"Avatars"_s)).entryList(QDir::Files), QStringList{u"avatar-user2.jpg"_s});
    }

    // Dots are dropped when an id becomes a folder name, so "..." leaves nothing. An empty name
    // would point at the Accounts folder that holds all users, so the removal refuses and reports
    // "Accounts" as failed.
    void anIdWithoutSafeCharactersRemovesNothing()
    {
        WipeHome home;
        WipeHome::write(home.support(u"Review/review-...json"_s));
        LocalWipe::Plan plan;
        plan.userID = u"..."_s;
        QCOMPARE(LocalWipe::removeAccountFiles(plan, home.roots).failed, QStringList{u"Accounts"_s});
        QVERIFY(WipeHome::exists(home.support(u"Review/review-...json"_s)));
    }

    // A recording or source stays as long as another store mentions it. The case covers the ways
    // such a mention can look: an id as text in a row, an id as raw bytes within a blob, an id in
    // the earlier single store, and a stored file name.
    void sharedRecordingsAndSourcesStay()
    {
        WipeHome home;
        const QUuid shared = QUuid::createUuid(); // listed by both accounts: as text in the other store
        const QUuid inBlob = QUuid::createUuid(); // its raw bytes inside another account's large blob
        const QUuid own = QUuid::createUuid();
        const QUuid legacyOnly = QUuid::createUuid();
        WipeHome::addProjects(u"me"_s, {{shared}, {own, u"Week 1.pdf"_s}, {inBlob, u"shared.pdf"_s}});
        WipeHome::addProjects(u"other"_s, {{shared, u"shared.pdf"_s},
                                           {QUuid::createUuid(), std::nullopt,
                                            tst_local_wipe_files_detail::blobAround(inBlob.toRfc4122())}});
        {
            // The earlier single store, not claimed by this user: what it lists stays too.
            auto legacy = std::move(*LibraryStore::open(home.support(u"default.store"_s)));
            auto project = std::make_unique<MeetingProject>(u"Old"_s, SourceKind::audio);
            project->setId(legacyOnly);
            legacy->insert(std::move(project));
            QVERIFY(legacy->save());
        }
        for (const QUuid &id : {shared, inBlob, own, legacyOnly})
            home.addRecordingFolders(id);
        for (const QString &name : {u"Week 1.pdf"_s, u"shared.pdf"_s, u"unrelated.pdf"_s})
            WipeHome::write(home.support(u"Sources/"_s + name));
        WipeHome::write(home.support(u"outside.txt"_s));
        // Documents: a hard link to the removed recording's audio goes, a look-alike stays; the user's own
        // Documents folder is never touched, even where it holds a hard link to the same audio.
        const QString ownAudio = home.support(u"Recordings/"_s + LocalWipe::idText(own) + u"/audio.caf"_s);
        tst_local_wipe_files_detail::hardLink(ownAudio, home.roots.documents + u"/Recordings/Lecture.caf"_s);
        // Has the same name and the same content as the removed audio but an inode of its own, so
        // a match by name, size or bytes would wrongly take it.
        WipeHome::write(home.roots.documents + u"/Recordings/audio.caf"_s, "caf");
        tst_local_wipe_files_detail::hardLink(ownAudio, QDir::homePath() + u"/Documents/Recordings/Lecture.caf"_s);

        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.recordings = {shared, inBlob, own, legacyOnly};
        // The last two entries are not plain file names. They must be refused before a path is
        // built from them and come back in failed, while outside.txt shows that nothing beyond
        // Sources was touched.
        plan.stored = {u"Week 1.pdf"_s, u"shared.pdf"_s, u"a/b"_s, u".."_s};
        const LocalWipe::Report report = LocalWipe::removeRecordings(plan, home.roots);
        // Just recordings are listed in kept. The source shared.pdf stays as well, yet appears in
        // neither kept nor failed.
        QCOMPARE(report.kept, (QSet<QUuid>{shared, inBlob, legacyOnly}));
        QStringList failed = report.failed;
        // The stored names are held in a set, which has no fixed order, so the failures are sorted
        // before the comparison.
        failed.sort();
        QCOMPARE(failed, (QStringList{u".."_s, u"a/b"_s}));
        for (const QUuid &id : {shared, inBlob, legacyOnly})
            QVERIFY(home.hasRecordingFolders(id));
        QVERIFY(home.hasNoRecordingFolder(own));
        QVERIFY(!WipeHome::exists(home.support(u"Sources/Week 1.pdf"_s)));
        QVERIFY(WipeHome::exists(home.support(u"Sources/shared.pdf"_s)));
        QVERIFY(WipeHome::exists(home.support(u"Sources/unrelated.pdf"_s)));
        QVERIFY(WipeHome::exists(home.support(u"outside.txt"_s)));
        // This name shared its inode with the removed recording. Deleting one name of a
        // hard-linked file leaves the data reachable under the others, so the copy has to be
        // removed by itself.
        QVERIFY(!WipeHome::exists(home.roots.documents + u"/Recordings/Lecture.caf"_s));
        QVERIFY(WipeHome::exists(home.roots.documents + u"/Recordings/audio.caf"_s));
        QVERIFY(WipeHome::exists(QDir::homePath() + u"/Documents/Recordings/Lecture.caf"_s));
    }

    void theStoreWritesIdsAsUpperCaseText()
    {
        // The search for shared recordings relies on this form of the id in the store's rows.
        WipeHome home;
        const QUuid id = QUuid::createUuid();
        WipeHome::addProjects(u"other"_s, {{id}});
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        // The result can be empty when a store cannot be read, so it is checked before use. The
        // plan's own user is left out of the search; here the one store on disk belongs to
        // "other".
        const auto buffers = LocalWipe::otherStoreContents(plan, home.roots);
        QVERIFY(buffers);
        const QByteArray text = LocalWipe::idText(id).toLatin1();
        QVERIFY(std::any_of(buffers->cbegin(), buffers->cend(),
                            [&text](const LocalWipe::StoreBuffer &b) { return b.bytes().indexOf(text) >= 0; }));
        // The second id is fresh and in no store, so the result shows that ids not found are left
        // out rather than returned as given.
        QCOMPARE(LocalWipe::idsFoundIn({id, QUuid::createUuid()}, *buffers), QSet<QUuid>{id});
    }

    // With no other account there is nobody to share with, so the search for shared content has
    // nothing to hold back.
    void withoutOtherStoresEverySourceGoes()
    {
        WipeHome home;
        WipeHome::write(home.support(u"Sources/one.pdf"_s));
        // This id is in no plan. It goes because its folder name is a valid id; "not-an-id" below
        // is not one and is therefore left alone.
        WipeHome::write(home.support(u"PendingDeletion/"_s + LocalWipe::idText(QUuid::createUuid()) + u"/a.caf"_s));
        WipeHome::write(home.support(u"PendingDeletion/not-an-id/a.caf"_s));
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.stored = {u"one.pdf"_s};
        plan.onlyAccount = true;
        QCOMPARE(LocalWipe::removeRecordings(plan, home.roots), LocalWipe::Report());
        QVERIFY(!WipeHome::exists(home.support(u"Sources/one.pdf"_s)));
        // The held audio of a deletion nobody listed goes when no other account is here; other names stay.
        QCOMPARE(QDir(home.support(u"PendingDeletion"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"not-an-id"_s});
    }

    void aBinSweepUnderWayIsWaitedFor()
    {
        // A bin sweep holds the audio hold's lock for its whole run and may put a restored recording's audio back
        // before it lets go: the wipe removes that audio only once the sweep is done, so none of it comes back.
        WipeHome home;
        const QUuid id = QUuid::createUuid();
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.recordings = {id};
        // Declared after the plan and the home, which the thread uses by reference. If a check
        // fails early, the future of std::async waits for its thread when destroyed, and it is
        // destroyed before either of them.
        std::future<LocalWipe::Report> wipe;
        {
            // The lock lasts to the end of this block. It must be released before wipe.get()
            // below, or the test would wait for a wipe that is itself waiting for the lock.
            const QMutexLocker sweep(&AudioHold::lock());
            // The async policy forces a thread of its own. A deferred call would not begin until
            // get(), and the wait below would then prove nothing.
            wipe = std::async(std::launch::async, [&plan, &home] { return LocalWipe::removeRecordings(plan, home.roots); });
            // A wait of zero seconds asks for the state without blocking.
            const auto wipeEnded = [&wipe] { return wipe.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
            // Passes when the wipe has still not ended after 300 ms. The folders are added after
            // that with the lock still held, so a wipe that had looked too early would leave them
            // behind.
            QVERIFY2(!QTest::qWaitFor(wipeEnded, 300), "the wipe went on while a sweep held the audio");
            // The sweep ends by moving the restored recording's audio back into place.
            home.addRecordingFolders(id);
        }
        QCOMPARE(wipe.get(), LocalWipe::Report());
        QVERIFY(!WipeHome::exists(home.support(u"Recordings/"_s + LocalWipe::idText(id))));
        QVERIFY(!WipeHome::exists(home.support(u"PendingDeletion/"_s + LocalWipe::idText(id))));
    }

    // When Sources is itself a link, its files lie outside the root although their names are
    // harmless. Each listed source is reported as failed and both files stay where they are.
    void linkedSourcesFolderRemovesNothing()
    {
        WipeHome home;
        const QString elsewhere = QDir::homePath() + u"/papers"_s;
        WipeHome::write(elsewhere + u"/one.pdf"_s);
        WipeHome::write(elsewhere + u"/two.pdf"_s);
        // symlink() does not create parent folders, so the data folder is made first.
        QDir().mkpath(home.roots.support);
        tst_local_wipe_files_detail::link(elsewhere, home.support(u"Sources"_s));
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.stored = {u"one.pdf"_s, u"two.pdf"_s};
        QStringList failed = LocalWipe::removeRecordings(plan, home.roots).failed;
        failed.sort();
        QCOMPARE(failed, (QStringList{u"one.pdf"_s, u"two.pdf"_s}));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files).size(), 2);
    }

    // If another account's store cannot be read, nobody can tell which recordings it shares, so
    // the removal keeps them all. The same holds for sources, as one.pdf shows.
    void anUnreadableOtherStoreKeepsEveryRecording()
    {
        WipeHome home;
        const QUuid id = QUuid::createUuid();
        home.addRecordingFolders(id);
        WipeHome::write(home.support(u"Sources/one.pdf"_s));
        QDir().mkpath(home.support(u"Accounts/other/Pelko.store"_s)); // a folder where a store file should be
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.recordings = {id};
        plan.stored = {u"one.pdf"_s};
        // One entry stands for the whole refusal; neither the id nor the source gets an entry of
        // its own.
        QCOMPARE(LocalWipe::removeRecordings(plan, home.roots).failed, QStringList{u"Recordings"_s});
        QVERIFY(home.hasRecordingFolders(id));
        QVERIFY(WipeHome::exists(home.support(u"Sources/one.pdf"_s)));
    }

    void fileNumbersPairDeviceAndInode()
    {
        WipeHome home;
        const QString a = home.support(u"a"_s);
        WipeHome::write(a);
        tst_local_wipe_files_detail::hardLink(a, home.support(u"b"_s));
        QCOMPARE(LocalWipe::fileNumber(a), LocalWipe::fileNumber(home.support(u"b"_s)));
        QVERIFY(!LocalWipe::fileNumber(home.roots.support)); // folders have none
        // An inode number is unique within one device. The same 42 on devices 1 and 2 means two
        // different files, so matching by inode alone could delete a stranger's file.
        const LocalWipe::FileNumber here{1, 42};
        const LocalWipe::FileNumber there{2, 42};
        QVERIFY(!(here == there));
        // A set lookup uses the hash first and then equality, so this covers the pair as the key
        // it serves as.
        QVERIFY(!QSet<LocalWipe::FileNumber>{here}.contains(there));
    }

    // Two ids can reduce to one folder name. The folder then belongs to the id that made it, and
    // wiping the other id must leave the folder and the recordings listed there alone.
    void aSharedFolderOwnedByAnotherIdStays()
    {
        WipeHome home;
        const QUuid id = QUuid::createUuid();
        // "u1" made the folder first; "u.1" reduces to the same name and so shares its store.
        WipeHome::addProjects(u"u1"_s, {{id}});
        LibraryContainer::shared().container(u"u.1"_s);
        WipeHome::write(home.support(u"Accounts/u1/sync-state.json"_s), "{}");
        home.addRecordingFolders(id);
        LocalWipe::Plan plan;
        plan.userID = u"u.1"_s;
        plan.recordings = {id};
        // A folder owned by somebody else is not a failure: the report is empty, so such a wipe
        // can count as finished.
        QCOMPARE(LocalWipe::removeAccountFiles(plan, home.roots), LocalWipe::Report());
        const LocalWipe::Report recordings = LocalWipe::removeRecordings(plan, home.roots);
        QVERIFY(recordings.failed.isEmpty());
        // The store in the shared folder counts as another account's store here, which is why the
        // recording it lists is kept.
        QCOMPARE(recordings.kept, QSet<QUuid>{id});
        QVERIFY(WipeHome::exists(home.support(u"Accounts/u1/Pelko.store"_s)));
        QVERIFY(WipeHome::exists(home.support(u"Accounts/u1/sync-state.json"_s)));
        QVERIFY(home.hasRecordingFolders(id));
        QFile marker(home.support(u"Accounts/u1/owner"_s));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // The marker holds the id as given, not the reduced name, which would be "u1" for both
        // users. Opening the store as "u.1" has not rewritten it.
        QCOMPARE(marker.readAll(), QByteArray("u1"));
    }

    void itemsInAReadOnlyFolderAreCounted()
    {
        // Root may write despite the mode bits, so the removal would succeed and the expected
        // failures would not appear.
        if (!WipeHome::permissionsHold())
            QSKIP("this user may write into read-only folders");
        WipeHome home;
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        home.addRecordingFolders(first);
        home.addRecordingFolders(second);
        // Mode 0555 on this folder forbids removing entries from it. The folders inside keep their
        // own mode, so their contents can still be deleted, but not the folders themselves.
        const QByteArray recordings = QFile::encodeName(home.support(u"Recordings"_s));
        ::chmod(recordings.constData(), 0555);
        LocalWipe::Plan plan;
        plan.userID = u"me"_s;
        plan.recordings = {first, second};
        // The result is stored and the mode put back before any check, because a failing QCOMPARE
        // returns at once and would leave the folder read-only.
        QStringList failed = LocalWipe::removeRecordings(plan, home.roots).failed;
        ::chmod(recordings.constData(), 0755);
        failed.sort();
        // One entry for each recording, with the parent folder in front. CloudAudio and
        // PendingDeletion stayed writable, so they add none.
        QStringList expected{u"Recordings/"_s + LocalWipe::idText(first), u"Recordings/"_s + LocalWipe::idText(second)};
        expected.sort();
        QCOMPARE(failed, expected);
        // The same plan can be run again: what is already gone is no error, and the folders that
        // were blocked now go.
        QVERIFY(LocalWipe::removeRecordings(plan, home.roots).failed.isEmpty());
        QVERIFY(home.hasNoRecordingFolder(first));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
PELKO_TEST(LocalWipeFilesTest)
#include "tst_local_wipe_files.moc"
