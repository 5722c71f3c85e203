// The walk through the window's pages (being written).
#include "support/test_registry.h"
#include "walk/walk_window.h"

#include <QTest>

using namespace Qt::StringLiterals;

class WalkPagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("look");
        for (const bool signedIn : {true, false}) {
            const QList<pelko::test::Look> looks = pelko::test::Look::all();
            for (int look = 0; look < looks.size(); ++look)
                QTest::newRow(qPrintable((signedIn ? u"signed in, "_s : u"guest, "_s) + looks.at(look).name()))
                    << signedIn << look;
        }
    }
    void everyPage()
    {
        using namespace pelko::test;
        QFETCH(bool, signedIn);
        QFETCH(int, look);
        WalkWindow walk(signedIn ? WalkAccount::signedIn : WalkAccount::guest, Look::all().at(look));
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        for (const Size size : {Size::smallest, Size::large}) {
            walk.resize(size);
            walk.visit(u"today"_s);
        }
        walk.verifyClean();
    }
};

PELKO_TEST(WalkPagesTest)
#include "tst_walk_pages.moc"
