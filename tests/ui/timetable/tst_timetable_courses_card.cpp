// The today's-classes card on a real store, a real import centre and the manual clock: the deck of three days,
// its moves and clicks, the class rows and day contents, the header and the no-timetable state.
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "onboarding/first_visit_tips.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/timetable/class_row.h"
#include "ui/timetable/timetable_card_header.h"
#include "ui/timetable/timetable_day_card.h"
#include "timetable_card_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;
using namespace pelko::timetable_card_test;
using Kind = TimetableImportCenter::Kind;

namespace tst_timetable_courses_card_detail {

// The accessibility element of `target`, found by walking the tree down from `root`'s.
QAccessibleInterface *accessibleOf(QWidget *root, QObject *target)
{
    // The walk is breadth first: each element is taken from the front of the list and its children
    // go to the back. It ends at the first match, or with nullptr once nothing is left to visit.
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(root)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *element = pending.takeFirst();
        // Both the query for the root and child() can give null, so a null entry is skipped here
        // instead of being tested at each place that appends one.
        if (!element)
            continue;
        // Elements are matched by the QObject they stand for, so a target counts as found only if
        // a chain of child() calls leads to it from the root.
        if (element->object() == target)
            return element;
        for (int i = 0; i < element->childCount(); ++i)
            pending.append(element->child(i));
    }
    return nullptr;
}

// Wednesday: two overlapping classes; Thursday: one at 09:05.
inline Timetable weekTimetable()
{
    // Times are minutes after midnight: 600 to 690 is 10:00 to 11:30, 615 to 660 is 10:15 to
    // 11:00, and 545 is 09:05. Tests pick courses and rows by index, Calculus at 0 and Physics at
    // 1, so a change of order or times here breaks their expectations. The markup in the second
    // title has to come through as plain characters, for instance in the row's accessible name.
    return term({course(u"Calculus MATH 2010"_s, 3, 600, 690, u"Hall A"_s, u"Dr. Lee"_s),
                 course(u"Physics <b>Lab</b>"_s, 3, 615, 660, u"Room 1"_s),
                 course(u"Chemistry"_s, 4, 545, 600)});
}

// The dates are sorted so that a comparison checks which days the deck holds and does not depend
// on the order in which dayCards() lists them.
inline QList<Date> cardDates(const TimetableCoursesCard &card)
{
    QList<Date> dates;
    for (const TimetableDayCard *dayCard : card.dayCards())
        dates.append(dayCard->date());
    std::sort(dates.begin(), dates.end());
    return dates;
}

// The offset is counted in days from the day the deck shows: 0 is the front card, 1 the next day,
// -1 the day before. The result is null when no card has that offset, and most callers use it
// unchecked, so they must ask only for a day the deck holds.
inline TimetableDayCard *cardAt(const TimetableCoursesCard &card, int offset)
{
    for (TimetableDayCard *dayCard : card.dayCards()) {
        if (card.dayOffset(dayCard->date()) == offset)
            return dayCard;
    }
    return nullptr;
}

} // namespace tst_timetable_courses_card_detail

// Covers the deck itself: where each slot lies, when cards are made and replaced, and how the day
// moves through dates, steps, clicks and swipes. Where a test needs a class under way or a rising
// card to expire, it advances the manual clock and does not wait.
class TimetableDeckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A peek of 0 is a deck too narrow for the next day's summary: that card waits hidden behind the front one.
    void slotFollowsTheWidth_data()
    {
        // At 420 px and up the inset is 16 and the peek 0.24 of the width, at most 170; below that
        // they are 12 and 0.22. With a peek, the front takes what is left after the inset, the
        // peek and a gap of 8: 600 - 16 - 144 - 8 = 432. Without one it has the inset on both
        // sides: 300 - 24 = 276. At 409 px, 0.22 gives 89.98, too little to peek, while 410 px
        // gives 90.2, which is enough.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<qreal>("peek");
        QTest::addColumn<qreal>("front");
        QTest::newRow("600") << 600.0 << 16.0 << 144.0 << 432.0;
        QTest::newRow("419") << 419.0 << 12.0 << 92.18 << 306.82;
        QTest::newRow("420") << 420.0 << 16.0 << 100.8 << 295.2;
        QTest::newRow("800 caps the peek") << 800.0 << 16.0 << 170.0 << 606.0;
        QTest::newRow("409: short of the peek's least") << 409.0 << 12.0 << 0.0 << 385.0;
        QTest::newRow("410: the peek's least") << 410.0 << 12.0 << 90.2 << 299.8;
        QTest::newRow("300: too narrow to peek") << 300.0 << 12.0 << 0.0 << 276.0;
        QTest::newRow("150 keeps a front of 120") << 150.0 << 12.0 << 0.0 << 126.0;
    }
    void slotFollowsTheWidth()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, inset);
        QFETCH(qreal, peek);
        QFETCH(qreal, front);
        const DeckSlot front0 = TimetableCoursesCard::slot(0, width);
        // The slot's own width is put into the expected value, so this line checks x, scale,
        // opacity and z exactly. The width is left to the fuzzy comparison below, because products
        // such as 0.22 * 419 are not exact in floating point.
        QCOMPARE(front0, (DeckSlot{inset, front0.width, 1, 1, 10}));
        QVERIFY2(qFuzzyCompare(front0.width, front), qPrintable(QString::number(front0.width)));
        const DeckSlot next = TimetableCoursesCard::slot(1, width);
        QCOMPARE(next.z, 9.0);
        if (peek > 0) {
            QVERIFY(qFuzzyCompare(next.width, peek));
            // The peeking card ends flush with the deck's right edge: at 600 px it starts at 600 -
            // 144 = 456.
            QVERIFY(qFuzzyCompare(next.x, width - peek));
            QCOMPARE(next.opacity, 1.0);
            // Cards further ahead lie deeper in the edge, with 0.6 of the peek as their distance
            // from it: at 600 px, 600 - 86.4 = 513.6.
            QVERIFY(qFuzzyCompare(TimetableCoursesCard::slot(5, width).x, width - 0.6 * peek));
        } else {
            // With no peek the next card has the front's place and width, but is scaled to 0.94,
            // fully transparent and one z level lower. A card five days ahead starts at the same
            // x.
            QCOMPARE(next, (DeckSlot{inset, front, 0.94, 0, 9}));
            QCOMPARE(TimetableCoursesCard::slot(5, width).x, inset);
        }
        // Past days shift left of the inset, by 14 two days back and by just 18 seven days back.
        // With an inset of 16 that puts them at 2 and -2.
        QCOMPARE(TimetableCoursesCard::slot(-1, width).scale, 0.95);
        QCOMPARE(TimetableCoursesCard::slot(-2, width).x, inset - 14);
        QCOMPARE(TimetableCoursesCard::slot(-7, width).x, inset - 18);
        QCOMPARE(TimetableCoursesCard::slot(5, width).opacity, 0.0);
    }

    void cardsComeOneTurnAfterTheDeckHasASize()
    {
        // Window and card are built by hand here, so that the card can be looked at between show()
        // and the first turn of the event loop. The other tests go through f.show().
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        f.window = std::make_unique<QWidget>();
        f.card = std::make_unique<TimetableCoursesCard>(f.state, f.clock->now(),
                                                        TimetableCardSources{f.store.get(), f.imports.get()},
                                                        f.window.get());
        // The card has its size before the window is shown, so the one thing still missing at the
        // first checks is a turn of the event loop.
        f.card->setGeometry(0, 0, 600, 380);
        f.window->resize(600, 380);
        f.window->show();
        QVERIFY(!f.card->cardsReady());
        QVERIFY(f.card->dayCards().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(f.card->cardsReady());
        // The deck holds the day shown and one day on either side of it.
        QCOMPARE(tst_timetable_courses_card_detail::cardDates(*f.card),
                 (QList<Date>{at(2026, 9, 8), at(2026, 9, 9), at(2026, 9, 10)}));
        // Placed at rest, without a motion: the front card at its inset, the next day peeking at the edge.
        const QSize deck = f.card->deckSize();
        TimetableDayCard *front = tst_timetable_courses_card_detail::cardAt(*f.card, 0);
        TimetableDayCard *next = tst_timetable_courses_card_detail::cardAt(*f.card, 1);
        const DeckSlot frontSlot = TimetableCoursesCard::slot(0, deck.width());
        // The slot is in fractions of a pixel and a widget's geometry is whole pixels, so the
        // expected rectangle is rounded with toRect().
        QCOMPARE(front->geometry(), QRectF(frontSlot.x, 0, frontSlot.width, deck.height()).toRect());
        // QRect::right() is the last column inside the rectangle, one less than left plus width,
        // hence the + 1.
        QCOMPARE(next->geometry().right() + 1, deck.width());
        // One card type serves both places: the peeking card shows its summary and the front card
        // its class list. dayList() is tested for null before it is used.
        QVERIFY(next->peekSummary()->isVisible());
        QVERIFY(front->dayList() && front->dayList()->isVisible());
    }

    void followsTheCallersDay()
    {
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        const QList<TimetableDayCard *> before = card.dayCards();
        // A later hour of the same day changes nothing: the very same card objects stay, and day()
        // still equals the plain date without the 18:45.
        card.setDate(at(2026, 9, 9, 18, 45));
        QCOMPARE(card.dayCards(), before);
        QCOMPARE(card.day(), at(2026, 9, 9));

        // A week ahead, the new days 15 to 17 share none with the old 8 to 10, so no card can be
        // carried over.
        card.setDate(at(2026, 9, 16, 8, 0));
        QCOMPARE(card.day(), at(2026, 9, 16));
        QVERIFY(card.forward());
        QCOMPARE(tst_timetable_courses_card_detail::cardDates(card),
                 (QList<Date>{at(2026, 9, 15), at(2026, 9, 16), at(2026, 9, 17)}));
        // The old pointers are only compared, not dereferenced, because their cards may be gone by
        // now.
        for (TimetableDayCard *old : before)
            QVERIFY(!card.dayCards().contains(old));
    }

    void movesBackKeepTheLatestRisingDay()
    {
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        // A step back marks the day it lands on as rising, and the mark runs out by the clock. The
        // second step comes 100 ms after the first, so both marks would be running at once if the
        // first were not replaced.
        card.step(-1);
        QCOMPARE(card.rising(), std::optional<Date>(at(2026, 9, 8)));
        f.clock->advance(Milliseconds(100));
        card.step(-1);
        QCOMPARE(card.day(), at(2026, 9, 7));
        QVERIFY(!card.forward());
        f.clock->advance(Milliseconds(250));
        // This is 250 ms after the second step and 350 ms after the first. The mark is gone 350 ms
        // after a step, as the next check shows, so the first step's time is over here and its end
        // must not clear the second step's mark.
        QCOMPARE(card.rising(), std::optional<Date>(at(2026, 9, 7)));
        f.clock->advance(Milliseconds(100));
        QCOMPARE(card.rising(), std::nullopt);
        // A step forward sets no rising day; just the moves back do.
        card.step(1);
        QVERIFY(card.forward());
        QCOMPARE(card.rising(), std::nullopt);
    }

    void daysStayWholeAcrossAClockChange()
    {
        // In Berlin the clocks go back on 25 October 2026, which makes that day 25 hours long. The
        // zone is given to the fixture so that the result does not depend on the machine's own.
        Fixture f(2026, 10, 24, 12, 0, u"Europe/Berlin"_s);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        card.step(1);
        QCOMPARE(card.day(), at(2026, 10, 25));
        card.step(1);
        QCOMPARE(card.day(), at(2026, 10, 26));
        // Adding 24 hours to midnight on the 25th would give 23:00 on the same day. A step
        // therefore has to count calendar days, and the two midnights lie 25 * 3600 seconds apart.
        QCOMPARE(card.day().timeIntervalSince(at(2026, 10, 25)), 25 * 3600.0);
        QCOMPARE(tst_timetable_courses_card_detail::cardDates(card),
                 (QList<Date>{at(2026, 10, 25), at(2026, 10, 26), at(2026, 10, 27)}));
        // Back over the long day in a single step of two, which must land on the 24th again.
        card.step(-2);
        QCOMPARE(card.day(), at(2026, 10, 24));
    }

    void clicksAndSwipesMoveTheDeck()
    {
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableDayCard *front = tst_timetable_courses_card_detail::cardAt(card, 0);
        // A click 6 px above the bottom edge of the front card must neither move the deck nor open
        // the editor, which would show as a draft in the state.
        QTest::mouseClick(front, Qt::LeftButton, {}, QPoint(front->width() / 2, front->height() - 6));
        QCOMPARE(card.day(), at(2026, 9, 9));
        QCOMPARE(f.state.draft(), std::nullopt);

        TimetableDayCard *peek = tst_timetable_courses_card_detail::cardAt(card, 1);
        // The point is near the peeking card's right edge, the part of it that is in view beside
        // the front card. A click there brings that day to the front.
        QTest::mouseClick(peek, Qt::LeftButton, {}, QPoint(peek->width() - 10, peek->height() / 2));
        QCOMPARE(card.day(), at(2026, 9, 10));

        QCOMPARE(card.previousButton()->accessibleName(), u"Previous Day"_s);
        QCOMPARE(card.nextButton()->accessibleName(), u"Next Day"_s);
        // Two clicks in a row, with no time passing between them, count as two steps: from the
        // 10th to the 8th. A move still in motion does not swallow the next click.
        QTest::mouseClick(card.previousButton(), Qt::LeftButton);
        QTest::mouseClick(card.previousButton(), Qt::LeftButton);
        QCOMPARE(card.day(), at(2026, 9, 8));
        QTest::mouseClick(card.nextButton(), Qt::LeftButton);
        QCOMPARE(card.day(), at(2026, 9, 9));

        // The visible card registers one swipe target under its swipeID(). The target's frame is
        // the deck area in window coordinates, so it has to be mapped from the deck before
        // comparing.
        QCOMPARE(f.targets.size(), 1);
        const Fixture::Target target = f.targets.value(card.swipeID());
        const QWidget *deck = card.deckArea();
        QCOMPARE(target.frame, QRectF(QPointF(deck->mapTo(f.window.get(), QPoint(0, 0))), QSizeF(deck->size())));
        // The argument true goes back a day and false goes forward. Calling the target directly
        // leaves lastSwipe() at the distant past.
        target.swipe(true);
        QCOMPARE(card.day(), at(2026, 9, 8));
        target.swipe(false);
        QCOMPARE(card.day(), at(2026, 9, 9));
        QCOMPARE(card.lastSwipe(), Date::distantPast());

        // Hiding the card takes its target out again, so that a swipe in the window cannot move a
        // deck nobody sees.
        card.hide();
        QVERIFY(f.targets.isEmpty());
    }

    void withoutATimetableThereIsNoDeck()
    {
        Fixture f(2026, 9, 9, 10, 30);
        TimetableCoursesCard &card = f.show(f.clock->now());
        // With nothing in the store the other page is shown, and the deck is not just hidden: it
        // has no cards and no swipe target.
        QVERIFY(card.noTimetableContents()->isVisible());
        QVERIFY(!card.deckArea()->isVisible());
        QVERIFY(f.targets.isEmpty());
        QVERIFY(!card.cardsReady());
        QVERIFY(card.dayCards().isEmpty());

        // The save makes the deck appear in a card already on screen. Cards come a turn after the
        // deck has a size, so two turns of the event loop go by before they are counted.
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!card.noTimetableContents()->isVisible());
        QCOMPARE(card.dayCards().size(), 3);
        QVERIFY(f.targets.contains(card.swipeID()));

        // Deleting works the other way at once: page, swipe target and cards are checked without a
        // turn of the event loop in between.
        f.store->deleteTimetable();
        QVERIFY(card.noTimetableContents()->isVisible());
        QVERIFY(f.targets.isEmpty());
        QVERIFY(card.dayCards().isEmpty());
    }

    // Beside the events page's month calendar in the smallest window the card has 274 px: whichever page it shows,
    // it asks for no more (a wider least width pushed the page past the window's edge, cut off), and today's title
    // stays whole, shrunk at most to 0.7 of its size.
    void fitsTheEventsPageRowInTheSmallestWindow()
    {
        constexpr int kRoom = 274;
        Fixture f(2026, 9, 9, 10, 30);
        TimetableCoursesCard &card = f.show(f.clock->now(), QSize(kRoom, 330));
        // First the no-timetable page, then the deck: the two have different contents, and each
        // must fit on its own.
        QVERIFY2(card.minimumSizeHint().width() <= kRoom, qPrintable(QString::number(card.minimumSizeHint().width())));
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        QCoreApplication::processEvents();
        // Animations are run to their end so that the header is measured at rest and not halfway
        // through a change.
        test::stepAnimations(card.header(), 3000);
        QVERIFY(card.header()->isVisible() && !card.header()->backToToday()->isVisible());
        QVERIFY2(card.minimumSizeHint().width() <= kRoom, qPrintable(QString::number(card.minimumSizeHint().width())));
        const FittedText *title = card.header()->titleLabel();
        // The header's new least width reaches the card's layout a turn of the event loop later.
        QCoreApplication::processEvents();
        const FittedText::Fit fit = title->fit(title->width());
        // fit() tells how the text would be laid out in the given width, so the title's present
        // width is passed in. Cut text fails, and so does a scale under 0.7.
        QVERIFY2(!fit.truncated && fit.scale >= 0.7, qPrintable(u"%1 at %2"_s.arg(fit.lines.join(u' ')).arg(fit.scale)));
        // The clock beside it is whole or gone, and no day's card is narrower than what it shows needs.
        const FittedText *clock = card.header()->clockLabel();
        // A clock that is hidden passes, since giving up the clock is the allowed way to make
        // room; a visible clock with cut text does not.
        QVERIFY2(clock->isHidden() || !clock->fit(clock->width()).truncated, qPrintable(clock->text()));
        // Shown whole in a wide card, the clock does not hold the card wide when the window narrows again.
        card.resize(600, 330);
        QCoreApplication::processEvents();
        QVERIFY(card.header()->clockLabel()->isVisible());
        card.resize(kRoom, 330);
        QCoreApplication::processEvents();
        QVERIFY2(card.minimumSizeHint().width() <= kRoom, qPrintable(QString::number(card.minimumSizeHint().width())));
        QVERIFY2(clock->isHidden() || !clock->fit(clock->width()).truncated, qPrintable(clock->text()));
        // The cards are brought to rest first, because their widths are compared with what their
        // contents need. Cards that are not visible do not count.
        test::stepAnimations(&card, 3000);
        for (const TimetableDayCard *day : card.dayCards()) {
            QVERIFY2(!day->isVisible() || day->width() >= day->minimumSizeHint().width(),
                     qPrintable(u"%1 px of %2"_s.arg(day->width()).arg(day->minimumSizeHint().width())));
        }
        // Another day: its date and the way back to today.
        card.step(3);
        // Three days on, the header shows a longer set of things, a date and the button back. The
        // button is let fade in fully before the width is checked again.
        test::stepAnimations(card.header(), 3000);
        QVERIFY(card.header()->backToToday()->isVisible());
        QVERIFY2(card.minimumSizeHint().width() <= kRoom, qPrintable(QString::number(card.minimumSizeHint().width())));
        // Back to the no-timetable page, this time after a deck has been shown, so nothing the
        // deck asked for may linger in the least width.
        f.store->deleteTimetable();
        QVERIFY2(card.minimumSizeHint().width() <= kRoom, qPrintable(QString::number(card.minimumSizeHint().width())));
    }

    void timetablesFromElsewhereNeverBreakTheDeck()
    {
        Fixture f(2026, 9, 9, 10, 30);
        // Two of these fall on Wednesday: one that ends before it starts (11:40 to 10:40) and one
        // past midnight (25:00 to 26:00). Weekdays 9 and 0 belong to no day of the week. The front
        // list must therefore have exactly two rows.
        Timetable odd = term({course(u"Backwards"_s, 3, 700, 640), course(u"Late"_s, 3, 1500, 1560),
                              course(u"Nowhere"_s, 9, 600, 660), course(u"Negative"_s, 0, 600, 660)});
        f.store->save(odd);
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableDayList *list = tst_timetable_courses_card_detail::cardAt(card, 0)->dayList();
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 2);
        // At 10:30, minute 630, neither odd class counts as under way.
        QCOMPARE(list->currentClass(), std::nullopt);
        QCOMPARE(classTimeText(list->rows().at(1)->course().start), u"25:00"_s);
        // Seven steps bring each weekday to the front once and end on a Wednesday again, so every
        // day's contents are built from the odd timetable. The deck must still hold three cards.
        for (int days = 1; days <= 7; ++days)
            card.step(1);
        QCOMPARE(card.dayCards().size(), 3);
    }
};

// Covers what a day shows: row texts, colours, chips, the reasons for an empty day, the class
// under way, and how a row opens the editor by mouse or through accessibility.
class TimetableDayContentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowTexts_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("details");
        // The separator appears just between two texts that are both there. With one alone there
        // is no stray dot, and with neither the row has no details line.
        QTest::newRow("both") << u"Hall A"_s << u"Dr. Lee"_s << u"Hall A · Dr. Lee"_s;
        QTest::newRow("location alone") << u"Hall A"_s << QString() << u"Hall A"_s;
        QTest::newRow("teacher alone") << QString() << u"Dr. Lee"_s << u"Dr. Lee"_s;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void rowTexts()
    {
        QFETCH(QString, location);
        QFETCH(QString, teacher);
        QFETCH(QString, details);
        ClassRow row(course(u"Art"_s, 1, 480, 545, location, teacher));
        QCOMPARE(classDetailsText(row.course()), details);
        QCOMPARE(row.hasDetailsLine(), !details.isEmpty());
        // Hours and minutes are both padded to two digits: 480 is 08:00, and 545 = 9 * 60 + 5 is
        // 09:05.
        QCOMPARE(classTimeText(row.course().start) + u' ' + classTimeText(row.course().end), u"08:00 09:05"_s);
    }

    void timesAndColours()
    {
        QCOMPARE(classTimeText(600), u"10:00"_s);
        QCOMPARE(classTimeText(545), u"09:05"_s);
        // Hours are not wrapped at midnight: 1500 minutes is 25:00, not 01:00.
        QCOMPARE(classTimeText(1500), u"25:00"_s);
        // The two titles have just the course code in common, and even that is written differently
        // in case and separator. Both must still get one colour, so that a lecture and its
        // tutorial look related.
        QCOMPARE(classColor(course(u"MATH 2010 Lecture"_s, 1, 0, 1)), classColor(course(u"math-2010 tutorial"_s, 2, 0, 1)));
        TimetableCourse chosen = course(u"MATH 2010"_s, 1, 0, 1);
        // A color number set on the course is honoured: 9 must give exactly this colour.
        chosen.color = 9;
        QCOMPARE(classColor(chosen), QColor::fromRgbF(0.96f, 0.55f, 0.2f));
    }

    void chipTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chip");
        // A title is cut down to its course code only when it has more than 16 characters and
        // contains a code. "Algebra MATH 2010" has 17 and becomes the code; one letter less and it
        // stays whole. A long title without a code stays whole too.
        QTest::newRow("17 with a code") << u"Algebra MATH 2010"_s << u"MATH 2010"_s;
        QTest::newRow("16 with a code") << u"Algebr MATH 2010"_s << u"Algebr MATH 2010"_s;
        QTest::newRow("long without a code") << u"Introduction to Modern Philosophy"_s
                                             << u"Introduction to Modern Philosophy"_s;
    }
    void chipTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, chip);
        QCOMPARE(timetableChipTitle(title), chip);
    }

    void peekSummaryShowsSevenChips()
    {
        // There is no fixture here to set a time zone, so the test sets its own, before
        // Calendar::current() and at() are called.
        test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        QList<TimetableCourse> courses;
        // The first class starts at 545, or 09:05, and the others at 600 + index, so the second
        // chip's time is 10:01. Nine classes leave two over after seven chips.
        for (int index = 0; index < 9; ++index)
            courses.append(course(u"Class %1"_s.arg(index), 4, index == 0 ? 545 : 600 + index, 700));
        const Calendar calendar = Calendar::current();
        TimetablePeekSummary nine(at(2026, 9, 10), courses, calendar);
        QCOMPARE(nine.chipTitles().size(), 7);
        QCOMPARE(nine.chipTimes().first(), u"09:05"_s);
        QCOMPARE(nine.chipTimes().at(1), u"10:01"_s);
        QCOMPARE(nine.moreText(), u"+2"_s);
        // Exactly seven is the edge: all of them are shown, and the text for the rest is empty
        // instead of "+0".
        TimetablePeekSummary seven(at(2026, 9, 10), courses.mid(0, 7), calendar);
        QCOMPARE(seven.chipTitles().size(), 7);
        QCOMPARE(seven.moreText(), QString());
    }

    void emptyDaysSayWhy_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        // The term's last day still counts as inside: 31 December says there are no classes, and 1
        // January is the first day to say that the term has ended.
        QTest::newRow("Monday before") << QDate(2026, 8, 31) << u"Term hasn’t started"_s;
        QTest::newRow("Saturday inside") << QDate(2026, 9, 5) << u"No classes this day"_s;
        QTest::newRow("last day") << QDate(2026, 12, 31) << u"No classes this day"_s;
        QTest::newRow("day after") << QDate(2027, 1, 1) << u"Term has ended"_s;
    }
    void emptyDaysSayWhy()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        // The clock is set to noon of the tested day, which makes that day the front card.
        Fixture f(day.year(), day.month(), day.day(), 12, 0);
        f.store->save(term({}));
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableDayCard *front = tst_timetable_courses_card_detail::cardAt(card, 0);
        QVERIFY(front->emptyLabel());
        QCOMPARE(front->emptyLabel()->text(), text);
        QCOMPARE(front->emptyLabel()->textFormat(), Qt::PlainText);
    }

    void theClassUnderWayFollowsTheClock()
    {
        Fixture f(2026, 9, 9, 10, 30);
        const Timetable timetable = tst_timetable_courses_card_detail::weekTimetable();
        f.store->save(timetable);
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableDayList *list = tst_timetable_courses_card_detail::cardAt(card, 0)->dayList();
        // At 10:30, minute 630, both Calculus (600 to 690) and Physics (615 to 660) are running.
        // Only one class is named, the one that began earlier, and only its row is marked.
        QCOMPARE(list->currentClass(), std::optional<QUuid>(timetable.courses.at(0).id));
        QVERIFY(list->rows().at(0)->now());
        QVERIFY(!list->rows().at(1)->now());
        QCOMPARE(tst_timetable_courses_card_detail::cardAt(card, 1)->dayList()->currentClass(), std::nullopt);

        // At 11:29 Calculus is still on, and at 11:30 it is over: the end minute no longer belongs
        // to the class. The list follows the clock by itself, without a new date from the caller.
        f.clock->advance(std::chrono::minutes(59));
        QCOMPARE(list->currentClass(), std::optional<QUuid>(timetable.courses.at(0).id));
        f.clock->advance(std::chrono::minutes(1));
        QCOMPARE(list->currentClass(), std::nullopt);
        QVERIFY(!list->rows().at(0)->now());

        // Past midnight the header names the new day's clock; the deck stays on the day it showed.
        f.clock->advance(std::chrono::hours(13));
        QCOMPARE(card.day(), at(2026, 9, 9));
        QVERIFY(card.header()->backToToday()->isVisible());
    }

    void theFrontListOfTodayCentresTheClassUnderWay()
    {
        Fixture f(2026, 9, 9, 14, 30);
        QList<TimetableCourse> courses;
        // The classes fill 08:00 to 16:00 hour by hour. At 14:30 the one under way is index 6,
        // from 480 + 6 * 60 = 840 (14:00) to 900 (15:00), far enough down that the list has to
        // scroll.
        for (int index = 0; index < 8; ++index)
            courses.append(course(u"Block %1"_s.arg(index), 3, 480 + index * 60, 540 + index * 60));
        f.store->save(term(courses));
        TimetableCoursesCard &today = f.show(f.clock->now());
        QCoreApplication::processEvents();
        TimetableDayList *front = tst_timetable_courses_card_detail::cardAt(today, 0)->dayList();
        QCOMPARE(front->currentClass(), std::optional<QUuid>(courses.at(6).id));
        // value_or(0) makes a missing target fail here as well as a target at the very top.
        QVERIFY(front->scrollTarget().value_or(0) > 0);

        // Today on the peeking card: no scroll, and becoming the front card alone starts none.
        TimetableCoursesCard &yesterday = f.show(at(2026, 9, 8, 9, 0));
        QCoreApplication::processEvents();
        TimetableDayList *peek = tst_timetable_courses_card_detail::cardAt(yesterday, 1)->dayList();
        QCOMPARE(peek->currentClass(), std::optional<QUuid>(courses.at(6).id));
        // The list pointer is used again after the step, so this relies on the card for the 9th
        // being kept when it moves to the front. Its class is under way, yet the move must leave
        // it without a scroll target.
        yesterday.step(1);
        QCoreApplication::processEvents();
        QCOMPARE(peek->scrollTarget(), std::nullopt);
    }

    void clickingAClassOpensTheEditorThere()
    {
        Fixture f(2026, 9, 9, 8, 0);
        const Timetable timetable = tst_timetable_courses_card_detail::weekTimetable();
        f.store->save(timetable);
        TimetableCoursesCard &card = f.show(f.clock->now());
        // Row 1 is Physics. At 08:00 no class is under way, so the focus can come from the clicked
        // row alone.
        ClassRow *row = tst_timetable_courses_card_detail::cardAt(card, 0)->dayList()->rows().at(1);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(f.state.focus(), std::optional<QUuid>(timetable.courses.at(1).id));
        // The draft starts out equal to the stored timetable; the click picks a place in it and
        // changes nothing.
        QCOMPARE(f.state.draft(), std::optional<Timetable>(*f.store->timetable()));
    }

    // Reached from the window's accessibility tree, a class row is a button named by what it shows (the class
    // under way says so), and pressing it opens the editor at that class as a click does.
    void classRowsAreAccessibleButtons()
    {
        namespace d = tst_timetable_courses_card_detail;
        // Calculus (10:00 to 11:30) is under way; Physics follows.
        Fixture f(2026, 9, 9, 10, 20);
        const Timetable timetable = d::weekTimetable();
        f.store->save(timetable);
        TimetableCoursesCard &card = f.show(f.clock->now());
        const QList<ClassRow *> rows = d::cardAt(card, 0)->dayList()->rows();
        QVERIFY(rows.size() >= 2);
        // The search starts at the window and not at the row, so it also proves that a screen
        // reader can get from the window down to the row.
        QAccessibleInterface *now = d::accessibleOf(card.window(), rows.at(0));
        QAccessibleInterface *later = d::accessibleOf(card.window(), rows.at(1));
        QVERIFY(now && later);
        QCOMPARE(now->role(), QAccessible::Button);
        QCOMPARE(later->role(), QAccessible::Button);
        const TimetableCourse &course = rows.at(1)->course();
        // The name is built from the same helpers the row uses. For Physics it reads "10:15,
        // 11:00, Physics <b>Lab</b>, Room 1", with the markup left as it is.
        QStringList expected{classTimeText(course.start), classTimeText(course.end), course.title};
        if (rows.at(1)->hasDetailsLine())
            expected.append(classDetailsText(course));
        QCOMPARE(later->text(QAccessible::Name), expected.join(u", "_s));
        QCOMPARE(rows.at(0)->now(), true);
        QVERIFY(now->text(QAccessible::Name).contains(u", In Class"_s));
        QVERIFY(later->actionInterface());
        // Press is the one action offered, and it must set the same focus a mouse click on the row
        // does.
        QCOMPARE(later->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        later->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.state.focus(), std::optional<QUuid>(timetable.courses.at(1).id));
    }
};

// Covers the header and the no-timetable page: the week badge, the date and its language, the
// button back to today, the menu, and the buttons that follow a running import.
class TimetableCardHeaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void weekBadge_data()
    {
        QTest::addColumn<QDate>("termStart");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("badge");
        QTest::newRow("first day") << QDate(2026, 9, 2) << QDate(2026, 9, 2) << false << u"Week 1"_s;
        QTest::newRow("first day zh") << QDate(2026, 9, 2) << QDate(2026, 9, 2) << true << u"第 1 周"_s;
        QTest::newRow("outside") << QDate(2026, 9, 2) << QDate(2027, 1, 1) << false << QString();
        // Weeks are calendar weeks starting on Monday, not blocks of seven days from the term's
        // start. With a Thursday start, the next Monday is the fifth day of term and already in
        // week 2.
        QTest::newRow("Thursday start, next Monday") << QDate(2026, 9, 3) << QDate(2026, 9, 7) << false
                                                     << u"Week 2"_s;
    }
    void weekBadge()
    {
        QFETCH(QDate, termStart);
        QFETCH(QDate, day);
        QFETCH(bool, chinese);
        QFETCH(QString, badge);
        Fixture f(day.year(), day.month(), day.day(), 9, 0);
        if (chinese)
            AppLanguage::applyLive(AppLanguage::zhHans);
        Timetable timetable = term({});
        // The start is set by hand, because the rows need terms that begin on different weekdays.
        timetable.termStart = at(termStart.year(), termStart.month(), termStart.day());
        f.store->save(timetable);
        TimetableCoursesCard &card = f.show(f.clock->now());
        // Outside the term the badge is hidden and not left visible with an empty text.
        QCOMPARE(card.header()->weekBadge()->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(card.header()->weekBadge()->text(), badge);
    }

    void backToTodayShowsOnlyOnAnotherDay_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The way back fades in grown from 0.8 when the deck leaves today and fades out when it returns, along the
    // deck's spring; with reduce motion it comes and goes at once.
    void backToTodayShowsOnlyOnAnotherDay()
    {
        QFETCH(bool, reduceMotion);
        // The setting is shared by the whole process. It is put back by a scope guard because a
        // failing QVERIFY returns from the function early and would skip a line at its end.
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableCardHeader *header = card.header();
        StyledButton *back = header->backToToday();
        // The effect is looked up at each use and not kept as a pointer, so the checks do not
        // depend on one effect object living through both fades.
        const auto effect = [back] { return ShapeEffect::of(back); };
        QVERIFY(!back->isVisible());
        QCOMPARE(header->titleLabel()->text(), u"Today’s Classes"_s);
        QVERIFY(header->clockLabel()->isVisible());
        card.step(3);
        // The button is visible as soon as the deck leaves today; the fade changes its opacity and
        // scale, not whether it is shown.
        QVERIFY(back->isVisible());
        if (!reduceMotion) {
            test::stepAnimations(header, 120);
            // At 120 ms both values must lie strictly between their ends, which shows that the
            // fade is running. The 3000 ms that follow let it finish.
            QVERIFY2(effect()->opacity() > 0 && effect()->opacity() < 1, qPrintable(QString::number(effect()->opacity())));
            QVERIFY2(effect()->scale() > 0.8 && effect()->scale() < 1, qPrintable(QString::number(effect()->scale())));
            test::stepAnimations(header, 3000);
        }
        // With reduce motion no animation has been stepped at this point, so these final values
        // prove that the button came at once.
        QCOMPARE(effect()->opacity(), 1.0);
        QCOMPARE(effect()->scale(), 1.0);
        QVERIFY(!header->clockLabel()->isVisible());
        // Three days after Wednesday the 9th is Saturday the 12th. The date takes the place of the
        // title, and the clock is gone.
        QCOMPARE(header->titleLabel()->text(), u"Saturday, Sep 12"_s);
        QCOMPARE(back->accessibleName(), u"Back to Today"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(card.day(), at(2026, 9, 9));
        if (!reduceMotion) {
            // On the way out the button has to stay visible until the fade is over, and is hidden
            // only then. With reduce motion it is hidden right after the click.
            test::stepAnimations(header, 120);
            QVERIFY(back->isVisible());
            QVERIFY2(effect()->opacity() > 0 && effect()->opacity() < 1, qPrintable(QString::number(effect()->opacity())));
            test::stepAnimations(header, 3000);
        }
        QVERIFY(!back->isVisible());
    }

    void datesFollowTheAppLanguage()
    {
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        AppLanguage::applyLive(AppLanguage::ja);
        TimetableCoursesCard &card = f.show(f.clock->now());
        card.step(1);
        const QString title = card.header()->titleLabel()->text();
        // Only the weekday and a 9 are looked for, which leaves the order and punctuation of the
        // Japanese date open.
        QVERIFY2(title.contains(u"木曜日"_s) && title.contains(u'9'), qPrintable(title));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // After the live switch the text function is called directly with the card's day and
        // calendar, so this checks the date's wording and not the label's update.
        QCOMPARE(timetableHeaderDateText(card.day(), card.cal()), u"9月10日 星期四"_s);
    }

    void menuEditsOrAdds()
    {
        Fixture f(2026, 9, 9, 10, 30);
        f.store->save(tst_timetable_courses_card_detail::weekTimetable());
        TimetableCoursesCard &card = f.show(f.clock->now());
        // A focus on some random class is set beforehand, so that the menu's edit item can be seen
        // to clear it. Unlike a click on a row, it opens the editor at no class in particular.
        f.state.setFocus(QUuid::createUuid());
        const QList<QAction *> items = card.header()->moreMenu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->text(), u"Edit Timetable"_s);
        QCOMPARE(items.at(1)->text(), u"Add Timetable or Exams"_s);
        items.at(0)->trigger();
        QCOMPARE(f.state.focus(), std::nullopt);
        QCOMPARE(f.state.draft(), f.store->timetable());
        items.at(1)->trigger();
        QVERIFY(f.state.showImport());
    }

    void noTimetableContentsFollowTheRunningImport()
    {
        // The tips and what has been seen of them are shared state, so they are reset before the
        // card is built; otherwise a tip shown earlier could keep this one away.
        FirstVisitTips::shared().resetForTesting();
        Fixture f(2026, 9, 9, 10, 30);
        TimetableCoursesCard &card = f.show(f.clock->now());
        TimetableNoTimetableContents *contents = card.noTimetableContents();
        QVERIFY(contents->addButton()->isVisible());
        QVERIFY(!contents->importingButton()->isVisible());
        FirstVisitTipModifier *tip = FirstVisitTipModifier::of(contents->addButton());
        QVERIFY(tip && tip->id() == FirstVisitTipID::timetablePhoto);
        // A new account's tip: it comes 1.4 s after the account is known.
        FirstVisitTips::shared().setAccountCreated(f.clock->now());
        f.clock->advance(std::chrono::milliseconds(1400));
        QVERIFY(tip->bubble() && tip->bubble()->isVisible());
        QCOMPARE(tip->bubble()->tipText(), u"Upload a photo of your timetable and Pelko fills it in."_s);
        // The tip lies wholly above the button: its lower edge is over the button's top in window
        // coordinates. Once shown, it counts as seen.
        QVERIFY(tip->bubble()->geometry().bottom() < contents->addButton()->mapTo(f.window.get(), QPoint(0, 0)).y());
        QVERIFY(FirstVisitTips::shared().isSeen(FirstVisitTipID::timetablePhoto));

        // An import of exams leaves the page as it is, since only an import of classes will bring
        // the timetable this page is missing. It is ended again before the next one begins.
        QVERIFY(f.imports->beginLoading(Kind::exams));
        QVERIFY(contents->addButton()->isVisible());
        QVERIFY(!contents->importingButton()->isVisible());
        f.imports->fail(Kind::exams, std::nullopt);

        QVERIFY(f.imports->beginLoading(Kind::classes));
        QVERIFY(!contents->addButton()->isVisible());
        QVERIFY(contents->importingButton()->isVisible());
        QVERIFY(!f.state.showImport());
        // The button shown during an import leads to the import view, which must not have opened
        // by itself when loading began.
        QTest::mouseClick(contents->importingButton(), Qt::LeftButton);
        QVERIFY(f.state.showImport());

        f.imports->fail(Kind::classes, std::nullopt);
        // A failed import brings the add button back, but not the tip, whose bubble is gone after
        // a turn of the event loop.
        QVERIFY(contents->addButton()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(!tip->bubble());
        FirstVisitTips::shared().resetForTesting();
        // The flag is still set from the earlier click, so it is cleared first; otherwise the last
        // check would pass without the add button doing anything.
        f.state.setShowImport(false);
        QTest::mouseClick(contents->addButton(), Qt::LeftButton);
        QVERIFY(f.state.showImport());
    }
};

// Draws the card at rest, in motion and without a timetable, once for each row of look and
// language. No pixels are compared: a test passes when each picture is saved.
class TimetableCardPicturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup() after each row, a failed one included, so the look chosen for one
    // row does not reach the next.
    void cleanup() { kit_test::useLook(u"light"_s); }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        Fixture f(2026, 9, 9, 10, 30);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        Timetable timetable = tst_timetable_courses_card_detail::weekTimetable();
        // A long title, place and teacher on the front day, from 14:00 to 15:35, show how a row
        // copes with more text than it has room for.
        timetable.courses.append(course(u"Linear Algebra and Its Applications MATH 2030"_s, 3, 840, 935,
                                        u"Science Building Room 204"_s, u"Prof. Wang"_s));
        // With Chemistry these eight make nine classes on Thursday, two more than the seven chips
        // of the peek summary, so the picture also has its "+2".
        for (int index = 0; index < 8; ++index)
            timetable.courses.append(course(u"Seminar %1"_s.arg(index + 1), 4, 660 + index * 50, 700 + index * 50));
        f.store->save(timetable);
        // The row's tag goes into each name, so that the rows do not overwrite one another's
        // pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        TimetableCoursesCard &card = f.show(f.clock->now());
        QVERIFY(!test::saveWidgetPng(&card, u"timetable-card-"_s + tag).isEmpty());
        card.step(1);
        // The deck is held 140 ms into its move, and the header's animations are stepped by the
        // same 140 ms, so that the picture shows both at one moment.
        card.holdMotion(Milliseconds(140));
        // The way back to today fades in along with the deck.
        test::stepAnimations(card.header(), 140);
        QVERIFY(!test::saveWidgetPng(&card, u"timetable-card-moving-"_s + tag).isEmpty());

        f.store->deleteTimetable();
        QCoreApplication::processEvents();
        // The last picture takes the whole window, not just the card as the two before it did.
        QVERIFY(!test::saveWidgetPng(f.window.get(), u"timetable-card-empty-"_s + tag).isEmpty());
    }
};

// Each test class needs its own registration. The moc include below has to stay last and present,
// because the Q_OBJECT classes are defined in this source and not in a header.
PELKO_TEST(TimetableDeckTest)
PELKO_TEST(TimetableDayContentsTest)
PELKO_TEST(TimetableCardHeaderTest)
PELKO_TEST(TimetableCardPicturesTest)
#include "tst_timetable_courses_card.moc"
