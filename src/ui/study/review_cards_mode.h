#pragma once
// The Cards mode of an open review set: today's round through the set's cards (the due ones, or all of them after
// "Review All Again"), one card at a time, flipped, rated and moved through. Every change of the round is saved for
// the day at once, so leaving the mode, closing the set or quitting and coming back the same day continues where
// the user stopped, also after the set's cards or the progress from other devices changed meanwhile.
#include "review/review_rounds.h"
#include "review/review_set.h"
#include "ui/study/study_input.h"

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;

namespace pelko {

class FlipCard;
class ReviewSlideStack;
class ReviewStore;
class ReviewTranslator;
class ReviewUI;
class StyledButton;
class SymbolBounce;

class ReviewCardsMode : public QWidget
{
    Q_OBJECT
public:
    // A drag moves when it goes farther than this sideways, and this many times farther sideways than up or down.
    static constexpr qreal kSwipeDistance = kStudySwipeDistance;
    static constexpr qreal kSwipeRatio = kStudySwipeRatio;

    // The row under the card works from this state; `marker` is the rating to mark as the last one.
    struct RatingBase {
        ReviewCardState state;
        std::optional<ReviewRating> marker;
    };

    // `translator` and `ui` may be null: the set's own texts, no focus requests and sources that open nothing.
    // The round is built or restored at once.
    ReviewCardsMode(const ReviewSet &set, ReviewStore &store, ReviewTranslator *translator, ReviewUI *ui,
                    QWidget *parent = nullptr);

    // The set as the store now holds it; a change in the number of its cards adapts the round.
    void setSet(const ReviewSet &set);
    const ReviewSet &set() const { return m_set; }

    // State.
    const QStringList &order() const { return m_order; }
    qint64 index() const { return m_index; }
    bool isFlipped() const { return m_flipped; }
    int cardTick() const { return m_cardTick; }
    bool isAllMode() const { return m_allMode; }
    const QMap<qint64, ReviewRound::Rated> &rated() const { return m_rated; }
    bool isGoingBack() const { return m_goingBack; }
    std::optional<ReviewCard> currentCard() const;
    // Positions without a rating whose card still exists.
    qsizetype unratedCount() const;
    RatingBase ratingBase() const;

    // Operations.
    void startRound(bool resume);
    std::optional<ReviewRound> restoreRound();
    qint64 nextValidIndex(qint64 from) const;
    void saveRound();
    void step(int direction);
    void swipeEnded(QPointF translation);
    static bool isSwipe(QPointF translation);
    void flip();
    void toggleStar();
    void rate(ReviewRating rating);
    void goToUnrated();
    void reviewAllAgain();
    void cardsChanged();
    // ←, →, 1 to 4 (the keys act while the focus is in this mode); nothing while a text field has focus or where
    // the matching button is disabled, and no rating before the card's answer was shown. True when the key did
    // something.
    bool pressKey(int key);

    // Views, for tests and pictures.
    FlipCard *card() const;
    // None while a card shows.
    QWidget *endView() const;
    QLabel *endTitle() const { return m_endTitle; }
    StyledButton *endButton() const { return m_endButton; }
    // The scale of the end view's symbol: 1 at rest, away from 1 while it bounces.
    qreal endSymbolScale() const;
    QLabel *counterLabel() const { return m_counter; }
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }
    QWidget *ratingRow() const { return m_ratingRow; }
    StyledButton *ratingButton(ReviewRating rating) const { return m_ratingButtons.at(rating.code()); }
    QLabel *intervalLabel(ReviewRating rating) const { return m_intervals.at(rating.code()); }

Q_SIGNALS:
    // After every change of the round, the card shown or its face.
    void roundChanged();

protected:
    void showEvent(QShowEvent *event) override;
    // Focus handed to the mode (its set shown where the keyboard was) goes on to the card, or at the end to its
    // button.
    void focusInEvent(QFocusEvent *event) override;

private:
    bool isValid(qint64 position) const;
    const ReviewCard *findCard(const QString &id) const;
    QString generation() const;
    QStringList dueIDs() const;
    QStringList allIDs() const;
    std::optional<QString> takeFocus();
    void advance();
    // Moves to `target` as a step, a jump or an advance does.
    void moveTo(qint64 target, bool back);
    void buildViews();
    // Puts the card or end view shown before the rows under it in the window's Tab order.
    void orderTabStops();
    // Shows the round's state; the card view is built anew when `cardTick` moved since the last one.
    void refresh();
    QWidget *makeEndView();
    QString frontText(const ReviewCard &card) const;
    QString backText(const ReviewCard &card) const;

    void indexCards();

    ReviewSet m_set;
    // Card id → its place in the set's cards: positions are checked against the set at every move.
    QHash<QString, qsizetype> m_cardIndex;
    ReviewStore &m_store;
    QPointer<ReviewTranslator> m_translator;
    QPointer<ReviewUI> m_ui;

    QStringList m_order;
    qint64 m_index = 0;
    bool m_flipped = false;
    int m_cardTick = 0;
    bool m_allMode = false;
    bool m_started = false;
    QMap<qint64, ReviewRound::Rated> m_rated;
    bool m_goingBack = false;

    ReviewSlideStack *m_stack = nullptr;
    std::optional<int> m_shownTick;
    QLabel *m_endTitle = nullptr;
    StyledButton *m_endButton = nullptr;
    QPointer<SymbolBounce> m_endBounce;
    bool m_endBouncePending = false;
    QWidget *m_navigation = nullptr;
    StyledButton *m_previous = nullptr;
    StyledButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_ratingRow = nullptr;
    std::array<StyledButton *, 4> m_ratingButtons{};
    std::array<QLabel *, 4> m_intervals{};
};

} // namespace pelko
