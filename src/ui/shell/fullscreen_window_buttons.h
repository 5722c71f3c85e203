#pragma once
// The window's close, minimise and zoom buttons as ordinary views, for the full-screen window whose own title bar
// is gone: close closes the window, minimise first leaves full screen and minimises once that is done, zoom leaves
// full screen. A window that takes longer than 5 seconds to leave full screen is not minimised after all.
#include "core/clock.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QAbstractButton;

namespace pelko {

class FullscreenWindowButtons : public QWidget
{
    Q_OBJECT
public:
    static constexpr Milliseconds kMinimizeTimeout{5000};

    explicit FullscreenWindowButtons(QWidget *parent = nullptr);
    ~FullscreenWindowButtons() override;

    void closeWindow();
    void minimizeWindow();
    void exitFullScreen();
    bool minimizePending() const { return m_watched != nullptr; }

    QAbstractButton *closeButton() const { return m_close; }
    QAbstractButton *minimizeButton() const { return m_minimize; }
    QAbstractButton *zoomButton() const { return m_zoom; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopWatching();

    QAbstractButton *m_close;
    QAbstractButton *m_minimize;
    QAbstractButton *m_zoom;
    QPointer<QWidget> m_watched;
    std::unique_ptr<ScheduledCall> m_cleanup;
};

} // namespace pelko
