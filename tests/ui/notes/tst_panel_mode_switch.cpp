// The chat / notes switch: a click on the selected segment does nothing, a switch closes the format sheet, the
// thumb follows the mode from anywhere, and the selected icon takes the theme's brand fill.
#include "core/date.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/notes/panel_mode_switch.h"

#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko {
namespace panel_mode_switch_test {

// The click goes through the top-level window's QWindow, so Qt's own hit testing picks the
// receiver as it does for a real mouse. windowHandle() is null until the native window exists, so
// callers show the switch and wait for exposure first.
void click(QWidget *segment)
{
    QTest::mouseClick(segment->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      segment->mapTo(segment->window(), segment->rect().center()));
    QCoreApplication::processEvents();
}

// The theme goes into the shared store and outlives the call, so a test that depends on a theme
// sets it itself, and those that leave the blue one put it back at the end.
void useTheme(QStringView id)
{
    ThemeStore::shared().adopt(ColorTheme::theme(id), Date::now());
}

} // namespace panel_mode_switch_test

namespace pmt = panel_mode_switch_test;
using Mode = ChatPanelState::Mode;

class PanelModeSwitchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theSelectedSegmentDoesNothing()
    {
        Settings settings;
        ChatPanelState state(&settings);
        state.setMode(Mode::notes);
        // The open sheet is what shows that the click did nothing: a switch of mode would close
        // it.
        state.setFormatSheetOpen(true);
        PanelModeSwitch modeSwitch(state);
        modeSwitch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modeSwitch));
        int changes = 0;
        // Connected only after the mode was set up, so the count holds changes from the click
        // alone.
        connect(&state, &ChatPanelState::modeChanged, this, [&changes] { ++changes; });
        pmt::click(modeSwitch.segment(Mode::notes));
        QCOMPARE(changes, 0);
        QVERIFY(state.formatSheetOpen());
        // It is the chosen one of an exclusive choice, and says so; the click leaves it chosen.
        QVERIFY(modeSwitch.segment(Mode::notes)->isChecked());
        QVERIFY(!modeSwitch.segment(Mode::chat)->isChecked());
    }

    void switchingToChatClosesTheSheet_data()
    {
        // A pinned sheet has to go as well: both rows expect the sheet closed and the pin cleared.
        QTest::addColumn<bool>("pinned");
        QTest::newRow("open") << false;
        QTest::newRow("pinned") << true;
    }
    void switchingToChatClosesTheSheet()
    {
        QFETCH(bool, pinned);
        Settings settings;
        ChatPanelState state(&settings);
        state.setMode(Mode::notes);
        state.setFormatSheetOpen(true);
        state.setFormatSheetPinned(pinned);
        PanelModeSwitch modeSwitch(state);
        modeSwitch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modeSwitch));
        // An offset of 50 is the notes segment and 0 the chat segment. The plain compare, without
        // waiting, requires a new switch to start with its thumb already in place.
        QCOMPARE(modeSwitch.thumbOffset(), 50.0);
        pmt::click(modeSwitch.segment(Mode::chat));
        QCOMPARE(state.mode(), Mode::chat);
        QVERIFY(!state.formatSheetOpen());
        QVERIFY(!state.formatSheetPinned());
        // The choice is also written to the settings. Comparing with an optional makes a missing
        // key fail just as a wrong value does.
        QCOMPARE(settings.stringValue(ChatPanelState::kModeKey), std::optional(u"chat"_s));
        QVERIFY(modeSwitch.segment(Mode::chat)->isChecked());
        QVERIFY(!modeSwitch.segment(Mode::notes)->isChecked());
        // The thumb slides over to the chat segment.
        QTRY_COMPARE(modeSwitch.thumbOffset(), 0.0);
        // A change from elsewhere moves it too.
        state.switchMode(Mode::notes, true);
        // The thumb slides, so its offset is polled until it arrives rather than read once.
        QTRY_COMPARE(modeSwitch.thumbOffset(), 50.0);
        QVERIFY(modeSwitch.segment(Mode::notes)->isChecked());
        QVERIFY(!modeSwitch.segment(Mode::chat)->isChecked());
    }

    void theSelectedIconTakesTheBrandFill()
    {
        pmt::useTheme(u"ObsidianGold");
        // This theme's brand fill is a gradient of three colours, while the blue theme's below is
        // one plain colour. iconFill is static, so no widget is needed.
        QCOMPARE(PanelModeSwitch::iconFill(true).colors().size(), 3);
        pmt::useTheme(u"PelkoBlue");
        QVERIFY(PanelModeSwitch::iconFill(true).isPlain());
        QCOMPARE(PanelModeSwitch::iconFill(true).colors().first(), themeBrandColor());
        QVERIFY(PanelModeSwitch::iconFill(false).colors().first() != themeBrandColor());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        for (const auto &[theme, mode] : {std::pair(u"PelkoBlue"_s, Mode::chat), std::pair(u"PelkoBlue"_s, Mode::notes),
                                          std::pair(u"ObsidianGold"_s, Mode::notes)}) {
            // The theme is adopted before the switch is built, so the first paint already uses it.
            pmt::useTheme(theme);
            Settings settings;
            ChatPanelState state(&settings);
            state.setMode(mode);
            QWidget frame;
            // The frame leaves a margin around the switch, which sits 20 across and 10 down, so
            // its edges show in the picture.
            frame.resize(140, 52);
            frame.setAutoFillBackground(true);
            PanelModeSwitch modeSwitch(state, &frame);
            modeSwitch.move(20, 10);
            frame.show();
            QCoreApplication::processEvents();
            test::saveWidgetPng(&frame, u"panel-mode-switch-"_s + theme + u'-' + ChatPanelState::toRaw(mode) + u'-'
                                             + look.suffix());
        }
        // The theme would otherwise stay on ObsidianGold, the last one in the loop, for whatever
        // runs next.
        pmt::useTheme(u"PelkoBlue");
    }
};

PELKO_TEST(PanelModeSwitchTest)

} // namespace pelko

#include "tst_panel_mode_switch.moc"
