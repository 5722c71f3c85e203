#pragma once
// The side panel beside a recording's page: open or closed, chat or notes, its width and the room around it, the
// requests its header sends the chat page, and the notes page's format sheet and painter. One object for the
// process, so every view that shows or drives the panel sees the same state. Whether the panel is open and which
// page it shows survive a restart in the standard settings. Main thread.
//
// Setters notify only when the value changes (an equal value is stored silently); `isOpen` and `mode` are written
// to the settings on every assignment all the same.
#include <QLatin1StringView>
#include <QObject>
#include <QRectF>
#include <QString>
#include <optional>

namespace pelko {

class Settings;
class Spring;

class ChatPanelState : public QObject
{
    Q_OBJECT
public:
    enum class Mode { chat, notes };
    static QString toRaw(Mode mode);
    static std::optional<Mode> fromRaw(const QString &raw);

    static constexpr QLatin1StringView kOpenKey{"ui.chatOpen"};
    static constexpr QLatin1StringView kModeKey{"ui.panelMode"};
    static constexpr double kDefaultWidth = 380;

    // Reads "ui.chatOpen" and "ui.panelMode" once, from `settings`, or from the standard store when none is given
    // (the store is looked up at each write, so a test that replaces it is written to). The application uses
    // shared(); a test may make its own.
    explicit ChatPanelState(Settings *settings = nullptr, QObject *parent = nullptr);
    // Made on first use, kept for the life of the process.
    static ChatPanelState &shared();

    bool isOpen() const { return m_open; }
    // Writes "ui.chatOpen" even when the value does not change; the change itself comes without animation.
    void setOpen(bool open);
    // Opens a closed panel, or closes the format sheet and then the panel; the change is animated.
    void toggle();
    // The spring a change of `isOpen` moves with: a softer one opening than closing.
    static const Spring &toggleSpring(bool opening);

    Mode mode() const { return m_mode; }
    // Writes "ui.panelMode" even when the value does not change.
    void setMode(Mode mode);
    // Closes (and so unpins) the format sheet, whatever page shows, then shows `mode`. `animated`: the change
    // moves with the ease-out curve over kModeDurationMs.
    void switchMode(Mode mode, bool animated = false);
    // How long an animated page switch lasts; the toolbar control moves its contents with the same curve.
    static constexpr int kModeDurationMs = 160;

    // Brings the chat page into view: switches from the notes page with the ease-out, then opens a closed panel.
    // What a place outside the chat does after posting a question for it.
    void showChatPage();

    // In window points from the top; none until a page reports it.
    std::optional<double> headerBottom() const { return m_headerBottom; }
    void setHeaderBottom(std::optional<double> bottom);
    // As last laid out by the panel.
    double width() const { return m_width; }
    void setWidth(double width);
    // The most the panel's toolbar control may take in the window toolbar; also a ceiling for the panel's width.
    double toolbarMaxWidth() const { return m_toolbarMaxWidth; }
    void setToolbarMaxWidth(double width);

    // Each increase asks the chat page to delete the shown recording's chat history.
    int clearRequest() const { return m_clearRequest; }
    void requestClearAll();
    // The shown recording has stored chat messages (the header's delete button is enabled).
    bool hasMessages() const { return m_hasMessages; }
    void setHasMessages(bool has);

    bool formatSheetOpen() const { return m_formatSheetOpen; }
    // Then applies unpinClosedFormatSheet(), changed or not.
    void setFormatSheetOpen(bool open);
    void toggleFormatSheet();
    bool formatSheetPinned() const { return m_formatSheetPinned; }
    void setFormatSheetPinned(bool pinned);
    // A closed sheet cannot stay pinned.
    void unpinClosedFormatSheet();

    // A request counter of the notes editor's format painter.
    int painterRequest() const { return m_painterRequest; }
    void setPainterRequest(int request);
    bool painterArmed() const { return m_painterArmed; }
    void setPainterArmed(bool armed);

    // The panel's frame in its window, for gestures over it. Plain storage: writing it notifies nobody.
    QRectF frameInWindow() const { return m_frameInWindow; }
    void setFrameInWindow(const QRectF &frame) { m_frameInWindow = frame; }

Q_SIGNALS:
    // `animated`: move with toggleSpring(isOpen()).
    void openChanged(bool animated);
    // `animated`: move with the ease-out over kModeDurationMs.
    void modeChanged(bool animated);
    void headerBottomChanged();
    void widthChanged();
    void toolbarMaxWidthChanged();
    void clearRequestChanged();
    void hasMessagesChanged();
    void formatSheetOpenChanged();
    void formatSheetPinnedChanged();
    void painterRequestChanged();
    void painterArmedChanged();

private:
    Settings &settings() const;
    void assignOpen(bool open, bool animated);
    void assignMode(Mode mode, bool animated);

    Settings *m_settings;
    bool m_open = false;
    std::optional<double> m_headerBottom;
    double m_width = kDefaultWidth;
    double m_toolbarMaxWidth;
    int m_clearRequest = 0;
    bool m_hasMessages = false;
    Mode m_mode = Mode::chat;
    bool m_formatSheetOpen = false;
    bool m_formatSheetPinned = false;
    int m_painterRequest = 0;
    bool m_painterArmed = false;
    QRectF m_frameInWindow;
};

} // namespace pelko
