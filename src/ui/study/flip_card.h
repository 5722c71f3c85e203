#pragma once
// The flashcard: a question face and an answer face that turns over in 3D when clicked. Each face has a header
// (which side it is, the chapter, the star), the card text, and a footer with the card's source chip and, for a
// card made from a missed quiz question, a "Missed" badge. It keeps no study state: the owner says which face is up
// and whether the card is starred, and hears of clicks and drags through signals.
#include "review/review_set.h"
#include "ui/kit/spring.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QScrollArea;

namespace pelko {

class ReviewSourceChip;
class ReviewUI;
class StyledButton;

class FlipCardFace : public QWidget
{
    Q_OBJECT
public:
    FlipCardFace(ReviewUI *ui, const ReviewCard &card, const QString &text, bool back, QWidget *parent = nullptr);

    bool isBack() const { return m_back; }
    QLabel *sideLabel() const { return m_side; }
    // None without a chapter.
    QLabel *chapterLabel() const { return m_chapter; }
    QLabel *textLabel() const { return m_text; }
    StyledButton *starButton() const { return m_star; }
    ReviewSourceChip *sourceChip() const { return m_chip; }
    QLabel *missedBadge() const { return m_missed; }
    QScrollArea *textScroll() const { return m_scroll; }
    void setStarred(bool starred);
    // Inside a page that scrolls as a whole the text grows the card to at least this height instead of scrolling
    // in it; none lets it scroll inside the card.
    void setPageTextHeight(std::optional<int> minimum);

Q_SIGNALS:
    void starClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();

    bool m_back;
    QLabel *m_side;
    QLabel *m_chapter = nullptr;
    QLabel *m_text;
    QScrollArea *m_scroll;
    StyledButton *m_star;
    ReviewSourceChip *m_chip = nullptr;
    QLabel *m_missed = nullptr;
    std::optional<int> m_pageTextHeight;
};

class FlipCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 30;
    // A press that moves this far is a drag, not a click.
    static constexpr int kDragStart = 24;

    FlipCard(ReviewUI *ui, const ReviewCard &card, const QString &frontText, const QString &backText, bool flipped,
             bool starred, QWidget *parent = nullptr);

    const ReviewCard &card() const { return m_card; }
    bool isFlipped() const { return m_flipped; }
    // Turns the card; with `animate` along the card's spring.
    void setFlipped(bool flipped, bool animate);
    void setStarred(bool starred);
    FlipCardFace *face(bool back) const { return m_faces[back ? 1 : 0]; }
    bool isTurning() const;
    // Holds the card still at `turn` (0 question up, 1 answer up) as the turn draws it, until it is turned again.
    void showTurn(qreal turn);
    // The minimum height of the text inside a page whose visible part is `viewportHeight` high.
    static int pageTextHeight(int viewportHeight);
    // The turn of the card from 0 (question up) to 1 (answer up), as painted: the transform of a face about the
    // card's vertical axis, seen in perspective.
    static QTransform turnTransform(const QRectF &rect, qreal degrees);

    // Hosts that size their content by its hint (a page column aligned to the top) still get a card to read.
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();
    void starClicked();
    // A drag ended with this translation; only drags past the drag start are reported.
    void dragEnded(QPointF translation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space, Return and Enter turn the card as a click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeFaces();
    // The card reads as one control: the face that is up, its side, chapter and text.
    void nameShownFace();
    void showFaces();
    void takePictures();
    QRect faceRect() const;

    ReviewCard m_card;
    std::array<FlipCardFace *, 2> m_faces{};
    bool m_flipped;
    qreal m_turn;
    SpringAnimation *m_turning;
    std::array<QPixmap, 2> m_pictures;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace pelko
