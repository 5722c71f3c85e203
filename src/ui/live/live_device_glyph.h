#pragma once
// The two small views of another device's recording in the viewer's header: the symbol of the device that records,
// in the brand fill (the secondary colour while paused), and the one-line status with its running clock.
#include "core/clock.h"
#include "live/watcher/live_clock.h"
#include "live/wire/live_wire.h"
#include "ui/kit/app_font.h"

#include <QWidget>
#include <memory>

class QPainter;
class QRectF;

namespace pelko {

class SpringAnimation;
class TextRoll;

// Paints the symbol `name` into `rect` in the theme's brand fill (a gradient where the theme has one).
void paintBrandSymbol(QPainter &painter, const QRectF &rect, const QString &name);

class LiveDeviceGlyph : public QWidget
{
    Q_OBJECT
public:
    LiveDeviceGlyph(const QString &platform, bool paused, qreal size, QWidget *parent = nullptr);

    QString platform() const { return m_platform; }
    // A platform of another symbol cross-fades to it.
    void setPlatform(const QString &platform);
    bool paused() const { return m_paused; }
    // The colour springs to the new state.
    void setPaused(bool paused);
    qreal symbolSize() const { return m_size; }
    QString symbol() const { return m_symbol; }
    // How far the colour has gone toward the secondary colour (0 brand, 1 secondary), and how far the present
    // symbol has faded in.
    qreal pausedMix() const { return m_mix; }
    qreal symbolOpacity() const { return m_fade; }

    static constexpr int kCrossFadeMilliseconds = 250;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSymbolLayer(QPainter &painter, const QRectF &rect, const QString &symbol, qreal opacity) const;

    QString m_platform;
    QString m_symbol;
    QString m_previousSymbol;
    bool m_paused;
    qreal m_size;
    qreal m_mix;
    qreal m_fade = 1;
    SpringAnimation *m_colour;
    SpringAnimation *m_crossFade;
};

// The session's status line, redrawn once a second while it is on screen, its digits at equal widths so the clock
// does not jitter; a new line rolls its changed digits up into place as counting numbers do (at once with reduce
// motion on). Names come from other devices and are drawn as plain text.
class LiveStatusText : public QWidget
{
    Q_OBJECT
public:
    LiveStatusText(const LiveSession &session, const LiveClock &clock, TextStyle style = {12, FontWeight::medium},
                   Clock &ticks = Clock::shared(), QWidget *parent = nullptr);
    ~LiveStatusText() override;

    void setSession(const LiveSession &session);
    void setClock(const LiveClock &clock);
    // How a line too long for the width is cut; at the tail unless told. In the middle, the device name is
    // shortened in its middle and the rest of the line stays whole (the tail goes only when even that cannot fit).
    void setElideMode(Qt::TextElideMode mode);
    // The line as last drawn.
    QString text() const { return m_text; }
    // The line as it fits the present width.
    QString shownText() const;
    bool isTicking() const;
    // The line rolling away while the new one rolls in; empty at rest.
    QString rollingFrom() const;
    qreal rollProgress() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // `rolls`: the change may roll its digits (a tick seen on screen), or it shows at once.
    void refresh(bool rolls = true);

    LiveSession m_session;
    LiveClock m_clock;
    TextStyle m_style;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    Clock &m_ticks;
    QString m_text;
    std::unique_ptr<RepeatingTimer> m_timer;
    TextRoll *m_roll;
};

} // namespace pelko
