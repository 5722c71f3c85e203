// The window on a small laptop's screen (1024×700) and in its smallest size (960×620). The first window opened at
// its 1320×840 and hung past the screen's free area, the account menu and the toolbar's far end out of reach. New
// Review Set (600×720) hung below the window, its Make Review button at y 658–708. At the smallest window a class
// under way lost its name to the "In Class" badge beside it ("S…").
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/clock.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/kit/styled_button.h"
#include "ui/review/mac_review_page.h"
#include "ui/review/new_review_set_sheet.h"
#include "ui/review/review_lecture_picker.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/timetable/class_row.h"
#include "walk/walk_recordings.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_screen_fit_detail {

QString rectText(const QRect &rect)
{
    return u"%1,%2 %3×%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where `widget` lies on the screen.
QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QList<int> looks()
{
    QList<int> all;
    for (int look = 0; look < test::Look::all().size(); ++look)
        all.append(look);
    return all;
}

// A class under way now, all but its last hour ahead.
Timetable classUnderWay(const QString &title)
{
    Timetable timetable;
    timetable.id = QUuid::createUuid();
    timetable.name = u"Spring term"_s;
    const Date now = Clock::shared().now();
    timetable.termStart = now.addingTimeInterval(-14 * 86400.0);
    timetable.termEnd = now.addingTimeInterval(120 * 86400.0);
    const QDateTime local = now.toDateTime().toLocalTime();
    const int minute = local.time().hour() * 60 + local.time().minute();
    TimetableCourse course;
    course.title = title;
    course.weekday = local.date().dayOfWeek();
    course.start = std::max(0, minute - 30);
    course.end = std::min(24 * 60 - 1, minute + 60);
    course.location = u"Room 4"_s;
    timetable.courses.append(course);
    return timetable;
}

} // namespace pelko::tst_screen_fit_detail

namespace pelko::tst_screen_fit_detail {

// The first window, opened as the program opens it on the class's screen of `screen` free room: it lies within that
// room, as large as it leaves, and its account button is in reach.
void firstWindowFits(bool signedIn, const QSize &screen)
{
    using namespace pelko::test;
    namespace d = pelko::tst_screen_fit_detail;
    WalkWindow walk(signedIn ? WalkAccount::signedIn : WalkAccount::guest, Look{});
    walk.startAsOpened();
    QVERIFY(!QTest::currentTestFailed());
    MainWindow *main = walk.window();
    const QRect room = main->screen()->availableGeometry();
    QCOMPARE(room.size(), screen);
    QVERIFY2(room.contains(main->frameGeometry()),
             qPrintable(u"the window lies at %1 on a screen whose free area is %2"_s
                            .arg(d::rectText(main->frameGeometry()), d::rectText(room))));
    // As large as the screen leaves it, its frame included: the window's own size is larger.
    QCOMPARE(main->frameGeometry().size(), room.size());
    walk.settleAtRest();
    auto *account = main->findChild<AccountArea *>();
    QVERIFY(account && account->mainButton());
    QVERIFY2(room.contains(d::onScreen(account->mainButton())),
             qPrintable(u"the account button lies at %1"_s.arg(d::rectText(d::onScreen(account->mainButton())))));
    walk.visit(u"start"_s);
    walk.verifyClean();
}

} // namespace pelko::tst_screen_fit_detail

// The first window on a screen of `room()` free room, smaller than the window's own size; each screen is a class of
// its own, as a process runs on one.
class FirstWindowFitsTest : public QObject
{
    Q_OBJECT
protected:
    virtual QSize room() const = 0;
private Q_SLOTS:
    void fitsTheScreen_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("guest") << false;
    }
    void fitsTheScreen()
    {
        QFETCH(bool, signedIn);
        pelko::tst_screen_fit_detail::firstWindowFits(signedIn, room());
    }
};

// A small laptop's screen.
class FirstWindowOnSmallScreenTest : public FirstWindowFitsTest
{
    Q_OBJECT
protected:
    QSize room() const override { return {1024, 700}; }
};

PELKO_TEST(FirstWindowOnSmallScreenTest)
PELKO_TEST_SCREEN(FirstWindowOnSmallScreenTest, 1024, 700)

// Less room than the window's least size: a 1440×900 laptop at 150 % leaves 960×600, and a window of its least size
// hung its bottom edge off it.
class FirstWindowOnScaledLaptopScreenTest : public FirstWindowFitsTest
{
    Q_OBJECT
protected:
    QSize room() const override { return {960, 600}; }
};

PELKO_TEST(FirstWindowOnScaledLaptopScreenTest)
PELKO_TEST_SCREEN(FirstWindowOnScaledLaptopScreenTest, 960, 600)

// Screens of the window at the small sizes.
class SmallWindowFitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newReviewSetKeepsItsButtonInReach_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("size");
        for (const int look : pelko::tst_screen_fit_detail::looks()) {
            for (const auto size : {pelko::test::Size::smallest, pelko::test::Size::compact})
                QTest::newRow(qPrintable(pelko::test::Look::all().at(look).name() + u", "_s
                                         + pelko::test::WalkWindow::sizeName(size)))
                    << look << int(size);
        }
    }
    void newReviewSetKeepsItsButtonInReach()
    {
        using namespace pelko;
        using namespace pelko::test;
        namespace d = tst_screen_fit_detail;
        QFETCH(int, look);
        QFETCH(int, size);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        finishedRecording(walk.library(), u"Optics lecture"_s);
        QVERIFY(!QTest::currentTestFailed());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(Size(size));
        auto *sidebar = walk.root()->findChild<AppSidebar *>();
        QVERIFY(sidebar);
        walk.click(sidebar->reviewRow(), u"sidebar > Review"_s);
        walk.settleAtRest();
        MacReviewPage *page = nullptr;
        for (MacReviewPage *shown : walk.window()->findChildren<MacReviewPage *>())
            page = shown->isVisible() ? shown : page;
        QVERIFY(page && page->newSetButton());
        walk.click(page->newSetButton(), u"Review > New Review Set"_s);
        walk.settleAtRest();
        NewReviewSetSheet *sheet = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<NewReviewSetSheet *>(top); shown && shown->isVisible())
                sheet = shown;
        }
        QVERIFY2(sheet, "New Review Set did not open");
        const QRect window = walk.window()->geometry();
        QVERIFY2(window.contains(sheet->frameGeometry()),
                 qPrintable(u"the sheet lies at %1 over the window at %2"_s.arg(d::rectText(sheet->frameGeometry()),
                                                                              d::rectText(window))));
        StyledButton *make = sheet->picker() ? sheet->picker()->makeButton() : nullptr;
        QVERIFY(make && make->isVisible());
        QVERIFY2(window.contains(d::onScreen(make)),
                 qPrintable(u"its main button lies at %1 over the window at %2"_s.arg(d::rectText(d::onScreen(make)),
                                                                                     d::rectText(window))));
        walk.visit(u"Review > New Review Set"_s);
        walk.closeWindows();
        walk.verifyClean();
    }

    void classUnderWayKeepsItsName_data()
    {
        QTest::addColumn<int>("look");
        for (const int look : pelko::tst_screen_fit_detail::looks())
            QTest::newRow(qPrintable(pelko::test::Look::all().at(look).name())) << look;
    }
    void classUnderWayKeepsItsName()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        const QString title = u"Sunday Night Seminar"_s;
        TimetableStore::shared().save(tst_screen_fit_detail::classUnderWay(title));
        walk.resize(Size::smallest);
        auto *sidebar = walk.root()->findChild<AppSidebar *>();
        QVERIFY(sidebar);
        walk.click(sidebar->eventsRow(), u"sidebar > Events"_s);
        walk.settleAtRest();
        ClassRow *row = nullptr;
        for (ClassRow *shown : walk.window()->findChildren<ClassRow *>())
            row = shown->isVisible() && shown->course().title == title ? shown : row;
        QVERIFY2(row, "the events page shows no row of the class");
        QVERIFY(row->now());
        QCOMPARE(row->shownTitle(), title);
        walk.visit(u"Events"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(SmallWindowFitTest)
#include "tst_screen_fit.moc"
