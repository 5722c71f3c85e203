// The home page at the window's smallest width: its page scrolls up and down only, so every control of it has to lie
// across the page's visible width; one past the right edge cannot be seen or reached (the Next 7 Days column's
// Events link, the ask card's picker button), and nothing says it is there.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/today/today_view.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class TodayFitsWidthTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyControlAcrossThePage_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("smallest");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look) {
            for (const bool guest : {false, true}) {
                for (const bool smallest : {true, false})
                    QTest::newRow(qPrintable(looks.at(look).name() + (guest ? u", guest, "_s : u", signed in, "_s)
                                             + (smallest ? u"smallest"_s : u"1600×1000"_s)))
                        << look << guest << smallest;
            }
        }
    }

    void everyControlAcrossThePage()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        QFETCH(bool, guest);
        QFETCH(bool, smallest);
        WalkWindow walk(guest ? WalkAccount::guest : WalkAccount::signedIn, Look::all().at(look));
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(Route::today());
        walk.resize(smallest ? Size::smallest : Size::large);
        walk.settleAtRest();

        TodayView *today = nullptr;
        for (TodayView *shown : walk.window()->findChildren<TodayView *>())
            today = shown->isVisible() ? shown : today;
        QVERIFY(today);
        QScrollArea *page = nullptr;
        for (QScrollArea *area : today->findChildren<QScrollArea *>())
            page = (!page && area->parentWidget() == today) ? area : page;
        QVERIFY(page);
        QWidget *viewport = page->viewport();
        QStringList cut;
        for (QAbstractButton *button : today->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(today) || !viewport->isAncestorOf(button))
                continue;
            // A row that scrolls sideways by itself (the picked recordings) keeps its own width.
            QWidget *holder = button->parentWidget();
            while (holder && !qobject_cast<QScrollArea *>(holder))
                holder = holder->parentWidget();
            if (holder != page)
                continue;
            const QRect inViewport(button->mapTo(viewport, QPoint(0, 0)), button->size());
            if (inViewport.left() < 0 || inViewport.right() > viewport->width() - 1)
                cut.append(u"%1 \"%2\" at x %3..%4 of %5"_s.arg(button->objectName(), button->accessibleName())
                               .arg(inViewport.left())
                               .arg(inViewport.right())
                               .arg(viewport->width()));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    }
};

PELKO_TEST(TodayFitsWidthTest)
#include "tst_today_fits_width.moc"
