/*
 * Paints a tinted symbol and a status line from stored state: setters and animations change that
 * state and ask for a repaint, and the paint events only read it. The glyph holds a colour mix, a
 * fade and the symbol being replaced, so one paint can stack two symbols in two tints each. The
 * status widget sends session, clock and timer changes through refresh(), which compares the new
 * line with the held one before touching anything. Its timer is made in showEvent and dropped in
 * hideEvent, so a hidden line changes only through the setters.
 */
#include "ui/live/live_device_glyph.h"

#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/text_roll.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_status_line.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QShowEvent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

void paintBrandSymbol(QPainter &painter, const QRectF &rect, const QString &name)
{
    const AdaptiveGradient fill = themeBrandFill();
    if (fill.isPlain()) {
        paintSymbol(painter, rect, name, fill.colors().constFirst().color());
        return;
    }
    // A gradient: the symbol's shape, then the gradient kept only where the shape is.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The layer is sized in device pixels and then given the ratio, so drawing into it stays in
    // logical units: a 15 by 15 rect at ratio 2 gets 30 by 30 pixels. The 1 by 1 minimum avoids a
    // null image, which cannot be painted on.
    QImage layer((rect.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    const QRectF local(QPointF(0, 0), rect.size());
    {
        QPainter shape(&layer);
        shape.setRenderHint(QPainter::Antialiasing);
        paintSymbol(shape, local, name, Qt::white);
        // SourceIn keeps the gradient in proportion to the alpha already in the layer, so the
        // white above serves only as coverage and never shows. The inner scope ends this painter
        // before the layer is drawn.
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(local, fill.verticalBrush(local));
    }
    painter.drawImage(rect.topLeft(), layer);
}

LiveDeviceGlyph::LiveDeviceGlyph(const QString &platform, bool paused, qreal size, QWidget *parent)
    : QWidget(parent), m_platform(platform), m_symbol(liveDeviceSymbol(platform)), m_paused(paused), m_size(size),
      m_mix(paused ? 1 : 0), m_colour(new SpringAnimation(this)), m_crossFade(new SpringAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Decorative: the status text beside it says whose recording it is.
    setAccessibilityHidden(this, true);
    m_colour->setSpring(pressSpring());
    connect(m_colour, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_mix = value.toReal();
        update();
    });
    m_crossFade->setTimingCurve(easeInOutCurve(), Milliseconds(kCrossFadeMilliseconds));
    connect(m_crossFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade = value.toReal();
        update();
    });
    // With the old symbol cleared, paintEvent goes back to drawing a single symbol.
    connect(m_crossFade, &QVariantAnimation::finished, this, [this] { m_previousSymbol.clear(); });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void LiveDeviceGlyph::setPlatform(const QString &platform)
{
    m_platform = platform;
    const QString symbol = liveDeviceSymbol(platform);
    // Platforms may share a symbol; the new platform is kept, but there is nothing to fade.
    if (symbol == m_symbol)
        return;
    m_previousSymbol = m_symbol;
    m_symbol = symbol;
    if (isVisible()) {
        // Set before the animation reports its first value, so a paint in between does not flash
        // the new symbol at full strength.
        m_fade = 0;
        m_crossFade->animate(0.0, 1.0);
    } else {
        m_previousSymbol.clear();
        m_fade = 1;
    }
    update();
}

void LiveDeviceGlyph::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    const qreal target = paused ? 1 : 0;
    if (isVisible()) {
        // Starts from the mix now shown, so a reversal at 0.4 carries on from 0.4 instead of
        // jumping to an end.
        m_colour->animate(m_mix, target);
    } else {
        // A spring still running would go on writing m_mix over the value set here.
        m_colour->stop();
        m_mix = target;
    }
    update();
}

QSize LiveDeviceGlyph::sizeHint() const
{
    // The box is a quarter larger than the symbol size, rounded up to whole pixels: 12 gives 15,
    // and 13 gives 17 from 16.25.
    const int side = int(std::ceil(m_size * 1.25));
    return {side, side};
}

void LiveDeviceGlyph::paintSymbolLayer(QPainter &painter, const QRectF &rect, const QString &symbol,
                                       qreal opacity) const
{
    if (opacity <= 0)
        return;
    // Brand and secondary layers blend by the colour spring's progress.
    if (m_mix < 1) {
        // The two tints share the given opacity: at opacity 0.8 and mix 0.25, brand gets 0.6 and
        // secondary 0.2. At either end of the mix only one tint is drawn.
        painter.setOpacity(opacity * (1 - m_mix));
        paintBrandSymbol(painter, rect, symbol);
    }
    if (m_mix > 0) {
        painter.setOpacity(opacity * m_mix);
        paintSymbol(painter, rect, symbol, secondaryTextColor().color());
    }
    painter.setOpacity(1);
}

void LiveDeviceGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min<qreal>(m_size * 1.25, std::min(width(), height()));
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    // During a cross-fade the two opacities add up to 1: at a fade of 0.3 the old symbol has 0.7
    // and the new one 0.3.
    if (!m_previousSymbol.isEmpty())
        paintSymbolLayer(painter, box, m_previousSymbol, 1 - m_fade);
    paintSymbolLayer(painter, box, m_symbol, m_fade);
}

LiveStatusText::LiveStatusText(const LiveSession &session, const LiveClock &clock, TextStyle style, Clock &ticks,
                               QWidget *parent)
    : QWidget(parent), m_session(session), m_clock(clock), m_style(style), m_ticks(ticks), m_roll(new TextRoll(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_text = liveStatusLine(m_session, m_clock, std::nullopt);
    setAccessibleName(m_text);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

LiveStatusText::~LiveStatusText() = default;

void LiveStatusText::setSession(const LiveSession &session)
{
    m_session = session;
    refresh();
}

void LiveStatusText::setClock(const LiveClock &clock)
{
    m_clock = clock;
    refresh();
}

void LiveStatusText::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

bool LiveStatusText::isTicking() const
{
    return m_timer && m_timer->isActive();
}

// An unchanged line returns early, with no roll, repaint or signal. Otherwise the roll must take
// the old text before m_text is overwritten, and the signal comes last, so its receivers already
// read the new line from text().
void LiveStatusText::refresh(bool rolls)
{
    const QString text = liveStatusLine(m_session, m_clock, std::nullopt);
    if (text == m_text)
        return;
    // True for any change in length, shorter as well as longer; "9:59" becoming "10:00" asks for a
    // new layout, "9:58" becoming "9:59" does not.
    const bool wider = text.size() != m_text.size();
    m_roll->start(rolls ? m_text : QString());
    m_text = text;
    setAccessibleName(text);
    if (wider)
        updateGeometry();
    update();
    Q_EMIT textChanged(text);
}

QSize LiveStatusText::sizeHint() const
{
    const QFontMetricsF metrics(appFont(m_style.size, m_style.weight));
    return QSize(int(std::ceil(tabularTextWidth(metrics, m_text))) + 1,
                 int(std::ceil(metrics.height())));
}

void LiveStatusText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = appFont(m_style.size, m_style.weight);
    painter.setFont(font);
    painter.setPen(secondaryTextColor().color());
    const QFontMetricsF metrics(font);
    // Centres the line vertically: in a height of 20, with a font height of 16 and an ascent of
    // 12, the baseline is at 2 + 12 = 14.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    // Only a line that fits whole is drawn through the roll; a cut line is drawn directly and
    // changes at once.
    if (tabularTextWidth(metrics, m_text) <= width()) {
        m_roll->paint(painter, QPointF(0, baseline), m_text, metrics.height());
        return;
    }
    painter.drawText(QPointF(0, baseline), shownText());
}

QString LiveStatusText::rollingFrom() const
{
    return m_roll->from();
}

qreal LiveStatusText::rollProgress() const
{
    return m_roll->progress();
}

QString LiveStatusText::shownText() const
{
    const QFontMetricsF metrics(appFont(m_style.size, m_style.weight));
    if (tabularTextWidth(metrics, m_text) <= width())
        return m_text;
    const QString &name = m_session.deviceName;
    // Stays -1 when the name is empty or absent from the line, which leads to the ordinary cut at
    // the end.
    const qsizetype at = name.isEmpty() ? -1 : m_text.indexOf(name);
    if (m_elide == Qt::ElideMiddle && at >= 0) {
        // The device name gives way in its middle; what the device does and the time stay whole.
        const qreal rest = metrics.horizontalAdvance(m_text) - metrics.horizontalAdvance(name);
        // Starts with the space the other text leaves, such as 200 - 120 = 80, and gives up a
        // pixel at a time until the joined line, measured as a whole, fits. If there is no room to
        // begin with or the cut name comes back empty, the whole line is cut at its tail.
        for (qreal room = width() - rest; room > 0; room -= 1) {
            const QString cut = metrics.elidedText(name, Qt::ElideMiddle, room);
            if (cut.isEmpty())
                break;
            QString line = m_text;
            line.replace(at, name.size(), cut);
            if (metrics.horizontalAdvance(line) <= width())
                return line;
        }
        return metrics.elidedText(m_text, Qt::ElideRight, width());
    }
    return metrics.elidedText(m_text, m_elide, width());
}

void LiveStatusText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back on screen the line is brought up to date as it stands; only the ticks seen from here on roll.
    refresh(false);
    // A timer that already exists is kept, so there is never a second one ticking.
    if (!m_timer)
        m_timer = m_ticks.repeat(Milliseconds(1000), this, [this] { refresh(); });
}

void LiveStatusText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.reset();
}

void LiveStatusText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The size hint is computed from font metrics, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

} // namespace pelko
