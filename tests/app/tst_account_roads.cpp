// The roads a user walks around the account, in the main window against the fake server: deleting the account to
// the end through its dialogs, signing in with a code, a session that expires, and a browser that cannot be opened.
#include "account/account_error.h"
#include "account/account_session.h"
#include "account/account_store.h"
#include "account/sign_in_prompt.h"
#include "account/local_wipe.h"
#include "account/terms_acknowledgement.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/project_detail_container.h"
#include "app/root_view.h"
#include "core/app_paths.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "window_roads.h"
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "ui/today/recent_opened.h"
#include "library/library_store.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_store.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/detail/project_detail_view.h"
#include "ui/account/deletion/account_deletion_code_sheet.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/code_field.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/kit/styled_button.h"
#include "account/deletion/account_deletion_flow.h"
#include "ui/settings/local_wipe_toggle.h"
#include "ui/settings/mac_delete_account_section.h"
#include "ui/settings/sheet_parts.h"
#include "ui/today/recent_opened.h"
#include "model/color_theme.h"
#include "ui/kit/theme_store.h"
#include "ui/kit/elastic_switch.h"
#include "support/desktop_links.h"
#include "support/fake_server.h"
#include "ui/kit/menu_icon_contrast.h"
#include "ui/account/account_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "model/color_theme.h"
#include "support/test_environment.h"
#include "support/hang_limit.h"
#include "support/requests_made.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QPointer>
#include <QTest>
#include <QUuid>
#include <QWindow>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_account_roads_detail {

// Nobody signed in, and the routes of a sign-in with an e-mailed code: each verify makes a new session, tok-1, tok-2, … as a server does.
void routeCodeSignIn(test::FakeServer &server)
{
    KeychainStore::remove(KeychainStore::Key::accountSession);
    server.route("POST", u"/v1/auth/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
    auto sessions = std::make_shared<int>(0);
    server.route("POST", u"/v1/auth/email/verify"_s, [sessions](const test::RecordedRequest &) {
        ++*sessions;
        return test::FakeResponse::json(
            200, QJsonObject{{u"session_token"_s, u"tok-%1"_s.arg(*sessions)},
                             {u"user"_s, QJsonObject{{u"id"_s, u"code-user"_s},
                                                     {u"email"_s, u"ana@example.com"_s},
                                                     {u"providers"_s, QJsonArray{u"email"_s}}}}});
    });
    server.route("GET", u"/v1/me"_s,
                 test::FakeResponse::json(200, QJsonObject{{u"id"_s, u"code-user"_s},
                                                           {u"email"_s, u"ana@example.com"_s},
                                                           {u"providers"_s, QJsonArray{u"email"_s}}})
                     .withDelay(std::chrono::milliseconds(150)));
    // Answers that take a moment, as a real server's do, so requests made side by side are seen as such.
    server.route("POST", u"/v1/marketing/preferences"_s,
                 test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}).withDelay(std::chrono::milliseconds(300)));
    server.route("GET", u"/v1/me/profile-review"_s,
                 test::FakeResponse::json(200, QJsonObject{{u"status"_s, u"none"_s}})
                     .withDelay(std::chrono::milliseconds(150)));
}

// Opens the sign-in sheet and signs in through it as a user does: the consent tick and the buttons clicked, the
// address and the code typed. Returns once the account is signed in with `token`.
// A signed-out user's click on the sidebar's account button: the account sheet with its sign-in page.
AccountSignInView *openSignInSheet(QWidget *window)
{
    AccountArea *area = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((area = window->findChild<AccountArea *>()) && area->mainButton()->isVisible(),
                                 test::kHangLimitMs);
    }();
    if (!area)
        return nullptr;
    QTest::mouseClick(area->mainButton(), Qt::LeftButton, {}, area->mainButton()->rect().center());
    AccountSignInView *form = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<AccountSignInView *>()) && form->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    }();
    return QTest::currentTestFailed() ? nullptr : form;
}

void signInWithCode(PelkoApp &app, QWidget *window, const QString &token)
{
    AccountSignInView *form = openSignInSheet(window);
    QVERIFY(form);
    if (!form->agreed())
        QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
    QVERIFY(form->agreed());
    QTRY_VERIFY_WITH_TIMEOUT(form->emailButton()->isEnabled(), test::kHangLimitMs);
    QTest::mouseClick(form->emailButton(), Qt::LeftButton, {}, form->emailButton()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(form->emailField() && form->emailField()->isVisible(), test::kHangLimitMs);
    QTest::keyClicks(form->emailField(), u"ana@example.com"_s);
    QTest::keyClick(form->emailField(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(form->codeField() && form->codeField()->isVisible(), test::kHangLimitMs);
    QVERIFY(form->codeField()->input()->hasFocus());
    // Through the window, as the keyboard's keys arrive.
    QWindow *typedInto = form->window()->windowHandle();
    for (char digit : QByteArrayView("482913"))
        QTest::keyClick(typedInto, digit);
    QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(app.account().session()->sessionToken, token, test::kHangLimitMs);
}

} // namespace pelko::tst_account_roads_detail

class AccountRoadsTest : public QObject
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
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void deletionRunsToTheEnd_data()
    {
        QTest::addColumn<bool>("wipe");
        QTest::newRow("account only") << false;
        QTest::newRow("and content on this device") << true;
    }

    // Settings › Delete Account: the e-mailed code, the three dialogs by their buttons, DELETE /v1/me with the
    // code, and this device's content removed only when the user chose so.
    void deletionRunsToTheEnd()
    {
        using namespace pelko;
        QFETCH(bool, wipe);
        const QString user = wipe ? u"del-wipe"_s : u"del-keep"_s;
        if (wipe) {
            // The profile's own settings file, read back from the disk at the end.
            QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/settings.json"_s);
            Settings::setStandard(nullptr);
        }
        test::saveAccountSession(u"tok-del"_s, user);
        m_server->route("GET", u"/v1/me/deletion"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true},
                                                                  {u"verify"_s, u"email"_s},
                                                                  {u"verify_email"_s, u"a***@example.com"_s}}));
        m_server->route("POST", u"/v1/me/delete/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        m_server->route("DELETE", u"/v1/me"_s, test::FakeResponse::json(200, QJsonObject()));

        // The account's library with one recording whose audio folder holds a file.
        LibraryStore &library = LibraryContainer::shared().container(user);
        MeetingProject *project = library.insert(std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording));
        QVERIFY(library.save());
        const QString recordingFolder = RecordingStore::folderPath(project->id());
        QVERIFY(QDir().mkpath(recordingFolder));
        QFile audio(recordingFolder + u"/part-1.caf"_s);
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("audio");
        audio.close();
        const QString accountFolder = appSupportFolder() + u"/Accounts/"_s + LocalWipe::safeFolderName(user);
        QVERIFY(QFileInfo::exists(accountFolder + u"/Pelko.store"_s));
        const QString recording = LocalWipe::idText(project->id());
        // Another account's recording, opened on this device before.
        const QString othersRecording = LocalWipe::idText(QUuid::createUuid());
        Settings::standard().setStringList(u"today.recentOpened"_s, {othersRecording});

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        // The recording opened, so that it heads the recently opened list; the look kept for the account.
        app.router().navigate(Route::detail(project->id()));
        QTRY_COMPARE_WITH_TIMEOUT(Settings::standard().stringListValue(u"today.recentOpened"_s),
                                  std::optional(QStringList({recording, othersRecording})), test::kHangLimitMs);
        app.router().navigate(Route::home());
        QCOMPARE(Settings::standard().stringValue(u"look.lastUserID"_s), std::optional(user));
        QCOMPARE(Settings::standard().stringValue(LibraryContainer::kLegacyClaimedByKey), std::optional(user));
        QCOMPARE(Settings::standard().stringValue(u"events.legacyClaimedBy"_s), std::optional(user));
        ThemeStore::shared().choose(ColorTheme::all().last(), true);
        QDialog *subpage = test::openSettingsSubpage(app.router(), window, u"deleteAccount"_s);
        QVERIFY(subpage);
        const QPointer<MacDeleteAccountSection> section = subpage->findChild<MacDeleteAccountSection *>();
        QVERIFY(section);
        if (wipe) {
            QTest::mouseClick(section->wipeToggle()->toggle(), Qt::LeftButton, {},
                              section->wipeToggle()->toggle()->rect().center());
            QVERIFY(section->wipe());
        }
        QTest::mouseClick(section->deleteButton(), Qt::LeftButton, {}, section->deleteButton()->rect().center());

        // The code sheet asks for the code at once; six digits submit it.
        QDialog *codeDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((codeDialog = window->findChild<QDialog *>(u"AccountDeletionCodeDialog"_s))
                                     && codeDialog->isVisible(),
                                 test::kHangLimitMs);
        auto *codeSheet = codeDialog->findChild<AccountDeletionCodeSheet *>();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("POST", u"/v1/me/delete/start"_s).size(), 1, test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!section->flow().sending(), test::kHangLimitMs);
        QTest::keyClicks(codeSheet->codeField()->input(), u"482913"_s);

        using S = MacDeleteAccountSection;
        test::clickDialogButton(S::dialogTexts(1, wipe).destructive);
        test::clickDialogButton(S::dialogTexts(2, wipe).destructive);
        test::clickDialogButton(S::dialogTexts(3, wipe).destructive);

        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("DELETE", u"/v1/me"_s).size(), 1, test::kHangLimitMs);
        const test::RecordedRequest request = m_server->requests("DELETE", u"/v1/me"_s).first();
        QCOMPARE(request.json().toObject().value(u"code"_s).toString(), u"482913"_s);
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-del"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        if (wipe) {
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(recordingFolder), test::kHangLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(accountFolder), test::kHangLimitMs);
            // The plan is let go once the last of it is done.
            QTRY_VERIFY_WITH_TIMEOUT(LocalWipe::loadPending().isEmpty(), test::kHangLimitMs);
            // Nothing in the settings file names the account or its recording any more; the other account's
            // recording is still in the shared list, and the legacy claims stay settled.
            QFile stored(Settings::standard().filePath());
            QVERIFY(stored.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(stored.readAll());
            QVERIFY2(!text.contains(user), qPrintable(text));
            QVERIFY2(!text.contains(recording, Qt::CaseInsensitive), qPrintable(text));
            QVERIFY2(text.contains(othersRecording), qPrintable(text));
            QVERIFY(Settings::standard().contains(LibraryContainer::kLegacyClaimedByKey));
            QVERIFY(Settings::standard().contains(u"events.legacyClaimedBy"_s));
            QCOMPARE(RecentOpened::shared().ids(), QList<QUuid>{QUuid::fromString(othersRecording)});
        } else {
            // Nothing on this device is removed. A wipe is decided as the deletion signs out: its plan is kept
            // (so that a quit cannot lose it) before it runs, and the library stays open signed out only when it
            // is not wiped. Once the deletion has ended, neither can change.
            QTRY_VERIFY_WITH_TIMEOUT(!section || !section->deleting(), test::kHangLimitMs);
            QVERIFY(LocalWipe::loadPending().isEmpty());
            QVERIFY(LibraryContainer::isKept(user));
            QVERIFY(QFileInfo::exists(audio.fileName()));
            QVERIFY(QFileInfo::exists(accountFolder + u"/Pelko.store"_s));
        }
        window->close();
    }

    // The session expires while a recording of the account is open: every route answers 401, the account is
    // signed out, and the recording's page closes with it; nothing of the signed-out account's recording is left
    // on screen, and Back does not lead to it either.
    void expiredSessionClosesTheAccountsPages()
    {
        using namespace pelko;
        const QString user = u"expiring-user"_s;
        test::saveAccountSession(u"tok-exp"_s, user);
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, user},
                                                                  {u"email"_s, u"ana@example.com"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        LibraryStore &library = LibraryContainer::shared().container(user);
        const QString title = u"Organic chemistry lecture"_s;
        const QString line = u"Benzene rings are flat and stable."_s;
        MeetingProject *project = library.insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        project->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 4.0, .text = line}});
        QVERIFY(library.save());
        const QUuid id = project->id();

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        app.router().navigate(Route::home());
        app.router().navigate(Route::detail(id));
        ProjectDetailView *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = window->findChild<ProjectDetailView *>()) && detail->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(detail->project()->title(), title);

        // From now on the server refuses the session on every route; the account's next refresh meets it.
        const auto refused = [](const test::RecordedRequest &) {
            return test::FakeResponse::json(401, QJsonObject{{u"error"_s, u"unauthorized"_s}});
        };
        m_server->route("GET", u"/v1/me"_s, refused);
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            m_server->routePrefix(method, u"/"_s, refused);
        runDetached(app.account().refreshUser());
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        // The dialog says what is true: the server refused the sign-in (expired, or the account deleted on another
        // device), and the account's recordings stay on this device without being shown signed out.
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        const QString told = DialogCenter::shared().current()->message;
        QVERIFY2(told.contains(u"deleted on another device"_s) && told.contains(u"aren’t shown while signed out"_s)
                     && !told.contains(u"still here"_s),
                 qPrintable(told));
        test::clickDialogButton(u"Close"_s);

        RootView *root = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((root = qobject_cast<RootView *>(window->centralWidget())) && root->isVisible()
                                     && root->page(),
                                 test::kHangLimitMs);
        QCoreApplication::processEvents();
        QVERIFY(app.router().currentRoute() != Route::detail(id));
        for (const Route &route : app.router().stack() + app.router().forwardStack())
            QVERIFY(route != Route::detail(id));
        QVERIFY(!qobject_cast<ProjectDetailContainer *>(root->page()));
        for (ProjectDetailView *view : window->findChildren<ProjectDetailView *>())
            QVERIFY(!view->isVisible());
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible())
                QVERIFY2(!label->text().contains(title) && !label->text().contains(line), qPrintable(label->text()));
        }
        window->close();
    }

    // The account sheet in the main window: the consent ticked, the address typed, the six digits typed into the
    // code field as a user types them. One code entry is one verify request, and the session it made (the one in
    // key storage) is the one every later request carries.
    void codeEntrySignsInOnce()
    {
        using namespace pelko;
        tst_account_roads_detail::routeCodeSignIn(*m_server);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        test::RequestsMade made;
        tst_account_roads_detail::signInWithCode(app, window, u"tok-1"_s);
        if (QTest::currentTestFailed())
            return;
        // A second submission is a second verify request made. The code can be submitted only while the sheet
        // shows it; once the sheet has closed and what the sign-in asked has been answered, it is counted.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<AccountSignInView *>()
                                     || !window->findChild<AccountSignInView *>()->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(made.waitUntilQuiet());
        QCOMPARE(made.count(u"/v1/auth/email/verify"_s), 1);
        QCOMPARE(m_server->requests("POST", u"/v1/auth/email/verify"_s).size(), 1);
        const std::optional<QString> kept = AccountSession::storedToken();
        QCOMPARE(kept, std::optional(u"tok-1"_s));
        QCOMPARE(app.account().session()->sessionToken, u"tok-1"_s);
        const QList<test::RecordedRequest> all = m_server->requests();
        for (const test::RecordedRequest &request : all) {
            if (request.header("authorization").isEmpty())
                continue;
            QVERIFY2(request.header("authorization") == "Bearer tok-1",
                     qPrintable(QString::fromLatin1(request.method) + u' ' + request.path + u' '
                                + QString::fromLatin1(request.header("authorization"))));
        }
        window->close();
    }

    // A first sign-in, a sign-out and a second sign-in in one run: the tips-and-offers choice made on the sign-in
    // page is sent once at each sign-in and then forgotten, and the profile review is asked for once each time.
    void signInSendsThePendingChoiceOnce()
    {
        using namespace pelko;
        tst_account_roads_detail::routeCodeSignIn(*m_server);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto settle = [this](test::RequestsMade &made) {
            // Whatever a sign-in sets off is a request made as it runs (watched from before the sign-in), and each
            // answer may set off more: once every request made has been answered and the answers' turns have run
            // without making another, it is counted.
            [&made] { QVERIFY(made.waitUntilQuiet()); }();
            return std::pair(m_server->requests("POST", u"/v1/marketing/preferences"_s).size(),
                             m_server->requests("GET", u"/v1/me/profile-review"_s).size());
        };
        auto first = std::make_unique<test::RequestsMade>();
        tst_account_roads_detail::signInWithCode(app, window, u"tok-1"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(settle(*first), std::pair(qsizetype(1), qsizetype(1)));
        first.reset();
        QCOMPARE(storedMarketingChoice(u"code-user"_s), std::nullopt);

        app.account().signOutAndRevoke();
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        m_server->clearRequests();
        test::RequestsMade second;
        tst_account_roads_detail::signInWithCode(app, window, u"tok-2"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(settle(second), std::pair(qsizetype(1), qsizetype(1)));
        const test::RecordedRequest sent = m_server->requests("POST", u"/v1/marketing/preferences"_s).first();
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok-2"));
        window->close();
    }

    // The consent box worked by an assistive tool, as a screen reader user works it (its Toggle action, the one it
    // offers): ticked, it lets the e-mail sign-in start; cleared again, it holds it back.
    void consentFollowsAssistiveToggle()
    {
        using namespace pelko;
        const QString action = QAccessibleActionInterface::toggleAction();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AccountSignInView *form = tst_account_roads_detail::openSignInSheet(window);
        if (QTest::currentTestFailed())
            return;
        if (form->agreed())
            QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
        QVERIFY(!form->agreed());
        QVERIFY(!form->emailButton()->isEnabled());
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form->consentBox());
        QVERIFY(box && box->actionInterface());
        QCOMPARE(box->text(QAccessible::Name), u"Agree to the terms"_s);
        QVERIFY2(box->actionInterface()->actionNames().contains(action),
                 qPrintable(box->actionInterface()->actionNames().join(u", "_s)));
        for (const bool ticked : {true, false}) {
            box->actionInterface()->doAction(action);
            QTRY_COMPARE_WITH_TIMEOUT(bool(box->state().checked), ticked, test::kHangLimitMs);
            QCOMPARE(form->emailButton()->isEnabled(), ticked);
            QCOMPARE(form->agreed(), ticked);
            QCOMPARE(QAccessible::queryAccessibleInterface(form->emailButton())->state().disabled, !ticked);
        }
        window->close();
    }

    void disabledEmailButtonKeepsContrast_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }

    // Before the consent is ticked, "Sign in with Email" looks off: a neutral grey, not the brand blue it has once
    // ticked (the brand made weaker stayed nearly the enabled blue in the light look), with its label still the
    // light one of the button, lighter than the fill and at 3:1 against it in the picture the sheet shows, in
    // either look (it was drawn in the palette's grey, dark on the blue, and later white on a faded blue).
    void disabledEmailButtonKeepsContrast()
    {
        using namespace pelko;
        QFETCH(QString, look);
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Settings::standard().setString(u"app.appearance"_s, look);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AccountSignInView *form = tst_account_roads_detail::openSignInSheet(window);
        if (QTest::currentTestFailed())
            return;
        if (form->agreed())
            QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
        StyledButton *button = form->emailButton();
        QVERIFY(!button->isEnabled());
        QCOMPARE(Appearance::currentColorScheme() == ColorScheme::dark, look == u"dark"_s);
        QWidget *sheet = form->window();
        QCoreApplication::processEvents();
        const QImage picture = sheet->grab().toImage();
        picture.save(test::artifactsFolder() + u"/email-button-disabled-"_s + look + u".png"_s);
        const qreal dpr = picture.devicePixelRatio();
        const QRect area(button->mapTo(sheet, QPoint(0, 0)), button->size());
        // The fill beside the label, and the label's most distinct pixel.
        const QColor fill = picture.pixelColor(QPoint(area.left() + 12, area.center().y()) * dpr);
        auto *label = button->content()->findChild<AccountText *>();
        QVERIFY(label);
        const QRect text(label->mapTo(sheet, QPoint(0, 0)), label->size());
        double best = 1;
        QColor ink = fill;
        for (int x = int(text.left() * dpr); x < int(text.right() * dpr); ++x) {
            for (int y = int(text.top() * dpr); y < int(text.bottom() * dpr); ++y) {
                const double ratio = kit_test::contrastRatio(picture.pixelColor(x, y), fill);
                if (ratio > best) {
                    best = ratio;
                    ink = picture.pixelColor(x, y);
                }
            }
        }
        const QString seen = u"label %1 against fill %2: %3:1"_s.arg(ink.name(), fill.name()).arg(best, 0, 'f', 2);
        QVERIFY2(kit_test::relativeLuminance(ink) > kit_test::relativeLuminance(fill), qPrintable(seen));
        QVERIFY2(best >= 3.0, qPrintable(seen));
        // Ticked, the button takes the brand fill: the disabled one is another colour, without the brand's hue.
        QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
        QTRY_VERIFY(button->isEnabled());
        QCoreApplication::processEvents();
        const QImage enabled = sheet->grab().toImage();
        const QColor brand = enabled.pixelColor(QPoint(area.left() + 12, area.center().y()) * dpr);
        const QString looks = u"disabled %1, enabled %2"_s.arg(fill.name(), brand.name());
        QVERIFY2(fill.hsvSaturationF() < 0.1 && brand.hsvSaturationF() > 0.5, qPrintable(looks));
        QVERIFY2(qAbs(fill.red() - brand.red()) + qAbs(fill.green() - brand.green())
                         + qAbs(fill.blue() - brand.blue()) > 120,
                 qPrintable(looks));
        window->close();
    }

    // Home's Recent cards give a recording's length as every other place does: 90 s reads 1 min and 150 s 2 min
    // (whole minutes), not 2m and 3m.
    void homeCardsGiveTheLengthAsEverywhere()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LibraryStore &library = LibraryContainer::shared().guest();
        QList<QUuid> ids;
        for (const double seconds : {90.0, 150.0}) {
            MeetingProject *project = library.insert(
                std::make_unique<MeetingProject>(u"Lecture of %1 s"_s.arg(seconds), SourceKind::recording));
            project->setDurationSeconds(seconds);
            ids.append(project->id());
        }
        QVERIFY(library.save());
        const auto restore = qScopeGuard([&library, ids] {
            for (MeetingProject *project : library.fetchProjects().value_or(QList<MeetingProject *>()))
                if (ids.contains(project->id()))
                    library.remove(project);
            (void)library.save();
        });
        for (const QUuid &id : ids)
            RecentOpened::shared().touch(id);
        app.router().navigate(Route::today());
        QStringList metas;
        QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<QWidget *>(u"TodayRecentCard"_s).size() >= 2, test::kHangLimitMs);
        for (QWidget *card : window->findChildren<QWidget *>(u"TodayRecentCard"_s))
            for (QLabel *label : card->findChildren<QLabel *>())
                if (label->text().contains(u" · "_s))
                    metas << label->text();
        const auto shows = [&metas](const QString &length) {
            return std::any_of(metas.cbegin(), metas.cend(), [&](const QString &m) { return m.endsWith(length); });
        };
        QVERIFY2(shows(u" · 1 min"_s) && shows(u" · 2 min"_s) && !shows(u"m"_s) && !shows(u" · 3 min"_s),
                 qPrintable(metas.join(u" | "_s)));
        window->close();
    }

    // A search on Home that one recording matches shows that one card at its own height, not stretched over the
    // height the other column gives the row with its top and bottom lines apart and nothing between.
    void singleHomeResultKeepsItsHeight()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1400, 900);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LibraryStore &library = LibraryContainer::shared().guest();
        QList<QUuid> ids;
        for (const QString &title : {u"Osmosis lecture"_s, u"Membranes"_s, u"Enzymes"_s}) {
            MeetingProject *project = library.insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            project->setDurationSeconds(600);
            ids.append(project->id());
        }
        QVERIFY(library.save());
        const auto restore = qScopeGuard([&library, ids] {
            for (MeetingProject *project : library.fetchProjects().value_or(QList<MeetingProject *>()))
                if (ids.contains(project->id()))
                    library.remove(project);
            (void)library.save();
        });
        for (const QUuid &id : ids)
            RecentOpened::shared().touch(id);
        app.router().navigate(Route::today());
        QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<QWidget *>(u"TodayRecentCard"_s).size() == 3, test::kHangLimitMs);
        app.router().setSearchQuery(u"Osmosis"_s);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<QWidget *> cards = window->findChildren<QWidget *>(u"TodayRecentCard"_s);
                card = cards.size() == 1 && cards.first()->isVisible() ? cards.first() : nullptr;
                return card != nullptr;
            }(),
            test::kHangLimitMs);
        QCoreApplication::processEvents();
        const int own = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
        QVERIFY2(card->height() <= own + 2, qPrintable(u"the card is %1 px high for %2 px of its own"_s
                                                          .arg(card->height())
                                                          .arg(own)));
        window->close();
    }

    void signInPillTextReads_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("look");
        QTest::newRow("Aurora Night, dark") << u"AuroraNight"_s << u"dark"_s;
        QTest::newRow("Titanium, dark") << u"Titanium"_s << u"dark"_s;
        QTest::newRow("Sage, dark") << u"Sage"_s << u"dark"_s;
        QTest::newRow("Aurora Night, light") << u"AuroraNight"_s << u"light"_s;
    }

    // Signed out, the sidebar's "Sign In" pill writes its label in the theme's colour for text on its brand, which
    // reads at 4.5:1 on these themes' fills in the picture of the window (white on the dark looks' light brands
    // read 1.5 to 2.1:1).
    void signInPillTextReads()
    {
        using namespace pelko;
        QFETCH(QString, theme);
        QFETCH(QString, look);
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Settings::standard().setString(u"app.appearance"_s, look);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ThemeStore::shared().choose(ColorTheme::theme(theme), false);
        const auto restore = qScopeGuard([] { ThemeStore::shared().resetToDefault(); });
        QCOMPARE(ThemeStore::shared().current().id, theme);
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        QLabel *pill = area->signInPill();
        QTRY_VERIFY(pill->isVisible());
        // The windows cross-fade from the old theme's picture; the picture is taken once the fill in the label's
        // margin, as drawn in the sidebar, is the new theme's brand.
        const QRect area2(pill->mapTo(window, QPoint(0, 0)), pill->size());
        const QColor brand = themeBrandColor().color();
        QImage picture;
        QColor fill;
        const auto distance = [&brand](const QColor &c) {
            return qAbs(c.red() - brand.red()) + qAbs(c.green() - brand.green()) + qAbs(c.blue() - brand.blue());
        };
        const auto settled = [&] {
            picture = window->grab().toImage();
            fill = picture.pixelColor(QPoint(area2.left() + 6, area2.center().y()) * picture.devicePixelRatio());
            return distance(fill) < 24;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(fill.name() + u" for the brand "_s + brand.name()),
                                  test::kHangLimitMs);
        picture.save(test::artifactsFolder() + u"/sign-in-pill-"_s + theme + u"-"_s + look + u".png"_s);
        const qreal dpr = picture.devicePixelRatio();
        double best = 1;
        QColor ink = fill;
        // Only inside the capsule's straight middle, where the label is: its round ends show the sidebar beside.
        const QRect inside = area2.adjusted(area2.height() / 2, 3, -area2.height() / 2, -3);
        for (int x = int(inside.left() * dpr); x < int(inside.right() * dpr); ++x) {
            for (int y = int(inside.top() * dpr); y < int(inside.bottom() * dpr); ++y) {
                const double ratio = kit_test::contrastRatio(picture.pixelColor(x, y), fill);
                if (ratio > best) {
                    best = ratio;
                    ink = picture.pixelColor(x, y);
                }
            }
        }
        const QString seen = u"label %1 on %2: %3:1"_s.arg(ink.name(), fill.name()).arg(best, 0, 'f', 2);
        QVERIFY2(best >= 4.5, qPrintable(seen));
        window->close();
    }

    // Sign in with Apple on a desktop with nothing to open the browser with: the sheet says so and stops waiting.
    void appleSignInWithoutABrowserShowsAnError()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        // The program's own road to the desktop, which finds an xdg-open that answers as on a desktop without a
        // browser or a desktop environment to ask.
        const test::StandInXdgOpen opener;
        QVERIFY(opener.isValid());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SignInPrompt::shared().setShown(true);
        AccountSignInView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<AccountSignInView *>()) && form->isVisible(),
                                 test::kHangLimitMs);
        if (!form->agreed())
            form->toggleAgreed();
        QTRY_VERIFY_WITH_TIMEOUT(form->appleButton() && form->appleButton()->isEnabled(), test::kHangLimitMs);
        QTest::mouseClick(form->appleButton(), Qt::LeftButton, {}, form->appleButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(form->errorLine()->text(),
                                  std::optional(AccountError(AccountError::appleFailed).description()),
                                  test::kHangLimitMs);
        QVERIFY(!form->appleWaitingRow() || !form->appleWaitingRow()->isVisible());
        QVERIFY(form->appleButton()->isEnabled());
        QCOMPARE(opener.calls().size(), 1);
        QVERIFY2(QUrl(opener.calls().first()).path().endsWith(u"/v1/auth/apple/web/start"_s),
                 qPrintable(opener.calls().first()));
        SignInPrompt::shared().setShown(false);
        window->close();
    }
};

PELKO_TEST(AccountRoadsTest)
#include "tst_account_roads.moc"
