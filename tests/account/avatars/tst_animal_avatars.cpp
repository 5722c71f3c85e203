/*
 * Checks which animal stands for a user, how a pick made on the device and the server's record
 * settle on one, and how the account photo follows that record. Some tests call AnimalAvatarStore
 * directly; others sign in or reload through the fixture's account store and then look at what the
 * avatar stores hold. The avatar stores are shared by the whole process, so the tests rely on the
 * fixture to renew the settings, data folder and server beneath them. The fake server's request
 * counts show that an upload or download did not happen.
 */
#include "account/account_store_fixture.h"
#include "account/avatars/animal_avatar_store.h"
#include "account/avatars/avatar_store.h"
#include "support/test_registry.h"

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// The animal avatars and the account photo as the account store keeps them: the fallback rule, the per-user
// choice in the real user defaults, and its reconciliation with the fake server's account records.
class AnimalAvatarsTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    // QtTest runs init() and cleanup() around every row of a data-driven test too, so no row sees
    // what an earlier one stored.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The expected animals are written out, not calculated, so a change to the rule that would
    // give users another animal fails here. An empty id and no id at all both give the panda.
    void fallbackFollowsTheUserID_data()
    {
        QTest::addColumn<std::optional<QString>>("userID");
        QTest::addColumn<AvatarAnimal>("animal");
        QTest::newRow("user-1") << std::optional(u"user-1"_s) << AvatarAnimal::rabbitFace;
        QTest::newRow("Chinese name") << std::optional(u"张三"_s) << AvatarAnimal::bear;
        QTest::newRow("index 3") << std::optional(u"42"_s) << AvatarAnimal::panda;
        QTest::newRow("abc") << std::optional(u"abc"_s) << AvatarAnimal::bear;
        QTest::newRow("a") << std::optional(u"a"_s) << AvatarAnimal::lion;
        QTest::newRow("empty") << std::optional(QString()) << AvatarAnimal::panda;
        QTest::newRow("none") << std::optional<QString>() << AvatarAnimal::panda;
    }
    void fallbackFollowsTheUserID()
    {
        QFETCH(std::optional<QString>, userID);
        QFETCH(AvatarAnimal, animal);
        QCOMPARE(avatarAnimalFallback(userID), animal);
        QCOMPARE(AnimalAvatarStore::shared().animal(userID), animal); // nothing stored
    }

    void storedChoiceWinsWhenItIsAnAnimal()
    {
        AnimalAvatarStore &store = AnimalAvatarStore::shared();
        QVERIFY(!store.hasStored(u"user-1"_s));
        // The fallback for this id is the rabbit, so getting the fox back can only come from the
        // stored choice.
        store.setLocal(AvatarAnimal::fox, u"user-1"_s);
        QCOMPARE(store.animal(u"user-1"_s), AvatarAnimal::fox);
        QCOMPARE(AccountStoreFixture::setting(u"avatar.animal.user-1"_s), QVariant(u"fox"_s));

        // A name from a later version, or one typed wrongly: the fallback shows, but something is stored.
        for (const QString &raw : {u"dragon"_s, u"Fox"_s}) {
            // Written past the store's own setter, which takes just known animals. "Fox" shows
            // that names are matched with their case.
            Settings::standard().setString(AnimalAvatarStore::animalKey(u"user-1"_s), raw);
            QCOMPARE(store.animal(u"user-1"_s), AvatarAnimal::rabbitFace);
            QVERIFY(store.hasStored(u"user-1"_s));
            QCOMPARE(store.storedRaw(u"user-1"_s), std::optional(raw));
            // An unreadable name counts as stored but is not offered as a choice waiting for
            // upload.
            QCOMPARE(store.pendingLocal(u"user-1"_s), std::nullopt);
        }
    }

    // The server's value is recorded and the user marked synced; observers hear only of real changes, while the
    // picker's own write always tells them.
    void syncedValuesTellOnlyOfChanges()
    {
        AnimalAvatarStore &store = AnimalAvatarStore::shared();
        const QString user = u"u/1 ."_s; // appended to the keys unchanged
        QSignalSpy versions(&store, &AnimalAvatarStore::versionChanged);
        store.setLocal(AvatarAnimal::owl, user);
        QCOMPARE(store.pendingLocal(user), std::optional(AvatarAnimal::owl));
        // The same animal again still raises the count, from 1 to 2: setLocal() does not compare.
        store.setLocal(AvatarAnimal::owl, user);
        QCOMPARE(versions.count(), 2);

        // Equal to what is stored, so no signal, yet the synced mark is set and the choice stops
        // being pending.
        store.storeSynced(u"owl"_s, user);
        QCOMPARE(versions.count(), 2);
        QCOMPARE(AccountStoreFixture::setting(u"avatar.animal.synced.u/1 ."_s), QVariant(true));
        QCOMPARE(store.pendingLocal(user), std::nullopt);

        store.storeSynced(u"koala"_s, user);
        QCOMPARE(versions.count(), 3);
        QCOMPARE(store.animal(user), AvatarAnimal::koala);

        // A name this build does not know clears the stored koala, and that is a change: 3 becomes
        // 4.
        store.storeSynced(u"dragon"_s, user);
        QCOMPARE(versions.count(), 4);
        QVERIFY(!store.hasStored(user));
        QCOMPARE(store.animal(user), avatarAnimalFallback(user));

        // Nothing is stored any more, so this changes nothing and the count stays at 4. Clearing
        // through setLocal() next does signal, giving 5, and leaves the synced mark alone.
        store.storeSynced(std::nullopt, user);
        QCOMPARE(versions.count(), 4);
        store.setLocal(std::nullopt, user);
        QCOMPARE(versions.count(), 5);
        QCOMPARE(AccountStoreFixture::setting(u"avatar.animal.synced.u/1 ."_s), QVariant(true));
    }

    // What a signed-in account record does to the choice on this device. (A choice never reconciled and a record
    // without an animal uploads the choice; the account store's own tests cover that.)
    void reconciliationFollowsTheRecord_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QJsonValue>("recordAnimal");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("unsynced choice, record with an animal") << false << QJsonValue(u"fox"_s)
                                                                << std::optional(u"fox"_s);
        // For a choice already reconciled the record is the authority: no animal there, or an
        // unknown one, removes it here.
        QTest::newRow("synced choice, record without an animal") << true << QJsonValue(QJsonValue::Null)
                                                                 << std::optional<QString>();
        QTest::newRow("synced choice, unknown animal in the record") << true << QJsonValue(u"dragon"_s)
                                                                     << std::optional<QString>();
    }
    void reconciliationFollowsTheRecord()
    {
        QFETCH(bool, synced);
        QFETCH(QJsonValue, recordAnimal);
        QFETCH(std::optional<QString>, stored);
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::owl, u"U1"_s);
        // Set by hand to stand for an earlier reconciliation; setLocal() alone leaves the choice
        // pending.
        if (synced)
            Settings::standard().setBool(AnimalAvatarStore::syncedKey(u"U1"_s), true);

        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_animal"_s, recordAnimal}});
        // Gives a mistaken upload time to reach the server. Without the wait the count below could
        // be 0 merely because it was read too early.
        QTest::qWait(50);
        QCOMPARE(f.count("PUT", u"/v1/me/avatar-animal"_s), 0);
        QCOMPARE(AnimalAvatarStore::shared().storedRaw(u"U1"_s), stored);
        QCOMPARE(AccountStoreFixture::setting(AnimalAvatarStore::syncedKey(u"U1"_s)), QVariant(true));
    }

    // A reload brings the server's animal; a reload during which the user picked one leaves the pick alone.
    void reloadReconcilesUnlessAPickWasSaved()
    {
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_animal"_s, u"owl"_s}});
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, u"frog"_s}}));
        await(f.store->refreshUser());
        QCOMPARE(AnimalAvatarStore::shared().animal(u"U1"_s), AvatarAnimal::frog);

        // The delay holds back the reload's answer, so its frog arrives after the lion has been
        // picked.
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, u"frog"_s}}),
                std::chrono::milliseconds(100));
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, u"lion"_s}}));
        // A QCoro task runs as soon as it is created, so the reload is already under way when the
        // pick is made.
        QCoro::Task<> reload = f.store->refreshUser();
        AnimalAvatarStore::shared().setLocal(AvatarAnimal::lion, u"U1"_s);
        QVERIFY(await(f.store->saveAvatarAnimal(AvatarAnimal::lion)));
        // The late answer must have been handled before the comparison, or the test would pass
        // without meeting the case.
        await(std::move(reload));
        QCOMPARE(AnimalAvatarStore::shared().animal(u"U1"_s), AvatarAnimal::lion);
    }

    void everyAnimalHasItsImageAndName()
    {
        const QStringList raw = avatarAnimalRawNames();
        // A new animal means raising this number and supplying a 256 × 256 image and a display
        // name. The loop turns each list index into the enum, so the raw names must stand in the
        // enum's order.
        QCOMPARE(raw.size(), 16);
        for (int index = 0; index < raw.size(); ++index) {
            const auto animal = AvatarAnimal(index);
            QCOMPARE(toRaw(animal), raw.at(index));
            QCOMPARE(avatarAnimalFromRaw(raw.at(index)), std::optional(animal));
            const QImage image(avatarAnimalImagePath(animal));
            QVERIFY2(!image.isNull(), qPrintable(raw.at(index)));
            QCOMPARE(image.size(), QSize(256, 256));
            QVERIFY(!displayName(animal).isEmpty());
        }
        QCOMPARE(avatarAnimalImagePath(AvatarAnimal::polarBear), u":/avatars/Animal-polar_bear.png"_s);
        QCOMPARE(displayName(AvatarAnimal::polarBear), u"Polar Bear"_s);
        // Display names follow the language at the time of the call. Should a check fail before
        // English is put back, the next setUp() applies it again.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(displayName(AvatarAnimal::owl), u"猫头鹰"_s);
        AppLanguage::applyLive(AppLanguage::en);

        // The licence text has to stay in the same resource folder as the images.
        QFile license(u":/avatars/LICENSE.txt"_s);
        QVERIFY(license.open(QIODevice::ReadOnly));
        const QByteArray text = license.readAll();
        QVERIFY(text.contains("MIT License") && text.contains("Microsoft"));
    }

    // The account photo follows the record's avatar address: fetched once, kept on the next ordinary reload,
    // removed when the address goes.
    void reloadsKeepThePhotoInStep()
    {
        // Signed in without a photo address, so the first download can come only from the reload
        // below.
        f.signIn(u"tok-1"_s, u"U1"_s);
        f.server->route("GET", u"/v1/me/avatar"_s,
                        FakeResponse::text(200, pngPhoto(600, 300), "image/png"));
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"avatar_url"_s, u"/v1/me/avatar"_s}}));
        QSignalSpy versions(&AvatarStore::shared(), &AvatarStore::versionChanged);

        await(f.store->refreshUser());
        QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 1);
        // The longer side is brought down to 320 and the shape kept: 600 × 300 becomes 320 × 160.
        QCOMPARE(AvatarStore::shared().image(u"U1"_s)->size(), QSize(320, 160));
        QCOMPARE(versions.count(), 1);

        // The record is unchanged, so there is no second download and no signal.
        await(f.store->refreshUser());
        QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 1);
        QCOMPARE(versions.count(), 1);

        // This record has no address: the photo leaves both memory and disk, observers hear of it
        // once, and the server is not asked for the picture.
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s));
        await(f.store->refreshUser());
        QVERIFY(!AvatarStore::shared().image(u"U1"_s));
        QVERIFY(!QFile::exists(AvatarStore::fileURL(u"U1"_s)));
        QCOMPARE(versions.count(), 2);
        QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 1);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file.
PELKO_TEST(AnimalAvatarsTest)
#include "tst_animal_avatars.moc"
