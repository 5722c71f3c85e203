#pragma once
// A vertical caption list that keeps the newest line in view while following, stops following as soon as the user
// scrolls away from the bottom, and offers a jump-to-latest control while not following. Only the user's own
// scrolling (wheel, keys, scroll bar) changes following; the list's own scrolling to the end never does, which is
// why it listens to the scroll bar's user actions rather than to its value.
#include "ui/recording/live_caption_snapshot.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <memory>

class QVariantAnimation;
class QVBoxLayout;

namespace pelko {

class ScheduledCall;
class StyledButton;

class LiveCaptionScroller : public QScrollArea
{
    Q_OBJECT
public:
    using Line = LiveCaptionSnapshot::Line;
    using RowMaker = std::function<QWidget *(const Line &line, bool newest, QWidget *parent)>;

    // Following stops once the user is more than this far from the bottom, and starts again within the second.
    static constexpr qreal kLeaveDistance = 24;
    static constexpr qreal kReturnDistance = 12;
    static constexpr int kSettleMilliseconds = 260;

    struct Metrics {
        qreal minY = 0;
        qreal height = 0;
        qreal viewport = 0;
        bool operator==(const Metrics &) const = default;
    };
    // Following after a user scroll that moved away from or back towards the bottom and left `distance` below.
    static bool followingAfterScroll(bool following, bool movedAway, bool movedBack, qreal distance);
    // Whether new metrics count as a change of content that scrolls to the end.
    static bool contentChanged(const Metrics &before, const Metrics &after);

    LiveCaptionScroller(RowMaker row, std::function<QWidget *(QWidget *parent)> latest, QWidget *parent = nullptr);
    ~LiveCaptionScroller() override;

    void setLines(const QList<Line> &lines);
    void setSpacing(qreal spacing);
    bool following() const { return m_following; }
    void setFollowing(bool following);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    // Receives the jump control's frame in window coordinates while it shows, the empty rectangle once it goes.
    void setOnLatestFrame(std::function<void(const QRectF &)> report) { m_onLatestFrame = std::move(report); }
    StyledButton *jumpControl() const { return m_jump; }
    // Rows by line id, in order.
    QWidget *rowFor(qint64 id) const { return m_rows.value(id).widget; }
    // Content below the visible area.
    qreal distanceFromBottom() const;

    // What the user's scrolling does: the scroll bar reports where the user moved it.
    void userScrolled(qreal distance);

Q_SIGNALS:
    void followingChanged(bool following);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        Line line;
        bool newest = false;
        QWidget *widget = nullptr;
    };
    void metricsMayHaveChanged();
    void scrollToEnd(int milliseconds);
    void placeJumpControl();
    void scheduleSettle();

    RowMaker m_makeRow;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QHash<qint64, Row> m_rows;
    QList<qint64> m_order;
    StyledButton *m_jump;
    std::function<void(const QRectF &)> m_onLatestFrame;
    QRectF m_reportedJumpFrame;
    bool m_following = true;
    bool m_reduceMotion = false;
    qreal m_last = 0;
    Metrics m_metrics;
    QVariantAnimation *m_scroll;
    std::unique_ptr<ScheduledCall> m_settle;
};

} // namespace pelko
