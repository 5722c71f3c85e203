#pragma once
// The numbered marks of a graded practice answer: the answer as one text document whose wrong spans with a note
// carry their number as a character property, the view that draws it and puts an amber numbered dot after the last
// laid-out piece of each such span, the sink through which the view reports where the dots are, the dot itself,
// and the canvas that joins each dot to its note card in the margin.
#include "review/practice_grade.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTextFormat>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFont;
class QPainter;
class QPainterPath;
class QTextDocument;

namespace pelko {

// The character property that holds the 1-based number of a wrong span with a note.
inline constexpr int kPracticeWrongMark = QTextFormat::UserProperty + 0x5057;
// Diameter of a numbered dot, and the gap between a box's rounded frame and its text.
inline constexpr qreal kPracticeDotSize = 16;
inline constexpr qreal kPracticeTextInset = 16;

// Note index -> centre of its mark.
using PracticeMarkPoints = QMap<int, QPointF>;

// The notes of a grade: those of its wrong spans, in order. Note i belongs to mark number i + 1.
QStringList practiceNotes(const PracticeGrade &grade);
// The answer as spans, the right ones green on a pale green, the wrong ones red, struck through, on a pale red,
// the others plain; `numbered` tags each wrong span with a note with its number. Span texts are plain text.
std::unique_ptr<QTextDocument> practiceGradedDocument(const PracticeGrade &grade, const QFont &font, bool numbered);
// The rectangle of the last laid-out piece of each numbered span, by number, in document coordinates. The document
// must be laid out at its width.
QMap<int, QRectF> practiceMarkRects(QTextDocument &document);
// Centre of the mark of a span whose last piece is `rect`: 4 points right of and 1 below its top-right corner.
QPointF practiceMarkCentre(const QRectF &rect);
// A dot of `number` centred on `centre`: a filled amber circle with the number in white.
void paintPracticeDot(QPainter &painter, const QPointF &centre, int number, const QColor &accent);

// Keeps the mark centres last reported and hands on only a change, one turn of the event loop later, so that no
// view state changes while a view is being painted.
class PracticeBadgeSink : public QObject
{
    Q_OBJECT
public:
    explicit PracticeBadgeSink(QObject *parent = nullptr) : QObject(parent) {}

    const PracticeMarkPoints &points() const { return m_points; }
    void setOnChange(std::function<void(const PracticeMarkPoints &)> onChange) { m_onChange = std::move(onChange); }
    void publish(const PracticeMarkPoints &points);

private:
    PracticeMarkPoints m_points;
    std::function<void(const PracticeMarkPoints &)> m_onChange;
};

// The read-only answer: plain, or graded with its marks. Graded text and marks fade in with `paint` while the
// plain text fades out.
class PracticeGradedText : public QWidget
{
    Q_OBJECT
public:
    explicit PracticeGradedText(QWidget *parent = nullptr);
    ~PracticeGradedText() override;

    void setPlainAnswer(const QString &text);
    // The grade to draw over the plain text; none draws the plain text alone.
    void setGrade(const std::optional<PracticeGrade> &grade);
    // 0 shows the plain text, 1 the graded text.
    void setPaint(qreal paint);
    // Opacity of the plain text when no grade is drawn (the answer waiting for its grade with motion reduced).
    void setPlainOpacity(qreal opacity);
    // The sink that gets the mark centres, in this view's coordinates.
    void setSink(PracticeBadgeSink *sink) { m_sink = sink; }
    // Space around the text inside the view, so that marks at the text's edge are not cut off.
    void setInset(qreal inset);

    const QTextDocument *gradedDocument() const { return m_graded.get(); }
    qreal paint() const { return m_paint; }

    // Height of the text alone at `width`, without the inset.
    int textHeight(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QString m_plainText;
    std::optional<PracticeGrade> m_grade;
    std::unique_ptr<QTextDocument> m_plain;
    std::unique_ptr<QTextDocument> m_graded;
    qreal m_paint = 0;
    qreal m_plainOpacity = 1;
    PracticeBadgeSink *m_sink = nullptr;
    qreal m_inset = 0;
};

// A numbered amber dot, 16 points across.
class PracticeDot : public QWidget
{
    Q_OBJECT
public:
    explicit PracticeDot(int number, QWidget *parent = nullptr);
    int number() const { return m_number; }
    QSize sizeHint() const override { return QSize(int(kPracticeDotSize), int(kPracticeDotSize)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
};

// The curves from the marks to the margin cards, over the whole answer box; it takes no clicks.
class PracticeConnectorCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit PracticeConnectorCanvas(QWidget *parent = nullptr);

    // Mark centres in box coordinates, card frames in this canvas's coordinates, the hovered card, the fade of
    // the graded presentation and the margin between the canvas's leading edge and the box.
    void setState(const PracticeMarkPoints &badges, const QHash<int, QRectF> &cards, std::optional<int> hovered,
                  qreal paint, qreal margin);

    // How strongly the curve of `index` is drawn: 1 when its card is hovered, 0.35 when another is, else 0.7.
    static qreal emphasis(int index, std::optional<int> hovered);
    static qreal lineWidth(int index, std::optional<int> hovered) { return hovered == index ? 2.0 : 1.2; }
    // From the mark, 9 points clear of its edge, to the card's leading edge at most 18 points below its top.
    static QPainterPath curve(QPointF markCentre, qreal margin, const QRectF &card);
    // The curves drawn now, by index.
    QMap<int, QPainterPath> curves() const;

    // A change of the hover moves each curve's strength and width from how it is drawn when the change begins
    // (holdHover) to how the new hover asks, by `progress` from 0 to 1.
    void holdHover();
    void setHoverProgress(qreal progress);
    qreal shownEmphasis(int index) const;
    qreal shownLineWidth(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PracticeMarkPoints m_badges;
    QHash<int, QRectF> m_cards;
    std::optional<int> m_hovered;
    qreal m_paint = 0;
    qreal m_margin = 0;
    struct Stroke {
        qreal emphasis;
        qreal width;
    };
    QHash<int, Stroke> m_heldHover;
    qreal m_hoverProgress = 1;
};

} // namespace pelko
