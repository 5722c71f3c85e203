// The library's title in the toolbar at the window's smallest size: the row is short of room for a long folder
// name beside the search field. The field gives way first, down to its least width, and only then is the name
// shortened, with the count of recordings beside it whole. The name took all the width the row left and the count
// was drawn past the title's right edge, where nothing showed it; and even "All Recordings" showed one character
// while the field kept nearly all its width.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/mac_toolbar_row.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "app/toolbar_search.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/library_filter.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/shell/toolbar_geometry.h"
#include "ui/library/library_toolbar.h"
#include "walk/walk_window.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class LibraryTitleRoomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countStaysBesideAShortenedName_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<bool>("smallest");
        QTest::addColumn<QString>("folder");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look) {
            for (const bool smallest : {true, false}) {
                // No folder: all recordings.
                for (const QString &folder :
                     {u"高等数学与线性代数期末复习专题"_s, u"Introduction to Organic Chemistry, Spring"_s, QString()})
                    QTest::newRow(qPrintable(looks.at(look).name() + (smallest ? u", smallest, "_s : u", 1600×1000, "_s)
                                             + (folder.isEmpty() ? u"all recordings"_s : folder.left(8))))
                        << look << smallest << folder;
            }
        }
    }

    void countStaysBesideAShortenedName()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        QFETCH(bool, smallest);
        QFETCH(QString, folder);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        LibraryFilter filter = LibraryFilter::all();
        if (!folder.isEmpty()) {
            CourseCategory *made = walk.library().insert(std::make_unique<CourseCategory>(folder, 0));
            QVERIFY(walk.library().save());
            filter = LibraryFilter::category(made->id());
        }
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(smallest ? Size::smallest : Size::large);
        walk.app().router().setLibraryFilter(filter);
        walk.app().router().navigate(Route::home());
        walk.settleAtRest();

        ToolbarLibraryTitle *title = nullptr;
        for (ToolbarLibraryTitle *shown : walk.window()->findChildren<ToolbarLibraryTitle *>())
            title = shown->isVisible() ? shown : title;
        QVERIFY2(title, "the folder's page shows no title in the toolbar");
        if (!folder.isEmpty())
            QCOMPARE(title->titleText(), folder);
        const ToolbarLibraryTitle::Parts parts = title->parts();
        QVERIFY2(title->rect().contains(parts.capsule.toAlignedRect()),
                 qPrintable(u"the count's capsule (x %1 to %2) lies outside the %3 px wide title"_s
                                .arg(parts.capsule.left())
                                .arg(parts.capsule.right())
                                .arg(title->width())));
        QVERIFY2(parts.title.size() > 1, qPrintable(u"the name is shown as \"%1\""_s.arg(parts.title)));
        // Nothing of the row lies over the title: the search field starts after it.
        auto *row = qobject_cast<MacToolbarRow *>(walk.root()->toolbarRow());
        QVERIFY(row);
        QWidget *search = row->search();
        const int titleRight = title->mapTo(walk.window(), QPoint(title->width(), 0)).x();
        const int searchLeft = search->mapTo(walk.window(), QPoint(0, 0)).x();
        QVERIFY2(titleRight <= searchLeft,
                 qPrintable(u"the title ends at x %1, the search field starts at x %2"_s.arg(titleRight).arg(searchLeft)));
        // The title at its own width (a long name is cut at the title's limit however wide the window).
        QVERIFY2(title->width() >= title->sizeHint().width() || search->width() <= int(toolbarGeometry::kSearchMinimumWidth),
                 qPrintable(u"the title shows \"%1\" of \"%2\" while the search field keeps %3 px"_s.arg(parts.title)
                                .arg(title->titleText())
                                .arg(search->width())));
        walk.visit(folder.isEmpty() ? u"sidebar > All Recordings"_s : u"sidebar > "_s + folder);
        walk.verifyClean();
    }
};

PELKO_TEST(LibraryTitleRoomTest)

#include "tst_library_title_room.moc"
