#pragma once
// A label of plain text that can set its digits in cells of one width (tabular digits, so counts, dates and clocks
// do not change width as their digits change) and add space between its lines. It stays a QLabel, so it takes part
// in layouts, tests and accessibility as one; with neither option it is exactly a QLabel, but for its text format:
// a QLabel draws any text that looks like markup as rich text (a name holding "<img src=…>" would load and show
// that file), so every label of the program is a TextLabel, and one that is meant to be rich says so with
// setTextFormat(Qt::RichText) and builds its markup from escaped text.
#include <QLabel>

class QEasingCurve;
class QFontMetricsF;
class QPainter;
class QPointF;

namespace pelko {

class SpringAnimation;
class TextRoll;

// The lines `text` wraps into at `width` in `font`, at word boundaries or anywhere within a long word; a line break
// starts a new line.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width);

class TextLabel : public QLabel
{
public:
    explicit TextLabel(QWidget *parent = nullptr);
    explicit TextLabel(const QString &text, QWidget *parent = nullptr);

    bool tabularDigits() const { return m_tabularDigits; }
    void setTabularDigits(bool on);
    // Points added between two lines, beyond the font's own line distance.
    qreal extraLineSpacing() const { return m_extraLineSpacing; }
    void setExtraLineSpacing(qreal points);

    // Sets the text as counting numbers change: each character that differs from the one at its place rolls up
    // into it from below while the old one rolls out above and fades, along the standard spring; the rest stay.
    // On one line of tabular digits only; otherwise, with reduce motion on, or off screen, the text changes at once.
    void rollText(const QString &text);
    // The text rolling away, and how far the roll is from 0 to 1 (1 and no text when nothing rolls).
    QString rolledFrom() const;
    qreal rollProgress() const;

    // Sets the text so that the old one dissolves into it over `duration` along `curve`: what the two share stays
    // exactly as it is, the rest cross-fades. A label that has faded once draws its text itself from then on, so
    // nothing shifts as a fade starts or ends. With reduce motion on, or off screen, the text changes at once.
    void fadeText(const QString &text, const QEasingCurve &curve, int milliseconds);
    // The text fading away (empty when none), and how far the fade is from 0 to 1.
    QString fadedFrom() const { return m_fadedFrom; }
    qreal fadeProgress() const { return m_fadeProgress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsItself() const;
    // The lines the text takes at `width` (wrapped only when word wrap is on).
    QStringList lines(qreal width) const { return lines(text(), width); }
    QStringList lines(const QString &text, qreal width) const;
    qreal lineWidth(const QFontMetricsF &metrics, const QString &line) const;
    QSizeF textSize(qreal width) const { return textSize(text(), width); }
    QSizeF textSize(const QString &text, qreal width) const;
    QMargins frameMargins() const;
    qreal lineDistance() const;
    // Draws the lines of `text` in `area` as the label places its own.
    void paintLines(QPainter &painter, const QString &text, const QRectF &area, bool rolls);

    bool m_tabularDigits = false;
    qreal m_extraLineSpacing = 0;
    TextRoll *m_roll = nullptr;
    bool m_hasFaded = false;
    QString m_fadedFrom;
    qreal m_fadeProgress = 1;
    SpringAnimation *m_fade = nullptr;
};

} // namespace pelko
