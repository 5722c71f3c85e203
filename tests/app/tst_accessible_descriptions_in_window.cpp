// What a screen reader hears of the controls whose words follow the recording and the page, in the application's
// main window. A screen reader reads an element's description once and keeps it until the program says it changed,
// so the test listens the same way: it reads each description at the start and takes a new one only from a
// DescriptionChanged event. It also reads the round header toggles of a running recording (Live Translation,
// floating captions) as switches whose on or off is their checked state.
#include "app/recording_toolbar_buttons.h"
#include "app/toolbar_actions.h"
#include "model/route.h"
#include "road_window.h"
#include "screen_reader_listener.h"
#include "support/test_registry.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/styled_button.h"
#include "ui/recording/live_caption_window.h"
#include "ui/recording/recording_setup_pane.h"
#include "ui/recording/recording_workspace_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <functional>

using namespace Qt::StringLiterals;

class AccessibleDescriptionsInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pause and resume in the toolbar, the toolbar's clock button, the sidebar's toggle and the search field:
    // what the reader holds follows each state and page.
    void descriptionsFollowTheControlsState()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        auto *field = road.row()->findChild<QLineEdit *>(u"searchField"_s);
        auto *toggle = road.root()->findChild<QAbstractButton *>(u"sidebarToggle"_s);
        StyledButton *record = road.row()->actions()->recordButton();
        StyledButton *pause = road.row()->recordingButtons()->pauseButton();
        QVERIFY(field && toggle && record && pause);
        road.router().navigate(Route::today());
        road.settle();
        for (QObject *object : {static_cast<QObject *>(field), static_cast<QObject *>(toggle),
                                static_cast<QObject *>(record), static_cast<QObject *>(pause)})
            heard.read(object);
        QCOMPARE(heard.description(field), u"Search Home"_s);
        QCOMPARE(heard.description(record), u"Start a new recording"_s);
        QCOMPARE(heard.description(toggle), u"Hide Sidebar"_s);

        road.router().navigate(Route::events());
        road.settle();
        QCOMPARE(field->placeholderText(), u"Search Events"_s);
        QCOMPARE(heard.description(field), u"Search Events"_s);

        test::RoadWindow::click(qobject_cast<QAbstractButton *>(toggle));
        road.settle(1.0);
        QCOMPARE(toggle->accessibleName(), u"Show Sidebar"_s);
        QCOMPARE(heard.description(toggle), u"Show Sidebar"_s);
        test::RoadWindow::click(qobject_cast<QAbstractButton *>(toggle));
        road.settle(1.0);
        QCOMPARE(heard.description(toggle), u"Hide Sidebar"_s);

        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(road.recorder().phase(), Phase::recording, test::kHangLimitMs);
        road.settle();
        QCOMPARE(heard.description(field), u"Search Live Transcript"_s);
        QCOMPARE(heard.description(record), u"Recording. Click to return to the recording workspace"_s);
        QCOMPARE(heard.description(pause), u"Pause Recording"_s);

        test::RoadWindow::click(pause);
        QTRY_COMPARE(road.recorder().phase(), Phase::paused);
        road.settle();
        QCOMPARE(pause->text(), u"Resume"_s);
        QCOMPARE(heard.description(pause), u"Resume Recording"_s);
        QVERIFY2(record->text().startsWith(u"Paused "_s), qPrintable(record->text()));
        QCOMPARE(heard.description(record), u"Recording paused. Click to return to the recording workspace"_s);

        test::RoadWindow::click(pause);
        QTRY_COMPARE(road.recorder().phase(), Phase::recording);
        road.settle();
        QCOMPARE(heard.description(pause), u"Pause Recording"_s);
    }

    // A running recording's header: Live Translation and the floating captions are check boxes, checked while on;
    // a click, or the element's toggle action, switches them and the reader hears the state change.
    void headerTogglesSayWhetherTheyAreOn()
    {
        using namespace pelko;
        using Phase = RecordingController::Phase;
        const auto closeCaptions = qScopeGuard([] { LiveCaptionWindow::shared().close(); });
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        road.router().navigate(Route::workspace());
        road.settle();
        auto *workspace = qobject_cast<RecordingWorkspaceView *>(road.page());
        QVERIFY(workspace && workspace->showsSetupPane());
        // Translation offered for the recording: its switch in the header shows while it runs.
        ElasticSwitch *before = workspace->setupPane()->translateSwitch();
        if (!before->isChecked())
            test::RoadWindow::click(before);
        QVERIFY(before->isChecked());
        test::RoadWindow::click(workspace->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(road.recorder().phase(), Phase::recording, test::kHangLimitMs);
        road.settle();

        struct Toggle {
            const char *objectName;
            QString name;
            std::function<bool()> isOn;
        };
        const Toggle toggles[]{
            {"liveTranslationButton", u"Live translation"_s,
             [&] { return road.recorder().project() && road.recorder().project()->translationEnabled(); }},
            {"captionsButton", u"Floating captions"_s, [] { return LiveCaptionWindow::shared().isOpen(); }},
        };
        for (const Toggle &toggle : toggles) {
            auto *button = workspace->findChild<QAbstractButton *>(QString::fromLatin1(toggle.objectName));
            QVERIFY2(button && button->isVisible(), toggle.objectName);
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(button);
            QVERIFY(element && element->actionInterface());
            QCOMPARE(element->role(), QAccessible::CheckBox);
            QCOMPARE(element->text(QAccessible::Name), toggle.name);
            QVERIFY(element->state().checkable);
            QCOMPARE(bool(element->state().checked), toggle.isOn());
            const bool wasOn = toggle.isOn();
            // By the pointer, then by the element's own toggle action, as a screen reader switches it.
            for (const bool byAction : {false, true}) {
                const bool on = byAction ? wasOn : !wasOn;
                const int changes = heard.count(QAccessible::StateChanged, button);
                if (byAction)
                    element->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                else
                    test::RoadWindow::click(button);
                road.settle();
                QTRY_COMPARE(toggle.isOn(), on);
                QCOMPARE(bool(element->state().checked), on);
                QVERIFY2(heard.count(QAccessible::StateChanged, button) > changes, toggle.objectName);
            }
        }
    }
};

PELKO_TEST(AccessibleDescriptionsInWindowTest)
#include "tst_accessible_descriptions_in_window.moc"
