#pragma once
// The entrance of the try-out's small screens: a tenth of a second after the screen first shows, it "appears"
// along the pop spring. The screens read progress() to scale and fade their parts.
#include "core/clock.h"

#include <QObject>

class QWidget;

namespace pelko {

class SpringAnimation;

class OnboardingEntrance : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kDelay{100};

    // Watches `screen` for its first showing; waits on `clock`.
    OnboardingEntrance(QWidget *screen, Clock &clock);
    ~OnboardingEntrance() override;

    bool appeared() const { return m_appeared; }
    // 0 before the entrance, 1 at rest; past 1 while the spring overshoots.
    qreal progress() const { return m_progress; }
    // The same, kept within 0...1, for opacities.
    qreal opacity() const;
    // Brings a running entrance to rest at once.
    void finish();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();

    Clock &m_clock;
    bool m_scheduled = false;
    bool m_appeared = false;
    qreal m_progress = 0;
    std::unique_ptr<ScheduledCall> m_call;
    SpringAnimation *m_animation;
};

} // namespace pelko
