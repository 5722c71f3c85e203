// The side panel's state: what it reads back from the settings, what it writes on every assignment, and the order
// in which toggling and switching close the format sheet.
#include "core/settings.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chrome_state.h"
#include "ui/kit/spring.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// Each test builds a Settings of its own and a state on top of it, not the shared state. Settings
// is declared first, so it outlives the state that points to it.
class ChatPanelStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsFromTheStoredChoices_data()
    {
        // An invalid QVariant means that the key is not written at all, which differs from storing
        // an empty string.
        QTest::addColumn<QVariant>("storedMode");
        QTest::addColumn<QVariant>("storedOpen");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << false;
        QTest::newRow("notes, open") << QVariant(u"notes"_s) << QVariant(true) << true << true;
        QTest::newRow("chat") << QVariant(u"chat"_s) << QVariant(false) << false << false;
        // The stored mode is matched exactly: another case, an empty string or a leading space all
        // fall back to chat.
        QTest::newRow("capitalised") << QVariant(u"Notes"_s) << QVariant() << false << false;
        QTest::newRow("empty") << QVariant(u""_s) << QVariant() << false << false;
        QTest::newRow("padded") << QVariant(u" notes"_s) << QVariant() << false << false;
        // Values of the wrong type read as absent.
        QTest::newRow("wrong types") << QVariant(1) << QVariant(u"true"_s) << false << false;
    }

    void startsFromTheStoredChoices()
    {
        QFETCH(QVariant, storedMode);
        QFETCH(QVariant, storedOpen);
        QFETCH(bool, notes);
        QFETCH(bool, open);
        Settings settings;
        // The value is written with the type the row gives it. In "wrong types" the mode becomes
        // the integer 1 and the open flag the string "true", and neither may be converted into a
        // choice.
        if (storedMode.typeId() == QMetaType::QString)
            settings.setString(ChatPanelState::kModeKey, storedMode.toString());
        else if (storedMode.isValid())
            settings.setInt(ChatPanelState::kModeKey, storedMode.toInt());
        if (storedOpen.typeId() == QMetaType::Bool)
            settings.setBool(ChatPanelState::kOpenKey, storedOpen.toBool());
        else if (storedOpen.isValid())
            settings.setString(ChatPanelState::kOpenKey, storedOpen.toString());
        // Built after the settings are filled, because the stored choices are picked up at
        // construction.
        const ChatPanelState state(&settings);
        QCOMPARE(state.mode(), notes ? ChatPanelState::Mode::notes : ChatPanelState::Mode::chat);
        QCOMPARE(state.isOpen(), open);
    }

    void equalAssignmentsRewriteTheSettingsSilently()
    {
        Settings settings;
        ChatPanelState state(&settings);
        QSignalSpy opened(&state, &ChatPanelState::openChanged);
        QSignalSpy switched(&state, &ChatPanelState::modeChanged);
        // Something else wrote the keys meanwhile; an equal assignment puts the state's values back.
        settings.setBool(ChatPanelState::kOpenKey, true);
        settings.setString(ChatPanelState::kModeKey, u"notes"_s);
        // The state still holds closed and chat from the empty settings, while the keys now say
        // open and notes. The setters must write even though their own value does not change, but
        // without a signal.
        state.setOpen(false);
        state.setMode(ChatPanelState::Mode::chat);
        QCOMPARE(settings.boolValue(ChatPanelState::kOpenKey), std::optional<bool>(false));
        QCOMPARE(settings.stringValue(ChatPanelState::kModeKey), std::optional<QString>(u"chat"_s));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(switched.count(), 0);

        state.setMode(ChatPanelState::Mode::notes);
        QCOMPARE(settings.stringValue(ChatPanelState::kModeKey), std::optional<QString>(u"notes"_s));
        QCOMPARE(switched.count(), 1);
        // A new state reads back what the last one wrote.
        QCOMPARE(ChatPanelState(&settings).mode(), ChatPanelState::Mode::notes);
    }

    void togglingAnOpenPanelClosesAndUnpinsTheSheetFirst()
    {
        Settings settings;
        ChatPanelState state(&settings);
        state.setOpen(true);
        state.setFormatSheetOpen(true);
        state.setFormatSheetPinned(true);
        QStringList order;
        connect(&state, &ChatPanelState::formatSheetOpenChanged, this, [&] { order << u"sheet"_s; });
        connect(&state, &ChatPanelState::formatSheetPinnedChanged, this, [&] { order << u"pin"_s; });
        // The three connections append to one list, so it records the order across different
        // signals, which separate spies could not show.
        connect(&state, &ChatPanelState::openChanged, this, [&](bool animated) {
            order << (animated ? u"panel animated"_s : u"panel"_s);
            // Observers of the change read the stored value already.
            QCOMPARE(settings.boolValue(ChatPanelState::kOpenKey), std::optional<bool>(state.isOpen()));
        });
        state.toggle();
        // The sheet and its pin are cleared before the panel moves, each with a single signal, and
        // toggling animates the panel.
        QCOMPARE(order, (QStringList{u"sheet"_s, u"pin"_s, u"panel animated"_s}));
        QVERIFY(!state.isOpen() && !state.formatSheetOpen() && !state.formatSheetPinned());
        // Closing moves with the firmer spring, opening with the softer one.
        QCOMPARE(ChatPanelState::toggleSpring(false).dampingFraction(), 0.86);
        QCOMPARE(ChatPanelState::toggleSpring(true).dampingFraction(), 0.74);

        // Opening touches no sheet flag.
        state.setFormatSheetPinned(true);
        state.toggle();
        QVERIFY(state.isOpen());
        QVERIFY(state.formatSheetPinned());
        QCOMPARE(settings.boolValue(ChatPanelState::kOpenKey), std::optional<bool>(true));
    }

    void theSheetIsUnpinnedWheneverItCloses()
    {
        Settings settings;
        ChatPanelState state(&settings);
        state.setFormatSheetOpen(true);
        state.setFormatSheetPinned(true);
        // This toggle closes the sheet, and the pin goes with it.
        state.toggleFormatSheet();
        QVERIFY(!state.formatSheetOpen());
        QVERIFY(!state.formatSheetPinned());
        // Opening leaves the pin as it was; a pinned sheet that is already closed is unpinned by a closing write.
        state.setFormatSheetPinned(true);
        state.toggleFormatSheet();
        QVERIFY(state.formatSheetOpen() && state.formatSheetPinned());
        state.setFormatSheetOpen(false);
        state.setFormatSheetPinned(true);
        QSignalSpy sheet(&state, &ChatPanelState::formatSheetOpenChanged);
        // The sheet is closed already, so no signal is sent, yet the pin is still cleared.
        // Returning early on an equal value would leave a closed sheet pinned.
        state.setFormatSheetOpen(false);
        QCOMPARE(sheet.count(), 0);
        QVERIFY(!state.formatSheetPinned());

        // Switching to the page already shown still closes and unpins the sheet.
        state.setFormatSheetOpen(true);
        state.setFormatSheetPinned(true);
        QSignalSpy switched(&state, &ChatPanelState::modeChanged);
        // The state started from empty settings, so chat is already the current mode. The sheet is
        // closed and the mode stored all the same; only the mode signal is left out.
        state.switchMode(ChatPanelState::Mode::chat);
        QVERIFY(!state.formatSheetOpen() && !state.formatSheetPinned());
        QCOMPARE(switched.count(), 0);
        QCOMPARE(settings.stringValue(ChatPanelState::kModeKey), std::optional<QString>(u"chat"_s));
    }

    void eachClearRequestCountsOnce()
    {
        Settings settings;
        ChatPanelState state(&settings);
        QSignalSpy requests(&state, &ChatPanelState::clearRequestChanged);
        for (int i = 1; i <= 3; ++i) {
            // The request is a growing number and not a flag, so a second request differs from the
            // first without anything being reset in between.
            state.requestClearAll();
            QCOMPARE(state.clearRequest(), i);
            QCOMPARE(requests.count(), i);
        }
    }

    void showingTheChatPageSwitchesThenOpens()
    {
        Settings settings;
        // Starts the state on notes with the panel closed, so both steps of showChatPage() have
        // something to change.
        settings.setString(ChatPanelState::kModeKey, u"notes"_s);
        ChatPanelState state(&settings);
        state.setFormatSheetOpen(true);
        state.setFormatSheetPinned(true);
        QStringList order;
        // Each signal adds two entries, its name and its animated flag as "1" or "0".
        connect(&state, &ChatPanelState::modeChanged, this, [&](bool animated) { order << u"mode"_s << QString::number(animated); });
        connect(&state, &ChatPanelState::openChanged, this, [&](bool animated) { order << u"open"_s << QString::number(animated); });
        state.showChatPage();
        // The mode changes first and then the panel opens, both animated, so the panel never opens
        // on the notes page.
        QCOMPARE(order, (QStringList{u"mode"_s, u"1"_s, u"open"_s, u"1"_s}));
        QCOMPARE(state.mode(), ChatPanelState::Mode::chat);
        QVERIFY(state.isOpen());
        QVERIFY(!state.formatSheetOpen() && !state.formatSheetPinned());
        QCOMPARE(settings.boolValue(ChatPanelState::kOpenKey), std::optional<bool>(true));
        QCOMPARE(settings.stringValue(ChatPanelState::kModeKey), std::optional<QString>(u"chat"_s));
        // Already in view: nothing moves.
        state.showChatPage();
        // Still the four entries of the first call: the second sent neither signal.
        QCOMPARE(order.size(), 4);
    }

    void chromeLineNotifiesOnlyOnChange()
    {
        ChromeState chrome;
        QSignalSpy changes(&chrome, &ChromeState::lineHiddenChanged);
        // The line starts out visible, so this write changes nothing, and neither does the
        // repeated true below. One signal is left for three writes.
        chrome.setLineHidden(false);
        chrome.setLineHidden(true);
        chrome.setLineHidden(true);
        QVERIFY(chrome.lineHidden());
        QCOMPARE(changes.count(), 1);
    }
};

PELKO_TEST(ChatPanelStateTest)
#include "tst_chat_panel_state.moc"
