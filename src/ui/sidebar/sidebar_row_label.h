#pragma once
// The label of a sidebar row, painted in one piece: a symbol in a 20-point column, the title on one line cut at
// the tail, and an optional count in tabular digits at the trailing end. Every text is drawn as plain text, so
// names typed by users never become markup. The symbol can turn, move and grow for the rows' click animations.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/measured_line.h"

#include <QWidget>
#include <optional>

class QSequentialAnimationGroup;
class QParallelAnimationGroup;

namespace pelko {

// The value the icon bounces animate; each play starts from rest.
struct IconKick {
    qreal y = 0;
    qreal scale = 1;
    qreal angle = 0;
    bool operator==(const IconKick &) const = default;
};

class SidebarRowLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kIconColumn = 20;
    static constexpr qreal kSpacing = 10;
    static constexpr qreal kMinimumSpacer = 4;

    explicit SidebarRowLabel(QWidget *parent = nullptr);

    // No symbol leaves the column empty (something else lies over it); a zero column width drops it.
    void setSymbol(const QString &name, qreal size);
    QString symbol() const { return m_symbol; }
    void setIconColumn(qreal width) { m_iconColumn = width; }
    void setIconColor(const AdaptiveColor &color);
    // Nothing: the label's foreground.
    std::optional<AdaptiveColor> iconColor() const { return m_iconColor; }
    // A gradient from the top-leading to the bottom-trailing corner of the symbol, in place of its colour.
    void setIconGradient(const std::optional<std::pair<AdaptiveColor, AdaptiveColor>> &gradient);
    bool hasIconGradient() const { return m_gradient.has_value(); }
    // Degrees about the symbol's centre.
    void setIconRotation(qreal degrees);
    qreal iconRotation() const { return m_rotation; }
    void setKick(const IconKick &kick);
    IconKick kick() const { return m_kick; }

    void setTitle(const QString &title, qreal size, FontWeight weight);
    QString title() const { return m_title; }
    FontWeight titleWeight() const { return m_weight; }
    void setForeground(const AdaptiveColor &color);
    AdaptiveColor foreground() const { return m_foreground; }
    void setCount(const std::optional<QString> &count);
    std::optional<QString> count() const { return m_count; }
    void setPadding(qreal leading, qreal trailing);
    void setRowHeight(qreal height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_symbolSize = 16;
    qreal m_iconColumn = kIconColumn;
    std::optional<AdaptiveColor> m_iconColor;
    std::optional<std::pair<AdaptiveColor, AdaptiveColor>> m_gradient;
    qreal m_rotation = 0;
    IconKick m_kick;
    QString m_title;
    qreal m_titleSize = 15.5;
    FontWeight m_weight = FontWeight::regular;
    MeasuredLine m_titleLine;
    AdaptiveColor m_foreground;
    std::optional<QString> m_count;
    qreal m_leading = 10;
    qreal m_trailing = 10;
    qreal m_height = 40;
};

// One keyframe of a track: the value reached and the seconds it takes to get there.
struct KickKeyframe {
    qreal value;
    double seconds;
};

// The keyframe animation of an icon bounce: one sequential group per track (y, scale, angle), each keyframe a
// segment of a 0.5-second spring (the last with bounce 0.3), all replayed from rest by play().
class IconKickAnimation : public QObject
{
    Q_OBJECT
public:
    struct Tracks {
        QList<KickKeyframe> y;
        QList<KickKeyframe> scale;
        QList<KickKeyframe> angle;
    };
    // The All recordings tray and the Events calendar.
    static Tracks trayBounce();
    static Tracks calendarWiggle();

    IconKickAnimation(Tracks tracks, QObject *parent = nullptr);

    void play();
    bool isRunning() const;
    IconKick value() const { return m_value; }
    // The track groups, y then scale then angle, for those that have keyframes.
    QParallelAnimationGroup *group() const { return m_group; }

Q_SIGNALS:
    void valueChanged(const pelko::IconKick &kick);

private:
    QSequentialAnimationGroup *track(const QList<KickKeyframe> &frames, qreal start, qreal IconKick::*field);

    Tracks m_tracks;
    IconKick m_value;
    QParallelAnimationGroup *m_group;
};

} // namespace pelko
