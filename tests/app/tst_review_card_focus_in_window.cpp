// The review's flashcard as a keyboard and screen-reader user meets it in the application's main window: Make
// Review on a recording's Review tab, by Space on the focused button, leaves the keyboard on the first card once the
// cards are made; Space and Return turn it there as a click does, a click on it gives it the keyboard, no Tab stop
// round it is nameless, and Tab goes from the card to its rating buttons.
#include "model/route.h"
#include "road_window.h"
#include "screen_reader_listener.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"
#include "ui/review/lecture_review_pane.h"
#include "ui/study/flip_card.h"
#include "review/review_rating.h"
#include "ui/study/review_cards_mode.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_card_focus_in_window_detail {

QString describe(const QObject *object)
{
    if (!object)
        return u"nothing"_s;
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(const_cast<QObject *>(object));
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(object->metaObject()->className()),
                               element ? element->text(QAccessible::Name) : QString());
}

// One press of `key` into the window in front, as the window system delivers it.
void press(test::RoadWindow &road, Qt::Key key)
{
    QWindow *front = QGuiApplication::focusWindow();
    QTest::keyClick(front ? front : road.window()->windowHandle(), key);
    road.settle(0.6);
}

// Three cards, and a quiz of one question, as the review job answers.
void routeReview(test::FakeServer &server)
{
    QJsonArray cards;
    for (int i = 1; i <= 3; ++i)
        cards.append(QJsonObject{{u"front"_s, u"Question %1"_s.arg(i)}, {u"back"_s, u"Answer %1"_s.arg(i)}});
    const QJsonArray questions{QJsonObject{{u"question"_s, u"Which?"_s},
                                           {u"choices"_s, QJsonArray{u"This"_s, u"That"_s}},
                                           {u"answer"_s, 0}}};
    server.route("POST", u"/v1/review/jobs"_s, test::FakeResponse::json(202, QJsonObject{{u"id"_s, u"r1"_s}}));
    server.route("GET", u"/v1/review/jobs/r1"_s,
                 test::FakeResponse::json(200, QJsonObject{{u"cards"_s, cards}, {u"questions"_s, questions}}));
}

} // namespace pelko::tst_review_card_focus_in_window_detail

class ReviewCardFocusInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordingsReviewTabLeavesTheKeyboardOnTheCard()
    {
        using namespace pelko;
        namespace d = tst_review_card_focus_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        d::routeReview(*road.server);
        test::ScreenReaderListener heard;
        QVERIFY(test::ScreenReaderListener::listening());
        MeetingProject *project = road.summarizedProject();
        road.router().navigate(Route::detail(project->id()));
        ProjectDetailView *page = nullptr;
        QVERIFY(road.runUntil([&] {
            return road.page() && (page = road.page()->findChild<ProjectDetailView *>()) && page->isVisible()
                   && page->tabBar();
        }));
        test::RoadWindow::click(page->tabBar()->button(int(ProjectDetailView::Tab::review)));
        LectureReviewPane *pane = nullptr;
        QVERIFY(road.runUntil([&] {
            return (pane = page->findChild<LectureReviewPane *>()) && pane->makeButton() && pane->makeButton()->isVisible()
                   && pane->makeButton()->isEnabled();
        }));
        road.settle();
        pane->makeButton()->setFocus(Qt::TabFocusReason);
        d::press(road, Qt::Key_Space);
        FlipCard *card = nullptr;
        QVERIFY(road.runUntil([&] {
            auto *mode = pane->findChild<ReviewCardsMode *>();
            return mode && (card = mode->card()) && card->isVisible();
        }));
        road.settle(2.0);
        QVERIFY2(QApplication::focusWidget() == card,
                 qPrintable(u"after Make Review the keyboard is on "_s + d::describe(QApplication::focusWidget())));
        QCOMPARE(heard.lastFocus(), card);

        // Space and Return turn the card, as a click does.
        QVERIFY(!card->isFlipped());
        d::press(road, Qt::Key_Space);
        QVERIFY2(card->isFlipped(), qPrintable(u"Space went to "_s + d::describe(QApplication::focusWidget())));
        d::press(road, Qt::Key_Return);
        QVERIFY(!card->isFlipped());

        // Tab round the window back to the card: every stop in the review has a name (no nameless frame round the
        // cards).
        auto *mode = pane->findChild<ReviewCardsMode *>();
        QVERIFY(mode);
        bool metCard = false;
        for (int presses = 0; presses < 80 && !metCard; ++presses) {
            d::press(road, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!now || !pane->isAncestorOf(now))
                continue;
            metCard = metCard || now == card;
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(now);
            QVERIFY2(element && !element->text(QAccessible::Name).isEmpty(),
                     qPrintable(u"Tab stops on a nameless "_s + d::describe(now)));
        }
        QVERIFY2(metCard, "Tab never reaches the card");

        // The card comes before its rows: Shift+Tab from it leaves the cards, and Tab from it (its answer up)
        // reaches every rating before it leaves them.
        d::press(road, Qt::Key_Space);
        QVERIFY(card->isFlipped());
        d::press(road, Qt::Key_Backtab);
        QVERIFY2(QApplication::focusWidget() && !mode->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(u"before the card Tab stops on "_s + d::describe(QApplication::focusWidget())));
        d::press(road, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card);
        QList<QWidget *> ratings;
        for (const ReviewRatingCase rating :
             {ReviewRatingCase::again, ReviewRatingCase::hard, ReviewRatingCase::good, ReviewRatingCase::easy})
            ratings.append(mode->ratingButton(ReviewRating(rating)));
        for (int presses = 0; presses < 12 && !ratings.isEmpty(); ++presses) {
            d::press(road, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now && (now == card || card->isAncestorOf(now) || mode->isAncestorOf(now)),
                     qPrintable(u"after the card Tab went to "_s + d::describe(now)));
            ratings.removeAll(now);
        }
        QVERIFY2(ratings.isEmpty(), "Tab from the card does not reach every rating");
        card->setFocus(Qt::TabFocusReason);

        // A click on the card, where the window system delivers it (on what lies under the pointer), turns it and
        // gives it the keyboard.
        d::press(road, Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() != card);
        const bool flipped = card->isFlipped();
        QTest::mouseClick(road.window()->windowHandle(), Qt::LeftButton, {},
                          card->mapTo(road.window(), card->rect().center()));
        road.settle(1.0);
        QCOMPARE(card->isFlipped(), !flipped);
        QVERIFY2(QApplication::focusWidget() == card,
                 qPrintable(u"after a click on the card the keyboard is on "_s + d::describe(QApplication::focusWidget())));
    }
};

PELKO_TEST(ReviewCardFocusInWindowTest)
#include "tst_review_card_focus_in_window.moc"
