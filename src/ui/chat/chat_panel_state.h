#pragma once
// The side panel's state shared by the pages beside which it shows: chat or notes, open or closed, and where the
// page header ends, so that the panel's own header lines up with it.
#include <QObject>
#include <optional>

namespace pelko {

class ChatPanelState : public QObject
{
    Q_OBJECT
public:
    enum class Mode { chat, notes };

    static ChatPanelState &shared();

    Mode mode() const { return m_mode; }
    // Chat to notes and back.
    void switchMode();
    bool isOpen() const { return m_open; }
    // Opens or closes the panel.
    void toggle();

    // In window points from the top; none until a page reports it.
    std::optional<double> headerBottom() const { return m_headerBottom; }
    // Tells observers only when the value changes.
    void setHeaderBottom(std::optional<double> bottom);

    // A document editor holds a picked-up format; written only by the editor's host.
    bool painterArmed() const { return m_painterArmed; }
    // Tells observers only when the value changes.
    void setPainterArmed(bool armed);

Q_SIGNALS:
    void headerBottomChanged();
    void modeChanged();
    void openChanged();
    void painterArmedChanged();

private:
    using QObject::QObject;
    std::optional<double> m_headerBottom;
    Mode m_mode = Mode::chat;
    bool m_open = false;
    bool m_painterArmed = false;
};

} // namespace pelko
