// A first launch on a laptop's screen scaled by a fraction (125 %, 150 %, 175 %): the onboarding shows and the user
// signs in with the e-mailed code, in the program's window on a real X display, with the window opened as at launch
// (its pages after its first frame) and as from the tray (its pages with it). Qt scales a window's backing store
// only at a scale other than 1, and an X display's backing store has no image before the window's first paint; the
// offscreen platform the other tests run on has one from the start and cannot show what happens there. So the walk
// runs in a child process on an Xvfb display of its own, and the program must come through it whole.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "first_launch_onboarding.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/onboarding/try_done_screen.h"
#include "ui/onboarding/welcome_step.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_scaled_sign_in_in_window_detail {

constexpr auto kProbeVariable = "PELKO_SCALED_SIGN_IN_PROBE";

// The server's side of a sign-in with an e-mailed code.
void routeCodeSignIn(test::FakeServer &server)
{
    const QJsonObject user{{u"id"_s, u"scaled-user"_s},
                           {u"email"_s, u"ana@example.com"_s},
                           {u"providers"_s, QJsonArray{u"email"_s}}};
    server.route("POST", u"/v1/auth/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
    server.route("POST", u"/v1/auth/email/verify"_s,
                 test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-scaled"_s}, {u"user"_s, user}}));
    server.route("GET", u"/v1/me"_s, test::FakeResponse::json(200, user));
}

// An X server of its own on a 1920 × 1080 screen; its display's name once it listens, or empty.
QString startDisplay(QProcess &server)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // It writes the number of the display it took to the descriptor named, once it accepts clients.
    server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1920x1080x24"_s, u"-nolisten"_s,
                             u"tcp"_s});
    if (!server.waitForStarted(test::kHangLimitMs))
        return {};
    QByteArray number;
    while (!number.endsWith('\n') && server.state() == QProcess::Running
           && server.waitForReadyRead(test::kHangLimitMs))
        number += server.readAllStandardOutput();
    number = number.trimmed();
    return number.isEmpty() ? QString() : u":"_s + QString::fromLatin1(number);
}

} // namespace pelko::tst_scaled_sign_in_in_window_detail

// The walk itself, in the child process on the scaled display; everywhere else it is skipped.
class ScaledSignInProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInDuringTheOnboarding()
    {
        using namespace pelko;
        namespace d = tst_scaled_sign_in_in_window_detail;
        if (qEnvironmentVariableIsEmpty(d::kProbeVariable))
            QSKIP("run by ScaledSignInInWindowTest on a scaled X display");
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::remove(KeychainStore::Key::accountSession);
        test::FakeServer server;
        QVERIFY(server.start());
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv(kAPIBaseURLVariable); });
        d::routeCodeSignIn(server);
        const test::FirstLaunchOnboarding firstLaunch;

        // As the program opens its window at launch (the backdrop paints first, the pages and the onboarding come
        // after), or as it opens it again from the tray (the pages with the window).
        const bool atLaunch = qEnvironmentVariable(d::kProbeVariable) == u"launch"_s;
        PelkoApp app;
        MainWindow *window = app.openMainWindow(atLaunch ? PelkoApp::ContentTiming::afterFirstFrame
                                                         : PelkoApp::ContentTiming::withWindow);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        OnboardingHost *host = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((host = window->findChild<OnboardingHost *>()) && host->view(), test::kHangLimitMs);
        host->finishTransition();
        OnboardingView *flow = host->view();

        auto *welcome = qobject_cast<WelcomeStep *>(flow->stepView());
        QVERIFY(welcome);
        QTest::keyClick(welcome, Qt::Key_Return);
        flow->transition().finish();
        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        QVERIFY(tryOut);
        tryOut->go(InteractiveOnboarding::Screen::done);
        tryOut->finishTransition();
        auto *done = qobject_cast<TryDoneScreen *>(tryOut->currentScreen());
        QVERIFY(done);
        QTest::mouseClick(done->nextButton(), Qt::LeftButton, {}, done->nextButton()->rect().center());
        flow->transition().finish();

        // The sign-in step: the consent ticked, the e-mail way chosen, the address and the code typed.
        auto *signIn = qobject_cast<SignInStep *>(flow->stepView());
        QVERIFY(signIn);
        AccountSignInView *form = signIn->form();
        if (!form->agreed())
            QTest::mouseClick(form->consentBox(), Qt::LeftButton, {}, form->consentBox()->rect().center());
        QVERIFY(form->agreed());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailButton()->isEnabled(), test::kHangLimitMs);
        QTest::mouseClick(form->emailButton(), Qt::LeftButton, {}, form->emailButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(form->emailField() && form->emailField()->isVisible(), test::kHangLimitMs);
        QTest::keyClicks(form->emailField(), u"ana@example.com"_s);
        QTest::keyClick(form->emailField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(form->codeField() && form->codeField()->isVisible(), test::kHangLimitMs);
        QTest::keyClicks(form->codeField()->input(), u"482913"_s);

        // Signed in, the content made again for the account, and the onboarding gone from in front of it.
        QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!OnboardingState::shared().isShowing(), test::kHangLimitMs);
        QWidget *root = window->centralWidget();
        QVERIFY(root);
        QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<OnboardingHost *>() || !root->findChild<OnboardingHost *>()->covers(),
                                 test::kHangLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
    }
};

class ScaledSignInInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signsInAtAFractionalScale_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("opening");
        for (const QString &scale : {u"1.25"_s, u"1.5"_s, u"1.75"_s}) {
            const QString percent = QString::number(qRound(scale.toDouble() * 100));
            QTest::addRow("%s %% at launch", qPrintable(percent)) << scale << u"launch"_s;
            QTest::addRow("%s %% with the pages", qPrintable(percent)) << scale << u"withWindow"_s;
        }
    }
    void signsInAtAFractionalScale()
    {
        using namespace pelko;
        namespace d = tst_scaled_sign_in_in_window_detail;
        QFETCH(QString, scale);
        QFETCH(QString, opening);
        QProcess display;
        const auto stop = qScopeGuard([&display] {
            display.terminate();
            if (!display.waitForFinished(test::kHangLimitMs)) {
                display.kill();
                display.waitForFinished();
            }
        });
        const QString name = d::startDisplay(display);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::fromLocal8Bit(display.readAllStandardError())));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(d::kProbeVariable), opening);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"DISPLAY"_s, name);
        environment.insert(u"QT_SCALE_FACTOR"_s, scale);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"-class"_s, u"ScaledSignInProbe"_s, u"signInDuringTheOnboarding"_s});
        QVERIFY(child.waitForStarted());
        // The child's own waits give up first and say why.
        const bool finished = child.waitForFinished(3 * test::kHangLimitMs);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(finished, qPrintable(u"the walk never ended: "_s + output.right(4000)));
        const QString ending = child.exitStatus() == QProcess::CrashExit
                                   ? u"the program crashed"_s
                                   : u"the walk ended with %1"_s.arg(child.exitCode());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(ending + u": "_s + output.right(6000)));
        QVERIFY2(output.contains(u"PASS   : ScaledSignInProbe::signInDuringTheOnboarding()"_s),
                 qPrintable(output.right(4000)));
    }
};

PELKO_TEST(ScaledSignInProbe)
PELKO_TEST(ScaledSignInInWindowTest)
#include "tst_scaled_sign_in_in_window.moc"
