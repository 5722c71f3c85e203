#pragma once
// The floating live-captions window: one per process, a tool window that floats over other windows without
// taking the keyboard from them. What it shows comes from the recording session.
#include <QObject>
#include <QPointer>

class QWidget;

namespace pelko {

class LiveCaptionWindow : public QObject
{
    Q_OBJECT
public:
    static LiveCaptionWindow &shared();

    bool isOpen() const { return m_isOpen; }
    // The floating panel; none while closed.
    QWidget *panel() const { return m_panel; }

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

    QPointer<QWidget> m_panel;
    bool m_isOpen = false;
};

} // namespace pelko
