#pragma once
// A text of a library card (its title, date line or description) shown exactly as written: names, messages and
// overviews come from users, servers and models, so nothing in them is read as markup. The search marks are laid
// over ranges of that plain text. At most a number of lines, cut at the tail; a text of several lines always takes
// the height of that many lines of "国Ag", so cards line up whatever they hold.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class QTextLayout;

namespace pelko {

// A marked run of a text: `start` and `length` in the text's own UTF-16 positions, on grapheme boundaries.
struct HighlightRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const HighlightRange &) const = default;
};

class CardText : public QWidget
{
    Q_OBJECT
public:
    // One line is centred in the height it is given; more lines start at the top.
    CardText(TextStyle style, AdaptiveColor color, int maxLines, qreal lineSpacing = 0, QWidget *parent = nullptr);
    ~CardText() override;

    const QString &text() const { return m_text; }
    const QList<HighlightRange> &marks() const { return m_marks; }
    void setText(const QString &text, const QList<HighlightRange> &marks = {});
    void setColor(const AdaptiveColor &color);

    // The text as drawn at the present width, ending in "…" when it needed more lines, and its marks cut to it.
    QString shownText() const;
    QList<HighlightRange> shownMarks() const;

    // The height of `lines` lines of "国Ag" in `font`, `spacing` apart: a sample with both scripts, an ascender and
    // a descender, so no text of that many lines needs more.
    // Thread-safe; waits for a measurement of the same height already under way.
    static int reservedHeight(const QFont &font, int lines, qreal spacing);
    // Starts laying the sample out on a start-up worker, unless that height is kept or being measured already: the
    // Chinese fallback the sample loads takes milliseconds per font, which the first screen of cards then waits for.
    static void measureAhead(const QFont &font, int lines, qreal spacing);
    // How many times the sample has been laid out in this process: once for each font, lines and spacing asked.
    static int sampleLayouts();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Wraps and cuts the text for the present width and font, once per change.
    void layOut() const;
    void invalidate();

    TextStyle m_style;
    AdaptiveColor m_color;
    int m_maxLines;
    qreal m_lineSpacing;
    QString m_text;
    QList<HighlightRange> m_marks;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable QList<HighlightRange> m_shownMarks;
    mutable qreal m_layoutHeight = 0;
    // The text as it reads before it is cut to its lines (breaks of a one-line text read as spaces).
    mutable QString m_wholeText;
    mutable int m_layoutWidth = 0;
};

} // namespace pelko
