#pragma once
// The small pieces of the practice page: the numbered correction card, the rainbow band that runs over an answer
// while it is graded, the staggered rise of the sections of a result, and the width rule of the page's buttons.
#include "ui/kit/text_label.h"

#include <QLinearGradient>
#include <QObject>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <optional>

class QLabel;

namespace pelko {

class AnimationTimeline;
class AppVisibility;
class PracticeTween;

// A note of a wrong span: its numbered dot, then the note, wrapping onto as many lines as it needs, on an amber
// card. Reports the pointer entering and leaving it.
class PracticeNoteCard : public QWidget
{
    Q_OBJECT
public:
    PracticeNoteCard(int index, const QString &note, QWidget *parent = nullptr);

    int index() const { return m_index; }
    QLabel *noteLabel() const { return m_label; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void hoverChanged(int index, bool inside);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_index;
    TextLabel *m_label;
};

// The answer being graded: its text drawn with a rainbow band, 0.8 of the text's width wide, that sweeps from the
// left of the text to its right every 1.5 seconds; outside the band the text is the primary colour at 38 %. At most
// 30 frames a second, none while the view or the application cannot be seen.
class PracticeShimmer : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFramesPerSecond = 30;
    static constexpr double kCycleSeconds = 1.5;

    PracticeShimmer(const QString &text, qreal lineSpacing, QWidget *parent = nullptr);
    PracticeShimmer(const QString &text, qreal lineSpacing, AppVisibility &visibility, QWidget *parent = nullptr);
    ~PracticeShimmer() override;

    void setText(const QString &text);
    // Where the band's centre is at `seconds` since the reference date, in text widths from the centre: -1.9
    // to 1.9.
    static double bandPosition(double seconds);
    // The gradient's stops at band position `position` over a text `width` wide.
    static QLinearGradient gradient(double position, qreal width, const QColor &primary);
    // Frames shown so far; paints come only from frames and from the window system.
    int frameCount() const { return m_frames; }
    bool isRunning() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_text;
    qreal m_lineSpacing;
    AnimationTimeline *m_timeline;
    int m_frames = 0;
};

// A section of a result that rises 34 points into view while fading in, min(index, 4) × 0.16 s after it is
// switched on (with reduced motion: a 0.2 s fade in place, at once), and leaves at once. A section that is on when
// it first appears rises into view then.
class PracticeReveal : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRise = 34;
    static constexpr double kStep = 0.16;
    static constexpr int kMaxSteps = 4;

    PracticeReveal(QWidget *content, int index, bool reduce, QWidget *parent = nullptr);
    ~PracticeReveal() override;

    QWidget *content() const { return m_content; }
    int index() const { return m_index; }
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setReduce(bool reduce) { m_reduce = reduce; }
    // Seconds between switching on and the start of the rise.
    static double delay(int index) { return std::min(index, kMaxSteps) * kStep; }
    // 0 hidden, 1 in place.
    qreal progress() const;
    qreal contentOpacity() const;
    qreal contentOffset() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void place();

    QWidget *m_content;
    int m_index;
    bool m_reduce;
    bool m_on = false;
    bool m_shown = false;
    bool m_visible = false;
    PracticeTween *m_tween;
};

// Draws `widget` at `opacity`; at full opacity it carries no effect at all, since a widget painted through an
// effect inside another effect's widget cannot be grabbed.
void setPracticeOpacity(QWidget *widget, qreal opacity);

// The one-line width rule of the practice buttons: with `full` the label takes the whole width and may shrink to
// 70 % of its size; without it, it keeps its size and is at least `min` points wide.
struct PracticeButtonWidth {
    bool full = false;
    qreal min = 0;

    static constexpr qreal kMinimumScale = 0.7;

    // With `full` the button keeps its label's scale fitted to its width from then on; without, it drops that.
    void apply(QWidget *button) const;
    // The scale of a label `natural` points wide in `available` points.
    qreal scale(qreal natural, qreal available) const;
};

namespace practice_small_views_detail {

// Fits a button's label scale to the button's width whenever it is resized.
class LabelFitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Sets the scale of `button`'s label for its width now.
    static void fit(QWidget *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace practice_small_views_detail

} // namespace pelko
