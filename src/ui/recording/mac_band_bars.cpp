/*
 * Draws the live spectrum as a centred row of capsules and keeps the shared LiveSpectrum told
 * whether the row is on screen and whether it moves. Showing the widget attaches it as a viewer,
 * hiding or destroying it detaches it, and m_attached keeps the two calls paired. The active and
 * reduce-motion flags together decide animates(), and a change in that result goes to the spectrum
 * while the row is attached.
 */
#include "ui/recording/mac_band_bars.h"
#include "platform/reduce_motion.h"

#include "audio/bands/live_bands.h"
#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

MacSpectrumBars::MacSpectrumBars(QWidget *parent) : MacSpectrumBars(LiveSpectrum::shared(), parent) {}

MacSpectrumBars::MacSpectrumBars(LiveSpectrum &spectrum, QWidget *parent) : QWidget(parent), m_spectrum(spectrum)
{
    setFixedSize(sizeHint());
    setAccessibleName(accessibleLabel(m_active));
    // At rest the bar heights do not depend on the bands, so new bands need no repaint then.
    connect(&m_spectrum, &LiveSpectrum::bandsChanged, this, [this] {
        if (animates())
            update();
    });
    repaintOnColorChange(this);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

MacSpectrumBars::~MacSpectrumBars()
{
    // Once destruction reaches QWidget, a hide event no longer arrives at this class's override,
    // so the viewer is given back here. After an earlier hide this does nothing.
    detach();
}

void MacSpectrumBars::setActive(bool active)
{
    if (active == m_active)
        return;
    const bool before = animates();
    m_active = active;
    setAccessibleName(accessibleLabel(m_active));
    animatesDidChange(before);
}

void MacSpectrumBars::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    const bool before = animates();
    m_reduceMotion = reduceMotion;
    animatesDidChange(before);
}

// `before` is animates() as it was before the caller changed its flag. While detached nothing is
// sent, because showEvent passes the current state. The repaint is unconditional: with motion
// reduced, a pause leaves animates() false but still changes the opacity.
void MacSpectrumBars::animatesDidChange(bool before)
{
    if (m_attached && before != animates())
        m_spectrum.setRecording(animates());
    update();
}

qreal MacSpectrumBars::barHeight(double band, bool animates)
{
    // A band of 0.5 gives 4 + 16 * 0.5 = 12, and a band of 1 gives 20, which still fits the row
    // height of 22.
    return animates ? kRestHeight + kTravel * band : kRestHeight;
}

qreal MacSpectrumBars::barOpacity(bool active)
{
    return active ? 1.0 : kInactiveOpacity;
}

QString MacSpectrumBars::accessibleLabel(bool active)
{
    return active ? bilingualText(u"正在录音"_s, u"Recording") : bilingualText(u"已暂停"_s, u"Paused");
}

QList<QRectF> MacSpectrumBars::barRects() const
{
    QList<QRectF> rects;
    const qreal rowWidth = LiveSpectrum::kBandCount * kBarWidth + (LiveSpectrum::kBandCount - 1) * kSpacing;
    qreal x = (width() - rowWidth) / 2;
    for (int i = 0; i < LiveSpectrum::kBandCount; ++i) {
        const qreal h = barHeight(m_spectrum.bands()[i], animates());
        rects.append(QRectF(x, (height() - h) / 2, kBarWidth, h));
        x += kBarWidth + kSpacing;
    }
    return rects;
}

QSize MacSpectrumBars::sizeHint() const
{
    const qreal rowWidth = LiveSpectrum::kBandCount * kBarWidth + (LiveSpectrum::kBandCount - 1) * kSpacing;
    return QSize(int(std::ceil(rowWidth)), int(kRowHeight));
}

void MacSpectrumBars::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_attached) {
        m_attached = true;
        m_spectrum.addViewer(animates());
    }
}

void MacSpectrumBars::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    detach();
}

void MacSpectrumBars::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    m_spectrum.removeViewer();
}

void MacSpectrumBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = themeBrandColor().color();
    fill.setAlphaF(fill.alphaF() * barOpacity(m_active));
    painter.setBrush(fill);
    for (const QRectF &bar : barRects())
        painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
}

} // namespace pelko
