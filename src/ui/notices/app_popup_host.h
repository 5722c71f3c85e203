#pragma once
// The layer over the main window's content that presents the popup centre's current notice: a centred card over a
// dimmed window, a card at the bottom over a dimmed window, a banner at the top, or a full-screen page. It asks the
// centre to look for a notice when the content first shows, brings each form in and out with its own motion (a plain
// fade under reduce motion; the dimming always fades), and closes the popup through the centre. Without a notice
// it is hidden and the window behaves as without it.
#include "notices/app_popup_notice.h"
#include "ui/kit/adaptive_color.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

namespace pelko {

class AppPopupButtons;
class AppPopupCenter;
class SpringAnimation;

class AppPopupHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCardWidth = 400;
    static constexpr qreal kSheetWidth = 420;
    static constexpr qreal kCardPadding = 20;
    static constexpr qreal kSheetPadding = 12;
    static constexpr qreal kBannerSidePadding = 12;
    static constexpr qreal kBannerTopPadding = 8;
    static constexpr qreal kCardEntryScale = 0.92;
    static constexpr qreal kFullScreenEntryScale = 1.02;

    // Lies over `content` for as long as both live.
    AppPopupHost(AppPopupCenter &center, QWidget *content);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    // What every form is handed to close itself: the centre lets the notice go, and the form leaves.
    void close();

    // The form on screen (or on its way out): AppPopupCard, AppPopupBanner or AppPopupFullScreen; none otherwise.
    QWidget *form() const { return m_form; }
    const std::optional<AppPopupNotice> &shownNotice() const { return m_notice; }
    // How far the form has come in, 0 (gone) to 1 (in place); a spring may carry it past 1 for a moment.
    qreal presence() const { return m_presence; }
    bool isLeaving() const { return m_leaving; }
    SpringAnimation *motion() const { return m_motion; }
    // The dimming behind the current form in the current look, at full presence.
    qreal backdropOpacity() const;
    static qreal backdropOpacity(AppPopupNotice::Layout layout, ColorScheme scheme);
    // Where the current form sits when in place.
    QRect formGeometry() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void present(const AppPopupNotice &notice);
    void leave();
    void place();
    void setPresence(qreal presence);
    void formResized();
    AppPopupButtons *formButtons() const;
    bool onBackdrop(const QPointF &point) const;

    AppPopupCenter &m_center;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_form;
    std::optional<AppPopupNotice> m_notice;
    SpringAnimation *m_motion;
    SpringAnimation *m_reshape;
    QRect m_reshapeFrom;
    qreal m_presence = 0;
    bool m_leaving = false;
    bool m_reduceMotion = false;
    bool m_contentShown = false;
    bool m_pressedOnBackdrop = false;
};

} // namespace pelko
