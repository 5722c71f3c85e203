/*
 * Shows the real main window once, checks its title, size and minimum size, saves a picture of it,
 * then switches the language live and checks the application's layout direction.
 */
#include "app/main_window.h"
#include "core/app_language.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"

#include <QApplication>
#include <QTest>

using namespace pelko;

class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithItsSizeAndFollowsTheLanguageDirection()
    {
        MainWindow window;
        window.show();
        // show() returns before the window is on screen, so the size and picture below wait for
        // exposure.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Pelko"));
        QCOMPARE(window.size(), QSize(1320, 840));
        QCOMPARE(window.minimumSize(), QSize(960, 620));
        QVERIFY(QFile::exists(test::saveWidgetPng(&window, QStringLiteral("main-window"))));

        AppLanguage::applyLive(AppLanguage::ur);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        // The direction is application-wide and outlives this window, so switching back also
        // restores left-to-right for later code in the process.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }
};

PELKO_TEST(MainWindowTest)
#include "tst_main_window.moc"
