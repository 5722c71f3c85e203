#pragma once
// A label of plain text that can set its digits in cells of one width (tabular digits, so counts, dates and clocks
// do not change width as their digits change) and add space between its lines. It stays a QLabel, so it takes part
// in layouts, tests and accessibility as one; with neither option it is exactly a QLabel.
#include <QLabel>

class QFontMetricsF;
class QPainter;
class QPointF;

namespace pelko {

class SpringAnimation;

// The lines `text` wraps into at `width` in `font`, at word boundaries or anywhere within a long word; a line break
// starts a new line.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width);

class TextLabel : public QLabel
{
public:
    explicit TextLabel(QWidget *parent = nullptr);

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
    QString rolledFrom() const { return m_rolledFrom; }
    qreal rollProgress() const { return m_rollProgress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsItself() const;
    // The lines the text takes at `width` (wrapped only when word wrap is on).
    QStringList lines(qreal width) const;
    qreal lineWidth(const QFontMetricsF &metrics, const QString &line) const;
    QSizeF textSize(qreal width) const;
    QMargins frameMargins() const;
    qreal lineDistance() const;
    void paintRoll(QPainter &painter, const QPointF &baseline, const QString &line);

    bool m_tabularDigits = false;
    qreal m_extraLineSpacing = 0;
    QString m_rolledFrom;
    qreal m_rollProgress = 1;
    SpringAnimation *m_roll = nullptr;
};

} // namespace pelko
