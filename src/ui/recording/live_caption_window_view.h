#pragma once
// The floating captions' content: a top bar with the status dot, the recording time and the panel's controls, and
// below it the caption list (or a line saying why there is none). It polls the recorder every 0.3 seconds while
// it is shown and keeps a new snapshot only when it differs; the time is redrawn only when its second changes.
#include "ui/recording/live_caption_snapshot.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenu;

namespace pelko {

class LiveCaptionScroller;
class RepeatingTimer;
class StyledButton;

class LiveCaptionWindowView : public QWidget
{
    Q_OBJECT
public:
    explicit LiveCaptionWindowView(QWidget *parent = nullptr);
    ~LiveCaptionWindowView() override;

    const LiveCaptionSnapshot &snapshot() const { return m_snapshot; }
    double elapsed() const { return m_elapsed; }
    bool pinned() const { return m_pinned; }
    double opacity() const { return m_opacity; }
    bool following() const { return m_following; }
    bool isPolling() const;
    // How many times the shown time changed; a poll within the same second changes nothing.
    int elapsedRedraws() const { return m_elapsedRedraws; }

    void refresh();
    void togglePin();
    void setOpacity(double opacity);
    void togglePause();

    // The controls as they are now; null where the width leaves one out.
    StyledButton *pinButton() const { return m_pin; }
    StyledButton *opacityButton() const { return m_opacityButton; }
    StyledButton *moreButton() const { return m_more; }
    StyledButton *pauseButton() const { return m_pause; }
    StyledButton *closeButton() const { return m_close; }
    LiveCaptionScroller *scroller() const { return m_scroller; }
    QString emptyText() const;
    // The jump control's frame in the panel, empty while it is hidden.
    QRectF jumpFrame() const { return m_jumpFrame; }

Q_SIGNALS:
    // The close control, or the recording ended.
    void closeRequested();
    // The pin changed; the panel's level follows it.
    void pinnedChanged(bool pinned);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setSnapshot(const LiveCaptionSnapshot &snapshot);
    void rebuildTopBar();
    void layoutContent();
    QMenu *opacityMenu(QWidget *parent);
    StyledButton *iconButton(const QString &symbol, const QString &help);

    LiveCaptionSnapshot m_snapshot;
    double m_elapsed = 0;
    int m_elapsedRedraws = 0;
    bool m_pinned;
    double m_opacity;
    bool m_following = true;
    std::unique_ptr<RepeatingTimer> m_timer;
    QRectF m_jumpFrame;

    QWidget *m_topBar;
    QWidget *m_dot;
    QLabel *m_time;
    StyledButton *m_pin = nullptr;
    StyledButton *m_opacityButton = nullptr;
    StyledButton *m_more = nullptr;
    StyledButton *m_pause = nullptr;
    StyledButton *m_close = nullptr;
    LiveCaptionScroller *m_scroller;
    QLabel *m_empty;
    qreal m_captionSize = 0;
};

} // namespace pelko
