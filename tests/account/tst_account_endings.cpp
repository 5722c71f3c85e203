/*
 * Ends sessions in different ways and checks what remains: the stored token, the relay's cached
 * token, the recording, the dialog and the list of kept accounts. The store reaches the recording
 * and the relay only through the services set in wireEndings(), which also count and note the
 * calls for the tests. Most checks turn on which token an ending refers to, as news about an
 * earlier session must not end the present one. Tests that look at the relay cache have to sign in
 * and fill it before the session ends.
 */
#include "account/account_store.h"
#include "account_store_fixture.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "recording/recording_fixture.h"
#include "support/desktop_links.h"
#include "support/test_registry.h"

#include <QUrl>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_endings_detail {

const QString kSignInAgain = u"Sign In Again"_s;
// Added after the dialog's first paragraph, with a blank line between, when a recording was under
// way as the session ended.
const QString kRecordingParagraph = u"Your recording and transcript are still saved on this device. Cloud features have "
                                    u"stopped, and the recording continues with on-device transcription."_s;
const QString kReplacedParagraph = u"Only one iPhone, one iPad and one computer can be signed in to an account at a "
                                   u"time, so this device was signed out."_s;

// Picks an action of the current dialog by its title and fails the test if there is none with that
// title.
void choose(const QString &title)
{
    const auto &dialog = DialogCenter::shared().current();
    QVERIFY(dialog);
    for (const DialogAction &action : dialog->actions) {
        if (action.title == title) {
            DialogCenter::shared().choose(dialog->id, action.id);
            // Choosing can close the dialog, and the loop runs over that dialog's actions, so it
            // must stop here.
            return;
        }
    }
    QFAIL(qPrintable(u"no action "_s + title));
}

// Needs a dialog on screen, as current() is dereferenced unchecked; the callers have read the
// dialog before they call this.
QStringList actionTitles()
{
    QStringList titles;
    for (const DialogAction &action : DialogCenter::shared().current()->actions)
        titles << action.title;
    return titles;
}

} // namespace tst_account_endings_detail

// How sessions end: replaced, refused or disabled by the server, and the user's own sign-out with revocation, with
// and without a recording under way on the real recording controller.
class AccountEndingsTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;
    RecordingFixture r;
    // Made by the recording fixture for each test, and released before that fixture is torn down.
    std::unique_ptr<RecordingUnderTest> m_controller;
    int m_turnOffCalls = 0;
    // Holds one entry for each call to turn off cloud transcription. An entry that is itself empty
    // means the call came without a notice.
    QList<std::optional<QString>> m_notices;
    QList<QUrl> m_opened;

    // The lambdas look up m_controller when they are called, so a controller has to exist whenever
    // a session may end. The turn-off lambda notes the call and then passes it to the real
    // controller, so tests can check both the call and its effect.
    void wireEndings()
    {
        f.store->setEndingServices(AccountStore::EndingServices{
            .clearRelayToken = [] { LiveAPI::clearCachedToken(); },
            .isRecording = [this] { return m_controller->isActive(); },
            .turnOffCloudTranscription =
                [this](const std::optional<QString> &notice) {
                    ++m_turnOffCalls;
                    m_notices << notice;
                    m_controller->turnOffCloudTranscription(notice);
                },
        });
    }
    void startRecording()
    {
        r.record(*m_controller, r.storedProject());
    }
    // The relay's cache holds the current token, read from key storage.
    static void fillRelayCache()
    {
        // The first read takes the token from key storage and leaves it in the cache. It expects
        // tok-1, so f.signIn() with its default token has to come first.
        QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-1"_s));
    }

public Q_SLOTS:
    // The desktop's handler of https addresses while these tests run.
    void openURL(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    // The handler is found by the slot's name, so openURL has to be a slot. It sits among the
    // public ones because Qt Test runs private slots as tests.
    void initTestCase() { pelko::test::DesktopLinks::setHandler(u"https"_s, this, "openURL"); }
    void cleanupTestCase() { pelko::test::DesktopLinks::unsetHandler(u"https"_s); }
    void init()
    {
        m_opened.clear();
        f.setUp();
        r.setUp();
        // The controller comes from the recording fixture, so r.setUp() has to run before it.
        m_controller = r.makeController();
        m_turnOffCalls = 0;
        m_notices.clear();
        wireEndings();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the controller first, then the fixture it
        // came from.
        m_controller.reset();
        r.tearDown();
        f.tearDown();
    }

    // The current token is tok-1. A notice naming tok-0 is about an earlier session and is
    // ignored, while one that names no token is taken to mean the current session.
    void sessionReplacedNotice_data()
    {
        QTest::addColumn<QString>("token"); // "none": no token given
        QTest::addColumn<bool>("ends");
        QTest::newRow("earlier session's token") << u"tok-0"_s << false;
        QTest::newRow("current token") << u"tok-1"_s << true;
        QTest::newRow("no token") << u"none"_s << true;
    }
    void sessionReplacedNotice()
    {
        QFETCH(QString, token);
        QFETCH(bool, ends);
        f.signIn();
        fillRelayCache();
        // The table's column is a plain QString, so the word "none" stands in for an empty
        // optional.
        f.store->handleSessionReplaced(token == u"none"_s ? std::nullopt : std::optional(token));
        QCOMPARE(f.store->isSignedIn(), !ends);
        QCOMPARE(DialogCenter::shared().current().has_value(), ends);
        // No recording is under way in these rows, so there is nothing to turn off even when the
        // session ends.
        QCOMPARE(m_turnOffCalls, 0);
        if (!ends) {
            // An ignored notice must leave the relay's cached token in place as well.
            QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-1"_s));
            return;
        }
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, u"Your account was signed in on another device"_s);
        QCOMPARE(dialog.message, tst_account_endings_detail::kReplacedParagraph);
        QCOMPARE(dialog.width, 400.0);
        QCOMPARE(tst_account_endings_detail::actionTitles(), (QStringList{u"Sign In Again"_s, u"Close"_s}));
        QCOMPARE(dialog.actions.at(1).kind, DialogAction::Kind::cancel);
        tst_account_endings_detail::choose(u"Close"_s);
        // Close only dismisses the dialog; the sign-in prompt belongs to the other action.
        QVERIFY(!SignInPrompt::shared().shown());
    }

    void sessionReplacedDuringARecording()
    {
        f.signIn();
        startRecording();
        fillRelayCache();
        f.store->handleSessionReplaced(u"tok-1"_s);
        QCOMPARE(m_turnOffCalls, 1);
        // A replaced session turns cloud transcription off without a notice, whereas a refused
        // token passes one for the recording to show.
        QCOMPARE(m_notices.first(), std::nullopt);
        // The recording itself goes on; only its cloud part is switched off.
        QVERIFY(m_controller->isActive());
        QVERIFY(m_controller->cloudOffForThisRecording());
        // The relay reads key storage again, where the session is gone.
        QCOMPARE(LiveAPI::cachedToken(), std::nullopt);
        QCOMPARE(DialogCenter::shared().current()->message,
                 tst_account_endings_detail::kReplacedParagraph + u"\n\n"_s + tst_account_endings_detail::kRecordingParagraph);
        tst_account_endings_detail::choose(tst_account_endings_detail::kSignInAgain);
        QVERIFY(SignInPrompt::shared().shown());
        QVERIFY(!DialogCenter::shared().current());
    }

    // A refresh the server answers 401 for the current token ends the session with "Please sign in again".
    void refusedTokenOnRefresh_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("no recording") << false;
        QTest::newRow("during a recording") << true;
    }
    void refusedTokenOnRefresh()
    {
        QFETCH(bool, recording);
        f.signIn();
        if (recording)
            startRecording();
        f.reply("GET", u"/v1/me"_s, 401, QJsonObject{});
        // The 401 answers a request made with the current token, so the refresh ends the session
        // itself, without a call to handleUnauthorized() by the test.
        await(f.store->refreshUser());
        QVERIFY(!f.store->isSignedIn());
        // The session has to be gone from key storage too, or the refused token could be read from
        // there again.
        QCOMPARE(KeychainStore::read(KeychainStore::Key::accountSession), std::nullopt);
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, u"Please sign in again"_s);
        // The server's refusal could be an expired sign-in or an account deleted elsewhere; signed out without a
        // recording the account's library is not on screen, and the text says so.
        const QString refused = u"The server no longer accepts this device’s sign-in (it expired, or the account was "
                                u"deleted on another device), so this device was signed out. "_s;
        // The wording depends on what the user still sees. During a recording the library stays
        // open, so the text speaks only of syncing; otherwise it adds that the content is hidden
        // until the next sign-in.
        const QString first =
            refused
            + (recording ? u"The account’s recordings and notes stay on this device; sign in to the same account "
                           u"again to resume syncing."_s
                         : u"The account’s recordings and notes stay on this device but aren’t shown while signed "
                           u"out; sign in to the same account again to see them and resume syncing."_s);
        QCOMPARE(dialog.message,
                 recording ? first + u"\n\n"_s + tst_account_endings_detail::kRecordingParagraph : first);
        QCOMPARE(m_turnOffCalls, recording ? 1 : 0);
        // The library recorded into stays open signed out, as the dialog's second paragraph promises; a plain
        // expiry leaves the account's library to the account.
        const auto kept = [] {
            return Settings::standard().stringListValue(LibraryContainer::kKeptAccountsKey).value_or(QStringList());
        };
        // With a recording the kept list holds U1, without one it is empty.
        QCOMPARE(kept(), recording ? QStringList{u"U1"_s} : QStringList());
        if (recording) {
            const QString notice = u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s;
            QCOMPARE(m_notices.first(), std::optional(notice));
            QVERIFY(m_controller->isActive());
            // The notice given to the turn-off service ends up as the controller's transcription
            // warning, word for word.
            QCOMPARE(m_controller->transcriptionWarning(), std::optional(notice));
        }
        // Signing in to the account again makes the library the account's alone.
        f.store->adoptSession(makeSession(u"tok-2"_s, userJson(u"U1"_s)));
        // In the recording row this shows U1 being taken off the list again; in the other row the
        // list was empty and stays so.
        QCOMPARE(kept(), QStringList());
    }

    void refusedTokenOfAnotherSessionDoesNothing()
    {
        f.signIn();
        // The session holds tok-1, so a refusal of tok-0 must not sign the user out or show a
        // dialog.
        f.store->handleUnauthorized(u"tok-0"_s);
        QVERIFY(f.store->isSignedIn());
        QVERIFY(!DialogCenter::shared().current());
    }

    // A disabled account: nothing when the refresh belonged to an earlier session; otherwise its own dialog, with
    // the relay's cache and the recording left alone.
    void accountDisabled_data()
    {
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::newRow("current session") << false;
        QTest::newRow("after a new sign-in") << true;
    }
    void accountDisabled()
    {
        QFETCH(bool, signInMeanwhile);
        f.signIn();
        startRecording();
        fillRelayCache();
        // The 403 with this error code is what marks the account as disabled. Its 100 ms delay
        // leaves time for another user to sign in before the answer arrives.
        f.server->route("GET", u"/v1/me"_s,
                        FakeResponse::json(403, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"account_banned"_s}}}})
                            .withDelay(std::chrono::milliseconds(100)));
        QCoro::Task<> refresh = f.store->refreshUser();
        // Waits until the request has reached the server, so it belongs to the first session.
        // Signing in as U2 any earlier could let the refresh go out for the new one.
        QVERIFY(f.server->waitForRequests(1));
        if (signInMeanwhile)
            f.signIn(u"tok-2"_s, u"U2"_s);
        await(std::move(refresh));
        // U2 stays signed in when the refusal of U1's request comes late; without a new sign-in
        // the session ends.
        QCOMPARE(f.store->isSignedIn(), signInMeanwhile);
        QCOMPARE(m_turnOffCalls, 0);
        QVERIFY(!m_controller->cloudOffForThisRecording());
        if (signInMeanwhile) {
            QVERIFY(!DialogCenter::shared().current());
            return;
        }
        // The user is signed out, yet the cache still gives tok-1. This ending does not clear it,
        // unlike a replaced session, where the same read comes back empty.
        QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-1"_s));
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, u"Account disabled"_s);
        QCOMPARE(dialog.width, 520.0);
        QVERIFY(dialog.message.endsWith(u"You can also contact "_s + AccountStore::kSupportEmail + u" with questions."_s));
        QCOMPARE(tst_account_endings_detail::actionTitles(), (QStringList{u"Submit an appeal"_s, u"Close"_s}));
        tst_account_endings_detail::choose(u"Submit an appeal"_s);
        // The address was caught by openURL() instead of being opened on the desktop.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(u"https://127.0.0.1/appeal"_s)}));
    }

    void signOutAndRevoke()
    {
        f.signIn();
        bool signedOutWhenSent = false;
        f.server->route("POST", u"/v1/auth/logout"_s, [&](const RecordedRequest &) {
            // Noted at the moment the request arrives, which shows that the local sign-out does
            // not wait for the server. The handler writes to a local variable by reference, so the
            // request has to arrive before this test returns.
            signedOutWhenSent = !f.store->isSignedIn();
            // Revocation is made to fail on purpose: the user stays signed out and hears nothing
            // of it.
            return FakeResponse::json(500, QJsonObject{});
        });
        f.store->signOutAndRevoke();
        QVERIFY(!f.store->isSignedIn());
        QVERIFY(f.server->waitForRequests(1));
        // Leaves time for a second request or a dialog to turn up, which the checks below would
        // then catch.
        QTest::qWait(100);
        const QList<RecordedRequest> sent = f.server->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, u"/v1/auth/logout"_s);
        // The ended session's token is still sent, since it is the one to be revoked, although the
        // store has already dropped the session.
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(sent.first().body.isEmpty());
        QVERIFY(!sent.first().headers.contains("x-pelko-terms-version"));
        QVERIFY(signedOutWhenSent);
        QVERIFY(!DialogCenter::shared().current());
    }

    void signOutAndRevokeWhileSignedOut()
    {
        // Both flags are set beforehand so that the last two checks show a real change. Signing
        // out resets these prompts even without a session, but sends no request, as there is no
        // token to revoke.
        TermsUpdatePrompt::shared().setNeeded(true);
        ImproveConsent::shared().setDismissed(true);
        f.store->signOutAndRevoke();
        QTest::qWait(50);
        QCOMPARE(f.server->requests().size(), 0);
        QVERIFY(!TermsUpdatePrompt::shared().needed());
        QVERIFY(!ImproveConsent::shared().dismissed());
    }
};

PELKO_TEST(AccountEndingsTest)

#include "tst_account_endings.moc"
