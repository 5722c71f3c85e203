// Card scheduling: the step itself, its labels, due cards, ratings with the day's tally and their replacement on
// the same day, and stars.
#include "core/app_language.h"
#include "core/internet_date.h"
#include "review/review_dates.h"
#include "review_store_fixture.h"
#include "support/test_registry.h"

#include <QObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_scheduling_detail {

// Sets the four numbers that the step works on; the other fields keep their defaults.
ReviewCardState state(qint64 interval, double ease, qint64 reps, qint64 lapses = 0)
{
    ReviewCardState made;
    made.interval = interval;
    made.ease = ease;
    made.reps = reps;
    made.lapses = lapses;
    return made;
}

} // namespace tst_review_scheduling_detail

// The tests go from the pure step on a card state, through its label text, to the store, which
// applies the step, keeps the day's tally and sends notices. Time comes from the fixture's clock,
// so due days and time stamps can be computed exactly and moved forward by hand.
class ReviewSchedulingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, even a failed one, so the
    // language set in labels() does not leak into the next test.
    void cleanup() { AppLanguage::resetForTesting(); }

    void step_data()
    {
        using tst_review_scheduling_detail::state;
        QTest::addColumn<ReviewCardState>("before");
        QTest::addColumn<QString>("rating");
        // The numbers are wrapped in qint64 because a row value must have exactly the type of its
        // column; a plain int literal would stop the test.
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<double>("ease");
        QTest::addColumn<qint64>("reps");
        QTest::addColumn<qint64>("lapses");
        const ReviewCardState fresh = state(0, 2.5, 0);
        // "Again" sets the interval to 1 and reps to 0, adds a lapse and takes 0.2 off the ease:
        // 2.5 becomes 2.3.
        QTest::newRow("fresh again") << fresh << u"again"_s << qint64(1) << 2.3 << qint64(0) << qint64(1);
        QTest::newRow("fresh hard") << fresh << u"hard"_s << qint64(1) << 2.35 << qint64(1) << qint64(0);
        QTest::newRow("fresh good") << fresh << u"good"_s << qint64(1) << 2.5 << qint64(1) << qint64(0);
        // A card without an interval or reps gets a fixed start: 4 days for "easy" and 1 for the
        // other ratings.
        QTest::newRow("fresh easy") << fresh << u"easy"_s << qint64(4) << 2.65 << qint64(1) << qint64(0);
        // 1 × 2.5 = 2.5 days, rounded up to 3.
        QTest::newRow("1 day good") << state(1, 2.5, 1) << u"good"_s << qint64(3) << 2.5 << qint64(2) << qint64(0);
        // The interval uses the ease from before the rating: 1 × 2.5 × 1.3 = 3.25, so 3 days. The
        // ease then rises by 0.15 for the next step.
        QTest::newRow("1 day easy") << state(1, 2.5, 1) << u"easy"_s << qint64(3) << 2.65 << qint64(2) << qint64(0);
        QTest::newRow("1 day hard") << state(1, 2.5, 1) << u"hard"_s << qint64(1) << 2.35 << qint64(2) << qint64(0);
        QTest::newRow("3 days good") << state(3, 2.5, 2) << u"good"_s << qint64(8) << 2.5 << qint64(3) << qint64(0);
        QTest::newRow("3 days easy") << state(3, 2.5, 2) << u"easy"_s << qint64(10) << 2.65 << qint64(3) << qint64(0);
        // "Hard" does not multiply by the ease: 3 × 1.2 = 3.6, so 4 days, and the ease drops by
        // 0.15.
        QTest::newRow("3 days hard") << state(3, 2.5, 2) << u"hard"_s << qint64(4) << 2.35 << qint64(3) << qint64(0);
        QTest::newRow("low ease good") << state(5, 1.3, 4) << u"good"_s << qint64(7) << 1.3 << qint64(5) << qint64(0);
        // 1.3 is the floor when a rating lowers the ease, so 1.3 − 0.15 stays 1.3.
        QTest::newRow("low ease hard") << state(5, 1.3, 4) << u"hard"_s << qint64(6) << 1.3 << qint64(5) << qint64(0);
        QTest::newRow("low ease again") << state(5, 1.3, 4, 2) << u"again"_s << qint64(1) << 1.3 << qint64(0)
                                        << qint64(3);
        QTest::newRow("no interval, reps 2") << state(0, 2.5, 2) << u"good"_s << qint64(1) << 2.5 << qint64(3)
                                             << qint64(0);
        // The product, −12.5, is below interval + 1, so the result is −5 + 1 = −4. "Good" grows
        // the interval by at least one day.
        QTest::newRow("negative interval") << state(-5, 2.5, 2) << u"good"_s << qint64(-4) << 2.5 << qint64(3)
                                           << qint64(0);
        // 4 × 0 = 0 days, so the minimum of 4 + 1 = 5 applies. "Good" leaves the ease as it is,
        // even below 1.3.
        QTest::newRow("ease 0") << state(4, 0.0, 2) << u"good"_s << qint64(5) << 0.0 << qint64(3) << qint64(0);
        // Damaged or hostile stored values: clamped before the step, never overflowing.
        QTest::newRow("interval 2^62 good") << state(qint64(1) << 62, 2.5, 2) << u"good"_s << qint64(91250) << 2.5
                                          << qint64(3) << qint64(0);
        // The expected value fits an interval cut to 36500 first: 36500 × 2.5 × 1.3 = 118625.
        // "Good" in the row above gives 36500 × 2.5 = 91250.
        QTest::newRow("interval 2^62 easy") << state(qint64(1) << 62, 2.5, 2) << u"easy"_s << qint64(118625) << 2.65
                                          << qint64(3) << qint64(0);
        // The ease is cut to 1000 before use: 3 × 1000 × 1.3 = 3900 days, and then 1000 + 0.15 is
        // stored.
        QTest::newRow("ease 1e300 easy") << state(3, 1e300, 2) << u"easy"_s << qint64(3900) << 1000.15 << qint64(3)
                                       << qint64(0);
        // Reps stay at the largest qint64, since adding one would overflow.
        QTest::newRow("reps at the limit") << state(3, 2.5, std::numeric_limits<qint64>::max()) << u"good"_s
                                         << qint64(8) << 2.5 << std::numeric_limits<qint64>::max() << qint64(0);
    }
    void step()
    {
        QFETCH(ReviewCardState, before);
        QFETCH(QString, rating);
        test::ReviewStoreFixture fixture;
        const Date now = fixture.clock->now();
        // fromRaw returns an optional that is dereferenced unchecked, so the rating column must
        // hold valid names.
        const ReviewCardState after = before.scheduled(now, *ReviewRating::fromRaw(rating));
        QTEST(after.interval, "interval");
        // Doubles are compared with a relative tolerance here, so 2.5 − 0.15 need not equal the
        // literal 2.35 bit for bit.
        QTEST(after.ease, "ease");
        QTEST(after.reps, "reps");
        QTEST(after.lapses, "lapses");
        // The due day is checked just for intervals within ±1000 days, which leaves out the huge
        // clamped ones. The −4 row is still checked and is due four days in the past.
        const qint64 days = qBound(qint64(-1000), after.interval, qint64(1000));
        if (days == after.interval)
            QCOMPARE(after.due, reviewDayText(now.addingTimeInterval(double(days) * 86400.0)));
    }

    void dueDayKeepsTheTimeOfDayAcrossClockChange()
    {
        test::ReviewStoreFixture fixture;
        // 23:30 in Berlin, the evening before the clocks go forward.
        const Date evening = Date::fromUnixSeconds(1774737000.0);
        // Confirms that days are formed in Berlin time; in UTC the moment is 22:30 and the case
        // would prove nothing.
        QCOMPARE(reviewDayText(evening), u"2026-03-28"_s);
        // The night is an hour short, so 86400 seconds later it is 00:30 on 30 March. Adding a
        // calendar day instead keeps 23:30 and gives 29 March.
        QCOMPARE(tst_review_scheduling_detail::state(0, 2.5, 0).scheduled(evening, ReviewRating::good).due,
                 u"2026-03-29"_s);
    }

    void labels_data()
    {
        QTest::addColumn<ReviewCardState>("before");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("1 day") << tst_review_scheduling_detail::state(0, 2.5, 0) << u"明天"_s << u"1d"_s;
        // 5 × 2.4 = 12 days. In Chinese, one day has its own word, "tomorrow", in place of a
        // number.
        QTest::newRow("12 days") << tst_review_scheduling_detail::state(5, 2.4, 3) << u"12 天"_s << u"12d"_s;
    }
    void labels()
    {
        QFETCH(ReviewCardState, before);
        test::ReviewStoreFixture fixture;
        AppLanguage::applyLive(AppLanguage::zhHans);
        QTEST(before.nextIntervalLabel(ReviewRating::good), "zh");
        // The same state is asked again after the switch, so the label must be built in the
        // current language at each call.
        AppLanguage::applyLive(AppLanguage::en);
        QTEST(before.nextIntervalLabel(ReviewRating::good), "en");
    }

    void dueCardsCompareDayTexts()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 4);
        fixture.store.upsertSet(set);
        const QString today = reviewDayText(fixture.clock->now());
        const QString tomorrow = reviewDayText(fixture.clock->now().addingTimeInterval(86400));
        ReviewProgress progress;
        // Day texts in year-month-day form sort like dates, so a card is due when its text is not
        // after today's. Today itself counts.
        progress.cards.insert(u"c1"_s, ReviewCardState{today, 1, 2.5, 1, 0, false, {}, {}, {}, {}});
        progress.cards.insert(u"c2"_s, ReviewCardState{tomorrow, 1, 2.5, 1, 0, false, {}, {}, {}, {}});
        // An empty day sorts before every date, so this card is due. Card c4 gets no entry at all
        // and is due as well.
        progress.cards.insert(u"c3"_s, ReviewCardState{QString(), 1, 2.5, 1, 0, false, {}, {}, {}, {}});
        fixture.store.replaceProgress(progress, set.id);
        QList<QString> due;
        for (const ReviewCard &card : fixture.store.dueCards(set, fixture.clock->now()))
            due.append(card.id);
        QCOMPARE(due, (QList<QString>{u"c1"_s, u"c3"_s, u"c4"_s}));
    }

    void replacingTodaysRatingStartsFromTheStateBefore()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 1);
        const ReviewCard card = set.cards.first();
        fixture.store.upsertSet(set);
        // The state before any rating today, from which both the first rating and its replacement
        // must start.
        const ReviewCardState first = fixture.store.cardState(set, card);
        fixture.notices.clear();

        // rate() returns the state from before the rating, not the new one.
        QCOMPARE(fixture.store.rate(set, card, ReviewRating::again), first);
        QCOMPARE(fixture.notices.last(), (test::RecordedNotice{{ReviewStore::progressItemID(set.id)},
                                                               fixture.clock->now(), true, true}));
        // The star is set between the rating and its replacement, to show that going back to the
        // earlier state does not lose it.
        fixture.store.toggleStar(set, card);
        // A minute passes so that the time of the new rating and the time of the star can be told
        // apart below.
        fixture.clock->advance(Milliseconds(60000));
        const auto today = fixture.store.todayRating(set, card);
        QVERIFY(today);
        QCOMPARE(today->first, first);
        QCOMPARE(today->second, ReviewRating(ReviewRating::again));
        fixture.store.changeTodayRating(set, card, today->first, today->second, ReviewRating::good);

        // Scheduling starts from first, not from the result of "again"; otherwise the lapse and
        // the lower ease of the withdrawn rating would remain.
        ReviewCardState expected = first.scheduled(fixture.clock->now(), ReviewRating::good);
        expected.last = u"good"_s;
        expected.ratedAt = internetDateTimeText(fixture.clock->now());
        expected.starred = true;
        expected.starredAt = internetDateTimeText(fixture.clock->now().addingTimeInterval(-60));
        QCOMPARE(fixture.store.cardState(set, card), expected);
        // The replacement moves one count from the "again" number, the last one, to the other. The
        // card is still counted once, not twice.
        QCOMPARE(fixture.store.progressForSet(set.id).today,
                 (ReviewToday{reviewDayText(fixture.clock->now()), 1, 0}));
        QVERIFY(fixture.notices.last().urgent);
    }

    void replacementAgainstYesterdaysTallyLeavesTheCounts()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 1);
        fixture.store.upsertSet(set);
        ReviewProgress progress;
        progress.today = ReviewToday{u"2026-03-09"_s, 0, 2};
        fixture.store.replaceProgress(progress, set.id);
        // Called without a rating before it, so the tally in the store is exactly the one set
        // above.
        fixture.store.changeTodayRating(set, set.cards.first(), ReviewCardState::initial(), ReviewRating::good,
                                        ReviewRating::again);
        // The tally belongs to another day, so neither its numbers nor its day change, though the
        // card itself takes the new rating.
        QCOMPARE(fixture.store.progressForSet(set.id).today, progress.today);
        QCOMPARE(fixture.store.cardState(set, set.cards.first()).last, u"again"_s);
        // A tally of today never goes below zero.
        progress.today = ReviewToday{reviewDayText(fixture.clock->now()), 0, 0};
        fixture.store.replaceProgress(progress, set.id);
        // Taking "good" out of 0 leaves 0, and "again" still goes up to 1.
        fixture.store.changeTodayRating(set, set.cards.first(), ReviewCardState::initial(), ReviewRating::good,
                                        ReviewRating::again);
        QCOMPARE(fixture.store.progressForSet(set.id).today, (ReviewToday{reviewDayText(fixture.clock->now()), 0, 1}));
    }

    void starringTwiceKeepsTheSecondMoment()
    {
        test::ReviewStoreFixture fixture;
        fixture.loadAccount();
        const ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 1);
        const ReviewCard card = set.cards.first();
        fixture.store.toggleStar(set, card);
        QVERIFY(fixture.store.cardState(set, card).starred);
        fixture.clock->advance(Milliseconds(5000));
        fixture.store.toggleStar(set, card);
        const ReviewCardState state = fixture.store.cardState(set, card);
        QVERIFY(!state.starred);
        // Removing the star records its own time and does not clear the field, so starredAt is the
        // moment of the last change in either direction.
        QCOMPARE(state.starredAt, internetDateTimeText(fixture.clock->now()));
        // A star change sends a notice that is not urgent, unlike a rating.
        QVERIFY(!fixture.notices.last().urgent);
    }
};

PELKO_TEST(ReviewSchedulingTest)
#include "tst_review_scheduling.moc"
