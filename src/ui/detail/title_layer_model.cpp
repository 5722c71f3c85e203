/*
 * Keeps the measured heights and the collapse, and derives from them what the layers draw. Scroll
 * reports and measurements come in, geometryChanged goes out, and the pin state and tab row are
 * passed on to the shared ChromeState and ChatPanelState. Two positions exist side by side:
 * m_collapse, the logical one, and m_returning, which overrides it for drawing while the spring
 * runs.
 */
#include "ui/detail/title_layer_model.h"

#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chrome_state.h"
#include "ui/kit/spring.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace pelko {

TitleLayerModel::TitleLayerModel(QObject *parent)
    : QObject(parent)
{
    m_sink = [model = QPointer<TitleLayerModel>(this)](qreal offset) {
        if (model)
            model->report(offset);
    };
}

bool TitleLayerModel::assign(qreal &member, qreal value)
{
    if (member == value)
        return false;
    member = value;
    Q_EMIT geometryChanged();
    return true;
}

void TitleLayerModel::setHeight(qreal height) { assign(m_height, height); }
void TitleLayerModel::setBarHeight(qreal height) { assign(m_barHeight, height); }
void TitleLayerModel::setTabsHeight(qreal height) { assign(m_tabsHeight, height); }
void TitleLayerModel::setCollapse(qreal collapse) { assign(m_collapse, collapse); }

// Clamped on reading as well, since the height can shrink after the collapse was stored: a
// collapse of 112 with a new height of 90 gives 90.
qreal TitleLayerModel::clampedCollapse() const
{
    return std::min(m_height, std::max(m_collapse, qreal(0)));
}

qreal TitleLayerModel::collapseFraction() const
{
    if (m_height <= 0)
        return 0;
    return clampedCollapse() / m_height;
}

qreal TitleLayerModel::pinProgress() const
{
    if (m_height <= 0)
        return 0;
    // With a height of 112 the stretch runs from 100 to 112, so a collapse of 106 gives 0.5.
    return std::clamp((clampedCollapse() - (m_height - kPinStretch)) / kPinStretch, qreal(0), qreal(1));
}

void TitleLayerModel::report(qreal offset)
{
    if (std::isnan(offset))
        return;
    const qreal v = std::min(m_height, offset > 0 ? offset : qreal(0));
    if (std::abs(v - m_collapse) > kCollapseJitter) {
        // Scrolling the new tab takes the title from the spring.
        if (m_return)
            m_return->stop();
        // Cleared before setCollapse(), so that handlers of its signal read the scroll position
        // from shownCollapse() and not the spring's last point.
        m_returning.reset();
        setCollapse(v);
    }
    syncLineHidden();
}

void TitleLayerModel::syncLineHidden()
{
    ChromeState::shared().setLineHidden(pinProgress() >= 1);
}

void TitleLayerModel::resetCollapse()
{
    // Read before the collapse is zeroed. If the title is already on its way back, this is the
    // point it has reached, so a second tab change goes on from there.
    const qreal from = shownCollapse();
    setCollapse(0);
    syncLineHidden();
    if (from <= 0)
        return;
    if (!m_return) {
        m_return = new SpringAnimation(this);
        m_return->setSpring(Spring::interpolating(1, 320, 44, 0));
        connect(m_return, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // QVariantAnimation can also emit valueChanged while stopped, as when its end points
            // are set; such values must not reach m_returning.
            if (m_return->state() != QAbstractAnimation::Running)
                return;
            m_returning = value.toReal();
            Q_EMIT geometryChanged();
        });
        connect(m_return, &QAbstractAnimation::finished, this, [this] {
            m_returning.reset();
            Q_EMIT geometryChanged();
        });
    }
    m_returning = from;
    m_return->animate(from, qreal(0));
}

namespace title_layer_model_detail {

// Rounded to the nearest whole point, halves away from zero, as layout heights are reported.
qreal whole(qreal value)
{
    return std::round(value);
}

} // namespace title_layer_model_detail

void TitleLayerModel::measureTitle(qreal height)
{
    const qreal h = title_layer_model_detail::whole(height);
    // With 112 stored, a measured 112.4 rounds to 112 and is dropped, while 112.6 becomes 113 and
    // is taken.
    if (std::abs(h - m_height) >= 1)
        setHeight(h);
}

void TitleLayerModel::measureBar(qreal height)
{
    const qreal h = title_layer_model_detail::whole(height);
    if (std::abs(h - m_barHeight) >= 1)
        setBarHeight(h);
}

void TitleLayerModel::measureTabs(qreal height, qreal topInset)
{
    const qreal h = title_layer_model_detail::whole(height);
    ChatPanelState &panel = ChatPanelState::shared();
    // An unset header bottom counts as -100, far enough from a real one that the first measurement
    // is written.
    if (std::abs(topInset + h - panel.headerBottom().value_or(-100)) >= 1)
        panel.setHeaderBottom(topInset + h);
    if (std::abs(h - m_tabsHeight) >= 1)
        setTabsHeight(h);
}

} // namespace pelko
