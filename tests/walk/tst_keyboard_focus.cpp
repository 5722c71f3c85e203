// A keyboard user in the real window: Tab and Shift+Tab show where the focus went, a click hides that again.
#include "app/main_window.h"
#include "support/test_registry.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::tst_keyboard_focus_detail {

// The share of the pixels in a band 1 to 3 pixels outside `control` (in `window`'s coordinates) drawn in `color`.
double bandShare(const QImage &window, const QRect &control, const QColor &color)
{
    int inColor = 0;
    int all = 0;
    const QRect outer = control.adjusted(-3, -3, 3, 3);
    const QRect inner = control.adjusted(-1, -1, 1, 1);
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !window.rect().contains(x, y))
                continue;
            const QColor pixel = window.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                               + std::abs(pixel.blue() - color.blue());
            ++all;
            if (distance < 90)
                ++inColor;
        }
    }
    return all ? double(inColor) / all : 0;
}

} // namespace pelko::tst_keyboard_focus_detail

namespace pelko {

class KeyboardFocusRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusIsShownWhereTheKeysTookIt_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("thenClick");
        QTest::newRow("Tab, light, en") << false << u"en"_s << int(Qt::Key_Tab) << false;
        QTest::newRow("Shift+Tab, dark, zh-Hans") << true << u"zh-Hans"_s << int(Qt::Key_Backtab) << false;
        QTest::newRow("Tab then a click, light, en") << false << u"en"_s << int(Qt::Key_Tab) << true;
    }
    // The controls draw themselves: without a ring of its own a focused button looks exactly like the others, so a
    // keyboard user tabbing through the window cannot tell where Return or Space would act.
    void focusIsShownWhereTheKeysTookIt()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(bool, thenClick);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look{dark, language});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        QWidget *window = walk.window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        walk.settle();

        // On to the first button the key reaches.
        QAbstractButton *button = nullptr;
        for (int press = 0; press < 30 && !button; ++press) {
            QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keyClick(focused, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            walk.settle(0.1);
            button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        }
        QVERIFY2(button, "the keys reach a button of the window");
        if (thenClick) {
            QTest::mouseClick(button, Qt::LeftButton);
            walk.settle();
        }
        QVERIFY(walk.visit(u"keys > %1"_s.arg(button->accessibleName().isEmpty() ? button->text() : button->accessibleName())));
        const QImage picture = window->grab().toImage();
        const QRect control(button->mapTo(window, QPoint(0, 0)), button->size());
        const QColor accent = window->palette().color(QPalette::Active, QPalette::Highlight);
        const double share = tst_keyboard_focus_detail::bandShare(picture, control, accent);
        if (thenClick)
            QVERIFY2(share < 0.2, qPrintable(u"after the click the ring is gone (%1 of the band is in the accent)"_s.arg(share)));
        else
            QVERIFY2(share > 0.4, qPrintable(u"%1 is outlined in the accent (%2 of the band around it is)"_s
                                                 .arg(button->accessibleName())
                                                 .arg(share)));
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(KeyboardFocusRingTest)
#include "tst_keyboard_focus.moc"
