#pragma once
// The row at the foot of the sidebar while another device of the user records: that recording's title with a
// picture of the device beside it, and under them a moving wave and the running status line. Clicking anywhere on it opens that recording's live
// captions here. Titles and device names come from other devices and are shown as plain text.
#include "live/watcher/live_clock.h"
#include "live/wire/live_wire.h"
#include "ui/sidebar/support/sidebar_glass.h"

namespace pelko {

class LiveDeviceGlyph;
class LiveStatusText;
class LiveUI;
class RecordingWave;
class SidebarCardText;
class StyledButton;

class LiveCaptionsRow : public SidebarCardGlass
{
    Q_OBJECT
public:
    static constexpr int kWaveBars = 9;
    static constexpr qreal kGlyphSize = 18;
    static constexpr int kGlyphFrame = 32;

    LiveCaptionsRow(const LiveSession &session, const LiveClock &clock, LiveUI &ui, QWidget *parent = nullptr);

    const LiveSession &session() const { return m_session; }
    void setSession(const LiveSession &session);
    void setClock(const LiveClock &clock);

    // The session's title, or "实时字幕" / "Live Captions" without one.
    static QString title(const LiveSession &session);
    // Hands the session to the live viewer.
    void openLiveCaptions();

    StyledButton *button() const { return m_button; }
    SidebarCardText *titleText() const { return m_title; }
    RecordingWave *wave() const { return m_wave; }
    LiveStatusText *statusText() const { return m_status; }
    LiveDeviceGlyph *glyph() const { return m_glyph; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncToolTip();

    LiveSession m_session;
    LiveClock m_clock;
    LiveUI &m_ui;
    StyledButton *m_button;
    SidebarCardText *m_title;
    RecordingWave *m_wave;
    LiveStatusText *m_status;
    LiveDeviceGlyph *m_glyph;
};

} // namespace pelko
