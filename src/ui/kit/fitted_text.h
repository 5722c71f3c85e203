#pragma once
// A text of at most a number of lines that first shrinks (down to a smallest scale of its size) and only then
// ends in an ellipsis: titles and messages that must stay whole in a narrow card. It wraps at word boundaries, or
// anywhere for Chinese runs, and reports its height for a width so layouts give it the lines it needs.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>

class QFontMetricsF;

namespace pelko {

class FittedText : public QWidget
{
    Q_OBJECT
public:
    FittedText(TextStyle style, AdaptiveColor color, int maxLines, qreal minimumScale = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const AdaptiveColor &color);
    // Digits in cells of one width (see tabular_text.h), for dates and counts.
    void setTabularDigits(bool on);
    // A text that shrinks but is never cut: its least width is its first line's at the smallest scale, so a layout
    // short of room takes it from the widgets beside it (a card's title before its clock).
    void setKeptWhole(bool on);
    // Points added between two lines, beyond the font's own line distance.
    qreal extraLineSpacing() const { return m_extraLineSpacing; }
    void setExtraLineSpacing(qreal points);

    // What a width gives: the scale the text is drawn at, its lines and whether the last one was cut.
    struct Fit {
        qreal scale = 1;
        QStringList lines;
        bool truncated = false;
        qreal lineHeight = 0;
        // Added between two lines.
        qreal lineGap = 0;
        qreal height() const
        {
            return lineHeight * qreal(lines.size()) + lineGap * qreal(std::max<qsizetype>(0, lines.size() - 1));
        }
    };
    Fit fit(qreal width) const;
    // The style the text is drawn in at a scale of 1.
    TextStyle textStyle() const { return m_style; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont fontAt(qreal scale) const;
    qreal lineWidth(const QFontMetricsF &metrics, const QString &line) const;
    Fit fitAnew(qreal width) const;
    void forgetFits();

    TextStyle m_style;
    AdaptiveColor m_color;
    int m_maxLines;
    qreal m_minimumScale;
    QString m_text;
    bool m_tabularDigits = false;
    bool m_keptWhole = false;
    qreal m_extraLineSpacing = 0;
    // A layout asks for the height at a few widths again and again while it settles (its minimum, its hint, its
    // geometry), and each fit wraps the text anew at every scale it tries: the last widths' fits are kept, with the
    // font they were made in, until the text or its look changes.
    struct KeptFit {
        qreal width = 0;
        QFont font;
        Fit fit;
    };
    mutable QList<KeptFit> m_keptFits;
};

} // namespace pelko
