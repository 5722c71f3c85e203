#pragma once
// How tall the Today page's visible area is, and the height limit its conversation takes from that. The page
// reports its scroll area's height; until the first report a stand-in of 700 points holds. One store per page.
// Main thread.
#include <QObject>
#include <QPointer>

class QWidget;

namespace pelko {

class TodayViewport : public QObject
{
    Q_OBJECT
public:
    static constexpr double kStartHeight = 700;

    explicit TodayViewport(QObject *parent = nullptr) : QObject(parent) {}

    double height() const { return m_height; }
    // An equal height is stored silently; a different one, or one that compares with nothing (NaN), notifies.
    void setHeight(double height);

Q_SIGNALS:
    void heightChanged();

private:
    double m_height = kStartHeight;
};

// The conversation keeps 330 points of the page for everything else, and never drops under 240 points.
class ConversationMaxHeight : public QObject
{
    Q_OBJECT
public:
    static constexpr double kReserved = 330;
    static constexpr double kFloor = 240;

    static double limit(double viewportHeight);

    // Keeps `target`'s maximum height at the limit of `viewport` from now on; owned by the target.
    ConversationMaxHeight(TodayViewport &viewport, QWidget *target);

    double limit() const;

Q_SIGNALS:
    void limitChanged();

private:
    void apply();

    QPointer<TodayViewport> m_viewport;
    QWidget *m_target;
};

} // namespace pelko
