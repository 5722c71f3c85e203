#pragma once
// The timed values of the practice views. They run on the Clock, so a test steps a fade or a reveal frame by frame
// with the manual clock, and every reduced-motion branch can be reached by a test.
#include "core/clock.h"
#include "ui/kit/spring.h"

#include <QEasingCurve>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

// A spring, or a timing curve of a fixed length.
class PracticeCurve
{
public:
    static PracticeCurve spring(const Spring &spring) { return PracticeCurve(spring); }
    static PracticeCurve spring(double response, double dampingFraction)
    {
        return PracticeCurve(Spring::fromResponse(response, dampingFraction));
    }
    static PracticeCurve easeOut(double seconds);
    static PracticeCurve easeIn(double seconds);
    static PracticeCurve easeInOut(double seconds);

    // Until the value stays at its target (a spring: until it has settled).
    double seconds() const;
    // The share of the way covered `elapsed` seconds after the start; exactly 1 at the end.
    double progress(double elapsed) const;

private:
    explicit PracticeCurve(const Spring &spring) : m_spring(spring) {}
    PracticeCurve(QEasingCurve curve, double seconds) : m_curve(curve), m_seconds(seconds) {}

    std::optional<Spring> m_spring;
    QEasingCurve m_curve;
    double m_seconds = 0;
};

// One value moved along a curve, 60 frames a second on the Clock. A new move replaces the running one, whose
// completion then never runs.
class PracticeTween : public QObject
{
    Q_OBJECT
public:
    explicit PracticeTween(qreal value = 0, QObject *parent = nullptr) : QObject(parent), m_value(value) {}
    ~PracticeTween() override;

    qreal value() const { return m_value; }
    bool isRunning() const { return m_timer != nullptr; }
    // Jumps to `value` and stops a running move.
    void set(qreal value);
    // From the value now to `target`, after `delay` seconds; `done` runs once the value reached the target.
    void animate(qreal target, const PracticeCurve &curve, std::function<void()> done = {}, double delay = 0);

Q_SIGNALS:
    void valueChanged(qreal value);

private:
    void step();
    void retire();
    void setValue(qreal value);

    qreal m_value;
    qreal m_from = 0;
    qreal m_target = 0;
    std::optional<PracticeCurve> m_curve;
    Milliseconds m_start{0};
    std::function<void()> m_done;
    std::unique_ptr<RepeatingTimer> m_timer;
    std::vector<std::unique_ptr<RepeatingTimer>> m_retired;
    bool m_inStep = false;
};

} // namespace pelko
