// The events page's today's-classes card moved off today by its chevrons, in every look: a later or an earlier day
// brings in the way back to today beside the day's title, a screen the pages walk never looks at (it clicks each
// button once and visits only what a click opens).
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/kit/styled_button.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/timetable/timetable_courses_card.h"
#include "walk/walk_timetable.h"
#include "walk/walk_window.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_timetable_day_moves_detail {

// The card the page shows.
TimetableCoursesCard *shownCard(const test::WalkWindow &walk)
{
    for (TimetableCoursesCard *card : walk.window()->findChildren<TimetableCoursesCard *>()) {
        if (card->isVisible())
            return card;
    }
    return nullptr;
}

} // namespace pelko::tst_timetable_day_moves_detail

class TimetableDayMovesWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void offToday_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void offToday()
    {
        using namespace pelko;
        using namespace pelko::test;
        namespace d = tst_timetable_day_moves_detail;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(TimetableStore::shared().userID().has_value());
        TimetableStore::shared().save(walkTimetable());
        auto *sidebar = walk.root()->findChild<AppSidebar *>();
        QVERIFY(sidebar);
        const QString page = u"Events"_s;
        walk.click(sidebar->eventsRow(), u"sidebar > Events"_s);
        walk.visit(page);

        TimetableCoursesCard *card = d::shownCard(walk);
        QVERIFY(card);
        walk.click(card->nextButton(), page + u" > Next Day"_s);
        QCOMPARE(card->dayOffset(card->date()), -1);
        walk.visit(page + u" > Next Day"_s);
        walk.click(card->previousButton(), page + u" > Next Day > Previous Day"_s);
        walk.click(card->previousButton(), page + u" > Next Day > Previous Day > Previous Day"_s);
        QCOMPARE(card->dayOffset(card->date()), 1);
        walk.visit(page + u" > yesterday"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(TimetableDayMovesWalk)
#include "tst_timetable_day_moves.moc"
