/*
 * Keeps the panel's state behind setters that compare, store and then signal, so a handler that
 * reads the getter already sees the new value. Whether the panel is open and which page shows each
 * go through one assign function, which writes the settings before it signals; its callers differ
 * only in the animation flag they pass. The combined moves build on these and close the format
 * sheet before the panel or page changes.
 */
#include "ui/chat/chat_panel_state.h"

#include "core/settings.h"
#include "ui/kit/spring.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

QString ChatPanelState::toRaw(Mode mode)
{
    return mode == Mode::notes ? u"notes"_s : u"chat"_s;
}

std::optional<ChatPanelState::Mode> ChatPanelState::fromRaw(const QString &raw)
{
    // The match is exact and case-sensitive: "Chat" or an empty string gives nullopt, which leaves
    // the fallback to the caller.
    if (raw == u"chat")
        return Mode::chat;
    if (raw == u"notes")
        return Mode::notes;
    return std::nullopt;
}

// Loading assigns the members directly, so it neither writes the settings back nor signals. The
// toolbar ceiling starts at infinity, so a minimum taken with it changes nothing until a real
// width is set.
ChatPanelState::ChatPanelState(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_toolbarMaxWidth(std::numeric_limits<double>::infinity())
{
    const Settings &store = this->settings();
    m_open = store.boolValue(kOpenKey).value_or(false);
    // Anything but exactly "notes" (absent, misspelt, another case) shows the chat.
    m_mode = store.stringValue(kModeKey) == u"notes"_s ? Mode::notes : Mode::chat;
}

ChatPanelState &ChatPanelState::shared()
{
    static ChatPanelState *state = new ChatPanelState;
    return *state;
}

Settings &ChatPanelState::settings() const
{
    return m_settings ? *m_settings : Settings::standard();
}

const Spring &ChatPanelState::toggleSpring(bool opening)
{
    return opening ? softBounceSpring() : settleSpring();
}

void ChatPanelState::assignOpen(bool open, bool animated)
{
    // Compared before the assignment, which makes both sides equal.
    const bool changed = open != m_open;
    m_open = open;
    settings().setBool(kOpenKey, open);
    if (changed)
        Q_EMIT openChanged(animated);
}

void ChatPanelState::setOpen(bool open)
{
    assignOpen(open, false);
}

void ChatPanelState::toggle()
{
    // A sheet left open (or pinned) over a closed panel would come back on its own the next time it opens.
    if (m_open)
        setFormatSheetOpen(false);
    assignOpen(!m_open, true);
}

void ChatPanelState::assignMode(Mode mode, bool animated)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    settings().setString(kModeKey, toRaw(mode));
    if (changed)
        Q_EMIT modeChanged(animated);
}

void ChatPanelState::setMode(Mode mode)
{
    assignMode(mode, false);
}

void ChatPanelState::switchMode(Mode mode, bool animated)
{
    // Done first, so a handler of modeChanged finds the sheet closed and unpinned.
    setFormatSheetOpen(false);
    assignMode(mode, animated);
}

void ChatPanelState::showChatPage()
{
    // The page is switched before the panel opens, so a closed panel opens on the chat already.
    // Starting closed on the notes, modeChanged(true) comes before openChanged(true); starting
    // open on the chat, nothing is written or signalled.
    if (m_mode == Mode::notes)
        switchMode(Mode::chat, true);
    if (!m_open)
        toggle();
}

void ChatPanelState::setHeaderBottom(std::optional<double> bottom)
{
    // Two empty optionals are equal, while an empty one differs from every number, 0 included.
    if (bottom == m_headerBottom)
        return;
    m_headerBottom = bottom;
    Q_EMIT headerBottomChanged();
}

void ChatPanelState::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

void ChatPanelState::setToolbarMaxWidth(double width)
{
    if (width == m_toolbarMaxWidth)
        return;
    m_toolbarMaxWidth = width;
    Q_EMIT toolbarMaxWidthChanged();
}

void ChatPanelState::requestClearAll()
{
    // A counter needs no reset between requests: two in a row go from 0 to 1 to 2 and signal
    // twice.
    ++m_clearRequest;
    Q_EMIT clearRequestChanged();
}

void ChatPanelState::setHasMessages(bool has)
{
    if (has == m_hasMessages)
        return;
    m_hasMessages = has;
    Q_EMIT hasMessagesChanged();
}

void ChatPanelState::setFormatSheetOpen(bool open)
{
    if (open != m_formatSheetOpen) {
        m_formatSheetOpen = open;
        Q_EMIT formatSheetOpenChanged();
    }
    // On a real close formatSheetOpenChanged comes first, so its handlers can still see the pin
    // set.
    unpinClosedFormatSheet();
}

void ChatPanelState::toggleFormatSheet()
{
    setFormatSheetOpen(!m_formatSheetOpen);
}

void ChatPanelState::setFormatSheetPinned(bool pinned)
{
    if (pinned == m_formatSheetPinned)
        return;
    m_formatSheetPinned = pinned;
    Q_EMIT formatSheetPinnedChanged();
}

void ChatPanelState::unpinClosedFormatSheet()
{
    if (!m_formatSheetOpen && m_formatSheetPinned)
        setFormatSheetPinned(false);
}

void ChatPanelState::setPainterRequest(int request)
{
    if (request == m_painterRequest)
        return;
    m_painterRequest = request;
    Q_EMIT painterRequestChanged();
}

void ChatPanelState::setPainterArmed(bool armed)
{
    if (armed == m_painterArmed)
        return;
    m_painterArmed = armed;
    Q_EMIT painterArmedChanged();
}

} // namespace pelko
