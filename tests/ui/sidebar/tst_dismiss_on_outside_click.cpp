// A floating card closes on a press outside its regions, in its window or another, and on Escape; presses are
// still delivered, Escape is not, and no filter outlives the open card or its owner.
#include "sidebar_test_window.h"
#include "support/test_registry.h"
#include "ui/kit/click_regions.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QSignalSpy>

namespace pelko {

// One window with four children that don't overlap, so a click at the centre of one reaches that
// one alone. The card and the button are the regions; the row and the focused widget stand for
// everything outside them.
class DismissScene
{
public:
    DismissScene()
        : window(sidebar_test::shownWindow())
    {
        card = new sidebar_test::CountingWidget(window.get());
        card->setGeometry(100, 20, 150, 100);
        button = new sidebar_test::CountingWidget(window.get());
        button->setGeometry(10, 190, 40, 40);
        row = new SidebarRowButton(window.get());
        row->setGeometry(10, 130, 200, 34);
        focused = new sidebar_test::CountingWidget(window.get());
        focused->setFocusPolicy(Qt::StrongFocus);
        focused->setGeometry(260, 190, 40, 40);
        for (QWidget *widget : {static_cast<QWidget *>(card), static_cast<QWidget *>(button),
                                static_cast<QWidget *>(row), static_cast<QWidget *>(focused)})
            widget->show();
        focused->setFocus();
        // Switches monitoring off as it counts, the way closing the card would, so a test that
        // wants a second dismissal has to call setActive(true) again. The lambda holds this, so a
        // scene must stay where it was built.
        dismiss = new DismissOnOutsideClick(window.get(), {ClickRegion(card), ClickRegion(button)}, [this] {
            ++dismissals;
            dismiss->setActive(false);
        });
        dismiss->setActive(true);
    }

    // Parent of every widget below, which are plain pointers the scene does not delete.
    std::unique_ptr<QWidget> window;
    sidebar_test::CountingWidget *card;
    sidebar_test::CountingWidget *button;
    sidebar_test::CountingWidget *focused;
    SidebarRowButton *row;
    DismissOnOutsideClick *dismiss;
    int dismissals = 0;
};

class DismissOnOutsideClickTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pressesInsideKeepItOpen()
    {
        DismissScene scene;
        sidebar_test::clickThroughWindow(scene.card);
        // A right press in a region must keep the card open just as a left one does.
        sidebar_test::clickThroughWindow(scene.button, Qt::RightButton);
        QCOMPARE(scene.dismissals, 0);
        QCOMPARE(scene.card->presses, 1);
        QCOMPARE(scene.button->presses, 1);
        QVERIFY(scene.dismiss->isMonitoring());
    }

    void pressesOutsideDismissAndAreDelivered()
    {
        DismissScene scene;
        // (300, 20) is bare window: the card ends at x = 249 and the focused widget starts at y =
        // 190.
        QTest::mouseClick(scene.window->windowHandle(), Qt::RightButton, {}, QPoint(300, 20));
        QCOMPARE(scene.dismissals, 1);
        QVERIFY(!scene.dismiss->isMonitoring());

        // The first dismissal turned monitoring off, so without this the press on the row would go
        // uncounted.
        scene.dismiss->setActive(true);
        QSignalSpy rowClicked(scene.row, &QAbstractButton::clicked);
        sidebar_test::clickThroughWindow(scene.row);
        QCOMPARE(scene.dismissals, 2);
        // The press that dismissed also completed a click on the row, so it was not swallowed.
        QCOMPARE(rowClicked.count(), 1);
    }

    void pressInAnotherWindowDismisses()
    {
        DismissScene scene;
        auto second = sidebar_test::shownWindow(200, 200);
        // Where the card lies in its own window still counts as outside here.
        QTest::mouseClick(second->windowHandle(), Qt::LeftButton, {}, QPoint(150, 50));
        QCOMPARE(scene.dismissals, 1);
    }

    void escapeDismissesAndIsConsumed()
    {
        DismissScene scene;
        // Key events follow focus, and a widget has focus only while its window is active, hence
        // both waits.
        scene.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scene.window.get()));
        QTRY_VERIFY(scene.focused->hasFocus());
        // An ordinary key goes through and dismisses nothing, which shows the key path works
        // before Escape is tried.
        sidebar_test::keyThroughWindow(scene.focused, Qt::Key_A);
        QCOMPARE(scene.dismissals, 0);
        QCOMPARE(scene.focused->keys, QList<int>{Qt::Key_A});
        sidebar_test::keyThroughWindow(scene.focused, Qt::Key_Escape);
        QCOMPARE(scene.dismissals, 1);
        // Still only A: Escape was used up by the dismissal.
        QCOMPARE(scene.focused->keys, QList<int>{Qt::Key_A});
    }

    void oneFilterAtMost()
    {
        // The count is shared by all instances, so the checks are relative to what was there at
        // the start.
        const int before = DismissOnOutsideClick::monitorCount();
        {
            DismissScene scene;
            for (int i = 0; i < 10; ++i) {
                scene.dismiss->setActive(false);
                scene.dismiss->setActive(true);
                // Repeats the call while already active; a second filter would make the count
                // before + 2.
                scene.dismiss->setActive(true);
                QCOMPARE(DismissOnOutsideClick::monitorCount(), before + 1);
            }
            scene.dismiss->setActive(false);
            QCOMPARE(DismissOnOutsideClick::monitorCount(), before);
            // The owner goes while the card is open.
            scene.dismiss->setActive(true);
        }
        QCOMPARE(DismissOnOutsideClick::monitorCount(), before);
    }

    void regionWhoseWidgetIsGoneIsSkipped()
    {
        DismissScene scene;
        // Read before the delete: (174, 69), a point that is bare window once the card is gone.
        const QPoint cardCentre = scene.card->geometry().center();
        delete scene.card;
        QTest::mouseClick(scene.window->windowHandle(), Qt::LeftButton, {}, cardCentre);
        QCOMPARE(scene.dismissals, 1);
    }
};

PELKO_TEST(DismissOnOutsideClickTest)

} // namespace pelko

#include "tst_dismiss_on_outside_click.moc"
