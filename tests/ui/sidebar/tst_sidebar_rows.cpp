// Sidebar rows act on the press, once, and show selection, press and hover; the island frames the column; the
// title-bar clearance rounds and filters what it measures.
#include "sidebar_test_window.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/theme_colors.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

namespace pelko {

namespace tst_sidebar_rows_detail {

// Makes a row as a child of the given parent but leaves placing and showing it to the caller.
// Under a window that is already visible a new child stays hidden until show(); under a panel
// shown later it appears with the panel. The label's fixed height of 34 is the height the tests
// give the row.
SidebarRowButton *row(QWidget *parent, const QString &text)
{
    auto *button = new SidebarRowButton(parent);
    auto *label = new QLabel(text);
    label->setContentsMargins(12, 0, 12, 0);
    label->setFixedHeight(34);
    button->setContent(label);
    return button;
}

} // namespace tst_sidebar_rows_detail

class SidebarRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A plain button clicks on release, and only when the pointer is still over it. This row must
    // click because of the press, after the press handler has returned, and the release must only
    // end the pressed state.
    void pressActsOnceOnPressNotRelease()
    {
        auto window = sidebar_test::shownWindow();
        auto *button = tst_sidebar_rows_detail::row(window.get(), QStringLiteral("Home"));
        button->setGeometry(10, 10, 200, 34);
        button->show();
        QSignalSpy clicked(button, &QAbstractButton::clicked);

        // The event goes to the native window, so the row's centre has to be given in window
        // coordinates.
        const QPoint at = button->mapTo(window.get(), button->rect().center());
        // Sent straight to the window, so the press is handled with nothing else run after it.
        QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window->windowHandle(), &press);
        QVERIFY(button->isDown());
        QCOMPARE(clicked.count(), 0); // queued, not run inside the press
        // Runs the click that the press has queued; until here the count has to stay at 0.
        QCoreApplication::processEvents();
        QCOMPARE(clicked.count(), 1);
        // Dragging off and letting go takes nothing back and adds nothing.
        QTest::mouseMove(window->windowHandle(), QPoint(300, 200));
        // The row covers x 10 to 209 and y 10 to 43, so (300, 200) is well outside it. An ordinary
        // button would drop its click here.
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
        QCoreApplication::processEvents();
        QVERIFY(!button->isDown());
        QCOMPARE(clicked.count(), 1);
    }

    void spaceAndAccessibilityAct()
    {
        auto window = sidebar_test::shownWindow();
        auto *button = tst_sidebar_rows_detail::row(window.get(), QStringLiteral("Review"));
        button->setGeometry(10, 10, 200, 34);
        button->show();
        button->setFocus();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // A key click is a press and a release, so a count of 1 also shows that the two halves do
        // not both act.
        QTest::keyClick(button, Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE(clicked.count(), 1);

        // Qt's accessibility cache owns the interface, so the test must not delete it.
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(button);
        QVERIFY(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicked.count(), 2); // the accessible press animates the click
    }

    void backgroundFollowsState()
    {
        auto window = sidebar_test::shownWindow();
        auto *button = tst_sidebar_rows_detail::row(window.get(), QStringLiteral("Events"));
        button->setGeometry(10, 10, 200, 34);
        button->show();
        // At rest the row paints no tint of its own; alpha 0 lets whatever lies behind it show.
        QCOMPARE(button->backgroundColor().alpha(), 0);

        // The hover comes from a hand-made event and does not depend on where the real pointer is.
        // The row stands at (10, 10), so its local point (5, 5) is (15, 15) in the window.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(button, &enter);
        // The hover amount may take time to arrive, so the colour is compared only once it has
        // reached 1.0.
        QTRY_COMPARE(button->buttonState().hoverAmount, 1.0);
        QCOMPARE(button->backgroundColor(), primaryTextColor().withOpacity(0.05).color());

        const QPoint at = button->mapTo(window.get(), button->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        // The press tint replaces the hover tint and is not added to it: 0.09, not 0.05 + 0.09. It
        // is there at once, without waiting.
        QCOMPARE(button->backgroundColor(), primaryTextColor().withOpacity(0.09).color());

        // Selected wins over press and hover, yet the row still bounces.
        button->setSelected(true);
        QCOMPARE(button->backgroundColor(), themeSelectedTint().color());
        QVERIFY(button->pressBounce()->isPressed());
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        // The bounce follows the button and not the tint, so the release has to end it even while
        // the selected colour hides the press.
        QVERIFY(!button->pressBounce()->isPressed());
    }

    void rowPictures_data() { kit_test::addLookAndLanguageRows(); }
    void rowPictures()
    {
        kit_test::RowLook look;
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        // The tints of hovered and pressed rows are nearly transparent, so the panel fills itself
        // with the theme's surface colour beneath them. The colour is read once, after the look
        // has been set up, and is not updated later.
        palette.setColor(QPalette::Window, themeSurfaceColor().color());
        panel.setPalette(palette);
        auto *layout = new QVBoxLayout(&panel);
        const bool chinese = look.suffix().endsWith(u"zh");
        const QStringList names = chinese ? QStringList{u"主页"_qs, u"全部录音"_qs, u"复习"_qs, u"活动"_qs}
                                          : QStringList{u"Home"_qs, u"All recordings"_qs, u"Review"_qs, u"Events"_qs};
        QList<SidebarRowButton *> rows;
        for (const QString &name : names) {
            rows.append(tst_sidebar_rows_detail::row(&panel, name));
            layout->addWidget(rows.last());
        }
        panel.resize(240, 180);
        panel.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // Each row is put in a different state: the first selected, the second hovered, the third
        // pressed, the fourth at rest.
        rows[0]->setSelected(true);
        QCoreApplication::sendEvent(rows[1], &enter);
        // There is no matching release, so the third row is still held down when the picture is
        // taken.
        QTest::mousePress(rows[2], Qt::LeftButton);
        // Gives the hover and press animations time to run, so that the picture does not catch
        // them at their start.
        QTest::qWait(300);
        test::saveWidgetPng(&panel, u"sidebar-rows-"_qs + look.suffix());
    }

    // The expected values are the larger of the minimum and the band less the inset. For "band
    // over the inset" 40 - 10 = 30 beats 20; for "band inside the inset" 28 - 28 = 0 loses to 38;
    // for "negative band" -12 loses to 5.
    void clearance_data()
    {
        QTest::addColumn<qreal>("chrome");
        QTest::addColumn<qreal>("safeTop");
        QTest::addColumn<qreal>("minimum");
        QTest::addColumn<qreal>("padding");
        QTest::newRow("band over the inset") << 40.0 << 10.0 << 20.0 << 30.0;
        QTest::newRow("no band") << 0.0 << 0.0 << 44.0 << 44.0;
        QTest::newRow("band inside the inset") << 28.0 << 28.0 << 38.0 << 38.0;
        QTest::newRow("tall band") << 52.0 << 0.0 << 38.0 << 52.0;
        QTest::newRow("negative band") << -12.0 << 0.0 << 5.0 << 5.0;
    }
    void clearance()
    {
        QFETCH(qreal, chrome);
        QFETCH(qreal, safeTop);
        QFETCH(qreal, minimum);
        QFETCH(qreal, padding);
        TitlebarClearance clearance{minimum};
        clearance.reportChrome(chrome);
        clearance.reportSafeTop(safeTop);
        QCOMPARE(clearance.topPadding(), padding);
    }

    // The report calls round to whole points and return true only when the rounded value differs
    // from the stored one, so small jitter in a measurement does not count as a change.
    void clearanceStoresOnlyWholePointMoves()
    {
        TitlebarClearance clearance{20};
        QVERIFY(clearance.reportChrome(30.4));
        QCOMPARE(clearance.chrome, 30.0);
        // 30.49 rounds to 30, which is already stored.
        QVERIFY(!clearance.reportChrome(30.49));
        QCOMPARE(clearance.chrome, 30.0);
        // 31.5 is a half and rounds up to 32, two points from the stored 30.
        QVERIFY(clearance.reportChrome(31.5));
        QCOMPARE(clearance.chrome, 32.0);
        // 0.4 rounds to 0, the value the inset starts with, so there is nothing to store.
        QVERIFY(!clearance.reportSafeTop(0.4));
        QVERIFY(clearance.reportSafeTop(-0.5)); // halves away from zero
        QCOMPARE(clearance.safeTop, -1.0);
    }

    void linuxWindowsPadByTheMinimum()
    {
        auto window = sidebar_test::shownWindow();
        const qreal fullscreenToolbarHeight = 52;
        TitlebarClearance clearance{fullscreenToolbarHeight};
        // False means that reading the window changed neither stored value, which leaves the
        // minimum of 52 as the padding.
        QVERIFY(!clearance.read(LinuxWindowChromeReader(), window.get()));
        QCOMPARE(clearance.topPadding(), fullscreenToolbarHeight);
    }

    void islandFramesOnlyWhenOn()
    {
        SidebarIsland island;
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, Qt::red);
        content->setPalette(palette);
        island.setContent(content);
        island.resize(260, 400);
        island.show();
        // 8 is left free on the left and at the bottom, so 260 x 400 becomes 252 x 392. At the top
        // the content begins at 0, above the island's own edge at 8.
        QCOMPARE(content->geometry(), QRect(8, 0, 252, 392));
        // The height is 400 less 8 above and 8 below. The width runs to 260.5, half a point past
        // the widget's right edge.
        QCOMPARE(island.islandRect(), QRectF(8, 8, 252.5, 384));
        // The sample points below are given in points and match the image's pixels at a device
        // pixel ratio of 1.
        QImage picture = island.grab().toImage();
        QVERIFY(picture.pixelColor(2, 2) != QColor(Qt::red)); // backdrop around the island
        QVERIFY(picture.pixelColor(12, 12) != QColor(Qt::red)); // the rounded corner clips the content
        QVERIFY(picture.pixelColor(12, 387) != QColor(Qt::red)); // and the bottom one
        // (12, 4) is inside the content's rectangle but above the island's top at 8, so plain red
        // there would mean that the content shows over the frame.
        QCOMPARE(picture.pixelColor(12, 4), picture.pixelColor(2, 4)); // the backdrop over the content's top
        QCOMPARE(picture.pixelColor(130, 200), QColor(Qt::red));

        // Off: no padding, clip or background; the content is all there is.
        island.setOn(false);
        QCOMPARE(content->geometry(), island.rect());
        picture = island.grab().toImage();
        // The points include the first and last pixel of the 260 x 400 widget, and (12, 12), which
        // the rounded corner covered while the island was on.
        for (const QPoint at : {QPoint(0, 0), QPoint(12, 12), QPoint(259, 399), QPoint(130, 200)})
            QCOMPARE(picture.pixelColor(at), QColor(Qt::red));
    }

    // The corners over the content are drawn from a kept layer: after a change of look or size they are what an
    // island made in that look and size shows.
    void islandCornersFollowLookAndSize()
    {
        // Builds the reference island: size and look are set before it is first shown, so it
        // cannot hold corners drawn for another look or size. The look is the one in use at the
        // time of the call.
        const auto redIsland = [](QSize size) {
            auto island = std::make_unique<SidebarIsland>();
            auto *content = new QWidget;
            content->setAutoFillBackground(true);
            QPalette palette = content->palette();
            palette.setColor(QPalette::Window, Qt::red);
            content->setPalette(palette);
            island->setContent(content);
            island->resize(size);
            island->show();
            QCoreApplication::processEvents();
            return island;
        };
        kit_test::useLook(u"light"_qs);
        const auto kept = redIsland(QSize(260, 400));
        const QImage light = kept->grab().toImage();
        kit_test::useLook(u"dark"_qs);
        QCoreApplication::processEvents();
        const QImage dark = kept->grab().toImage();
        // Without this check the comparisons below would also pass if changing the look had no
        // effect at all.
        QVERIFY(dark != light);
        // The reference is a temporary that lives to the end of the statement, long enough to be
        // grabbed.
        QCOMPARE(dark, redIsland(QSize(260, 400))->grab().toImage());
        // Now the size changes while the look stays dark; after that the look changes at the new
        // size. Each change alone has to renew the corners.
        kept->resize(240, 300);
        QCoreApplication::processEvents();
        QCOMPARE(kept->grab().toImage(), redIsland(QSize(240, 300))->grab().toImage());
        kit_test::useLook(u"light"_qs);
        QCoreApplication::processEvents();
        QCOMPARE(kept->grab().toImage(), redIsland(QSize(240, 300))->grab().toImage());
    }

    void islandPictures_data() { kit_test::addLookAndLanguageRows(); }
    void islandPictures()
    {
        kit_test::RowLook look;
        if (look.suffix().endsWith(u"zh"))
            QSKIP("the island has no text");
        SidebarIsland island;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // The content starts 8 above the island's edge, so a top margin of 20 leaves 12 between
        // that edge and the first row.
        layout->setContentsMargins(8, 20, 8, 8);
        for (const QString &name : {u"Home"_qs, u"All recordings"_qs, u"Review"_qs})
            layout->addWidget(tst_sidebar_rows_detail::row(content, name));
        // The stretch takes up the spare height, so the rows stay together at the top instead of
        // spreading out.
        layout->addStretch();
        island.setContent(content);
        island.resize(260, 300);
        island.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&island, u"sidebar-island-"_qs + look.suffix());
    }
};

PELKO_TEST(SidebarRowsTest)

} // namespace pelko

#include "tst_sidebar_rows.moc"
