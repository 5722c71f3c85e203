// The end of the onboarding: what it stores, what it hides and what it hands over to.
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class OnboardingFinishTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Settings> m_settings;
    std::unique_ptr<OnboardingState> m_state;
    std::unique_ptr<FirstVisitTips> m_tips;
    int m_checks = 0;
    int m_weather = 0;

    // A state on screen whose handover counts its calls.
    void showWithHandover()
    {
        m_state = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        FirstVisitTips::Environment environment;
        environment.clock = m_clock.get();
        environment.settings = m_settings.get();
        environment.onboarding = m_state.get();
        environment.whatsNewBusy = [] { return false; };
        environment.primerPending = [] { return false; };
        m_tips = std::make_unique<FirstVisitTips>(environment);
        OnboardingState::Handover handover;
        handover.appVersion = [] { return u"4.2"_s; };
        handover.checkForNewVersion = [this] { ++m_checks; };
        handover.refreshWeather = [this] { ++m_weather; };
        handover.tips = m_tips.get();
        handover.clock = m_clock.get();
        m_state->setHandover(std::move(handover));
        m_state->setShowing(true);
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        m_checks = m_weather = 0;
    }
    void cleanup()
    {
        m_tips.reset();
        m_state.reset();
        Settings::setStandard(nullptr);
    }

    // Stored as done, no longer due, the installed version seen; hidden for good; a second call changes nothing.
    void finishStoresHidesAndHandsOverOnce()
    {
        m_settings->setBool(QLatin1String(kOnboardingPendingKey), true);
        showWithHandover();
        QSignalSpy showing(m_state.get(), &OnboardingState::showingChanged);
        m_state->finish();
        QCOMPARE(m_settings->boolValue(QLatin1String(kOnboardingDoneKey)), std::optional(true));
        QVERIFY(!m_settings->contains(QLatin1String(kOnboardingPendingKey)));
        QCOMPARE(m_settings->stringValue(u"whatsNew.seenVersion"_s), std::optional(u"4.2"_s));
        QVERIFY(!m_state->isShowing());
        QVERIFY(m_state->finishedThisLaunch());
        QVERIFY(!m_state->isPendingOrShowing());
        QCOMPARE(m_weather, 1);
        QCOMPARE(m_checks, 0);

        // The sign-in action and the account's notice in the same moment.
        m_settings->setString(u"whatsNew.seenVersion"_s, u"other"_s);
        m_state->finish();
        QCOMPARE(showing.size(), 1);
        QCOMPARE(m_weather, 1);
        QCOMPARE(m_settings->stringValue(u"whatsNew.seenVersion"_s), std::optional(u"other"_s));

        // Due again in the same process: it stays finished.
        m_settings->setBool(QLatin1String(kOnboardingPendingKey), true);
        m_state->presentIfPending();
        QVERIFY(!m_state->isShowing());
    }

    void finishWhileHiddenDoesNothing()
    {
        m_settings->setBool(QLatin1String(kOnboardingPendingKey), true);
        showWithHandover();
        m_state->setShowing(false);
        m_state->finish();
        QVERIFY(!m_settings->contains(QLatin1String(kOnboardingDoneKey)));
        QCOMPARE(m_settings->boolValue(QLatin1String(kOnboardingPendingKey)), std::optional(true));
        QVERIFY(!m_state->finishedThisLaunch());
        QCOMPARE(m_weather, 0);
    }

    void previewLaunch_data()
    {
        QTest::addColumn<bool>("previewFlag");
        QTest::newRow("preview of the change list") << true;
        QTest::newRow("onboarding only") << false;
    }

    // Started with "-onboarding.pending": no version is marked seen, and the change-list preview (when asked for)
    // runs 0.9 s after the flow went.
    void previewLaunch()
    {
        QFETCH(bool, previewFlag);
        m_settings->setArgumentLayer({u"pelko"_s, u"-onboarding.pending"_s, u"YES"_s});
        if (previewFlag)
            m_settings->setBool(u"whatsNew.preview"_s, true);
        showWithHandover();
        m_state->finish();
        QCOMPARE(m_settings->boolValue(QLatin1String(kOnboardingDoneKey)), std::optional(true));
        QVERIFY(!m_settings->contains(u"whatsNew.seenVersion"_s));
        m_clock->advance(Milliseconds(899));
        QCOMPARE(m_checks, 0);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(m_checks, previewFlag ? 1 : 0);
        m_clock->advance(Milliseconds(5000));
        QCOMPARE(m_checks, previewFlag ? 1 : 0);
        QCOMPARE(m_weather, 1);
    }

    // The tip of the uncovered screen: the most recently registered one, and none without any.
    void requestsTheLastRegisteredTip()
    {
        showWithHandover();
        m_state->finish();
        m_clock->advance(Milliseconds(5000));
        QCOMPARE(m_tips->showing(), std::nullopt);

        showWithHandover();
        m_tips->request(FirstVisitTipID::events);
        m_tips->request(FirstVisitTipID::record);
        // Both waits end while the onboarding still covers their screens.
        m_clock->advance(FirstVisitTips::kCoreDelay + Milliseconds(10));
        QCOMPARE(m_tips->showing(), std::nullopt);
        m_state->finish();
        m_clock->advance(FirstVisitTips::kCoreDelay + Milliseconds(10));
        QCOMPARE(m_tips->showing(), std::optional(FirstVisitTipID::record));
    }
};

PELKO_TEST(OnboardingFinishTest)

} // namespace pelko

#include "tst_onboarding_finish.moc"
