#pragma once
// The processing status of a recording: a coloured dot (a spinner while work runs) and the status's label, all in
// the status's colour.
#include "model/project_status.h"
#include "ui/kit/adaptive_color.h"

#include <QWidget>

namespace pelko {

class AnimationTimeline;

// A small indeterminate spinner: an arc turning once a second in the widget's text colour, or `color` when given.
// It turns only while the application can be seen.
class ActivitySpinner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTurnMs = 1000;

    explicit ActivitySpinner(qreal size, QWidget *parent = nullptr);
    void setColor(std::optional<QColor> color);
    qreal spinnerSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    std::optional<QColor> m_color;
    AnimationTimeline *m_timeline;
};

// How a status is shown.
struct StatusBadgeLook {
    // A spinner in place of the dot while the status is work in progress.
    bool loader = false;
    AdaptiveColor dotColor;
    AdaptiveColor textColor;
    bool operator==(const StatusBadgeLook &) const = default;
};

// The look of `status` in the current theme.
StatusBadgeLook statusBadgeLook(ProjectStatus status);

// The system's red, green and orange.
const AdaptiveColor &systemRedColor();
const AdaptiveColor &systemGreenColor();
const AdaptiveColor &systemOrangeColor();

class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 5;
    static constexpr qreal kDotDiameter = 6;
    static constexpr qreal kLoaderSize = 12;
    static constexpr qreal kTextSize = 11;

    explicit StatusBadge(ProjectStatus status, QWidget *parent = nullptr);

    ProjectStatus status() const { return m_status; }
    void setStatus(ProjectStatus status);
    // The spinner, shown only while the status is work in progress.
    ActivitySpinner *spinner() const { return m_spinner; }
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    qreal markWidth() const;

    ProjectStatus m_status;
    ActivitySpinner *m_spinner;
};

} // namespace pelko
