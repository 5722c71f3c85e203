// The what's-new host over a content widget: when the flow is laid over it (the state showing, no recording, no
// processing), what happens to the content beneath, the version check each time the content shows, and the
// Appearance sheet that follows the deep-link centre's flag. A recorder driven through its phases and a coordinator
// whose tasks the test sets stand in for the app's.
#include "app/deep_link_center.h"
#include "app/whats_new_host.h"
#include "core/clock.h"
#include "core/settings.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_fixture.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/notices/whats_new_flow.h"
#include "ui/settings/appearance_page.h"
#include "ui/settings/sheet_parts.h"
#include "ui/kit/sheet_icon_button.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_whats_new_host_detail {

class Recorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setPhase;
};

class Coordinator final : public ProcessingCoordinator
{
public:
    using ProcessingCoordinator::setTasks;
};

} // namespace tst_whats_new_host_detail

class WhatsNewHostTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<WhatsNewState> m_state;
    std::unique_ptr<tst_whats_new_host_detail::Recorder> m_recorder;
    std::unique_ptr<tst_whats_new_host_detail::Coordinator> m_coordinator;
    std::unique_ptr<DeepLinkCenter> m_links;
    std::unique_ptr<QWidget> m_content;
    QPushButton *m_button = nullptr;

    WhatsNewHost *makeHost()
    {
        WhatsNewHost::Services services;
        services.state = m_state.get();
        services.recorder = m_recorder.get();
        services.coordinator = m_coordinator.get();
        services.links = m_links.get();
        return new WhatsNewHost(services, m_content.get());
    }
    // The flow is on screen and taking input, not on its way out.
    static bool presented(WhatsNewHost &host)
    {
        host.finishTransition();
        return host.flow() && host.flow()->isVisible();
    }
    void showState(int page)
    {
        QList<WhatsNewState::Item> items;
        for (int i = 0; i < 3; ++i)
            items << m_state->makeItem(i, u"Note %1"_s.arg(i), {});
        m_state->setItems(items);
        m_state->setVersion(u"2.4.0"_s);
        m_state->isShowing.set(true);
        m_state->setPage(page);
    }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        Settings::standard().setBool(u"onboarding.pending"_s, false);
        WhatsNewState::Environment environment;
        environment.version = u"2.4.0"_s;
        environment.onboarding = m_onboarding.get();
        environment.busy = [] { return false; };
        m_state = std::make_unique<WhatsNewState>(environment);
        m_recorder = std::make_unique<tst_whats_new_host_detail::Recorder>();
        m_coordinator = std::make_unique<tst_whats_new_host_detail::Coordinator>();
        m_links = std::make_unique<DeepLinkCenter>();
        m_content = std::make_unique<QWidget>();
        m_content->resize(900, 640);
        m_button = new QPushButton(u"Library"_s, m_content.get());
    }
    void cleanup()
    {
        m_content.reset();
        m_links.reset();
        m_coordinator.reset();
        m_recorder.reset();
        m_state.reset();
        m_onboarding.reset();
        Clock::setShared(nullptr);
    }

    void stepsAsideForRecordingAndProcessing()
    {
        WhatsNewHost *host = makeHost();
        m_content->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_content.get()));
        m_recorder->setPhase(RecordingController::Phase::recording);
        showState(2);
        QVERIFY(!host->isPresenting());
        QVERIFY(!host->flow());
        QVERIFY(m_button->isEnabled());

        // The recording ends and its processing starts: still away.
        m_coordinator->setTasks({QUuid::createUuid()});
        m_recorder->setPhase(RecordingController::Phase::idle);
        QVERIFY(!host->flow());
        // Both over: back on the page it was on, over disabled and unannounced content.
        m_coordinator->setTasks({});
        QVERIFY(presented(*host));
        QCOMPARE(host->flow()->currentIndex(), 2);
        QCOMPARE(host->flow()->geometry(), m_content->rect());
        QVERIFY(!m_button->isEnabled());
        QVERIFY(isAccessibilityHidden(m_button));
        QVERIFY(QAccessible::queryAccessibleInterface(m_button)->state().invisible);
        QVERIFY(!isAccessibilityHidden(host->flow()));

        // Processing an imported file takes it away again, and gives the content back.
        m_coordinator->setTasks({QUuid::createUuid()});
        QVERIFY(!host->isPresenting());
        host->finishTransition();
        QVERIFY(!host->flow());
        QVERIFY(m_button->isEnabled());
        QVERIFY(!isAccessibilityHidden(m_button));
        QVERIFY(!QAccessible::queryAccessibleInterface(m_button)->state().invisible);
        QCOMPARE(m_state->page(), 2);
        QVERIFY(m_state->isShowing.value());
    }

    void entranceScalesAndFades()
    {
        WhatsNewHost *host = makeHost();
        m_content->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_content.get()));
        showState(0);
        QVERIFY(host->flow());
        QVERIFY(host->flow()->width() < m_content->width());
        QVERIFY(host->flow()->width() >= int(0.98 * m_content->width()));
        stepAnimations(host, 2000);
        QCOMPARE(host->flow()->geometry(), m_content->rect());
        QVERIFY(!host->flow()->graphicsEffect());
        // Closing through the flow takes it away and marks the version.
        host->flow()->mainButton()->click();
        host->flow()->mainButton()->click();
        host->flow()->mainButton()->click();
        host->flow()->mainButton()->click();
        QVERIFY(!m_state->isShowing.value());
        stepAnimations(host, 2000);
        QVERIFY(!host->flow());
        QCOMPARE(Settings::standard().stringValue(u"whatsNew.seenVersion"_s), u"2.4.0"_s);
    }

    void checksEachTimeTheContentShows()
    {
        makeHost();
        QVERIFY(!Settings::standard().contains(u"whatsNew.seenVersion"_s));
        // A first launch only remembers the version.
        m_content->show();
        QCOMPARE(Settings::standard().stringValue(u"whatsNew.seenVersion"_s), u"2.4.0"_s);
        // Reopened with the version seen: nothing to do.
        m_content->hide();
        m_content->show();
        QVERIFY(!m_state->checking.value());
        QVERIFY(!m_state->isShowing.value());
        // With another version seen before, each showing asks (the state's own guards keep a repeat quiet).
        Settings::standard().setString(u"whatsNew.seenVersion"_s, u"2.3.0"_s);
        m_content->hide();
        m_content->show();
        QVERIFY(m_state->checking.value());
    }

    void appearanceSheetFollowsTheLink()
    {
        WhatsNewHost *host = makeHost();
        m_content->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_content.get()));
        showState(1);
        QVERIFY(presented(*host));
        m_links->setShowAppearance(true);
        QVERIFY(host->appearanceSheet());
        QVERIFY(host->appearanceSheet()->isVisible());
        auto *page = host->appearanceSheet()->findChild<AppearancePage *>();
        QVERIFY(page);
        // The page's close lowers the flag, which takes the sheet away; the flow stays.
        page->header()->closeButton()->click();
        QVERIFY(!m_links->showAppearance());
        QTRY_VERIFY(!host->appearanceSheet());
        QVERIFY(presented(*host));
        // Escape asks the same close.
        m_links->setShowAppearance(true);
        QVERIFY(host->appearanceSheet());
        host->appearanceSheet()->reject();
        QVERIFY(!m_links->showAppearance());
        QTRY_VERIFY(!host->appearanceSheet());
    }
};

PELKO_TEST(WhatsNewHostTest)
#include "tst_whats_new_host.moc"
