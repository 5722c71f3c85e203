/*
 * Runs a round of flashcards: card ids in m_order, the position m_index, and ratings keyed by
 * position in m_rated, so one card can stand at several positions. Construction indexes the set,
 * builds the widgets, then restores or starts a round. Steps, swipes and ratings go through
 * moveTo, which saves the round and calls refresh. There a new card or end view is built only when
 * m_cardTick differs from m_shownTick; otherwise the shown card is just turned. An index equal to
 * the length of m_order stands for the end view. Ratings and stars are written to the store.
 */
#include "ui/study/review_cards_mode.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "processing/review_translator.h"
#include "review/review_store.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_capsule_style.h"
#include "ui/kit/text_label.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_ui.h"
#include "ui/study/flip_card.h"
#include "ui/study/review_rating_title.h"
#include "ui/study/review_slide_stack.h"
#include "ui/study/study_input.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QPainter>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_cards_mode_detail {

// The tiles are laid out in this order. Their slot in m_ratingButtons and m_intervals is
// rating.code(), and pressKey reaches the same slots by digit, so the codes have to stay within
// those arrays.
constexpr std::array<ReviewRating, 4> kRatings{ReviewRating::again, ReviewRating::hard, ReviewRating::good,
                                               ReviewRating::easy};

AdaptiveColor ratingColor(ReviewRating rating)
{
    switch (rating.value()) {
    case ReviewRating::again:
        return primaryTextColor().withOpacity(0.62);
    case ReviewRating::hard:
        return themeBrandColor().withOpacity(0.7);
    default:
        return themeBrandColor();
    }
}

// Hard and good share the middle tint; only the two ends of the scale stand apart.
qreal tileTint(ReviewRating rating)
{
    switch (rating.value()) {
    case ReviewRating::again:
        return 0.04;
    case ReviewRating::easy:
        return 0.16;
    default:
        return 0.08;
    }
}

// A rating tile: the panel fill under a brand tint, a hairline of brand, and a stronger edge in the label's colour
// on the last rating.
class RatingTileStyle : public PlainBounceStyle
{
public:
    RatingTileStyle(ReviewRating rating, bool marked) : m_rating(rating), m_marked(marked) {}
    std::optional<qreal> height() const override { return 58; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath tile = continuousRoundedRect(rect, 18);
        painter.fillPath(tile, themePanelFill().color());
        painter.fillPath(tile, themeBrandColor().withOpacity(tileTint(m_rating)).color());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(themeBrandColor().withOpacity(0.3).color(), 1));
        // Inset by half the 1-wide pen so the whole stroke falls inside the tile, with the radius
        // reduced by the same half to stay parallel to the fill. The marked edge below does
        // likewise for its 2-wide pen: inset 1, radius 17.
        painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 17.5));
        if (m_marked) {
            painter.setPen(QPen(ratingColor(m_rating).color(), 2));
            painter.drawPath(continuousRoundedRect(rect.adjusted(1, 1, -1, -1), 17));
        }
        painter.restore();
    }

private:
    ReviewRating m_rating;
    bool m_marked;
};

// The previous and next capsules: brand when they can be used, grey when not (the first card's Previous). The grey
// is told apart from the brand by its hue, yet its arrow still reads at 3:1 on the page in light and dark; the
// secondary colour at 40 % faded to 1.6:1.
class StepButtonStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 34; }
    std::optional<qreal> fixedWidth() const override { return 52; }
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        // Enabled, the deeper brand stop: the brand colour itself on its own 10 % fill kept 2.9:1 in the light look.
        // Disabled, the quietest text colour that still keeps 3:1 against the page, as the other study modes'.
        return state.enabled ? themeBrandDeep().color() : disabledTextColor().color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const AdaptiveColor base = state.enabled ? themeBrandColor() : secondaryTextColor();
        const qreal radius = rect.height() / 2;
        painter.setBrush(base.withOpacity(state.enabled ? 0.10 : 0.04).color());
        painter.setPen(QPen(base.withOpacity(state.enabled ? 0.32 : 0.10).color(), 1));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
    }
};

// The end view's large symbol in the theme's brand fill.
class EndSymbol : public QWidget
{
public:
    EndSymbol(const QString &name, QWidget *parent) : QWidget(parent), m_name(name), m_bounce(new SymbolBounce(this))
    {
        setFixedSize(64, 64);
    }

    SymbolBounce *bounce() const { return m_bounce; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame = QRectF(rect()).adjusted(5, 5, -5, -5);
        // The symbol's shape, then the brand fill through it.
        QImage mask(frame.size().toSize() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        // The image is allocated in device pixels and told its ratio, so the drawing below keeps
        // logical coordinates: at a ratio of 2 the 54 by 54 frame is backed by 108 by 108 pixels.
        mask.setDevicePixelRatio(devicePixelRatioF());
        // A new QImage holds undefined pixels, and the composition below depends on the alpha
        // outside the symbol being zero.
        mask.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the mask itself is drawn onto the widget.
            QPainter shape(&mask);
            paintSymbol(shape, QRectF(QPointF(0, 0), frame.size()), m_name, Qt::black);
            // SourceIn keeps the brand fill only where the symbol left alpha, so the black it was
            // painted with does not show.
            shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
            shape.fillRect(QRectF(QPointF(0, 0), frame.size()),
                           themeBrandFill().verticalBrush(QRectF(QPointF(0, 0), frame.size())));
        }
        m_bounce->apply(painter, QRectF(rect()).center());
        painter.drawImage(frame.topLeft(), mask);
    }

private:
    QString m_name;
    SymbolBounce *m_bounce;
};


} // namespace review_cards_mode_detail

using namespace review_cards_mode_detail;

// The order matters: the round looks cards up in the index, and startRound ends in refresh, which
// fills widgets made by buildViews. The store is held by reference and has to outlive this widget;
// the translator may be null, in which case the cards show their own texts.
ReviewCardsMode::ReviewCardsMode(const ReviewSet &set, ReviewStore &store, ReviewTranslator *translator,
                                 ReviewUI *ui, QWidget *parent)
    : QWidget(parent), m_set(set), m_store(store), m_translator(translator), m_ui(ui)
{
    indexCards();
    buildViews();
    // Built on first appearance: the body makes this view only when it is about to show it.
    if (!m_started) {
        m_started = true;
        startRound(true);
    }
    // toggleStar only changes the store, so the star on the shown card is brought up to date here.
    // On the end view there is no card and nothing happens.
    connect(&m_store, &ReviewStore::progressChanged, this, [this] {
        if (const std::optional<ReviewCard> current = currentCard(); current && card())
            card()->setStarred(m_store.cardState(m_set, *current).starred);
    });
}

// --- The round ---

void ReviewCardsMode::indexCards()
{
    // The index holds places in m_set.cards, so it has to be rebuilt whenever m_set is replaced,
    // as setSet does.
    m_cardIndex.clear();
    m_cardIndex.reserve(m_set.cards.size());
    // The first card of an id counts, as a search from the front would find it.
    for (qsizetype at = m_set.cards.size() - 1; at >= 0; --at)
        m_cardIndex.insert(m_set.cards.at(at).id, at);
}

// The pointer leads into m_set.cards and holds only until the set is replaced. An id whose card
// was deleted gives null.
const ReviewCard *ReviewCardsMode::findCard(const QString &id) const
{
    const auto found = m_cardIndex.constFind(id);
    return found == m_cardIndex.cend() ? nullptr : &m_set.cards.at(*found);
}

// m_order may still name cards that have left the set, so being in range is not enough: the id has
// to be found too.
bool ReviewCardsMode::isValid(qint64 position) const
{
    return position >= 0 && position < m_order.size() && findCard(m_order.at(position));
}

// Returns a copy, so callers can go on using the card while the round changes. Empty on the end
// view, and also when the card at the index was deleted.
std::optional<ReviewCard> ReviewCardsMode::currentCard() const
{
    if (m_index < 0 || m_index >= m_order.size())
        return std::nullopt;
    const ReviewCard *card = findCard(m_order.at(m_index));
    return card ? std::optional(*card) : std::nullopt;
}

// The id of the first card stands for the whole set of cards: restoreRound drops a saved round
// whose value differs from this one.
QString ReviewCardsMode::generation() const
{
    return m_set.cards.isEmpty() ? QString() : m_set.cards.first().id;
}

QStringList ReviewCardsMode::dueIDs() const
{
    QStringList ids;
    for (const ReviewCard &card : m_store.dueCards(m_set, Clock::shared().now()))
        ids.append(card.id);
    return ids;
}

QStringList ReviewCardsMode::allIDs() const
{
    QStringList ids;
    ids.reserve(m_set.cards.size());
    for (const ReviewCard &card : m_set.cards)
        ids.append(card.id);
    return ids;
}

// The request is removed when read, even if its card is not in the set, so it works once.
// restoreRound asks for it only after its last way of giving up; a failed restore therefore leaves
// the request for startRound.
std::optional<QString> ReviewCardsMode::takeFocus()
{
    if (!m_ui || !m_ui->focusCard.contains(m_set.id))
        return std::nullopt;
    const QString id = m_ui->focusCard.take(m_set.id);
    return findCard(id) ? std::optional(id) : std::nullopt;
}

// Finds the first position at or after `from` whose card still exists. If there is none the result
// is the length of the order, which is the end view. With 5 positions and position 3 deleted, 3
// gives 4; with 4 deleted as well, it gives 5.
qint64 ReviewCardsMode::nextValidIndex(qint64 from) const
{
    if (from < 0)
        return from;
    for (qint64 position = from; position < m_order.size(); ++position)
        if (isValid(position))
            return position;
    return m_order.size();
}

// Counts positions, not cards: a copy appended by an "again" rating counts as unrated until it is
// rated in its turn. Positions of deleted cards are left out, or the end view would ask for
// ratings nobody can give.
qsizetype ReviewCardsMode::unratedCount() const
{
    qsizetype count = 0;
    for (qint64 position = 0; position < m_order.size(); ++position)
        if (!m_rated.contains(position) && isValid(position))
            ++count;
    return count;
}

// With `resume` a saved round is taken up if restoreRound accepts it; otherwise a new one is made
// from the due cards, or from the whole set in all mode. The card tick is left alone, so a caller
// that wants a new view after the first one has to raise it beforehand.
void ReviewCardsMode::startRound(bool resume)
{
    if (resume) {
        if (const std::optional<ReviewRound> round = restoreRound()) {
            m_allMode = round->allMode;
            m_order = round->order;
            m_rated = round->rated;
            // The saved index may stand on a card deleted since. The face follows from the result:
            // a rated position opens on its answer, an unrated one on its question.
            m_index = nextValidIndex(round->index);
            m_flipped = m_rated.contains(m_index);
            // Restoring may have dropped, added or shifted positions, so the adjusted round is
            // written back.
            saveRound();
            refresh();
            return;
        }
    }
    QStringList ids = m_allMode ? allIDs() : dueIDs();
    // A requested card goes to the front, and is taken out first so that it does not come twice.
    // It may be a card that is not due.
    if (const std::optional<QString> focus = takeFocus()) {
        ids.removeAll(*focus);
        ids.prepend(*focus);
    } else if (resume) {
        const std::optional<ReviewPosition> position = m_store.progressForSet(m_set.id).position;
        // Both "not found" (-1) and "already first" (0) leave the order as it is. Otherwise the
        // list is rotated rather than cut: a b c d with c saved becomes c d a b, so the cards
        // before it still get their turn.
        const qsizetype at = position && position->card ? ids.indexOf(*position->card) : -1;
        if (at > 0)
            ids = ids.mid(at) + ids.mid(0, at);
    }
    m_order = ids;
    m_index = 0;
    m_rated.clear();
    m_flipped = false;
    saveRound();
    refresh();
}

// Rebuilds the saved round against today's set and due cards. It gives nothing when no round is
// saved, when the generation differs, or when the round counts as finished; startRound then makes
// a new one. The steps run in order: filter ratings, test for the finish, drop stale positions,
// append joining cards, then choose the index.
std::optional<ReviewRound> ReviewCardsMode::restoreRound()
{
    const std::optional<ReviewRounds::Saved> saved = m_store.rounds().load(m_set);
    if (!saved || !saved->round)
        return std::nullopt;
    const ReviewRound &round = *saved->round;
    if (round.generation != generation())
        return std::nullopt;
    const QStringList due = dueIDs();
    const QSet<QString> dueSet(due.cbegin(), due.cend());
    // Ratings of positions the saved order does not have cannot be placed.
    QMap<qint64, ReviewRound::Rated> rated;
    QSet<QString> ratedIDs;
    for (auto it = round.rated.cbegin(); it != round.rated.cend(); ++it) {
        if (it.key() < 0 || it.key() >= round.order.size())
            continue;
        rated.insert(it.key(), it.value());
        ratedIDs.insert(round.order.at(it.key()));
    }
    // The cards the round has to cover for the finish test. Outside all mode, cards already rated
    // in the round are added to the due ones, since a rating can take a card off the due list; ids
    // no longer in the set stay out.
    QSet<QString> pool;
    if (round.allMode) {
        const QStringList all = allIDs();
        pool = QSet<QString>(all.cbegin(), all.cend());
    } else {
        pool = dueSet;
        for (const QString &id : std::as_const(ratedIDs))
            if (findCard(id))
                pool.insert(id);
    }
    ReviewRound restored{round.generation, round.allMode, {}, round.index, rated};
    // The saved order is put in place in the condition itself, because isFinished has to see it
    // before positions are dropped below.
    if (restored.order = round.order; restored.isFinished(pool))
        return std::nullopt;

    QStringList &order = restored.order;
    if (!round.allMode) {
        // Later positions stay when rated, due, standing for a card rated in the round, or ahead of a rating; the
        // rated positions therefore keep their places.
        const qint64 lastRated = rated.isEmpty() ? -1 : rated.lastKey();
        // Only positions after both the index and the last rating can be dropped, so neither the
        // index nor the keys of `rated` need shifting. With a b c d e, index 1 and a rating at 0,
        // a and b stay in any case; c, d and e stay only if they are due or repeat a rated card.
        order.clear();
        for (qint64 position = 0; position < round.order.size(); ++position) {
            const QString &id = round.order.at(position);
            if (position <= round.index || rated.contains(position) || dueSet.contains(id) || ratedIDs.contains(id)
                || position < lastRated)
                order.append(id);
        }
    }
    // Cards that became due, or were added to the set in all mode, join at the end, where they
    // move no existing position. `present` is built from the filtered order, so a card that still
    // stands somewhere is not added again.
    const QStringList joining = round.allMode ? allIDs() : due;
    const QSet<QString> present(order.cbegin(), order.cend());
    for (const QString &id : joining)
        if (!present.contains(id))
            order.append(id);

    // The length of the order is allowed, as it means the end view. A round left at its end with 3
    // positions and joined by one newly due card has index 3, which is now that card.
    restored.index = std::clamp<qint64>(round.index, 0, order.size());
    // A requested card wins over the position followed below. If it is in the order the round
    // jumps to it; if not it is inserted at the index, and ratings from there on move along:
    // inserting at 2 turns a rating at 4 into one at 5.
    if (const std::optional<QString> focus = takeFocus()) {
        if (const qsizetype at = order.indexOf(*focus); at >= 0) {
            restored.index = at;
        } else {
            order.insert(restored.index, *focus);
            restored.rated = ReviewRound::shiftRatedForInsert(restored.rated, restored.index);
        }
        return restored;
    }
    // A position saved on another device is followed, at the first place it stands unrated if there is one.
    const std::optional<ReviewPosition> position = m_store.progressForSet(m_set.id).position;
    if (position && position->card) {
        const QString &id = *position->card;
        // If the index already stands on that card it is kept, even when the card also occurs
        // earlier.
        if (!(restored.index < order.size() && order.at(restored.index) == id)) {
            qint64 any = -1;
            for (qint64 at = 0; at < order.size(); ++at) {
                if (order.at(at) != id)
                    continue;
                // `any` remembers the first occurrence as a fallback while the search goes on for
                // an unrated one. With a b a and position 0 rated, a is taken up at 2; if both
                // were rated, at 0.
                if (!restored.rated.contains(at)) {
                    any = at;
                    break;
                }
                if (any < 0)
                    any = at;
            }
            if (any >= 0)
                restored.index = any;
        }
    }
    return restored;
}

// Called after each change of position. The saved position has two layers of optional: at the end
// the outer one is still set and holds an empty inner one, so "no card" is handed over as a value.
// The translator gets the ids from the current card on, or an empty list at the end.
void ReviewCardsMode::saveRound()
{
    m_store.rounds().saveRound(m_set, ReviewRound{generation(), m_allMode, m_order, m_index, m_rated});
    const bool inside = m_index >= 0 && m_index < m_order.size();
    m_store.savePosition(m_set, std::optional<std::optional<QString>>(inside ? std::optional(m_order.at(m_index))
                                                                             : std::nullopt),
                         std::nullopt, std::nullopt);
    if (m_translator)
        m_translator->setUpcoming(m_set.id, inside ? m_order.mid(m_index) : QStringList());
}

// The common way to change position. `target` is not checked here; callers pass a place in the
// order or its length. The index, the face and the tick have to be set before refresh, which
// builds the new view from them; `back` only decides the direction of the slide.
void ReviewCardsMode::moveTo(qint64 target, bool back)
{
    m_goingBack = back;
    m_index = target;
    m_flipped = m_rated.contains(target);
    ++m_cardTick;
    saveRound();
    refresh();
}

// A target equal to the count is allowed and opens the end view: with 5 cards, Next from index 4
// goes to 5, and from 5 it does nothing. If only deleted cards lie before the current one, going
// back runs to -1 and the position stays.
void ReviewCardsMode::step(int direction)
{
    qint64 target = m_index + direction;
    const qint64 count = m_order.size();
    // Cards deleted since the round was made are passed over; none before the first cancels the move.
    while (target >= 0 && target < count && !isValid(target))
        target += direction;
    if (target < 0 || target > count || target == m_index)
        return;
    moveTo(target, direction < 0);
}

bool ReviewCardsMode::isSwipe(QPointF translation)
{
    return isStudySwipe(translation);
}

void ReviewCardsMode::swipeEnded(QPointF translation)
{
    // Dragging to the right brings the previous card, to the left the next.
    if (isSwipe(translation))
        step(translation.x() > 0 ? -1 : 1);
}

// The face is not part of the saved round; it is worked out again from the ratings on a move or a
// restore. So nothing is saved here, and the shown card is turned in place without a new view.
void ReviewCardsMode::flip()
{
    m_flipped = !m_flipped;
    if (FlipCard *shown = card())
        shown->setFlipped(m_flipped, true);
    Q_EMIT roundChanged();
}

void ReviewCardsMode::toggleStar()
{
    if (const std::optional<ReviewCard> current = currentCard())
        m_store.toggleStar(m_set, *current);
}

// A position rated before has its rating replaced; a new one is recorded together with the card's
// state before the rating, which later changes start from. An "again" also appends a copy of the
// card to the end of the round. Either way the round then moves on.
void ReviewCardsMode::rate(ReviewRating rating)
{
    const std::optional<ReviewCard> current = currentCard();
    if (!current)
        return;
    const bool again = rating == ReviewRating::again;
    // Tells whether this card was already rated at another position of the round, which is the
    // case when a copy added by "again" comes up.
    const auto ratedElsewhere = [this, &current] {
        for (auto it = m_rated.cbegin(); it != m_rated.cend(); ++it)
            if (it.key() != m_index && it.key() < m_order.size() && m_order.at(it.key()) == current->id)
                return true;
        return false;
    };
    if (const auto entry = m_rated.constFind(m_index); entry != m_rated.cend()) {
        // A copy, because m_rated is reassigned and inserted into below, after which the iterator
        // may no longer be used.
        const ReviewRound::Rated earlier = *entry;
        m_store.changeTodayRating(m_set, *current, earlier.before, earlier.rating, rating);
        bool appended = earlier.appended;
        if (earlier.appended && !again) {
            // The copy this position added goes, unless it was rated already.
            for (qint64 position = m_order.size() - 1; position > m_index; --position) {
                // Searched from the end, so the copy taken out is the last unrated one. For a b a
                // with "again" at 0, changing it to good leaves a b. The removal lies after
                // m_index, so the index holds, while ratings behind it move down by one. If the
                // copy was rated already it stays and `appended` remains true, so a later "again"
                // adds no second one.
                if (m_order.at(position) == current->id && !m_rated.contains(position)) {
                    m_order.removeAt(position);
                    m_rated = ReviewRound::shiftRatedForRemoval(m_rated, position);
                    appended = false;
                    break;
                }
            }
        } else if (!earlier.appended && again) {
            m_order.append(current->id);
            appended = true;
        }
        m_rated.insert(m_index, ReviewRound::Rated{earlier.before, rating, appended});
    } else {
        ReviewCardState before;
        // A rating given today outside this round is changed instead of counting as a further one.
        // For a card rated elsewhere in the round this is skipped: its copy is a repetition of its
        // own and gets a new rating.
        const std::optional<std::pair<ReviewCardState, ReviewRating>> today
            = ratedElsewhere() ? std::nullopt : m_store.todayRating(m_set, *current);
        if (today) {
            m_store.changeTodayRating(m_set, *current, today->first, today->second, rating);
            before = today->first;
        } else {
            before = m_store.rate(m_set, *current, rating);
        }
        if (again)
            m_order.append(current->id);
        // The third field records that this rating added a copy, so that changing it later can
        // take the copy out again.
        m_rated.insert(m_index, ReviewRound::Rated{before, rating, again});
    }
    advance();
}

// Goes to the next existing card whether or not it is rated. After an "again" the appended copy
// lies ahead, so the end view cannot come directly.
void ReviewCardsMode::advance()
{
    moveTo(nextValidIndex(m_index + 1), false);
}

void ReviewCardsMode::goToUnrated()
{
    for (qint64 position = 0; position < m_order.size(); ++position) {
        if (!m_rated.contains(position) && isValid(position)) {
            // Reached from the end view, so the card slides in as a step back.
            moveTo(position, true);
            // An unrated card shows its question.
            return;
        }
    }
}

void ReviewCardsMode::reviewAllAgain()
{
    m_allMode = true;
    // Raised by hand, since startRound does not go through moveTo; without it refresh would keep
    // the end view in place.
    ++m_cardTick;
    m_goingBack = false;
    startRound(false);
}

void ReviewCardsMode::cardsChanged()
{
    // An empty order means there was nothing to show, so new cards may start a round. A running
    // round is left as it is, and moves on only if its current card was deleted; on the end view
    // the index is out of range and stays.
    if (m_order.isEmpty()) {
        ++m_cardTick;
        startRound(false);
        return;
    }
    if (m_index >= 0 && m_index < m_order.size() && !isValid(m_index))
        moveTo(nextValidIndex(m_index), false);
}

void ReviewCardsMode::setSet(const ReviewSet &set)
{
    // Both comparisons have to come before m_set is overwritten.
    const bool countChanged = set.cards.size() != m_set.cards.size();
    const bool textsChanged = set.cards != m_set.cards;
    m_set = set;
    indexCards();
    if (countChanged) {
        cardsChanged();
        // cardsChanged may not have moved, and the buttons and counter still need to follow the
        // new set.
        refresh();
    } else if (textsChanged) {
        // New texts (a translation that arrived, say) show on the same card, without a move.
        m_shownTick.reset();
        refresh();
    }
}

// Gives the state the intervals are computed from and the rating to mark. The cases follow those
// of rate, so the tiles show what a click would lead to: a rating that would be replaced starts
// from the state before it and is marked, while a repeated copy starts from the card's present
// state without a mark.
ReviewCardsMode::RatingBase ReviewCardsMode::ratingBase() const
{
    const std::optional<ReviewCard> current = currentCard();
    if (!current)
        return {ReviewCardState::initial(), std::nullopt};
    if (const auto entry = m_rated.constFind(m_index); entry != m_rated.cend())
        return {entry->before, entry->rating};
    for (auto it = m_rated.cbegin(); it != m_rated.cend(); ++it)
        if (it.key() < m_order.size() && m_order.at(it.key()) == current->id)
            return {m_store.cardState(m_set, *current), std::nullopt};
    if (const auto today = m_store.todayRating(m_set, *current))
        return {today->first, today->second};
    return {m_store.cardState(m_set, *current), std::nullopt};
}

void ReviewCardsMode::orderTabStops()
{
    // Widgets join the window's Tab order as they are made, so a card made after the rows under it would come after
    // them: the rows move after the view and what it holds. Done again once shown, since a window that takes in
    // the mode orders its widgets anew.
    QWidget *view = m_stack ? m_stack->view() : nullptr;
    if (!view || !m_previous)
        return;
    // Finds the last widget in the view that can take focus, starting with the view itself. If
    // there is none, as on an end view without a button, there is nothing to attach the rows to.
    QWidget *last = view->focusPolicy() != Qt::NoFocus ? view : nullptr;
    for (QWidget *widget = view->nextInFocusChain(); widget != view && view->isAncestorOf(widget);
         widget = widget->nextInFocusChain())
        if (widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    if (!last)
        return;
    QWidget *after = last;
    QList<QWidget *> rows{m_previous, m_next};
    for (StyledButton *rating : m_ratingButtons)
        rows.append(rating);
    for (QWidget *row : rows) {
        if (!row)
            continue;
        // Each row is tied to the one before it, giving Previous, Next, then the ratings by code.
        QWidget::setTabOrder(after, row);
        after = row;
    }
}

void ReviewCardsMode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    orderTabStops();
}

void ReviewCardsMode::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // On the next turn, so assistive technologies hear this focus change before the one to the card.
    QMetaObject::invokeMethod(
        this, [this, reason = event->reason()] {
            // The focus may have moved elsewhere before this queued call runs, and must not be
            // pulled back.
            if (!hasFocus())
                return;
            QWidget *target = card();
            if (!target)
                target = m_endButton && m_endButton->isVisible() ? static_cast<QWidget *>(m_endButton) : m_previous;
            if (target && target->isVisible() && target->isEnabled())
                target->setFocus(reason);
        },
        Qt::QueuedConnection);
}

// Returns whether the key was used. It goes through click(), so keys and mouse share the same
// handlers; a disabled button, such as Previous on the first card, or a hidden rating row on the
// end view leaves the key unused.
bool ReviewCardsMode::pressKey(int key)
{
    if (studyTextFieldHasFocus() || !isVisible())
        return false;
    QAbstractButton *button = nullptr;
    if (key == Qt::Key_Left)
        button = m_previous;
    else if (key == Qt::Key_Right)
        button = m_next;
    else if (key >= Qt::Key_1 && key <= Qt::Key_4 && m_flipped)
        // A key rates only a card whose answer was seen; the tiles themselves stay for a click.
        button = m_ratingButtons.at(key - Qt::Key_1);
    if (!button || !button->isEnabled() || !button->isVisibleTo(this))
        return false;
    button->click();
    return true;
}

// --- Views ---

QString ReviewCardsMode::frontText(const ReviewCard &card) const
{
    return m_translator ? m_translator->front(card, m_set) : card.front;
}

QString ReviewCardsMode::backText(const ReviewCard &card) const
{
    return m_translator ? m_translator->back(card, m_set) : card.back;
}

FlipCard *ReviewCardsMode::card() const
{
    // The stack holds either a card or the end view, and the cast tells them apart. It is asked
    // anew each time because a move replaces the view.
    return m_stack ? qobject_cast<FlipCard *>(m_stack->view()) : nullptr;
}

QWidget *ReviewCardsMode::endView() const
{
    return m_stack && !card() ? m_stack->view() : nullptr;
}

void ReviewCardsMode::buildViews()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 10);
    column->setSpacing(12);
    m_stack = new ReviewSlideStack(ReviewSlideStack::Motion{50, 0.96, Spring::fromResponse(0.42, 0.86)}, this);
    // The exchange clears the flag as it is read, so one arrival at the end plays one bounce,
    // however often the stack settles later.
    connect(m_stack, &ReviewSlideStack::settled, this, [this] {
        if (std::exchange(m_endBouncePending, false) && m_endBounce)
            m_endBounce->play();
    });
    column->addWidget(m_stack, 1);

    m_navigation = new QWidget(this);
    m_navigation->setFixedHeight(34);
    auto *navigation = new QHBoxLayout(m_navigation);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(10);
    m_previous = new StyledButton(std::make_unique<StepButtonStyle>(), QString(), m_navigation);
    m_previous->setSymbolName(u"chevron.backward"_s);
    m_previous->setAccessibleName(bilingualText(u"上一张"_s, u"Previous Card"_s));
    m_next = new StyledButton(std::make_unique<StepButtonStyle>(), QString(), m_navigation);
    m_next->setSymbolName(u"chevron.forward"_s);
    m_next->setAccessibleName(bilingualText(u"下一张"_s, u"Next Card"_s));
    TextLabel *counter = makeReviewTextLabel(QString(), 13, FontWeight::semibold, secondaryTextColor(), m_navigation);
    // "3 / 12" keeps its width as the position moves on.
    counter->setTabularDigits(true);
    m_counter = counter;
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setMinimumWidth(40);
    navigation->addStretch(1);
    navigation->addWidget(m_previous);
    navigation->addWidget(m_counter);
    navigation->addWidget(m_next);
    navigation->addStretch(1);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    column->addWidget(m_navigation);

    m_ratingRow = new QWidget(this);
    auto *ratings = new QHBoxLayout(m_ratingRow);
    ratings->setContentsMargins(0, 0, 0, 0);
    ratings->setSpacing(10);
    for (const ReviewRating rating : kRatings) {
        auto *button = new StyledButton(std::make_unique<RatingTileStyle>(rating, false), QString(), m_ratingRow);
        auto *label = new QWidget(button);
        auto *stack = new QVBoxLayout(label);
        stack->setContentsMargins(4, 0, 4, 0);
        stack->setSpacing(3);
        QLabel *title = makeReviewTextLabel(reviewRatingTitle(rating), 15, FontWeight::semibold, ratingColor(rating), label);
        title->setAlignment(Qt::AlignCenter);
        QLabel *interval = makeReviewTextLabel(QString(), 11, FontWeight::regular, secondaryTextColor(), label);
        interval->setAlignment(Qt::AlignCenter);
        stack->addStretch(1);
        stack->addWidget(title);
        stack->addWidget(interval);
        stack->addStretch(1);
        button->setContent(label);
        button->setAccessibleName(reviewRatingTitle(rating));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Narrow panes squeeze the tiles rather than the card.
        button->setMinimumWidth(44);
        // The rating is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, rating] { rate(rating); });
        ratings->addWidget(button, 1);
        m_ratingButtons.at(rating.code()) = button;
        m_intervals.at(rating.code()) = interval;
    }
    column->addWidget(m_ratingRow);

    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // Only while the user is in the cards: elsewhere in the window the digits and arrows are the focused
        // control's own.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { pressKey(key); });
    }
}

// Builds the view for the state at this moment: no cards, some left unrated, or all done. The view
// has no parent yet; refresh hands it to the stack.
QWidget *ReviewCardsMode::makeEndView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addStretch(1);
    const qsizetype unrated = unratedCount();
    auto *symbol = new EndSymbol(unrated > 0 ? u"rectangle.stack"_s : u"checkmark.seal.fill"_s, view);
    m_endBounce = symbol->bounce();
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    // The view for an empty set adds no button, and refresh and focusInEvent look at this pointer
    // to choose where the focus goes.
    m_endButton = nullptr;
    const auto addTitle = [this, view, column](const QString &text) {
        m_endTitle = makeReviewTextLabel(text, 20, FontWeight::semibold, primaryTextColor(), view);
        m_endTitle->setAlignment(Qt::AlignCenter);
        m_endTitle->setWordWrap(true);
        column->addWidget(m_endTitle);
    };
    const auto addButton = [this, view, column](const QString &text, void (ReviewCardsMode::*action)()) {
        column->addSpacing(6);
        m_endButton = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{15, FontWeight::semibold}, 22,
                                                                            44, themeOnBrandColor(), themeBrandColor()),
                                       text, view);
        connect(m_endButton, &QAbstractButton::clicked, this, action);
        column->addWidget(m_endButton, 0, Qt::AlignHCenter);
    };
    // Tested first, because an empty set has no unrated positions either and would otherwise be
    // announced as done.
    if (m_set.cards.isEmpty()) {
        addTitle(bilingualText(u"还没有卡片。"_s, u"No cards yet."_s));
    } else if (unrated > 0) {
        const QString count = QString::number(unrated);
        addTitle(bilingualCountText(unrated, u"还有 "_s + count + u" 张没打分"_s, u"1 card not rated yet"_s,
                                    LocalizedText(u"%@ cards not rated yet"_s, {count})));
        addButton(bilingualText(u"回去看没打分的"_s, u"Go to Unrated Cards"_s), &ReviewCardsMode::goToUnrated);
    } else {
        addTitle(bilingualText(u"今天要复习的都完成了"_s, u"You’re done for today"_s));
        QLabel *note = makeReviewTextLabel(
            bilingualText(u"按记得的程度，卡片会在合适的时候再出现。"_s, u"Cards come back when it’s time to review them again."_s),
            14, FontWeight::regular, secondaryTextColor(), view);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        column->addWidget(note);
        addButton(bilingualText(u"全部再看一遍"_s, u"Review All Again"_s), &ReviewCardsMode::reviewAllAgain);
    }
    column->addStretch(1);
    return view;
}

qreal ReviewCardsMode::endSymbolScale() const
{
    return m_endBounce ? m_endBounce->scale() : 1.0;
}

void ReviewCardsMode::refresh()
{
    if (!m_stack)
        return;
    const std::optional<ReviewCard> current = currentCard();
    // The shown tick is empty before the first view and after setSet has reset it, and an empty
    // optional differs from any number, so a view is built in both cases.
    if (m_shownTick != m_cardTick) {
        const bool first = !m_shownTick;
        m_shownTick = m_cardTick;
        QWidget *view = nullptr;
        // The card the keyboard was on goes with the move; the next card takes the focus in its place.
        FlipCard *leaving = card();
        // Read before the stack replaces the view, while the old card can still be asked.
        const bool focusOnCard = leaving && leaving->hasFocus();
        if (current) {
            auto *flipCard = new FlipCard(m_ui, *current, frontText(*current), backText(*current), m_flipped,
                                          m_store.cardState(m_set, *current).starred);
            connect(flipCard, &FlipCard::tapped, this, &ReviewCardsMode::flip);
            connect(flipCard, &FlipCard::starClicked, this, &ReviewCardsMode::toggleStar);
            connect(flipCard, &FlipCard::dragEnded, this, &ReviewCardsMode::swipeEnded);
            view = flipCard;
        } else {
            m_endTitle = nullptr;
            view = makeEndView();
        }
        // Arriving at the end bounces its symbol once the view has slid in and can be seen; opening a round that is
        // over already does not.
        m_endBouncePending = !current && !first;
        // A first view or one rebuilt for new texts is not a move, so the direction left over in
        // m_goingBack is not used.
        if (first)
            m_stack->replace(view, true);
        else
            m_stack->replace(view, !m_goingBack);
        // Has to follow the replacement, since it orders the rows after the view the stack now
        // holds.
        orderTabStops();
        if (focusOnCard) {
            QWidget *next = current ? view : m_endButton ? static_cast<QWidget *>(m_endButton) : m_previous;
            next->setFocus(Qt::OtherFocusReason);
        }
    } else if (FlipCard *shown = card()) {
        shown->setFlipped(m_flipped, true);
    }

    const qint64 count = m_order.size();
    m_previous->setEnabled(m_index >= 1);
    // Still enabled on the last card, where it leads to the end view, and disabled there. The
    // navigation row stays visible at the end of a round so that Previous can go back into it.
    m_next->setEnabled(m_index < count);
    m_navigation->setVisible(current || !m_order.isEmpty());
    if (current && m_rated.contains(m_index)) {
        applyAppFont(m_counter, 12, FontWeight::regular);
        m_counter->setText(bilingualText(u"重新打分会覆盖上次的分"_s, u"A new rating replaces the last one"_s));
    } else if (m_index < count) {
        applyAppFont(m_counter, 13, FontWeight::semibold);
        // Counts positions in the order, copies included: index 2 of 12 reads "3 / 12", and an
        // "again" raises the total to 13.
        m_counter->setText(u"%1 / %2"_s.arg(m_index + 1).arg(count));
    } else {
        m_counter->clear();
    }

    m_ratingRow->setVisible(current.has_value());
    if (current) {
        const RatingBase base = ratingBase();
        for (const ReviewRating rating : kRatings) {
            const bool marked = base.marker == rating;
            // The mark is part of the style object, so a changed mark needs a new style; the tiles
            // themselves are kept.
            m_ratingButtons.at(rating.code())->setButtonStyle(std::make_unique<RatingTileStyle>(rating, marked));
            m_ratingButtons.at(rating.code())
                ->setAccessibleDescription(marked ? bilingualText(u"上次的分"_s, u"Last rating"_s) : QString());
            m_intervals.at(rating.code())->setText(base.state.nextIntervalLabel(rating));
        }
    }
    Q_EMIT roundChanged();
}

} // namespace pelko
