/*
 * Drives the account store against a fake HTTP server and checks what the store reports, what key
 * storage holds and which requests arrived. A test usually sets the replies first, then starts a
 * coroutine and runs it to its end with await. The fixture f is set up and torn down around each
 * test and data row. The later classes put the desktop's Secret Service in as key storage, and one
 * of them starts this same program as a child process with its session bus gone, to run the last
 * class there.
 */
#include "account/account_store.h"
#include "account/local_wipe.h"
#include "account/terms_acknowledgement.h"
#include "core/internet_date.h"
#include "account_store_fixture.h"
#include "platform/secret_service_key_storage.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/file_search.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_store_detail {

// Null when the storage in use is not the in-memory one, as after the Secret Service classes set
// theirs, so it belongs in tests that keep the fixture's storage.
std::shared_ptr<InMemoryKeyStorage> keyStorage()
{
    return std::dynamic_pointer_cast<InMemoryKeyStorage>(KeychainStore::storage());
}

// The desktop's Secret Service answers (a throw-away gnome-keyring under the test runner).
bool secretServiceAnswers()
{
    // The probed item need not exist: itemNotFound is an answer too, and failure alone counts as
    // no service.
    return SecretServiceKeyStorage().copyMatching(KeyStorage::Location::login, KeychainStore::service(),
                                                  u"account.probe"_s)
               .status
           != KeyStorage::Status::failure;
}

// An empty object stands for nothing stored as well as for text that is not a JSON object.
QJsonObject storedSessionJson()
{
    const auto text = KeychainStore::read(KeychainStore::Key::accountSession);
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

} // namespace tst_account_store_detail

// The store's session: the e-mail sign-in, what key storage keeps, the refresh and the local sign-out.
class AccountStoreSessionTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Digits are counted after spaces and dashes are taken out: 12 34-56 becomes 123456 and
    // passes, while five or seven digits are refused.
    void verifyEmailCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: invalidCode and no request
        QTest::newRow("spaces and dashes") << u"12 34-56"_s << u"123456"_s;
        // Full-width digits count as digits and go to the server as typed, not turned into ASCII.
        QTest::newRow("full-width digits") << u"１２３４５６"_s << u"１２３４５６"_s;
        QTest::newRow("five digits") << u"12345"_s << QString();
        QTest::newRow("seven digits") << u"1234567"_s << QString();
    }
    void verifyEmailCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // The reply is set for the refused codes too, so an accidental request would succeed and
        // show up in the checks below.
        f.reply("POST", u"/v1/auth/email/verify"_s, 200, sessionJson(u"tok-new"_s, userJson(u"U7"_s)));
        const AccountDone done = await(f.store->verifyEmailCode(u" Ann@Example.COM "_s, typed));
        if (sent.isEmpty()) {
            QCOMPARE(done, AccountDone(std::unexpected(AccountError(AccountError::invalidCode))));
            QCOMPARE(f.server->requests().size(), 0);
            QVERIFY(!f.store->isSignedIn());
            return;
        }
        QVERIFY(done);
        const QJsonObject body = f.server->requests().first().json().toObject();
        QCOMPARE(body.value(u"code"_s).toString(), sent);
        QCOMPARE(body.value(u"email"_s).toString(), u"ann@example.com"_s);
        QCOMPARE(f.store->user()->id, u"U7"_s);
        // storedToken() is static and does not go through f.store, so this shows that the session
        // was saved as well.
        QCOMPARE(AccountSession::storedToken(), std::optional(u"tok-new"_s));
    }

    void startEmailSignIn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: invalidEmail and no request
        QTest::newRow("spaces and capitals") << u" A@B.CO "_s << u"a@b.co"_s;
        QTest::newRow("one-letter top level") << u"a@b.c"_s << QString();
    }
    void startEmailSignIn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        f.reply("POST", u"/v1/auth/email/start"_s, 200, QJsonObject{});
        const AccountDone done = await(f.store->startEmailSignIn(typed));
        if (sent.isEmpty()) {
            QCOMPARE(done, AccountDone(std::unexpected(AccountError(AccountError::invalidEmail))));
            QCOMPARE(f.server->requests().size(), 0);
            return;
        }
        QVERIFY(done);
        QCOMPARE(f.server->requests().first().json().toObject().value(u"email"_s).toString(), sent);
    }

    // A stored item that is no session starts the store signed out and stays where it is.
    void undecodableItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("not JSON") << u"{oops"_s;
        QTest::newRow("user without providers") << uR"({"session_token":"tok-1","user":{"id":"U1"}})"_s;
        QTest::newRow("expiry no date") << uR"({"session_token":"t","user":{"id":"U1","providers":[]},"expires_at":"soon"})"_s;
    }
    void undecodableItem()
    {
        QFETCH(QString, item);
        QVERIFY(KeychainStore::save(item, KeychainStore::Key::accountSession));
        // A store loads the session when it is built, so the item is saved first and a new store
        // made; f.store already existed by then.
        AccountStore store(f.server->baseUrl());
        QVERIFY(!store.isSignedIn());
        QVERIFY(!store.session());
        QCOMPARE(KeychainStore::read(KeychainStore::Key::accountSession), std::optional(item));
        // With no session there is no token to send, so the refresh ends without a request.
        await(store.refreshUser());
        QCOMPARE(f.server->requests().size(), 0);
    }

    // The user is taken from the stored session even when its token is empty, but storedToken()
    // answers nullopt, so a caller that needs a token sees none.
    void emptyTokenShowsTheUserButGivesNoToken()
    {
        QVERIFY(KeychainStore::save(QString::fromUtf8(QJsonDocument(sessionJson(QString(), userJson(u"U1"_s))).toJson()),
                                    KeychainStore::Key::accountSession));
        AccountStore store(f.server->baseUrl());
        QCOMPARE(store.user()->id, u"U1"_s);
        QCOMPARE(AccountSession::storedToken(), std::nullopt);
        QCOMPARE(AccountSession::storedUserID(), std::optional(u"U1"_s));
    }

    // Counting calls catches more than comparing the stored item would: writing the same content
    // again would show too.
    void saveSessionWhileSignedOutWritesNothing()
    {
        const int calls = tst_account_store_detail::keyStorage()->callCount();
        f.store->saveSession();
        QCOMPARE(tst_account_store_detail::keyStorage()->callCount(), calls);
    }

    void signOutDeletesTheItemAndKeepsTheFlags()
    {
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"terms"_s, QJsonObject{{u"version"_s, u"2026-01-01"_s}}}});
        QVERIFY(TermsUpdatePrompt::shared().needed());
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s));
        await(f.store->refreshUser());
        const auto refreshed = f.store->lastRefreshed();
        QVERIFY(refreshed);
        f.store->setGoogleAvailable(true);
        // Made after the sign-in and the refresh, so the single signal counted is the one from
        // signOut().
        QSignalSpy userChanges(f.store.get(), &AccountStore::userChanged);

        f.store->signOut();
        QCOMPARE(userChanges.size(), 1);
        QVERIFY(!f.store->isSignedIn() && !f.store->session());
        QCOMPARE(KeychainStore::read(KeychainStore::Key::accountSession), std::nullopt);
        QCOMPARE(AccountSession::storedToken(), std::nullopt);
        // Google availability and the time of the last refresh are not part of the session and
        // outlive it.
        QVERIFY(f.store->googleAvailable());
        QCOMPARE(f.store->lastRefreshed(), refreshed);
        QVERIFY(!TermsUpdatePrompt::shared().needed());
    }

    // A refresh that fails without ending the session, or whose user does not read, leaves everything as it was.
    void refreshFailureChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("rate limited") << 429 << QByteArray("{}");
        // The status is 200 and the body is JSON, but the id is a number, so the strict user
        // decoder refuses it.
        QTest::newRow("user does not decode") << 200 << QByteArray(R"({"id":5,"providers":[]})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }
    // A failed refresh is silent: the user and the stored item stay, no refresh time is set and no
    // dialog opens.
    void refreshFailureChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        f.signIn();
        const QJsonObject before = tst_account_store_detail::storedSessionJson();
        f.server->route("GET", u"/v1/me"_s, FakeResponse::text(status, body, "application/json"));
        await(f.store->refreshUser());
        QCOMPARE(f.store->user()->id, u"U1"_s);
        QCOMPARE(f.store->lastRefreshed(), std::nullopt);
        QCOMPARE(tst_account_store_detail::storedSessionJson(), before);
        QVERIFY(!DialogCenter::shared().current());
    }

    // The expiry is rewritten only when the new one is more than a day away from the stored one.
    void refreshExpiry_data()
    {
        QTest::addColumn<double>("storedDays"); // from now
        QTest::addColumn<QJsonValue>("serverExpiry");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("expectedDays");
        // Without a server expiry the candidate is 30 days from now. From 29 days that is one day
        // away, which is not more than a day, so nothing is written.
        QTest::newRow("29 days, no server expiry") << 29.0 << QJsonValue() << false << 29.0;
        // 28 days against 30 is two days away, so the new expiry is stored.
        QTest::newRow("28 days, no server expiry") << 28.0 << QJsonValue() << true << 30.0;
        QTest::newRow("29 days, expiry not a date") << 29.0 << QJsonValue(u"soon"_s) << false << 29.0;
        // The clock stands 1000 s after the start of 2001, at 00:16:40, so this text is exactly 10
        // days later. That is 19 days from the stored 29, and a server expiry may bring the end
        // nearer.
        QTest::newRow("server expiry 10 days") << 29.0 << QJsonValue(u"2001-01-11T00:16:40Z"_s) << true << 10.0;
    }
    void refreshExpiry()
    {
        QFETCH(double, storedDays);
        QFETCH(QJsonValue, serverExpiry);
        QFETCH(bool, saved);
        QFETCH(double, expectedDays);
        const Date now = Date::fromReferenceSeconds(1000);
        f.clock->setWallTime(now);
        const QString expiry = internetDateTimeText(now.addingTimeInterval(storedDays * 86400));
        f.store->adoptSession(makeSession(u"tok-1"_s, userJson(u"U1"_s), {{u"expires_at"_s, expiry}}));
        // Lets events posted by the adoption run now, so that storage calls they make are not
        // counted against the refresh.
        QCoreApplication::processEvents();
        QJsonObject me = userJson(u"U1"_s);
        if (serverExpiry.isString())
            me.insert(u"session_expires_at"_s, serverExpiry);
        f.reply("GET", u"/v1/me"_s, 200, me);
        const int calls = tst_account_store_detail::keyStorage()->callCount();
        QSignalSpy userChanges(f.store.get(), &AccountStore::userChanged);

        await(f.store->refreshUser());
        QCOMPARE(f.store->lastRefreshed(), std::optional(now));
        // The reply brings the user already held, and a new expiry alone sends no userChanged.
        QCOMPARE(userChanges.size(), 0);
        // In the rows that save nothing, the refresh must make no storage call at all, not even to
        // write the same session.
        QCOMPARE(tst_account_store_detail::keyStorage()->callCount() != calls, saved);
        const double stored = f.store->session()->expiresAt->timeIntervalSinceReferenceDate();
        // Turns the stored seconds back into days from now: 30 days is 1000 + 2592000, and
        // (2593000 - 1000) / 86400 gives 30.
        QCOMPARE(qRound((stored - 1000) / 86400), qRound(expectedDays));
    }

    // A changed user has to arrive in the store's user, in the copy inside its session and in the
    // stored item, or the next start would show the old one.
    void refreshStoresAChangedUser()
    {
        f.signIn();
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"display_name"_s, u"Ann"_s}}));
        QSignalSpy userChanges(f.store.get(), &AccountStore::userChanged);
        await(f.store->refreshUser());
        QCOMPARE(userChanges.size(), 1);
        QCOMPARE(f.store->user()->displayName, std::optional(u"Ann"_s));
        QCOMPARE(f.store->session()->user, *f.store->user());
        QCOMPARE(tst_account_store_detail::storedSessionJson().value(u"user"_s).toObject().value(u"display_name"_s),
                 QJsonValue(u"Ann"_s));
    }

    // A reply that comes back after the session it was asked for has ended is dropped.
    void refreshReplyAfterTheSessionChanged_data()
    {
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in again") << true;
    }
    void refreshReplyAfterTheSessionChanged()
    {
        QFETCH(bool, signInAgain);
        f.signIn();
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"display_name"_s, u"Late"_s}}), std::chrono::milliseconds(100));
        // A QCoro task starts running when it is called, so the request goes out before anything
        // awaits it.
        QCoro::Task<> refresh = f.store->refreshUser();
        // The request must have reached the server before the session changes; otherwise there
        // would be no late reply to drop.
        QVERIFY(f.server->waitForRequests(1));
        if (signInAgain)
            f.signIn(u"tok-2"_s, u"U2"_s);
        else
            f.store->signOut();
        await(std::move(refresh));
        // The dropped reply does not count as a refresh either, so the time stays unset.
        QCOMPARE(f.store->lastRefreshed(), std::nullopt);
        if (signInAgain)
            QCOMPARE(f.store->user()->id, u"U2"_s);
        else
            QVERIFY(!f.store->isSignedIn());
        QVERIFY(!DialogCenter::shared().current());
    }

    // The server's animal does not overwrite one picked here while the refresh was out, and nothing reconciles it.
    void refreshDuringAnAnimalSave_data()
    {
        QTest::addColumn<bool>("saveStillOut");
        QTest::newRow("save in flight at the reply") << true;
        QTest::newRow("save finished meanwhile") << false;
    }
    void refreshDuringAnAnimalSave()
    {
        QFETCH(bool, saveStillOut);
        using namespace std::chrono_literals;
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_animal"_s, u"fox"_s}});
        // The delays decide which reply comes first: with the save still out, the GET answers at
        // once and the PUT after 400 ms; in the other row it is the reverse.
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, u"owl"_s}}),
                saveStillOut ? 400ms : 0ms);
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, u"cat_face"_s}}), saveStillOut ? 0ms : 400ms);
        // The refresh starts first in both rows, so its answer can be older than the animal picked
        // after it.
        QCoro::Task<> refresh = f.store->refreshUser();
        QCoro::Task<AccountDone> save = f.store->saveAvatarAnimal(AvatarAnimal::owl);
        if (saveStillOut) {
            await(std::move(refresh));
            // Neither the server's cat_face nor the owl still being saved: the user keeps fox
            // until the save is answered.
            QCOMPARE(f.store->user()->avatarAnimal, std::optional(u"fox"_s));
            QVERIFY(await(std::move(save)));
        } else {
            // The save is over before the GET brings cat_face, so looking just for a save in
            // flight at that moment would not protect the owl.
            QVERIFY(await(std::move(save)));
            await(std::move(refresh));
        }
        QCOMPARE(f.store->user()->avatarAnimal, std::optional(u"owl"_s));
        // The setting kept for U1 is checked as well, since the server's animal must not get in
        // that way either.
        QVERIFY(AccountStoreFixture::setting(u"avatar.animal.U1"_s) != QVariant(u"cat_face"_s));
        QCOMPARE(f.store->savingAvatarAnimal(), 0);
    }
};

// Adopting a new session and storing users that replies bring.
class AccountAdoptionTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Two changes: to true with tok-1 and back to false with tok-2, whose reply has no restored
    // key. Absent counts as false here, and the flag does not stick from the sign-in before.
    void restoredFlagFollowsEachSignIn()
    {
        QSignalSpy changes(f.store.get(), &AccountStore::lastLoginRestoredChanged);
        f.store->adoptSession(makeSession(u"tok-1"_s, userJson(u"U1"_s), {{u"restored"_s, true}}));
        QVERIFY(f.store->lastLoginRestored());
        QVERIFY(f.store->lastSignInAt());
        f.store->adoptSession(makeSession(u"tok-2"_s, userJson(u"U1"_s)));
        QVERIFY(!f.store->lastLoginRestored());
        QCOMPARE(changes.size(), 2);
    }

    void pendingWipeOfTheUserIsDropped()
    {
        const auto plan = [](const QString &id) {
            return QJsonObject{{u"userID"_s, id},          {u"recordings"_s, QJsonArray()}, {u"stored"_s, QJsonArray()},
                               {u"practice"_s, QJsonArray()}, {u"watch"_s, QJsonArray()},     {u"ownsLegacy"_s, false},
                               {u"onlyAccount"_s, true}};
        };
        const QByteArray pending = QJsonDocument(QJsonArray{plan(u"U1"_s), plan(u"U2"_s)}).toJson();
        Settings::standard().setBytes(LocalWipe::kPendingKey, pending);
        f.signIn(u"tok-3"_s, u"U3"_s);
        // U3 has no plan in the list, so it must stay untouched; comparing bytes also catches a
        // rewrite with equal content.
        QCOMPARE(Settings::standard().bytesValue(LocalWipe::kPendingKey), std::optional(pending));
        f.signIn(u"tok-1"_s, u"U1"_s);
        const QJsonArray left = QJsonDocument::fromJson(*Settings::standard().bytesValue(LocalWipe::kPendingKey)).array();
        // Plans are matched by userID: signing in as U1 removes that plan and leaves the one for
        // U2 waiting.
        QCOMPARE(left, QJsonArray{plan(u"U2"_s)});
    }

    // The token names the session a reply belongs to. With nobody signed in, or after tok-2 has
    // replaced tok-1, the user is refused and nothing changes.
    void applyUserNeedsTheCurrentToken()
    {
        const AccountUser renamed = makeUser(userJson(u"U1"_s, {{u"display_name"_s, u"Ann"_s}}));
        QVERIFY(!f.store->applyUser(renamed, u"tok-1"_s));
        f.signIn(u"tok-1"_s);
        f.signIn(u"tok-2"_s);
        const QJsonObject stored = tst_account_store_detail::storedSessionJson();
        QVERIFY(!f.store->applyUser(renamed, u"tok-1"_s));
        QCOMPARE(f.store->user()->displayName, std::nullopt);
        QCOMPARE(tst_account_store_detail::storedSessionJson(), stored);

        QSignalSpy userChanges(f.store.get(), &AccountStore::userChanged);
        QVERIFY(f.store->applyUser(renamed, u"tok-2"_s));
        // The result says that the token matched, not that something changed: the second, equal
        // user is accepted too but sends no signal.
        QVERIFY(f.store->applyUser(renamed, u"tok-2"_s));
        QCOMPARE(userChanges.size(), 1);
        QCOMPARE(f.store->session()->user, renamed);
    }

    void marketingChoiceMadeBeforeSignIn_data()
    {
        QTest::addColumn<int>("made"); // -1: none, 0: declined
        QTest::newRow("declined") << 0;
        QTest::newRow("none") << -1;
    }
    void marketingChoiceMadeBeforeSignIn()
    {
        QFETCH(int, made);
        const std::optional<bool> choice = made < 0 ? std::nullopt : std::optional(made == 1);
        f.reply("POST", u"/v1/marketing/preferences"_s, 500, QJsonObject{});
        f.store->setPendingMarketingChoice(choice);
        f.signIn();
        // Signing in takes the choice out of the store, where it waited without an owner, and
        // keeps it under U1.
        QCOMPARE(f.store->pendingMarketingChoice(), std::nullopt);
        QCOMPARE(storedMarketingChoice(u"U1"_s), choice);
        if (!choice) {
            // Nothing marks a request that is not sent, so the event loop runs for 50 ms to give
            // one the chance to appear.
            QTest::qWait(50);
            QCOMPARE(f.server->requests().size(), 0);
            return;
        }
        QVERIFY(f.server->waitForRequests(1));
        // A stored false is a real answer and is sent as declined: true, unlike no choice, which
        // sends nothing.
        QCOMPARE(f.server->requests().first().json().toObject().value(u"declined"_s), QJsonValue(true));
    }
};

// The session in the desktop's Secret Service, and a sign-in on a desktop without one.
class AccountSecretServiceTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Set after setUp, so the sign-ins of this class write to the Secret Service and not to
        // the in-memory storage.
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    }
    void cleanup() { f.tearDown(); }

    void sessionRoundTrip()
    {
        if (!tst_account_store_detail::secretServiceAnswers())
            QSKIP("no Secret Service on the session bus (run through scripts/run-tests.sh)");
        f.reply("POST", u"/v1/auth/email/verify"_s, 200, sessionJson(u"tok-ss"_s, userJson(u"U8"_s)));
        QVERIFY(await(f.store->verifyEmailCode(u"a@b.co"_s, u"123456"_s)));
        // Asks the service through a new storage object, past KeychainStore and its cache, so it
        // shows what the keyring itself holds.
        const auto item = [] {
            return SecretServiceKeyStorage().copyMatching(KeyStorage::Location::login,
                                                          KeychainStore::service(), u"account.session"_s);
        };
        const QJsonObject saved = QJsonDocument::fromJson(item().data.value_or(QByteArray())).object();
        QCOMPARE(saved.value(u"session_token"_s), QJsonValue(u"tok-ss"_s));
        QCOMPARE(saved.value(u"user"_s).toObject().value(u"id"_s), QJsonValue(u"U8"_s));

        // Another start of the application, on the same keyring: signed in, without asking the server.
        KeychainStore::clearCacheForTesting();
        // Drops the sign-in request, so the zero below speaks for the new start alone.
        f.server->clearRequests();
        AccountStore second(f.server->baseUrl());
        QCOMPARE(second.user()->id, u"U8"_s);
        QCOMPARE(second.session()->sessionToken, u"tok-ss"_s);
        QCOMPARE(f.server->requests().size(), 0);

        // The sign-out has to delete the item in the keyring, not just forget the session in
        // memory.
        second.signOut();
        QCOMPARE(item().status, KeyStorage::Status::itemNotFound);
    }

    // Runs AccountNoSecretServiceTest in a second process of this program, because that class
    // needs a bus address that leads nowhere from the start.
    void signInWithoutASecretService()
    {
        // A process whose session bus is gone: AccountNoSecretServiceTest runs there for real.
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No socket is made at this path in the fresh temporary directory, so connecting to the
        // session bus fails.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + dir.filePath(u"no-bus"_s));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"AccountNoSecretServiceTest"_s});
        QVERIFY(child.waitForFinished(kHangLimitMs));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, output.constData());
        // Skipped tests leave the exit code at 0, and the child's class skips itself if a service
        // answers. The totals must therefore show no skips and more than zero passes.
        QVERIFY2(output.contains(" passed, 0 failed, 0 skipped") && !output.contains("Totals: 0 passed"),
                 output.constData());
    }
};

// Without a Secret Service the session lives for this process only: its readers answer, no file holds it.
class AccountNoSecretServiceTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init()
    {
        // Checked before setUp: where a keyring answers, the class skips here and does its work in
        // the child process.
        if (tst_account_store_detail::secretServiceAnswers())
            QSKIP("a Secret Service answers; AccountSecretServiceTest runs this class without one");
        f.setUp();
        KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
    }
    void cleanup()
    {
        // Cleanup runs even when init has skipped; f.store is then still null because setUp was
        // not reached.
        if (f.store)
            f.tearDown();
    }

    void sessionKeptForThisProcess()
    {
        // An unusual text, so that a hit in the file search below can hardly come from anything
        // else.
        const QByteArray token = "tok-nowhere-to-go-31";
        f.reply("POST", u"/v1/auth/email/verify"_s, 200, sessionJson(QString::fromLatin1(token), userJson(u"U5"_s)));
        QVERIFY(await(f.store->verifyEmailCode(u"a@b.co"_s, u"123456"_s)));
        // The sign-in succeeds although the service cannot take the item, and the static readers
        // answer from what this process holds.
        QCOMPARE(AccountSession::storedToken(), std::optional(QString::fromLatin1(token)));
        QCOMPARE(AccountSession::storedUserID(), std::optional(u"U5"_s));
        // Falling back to a plain file in the test's directory would leave the token there to be
        // found.
        QVERIFY(!anyFileContains(TestEnvironment::instance().current(), token));
        f.store->signOut();
        // Sign-out has to clear the copy held by the process too, as no stored item exists whose
        // deletion would do it.
        QCOMPARE(AccountSession::storedToken(), std::nullopt);
    }
};

// The last class is registered like the rest, so that the child process can be told to run it by
// name with -class.
PELKO_TEST(AccountStoreSessionTest)
PELKO_TEST(AccountAdoptionTest)
PELKO_TEST(AccountSecretServiceTest)
PELKO_TEST(AccountNoSecretServiceTest)

#include "tst_account_store.moc"
