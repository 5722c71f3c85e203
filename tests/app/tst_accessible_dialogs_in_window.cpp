// What a screen reader hears of the dialogs drawn as cards inside the main window: the recording consent before
// the first recording, the question when a recording ends, the notifications primer. Each is a modal dialog
// element named by its title and described by its message, so the question is spoken before its buttons. The
// sign-in page's consent box is named by what ticking it does, with the terms it stands for as its description.
#include "account/recording_consent_gate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "model/route.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "support/fake_audio_input.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/sidebar_recording_card.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_dialogs_in_window_detail {

// The dialog card a host of `window` shows now, or null.
QWidget *shownDialogCard(QWidget *window)
{
    for (DialogHost *host : window->findChildren<DialogHost *>()) {
        if (host->isVisible() && host->card() && host->card()->isVisible() && host->shownModel())
            return host->card();
    }
    return nullptr;
}

DialogHost *hostOf(QWidget *card)
{
    return card ? qobject_cast<DialogHost *>(card->parentWidget()) : nullptr;
}

// `card` is read as a modal dialog named `title` and described by `message`; empty when it is.
QString dialogFault(QWidget *card, const QString &title, const QString &message)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(card);
    if (!element)
        return u"no element"_s;
    QStringList faults;
    if (element->role() != QAccessible::Dialog)
        faults << u"role %1, not a dialog"_s.arg(int(element->role()));
    if (!element->state().modal)
        faults << u"not modal"_s;
    if (element->text(QAccessible::Name) != title)
        faults << u"named \"%1\", titled \"%2\""_s.arg(element->text(QAccessible::Name), title);
    if (element->text(QAccessible::Description) != message)
        faults << u"described \"%1\", says \"%2\""_s.arg(element->text(QAccessible::Description), message);
    return faults.join(u"; "_s);
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace pelko::tst_accessible_dialogs_in_window_detail

class AccessibleDialogsInWindowTest : public QObject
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
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // Signed in without the recording consent: Start asks for it first ("Before You Record"); agreed, the
    // recording runs, and ending it from the sidebar's card asks what to keep. Both are read as dialogs.
    void recordingDialogsAreReadAsDialogs()
    {
        using namespace pelko;
        namespace d = tst_accessible_dialogs_in_window_detail;
        using Phase = RecordingController::Phase;
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u1\",\"providers\":[\"email\"]}}"_s,
                                    KeychainStore::Key::accountSession));
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, u"u1"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        QVERIFY(!RecordingConsentGate::storedConsent());
        PelkoApp app;
        app.setRecorderPartsForTesting({[] { return std::make_unique<test::FakeAudioInput>(); },
                                        std::make_shared<test::ScriptedEngineFactory>()});
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        app.router().navigate(Route::workspace());
        RecordingWorkspaceView *workspace = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((workspace = window->findChild<RecordingWorkspaceView *>()) && workspace->isVisible()
                                     && workspace->showsSetupPane(),
                                 test::kHangLimitMs);
        d::click(workspace->startButton());
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = d::shownDialogCard(window)), test::kHangLimitMs);
        const DialogModel consent = *d::hostOf(card)->shownModel();
        QCOMPARE(consent.title, u"Before You Record"_s);
        QVERIFY(consent.message.contains(u"speech-to-text provider"_s));
        QString fault = d::dialogFault(card, consent.title, consent.message);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // Agreed: the recording starts.
        QAbstractButton *agree = card->findChild<QAbstractButton *>(consent.actions.first().id.toString());
        QVERIFY(agree);
        d::click(agree);
        QTRY_COMPARE_WITH_TIMEOUT(app.recorder().phase(), Phase::recording, test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!d::shownDialogCard(window), test::kHangLimitMs);
        app.router().navigate(Route::home());
        SidebarRecordingCard *recordingCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((recordingCard = window->findChild<SidebarRecordingCard *>())
                                     && recordingCard->isVisible(),
                                 test::kHangLimitMs);
        d::click(recordingCard->stopButton());
        QTRY_VERIFY_WITH_TIMEOUT((card = d::shownDialogCard(window)), test::kHangLimitMs);
        const DialogModel ending = *d::hostOf(card)->shownModel();
        QVERIFY(ending.id != consent.id && !ending.title.isEmpty() && !ending.message.isEmpty());
        fault = d::dialogFault(card, ending.title, ending.message);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The first cancel action goes on recording.
        for (const DialogAction &action : ending.actions) {
            if (action.kind == DialogAction::Kind::cancel) {
                d::click(card->findChild<QAbstractButton *>(action.id.toString()));
                break;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!d::shownDialogCard(window), test::kHangLimitMs);
        window->close();
    }

    // A profile past its onboarding asked about notifications: the primer card is the dialog "Turn On
    // Notifications" with its explanation.
    void notificationPrimerIsReadAsADialog()
    {
        using namespace pelko;
        namespace d = tst_accessible_dialogs_in_window_detail;
        Settings::standard().setBool(QString::fromLatin1(kOnboardingDoneKey), true);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto answer = qScopeGuard([] {
            if (PermissionPrimer::shared().pending())
                PermissionPrimer::shared().answer(false);
        });
        std::optional<bool> chosen;
        auto asking = [](std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await PermissionPrimer::shared().ask(PermissionKind::notifications);
        }(chosen);
        PermissionPrimerHost *host = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((host = window->findChild<PermissionPrimerHost *>()) && host->card()
                                     && host->card()->isVisible(),
                                 test::kHangLimitMs);
        const PermissionPrimerContent content = permissionPrimerContent(PermissionKind::notifications);
        QCOMPARE(content.title, u"Turn On Notifications"_s);
        const QString fault = d::dialogFault(host->card(), content.title, content.explanation);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        d::click(host->card()->notNowButton());
        QTRY_COMPARE_WITH_TIMEOUT(chosen, std::optional<bool>(false), test::kHangLimitMs);
        window->close();
    }

    // The sign-in page's consent box: named by its act, the terms it agrees to read as its description.
    void signInConsentBoxCarriesTheTerms()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AccountArea *area = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((area = window->findChild<AccountArea *>()) && area->mainButton()->isVisible(),
                                 test::kHangLimitMs);
        QTest::mouseClick(area->mainButton(), Qt::LeftButton, {}, area->mainButton()->rect().center());
        AccountSignInView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<AccountSignInView *>()) && form->isVisible(),
                                 test::kHangLimitMs);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form->consentBox());
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), u"Agree to the terms"_s);
        const QString terms = box->text(QAccessible::Description);
        for (const QString &part : {u"at least 14"_s, u"Terms of Use and Privacy Policy"_s,
                                    u"outside my country or region"_s})
            QVERIFY2(terms.contains(part), qPrintable(terms));
        window->close();
    }
};

PELKO_TEST(AccessibleDialogsInWindowTest)
#include "tst_accessible_dialogs_in_window.moc"
