#pragma once
// The floating live captions: one panel per process, a frameless tool window that stays above other windows while
// pinned and never takes the keyboard from them. Pressing anywhere in its caption area drags it; its frame is
// kept in the settings and checked against the screens when it opens again. It closes by itself when the
// recording ends.
//
// Showing on every workspace has no portable form under X11 and Wayland: the panel stays on the workspace it was
// opened on.
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace pelko {

class LiveCaptionWindowView;
class ScheduledCall;

class LiveCaptionWindow : public QObject
{
    Q_OBJECT
public:
    static LiveCaptionWindow &shared();

    bool isOpen() const { return m_isOpen; }
    // The floating panel; none while closed.
    QWidget *panel() const { return m_panel; }
    LiveCaptionWindowView *view() const;

    // Opens the panel, or brings the open one to the front. Either way the active window stays active.
    void show();
    // Closes the panel as its own close button would.
    void close();

Q_SIGNALS:
    void isOpenChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LiveCaptionWindow() = default;
    void panelClosed();
    void setOpen(bool open);
    void applyPin(bool pinned);
    void saveFrameSoon();

    QPointer<QWidget> m_panel;
    QPointer<LiveCaptionWindowView> m_view;
    std::unique_ptr<ScheduledCall> m_frameSave;
    bool m_isOpen = false;
};

} // namespace pelko
