#pragma once
// Keeps the visible part of a reflowing list steady. Following, the live tail (the view after the newest line)
// keeps its place on screen and its bottom edge at least 13 points above the bottom of the visible area. Not
// following, the first row at the top of the visible area keeps its position while rows above and below change
// size. The anchor works over an abstract scroll position (ReflowScrollPort), so a scroll area and a test drive it
// the same way.
#include "core/clock.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

// A scroll position as the anchor sees it: y grows downward, the visible top is the scroll offset in the same
// space as the rows' frames. An implementation emits the signals when the document or the visible area changes
// size, when the offset moves (by anyone), and while the user drags the scroll bar.
class ReflowScrollPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual double visibleTop() const = 0;
    virtual double visibleHeight() const = 0;
    // Absent while there is no document to scroll.
    virtual std::optional<double> documentHeight() const = 0;
    virtual double topContentInset() const { return 0.0; }
    virtual double bottomContentInset() const { return 0.0; }
    // Moves the visible top; the port reports it through boundsChanged like any other move.
    virtual void setVisibleTop(double y) = 0;

Q_SIGNALS:
    void documentFrameChanged();
    void clipFrameChanged();
    void boundsChanged();
    void liveScrolled();
    void liveScrollEnded();
};

class ReflowAnchor : public QObject
{
    Q_OBJECT
public:
    struct Frame {
        double y = 0.0;
        double h = 0.0;
        bool operator==(const Frame &) const = default;
    };
    struct Batch {
        QString id;
        double viewY = 0.0;
    };
    // The row identifier of the live tail.
    static const QString &tailKey();
    // Posts work to the next turn of the event loop; tests hand in their own to step frames.
    using Poster = std::function<void(std::function<void()>)>;

    explicit ReflowAnchor(QObject *parent = nullptr, Clock &clock = Clock::shared(), Poster post = {});
    ~ReflowAnchor() override;

    // Host-supplied behaviour, read afresh at every step.
    std::function<bool()> following = [] { return true; };
    std::function<void(const QString &, QPointF)> scrollToRow = [](const QString &, QPointF) {};
    std::function<void()> scrollToTail = [] {};
    // The host's own bookkeeping of its eased jumps to the tail (seconds of uptime); the anchor never reads it.
    double glideUntil = 0.0;
    // The band at the top of the visible area that other content covers; rows inside it count as hidden.
    double topInset = 0.0;

    // The frame to report for a row: y and height rounded to the nearest half point.
    static QRectF rowFrame(const QRectF &frameInContent);
    void record(const QRectF &frame, const QString &id);
    void forget(const QString &id);
    void phaseChanged(bool scrollingNow);
    // The host is about to move the content itself; the anchor stands aside until that is laid out.
    void expectReflow();
    void attach(ReflowScrollPort *port);

    // Read-only state for hosts and tests.
    bool isScrolling() const { return scrolling; }
    bool isExpecting() const { return expecting; }
    std::optional<Batch> currentBatch() const { return batch; }
    std::optional<double> appliedOffset() const { return applied; }
    double currentOffset() const { return offset; }
    std::optional<Frame> storedFrame(const QString &id) const;
    int pullBackCount() const { return pullBacks; }

private:
    double measuredTop() const;
    double measuredHeight() const;
    double measuredDocument() const;
    void later(std::function<void()> work);

    void resync();
    double applyOffset(double y);
    void layoutChanged();
    void keepBottom();
    void followAfterLayout();
    void anchorTail();
    void refreshTail();
    void boundsChanged();
    void boundsSettled(quint64 captured);
    bool allowPullBack();
    void beginBatch();
    void applyBatch();
    void endBatch();

    Clock &m_clock;
    Poster m_post;

    bool scrolling = false;
    QHash<QString, Frame> frames;
    QPointer<ReflowScrollPort> scrollView;
    QList<QMetaObject::Connection> observers;
    double docHeight = 0.0;
    double viewH = 0.0;
    double tailHeight = 0.0;
    std::optional<double> tailViewY;
    std::optional<double> applied;
    double offset = 0.0;
    quint64 generation = 0;
    std::optional<Batch> batch;
    bool expecting = false;
    int pullBacks = 0;
    double pullStart = 0.0;
    int pullCount = 0;
};

} // namespace pelko
