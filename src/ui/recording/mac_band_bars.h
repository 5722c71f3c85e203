#pragma once
// Six thin capsules that follow the live spectrum while a recording runs. The row is also what switches the
// shared analysis on and off: it counts itself as a viewer while it is shown, and says whether it wants movement.
#include <QWidget>

namespace pelko {

class LiveSpectrum;

class MacSpectrumBars : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBarWidth = 3.5;
    static constexpr qreal kSpacing = 3;
    static constexpr qreal kRowHeight = 22;
    static constexpr qreal kRestHeight = 4;
    static constexpr qreal kTravel = 16;
    static constexpr qreal kInactiveOpacity = 0.45;

    explicit MacSpectrumBars(QWidget *parent = nullptr);
    explicit MacSpectrumBars(LiveSpectrum &spectrum, QWidget *parent = nullptr);
    ~MacSpectrumBars() override;

    // The recording is in its recording phase, not paused.
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    // The bars move: active, and motion not reduced.
    bool animates() const { return m_active && !m_reduceMotion; }

    // Bar i's height for a band value.
    static qreal barHeight(double band, bool animates);
    static qreal barOpacity(bool active);
    static QString accessibleLabel(bool active);
    // The bars as drawn now, in widget coordinates.
    QList<QRectF> barRects() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void animatesDidChange(bool before);
    void detach();

    LiveSpectrum &m_spectrum;
    bool m_active = false;
    bool m_reduceMotion = false;
    bool m_attached = false;
};

} // namespace pelko
