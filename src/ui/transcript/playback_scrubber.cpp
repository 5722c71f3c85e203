/*
 * Draws the player's position as a bar and turns mouse and key input into seeks. The position
 * itself lives in the player: a drag writes its scrub time, the player signals the change, and
 * this widget repaints from what it reads back. Only the knob's growth and whether playback must
 * resume are kept here. A drag runs from dragChanged(), called once or more, to dragEnded(), which
 * seeks and clears the scrub time.
 */
#include "ui/transcript/playback_scrubber.h"

#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace playback_scrubber_detail {

constexpr qreal kTrackHeight = 4;
// Keeps a very short gap visible on a long recording.
constexpr qreal kMinimumGapMark = 2;
constexpr qreal kMinimumPlayed = 4;
constexpr qreal kKnob = 12;
constexpr qreal kGrownKnob = 16;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace playback_scrubber_detail

PlaybackScrubber::PlaybackScrubber(TranscriptPlayer &player, qreal height, QWidget *parent)
    : QWidget(parent), m_player(player), m_height(height), m_knobAnimation(new SpringAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(bilingualText(u"播放进度"_s, u"Playback Position"_s));
    m_knobAnimation->setSpring(snappySpring());
    // The animation only feeds m_grown; knobRect() turns that into a size at the next paint.
    connect(m_knobAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_grown = value.toReal();
        update();
    });
    const auto repaint = [this] {
        refreshAccessibleValue();
        update();
    };
    connect(&m_player, &TranscriptPlayer::timeChanged, this, repaint);
    connect(&m_player, &TranscriptPlayer::durationChanged, this, repaint);
    connect(&m_player, &TranscriptPlayer::gapsChanged, this, repaint);
    connect(&m_player, &TranscriptPlayer::scrubTimeChanged, this, &PlaybackScrubber::onScrubTimeChanged);
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, repaint);
    refreshAccessibleValue();
}

double PlaybackScrubber::progress() const
{
    // Written as a negated comparison so that a NaN duration is turned away along with zero and
    // negative ones.
    if (!(m_player.duration() > 0))
        return 0;
    return std::clamp(m_player.scrubTime().value_or(m_player.time()) / m_player.duration(), 0.0, 1.0);
}

QRectF PlaybackScrubber::knobRect() const
{
    using namespace playback_scrubber_detail;
    // Runs from 12 at rest through 14 halfway to 16 when fully grown. The centre stays on the
    // position, so growing does not move the knob along the track.
    const qreal diameter = kKnob + (kGrownKnob - kKnob) * m_grown;
    return QRectF(progress() * trackWidth() - diameter / 2, (height() - diameter) / 2, diameter, diameter);
}

QList<QRectF> PlaybackScrubber::gapMarks() const
{
    using namespace playback_scrubber_detail;
    QList<QRectF> marks;
    const double duration = m_player.duration();
    if (!(duration > 0))
        return marks;
    const qreal top = (height() - kTrackHeight) / 2;
    for (const PlaybackGap &gap : m_player.gaps()) {
        // On a bar 300 wide with 600 seconds, a gap from 30 to 90 starts at x = 15 and is 30 wide.
        // A gap of one second would be 0.5 wide and is raised to 2.
        const qreal width = std::max<qreal>((gap.upper - gap.lower) * trackWidth() / duration, kMinimumGapMark);
        marks.append(QRectF(gap.lower * trackWidth() / duration, top, width, kTrackHeight));
    }
    return marks;
}

void PlaybackScrubber::onScrubTimeChanged()
{
    const bool dragging = m_player.scrubTime().has_value();
    // The scrub time changes with every mouse move, but the knob is animated only when a drag
    // starts or ends. Starting from m_grown lets a quick release shrink the knob from the size it
    // has reached.
    if (dragging != m_dragging) {
        m_dragging = dragging;
        m_knobAnimation->animate(m_grown, dragging ? 1.0 : 0.0);
    }
    refreshAccessibleValue();
    update();
}

void PlaybackScrubber::refreshAccessibleValue()
{
    setAccessibleDescription(model::shortClockText(m_player.scrubTime().value_or(m_player.time())));
}

void PlaybackScrubber::dragChanged(qreal x)
{
    const double duration = m_player.duration();
    if (!(duration > 0))
        return;
    // No scrub time yet means this is the first call of the drag. The playing state must be read
    // before pausing and only now, since later moves would find the player paused and lose the
    // resume.
    if (!m_player.scrubTime()) {
        m_wasPlaying = m_player.isPlaying();
        if (m_wasPlaying)
            m_player.pause();
    }
    // The pointer may leave the bar during a drag, so the fraction is clamped: x = 75 of 300 gives
    // 150 of 600 seconds, and x = -20 gives 0.
    m_player.setScrubTime(std::clamp(x / trackWidth(), 0.0, 1.0) * duration);
}

void PlaybackScrubber::dragEnded()
{
    // Empty when no drag was begun, as with a zero duration; the release then neither seeks nor
    // plays.
    const std::optional<double> target = m_player.scrubTime();
    if (!target)
        return;
    // Seeks before clearing the scrub time; the other way round progress() would fall back to the
    // old playing time in between.
    m_player.seek(*target);
    m_player.setScrubTime(std::nullopt);
    if (m_wasPlaying)
        m_player.play();
}

void PlaybackScrubber::increment()
{
    m_player.seek(m_player.time() + kKeyStepSeconds);
}

void PlaybackScrubber::decrement()
{
    m_player.seek(m_player.time() - kKeyStepSeconds);
}

QSize PlaybackScrubber::sizeHint() const
{
    return QSize(160, int(m_height));
}

QSize PlaybackScrubber::minimumSizeHint() const
{
    return QSize(80, int(m_height));
}

void PlaybackScrubber::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragChanged(event->position().x());
}

void PlaybackScrubber::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        dragChanged(event->position().x());
}

void PlaybackScrubber::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragEnded();
}

void PlaybackScrubber::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        increment();
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrement();
        return;
    default:
        // The base class ignores the event, which lets the parent widget handle other keys.
        QWidget::keyPressEvent(event);
    }
}

void PlaybackScrubber::paintEvent(QPaintEvent *)
{
    using namespace playback_scrubber_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = primaryTextColor().color();
    const qreal top = (height() - kTrackHeight) / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primary, 0.10));
    painter.drawRoundedRect(QRectF(0, top, trackWidth(), kTrackHeight), kTrackHeight / 2, kTrackHeight / 2);

    painter.setBrush(withAlpha(primary, 0.05));
    // Drawn after the track and before the played part, which therefore covers the gaps already
    // passed.
    for (const QRectF &mark : gapMarks())
        painter.drawRect(mark);

    painter.setBrush(themeBrandColor().color());
    // At position 0 this still leaves a piece 4 wide, as wide as the track is high, so its rounded
    // ends form a full dot.
    const qreal played = std::max<qreal>(progress() * trackWidth(), kMinimumPlayed);
    painter.drawRoundedRect(QRectF(0, top, played, kTrackHeight), kTrackHeight / 2, kTrackHeight / 2);

    const QRectF knob = knobRect();
    const bool dark = Appearance::shared().colorScheme() == ColorScheme::dark;
    const ColorValue backdrop = ThemeStore::shared().current().backdropColors().light;
    QColor shadow = dark ? QColor(Qt::black)
                         : QColor::fromRgb(mixColor(mixColor(backdrop, 0x1A2538, 0.09), 0x000000, 0.75));
    shadow.setAlphaF(0.18f);
    // The wider ring comes first at alpha 0.09, then the knob-sized one at 0.18 on top, which
    // gives a soft edge without a blur.
    for (int ring = 1; ring >= 0; --ring) {
        painter.setBrush(withAlpha(shadow, shadow.alphaF() / (ring + 1)));
        painter.drawEllipse(knob.translated(0, 1).adjusted(-ring, -ring, ring, ring));
    }
    painter.setBrush(themeOnBrandColor().color());
    painter.drawEllipse(knob);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(primary, 0.08), 0.5));
    // The pen is 0.5 wide and centred on the outline, so an inset of 0.25 keeps the whole stroke
    // within the knob.
    painter.drawEllipse(knob.adjusted(0.25, 0.25, -0.25, -0.25));
}

} // namespace pelko
