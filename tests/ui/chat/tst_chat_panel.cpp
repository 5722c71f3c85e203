/*
 * Checks how wide the chat panel is, when its drag handle appears and what its toolbar control
 * shows. A width starts as a stored setting, is limited by the floor, the page and the toolbar,
 * and is published in the shared panel state; a drag changes it live and stores it only at the
 * end. Panel and toolbar control meet in that shared state, so each test starts from fresh
 * settings, a closed panel in chat mode and no toolbar limit. The clock is advanced by hand, which
 * makes the handle's delay exact.
 */
#include "core/clock.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/kit/split_handle.h"
#include "ui/kit/styled_button.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

class ChatPanelTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        // Fresh settings keep a width stored by one test from becoming the starting width of the
        // next.
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        ChatPanelState::shared().setOpen(false);
        // Infinity means no toolbar limit. The panel state is shared, so a limit set elsewhere
        // would otherwise narrow the panels here.
        ChatPanelState::shared().setToolbarMaxWidth(std::numeric_limits<double>::infinity());
        ChatPanelState::shared().setMode(ChatPanelState::Mode::chat);
    }
    void cleanup()
    {
        ChatPanelState::shared().setOpen(false);
        Clock::setShared(nullptr);
    }

    void widthKeepsItsFloorAndCeilings_data()
    {
        constexpr double none = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("page");
        QTest::addColumn<double>("toolbar");
        QTest::addColumn<double>("width");
        QTest::newRow("default") << 380.0 << 900.0 << none << 380.0;
        // The page keeps 420 for itself: 900 - 420 = 480, which is below the 600 asked for.
        QTest::newRow("page leaves 420") << 600.0 << 900.0 << none << 480.0;
        // 700 - 420 leaves 280, but the floor of 320 wins over the page.
        QTest::newRow("floor beats the page") << 380.0 << 700.0 << none << 320.0;
        QTest::newRow("too narrow") << 200.0 << 1200.0 << none << 320.0;
        // A page width of 0 means not measured yet and sets no ceiling.
        QTest::newRow("page not measured") << 900.0 << 0.0 << none << 900.0;
        QTest::newRow("toolbar room") << 900.0 << 0.0 << 500.0 << 500.0;
        // The page would allow 1400 - 420 = 980; the toolbar's 500 is lower and decides.
        QTest::newRow("toolbar below the page's ceiling") << 900.0 << 1400.0 << 500.0 << 500.0;
        QTest::newRow("floor beats the toolbar") << 380.0 << 0.0 << 300.0 << 320.0;
    }
    void widthKeepsItsFloorAndCeilings()
    {
        QFETCH(double, base);
        QFETCH(double, page);
        QFETCH(double, toolbar);
        QFETCH(double, width);
        QCOMPARE(ChatPanel::effectiveWidth(base, page, toolbar), width);
    }

    void storedWidthReadsOnlyANumber()
    {
        // Text under the width key is not read as a number, so the default of 380 applies.
        Settings::standard().setString(ChatPanel::kWidthKey, u"wide"_s);
        QCOMPARE(ChatPanel::storedWidth(), 380.0);
        Settings::standard().setDouble(ChatPanel::kWidthKey, 200);
        // The stored value comes back as it is, even below the floor; the limit is applied only
        // when the effective width is worked out.
        QCOMPARE(ChatPanel::storedWidth(), 200.0);
    }

    void narrowStoredWidthShowsTheFloorUntilADragEnds()
    {
        Settings::standard().setDouble(ChatPanel::kWidthKey, 200);
        ChatPanel panel;
        QCOMPARE(panel.effectiveWidth(), 320.0);
        QCOMPARE(ChatPanelState::shared().width(), 320.0);
        QCOMPARE(Settings::standard().doubleValue(ChatPanel::kWidthKey), std::optional(200.0));
        panel.beginDrag();
        // The drag starts from the 320 on show, not from the stored 200, so 10 to the left ends at
        // 330.
        panel.dragBy(-10);
        QCOMPARE(Settings::standard().doubleValue(ChatPanel::kWidthKey), std::optional(200.0));
        panel.endDrag();
        QCOMPARE(Settings::standard().doubleValue(ChatPanel::kWidthKey), std::optional(330.0));
    }

    void draggingLeftWidensAndIsStoredWhenTheDragEnds()
    {
        ChatPanel panel;
        panel.setContainerWidth(1400);
        panel.beginDrag();
        panel.dragBy(-20);
        // dragBy takes the whole distance since the drag began, not a step: 380 + 50 = 430, where
        // adding up both calls would give 450.
        panel.dragBy(-50);
        QCOMPARE(panel.effectiveWidth(), 430.0);
        QCOMPARE(ChatPanelState::shared().width(), 430.0);
        QVERIFY(!Settings::standard().doubleValue(ChatPanel::kWidthKey));
        panel.endDrag();
        QCOMPARE(Settings::standard().doubleValue(ChatPanel::kWidthKey), std::optional(430.0));
        // The live width exists only during a drag; afterwards the stored one counts.
        QVERIFY(!panel.liveWidth());
        // Past the page's ceiling the drag stops at it.
        panel.beginDrag();
        panel.dragBy(-2000);
        // The container is 1400 wide and 420 stay with the page, so the width stops at 980.
        QCOMPARE(panel.effectiveWidth(), 980.0);
        panel.endDrag();
    }

    void handleShowsOnceTheOpeningSettled()
    {
        QWidget page;
        page.resize(1200, 700);
        auto *panel = new ChatPanel(&page);
        page.show();
        ChatPanelState::shared().toggle();
        QVERIFY(!panel->isEdgeVisible());
        // One millisecond short of the delay the handle is still hidden; the next one shows it.
        m_clock->advance(ChatPanel::kHandleDelay - Milliseconds(1));
        QVERIFY(!panel->isEdgeVisible());
        m_clock->advance(Milliseconds(1));
        QVERIFY(panel->isEdgeVisible());
        QVERIFY(panel->handle()->isVisible());
        ChatPanelState::shared().toggle();
        QVERIFY(!panel->isEdgeVisible());
        // Closing hides the handle at once, and letting the full delay pass again shows that
        // nothing brings it back while the panel is closed.
        m_clock->advance(ChatPanel::kHandleDelay);
        QVERIFY(!panel->isEdgeVisible());
    }

    void headerWidthFollowsThePanelAndTheToolbarRoom_data()
    {
        QTest::addColumn<double>("toolbar");
        QTest::addColumn<double>("header");
        // The header is 20 narrower than the panel: 380 - 20 = 360.
        QTest::newRow("no limit") << std::numeric_limits<double>::infinity() << 360.0;
        // The panel does not go below 320 even with room for 300, so the header is 320 - 20 = 300.
        // In the next row 340 - 20 gives 320.
        QTest::newRow("room below the floor") << 300.0 << 300.0;
        QTest::newRow("room of 340") << 340.0 << 320.0;
    }
    void headerWidthFollowsThePanelAndTheToolbarRoom()
    {
        QFETCH(double, toolbar);
        QFETCH(double, header);
        QCOMPARE(AIChatToolbarControl::headerWidth(380, toolbar), header);
    }

    void deleteButtonFollowsStoredMessages()
    {
        ChatPanelState &state = ChatPanelState::shared();
        state.setHasMessages(false);
        state.setOpen(true);
        AIChatToolbarControl control;
        StyledButton *remove = control.deleteButton();
        QVERIFY(!remove->isEnabled());
        // Disabled, it is told apart by the toolbar's disabled grey, not faded further.
        const std::optional<QColor> disabledColor = remove->buttonStyle().foreground(remove->buttonState());
        QCOMPARE(remove->buttonStyle().opacity(remove->buttonState()), 1.0);
        // Requests are counted in the shared state, which may already be above zero, so the click
        // is measured against this starting value.
        const int requests = state.clearRequest();
        state.setHasMessages(true);
        QVERIFY(remove->isEnabled());
        QVERIFY(remove->buttonStyle().foreground(remove->buttonState()) != disabledColor);
        control.resize(control.sizeHint());
        control.show();
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(state.clearRequest(), requests + 1);
        // The notes page shows the text-format button in its place.
        state.setMode(ChatPanelState::Mode::notes);
        QVERIFY(remove->isHidden());
        QVERIFY(!control.formatButton()->isHidden());
    }

    void toolbarPictures_data() { kit_test::addLookAndLanguageRows(); }
    void toolbarPictures()
    {
        kit_test::RowLook look;
        ChatPanelState &state = ChatPanelState::shared();
        QWidget strip;
        strip.resize(420, 52);
        auto *control = new AIChatToolbarControl(&strip);
        strip.show();
        const auto shoot = [&](const QString &name) {
            // Placed anew for each picture because the control's width may change with the state:
            // 10 from the right edge and centred in height.
            control->move(strip.width() - control->width() - 10, (strip.height() - control->height()) / 2);
            test::saveWidgetPng(&strip, u"chat-toolbar-"_s + name + u"-"_s + look.suffix());
        };
        shoot(u"closed"_s);
        state.setHasMessages(true);
        state.setOpen(true);
        shoot(u"open-chat"_s);
        state.setMode(ChatPanelState::Mode::notes);
        shoot(u"open-notes"_s);
    }
};

PELKO_TEST(ChatPanelTest)

} // namespace pelko

#include "tst_chat_panel.moc"
