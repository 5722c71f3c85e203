/*
 * Walks the accessibility tree of a small window to check that purely visual widgets give a screen
 * reader nothing to read. Each data row carries a function that builds one decoration, and the
 * single test body calls it with a fresh window, shows the window and inspects the elements
 * reached from it. An ordinary label in the same window serves as the control.
 */
#include "account/avatars/avatar_animal.h"
#include "live/notes/live_presence_model.h"
#include "support/accessible_tree.h"
#include "support/test_registry.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/kit/panel_toggle_icon.h"
#include "ui/kit/split_handle.h"
#include "ui/live/live_device_glyph.h"
#include "ui/live/notes_edit_lock.h"
#include "ui/notices/app_popup_image.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace hidden_decorations_test {

// Makes the decoration inside `window` and answers it.
using Make = std::function<QWidget *(QWidget *window)>;

} // namespace hidden_decorations_test

class HiddenDecorationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Decorations and covering layers stay in view but out of the accessibility tree's content: walking it from
    // the window reaches the element itself only as an invisible leaf with no name, and nothing inside it, while
    // a label beside it is still reached.
    void decorationsAreHiddenFromAccessibility_data()
    {
        namespace d = hidden_decorations_test;
        // The rows hold functions instead of widgets because the window that is to be the parent
        // exists only once the test body runs. Each lambda is wrapped in d::Make since the column
        // accepts exactly that type.
        QTest::addColumn<d::Make>("make");
        QTest::newRow("live device glyph") << d::Make([](QWidget *window) -> QWidget * {
            return new LiveDeviceGlyph(u"ipad"_s, false, 13, window);
        });
        QTest::newRow("AI flow on the ask input")
            << d::Make([](QWidget *window) -> QWidget * { return new MacAIFlow(window); });
        QTest::newRow("popup picture") << d::Make([](QWidget *window) -> QWidget * {
            return new AppPopupImage(QUrl(u"http://127.0.0.1:9/picture.png"_s), 24, 12, window);
        });
        QTest::newRow("animal avatar") << d::Make([](QWidget *window) -> QWidget * {
            return new AnimalAvatar(AvatarAnimal::fox, 40, window);
        });
        QTest::newRow("panel toggle symbol") << d::Make([](QWidget *window) -> QWidget * {
            return new PanelToggleIcon(PanelToggleIcon::Side::leading, 16, window);
        });
        QTest::newRow("split handle")
            << d::Make([](QWidget *window) -> QWidget * { return new SplitHandle([](qreal) {}, {}, {}, true, window); });
        QTest::newRow("editing lock's dimming") << d::Make([](QWidget *window) -> QWidget * {
            // Static, so that it outlives the lock, which stays in the window after this function
            // has returned.
            static LivePresenceModel presence;
            auto *editor = new QLabel(u"Notes under the lock"_s, window);
            auto *lock = new NotesEditLock(presence, editor, window);
            lock->dimmingLayer()->show();
            // Gives the layer a child with readable text, so the check that nothing inside is
            // reached has something to catch.
            new QLabel(u"Inside the dimming"_s, lock->dimmingLayer());
            // The layer is what gets checked, not the lock that provides it.
            return lock->dimmingLayer();
        });
    }
    void decorationsAreHiddenFromAccessibility()
    {
        namespace d = hidden_decorations_test;
        QFETCH(d::Make, make);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *beside = new QLabel(u"Beside"_s, &window);
        layout->addWidget(beside);
        // Made before window.show(), which shows existing children along with the window; a child
        // added afterwards would stay hidden, and its invisible state would then say nothing about
        // how it treats accessibility.
        QWidget *decoration = make(&window);
        window.resize(300, 300);
        window.show();
        // The search is recursive and comes after show(), so nested objects and those created
        // while showing are included.
        const QList<QObject *> inside = decoration->findChildren<QObject *>();
        bool decorationReached = false;
        bool besideReached = false;
        for (QAccessibleInterface *element : test::reachableElements(&window)) {
            besideReached = besideReached || element->object() == beside;
            if (element->object() == decoration) {
                decorationReached = true;
                QVERIFY(element->state().invisible);
                QCOMPARE(element->childCount(), 0);
                QVERIFY(element->text(QAccessible::Name).isEmpty());
            }
            // Compares by object, so an unnamed inner element fails as well; the name only helps
            // to tell which one got through.
            QVERIFY2(!inside.contains(element->object()), qPrintable(element->text(QAccessible::Name)));
        }
        // Without these two flags an empty walk would pass, because the checks in the loop run
        // only for elements that were reached. The label shows that the walk works, and the second
        // flag that the decoration's own checks were made.
        QVERIFY(besideReached);
        QVERIFY(decorationReached);
    }
};

PELKO_TEST(HiddenDecorationsTest)

} // namespace pelko

#include "tst_hidden_decorations.moc"
