// The onboarding's try-out as a first launch shows it in the main window: the tutorial's Try It, the intro's Try It,
// and the listening screen with the on-device recogniser and the sound server's default source, which must end
// with its result and Continue, also when the window is minimised and brought back on the way.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "first_launch_onboarding.h"
#include "onboarding/listen_model.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/tutorial_script.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/try_intro_screen.h"
#include "ui/onboarding/try_listen_screen.h"
#include "ui/onboarding/welcome_step.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_try_out_in_window_detail {

// When the window goes out of sight (minimised, or on a desktop out of view) and comes back: not at all, while the
// screen listens, or while the listening ends (the microphone let go, the recogniser finishing).
enum class Away { never, whileListening, whileEnding };

// Minimises the window and brings it back, as the window system does for a window out of sight and back.
bool minimiseAndBringBack(QWidget *window)
{
    window->showMinimized();
    QCoreApplication::processEvents();
    window->showNormal();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace tst_try_out_in_window_detail

class TryOutInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        AppLanguage::resetForTesting();
    }

    void theTutorialsTryOutEndsWithContinue_data()
    {
        using Away = tst_try_out_in_window_detail::Away;
        QTest::addColumn<int>("away");
        QTest::newRow("in sight") << int(Away::never);
        QTest::newRow("minimised while listening") << int(Away::whileListening);
        QTest::newRow("minimised as listening ends") << int(Away::whileEnding);
    }
    // Silence in the default source: five seconds of listening end in "Done Listening", the nothing-heard sentence
    // and Continue, which leads back to the tutorial.
    void theTutorialsTryOutEndsWithContinue()
    {
        using Away = tst_try_out_in_window_detail::Away;
        QFETCH(int, away);
        const test::FirstLaunchOnboarding firstLaunch;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(OnboardingState::shared().isShowing(), test::kHangLimitMs);
        auto *host = window->findChild<OnboardingHost *>();
        QVERIFY(host);
        host->finishTransition();
        OnboardingView *flow = host->view();
        QVERIFY(flow);

        auto *welcome = qobject_cast<WelcomeStep *>(flow->stepView());
        QVERIFY(welcome);
        QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
        flow->transition().finish();
        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        QVERIFY(tryOut);
        auto *tutorial = qobject_cast<OnboardingTutorial *>(tryOut->currentScreen());
        QVERIFY(tutorial);
        while (tutorial->cursor().scene != TutorialScene::record) {
            QVERIFY(tutorial->cursor().scene < TutorialScene::record);
            QTest::mouseClick(tutorial->continueButton(), Qt::LeftButton);
        }
        QVERIFY(tutorial->tryButton()->isVisible());
        QTest::mouseClick(tutorial->tryButton(), Qt::LeftButton);
        tryOut->finishTransition();
        auto *intro = qobject_cast<TryIntroScreen *>(tryOut->currentScreen());
        QVERIFY(intro);
        QTest::mouseClick(intro->tryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tryOut->shownScreen() == InteractiveOnboarding::Screen::tryListen,
                                 test::kHangLimitMs);
        tryOut->finishTransition();

        QPointer<TryListenScreen> listen = qobject_cast<TryListenScreen *>(tryOut->currentScreen());
        QVERIFY(listen);
        QTRY_VERIFY_WITH_TIMEOUT(!listen || listen->model().isListening() || listen->isFinished(),
                                 test::kHangLimitMs);
        QVERIFY(listen);
        QVERIFY2(!listen->model().failed(), "the on-device recogniser for English and the default source are there");
        if (Away(away) == Away::whileListening) {
            QVERIFY(tst_try_out_in_window_detail::minimiseAndBringBack(window));
        } else if (Away(away) == Away::whileEnding) {
            QTRY_VERIFY_WITH_TIMEOUT(!listen || !listen->model().isListening(), test::kHangLimitMs);
            QVERIFY(listen);
            QVERIFY(tst_try_out_in_window_detail::minimiseAndBringBack(window));
        }
        // On the clock, not in polling steps: a step takes as long as a frame of the window behind the onboarding.
        QVERIFY2(QTest::qWaitFor([&listen] { return !listen || listen->isFinished(); }, test::kHangLimitMs),
                 "the try-out ends after its five seconds of listening");
        QVERIFY2(listen, "the listening screen stays until the user leaves it");
        QVERIFY(!listen->model().isListening());
        QCOMPARE(listen->findChild<QLabel *>(u"status"_s)->text(), u"Done Listening"_s);
        QCOMPARE(listen->shownText(), u"Didn\u2019t catch that. No problem, here\u2019s what happens next."_s);
        QVERIFY(listen->continueBox()->isVisible());
        QVERIFY(listen->continueButton()->isEnabled());

        QTest::mouseClick(listen->continueButton(), Qt::LeftButton);
        tryOut->finishTransition();
        QCOMPARE(tryOut->shownScreen(), InteractiveOnboarding::Screen::tutorial);
        window->close();
    }
};

PELKO_TEST(TryOutInWindowTest)

} // namespace pelko

#include "tst_try_out_in_window.moc"
