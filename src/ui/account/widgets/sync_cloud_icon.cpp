/*
 * Derives the cloud's symbol, colour and accessible name from three values of the sync engine,
 * asking for them again at each use, so no state is stored that could go stale. Engine signals go
 * through refresh(), which renews the name and starts or stops the opacity pulse. Theme and
 * appearance signals only repaint, because paintEvent() looks the colour up anew.
 */
#include "ui/account/widgets/sync_cloud_icon.h"

#include "core/bilingual_text.h"
#include "sync/sync_engine.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

SyncCloudIcon::SyncCloudIcon(qreal size, SyncEngine *engine, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_engine(engine ? engine : &SyncEngine::shared())
    , m_pulse(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pulse->setDuration(kPulseMilliseconds);
    // The middle key makes one loop go down and come back, so it ends at the opacity it began with
    // and the endless repeat shows no jump.
    m_pulse->setKeyValueAt(0.0, 1.0);
    m_pulse->setKeyValueAt(0.5, kPulseLowOpacity);
    m_pulse->setKeyValueAt(1.0, 1.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pulseOpacity = value.toReal();
        update();
    });
    connect(m_engine, &SyncEngine::isSyncingChanged, this, &SyncCloudIcon::refresh);
    connect(m_engine, &SyncEngine::lastErrorChanged, this, &SyncCloudIcon::refresh);
    connect(m_engine, &SyncEngine::lastSyncedAtChanged, this, &SyncCloudIcon::refresh);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // The signals report later changes only; this call picks up an engine that is already syncing.
    refresh();
}

// The order decides between overlapping inputs. A running sync hides an old error, and an error
// beside an earlier finished run gives failed, not synced.
SyncCloudIcon::State SyncCloudIcon::stateFor(bool isSyncing, const std::optional<QString> &lastError,
                                             const std::optional<Date> &lastSyncedAt)
{
    if (isSyncing)
        return State::syncing;
    if (!lastError && lastSyncedAt)
        return State::synced;
    if (lastError)
        return State::failed;
    return State::notSynced;
}

QString SyncCloudIcon::symbolFor(State state)
{
    switch (state) {
    case State::syncing:
        return u"arrow.triangle.2.circlepath.icloud"_s;
    case State::synced:
        return u"checkmark.icloud.fill"_s;
    case State::failed:
        return u"icloud.slash"_s;
    case State::notSynced:
        break;
    }
    return u"icloud"_s;
}

AdaptiveColor SyncCloudIcon::colorFor(State state)
{
    switch (state) {
    case State::synced: {
        const ColorTheme &theme = ThemeStore::shared().current();
        if (theme.isDefault())
            return dynamicColor(kDefaultSyncedLight, kDefaultSyncedDark);
        return dynamicColor(theme.textL, theme.textD);
    }
    case State::failed:
        return dynamicColor(0xFF9500, 0xFF9F0A);
    case State::syncing:
    case State::notSynced:
        break;
    }
    return secondaryTextColor().withOpacity(0.5);
}

QString SyncCloudIcon::labelFor(State state)
{
    switch (state) {
    case State::syncing:
        return bilingualText(u"正在同步"_s, u"Syncing"_s);
    case State::synced:
        return bilingualText(u"已同步"_s, u"Synced"_s);
    case State::failed:
        return bilingualText(u"没有同步成功"_s, u"Not synced"_s);
    case State::notSynced:
        break;
    }
    return bilingualText(u"还没同步完成"_s, u"Not synced yet"_s);
}

SyncCloudIcon::State SyncCloudIcon::state() const
{
    // The guarded pointer turns null when the engine is destroyed, and the icon then reads as not
    // synced yet.
    if (!m_engine)
        return State::notSynced;
    return stateFor(m_engine->isSyncing(), m_engine->lastError(), m_engine->lastSyncedAt());
}

bool SyncCloudIcon::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

// Rounded up so that no fraction of the box is lost: a size of 17 gives 21.25 and so a side of 22.
QSize SyncCloudIcon::sizeHint() const
{
    // The symbol's box at its point size, with a little room for the semibold strokes.
    const int side = int(std::ceil(m_size * 1.25));
    return {side, side};
}

void SyncCloudIcon::refresh()
{
    const State now = state();
    setAccessibleName(labelFor(now));
    if (now == State::syncing) {
        // Another engine signal during the same run leaves the pulse where it is.
        if (!isPulsing())
            m_pulse->start();
    } else {
        m_pulse->stop();
        // Stopping keeps the last animated value, so without this a symbol stopped in mid-pulse
        // would stay dim.
        m_pulseOpacity = 1.0;
    }
    update();
}

void SyncCloudIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // This multiplies with the alpha the colour already has, so the half-faded syncing colour gets
    // fainter still at the low point.
    painter.setOpacity(m_pulseOpacity);
    paintSymbol(painter, rect(), symbol(), color().resolved(Appearance::currentColorScheme()));
}

} // namespace pelko
