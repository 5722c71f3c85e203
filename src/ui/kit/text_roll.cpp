#include "ui/kit/text_roll.h"

#include "platform/reduce_motion.h"
#include "ui/kit/spring.h"
#include "ui/kit/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <algorithm>

namespace pelko {

TextRoll::TextRoll(QWidget *host) : QObject(host), m_host(host) {}

void TextRoll::start(const QString &from)
{
    if (from.isEmpty() || !m_host->isVisible() || ReduceMotion::shared().isOn()) {
        stop();
        return;
    }
    if (!m_animation) {
        m_animation = new SpringAnimation(this);
        m_animation->setSpring(standardSpring());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toReal();
            m_host->update();
        });
        connect(m_animation, &QAbstractAnimation::finished, this, [this] {
            m_from.clear();
            m_progress = 1;
            m_host->update();
        });
    }
    m_from = from;
    m_progress = 0;
    m_animation->animate(0.0, 1.0);
}

void TextRoll::stop()
{
    if (m_animation)
        m_animation->stop();
    m_from.clear();
    m_progress = 1;
}

void TextRoll::paint(QPainter &painter, const QPointF &baseline, const QString &text, qreal distance) const
{
    if (m_from.isEmpty()) {
        drawTabularText(painter, baseline, text);
        return;
    }
    // What the two texts share at their start and at their end stays; the part between rolls (a count going from
    // 9 to 10 rolls only its number).
    const QString &old = m_from;
    qsizetype prefix = 0;
    while (prefix < text.size() && prefix < old.size() && text.at(prefix) == old.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < text.size() - prefix && suffix < old.size() - prefix &&
           text.at(text.size() - 1 - suffix) == old.at(old.size() - 1 - suffix))
        ++suffix;
    const QFontMetricsF metrics(painter.font());
    const qreal progress = std::clamp(m_progress, 0.0, 1.0);
    const qreal opacity = painter.opacity();
    // The shared start and end are drawn as runs, as the still text draws them; the changed middle rolls.
    const auto paintText = [&](const QString &line, qreal shift, qreal alpha, bool withShared) {
        const QString start = line.left(prefix);
        const QString middle = line.mid(prefix, line.size() - prefix - suffix);
        const qreal middleX = baseline.x() + tabularTextWidth(metrics, start);
        if (withShared) {
            painter.setOpacity(opacity);
            drawTabularText(painter, baseline, start);
            drawTabularText(painter, QPointF(middleX + tabularTextWidth(metrics, middle), baseline.y()),
                            line.right(suffix));
        }
        painter.setOpacity(opacity * alpha);
        drawTabularText(painter, QPointF(middleX, baseline.y() + shift), middle);
    };
    // The new text: its shared parts in place, the changed part coming up from below.
    paintText(text, (1 - m_progress) * distance, progress, true);
    // The old text's changed part leaving upwards.
    paintText(old, -m_progress * distance, 1 - progress, false);
    painter.setOpacity(opacity);
}

} // namespace pelko
