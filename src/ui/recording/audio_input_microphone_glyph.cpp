/*
 * Turns an input level into a microphone that fills from below. A change of level or of the active
 * state is reduced to a target between 0 and 1, a short animation moves the drawn level there, and
 * each of its steps repaints the outline with the filled symbol clipped over it.
 */
#include "ui/recording/audio_input_microphone_glyph.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

AudioInputMicrophoneGlyph::AudioInputMicrophoneGlyph(QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(kAnimationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drawn = value.toReal();
        update();
    });
    setAccessibleName(bilingualText(u"麦克风音量"_s, u"Microphone level"));
    setAccessibleDescription(u"0%"_s);
    repaintOnColorChange(this);
}

// NaN never equals itself, so it passes this check every time; displayedLevel() then turns it into
// 0.
void AudioInputMicrophoneGlyph::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    levelDidChange();
}

void AudioInputMicrophoneGlyph::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    levelDidChange();
}

void AudioInputMicrophoneGlyph::levelDidChange()
{
    const qreal target = displayedLevel(m_level, m_active);
    setAccessibleDescription(QString::number(percent(target)) + u'%');
    // A hidden glyph skips the animation and takes the target directly, so it is already right
    // when it is shown.
    if (!isVisible()) {
        m_animation->stop();
        m_drawn = target;
        return;
    }
    // A level that moves less than a percent (the hiss of a silent input) draws nothing new: the glyph goes on to
    // rest where it was going instead of starting over, so a quiet input leaves it still.
    const bool moving = m_animation->state() == QAbstractAnimation::Running;
    if (std::abs(target - (moving ? m_animation->endValue().toReal() : m_drawn)) < 0.01)
        return;
    // start() has no effect on a running animation, hence the stop first. Starting from the drawn
    // level avoids a jump when a new level arrives halfway.
    m_animation->stop();
    m_animation->setStartValue(m_drawn);
    m_animation->setEndValue(target);
    m_animation->start();
}

qreal AudioInputMicrophoneGlyph::displayedLevel(float level, bool active)
{
    // The finite check comes first because std::clamp would let NaN through.
    if (!active || !std::isfinite(level))
        return 0;
    return std::clamp<qreal>(level, 0, 1);
}

float AudioInputMicrophoneGlyph::latestLevel(const QList<float> &levels)
{
    return levels.isEmpty() ? 0.0f : levels.last();
}

int AudioInputMicrophoneGlyph::percent(qreal displayedLevel)
{
    // Rounds down, so 0.995 reads as 99 and 100 is kept for a full level.
    return int(std::floor(displayedLevel * 100));
}

QRectF AudioInputMicrophoneGlyph::fillRect(const QSizeF &symbol, qreal displayedLevel)
{
    // The bottom edge stays at 62 % of the height while the top rises. For a symbol of 100 × 100,
    // level 0.5 gives a rectangle at x 27, y 31, 46 wide and 31 high; level 1 reaches y 0.
    const qreal fill = displayedLevel * 0.62 * symbol.height();
    const qreal width = 0.46 * symbol.width();
    return QRectF(0.5 * symbol.width() - width / 2, 0.62 * symbol.height() - fill, width, fill);
}

void AudioInputMicrophoneGlyph::paintEvent(QPaintEvent *)
{
    const qreal side = std::min(width(), height()) * kSymbolScale;
    const QRectF symbol(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    const QColor brand = themeBrandColor().color();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, symbol, u"mic"_s, brand);
    const QRectF fill = fillRect(symbol.size(), m_drawn).translated(symbol.topLeft());
    if (fill.height() <= 0)
        return;
    // The clip is set after the outline is drawn, so it limits the filled symbol alone.
    painter.setClipRect(fill);
    paintSymbol(painter, symbol, u"mic.fill"_s, brand);
}

} // namespace pelko
