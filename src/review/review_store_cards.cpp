// Card ratings and stars: the scheduling step applied to a card of a set, the day's tally of right and wrong
// answers, and the replacement of a rating given earlier the same day.
#include "core/clock.h"
#include "core/internet_date.h"
#include "core/stored_json.h"
#include "review/review_dates.h"
#include "review/review_store.h"

#include <algorithm>

namespace pelko {

namespace review_store_cards_detail {

QString beforeRatingKey(const ReviewSet &set, const ReviewCard &card)
{
    return uuidText(set.id) + u'/' + card.id;
}

// A side never falls below zero: taking one off a side that stands at 0 gives max(0, -1) = 0,
// which can happen when the tally does not include the rating being replaced.
void count(ReviewToday &today, ReviewRating rating, qint64 by)
{
    qint64 &side = rating.isRight() ? today.right : today.wrong;
    side = std::max<qint64>(0, reviewSaturatingSum(side, by));
}

} // namespace review_store_cards_detail

void ReviewStore::commitProgress(const QUuid &id, const ReviewProgress &progress, bool urgent)
{
    // The order matters: save() writes what the store holds, so the new progress has to be in
    // place before it, and the notice goes out only after the save was asked for.
    storeProgress(id, progress);
    save();
    noteChanges({progressItemID(id)}, urgent);
}

ReviewCardState ReviewStore::cardState(const ReviewSet &set, const ReviewCard &card) const
{
    settleLoad();
    const auto progress = m_progress.constFind(set.id);
    if (progress != m_progress.constEnd()) {
        const auto state = progress->cards.constFind(card.id);
        if (state != progress->cards.constEnd())
            return *state;
    }
    return ReviewCardState::initial();
}

QList<ReviewCard> ReviewStore::dueCards(const ReviewSet &set, Date date) const
{
    settleLoad();
    const QString day = reviewDayText(date);
    QList<ReviewCard> due;
    for (const ReviewCard &card : set.cards) {
        // Days are compared as texts, so this relies on day texts sorting in date order. A card
        // without a stored state is judged by the due day of the initial state.
        if (cardState(set, card).due <= day)
            due.append(card);
    }
    return due;
}

ReviewCardState ReviewStore::rate(const ReviewSet &set, const ReviewCard &card, ReviewRating rating)
{
    settleLoad();
    using namespace review_store_cards_detail;
    const Date now = Clock::shared().now();
    const QString today = reviewDayText(now);
    // Read before the new state is stored, since it is both remembered for todayRating() and
    // returned to the caller.
    const ReviewCardState old = cardState(set, card);
    ReviewProgress progress = progressForSet(set.id);
    ReviewCardState next = old.scheduled(now, rating);
    next.last = rating.toRaw();
    next.ratedAt = internetDateTimeText(now);
    progress.cards.insert(card.id, next);
    m_beforeRating.insert(beforeRatingKey(set, card), {today, old});
    // The first rating of a day starts the tally afresh: with 5 right left from yesterday, a wrong
    // answer now gives 0 right and 1 wrong.
    if (!progress.today || progress.today->day != today)
        progress.today = ReviewToday{today, 0, 0};
    count(*progress.today, rating, 1);
    commitProgress(set.id, progress, true);
    return old;
}

std::optional<std::pair<ReviewCardState, ReviewRating>> ReviewStore::todayRating(const ReviewSet &set,
                                                                                 const ReviewCard &card) const
{
    settleLoad();
    const Date now = Clock::shared().now();
    const ReviewCardState state = cardState(set, card);
    if (!state.isRatedToday(now))
        return std::nullopt;
    const std::optional<ReviewRating> rating = ReviewRating::fromRaw(*state.last);
    if (!rating)
        return std::nullopt;
    // Entries are not cleared when the day changes, so the stored day is checked too. Without an
    // entry from today, as after a restart, the card's current state is given in place of the
    // earlier one.
    const auto before = m_beforeRating.constFind(review_store_cards_detail::beforeRatingKey(set, card));
    if (before != m_beforeRating.constEnd() && before->first == reviewDayText(now))
        return std::pair(before->second, *rating);
    return std::pair(state, *rating);
}

void ReviewStore::changeTodayRating(const ReviewSet &set, const ReviewCard &card, const ReviewCardState &before,
                                    ReviewRating oldRating, ReviewRating newRating)
{
    settleLoad();
    using namespace review_store_cards_detail;
    const Date now = Clock::shared().now();
    ReviewProgress progress = progressForSet(set.id);
    // Scheduling starts from the state before the rating, not from the current one, so the
    // replaced rating leaves no trace in the schedule and several changes in a row do not add up.
    ReviewCardState next = before.scheduled(now, newRating);
    next.last = newRating.toRaw();
    next.ratedAt = internetDateTimeText(now);
    // The star may have been toggled since `before` was taken; without this copy the change of
    // rating would undo that.
    const ReviewCardState current = cardState(set, card);
    next.starred = current.starred;
    next.starredAt = current.starredAt;
    progress.cards.insert(card.id, next);
    // With 3 right and 1 wrong, changing a right rating to a wrong one gives 2 and 2. A tally of
    // another day is left alone.
    if (progress.today && progress.today->day == reviewDayText(now)) {
        count(*progress.today, oldRating, -1);
        count(*progress.today, newRating, 1);
    }
    commitProgress(set.id, progress, true);
}

void ReviewStore::toggleStar(const ReviewSet &set, const ReviewCard &card)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    ReviewCardState state = cardState(set, card);
    state.starred = !state.starred;
    // Stamped when the star is taken off as well. A card never rated gets a stored state here, the
    // initial one with its star set.
    state.starredAt = internetDateTimeText(Clock::shared().now());
    progress.cards.insert(card.id, state);
    commitProgress(set.id, progress, false);
}

} // namespace pelko
