// What a screen reader hears of the main window: every control a user can press, type into or choose from on each
// page — the sidebar's rows and its live recording card, the toolbar's buttons, the page's own controls, the chat
// panel's, the find bar a search on a recording's page opens, the New Event sheet — has a name, and a control that
// shows a text is named by that text. A control drawn as an icon alone, or a field with only a placeholder, has no
// text for the accessible name to fall back on, so it must be given one. The sidebar's rows are named by their
// titles, with their longer tooltips as the description.
#include "account/recording_consent_gate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/toolbar_search.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "first_launch_onboarding.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/tutorial_script.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "road_window.h"
#include "support/accessible_tree.h"
#include "support/fake_audio_input.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "ui/chat/chat_composer.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/try_intro_screen.h"
#include "ui/onboarding/try_listen_screen.h"
#include "ui/onboarding/welcome_step.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/sidebar_recording_card.h"
#include "ui/sidebar/sidebar_row_label.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimeEdit>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_names_detail {

// The name assistive technology reads for `widget`.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name).trimmed() : QString();
}

QString accessibleDescription(QWidget *widget)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Description).trimmed() : QString();
}

// What a user presses, types into or chooses from.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The text a control shows: a button's own text, else the plain texts of the labels inside it that show (a button
// keeps the labels of its other states hidden, as the account's does its "Not signed in" while signed in).
QString shownText(QWidget *widget)
{
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button)
        return {};
    if (!button->text().isEmpty())
        return QString(button->text()).remove(u'&').trimmed();
    auto *styled = qobject_cast<StyledButton *>(button);
    QWidget *content = styled ? styled->content() : nullptr;
    if (!content)
        return {};
    QList<QLabel *> labels = content->findChildren<QLabel *>();
    if (auto *label = qobject_cast<QLabel *>(content))
        labels.prepend(label);
    QStringList shown;
    for (const QLabel *label : std::as_const(labels)) {
        if (label->isVisibleTo(button) && (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())))
            shown.append(label->text().trimmed());
    }
    shown.removeAll(QString());
    return shown.join(u' ');
}

QString describe(QWidget *widget)
{
    return u"%1 \"%2\" (tooltip \"%3\") in %4"_s.arg(
        QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->toolTip(),
        widget->parentWidget() ? QString::fromLatin1(widget->parentWidget()->metaObject()->className()) : QString());
}

// The windows on screen a user reaches: the main window and the sheets and dialogs over it, not menus or tooltips.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !qobject_cast<QMenu *>(window) && !(window->windowType() == Qt::ToolTip))
            windows.append(window);
    }
    return windows;
}

// What the accessibility tree of the shown windows offers that a user can reach with the keyboard or the pointer and
// that says nothing or less than it shows: a control without a name, a control whose name leaves out its text.
QStringList misnamedControls()
{
    QStringList found;
    for (QWidget *window : shownWindows()) {
        for (QAccessibleInterface *element : test::reachableElements(window)) {
            auto *widget = qobject_cast<QWidget *>(element->object());
            const QAccessible::State state = element->state();
            if (!widget || state.invisible || state.disabled || !isControl(element->role()))
                continue;
            if (!state.focusable && !qobject_cast<QAbstractButton *>(widget))
                continue;
            const QString name = element->text(QAccessible::Name).trimmed();
            const QString shown = shownText(widget);
            if (name.isEmpty())
                found.append(u"no name: "_s + describe(widget));
            else if (!shown.isEmpty() && !name.contains(shown, Qt::CaseInsensitive))
                found.append(u"named \"%1\", shows \"%2\": %3"_s.arg(name, shown, describe(widget)));
        }
    }
    return found;
}

// The elements under `root` a user could move to with the keyboard that take no room on screen: Qt keeps a hidden
// child in the tree, focusable and of no size, unless it is taken out.
QStringList emptyFocusableElements(QWidget *root)
{
    QStringList found;
    for (QAccessibleInterface *element : test::reachableElements(root)) {
        auto *widget = qobject_cast<QWidget *>(element->object());
        if (widget && element->state().focusable && element->rect().isEmpty())
            found.append(u"\"%1\" %2"_s.arg(element->text(QAccessible::Name), describe(widget)));
    }
    return found;
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace pelko::tst_accessible_names_detail

class AccessibleNamesTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::AppLanguage::applyLive(pelko::AppLanguage::en);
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
        pelko::AppLanguage::resetForTesting();
    }

    void everyControlIsNamedByItsText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("chatOpen");
        // Typed into the toolbar's search field once the page is shown.
        QTest::addColumn<QString>("search");
        for (const char *page : {"today", "home", "events", "review", "settings", "upload", "detail"})
            QTest::newRow(page) << QString::fromLatin1(page) << false << QString();
        QTest::newRow("detail, chat open") << u"detail"_s << true << QString();
        QTest::newRow("detail, searching") << u"detail"_s << false << u"release"_s;
        // The sheet of a new event.
        QTest::newRow("events, new event") << u"events, new event"_s << false << QString();
    }

    void everyControlIsNamedByItsText()
    {
        using namespace pelko;
        namespace d = tst_accessible_names_detail;
        QFETCH(QString, page);
        QFETCH(bool, chatOpen);
        QFETCH(QString, search);
        test::RoadWindow road;
        // The user went through the onboarding on an earlier launch, so the menus' commands act at once.
        road.beforeLaunch = [] { Settings::standard().setBool(QString::fromLatin1(kOnboardingDoneKey), true); };
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        road.settle();
        // A recording with a summary, so the library's cards and the recording's page have their buttons.
        MeetingProject *project = road.summarizedProject();
        road.settle();
        // Each page as the user opens it: a sidebar row, the toolbar's button, Settings' shortcut, a library card.
        AppSidebar *sidebar = road.sidebar();
        QVERIFY(sidebar);
        const std::pair<QString, QAbstractButton *> rows[]{{u"today"_s, sidebar->homeRow()},
                                                           {u"home"_s, sidebar->libraryRow()},
                                                           {u"events"_s, sidebar->eventsRow()},
                                                           {u"events, new event"_s, sidebar->eventsRow()},
                                                           {u"review"_s, sidebar->reviewRow()},
                                                           {u"upload"_s, road.row()->findChild<QAbstractButton *>(
                                                                             u"UploadToolbarButton"_s)}};
        for (const auto &[name, button] : rows) {
            if (name != page)
                continue;
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            test::RoadWindow::click(button);
        }
        if (page == u"settings"_s) {
            road.pressInWindow(Qt::Key_Comma, Qt::ControlModifier);
        } else if (page == u"detail"_s) {
            QVERIFY(road.openFromLibrary(*project));
        }
        road.settle(1.0);
        const std::pair<QString, Route> routes[]{{u"today"_s, Route::today()},
                                                 {u"home"_s, Route::home()},
                                                 {u"events"_s, Route::events()},
                                                 {u"events, new event"_s, Route::events()},
                                                 {u"review"_s, Route::review()},
                                                 {u"settings"_s, Route::settings()},
                                                 {u"upload"_s, Route::upload()},
                                                 {u"detail"_s, Route::detail(project->id())}};
        for (const auto &[name, route] : routes) {
            if (name == page)
                QCOMPARE(road.router().currentRoute(), route);
        }
        if (chatOpen)
            QVERIFY(road.openSidePanel());
        if (!search.isEmpty()) {
            auto *field = road.root()->findChild<ToolbarSearch *>();
            QVERIFY(field && field->isVisible());
            QTest::mouseClick(field->field(), Qt::LeftButton, {}, field->field()->rect().center());
            QTest::keyClicks(field->field(), search);
            road.settle(1.0);
        }
        if (page == u"events, new event"_s) {
            auto *view = road.root()->findChild<EventsView *>();
            QVERIFY(view);
            QWidget *empty = view->findChild<QWidget *>(u"EventsEmptyState"_s);
            QVERIFY(empty && empty->isVisible());
            auto *add = empty->findChild<StyledButton *>();
            QVERIFY(add);
            test::RoadWindow::click(add);
            QTRY_VERIFY(view->openSheet() && view->openSheet()->isVisible());
            road.settle();
        }
        if (chatOpen)
            QVERIFY(road.root()->findChild<ComposerField *>() && road.root()->findChild<ComposerField *>()->isVisible());
        const QStringList misnamed = d::misnamedControls();
        QVERIFY2(misnamed.isEmpty(), qPrintable(u"controls a screen reader misnames:\n  "_s + misnamed.join(u"\n  "_s)));
    }

    // The sidebar's rows read their titles; what the tooltip adds is the description.
    void sidebarRowsAreNamedByTheirTitles_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(pelko::AppLanguage::en);
        QTest::newRow("Chinese") << int(pelko::AppLanguage::zhHans);
    }

    void sidebarRowsAreNamedByTheirTitles()
    {
        using namespace pelko;
        namespace d = tst_accessible_names_detail;
        QFETCH(int, language);
        AppLanguage::applyLive(AppLanguage(AppLanguage::Value(language)));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *sidebar = window->findChild<AppSidebar *>();
        QVERIFY(sidebar);
        const std::pair<SidebarRowButton *, QString> rows[]{
            {sidebar->homeRow(), sidebar->homeRow()->findChild<SidebarRowLabel *>()->title()},
            {sidebar->reviewRow(), sidebar->reviewRow()->findChild<SidebarRowLabel *>()->title()},
            {sidebar->eventsRow(), sidebar->eventsRow()->findChild<SidebarRowLabel *>()->title()}};
        for (const auto &[row, title] : rows) {
            QVERIFY(!title.isEmpty());
            QCOMPARE(d::accessibleName(row), title);
            QVERIFY(!row->toolTip().isEmpty());
            QCOMPARE(d::accessibleDescription(row), row->toolTip());
        }
        QVERIFY(d::accessibleName(sidebar->libraryRow()).contains(
            sidebar->libraryRow()->findChild<SidebarRowLabel *>()->title()));
        window->close();
    }

    // Controls that show no text, in the main window: the sidebar's card of a recording started on the recording
    // page, named by what its buttons do, also once paused, and the New Event sheet's fields.
    void unlabelledControlsAreNamed()
    {
        using namespace pelko;
        namespace d = tst_accessible_names_detail;
        using Phase = RecordingController::Phase;
        // Signed in, so the recording starts without asking for anything first.
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u1\",\"providers\":[\"email\"]}}"_s,
                                    KeychainStore::Key::accountSession));
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, u"u1"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        RecordingConsentGate::recordRecordingConsent();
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
        QTRY_COMPARE_WITH_TIMEOUT(app.recorder().phase(), Phase::recording, test::kHangLimitMs);
        app.router().navigate(Route::home());
        SidebarRecordingCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = window->findChild<SidebarRecordingCard *>()) && card->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(d::accessibleName(card->pauseButton()), u"Pause"_s);
        QCOMPARE(d::accessibleDescription(card->pauseButton()), u"Pause Recording"_s);
        QCOMPARE(d::accessibleName(card->stopButton()), u"End"_s);
        QCOMPARE(d::accessibleDescription(card->stopButton()), u"End This Recording"_s);
        d::click(card->pauseButton());
        QTRY_COMPARE_WITH_TIMEOUT(app.recorder().phase(), Phase::paused, test::kHangLimitMs);
        QTRY_COMPARE(d::accessibleName(card->pauseButton()), u"Resume"_s);
        QCOMPARE(d::accessibleDescription(card->pauseButton()), u"Resume Recording"_s);

        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = window->findChild<EventsView *>()) && view->isVisible(), test::kHangLimitMs);
        QWidget *empty = view->findChild<QWidget *>(u"EventsEmptyState"_s);
        QVERIFY(empty && empty->isVisible());
        d::click(empty->findChild<StyledButton *>());
        NewEventSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = view->openSheet()) && sheet->isVisible());
        QCOMPARE(d::accessibleName(sheet->titleField()), u"Event name, e.g. Midterm exam"_s);
        QCOMPARE(d::accessibleName(sheet->dateEdit()), u"Date"_s);
        QCOMPARE(d::accessibleName(sheet->startEdit()), u"Start time"_s);
        QCOMPARE(d::accessibleName(sheet->endEdit()), u"End time"_s);
        sheet->reject();
        window->close();
    }

    // The onboarding's tutorial in the main window of a first launch: the paused tutorial's play button is not a
    // second "Continue", and after the try-out nothing of it is left a user could reach.
    void tutorialControlsAreTold()
    {
        using namespace pelko;
        namespace d = tst_accessible_names_detail;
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

        // Paused, the play button says what it does, in words of its own.
        QCOMPARE(d::accessibleName(tutorial->pauseButton()), u"Pause"_s);
        QTest::mouseClick(tutorial->pauseButton(), Qt::LeftButton);
        const QString play = d::accessibleName(tutorial->pauseButton());
        QVERIFY(!play.isEmpty());
        QVERIFY2(play != d::accessibleName(tutorial->continueButton()), qPrintable(play));
        QTest::mouseClick(tutorial->pauseButton(), Qt::LeftButton);
        QCOMPARE(d::accessibleName(tutorial->pauseButton()), u"Pause"_s);

        while (tutorial->cursor().scene != TutorialScene::record) {
            QVERIFY(tutorial->cursor().scene < TutorialScene::record);
            QTest::mouseClick(tutorial->continueButton(), Qt::LeftButton);
        }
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
        QVERIFY2(QTest::qWaitFor([&listen] { return !listen || listen->isFinished(); }, test::kHangLimitMs),
                 "the try-out ends after its five seconds of listening");
        QVERIFY(listen);
        QTest::mouseClick(listen->continueButton(), Qt::LeftButton);
        tryOut->finishTransition();
        QCOMPARE(tryOut->shownScreen(), InteractiveOnboarding::Screen::tutorial);
        tutorial = qobject_cast<OnboardingTutorial *>(tryOut->currentScreen());
        QVERIFY(tutorial);
        QCOMPARE(tutorial->cursor().scene, TutorialScene::record);
        QVERIFY(tutorial->tryButton()->isVisible());

        // Back from the try-out, on to the last scene: the hidden Try It and the hidden Back of the try-out's
        // screens are nothing a user could move to.
        QTest::mouseClick(tutorial->continueButton(), Qt::LeftButton);
        QCOMPARE(tutorial->cursor().scene, TutorialScene::finish);
        QVERIFY(!tutorial->tryButton()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QStringList empty = d::emptyFocusableElements(tryOut);
        QVERIFY2(empty.isEmpty(), qPrintable(u"reachable, of no size:\n  "_s + empty.join(u"\n  "_s)));
        window->close();
    }
};

PELKO_TEST(AccessibleNamesTest)
#include "tst_accessible_names.moc"
