/*
 * Draws a capsule with a symbol, the engine's name and, on the device, a reason, and offers the
 * same facts as tooltip and accessible description. The setters store a new value and go through
 * refresh, which renews the help text, has the layout ask for the size again and starts the fade.
 * sizeHint and paintEvent add up the same row of pieces separately, so a change to a font size,
 * inset or gap has to be made in both.
 */
#include "ui/transcript/transcription_engine_badge.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace transcription_engine_badge_detail {

constexpr qreal kSpacing = 5;
const QColor kOrange(0xFF, 0x95, 0x00);

} // namespace transcription_engine_badge_detail

TranscriptionEngineBadge::TranscriptionEngineBadge(LiveTranscriptionEngine engine, std::optional<Reason> reason,
                                                   bool compact, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_reason(reason), m_compact(compact), m_animation(new SpringAnimation(this))
{
    // Fixed in both directions: the layout gives the badge its sizeHint, and a longer text gets
    // more room only through updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setSpring(snappySpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade = value.toReal();
        update();
    });
    // No fade here: m_fade starts at 1, so the first paint shows the texts at full strength.
    refresh(false);
}

std::optional<QString> TranscriptionEngineBadge::reasonText(std::optional<Reason> reason, bool compact)
{
    if (!reason)
        return std::nullopt;
    switch (*reason) {
    case Reason::notSignedIn:
        return bilingualText(u"未登录"_s, u"Not signed in"_s);
    case Reason::reconnecting:
        return compact ? bilingualText(u"重连中"_s, u"Reconnecting"_s)
                       : bilingualText(u"云端重连中"_s, u"Reconnecting to cloud"_s);
    case Reason::cloudUnavailable:
        return bilingualText(u"云端不可用"_s, u"Cloud unavailable"_s);
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is not handled.
    return std::nullopt;
}

QString TranscriptionEngineBadge::tooltip() const
{
    if (!isOnDevice())
        return bilingualText(u"正在用云端实时转录"_s, u"Using cloud live transcription"_s);
    QString text = bilingualText(u"正在用本机识别，速度和准确度都不如云端。"_s,
                                 u"Using on-device recognition, which is slower and less accurate than cloud."_s);
    // The reason follows m_compact here too, so a compact badge ends its help text with
    // "Reconnecting" and not the long form.
    if (const std::optional<QString> reason = reasonText(m_reason, m_compact))
        text += u' ' + *reason;
    return text;
}

QString TranscriptionEngineBadge::symbolName() const
{
    return isOnDevice() ? u"cpu"_s : u"cloud.fill"_s;
}

QString TranscriptionEngineBadge::engineText() const
{
    return isOnDevice() ? bilingualText(u"本机识别"_s, u"On-device"_s) : bilingualText(u"云端"_s, u"Cloud"_s);
}

std::optional<QString> TranscriptionEngineBadge::shownReason() const
{
    // A stored reason stays hidden while the engine is the cloud and shows again once it is back
    // on the device.
    return isOnDevice() ? reasonText(m_reason, m_compact) : std::nullopt;
}

void TranscriptionEngineBadge::setEngine(LiveTranscriptionEngine engine)
{
    // An unchanged value returns early, so repeated calls with the same engine do not restart the
    // fade.
    if (m_engine == engine)
        return;
    m_engine = engine;
    refresh(true);
}

void TranscriptionEngineBadge::setReason(std::optional<Reason> reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    refresh(true);
}

void TranscriptionEngineBadge::refresh(bool animated)
{
    setToolTip(tooltip());
    setAccessibleName(bilingualText(u"转录方式"_s, u"Transcription"_s));
    setAccessibleDescription(tooltip());
    updateGeometry();
    // The fade runs from 0 on the new texts; the old ones are not kept, so they vanish at once.
    if (animated)
        m_animation->animate(0.0, 1.0);
    update();
}

QSize TranscriptionEngineBadge::sizeHint() const
{
    const qreal textSize = m_compact ? 11 : 12;
    const qreal symbolSize = m_compact ? 10 : 11;
    const qreal inset = m_compact ? 8 : 10;
    // Compact in the cloud: 2 * 8 + 10 + 5 = 31 plus the engine text. A reason adds the dot, its
    // own text and two gaps of 5, one on either side of the dot.
    qreal width = 2 * inset + symbolSize + transcription_engine_badge_detail::kSpacing
        + QFontMetricsF(appFont(textSize, FontWeight::semibold)).horizontalAdvance(engineText());
    if (const std::optional<QString> reason = shownReason()) {
        const QFontMetricsF regular(appFont(textSize, FontWeight::regular));
        width += 2 * transcription_engine_badge_detail::kSpacing + regular.horizontalAdvance(u"·"_s)
            + regular.horizontalAdvance(*reason);
    }
    return QSize(int(std::ceil(width)), m_compact ? 21 : 24);
}

void TranscriptionEngineBadge::paintEvent(QPaintEvent *)
{
    using namespace transcription_engine_badge_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = isOnDevice() ? kOrange : primaryTextColor().color();
    fill.setAlphaF(isOnDevice() ? 0.15f : 0.06f);
    painter.fillPath(capsule, fill);

    const QColor color = isOnDevice() ? kOrange : secondaryTextColor().color();
    const qreal textSize = m_compact ? 11 : 12;
    const qreal symbolSize = m_compact ? 10 : 11;
    qreal x = m_compact ? 8 : 10;
    // Set after the capsule is filled, so only the symbol and texts fade while the background
    // stays.
    painter.setOpacity(m_fade);
    paintSymbol(painter, QRectF(x, (bounds.height() - symbolSize) / 2, symbolSize, symbolSize), symbolName(), color);
    x += symbolSize + kSpacing;
    painter.setPen(color);
    const QFont semibold = appFont(textSize, FontWeight::semibold);
    painter.setFont(semibold);
    const QString engine = engineText();
    // The rectangle runs from x to the right edge at full height, so AlignVCenter centres the text
    // in the capsule and x alone places it.
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, engine);
    x += QFontMetricsF(semibold).horizontalAdvance(engine) + kSpacing;
    if (const std::optional<QString> reason = shownReason()) {
        const QFont regular = appFont(textSize, FontWeight::regular);
        painter.setFont(regular);
        const QString dot = u"·"_s;
        painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, dot);
        x += QFontMetricsF(regular).horizontalAdvance(dot) + kSpacing;
        painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         *reason);
    }
}

} // namespace pelko
