#pragma once
// The geometry of the detail page's title block and tab bar over the scrolling tab body: the measured heights and
// how far the title has slid up. The body reports its scroll distance through sink(); the title then follows
// the content up and the bar pins under the toolbar area once the title is gone. Every setter notifies only on
// a real change, so scrolling at frame rate does not relayout for sub-point jitter. Main thread.
#include <QObject>
#include <functional>
#include <optional>

namespace pelko {

class SpringAnimation;

class TitleLayerModel : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(qreal)>;

    // Movements of the collapse at or under this are jitter.
    static constexpr qreal kCollapseJitter = 0.25;
    // The last stretch of the collapse over which the bar pins.
    static constexpr qreal kPinStretch = 12;

    explicit TitleLayerModel(QObject *parent = nullptr);

    qreal height() const { return m_height; }
    void setHeight(qreal height);
    qreal barHeight() const { return m_barHeight; }
    void setBarHeight(qreal height);
    qreal tabsHeight() const { return m_tabsHeight; }
    void setTabsHeight(qreal height);
    qreal collapse() const { return m_collapse; }
    void setCollapse(qreal collapse);

    // The scroll reporter the body calls with its distance from the resting position. It holds the model
    // weakly: a report after the model is gone does nothing.
    const Sink &sink() const { return m_sink; }

    // 0 … 1: how much of the title block is out of view.
    qreal collapseFraction() const;
    // 0 … 1 over the last 12 points of the collapse; 1 exactly when the title is fully gone.
    qreal pinProgress() const;
    // The title stops taking clicks once it is half gone.
    bool titleTakesClicks() const { return collapseFraction() < 0.5; }
    // How far the title has moved up: the collapse clamped to 0 … height.
    qreal clampedCollapse() const;
    // Where the layers draw the title: the clamped collapse, or while the title comes back after a tab change,
    // the point on its way down the scroll spring has reached.
    qreal shownCollapse() const { return m_returning.value_or(clampedCollapse()); }

    // A scroll report: negative (overscroll) counts as 0, a value that is not a number changes nothing.
    void report(qreal offset);

    // Layout heights, rounded to whole points; each is taken only when it moved by at least a point.
    void measureTitle(qreal height);
    void measureBar(qreal height);
    // The tab row: also lines the side panel's header up with it (`topInset` + the row).
    void measureTabs(qreal height, qreal topInset);

    // Brings the title back (the tab changed) and shows the window's hairline again. The collapse is 0 at once;
    // shownCollapse() follows it down along the scroll spring.
    void resetCollapse();

    // Writes the window's hairline flag from the pin state; also called when the page goes away (with false).
    void syncLineHidden();

Q_SIGNALS:
    void geometryChanged();

private:
    bool assign(qreal &member, qreal value);

    qreal m_height = 112;
    qreal m_barHeight = 44;
    qreal m_tabsHeight = 44;
    qreal m_collapse = 0;
    Sink m_sink;
    std::optional<qreal> m_returning;
    SpringAnimation *m_return = nullptr;
};

} // namespace pelko
