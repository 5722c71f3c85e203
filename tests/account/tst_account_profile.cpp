/*
 * Runs the account store against a fake server and checks what it sends and what it keeps from the
 * replies. The first class covers the user's name, photo, animal and review state; the second
 * covers new terms and the marketing choice. A typical test sets the replies, signs in, starts an
 * operation and then compares the recorded requests with the store, the settings and the caches.
 * Replies that sign-in itself can trigger must be set before it. Delayed replies leave time to
 * sign out or switch accounts while a request is under way.
 */
#include "account/account_input.h"
#include "account/avatars/animal_avatar_store.h"
#include "account/avatars/avatar_store.h"
#include "account/recording_consent_gate.h"
#include "account/terms_acknowledgement.h"
#include "account_store_fixture.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_profile_detail {

// The content type is image/png whatever the bytes are, so the HTML reply used further down can
// only be turned away by looking at its content.
FakeResponse photoReply(const QByteArray &bytes, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    return FakeResponse::text(200, bytes, "image/png").withDelay(delay);
}

QJsonObject review(const QString &status)
{
    return QJsonObject{{u"status"_s, status}};
}

} // namespace tst_account_profile_detail

// The profile operations: what goes to the server, and replies that come back too late to count.
class AccountProfileTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    // Runs before each data row as well as each plain test, so every row gets its own setUp() and
    // tearDown().
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void isValidEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"ann@example.com"_s << true;
        QTest::newRow("spaces around") << u"  ann@example.com \n"_s << true;
        QTest::newRow("dotted last group") << u"a@b.co.x"_s << true;
        QTest::newRow("one-letter top level") << u"a@b.c"_s << false;
        QTest::newRow("two at signs") << u"a@@b.co"_s << false;
        QTest::newRow("inner space") << u"a n@b.co"_s << false;
        QTest::newRow("no dot") << u"a@bco"_s << false;
        QTest::newRow("254 characters") << (QString(242, u'a') + u"@example.com"_s) << true;
        QTest::newRow("255 characters") << (QString(243, u'a') + u"@example.com"_s) << false;
    }
    void isValidEmail()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(pelko::isValidEmail(address), valid);
    }

    // Nobody is signed in here. The two operations that return a result report unauthorized, the
    // two that return none simply finish, and the server must not see a single request.
    void operationsNeedASession()
    {
        QCOMPARE(await(f.store->updateDisplayName(u"Ann"_s)), AccountDone(std::unexpected(AccountError(AccountError::unauthorized))));
        QCOMPARE(await(f.store->startEmailChange(u"a@b.co"_s)), AccountDone(std::unexpected(AccountError(AccountError::unauthorized))));
        await(f.store->refreshAvatarPhoto(true));
        await(f.store->loadProfileReview());
        QCOMPARE(f.server->requests().size(), 0);
    }

    void updateDisplayNameSendsTheTrimmedName()
    {
        f.signIn();
        f.reply("PATCH", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"display_name"_s, u"Ann Lee"_s}}));
        QVERIFY(await(f.store->updateDisplayName(u"  Ann Lee\n"_s)));
        QCOMPARE(f.server->requests("PATCH", u"/v1/me"_s).first().json().toObject(),
                 (QJsonObject{{u"display_name"_s, u"Ann Lee"_s}}));
        QCOMPARE(f.store->user()->displayName, std::optional(u"Ann Lee"_s));
    }

    // A PATCH reply replaces the review state; one that comes after a sign-out changes nothing and fetches nothing.
    void profileReplyAndTheReview_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("current session") << false;
        QTest::newRow("after sign-out") << true;
    }
    // The PATCH reply is held back for 100 ms, so the sign-out can fall between the request and
    // its reply.
    void profileReplyAndTheReview()
    {
        QFETCH(bool, signOutFirst);
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_url"_s, u"/v1/me/avatar"_s}});
        f.reply("GET", u"/v1/me/profile-review"_s, 200, tst_account_profile_detail::review(u"pending"_s));
        await(f.store->loadProfileReview());
        QCOMPARE(f.store->profileReview()->status, u"pending"_s);
        f.server->route("GET", u"/v1/me/avatar"_s, tst_account_profile_detail::photoReply(pngPhoto(8, 8)));
        f.reply("PATCH", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"display_name"_s, u"New"_s}, {u"avatar_url"_s, u"x"_s}}),
                std::chrono::milliseconds(100));

        QCoro::Task<AccountDone> update = f.store->updateProfile(QJsonObject{{u"display_name"_s, u"New"_s}});
        // The review request above was the first and the PATCH is the second. Signing out before
        // the PATCH has reached the server would test a different case.
        QVERIFY(f.server->waitForRequests(2));
        if (signOutFirst)
            f.store->signOut();
        // The update reports success in both rows, since the server did accept it. What differs is
        // whether the reply may still touch the store.
        QVERIFY(await(std::move(update)));
        if (signOutFirst) {
            QVERIFY(!f.store->user());
            QCOMPARE(f.store->profileReview(), std::nullopt); // cleared by the sign-out, not by the reply
            QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 0);
            return;
        }
        QCOMPARE(f.store->profileReview(), std::nullopt);
        QCOMPARE(f.store->user()->displayName, std::optional(u"New"_s));
        // The photo is already fetched and cached when the update finishes, so no further waiting
        // is needed here.
        QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 1);
        QVERIFY(AvatarStore::shared().image(u"U1"_s));
    }

    // The generation goes up by two over one failed save, for example from 3 to 5, and
    // savingAvatarAnimal() is back at 0. Code that remembers a generation can thus tell that a
    // save took place even though it failed.
    void failedAnimalSaveMovesTheGenerationTwice()
    {
        f.signIn();
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 500, QJsonObject{});
        const int generation = f.store->avatarSaveGeneration();
        const AccountDone done = await(f.store->saveAvatarAnimal(AvatarAnimal::koala));
        QCOMPARE(done, AccountDone(std::unexpected(AccountError(AccountError::serverUnavailable))));
        QCOMPARE(f.store->savingAvatarAnimal(), 0);
        QCOMPARE(f.store->avatarSaveGeneration(), generation + 2);
        QCOMPARE(f.server->requests().first().json().toObject().value(u"animal"_s), QJsonValue(u"koala"_s));
    }

    // A user without an animal on the server: a choice made on this computer goes up in the background; without
    // one the local value is cleared and marked synced.
    void reconcileTheAnimal_data()
    {
        QTest::addColumn<QString>("local"); // empty: no local choice
        QTest::newRow("unsynced local choice") << u"owl"_s;
        QTest::newRow("no local choice") << QString();
    }
    // The local choice and the PUT reply are both set before signIn(), because signing in is what
    // starts the upload.
    void reconcileTheAnimal()
    {
        QFETCH(QString, local);
        if (!local.isEmpty())
            Settings::standard().setString(AnimalAvatarStore::animalKey(u"U1"_s), local);
        f.reply("PUT", u"/v1/me/avatar-animal"_s, 200, userJson(u"U1"_s, {{u"avatar_animal"_s, local}}));
        f.signIn();
        if (local.isEmpty()) {
            // A request that must not happen gives nothing to wait for, so the test leaves 50 ms
            // for a stray one to show up.
            QTest::qWait(50);
            QCOMPARE(f.server->requests().size(), 0);
            QCOMPARE(AccountStoreFixture::setting(AnimalAvatarStore::syncedKey(u"U1"_s)), QVariant(true));
            return;
        }
        QVERIFY(f.server->waitForRequests(1));
        QCOMPARE(f.server->requests().first().json().toObject().value(u"animal"_s), QJsonValue(local));
        // The request has arrived at this point but its reply may not have been handled yet, so
        // the comparison is retried until the user record holds the animal.
        QTRY_COMPARE(f.store->user()->avatarAnimal, std::optional(local));
        QCOMPARE(AnimalAvatarStore::shared().pendingLocal(u"U1"_s), std::nullopt);
    }

    // A photo that arrives after another account signed in, or that is no image, changes no cached photo.
    void photoRepliesThatDoNotCount_data()
    {
        QTest::addColumn<bool>("switchAccount");
        QTest::newRow("switched to another account") << true;
        QTest::newRow("not an image") << false;
    }
    // The photo request belongs to U1. In the first row U2 signs in during the 100 ms delay, so a
    // valid image arrives for an account that is no longer current. In the second row the account
    // stays and the bytes are no image.
    void photoRepliesThatDoNotCount()
    {
        QFETCH(bool, switchAccount);
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_url"_s, u"x"_s}});
        f.server->route("GET", u"/v1/me/avatar"_s,
                        tst_account_profile_detail::photoReply(switchAccount ? pngPhoto(8, 8)
                                                                             : QByteArray("<html>oops</html>"),
                                                               std::chrono::milliseconds(100)));
        QCoro::Task<> photo = f.store->refreshAvatarPhoto(true);
        QVERIFY(f.server->waitForRequests(1));
        if (switchAccount)
            f.signIn(u"tok-2"_s, u"U2"_s);
        await(std::move(photo));
        QVERIFY(!AvatarStore::shared().image(u"U1"_s));
        // Both the cached image and the file are checked, as a photo written to disk alone could
        // turn up again later.
        QVERIFY(!QFile::exists(AvatarStore::fileURL(u"U1"_s)));
        QVERIFY(f.store->isSignedIn());
    }

    // A review that goes from pending to approved makes the store read the user and the photo
    // again, once each. Pending is loaded first so that there is a change to notice.
    void approvedReviewRefreshesOnce()
    {
        f.signIn(u"tok-1"_s, u"U1"_s, {{u"avatar_url"_s, u"x"_s}});
        // With a photo already cached, the one avatar request below shows that the approval
        // fetches it again and does not settle for the cached copy.
        QVERIFY(AvatarStore::shared().save(pngPhoto(8, 8), u"U1"_s));
        f.reply("GET", u"/v1/me/profile-review"_s, 200, tst_account_profile_detail::review(u"pending"_s));
        await(f.store->loadProfileReview());
        f.reply("GET", u"/v1/me/profile-review"_s, 200, tst_account_profile_detail::review(u"approved"_s));
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, {{u"avatar_url"_s, u"x"_s}}));
        f.server->route("GET", u"/v1/me/avatar"_s, tst_account_profile_detail::photoReply(pngPhoto(8, 8)));
        // The counts and the spy start only here, so the first load, with its own request and
        // change signal, is not included.
        f.server->clearRequests();
        QSignalSpy reviews(f.store.get(), &AccountStore::profileReviewChanged);

        await(f.store->loadProfileReview());
        QCOMPARE(f.count("GET", u"/v1/me"_s), 1);
        QCOMPARE(f.count("GET", u"/v1/me/avatar"_s), 1);
        QCOMPARE(f.store->profileReview()->status, u"approved"_s);
        // The refresh read the same review again and wrote nothing.
        QCOMPARE(reviews.size(), 1);
    }
};

// New terms and the marketing choice: the prompt, the acknowledgement and the two answers waiting to be sent.
class AccountTermsTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

    // Kept outside the private slots, because Qt Test would otherwise take it for a test. The
    // extra members become part of the signed-in user's record.
    void signInWithTerms(const QJsonObject &extra)
    {
        f.signIn(u"tok-1"_s, u"U1"_s, extra);
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // A day has ten characters with hyphens at positions 4 and 7 and digits elsewhere.
    // "2026-1-291" has the right length but its second hyphen is at position 6. Any Unicode digit
    // counts, so full-width digits pass.
    void isDayString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << u"2026-11-29"_s << true;
        QTest::newRow("full-width digits") << u"２０２６-１１-２９"_s << true;
        QTest::newRow("short month") << u"2026-1-291"_s << false;
        QTest::newRow("slashes") << u"2026/11/29"_s << false;
        QTest::newRow("letters") << u"2026-11-2x"_s << false;
        QTest::newRow("long") << u"2026-11-290"_s << false;
    }
    void isDayString()
    {
        QFETCH(QString, text);
        QFETCH(bool, day);
        QCOMPARE(pelko::isDayString(text), day);
    }

    // The current terms are those of 2026-11-29. An earlier day or a missing or blank version
    // calls for the prompt. A version that is not a day cannot be compared and does not, and
    // neither does a user without a terms record.
    void prompt_data()
    {
        QTest::addColumn<QJsonValue>("terms"); // undefined: no terms record
        QTest::addColumn<bool>("needed");
        QTest::newRow("earlier day") << QJsonValue(QJsonObject{{u"version"_s, u"2026-11-28"_s}}) << true;
        QTest::newRow("current day") << QJsonValue(QJsonObject{{u"version"_s, u"2026-11-29"_s}}) << false;
        QTest::newRow("not a day") << QJsonValue(QJsonObject{{u"version"_s, u"v1"_s}}) << false;
        QTest::newRow("version missing") << QJsonValue(QJsonObject{}) << true;
        QTest::newRow("version blank") << QJsonValue(QJsonObject{{u"version"_s, u" \t"_s}}) << true;
        QTest::newRow("no terms record") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void prompt()
    {
        QFETCH(QJsonValue, terms);
        QFETCH(bool, needed);
        QJsonObject extra;
        if (!terms.isUndefined())
            extra.insert(u"terms"_s, terms);
        signInWithTerms(extra);
        QCOMPARE(TermsUpdatePrompt::shared().needed(), needed);
    }

    void promptAsksMarketing_data()
    {
        QTest::addColumn<QJsonObject>("marketing");
        QTest::addColumn<bool>("asks");
        QTest::newRow("asked false") << QJsonObject{{u"asked"_s, false}} << true;
        QTest::newRow("asked true") << QJsonObject{{u"asked"_s, true}} << false;
        QTest::newRow("asked missing") << QJsonObject{{u"opted_in"_s, false}} << false;
    }
    // The terms are old in each row, so the prompt is needed anyway and only the marketing
    // question varies. It is asked only on an explicit "asked": false; a record without that
    // member does not count as unasked.
    void promptAsksMarketing()
    {
        QFETCH(QJsonObject, marketing);
        QFETCH(bool, asks);
        signInWithTerms({{u"terms"_s, QJsonObject{{u"version"_s, u"2026-01-01"_s}}}, {u"marketing"_s, marketing}});
        QVERIFY(TermsUpdatePrompt::shared().needed());
        QCOMPARE(TermsUpdatePrompt::shared().askMarketing(), asks);
    }

    // The acknowledgement is kept until the server confirms it; a server error keeps it for the next refresh, an
    // unauthorized answer drops it. The prompt stays down meanwhile, whatever the server still reports.
    void acknowledgement_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("server error") << 500 << true;
        QTest::newRow("unauthorized") << 401 << false;
    }
    // The first half sends the acknowledgement and lets it fail; the second refreshes the user
    // while the server still reports the old terms.
    void acknowledgement()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        const QJsonObject oldTerms{{u"terms"_s, QJsonObject{{u"version"_s, u"2026-01-01"_s}}}};
        signInWithTerms(oldTerms);
        f.reply("POST", u"/v1/me/terms"_s, status, QJsonObject{});
        // nullopt means that no marketing choice was made, so further down neither a stored choice
        // nor a marketing request may exist.
        f.store->acknowledgeTermsUpdate(std::nullopt);
        QVERIFY(!TermsUpdatePrompt::shared().needed());
        QVERIFY(RecordingConsentGate::termsAccepted());
        QVERIFY(f.server->waitForRequests(1));
        // waitForRequests() only shows that the request arrived. The pause lets the failure reply
        // be handled before the stored acknowledgement is checked.
        QTest::qWait(50);
        QCOMPARE(f.server->requests().first().header("X-Pelko-Terms-Version"), QByteArray("2026-11-29"));
        QCOMPARE(hasPendingTermsAck(u"U1"_s), kept);
        QVERIFY(!Settings::standard().contains(pendingMarketingChoiceKey(u"U1"_s)));
        QCOMPARE(f.count("POST", u"/v1/marketing/preferences"_s), 0);

        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, oldTerms));
        f.reply("POST", u"/v1/me/terms"_s, 200, QJsonObject{{u"terms"_s, QJsonObject{{u"version"_s, u"2026-11-29"_s}}}});
        await(f.store->refreshUser());
        QVERIFY(!TermsUpdatePrompt::shared().needed());
        // Requests are counted from the start of the test. A kept acknowledgement is posted again
        // by the refresh, which makes 2; a dropped one stays at the single first attempt.
        QCOMPARE(f.count("POST", u"/v1/me/terms"_s), kept ? 2 : 1);
        QVERIFY(!hasPendingTermsAck(u"U1"_s));
        if (kept)
            QCOMPARE(f.store->user()->terms->version, std::optional(u"2026-11-29"_s));
    }

    // A pending acknowledgement the server no longer needs is dropped without a request.
    void pendingAcknowledgementNotSent_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<bool>("removed");
        QTest::newRow("server has the current version") << u"2026-11-29"_s << u"2026-11-29"_s << true;
        QTest::newRow("pending for an older version") << u"2026-01-01"_s << u"2026-01-01"_s << false;
    }
    // In the second row the pending version is not the current one. It is not sent, since it would
    // confirm older terms, but it also stays in the settings.
    void pendingAcknowledgementNotSent()
    {
        QFETCH(QString, pending);
        QFETCH(QString, serverVersion);
        QFETCH(bool, removed);
        Settings::standard().setString(pendingTermsAckKey(u"U1"_s), pending);
        signInWithTerms({{u"terms"_s, QJsonObject{{u"version"_s, serverVersion}}}});
        await(f.store->flushPendingTermsAck());
        QCOMPARE(f.server->requests().size(), 0);
        QCOMPARE(Settings::standard().contains(pendingTermsAckKey(u"U1"_s)), !removed);
    }

    // Covers both answers together: the terms go out first, then the marketing choice, and each is
    // settled by its own reply.
    void declinedChoiceIsSentAsDeclined()
    {
        signInWithTerms({{u"terms"_s, QJsonObject{{u"version"_s, u"2026-01-01"_s}}},
                         {u"marketing"_s, QJsonObject{{u"opted_in"_s, true}, {u"asked"_s, false}}}});
        f.reply("POST", u"/v1/me/terms"_s, 200, QJsonObject{});
        // A reply without a record: the earlier yes stays, and the question counts as asked.
        f.server->route("POST", u"/v1/marketing/preferences"_s, FakeResponse::text(200, "null", "application/json"));
        f.store->acknowledgeTermsUpdate(false);
        // The choice is stored before the replies are awaited, and it is gone again once the
        // server has answered.
        QCOMPARE(storedMarketingChoice(u"U1"_s), std::optional(false));
        QVERIFY(f.server->waitForRequests(2));
        QTest::qWait(50);
        QCOMPARE(f.server->requests().at(0).path, u"/v1/me/terms"_s);
        const QJsonObject body = f.server->requests().at(1).json().toObject();
        QCOMPARE(body.value(u"declined"_s), QJsonValue(true));
        QCOMPARE(body.value(u"opted_in"_s), QJsonValue(false));
        QCOMPARE(storedMarketingChoice(u"U1"_s), std::nullopt);
        // The reply holds no record, so the stored opt-in keeps its earlier value true even though
        // false was sent. Only the asked flag moves.
        QCOMPARE(f.store->user()->marketing->optedIn, std::optional(true));
        QCOMPARE(f.store->user()->marketing->asked, std::optional(true));
        // The terms reply was an empty object, so this version is the acknowledged one and not one
        // read from the reply.
        QCOMPARE(f.store->user()->terms->version, std::optional(u"2026-11-29"_s));
    }

    void setMarketingOptIn_data()
    {
        QTest::addColumn<QJsonValue>("record"); // undefined: no record
        QTest::addColumn<int>("status");
        QTest::newRow("record, no reply record") << QJsonValue(QJsonObject{{u"opted_in"_s, true}}) << 200;
        QTest::newRow("no record") << QJsonValue(QJsonValue::Undefined) << 200;
        QTest::newRow("server error") << QJsonValue(QJsonObject{{u"opted_in"_s, true}}) << 500;
    }
    // Unlike an answer to the prompt, a choice made here takes effect without a reply record: the
    // value sent, false, becomes the stored one, and a user without a marketing record gets one.
    void setMarketingOptIn()
    {
        QFETCH(QJsonValue, record);
        QFETCH(int, status);
        QJsonObject extra;
        if (!record.isUndefined())
            extra.insert(u"marketing"_s, record);
        signInWithTerms(extra);
        f.server->route("POST", u"/v1/marketing/preferences"_s, FakeResponse::text(status, "null", "application/json"));
        QSignalSpy saving(f.store.get(), &AccountStore::marketingSavingChanged);
        const AccountDone done = await(f.store->setMarketingOptIn(false));
        // One signal when saving starts and one when it ends, also when the server fails, so the
        // saving state cannot stay on.
        QCOMPARE(saving.size(), 2);
        QVERIFY(!f.store->marketingSaving());
        // "declined" belongs to the answer given in the prompt and is left out of this request.
        QVERIFY(!f.server->requests().first().json().toObject().contains(u"declined"_s));
        if (status != 200) {
            QVERIFY(!done);
            // After a server error the earlier choice stays, so the user record does not show a
            // value that the server refused.
            QCOMPARE(f.store->user()->marketing->optedIn, std::optional(true));
            return;
        }
        QVERIFY(done);
        QCOMPARE(f.store->user()->marketing->optedIn, std::optional(false));
        QCOMPARE(f.store->user()->marketing->asked, std::optional(true));
    }
};

// Both classes are registered one by one, and the single moc file below serves the two of them.
PELKO_TEST(AccountProfileTest)
PELKO_TEST(AccountTermsTest)

#include "tst_account_profile.moc"
