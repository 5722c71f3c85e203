/*
 * Checks which points of a window an arrow overlay claims, and where presses land when it claims
 * nothing. The tests place an ArrowOverlayHostingView or an ArrowCursorZone in a window by hand,
 * then ask hitsOverlay about points in that window's coordinates. An overlay answers for its
 * active rectangle, a zone for its whole geometry; fading, hiding, deleting or asking about
 * another window turns the answer to no. The last test sends real clicks and counts the presses
 * that arrive at a sibling below.
 */
#include "support/test_registry.h"
#include "ui/kit/arrow_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {
namespace arrow_overlay_test {

// Counts the presses that reach it, as a text view beneath an overlay would.
class Beneath : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace arrow_overlay_test

class ArrowOverlayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void activeRectDecidesHits_data()
    {
        QTest::addColumn<std::optional<QRectF>>("active");
        QTest::addColumn<bool>("inside");
        QTest::newRow("unset") << std::optional<QRectF>() << false;
        // A rectangle that is set but has no width must behave exactly like an unset one.
        QTest::newRow("zero width") << std::optional<QRectF>(QRectF(10, 10, 0, 40)) << false;
        QTest::newRow("set") << std::optional<QRectF>(QRectF(10, 10, 40, 40)) << true;
    }
    void activeRectDecidesHits()
    {
        QFETCH(std::optional<QRectF>, active);
        QFETCH(bool, inside);
        QWidget window;
        window.resize(300, 200);
        auto *overlay = new ArrowOverlayHostingView(nullptr, &window);
        overlay->setGeometry(100, 50, 100, 100);
        overlay->setActiveRect(active);
        window.show();
        const QPointF inActive(130, 80); // (30, 30) in the overlay
        QCOMPARE(overlay->hitTest(inActive) != nullptr, inside);
        QCOMPARE(ArrowOverlayHostingView::hitsOverlay(&window, inActive), inside);
        // Maps to (90, 90) in the overlay. The active rectangle ends at 50 both ways, so even the
        // "set" row must miss here.
        QCOMPARE(overlay->hitTest(QPointF(190, 140)), nullptr); // outside the rectangle, inside the view
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(190, 140)));
        // The overlay holds a cursor of its own only while its rectangle can be hit.
        QCOMPARE(overlay->testAttribute(Qt::WA_SetCursor), inside);
    }

    void fadedHiddenOrForeignOverlaysDoNotCount()
    {
        QWidget window;
        window.resize(300, 200);
        auto *overlay = new ArrowOverlayHostingView(nullptr, &window);
        overlay->setGeometry(0, 0, 100, 100);
        overlay->setActiveRect(QRectF(0, 0, 100, 100));
        window.show();
        QVERIFY(ArrowOverlayHostingView::hitsOverlay(&window, QPointF(50, 50)));

        auto *fade = new QGraphicsOpacityEffect(overlay);
        // Nearly invisible counts as absent although the widget is still shown; at 0.5 below it
        // counts again.
        fade->setOpacity(0.01);
        overlay->setGraphicsEffect(fade);
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(50, 50)));
        fade->setOpacity(0.5);
        QVERIFY(ArrowOverlayHostingView::hitsOverlay(&window, QPointF(50, 50)));
        overlay->hide();
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(50, 50)));

        QWidget other;
        other.resize(300, 200);
        other.show();
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&other, QPointF(50, 50)));
    }

    void zonesClaimTheirRectangleInTheirWindowOnly()
    {
        QWidget window;
        window.resize(300, 200);
        auto *holder = new QWidget(&window);
        holder->setGeometry(20, 20, 200, 100);
        auto *zone = new ArrowCursorZone(holder);
        // In window coordinates the zone covers x from 30 to 80 and y from 30 to 60, so (40, 40)
        // is inside and (100, 40) is past its right edge.
        zone->setGeometry(10, 10, 50, 30);
        window.show();
        QVERIFY(ArrowOverlayHostingView::hitsOverlay(&window, QPointF(40, 40)));
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(100, 40)));
        QVERIFY(zone->testAttribute(Qt::WA_TransparentForMouseEvents));

        QWidget other;
        other.resize(300, 200);
        other.show();
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&other, QPointF(40, 40)));

        holder->hide(); // a hidden ancestor hides the zone
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(40, 40)));
        // Shown again before the delete, so that the miss that follows can only come from the zone
        // being gone.
        holder->show();
        delete zone; // a zone that is gone drops out
        QVERIFY(!ArrowOverlayHostingView::hitsOverlay(&window, QPointF(40, 40)));
    }

    void clicksOutsideTheActiveRectReachTheViewBeneath()
    {
        QWidget window;
        window.resize(300, 200);
        // Created before the overlay, which puts it lower in the stacking order.
        auto *beneath = new arrow_overlay_test::Beneath(&window);
        beneath->setGeometry(0, 0, 300, 200);
        auto *overlay = new ArrowOverlayHostingView(nullptr, &window);
        overlay->setGeometry(0, 0, 300, 200);
        overlay->setActiveRect(QRectF(0, 0, 100, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The click is addressed to the overlay itself. Qt hands an ignored press to the parent,
        // not to a sibling, so the overlay has to pass it on for this count to rise.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(beneath->presses, 1);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(beneath->presses, 1);
    }
};

PELKO_TEST(ArrowOverlayTest)

} // namespace pelko

#include "tst_arrow_overlay.moc"
