#pragma once
// Items of a list falling into place one after another: an item made while a token is set starts hidden above its
// place and, once it is on screen, springs down while fading in, each later item starting a little later, from a
// little higher and settling a little more slowly. Made without a token it is simply there.
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <optional>

class QWidget;

namespace pelko {

class SpringAnimation;

class ChainDrop : public QObject
{
    Q_OBJECT
public:
    // Owned by `item`.
    ChainDrop(QWidget *item, int index, std::optional<QUuid> token);

    int index() const { return m_index; }
    bool isShown() const { return m_shown; }

    // Points above its place that the item at `index` starts from.
    static qreal startOffset(int index) { return index * 22.0 + 36.0; }
    // How long it waits once on screen, and the response of its spring, in seconds.
    static double delay(int index) { return 0.04 + 0.07 * index; }
    static double response(int index) { return 0.46 + 0.03 * index; }
    static constexpr double kDampingFraction = 0.62;

    // The item's drawn offset (negative: above its place) and opacity now.
    qreal currentOffset() const;
    qreal currentOpacity() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void apply(qreal progress);

    QPointer<QWidget> m_item;
    int m_index;
    bool m_shown;
    bool m_started = false;
    SpringAnimation *m_animation = nullptr;
    std::unique_ptr<ScheduledCall> m_wait;
};

} // namespace pelko
