// The Cards mode against a real review store and rounds file: rounds built, restored and adapted, ratings with
// their relearning copies and replacements, moves, keys and drags, the end of the round; and the flip card with its
// source chip. Pictures of the faces mid-flip, the rating row and both end views go to the test artifacts.
#include "study_fixture.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/study/flip_card.h"
#include "ui/study/review_cards_mode.h"
#include "ui/study/review_source_chip.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_cards_detail {

// Shown unless for a picture: an unshown mode replaces its card at once, without the slide.
std::unique_ptr<ReviewCardsMode> makeMode(test::StudyFixture &study, const ReviewSet &set, bool show = true)
{
    // The mode gets the set as the store holds it, not the caller's copy, so a changed set must be
    // stored before this call, and a set that was not stored must not be passed. The mode is also
    // handed addresses inside the fixture, so the fixture has to be declared first and outlive it.
    auto mode = std::make_unique<ReviewCardsMode>(*study.store().findSet(set.id), study.store(), &study.translator,
                                                  &study.ui);
    mode->resize(720, 640);
    if (show)
        mode->show();
    return mode;
}

QStringList texts(const QList<QLabel *> &labels)
{
    QStringList out;
    for (const QLabel *label : labels)
        out.append(label->text());
    return out;
}

// The chapter is passed on untouched, blanks included, so that trimming is left to the code under
// test. The source is filled in whether or not there is a moment, which lets callers dereference
// it.
ReviewCard sourcedCard(const std::optional<double> &atMs, const std::optional<QString> &chapter)
{
    ReviewCard card{u"c1"_s, u"Front"_s, u"Back"_s, chapter, ReviewSource{u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, atMs},
                    std::nullopt, {}};
    return card;
}

} // namespace pelko::tst_review_cards_detail

namespace pelko {

using namespace tst_review_cards_detail;

// Tests that close and reopen a set do it by making a second mode on the same fixture: whatever
// the second one knows has come through the store, the rounds file or the shared review state. The
// first mode usually sits in a block of its own, so that it is destroyed before the second is
// made.
class ReviewCardsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The language is set for the whole process, so a test that applies one must not pass it on to
    // the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    // For a never-rated card again, hard and good all lead to one day and only easy goes further,
    // to four. Chinese has a word for the one-day case and counts the days for the other.
    void ratingLabelsOfNewCards_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("en") << false << QStringList{u"1d"_s, u"1d"_s, u"1d"_s, u"4d"_s};
        QTest::newRow("zh") << true << QStringList{u"明天"_s, u"明天"_s, u"明天"_s, u"4 天"_s};
    }
    void ratingLabelsOfNewCards()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, labels);
        // The language is applied before the mode exists, so its labels are made in that language
        // from the start.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        auto mode = makeMode(study, set);
        // Cards that were never rated are all due and come in the set's own order.
        QCOMPARE(mode->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
        QCOMPARE(texts({mode->intervalLabel(ReviewRating::again), mode->intervalLabel(ReviewRating::hard),
                        mode->intervalLabel(ReviewRating::good), mode->intervalLabel(ReviewRating::easy)}),
                 labels);
        QCOMPARE(mode->counterLabel()->text(), u"1 / 3"_s);
        // The counter keeps its width as the position moves on, also in a face whose digits differ.
        if (const std::optional<QString> family = test::unevenDigitsFamily()) {
            const auto [ones, eights] = test::digitRunWidths(mode->counterLabel(), *family);
            QCOMPARE(ones, eights);
        }
        // A card without a rating has nothing to mark in the rating row.
        QVERIFY(!mode->ratingBase().marker);
    }

    // Follows one card through a rating and its replacement. The second rating must not be added
    // to the first: the card's state, today's counts and the relearning copy all go back to what
    // they were before it is applied.
    void forgotThenReplacedByGood()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        auto mode = makeMode(study, set);
        // A key rates no card whose answer was not shown.
        QVERIFY(!mode->pressKey(Qt::Key_1));
        QCOMPARE(mode->index(), 0);
        QVERIFY(mode->rated().isEmpty());
        mode->flip();
        QVERIFY(mode->pressKey(Qt::Key_1));
        // Again puts a second c1 at the end of the round, so three positions become four, and the
        // round moves on to position 1.
        QCOMPARE(mode->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c1"_s}));
        QCOMPARE(mode->index(), 1);
        // The next card starts with its question, although the card before it was left on its
        // answer.
        QVERIFY(!mode->isFlipped());

        // Back on the rated card: its answer, its rating marked, and the note in place of the counter.
        QVERIFY(mode->pressKey(Qt::Key_Left));
        QCOMPARE(mode->index(), 0);
        QVERIFY(mode->isFlipped());
        QVERIFY(mode->isGoingBack());
        QCOMPARE(mode->ratingBase().marker, std::optional<ReviewRating>(ReviewRating::again));
        QCOMPARE(mode->counterLabel()->text(), u"A new rating replaces the last one"_s);
        test::saveWidgetPng(mode->ratingRow(), u"review-cards-rating-row-marked"_s);

        // Key 3 is good. The copy of c1 has not been rated yet, so it leaves the round again and
        // the order is back to three positions.
        QVERIFY(mode->pressKey(Qt::Key_3));
        QCOMPARE(mode->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
        QCOMPARE(mode->index(), 1);
        const ReviewProgress progress = study.store().progressForSet(set.id);
        // One rating: good from the state the card had before its first rating.
        const ReviewCardState expected
            = ReviewCardState::initial().scheduled(study.base.clock->now(), ReviewRating::good);
        QCOMPARE(progress.cards.value(u"c1"_s).reps, expected.reps);
        QCOMPARE(progress.cards.value(u"c1"_s).due, expected.due);
        // The lapse of the first rating is gone, and in today's counts below the card has moved
        // from wrong to right instead of being counted twice.
        QCOMPARE(progress.cards.value(u"c1"_s).lapses, 0);
        QCOMPARE(progress.today->right, 1);
        QCOMPARE(progress.today->wrong, 0);
        QCOMPARE(mode->rated().value(0).rating, ReviewRating(ReviewRating::good));
        // With the copy removed, the entry must no longer claim one; otherwise a later replacement
        // would look for a copy that is not there.
        QVERIFY(!mode->rated().value(0).appended);
    }

    void copyRatedHardAddsNoCopy()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        auto mode = makeMode(study, set);
        // rate() works without turning the card; the rule that the answer must be shown first
        // applies to the keys.
        mode->rate(ReviewRating::again);
        mode->rate(ReviewRating::good);
        mode->rate(ReviewRating::good);
        // Position 3 is the copy of c1 that the again at position 0 added.
        QCOMPARE(mode->index(), 3);
        mode->rate(ReviewRating::hard);
        QCOMPARE(mode->order().size(), 4);
        // 4 equals the number of positions, which is how the end view is expressed: one past the
        // last card.
        QCOMPARE(mode->index(), 4);
        // Changing the first rating to good now removes nothing: the copy was rated.
        mode->step(-1);
        mode->step(-1);
        mode->step(-1);
        mode->step(-1);
        QCOMPARE(mode->index(), 0);
        mode->rate(ReviewRating::good);
        QCOMPARE(mode->order().size(), 4);
        // The copy stays in the round, so the first entry must go on saying that it has one.
        QVERIFY(mode->rated().value(0).appended);
    }

    // The first mode rates position 0 and skips position 1. The second has to come back with the
    // relearning copy, the position and the rating, with nothing handed over in memory by the
    // test.
    void roundResumesFromTheRoundsFile()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        {
            auto mode = makeMode(study, set);
            mode->rate(ReviewRating::again);
            mode->step(1);
        }
        test::ReviewStoreFixture::settle();
        QFile file(ReviewRounds::filePath(study.account));
        // The account is part of the file name, so each account has a rounds file of its own.
        QVERIFY(file.fileName().endsWith(u"rounds-U1.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The key is the set's id without braces in capitals. QUuid writes lower case and JSON
        // keys are case-sensitive, so without toUpper() the lookup would miss.
        QVERIFY(QJsonDocument::fromJson(file.readAll()).object().contains(set.id.toString(QUuid::WithoutBraces).toUpper()));
        auto again = makeMode(study, set);
        QCOMPARE(again->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c1"_s}));
        QCOMPARE(again->index(), 2);
        // Ratings are kept by position and not by card, so c1 counts as rated at 0 while its copy
        // at 3 is still open.
        QCOMPARE(again->rated().keys(), QList<qint64>{0});
    }

    void doneForTodayStaysDone()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        {
            auto mode = makeMode(study, set);
            for (int i = 0; i < 3; ++i) {
                // Each card has to be turned first, since a key does not rate while the question
                // is showing.
                mode->flip();
                QVERIFY(mode->pressKey(Qt::Key_3));
            }
            // Past the last card there is no card widget, so callers have to check card() before
            // using it.
            QVERIFY(!mode->card());
            QCOMPARE(mode->endTitle()->text(), u"You’re done for today"_s);
            QCOMPARE(mode->endButton()->text(), u"Review All Again"_s);
            // At the end both moving on and rating are refused, and false leaves the key to
            // others.
            QVERIFY(!mode->pressKey(Qt::Key_Right));
            QVERIFY(!mode->pressKey(Qt::Key_3));
        }
        auto again = makeMode(study, set);
        // Good moved the three cards to a later day, so none is due and the reopened round is
        // empty. It still has to say done and must not start over.
        QVERIFY(again->order().isEmpty());
        QCOMPARE(again->endTitle()->text(), u"You’re done for today"_s);

        // All cards again, in card order, none of them due.
        again->endButton()->click();
        // The button leaves the due round for one over the whole set, which takes in cards that
        // are not due.
        QVERIFY(again->isAllMode());
        QCOMPARE(again->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
        QCOMPARE(again->index(), 0);
        QVERIFY(again->card());
    }

    // One card is rated and two are skipped. The index goes from 1 to 2 and then to 3; the third
    // step finds nothing after the end and leaves it at 3.
    void skippedCardsAtTheEnd()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        auto mode = makeMode(study, set);
        mode->rate(ReviewRating::good);
        mode->step(1);
        mode->step(1);
        mode->step(1);
        QCOMPARE(mode->index(), 3);
        QCOMPARE(mode->endTitle()->text(), u"2 cards not rated yet"_s);
        QCOMPARE(mode->endButton()->text(), u"Go to Unrated Cards"_s);
        // The button goes to the first position without a rating, here c2 at 1. From the end at 3
        // that is a move backwards, which the direction has to reflect.
        mode->endButton()->click();
        QCOMPARE(mode->index(), 1);
        QVERIFY(mode->isGoingBack());
        QVERIFY(!mode->isFlipped());
        QVERIFY(mode->card());
    }

    void otherDeviceRatingIsMarked()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        // Rated good this morning elsewhere: due tomorrow, so only a focus request brings it.
        ReviewProgress progress;
        ReviewCardState rated = ReviewCardState::initial().scheduled(study.base.clock->now(), ReviewRating::good);
        rated.last = u"good"_s;
        rated.ratedAt = u"2026-03-10T08:00:00Z"_s;
        progress.cards.insert(u"c2"_s, rated);
        study.store().replaceProgress(progress, set.id);
        // The request stands in the shared state until a mode for this set picks it up.
        study.ui.focusCard.insert(set.id, u"c2"_s);
        auto mode = makeMode(study, set);
        // c2 is placed in front although it is not due; the due cards follow in their usual order.
        QCOMPARE(mode->order(), (QStringList{u"c2"_s, u"c1"_s, u"c3"_s}));
        // The request is used up on opening; if it stayed, the next opening would jump to c2
        // again.
        QVERIFY(!study.ui.focusCard.contains(set.id));
        const ReviewCardsMode::RatingBase base = mode->ratingBase();
        QCOMPARE(base.marker, std::optional<ReviewRating>(ReviewRating::good));
        // The state before that rating stays on the other device: intervals start from the current state.
        QCOMPARE(base.state, study.store().progressForSet(set.id).cards.value(u"c2"_s));
        QCOMPARE(mode->intervalLabel(ReviewRating::good)->text(), rated.nextIntervalLabel(ReviewRating::good));
        mode->rate(ReviewRating::easy);
        const ReviewProgress after = study.store().progressForSet(set.id);
        // The rating comes on top of the one from elsewhere, so reps grows by one. This differs
        // from replacing a rating given in the same round, which starts from the state before it.
        QCOMPARE(after.cards.value(u"c2"_s).reps, rated.reps + 1);
        // The state found on opening is kept with the rating, so that changing the rating later
        // can start from it.
        QCOMPARE(mode->rated().value(0).before, rated);
    }

    // The three ways a requested card gets into a round. Positions matter as much as the order,
    // because ratings are stored by position: inserting c4 at 0 has to turn the ratings at 0 and 1
    // into 1 and 2.
    void focusedCard_data()
    {
        // The body only asks whether this is "none"; the other text merely describes the round
        // that is then prepared.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QList<qint64>>("ratedPositions");
        // No round today: the card goes to the front of a new one.
        QTest::newRow("new round") << u"none"_s << u"c3"_s << QStringList{u"c3"_s, u"c1"_s, u"c2"_s} << qint64(0)
                                   << QList<qint64>{};
        // In the restored round: shown where it first stands.
        QTest::newRow("in restored round") << u"rated two, back at first"_s << u"c3"_s
                                           << QStringList{u"c1"_s, u"c2"_s, u"c3"_s} << qint64(2)
                                           << QList<qint64>{0, 1};
        // Not in it: inserted at the saved position, later ratings moving up.
        QTest::newRow("inserted") << u"rated two, back at first"_s << u"c4"_s
                                  << QStringList{u"c4"_s, u"c1"_s, u"c2"_s, u"c3"_s} << qint64(0)
                                  << QList<qint64>{1, 2};
    }
    void focusedCard()
    {
        QFETCH(QString, saved);
        QFETCH(QString, focus);
        QFETCH(QStringList, order);
        QFETCH(qint64, index);
        QFETCH(QList<qint64>, ratedPositions);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(4);
        // Keeps c4 out of the due round, which is why the prepared round has three positions and
        // asking for c4 means inserting it.
        study.postpone(set, u"c4"_s);
        if (saved != u"none"_s) {
            // This mode ends with the block, before the request is set, so it cannot use up the
            // request itself.
            auto first = makeMode(study, set);
            first->rate(ReviewRating::good);
            first->rate(ReviewRating::good);
            // Two ratings have led to position 2, so two steps back save position 0 with ratings
            // at 0 and 1.
            first->step(-1);
            first->step(-1);
            QCOMPARE(first->index(), 0);
        }
        study.ui.focusCard.insert(set.id, focus);
        auto mode = makeMode(study, set);
        QCOMPARE(mode->order(), order);
        QCOMPARE(mode->index(), index);
        QCOMPARE(mode->rated().keys(), ratedPositions);
        // Whichever way was taken, the card on show is the one that was asked for.
        QCOMPARE(mode->currentCard()->id, focus);
    }

    void positionFromAnotherDevice()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        {
            auto mode = makeMode(study, set);
            // Leaves c1 rated at 0 with an unrated copy at 3, so the card's id alone fits two
            // positions.
            mode->rate(ReviewRating::again);
        }
        // The other device is on c1 now: its unrated copy at the end is preferred over the rated first position.
        study.store().savePosition(set, std::optional<std::optional<QString>>(u"c1"_s), std::nullopt, std::nullopt);
        auto mode = makeMode(study, set);
        QCOMPARE(mode->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c1"_s}));
        QCOMPARE(mode->index(), 3);
        // The copy has no rating yet, so it opens on the question, unlike a rated card one goes
        // back to.
        QVERIFY(!mode->isFlipped());
    }

    void regeneratedSetStartsOver()
    {
        test::StudyFixture study;
        ReviewSet set = study.storedSet(3);
        {
            auto mode = makeMode(study, set);
            mode->rate(ReviewRating::again);
        }
        // Only the cards change; the set keeps its id, so the saved round is still found for it.
        // The new cards get other ids below, because ids shared with the old ones would let that
        // round carry on.
        set.cards = test::ReviewStoreFixture::makeSet(u"New"_s, 2).cards;
        set.cards[0].id = u"n1"_s;
        set.cards[1].id = u"n2"_s;
        study.store().upsertSet(set);
        auto mode = makeMode(study, set);
        QCOMPARE(mode->order(), (QStringList{u"n1"_s, u"n2"_s}));
        QCOMPARE(mode->index(), 0);
        // Ratings are tied to positions, and those of the old round would otherwise land on the
        // new cards.
        QVERIFY(mode->rated().isEmpty());
    }

    void deletedAndAddedCards()
    {
        test::StudyFixture study;
        ReviewSet set = study.storedSet(4);
        {
            auto mode = makeMode(study, set);
            // Saves c2 as the current card, which is the one deleted next.
            mode->step(1);
            QCOMPARE(mode->currentCard()->id, u"c2"_s);
        }
        // A restored round passes over the cards deleted since it was saved.
        set.cards.removeAt(1);
        study.store().upsertSet(set);
        auto mode = makeMode(study, set);
        // The deleted c2 keeps its place in the order, so the positions of saved ratings still
        // fit. Only moving, showing and counting pass over it.
        QCOMPARE(mode->order(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));
        // The saved position 1 points at the deleted c2, so the round opens at the next card that
        // exists, c3 at 2.
        QCOMPARE(mode->index(), 2);
        QCOMPARE(mode->currentCard()->id, u"c3"_s);
        // Moving back passes over it too, and the end does not count it.
        mode->step(-1);
        // One step goes from 2 to 0, since position 1 has no card.
        QCOMPARE(mode->index(), 0);
        // Four positions less the deleted one leave c1, c3 and c4.
        QCOMPARE(mode->unratedCount(), 3);
        // The shown card goes while it is shown: the next one that still exists is shown.
        mode->step(1);
        ReviewSet fewer = set;
        // c2 is already gone, so index 1 of this list is c3, the card on show.
        fewer.cards.removeAt(1);
        mode->setSet(fewer);
        QCOMPARE(mode->index(), 3);
        QCOMPARE(mode->currentCard()->id, u"c4"_s);
    }

    void addedCardJoinsAnEmptyRound()
    {
        // Nothing due, then a card added: a new due round shows it.
        test::StudyFixture study;
        ReviewSet set = study.storedSet(1);
        study.postpone(set, u"c1"_s);
        // The only card is not due before next month, so the round starts empty.
        auto mode = makeMode(study, set);
        QVERIFY(mode->order().isEmpty());
        set.cards.append(ReviewCard{u"c2"_s, u"Added"_s, u"b"_s, std::nullopt, std::nullopt, std::nullopt, {}});
        study.store().upsertSet(set);
        // The open mode is told directly, besides the store. Its round is empty, so it may build a
        // new one without disturbing any ratings.
        mode->setSet(set);
        // c1 is still postponed, so only the new card joins.
        QCOMPARE(mode->order(), QStringList{u"c2"_s});
        QVERIFY(mode->card());
    }

    void keysAndEdges()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(2);
        auto mode = makeMode(study, set);
        QVERIFY(!mode->previousButton()->isEnabled());
        QVERIFY(!mode->pressKey(Qt::Key_Left));
        // A text field with focus keeps the keys.
        QLineEdit field;
        // The field is a window of its own, so the focus is really taken away from the mode.
        field.show();
        field.activateWindow();
        field.setFocus();
        // A platform may refuse to activate the window, so the check runs only where the field did
        // get the focus.
        if (QApplication::focusWidget() == &field) {
            QVERIFY(!mode->pressKey(Qt::Key_Right));
            QCOMPARE(mode->index(), 0);
        }
        // The focus has to go before the keys are tried again, or the mode would go on leaving
        // them to the field.
        field.clearFocus();
        field.hide();
        QVERIFY(mode->pressKey(Qt::Key_Right));
        QVERIFY(mode->pressKey(Qt::Key_Right));
        // With two cards, 2 is the end view, reached by the same key as any card.
        QCOMPARE(mode->index(), 2);
        QVERIFY(!mode->nextButton()->isEnabled());
        QVERIFY(!mode->pressKey(Qt::Key_Right));
        QVERIFY(!mode->pressKey(Qt::Key_1));
    }

    // The rows close in on the two conditions for a swipe. A distance of 50 is too short and 51 is
    // enough. The movement must also be clearly sideways: 60 across and 50 down, 1.2 to 1, is
    // refused, while 80 across and 57 up, about 1.4 to 1, counts. Left goes on and right goes
    // back.
    void drags_data()
    {
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<qint64>("index");
        QTest::newRow("50 sideways") << QPointF(-50, 0) << qint64(1);
        QTest::newRow("60 sideways, 50 down") << QPointF(-60, 50) << qint64(1);
        QTest::newRow("51 left") << QPointF(-51, 0) << qint64(2);
        QTest::newRow("80 left, 57 up") << QPointF(-80, -57) << qint64(2);
        QTest::newRow("right goes back") << QPointF(120, 10) << qint64(0);
    }
    void drags()
    {
        QFETCH(QPointF, translation);
        QFETCH(qint64, index);
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(3);
        auto mode = makeMode(study, set);
        // Starts on the middle card, so that a drag has somewhere to go in both directions.
        mode->step(1);
        // The signal is sent by hand, so this tests what the mode makes of a finished drag and not
        // how the card follows the mouse.
        Q_EMIT mode->card()->dragEnded(translation);
        QCOMPARE(mode->index(), index);
    }

    void starringKeepsTheFace()
    {
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(1);
        auto mode = makeMode(study, set);
        mode->flip();
        QVERIFY(mode->isFlipped());
        // face(true) is the answer side, the one being shown, and its star is the one clicked.
        mode->card()->face(true)->starButton()->click();
        QVERIFY(study.store().progressForSet(set.id).cards.value(u"c1"_s).starred);
        // Starring changes the stored progress while the card is on show. Rebuilding the card from
        // that change would turn it back to its question, so both the mode and the card widget are
        // checked.
        QVERIFY(mode->isFlipped());
        QVERIFY(mode->card()->isFlipped());
        QCOMPARE(mode->card()->face(true)->starButton()->symbolName(), u"star.fill"_s);
        // A click on the card turns it back.
        Q_EMIT mode->card()->tapped();
        QVERIFY(!mode->isFlipped());
    }

    // Starring and unstarring bounce the star (a dip, then past its size, then back), inside the button; with
    // reduce motion the mark changes without it.
    void starBouncesWhenItChanges_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void starBouncesWhenItChanges()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // A failed check returns from the test early; the guard still switches the shared setting
        // back for the tests that follow.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(1);
        auto mode = makeMode(study, set);
        StyledButton *star = mode->card()->face(false)->starButton();
        QCOMPARE(star->symbolBounceScale(), 1.0);
        star->click();
        QCOMPARE(star->symbolName(), u"star.fill"_s);
        if (reduceMotion) {
            // The symbol has changed, yet the scale does not move at all.
            QCOMPARE(star->symbolBounceScale(), 1.0);
            return;
        }
        // Into the dip, then past its size, then at rest.
        test::stepAnimations(star, 60);
        QCOMPARE_LT(star->symbolBounceScale(), 1.0);
        // The steps add up: 60, then 220, then 620 since the click.
        test::stepAnimations(star, 160);
        QCOMPARE_GT(star->symbolBounceScale(), 1.0);
        test::stepAnimations(star, 400);
        QCOMPARE(star->symbolBounceScale(), 1.0);
        // The same mark again, as the store repeats it, does not bounce.
        mode->card()->setStarred(true);
        QCOMPARE(star->symbolBounceScale(), 1.0);
        // 60 is where the first bounce was in its dip, so a second one would show here.
        test::stepAnimations(star, 60);
        QCOMPARE(star->symbolBounceScale(), 1.0);
    }

    // Rating the last card bounces the end view's symbol once the view has slid in; a round opened when it is over
    // already, or reduce motion on, shows the symbol standing still.
    void endSymbolBouncesOnArrival_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void endSymbolBouncesOnArrival()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        test::StudyFixture study;
        const ReviewSet set = study.storedSet(1);
        auto mode = makeMode(study, set);
        // The end view slides in only when the mode is shown, and the bounce waits for the slide,
        // so the window has to be up before the card is rated.
        QVERIFY(QTest::qWaitForWindowExposed(mode.get()));
        mode->flip();
        QVERIFY(mode->pressKey(Qt::Key_3));
        QVERIFY(!mode->card());
        // Through the slide, in frames, to the first frame of the bounce.
        for (int frame = 0; frame < 500 && mode->endSymbolScale() == 1.0; ++frame)
            test::stepAnimations(mode.get(), 4);
        // With reduce motion the scale stays at 1.0, so the loop above runs all its 500 frames,
        // 2000 in total, without seeing a bounce.
        if (reduceMotion) {
            QCOMPARE(mode->endSymbolScale(), 1.0);
        } else {
            // The loop stops within a frame of 4 after the bounce begins; 56 more make about 60,
            // the point where the star test also looks for the dip.
            test::stepAnimations(mode.get(), 56);
            QCOMPARE_LT(mode->endSymbolScale(), 1.0);
            test::stepAnimations(mode.get(), 160);
            QCOMPARE_GT(mode->endSymbolScale(), 1.0);
        }
        test::stepAnimations(mode.get(), 400);
        QCOMPARE(mode->endSymbolScale(), 1.0);

        // The set's only card is rated, so this mode opens on its end view and nothing arrives.
        auto again = makeMode(study, set);
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QVERIFY(!again->card());
        // As far in as the dip would be, had a bounce started on opening.
        test::stepAnimations(again.get(), 60);
        QCOMPARE(again->endSymbolScale(), 1.0);
    }

    // The rows fix how the label is put together: the title, then the moment if there is one, else
    // the chapter. Title and chapter are each cut to 28 characters on their own, so a long title
    // does not use up the chapter's room.
    void chipLabel_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<double>>("atMs");
        QTest::addColumn<std::optional<QString>>("chapter");
        QTest::addColumn<QString>("label");
        // A typed empty value, since a bare std::nullopt would not match the column's type.
        const std::optional<QString> none;
        QTest::newRow("65 s") << u"Lecture"_s << std::optional(65000.0) << none << u"Lecture · 01:05"_s;
        // 65999 ms is still 65 full seconds, so it is 01:05 and not rounded up to 01:06.
        QTest::newRow("seconds cut") << u"Lecture"_s << std::optional(65999.0) << none << u"Lecture · 01:05"_s;
        // From an hour on the hours come in front, without a leading zero.
        QTest::newRow("an hour") << u"Lecture"_s << std::optional(3600000.0) << none << u"Lecture · 1:00:00"_s;
        // Zero is a real moment, the start of the recording, and must not be taken for a missing
        // one.
        QTest::newRow("start") << u"Lecture"_s << std::optional(0.0) << none << u"Lecture · 00:00"_s;
        QTest::newRow("moment over chapter") << u"Lecture"_s << std::optional(65000.0) << std::optional(u"Limits"_s)
                                             << u"Lecture · 01:05"_s;
        QTest::newRow("chapter trimmed") << u"Lecture"_s << std::optional<double>() << std::optional(u" Limits\t"_s)
                                         << u"Lecture · Limits"_s;
        // Trimming leaves nothing, so the separator has to go as well.
        QTest::newRow("blank chapter") << u"Lecture"_s << std::optional<double>() << std::optional(u"  "_s)
                                       << u"Lecture"_s;
        QTest::newRow("long title") << QString(40, u'T') << std::optional<double>() << none << QString(28, u'T');
        QTest::newRow("long chapter") << u"L"_s << std::optional<double>() << std::optional(QString(40, u'c'))
                                      << u"L · "_s + QString(28, u'c');
        QTest::newRow("no title") << QString() << std::optional<double>() << none << u"Recording"_s;
    }
    void chipLabel()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<double>, atMs);
        QFETCH(std::optional<QString>, chapter);
        QFETCH(QString, label);
        AppLanguage::applyLive(AppLanguage::en);
        const ReviewCard card = sourcedCard(atMs, chapter);
        QHash<QString, QString> titles;
        // For an empty title no entry is made, so that row tests a recording the titles do not
        // know.
        if (!title.isEmpty())
            titles.insert(card.source->recordingID, title);
        QCOMPARE(ReviewSourceChip::label(titles, *card.source, chapter), label);
    }

    void chipOpensTheRecording_data()
    {
        QTest::addColumn<std::optional<double>>("atMs");
        QTest::addColumn<std::optional<QString>>("chapter");
        QTest::addColumn<QStringList>("queries");
        // A known moment makes the search for the chapter unnecessary, so no query may follow.
        QTest::newRow("moment and chapter") << std::optional(65000.0) << std::optional(u"Limits"_s) << QStringList();
        QTest::newRow("chapter") << std::optional<double>() << std::optional(u" Limits "_s) << QStringList{u"Limits"_s};
    }
    void chipOpensTheRecording()
    {
        QFETCH(std::optional<double>, atMs);
        QFETCH(std::optional<QString>, chapter);
        QFETCH(QStringList, queries);
        test::StudyFixture study;
        const ReviewCard card = sourcedCard(atMs, chapter);
        study.ui.setTitles({{card.source->recordingID, u"Lecture"_s}});
        ReviewSourceChip chip(&study.ui, *card.source, card.chapter, false);
        // Only the first ten characters are compared, the title and the separator, because the
        // rest differs between the rows.
        QCOMPARE(chip.text().left(10), u"Lecture · "_s);
        chip.click();
        // The delays run on the fixture's manual clock, so they are walked one after the other:
        // first the recording opens, and only after the second delay may the search be set.
        study.advance(ReviewUI::kOpenSourceDelayMs);
        QCOMPARE(study.router.recordings.size(), 1);
        QVERIFY(study.router.queries.isEmpty());
        study.advance(ReviewUI::kSourceSearchDelayMs);
        // The chapter is searched for without its surrounding blanks, and exactly once.
        QCOMPARE(study.router.queries, queries);
    }

    void faces_data()
    {
        QTest::addColumn<std::optional<QString>>("chapter");
        QTest::addColumn<bool>("sourced");
        QTest::addColumn<bool>("fromQuiz");
        QTest::newRow("bare") << std::optional<QString>() << false << false;
        // The chapter is present but empty, which is not the same value as the missing one in the
        // row above; both leave the label out.
        QTest::newRow("empty chapter, missed") << std::optional(QString()) << false << true;
        QTest::newRow("blank chapter, sourced") << std::optional(u"  "_s) << true << false;
    }
    void faces()
    {
        QFETCH(std::optional<QString>, chapter);
        QFETCH(bool, sourced);
        QFETCH(bool, fromQuiz);
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        ReviewCard card = sourcedCard(std::nullopt, chapter);
        // sourcedCard() fills the source in, so rows without one take it out again.
        if (!sourced)
            card.source.reset();
        card.fromQuiz = fromQuiz ? std::optional(true) : std::nullopt;
        card.front = u"<b>not bold</b>"_s;
        FlipCard flipCard(&study.ui, card, card.front, card.back, false, false);
        // Both sides carry the same surroundings and differ only in the side's name and the text.
        for (const bool back : {false, true}) {
            const FlipCardFace *face = flipCard.face(back);
            QCOMPARE(face->sideLabel()->text(), back ? u"Answer"_s : u"Question"_s);
            // Only an empty or missing chapter is left out; blanks are shown as stored.
            QCOMPARE(face->chapterLabel() != nullptr, chapter && !chapter->isEmpty());
            if (face->chapterLabel())
                QCOMPARE(face->chapterLabel()->text(), u"· "_s + *chapter);
            QCOMPARE(face->sourceChip() != nullptr, sourced);
            QCOMPARE(face->missedBadge() != nullptr, fromQuiz);
            if (fromQuiz)
                QCOMPARE(face->missedBadge()->text(), u"Missed"_s);
            QCOMPARE(face->textLabel()->textFormat(), Qt::PlainText);
        }
        // text() returns the string as it was set in either format; it is the plain-text format
        // checked above that has the tags drawn as characters.
        QCOMPARE(flipCard.face(false)->textLabel()->text(), u"<b>not bold</b>"_s);
    }

    // The height is not a fixed share of the viewport: 120 of 300 is 40 %, 275 of 500 is 55 % and
    // 380 of 800 is 47.5 %, so one row alone would not pin the rule down.
    void pageTextHeight_data()
    {
        QTest::addColumn<int>("viewport");
        QTest::addColumn<int>("minimum");
        QTest::newRow("300") << 300 << 120;
        QTest::newRow("500") << 500 << 275;
        QTest::newRow("800") << 800 << 380;
    }
    void pageTextHeight()
    {
        QFETCH(int, viewport);
        QFETCH(int, minimum);
        QCOMPARE(FlipCard::pageTextHeight(viewport), minimum);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        test::StudyFixture study;
        ReviewSet set = study.storedSet(3);
        set.cards[0].front = u"What limits the rate of an enzyme-catalysed reaction?"_s;
        set.cards[0].back = u"The amount of enzyme, once the substrate saturates it."_s;
        set.cards[0].chapter = u"Enzyme kinetics"_s;
        set.cards[0].source = ReviewSource{u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, 65000.0};
        set.cards[0].fromQuiz = true;
        // The card was edited after storedSet() had saved it, and makeMode() reads the set from
        // the store, so it has to be saved again first.
        study.store().upsertSet(set);
        study.ui.setTitles({{set.cards[0].source->recordingID, u"Biology 101"_s}});
        // Left unshown, so that each change of card is complete at once and no picture catches a
        // slide.
        auto mode = makeMode(study, set, false);
        test::saveWidgetPng(mode.get(), u"review-cards-question-"_s + look.suffix());
        // 0.35 is before the middle of the turn and 0.7 after it, so the two pictures show one
        // face each.
        mode->card()->showTurn(0.35);
        test::saveWidgetPng(mode->card(), u"review-cards-turn-question-"_s + look.suffix());
        mode->card()->showTurn(0.7);
        test::saveWidgetPng(mode->card(), u"review-cards-turn-answer-"_s + look.suffix());
        mode->card()->setFlipped(true, false);
        test::saveWidgetPng(mode.get(), u"review-cards-answer-"_s + look.suffix());
        mode->rate(ReviewRating::good);
        // After the rating two steps pass over c2 and c3 to the end, which therefore offers the
        // unrated cards.
        mode->step(1);
        mode->step(1);
        test::saveWidgetPng(mode.get(), u"review-cards-end-unrated-"_s + look.suffix());
        mode->endButton()->click();
        // The button has gone back to c2, so two ratings finish the round and bring up the other
        // end view.
        mode->rate(ReviewRating::good);
        mode->rate(ReviewRating::good);
        test::saveWidgetPng(mode.get(), u"review-cards-end-done-"_s + look.suffix());
    }
};

PELKO_TEST(ReviewCardsTest)

} // namespace pelko

#include "tst_review_cards.moc"
