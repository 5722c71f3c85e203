#pragma once
// The state of the library sync as one cloud symbol: syncing (pulsing), synced, failed or not synced yet. It reads
// the sync engine and the colour theme and redraws whenever either changes.
#include "core/date.h"
#include "ui/kit/adaptive_color.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace pelko {

class SyncEngine;

class SyncCloudIcon : public QWidget
{
    Q_OBJECT
public:
    enum class State : quint8 { syncing, synced, failed, notSynced };

    // The synced colour of the default theme, light and dark.
    static constexpr ColorValue kDefaultSyncedLight = 0x7C8DA3;
    static constexpr ColorValue kDefaultSyncedDark = 0x9CADC2;
    // The pulse while syncing: down to this opacity and back, once per period.
    static constexpr qreal kPulseLowOpacity = 0.35;
    static constexpr int kPulseMilliseconds = 1200;

    // Without an engine, the shared one.
    explicit SyncCloudIcon(qreal size, SyncEngine *engine = nullptr, QWidget *parent = nullptr);

    // The first case that matches, in this order: a run going, synced (no error and a finished run), failed,
    // not synced yet.
    static State stateFor(bool isSyncing, const std::optional<QString> &lastError,
                          const std::optional<Date> &lastSyncedAt);
    static QString symbolFor(State state);
    // The synced colour follows the current theme's text colour pair.
    static AdaptiveColor colorFor(State state);
    // In the in-app language.
    static QString labelFor(State state);

    State state() const;
    QString symbol() const { return symbolFor(state()); }
    AdaptiveColor color() const { return colorFor(state()); }
    bool isPulsing() const;
    qreal symbolSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    qreal m_size;
    QPointer<SyncEngine> m_engine;
    QVariantAnimation *m_pulse;
    qreal m_pulseOpacity = 1.0;
};

} // namespace pelko
