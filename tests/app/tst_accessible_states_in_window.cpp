// What a screen reader hears of the controls that choose or switch in the main window: which of the Study and Work
// cards is chosen, whether Live Translation is on (and that its toggle action switches it as a click does), which
// of a recording's page tabs is shown, the recording-language picker as a combo box named by its row with the
// language as its value, and an event's card as a button that opens it. Each runs in the application's own main
// window, reached as the user reaches it: the pages by the Go menu's keys and by clicks.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/app_language.h"
#include "core/date.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "first_launch_onboarding.h"
#include "model/route.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/purpose_picker.h"
#include "ui/onboarding/try_done_screen.h"
#include "ui/onboarding/welcome_step.h"
#include "ui/recording/recording_setup_pane.h"
#include "ui/recording/recording_setup_rules.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_states_in_window_detail {

QAccessibleInterface *element(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The application's window of an installation past its onboarding (unless the test launches otherwise), active,
// so that the keys pressed on it reach its menu bar.
bool launch(test::RoadWindow &road)
{
    if (!road.beforeLaunch)
        road.beforeLaunch = &test::RoadWindow::markOnboardingDone;
    road.setUp();
    return !QTest::currentTestFailed() && QTest::qWaitForWindowActive(road.window());
}

// The card of `project` shown on Home, or none.
RecordingCard *cardOf(test::RoadWindow &road, const MeetingProject *project)
{
    QWidget *page = road.page();
    auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
    if (!home && page)
        home = page->findChild<HomeView *>();
    for (RecordingCard *card : home ? home->builtCards() : QList<RecordingCard *>{}) {
        if (card->project() == project && card->isVisible())
            return card;
    }
    return nullptr;
}

// Go > Recording Workspace by its keys: the recording page's setup pane once it shows, or none.
RecordingSetupPane *openSetupPane(test::RoadWindow &road)
{
    road.pressKeys(QKeySequence(Qt::CTRL | Qt::Key_2));
    RecordingSetupPane *pane = nullptr;
    (void)QTest::qWaitFor([&] { return (pane = road.window()->findChild<RecordingSetupPane *>()) && pane->isVisible(); },
                    test::kHangLimitMs);
    return pane && pane->isVisible() ? pane : nullptr;
}

} // namespace pelko::tst_accessible_states_in_window_detail

class AccessibleStatesInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { pelko::AppLanguage::applyLive(pelko::AppLanguage::en); }

    // The onboarding's last try-out screen: the two purposes are radio buttons, the chosen one checked; a click on
    // the other moves the check.
    void purposeCardsSayWhichIsChosen()
    {
        using namespace pelko;
        namespace d = tst_accessible_states_in_window_detail;
        // The first launch after installing: the window opens on the onboarding.
        std::optional<test::FirstLaunchOnboarding> firstLaunch;
        test::RoadWindow road;
        road.beforeLaunch = [&firstLaunch] { firstLaunch.emplace(); };
        QVERIFY(d::launch(road));
        MainWindow *window = road.window();
        QTRY_VERIFY_WITH_TIMEOUT(OnboardingState::shared().isShowing(), test::kHangLimitMs);
        auto *host = window->findChild<OnboardingHost *>();
        QVERIFY(host);
        host->finishTransition();
        OnboardingView *flow = host->view();
        auto *welcome = qobject_cast<WelcomeStep *>(flow->stepView());
        QVERIFY(welcome);
        QTest::mouseClick(welcome->nextButton(), Qt::LeftButton);
        flow->transition().finish();
        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        QVERIFY(tryOut);
        tryOut->go(InteractiveOnboarding::Screen::done);
        tryOut->finishTransition();
        auto *done = qobject_cast<TryDoneScreen *>(tryOut->currentScreen());
        QVERIFY(done && done->picker());
        PurposePicker *picker = done->picker();
        QTRY_VERIFY(picker->isVisible());
        const std::pair<SummaryPurpose, QString> purposes[]{{SummaryPurpose::study, u"Study"_s},
                                                            {SummaryPurpose::work, u"Work"_s}};
        for (const auto &[chosen, chosenName] : purposes) {
            if (picker->purpose() != chosen)
                d::click(picker->card(chosen));
            QTRY_COMPARE(picker->purpose(), chosen);
            for (const auto &[purpose, name] : purposes) {
                QAccessibleInterface *card = d::element(picker->card(purpose));
                QVERIFY(card);
                QCOMPARE(card->role(), QAccessible::RadioButton);
                QCOMPARE(card->text(QAccessible::Name), name);
                QVERIFY(card->state().checkable);
                QCOMPARE(bool(card->state().checked), purpose == chosen);
                QCOMPARE(bool(card->state().selected), purpose == chosen);
            }
            Q_UNUSED(chosenName);
        }
    }

    // Before a recording starts: Live Translation is a check box, checked while on, and its toggle action switches
    // it and the stored choice as a click does.
    void liveTranslationSwitchTellsAndTakesItsState()
    {
        using namespace pelko;
        namespace d = tst_accessible_states_in_window_detail;
        test::RoadWindow road;
        QVERIFY(d::launch(road));
        RecordingSetupPane *pane = d::openSetupPane(road);
        QVERIFY(pane);

        ElasticSwitch *translate = pane->translateSwitch();
        QAccessibleInterface *toggle = d::element(translate);
        QVERIFY(toggle && toggle->actionInterface());
        QCOMPARE(toggle->role(), QAccessible::CheckBox);
        QCOMPARE(toggle->text(QAccessible::Name), u"Live Translation"_s);
        QVERIFY(toggle->state().checkable);
        const QString action = QAccessibleActionInterface::toggleAction();
        QVERIFY2(toggle->actionInterface()->actionNames().contains(action),
                 qPrintable(toggle->actionInterface()->actionNames().join(u", "_s)));
        const QString key = QString::fromLatin1(recording_setup::kTranslateBeforeStartKey);
        const bool before = translate->isChecked();
        QCOMPARE(bool(toggle->state().checked), before);
        for (const bool on : {!before, before}) {
            toggle->actionInterface()->doAction(action);
            QTRY_COMPARE(bool(toggle->state().checked), on);
            QCOMPARE(translate->isChecked(), on);
            QCOMPARE(Settings::standard().boolValue(key), std::optional<bool>(on));
            QCOMPARE(toggle->text(QAccessible::Value), on ? u"On"_s : u"Off"_s);
        }
    }

    // The recording language before a start: a combo box named by its row, the language as its value.
    void recordingLanguageIsAComboBox()
    {
        using namespace pelko;
        namespace d = tst_accessible_states_in_window_detail;
        test::RoadWindow road;
        QVERIFY(d::launch(road));
        RecordingSetupPane *pane = d::openSetupPane(road);
        QVERIFY(pane);
        BrandTextMenuPicker *language = pane->languagePicker();
        QAccessibleInterface *picker = d::element(language);
        QVERIFY(picker);
        QCOMPARE(picker->role(), QAccessible::ComboBox);
        QCOMPARE(picker->text(QAccessible::Name), u"Recording Language"_s);
        QVERIFY(!language->labelTitle().isEmpty());
        QCOMPARE(picker->text(QAccessible::Value), language->labelTitle());
    }

    // A recording's page: each tab is a page tab named by its title, the shown one alone selected, and the
    // selection follows a click on another.
    void pageTabsSayWhichIsShown()
    {
        using namespace pelko;
        namespace d = tst_accessible_states_in_window_detail;
        test::RoadWindow road;
        QVERIFY(d::launch(road));
        MeetingProject *project = road.summarizedProject();
        QVERIFY(project);
        // Home by Go > Home, and the recording's card there clicked.
        road.pressKeys(QKeySequence(Qt::CTRL | Qt::Key_1));
        RecordingCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = d::cardOf(road, project)), test::kHangLimitMs);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        road.settle(1.0);
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY((page = road.root()->findChild<ProjectDetailView *>()) && page->isVisible() && page->tabBar());
        const auto check = [&](ProjectDetailView::Tab shown) {
            for (ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
                DetailTabButton *button = page->tabBar()->button(int(tab));
                QVERIFY(button);
                if (!button->isVisible())
                    continue;
                QAccessibleInterface *element = d::element(button);
                QVERIFY(element);
                QCOMPARE(element->role(), QAccessible::PageTab);
                QCOMPARE(element->text(QAccessible::Name), ProjectDetailView::tabTitle(tab));
                QVERIFY(element->state().selectable);
                QVERIFY2(bool(element->state().selected) == (tab == shown),
                         qPrintable(ProjectDetailView::tabTitle(tab)));
            }
        };
        check(page->tab());
        if (QTest::currentTestFailed())
            return;
        const ProjectDetailView::Tab other = page->tab() == ProjectDetailView::Tab::transcript
                                                 ? ProjectDetailView::Tab::summary
                                                 : ProjectDetailView::Tab::transcript;
        test::RoadWindow::click(page->tabBar()->button(int(other)));
        QTRY_COMPARE(page->tab(), other);
        check(other);
    }

    // The Events page: an event's card is a button named by its task, and its press opens the event for editing.
    void eventCardIsAButton()
    {
        using namespace pelko;
        namespace d = tst_accessible_states_in_window_detail;
        const auto restore = qScopeGuard([] {
            for (const ManualEvent &event : QList<ManualEvent>(EventsState::shared().manual()))
                EventsState::shared().removeManualEvent(event.id);
        });
        test::RoadWindow road;
        QVERIFY(d::launch(road));
        MainWindow *window = road.window();
        ManualEvent event;
        event.id = QUuid::createUuid();
        event.title = u"Lab report"_s;
        event.date = Date::now().addingTimeInterval(86400.0);
        event.hasTime = true;
        EventsState::shared().addManualEvent(event);
        // Events, by its row in the sidebar.
        auto *sidebar = window->findChild<AppSidebar *>();
        QVERIFY(sidebar && sidebar->eventsRow() && sidebar->eventsRow()->isVisible());
        test::RoadWindow::click(sidebar->eventsRow());
        EventsView *view = nullptr;
        EventCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = window->findChild<EventsView *>()) && view->isVisible()
                                     && (card = view->findChild<EventCard *>()) && card->isVisible(),
                                 test::kHangLimitMs);
        QAccessibleInterface *element = d::element(card);
        QVERIFY(element && element->actionInterface());
        QCOMPARE(element->role(), QAccessible::Button);
        QCOMPARE(element->text(QAccessible::Name), u"Lab report"_s);
        QVERIFY(element->state().focusable);
        QVERIFY(!view->openSheet());
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY_WITH_TIMEOUT(view->openSheet() && view->openSheet()->isVisible(), test::kHangLimitMs);
        view->openSheet()->reject();
    }
};

PELKO_TEST(AccessibleStatesInWindowTest)
#include "tst_accessible_states_in_window.moc"
