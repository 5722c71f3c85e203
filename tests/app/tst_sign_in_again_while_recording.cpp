// A session that the server refuses in the middle of a recording, as the user meets it in the main window: the
// recording runs in the cloud (a scripted cloud engine behind real grants from the fake server), the server starts
// answering 401, the account's check signs it out and the recording goes on on the device; "Sign In Again" in the
// dialog, then the address and the e-mailed code typed into the sheet. However the verify is answered, the user ends
// up signed in with one session, every other session the server made for the sign-in is signed out again, and the
// recording asks for a grant with the kept session and goes back to the cloud, as its engine line and notice show.
#include "account/account_session.h"
#include "account/account_store.h"
#include "account/recording_consent_gate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "support/fake_audio_input.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/notice_row.h"
#include "ui/recording/notice_stack.h"
#include "ui/recording/recording_status_rules.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/transcript/transcription_engine_badge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko::tst_sign_in_again_while_recording_detail {

const QString kUser = u"rec-user"_s;
const QString kOldToken = u"tok-old"_s;
const QString kGrantPath = u"/v1/realtime/token"_s;
const QString kVerifyPath = u"/v1/auth/email/verify"_s;

// How the server answers the first verify; every later one makes a good session at once.
enum class FirstVerify {
    session,
    // 200 with a session whose user record does not read (no "providers").
    unreadableSession,
    // A good session, held back until the user has given up on it and signed in with a second code.
    lateSession,
};

QJsonObject user()
{
    return QJsonObject{{u"id"_s, kUser}, {u"email"_s, u"ana@example.com"_s}, {u"providers"_s, QJsonArray{u"email"_s}}};
}

QString bearer(const test::RecordedRequest &request)
{
    const QByteArray authorization = request.header("authorization");
    return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
}

test::FakeResponse unauthorized()
{
    return test::FakeResponse::json(401, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"unauthorized"_s}}}});
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The button titled `title` of the dialog card over the main window, or none.
QAbstractButton *dialogButton(QWidget *window, const QString &title)
{
    for (DialogHost *host : window->findChildren<DialogHost *>()) {
        if (!host->isVisible() || !host->card())
            continue;
        for (QAbstractButton *button : host->card()->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->isEnabled() && button->text() == title)
                return button;
        }
    }
    return nullptr;
}

AccountSignInView *shownSignIn(QWidget *window)
{
    for (AccountSignInView *form : window->findChildren<AccountSignInView *>()) {
        if (form->isVisible())
            return form;
    }
    return nullptr;
}

// The six digits typed into the shown code step, key by key, as the keyboard sends them.
void typeCode(AccountSignInView *form)
{
    QTRY_VERIFY_WITH_TIMEOUT(form->codeField() && form->codeField()->isVisible() && !form->busy(), test::kHangLimitMs);
    QWindow *typedInto = form->window()->windowHandle();
    for (char digit : QByteArrayView("482913"))
        QTest::keyClick(typedInto, digit);
}

// The sign-in sheet shown now, from its first step: the consent ticked, the address typed and the code asked for
// (or, while the last code is still fresh, the one already there), then the code typed.
AccountSignInView *signInWithCode(QWidget *window)
{
    AccountSignInView *form = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((form = shownSignIn(window)), test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        if (!form->agreed())
            click(form->consentBox());
        QVERIFY(form->agreed());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailButton()->isEnabled(), test::kHangLimitMs);
        click(form->emailButton());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailField() && form->emailField()->isVisible(), test::kHangLimitMs);
        QTest::keyClicks(form->emailField(), u"ana@example.com"_s);
        if (form->haveCodeButton() && form->haveCodeButton()->isVisible())
            click(form->haveCodeButton());
        else
            QTest::keyClick(form->emailField(), Qt::Key_Return);
        typeCode(form);
    }();
    return QTest::currentTestFailed() ? nullptr : form;
}

// The user gives up on the sheet: back to its first step, then its close button.
void closeSheet(AccountSignInView *form)
{
    click(form->backButton());
    click(form->backButton());
    QTRY_VERIFY_WITH_TIMEOUT(form->closeButton() && form->closeButton()->isVisible(), test::kHangLimitMs);
    click(form->closeButton());
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), test::kHangLimitMs);
}

// A signed-out user's click on the sidebar's account button, on the library page.
void openSheetFromSidebar(PelkoApp &app, QWidget *window)
{
    app.router().navigate(Route::home());
    AccountArea *area = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((area = window->findChild<AccountArea *>()) && area->mainButton()->isVisible(),
                             test::kHangLimitMs);
    click(area->mainButton());
}

} // namespace pelko::tst_sign_in_again_while_recording_detail

class SignInAgainWhileRecordingTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void signingInAgainBringsTheCloudBack_data()
    {
        using FirstVerify = pelko::tst_sign_in_again_while_recording_detail::FirstVerify;
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("signedOut");
        QTest::addColumn<QString>("shownError");
        QTest::newRow("a session") << int(FirstVerify::session) << u"tok-new-1"_s << QStringList{} << QString();
        QTest::newRow("a session that does not read")
            << int(FirstVerify::unreadableSession) << u"tok-new-2"_s << QStringList{u"tok-new-1"_s}
            << u"Something went wrong. Try again later."_s;
        QTest::newRow("a session that comes after a second code")
            << int(FirstVerify::lateSession) << u"tok-new-2"_s << QStringList{u"tok-new-1"_s} << QString();
    }
    void signingInAgainBringsTheCloudBack()
    {
        using namespace pelko;
        namespace d = tst_sign_in_again_while_recording_detail;
        using Phase = RecordingController::Phase;
        using Notice = recording_status::Notice;
        QFETCH(int, firstRow);
        const auto first = d::FirstVerify(firstRow);
        QFETCH(QString, kept);
        QFETCH(QStringList, signedOut);
        QFETCH(QString, shownError);

        QVERIFY(KeychainStore::save(u"{\"session_token\":\"%1\",\"user\":{\"id\":\"%2\",\"providers\":[\"email\"]}}"_s
                                        .arg(d::kOldToken, d::kUser),
                                    KeychainStore::Key::accountSession));
        RecordingConsentGate::recordRecordingConsent();
        // The old session is good until the server stops taking it; every session a code makes is good.
        auto expired = std::make_shared<bool>(false);
        const auto refused = [expired](const test::RecordedRequest &request) {
            return *expired && d::bearer(request) == d::kOldToken;
        };
        m_server->route("GET", u"/v1/me"_s, [=](const test::RecordedRequest &request) {
            return refused(request) ? d::unauthorized() : test::FakeResponse::json(200, d::user());
        });
        auto grants = std::make_shared<int>(0);
        m_server->route("POST", d::kGrantPath, [=](const test::RecordedRequest &request) {
            if (refused(request))
                return d::unauthorized();
            ++*grants;
            return test::FakeResponse::json(200, QJsonObject{{u"engine"_s, u"soniox"_s},
                                                             {u"token"_s, u"rt-%1"_s.arg(*grants)},
                                                             {u"grant_id"_s, u"g-%1"_s.arg(*grants)}});
        });
        m_server->route("POST", u"/v1/auth/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        m_server->route("POST", u"/v1/auth/logout"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        auto sessions = std::make_shared<int>(0);
        m_server->route("POST", d::kVerifyPath, [=](const test::RecordedRequest &) {
            ++*sessions;
            const QString token = u"tok-new-%1"_s.arg(*sessions);
            if (*sessions == 1 && first == d::FirstVerify::unreadableSession)
                return test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, token},
                                                                 {u"user"_s, QJsonObject{{u"id"_s, d::kUser}}}});
            if (*sessions == 1 && first == d::FirstVerify::lateSession)
                return test::FakeResponse::heldBy(held);
            return test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, token}, {u"user"_s, d::user()}});
        });

        auto factory = std::make_shared<test::ScriptedEngineFactory>();
        factory->fetchesGrants = true;
        PelkoApp app;
        app.setRecorderPartsForTesting({[] { return std::make_unique<test::FakeAudioInput>(); }, factory});
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);

        // A recording in the cloud.
        app.router().navigate(Route::workspace());
        RecordingWorkspaceView *workspace = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((workspace = window->findChild<RecordingWorkspaceView *>()) && workspace->isVisible()
                                     && workspace->showsSetupPane(),
                                 test::kHangLimitMs);
        d::click(workspace->startButton());
        RecordingController &recorder = app.recorder();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.transcriber() && recorder.activeEngine() == LiveTranscriptionEngine::soniox,
                                 test::kHangLimitMs);
        auto *badge = workspace->findChild<TranscriptionEngineBadge *>();
        QVERIFY(badge);
        QTRY_VERIFY_WITH_TIMEOUT(badge->isVisible() && !badge->isOnDevice(), test::kHangLimitMs);

        // The server stops taking the session: the cloud connection drops, its new grant is refused, and the
        // account's check (as any refused request asks for) ends the session.
        *expired = true;
        auto *cloud = dynamic_cast<test::ScriptedCloudEngine *>(recorder.transcriber());
        QVERIFY(cloud);
        cloud->fail(LiveEngineError{LiveEngineError::Kind::other, u"The connection was closed"_s});
        runDetached(app.account().refreshUser());
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.transcriber() && recorder.activeEngine() == LiveTranscriptionEngine::onDevice,
                                 test::kHangLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(badge->shownReason(), std::optional(u"Not signed in"_s), test::kHangLimitMs);
        QVERIFY(recorder.transcriptionWarning());

        // Sign In Again, and the code.
        QAbstractButton *again = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((again = d::dialogButton(window, u"Sign In Again"_s)), test::kHangLimitMs);
        d::click(again);
        AccountSignInView *form = d::signInWithCode(window);
        QVERIFY(form);
        switch (first) {
        case d::FirstVerify::session:
            break;
        case d::FirstVerify::unreadableSession:
            // The sheet says so and takes the code again.
            QTRY_COMPARE_WITH_TIMEOUT(form->errorLine()->text(), std::optional(shownError), test::kHangLimitMs);
            QVERIFY(!app.account().isSignedIn());
            d::typeCode(form);
            break;
        case d::FirstVerify::lateSession:
            // No answer comes; the user closes the sheet, opens it again from the sidebar and signs in with a
            // second code. The first answer arrives after that.
            QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 1, test::kHangLimitMs);
            d::closeSheet(form);
            d::openSheetFromSidebar(app, window);
            QVERIFY(d::signInWithCode(window));
            QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);
            held->release(test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-new-1"_s},
                                                                    {u"user"_s, d::user()}}));
            app.router().navigate(Route::workspace());
            break;
        }

        // One session is kept, the one key storage holds; every other session the sign-in made is signed out.
        QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("POST", u"/v1/auth/logout"_s).size(), signedOut.size(),
                                  test::kHangLimitMs);
        QCOMPARE(app.account().session()->sessionToken, kept);
        QCOMPARE(AccountSession::storedToken(), std::optional(kept));
        QStringList revoked;
        for (const test::RecordedRequest &request : m_server->requests("POST", u"/v1/auth/logout"_s))
            revoked.append(d::bearer(request));
        QCOMPARE(revoked, signedOut);
        QTRY_VERIFY_WITH_TIMEOUT(!d::shownSignIn(window), test::kHangLimitMs);

        // The recording asks for a grant with the kept session and goes back to the cloud; the page says so.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<test::RecordedRequest> asked = m_server->requests("POST", d::kGrantPath);
                return !asked.isEmpty() && d::bearer(asked.last()) == kept;
            }(),
            test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.transcriber() && recorder.activeEngine() == LiveTranscriptionEngine::soniox,
                                 test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT((workspace = window->findChild<RecordingWorkspaceView *>()) && workspace->isVisible(),
                                 test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT((badge = workspace->findChild<TranscriptionEngineBadge *>()) && badge->isVisible()
                                     && !badge->isOnDevice(),
                                 test::kHangLimitMs);
        QCOMPARE(badge->engineText(), u"Cloud"_s);
        QCOMPARE(badge->shownReason(), std::nullopt);
        QCOMPARE(recorder.transcriptionWarning(), std::nullopt);
        const NoticeRow *notice = workspace->notices()->row(Notice::transcriptionWarning);
        QVERIFY(!notice || !notice->isVisible());
        window->close();
    }
};

PELKO_TEST(SignInAgainWhileRecordingTest)
#include "tst_sign_in_again_while_recording.moc"
