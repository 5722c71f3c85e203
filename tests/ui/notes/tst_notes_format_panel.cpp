// The floating format panel over a main window with a notes editor: where it appears, how it is dragged and kept
// inside the window, what it remembers across a relaunch, and that the margin around the card belongs to the
// window below.
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/notes/format_window_fixture.h"
#include "ui/notes/notes_format_panel.h"

#include <QScopeGuard>
#include <QWheelEvent>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_format_panel_test {

// Records which widgets receive presses and wheel turns, anywhere in the application.
class Receivers : public QObject
{
public:
    Receivers() { qApp->installEventFilter(this); }
    ~Receivers() override { qApp->removeEventFilter(this); }
    QList<QPointer<QWidget>> presses;
    QList<QPointer<QWidget>> moves;
    QList<QPointer<QWidget>> wheels;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            if (event->type() == QEvent::MouseButtonPress)
                presses.append(widget);
            else if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons())
                moves.append(widget);
            else if (event->type() == QEvent::Wheel)
                wheels.append(widget);
        }
        return false;
    }
};

bool allWithin(const QList<QPointer<QWidget>> &widgets, const QWidget *ancestor)
{
    if (widgets.isEmpty())
        return false;
    for (const QPointer<QWidget> &widget : widgets)
        if (!widget || (widget != ancestor && !ancestor->isAncestorOf(widget)))
            return false;
    return true;
}

// A point on the header's drag area, in window points.
QPoint handlePoint(notes_test::FormatWindow &w)
{
    QWidget *area = w.sheet()->dragArea();
    return area->mapTo(&w.window, QPoint(60, area->height() / 2));
}

} // namespace notes_format_panel_test

namespace fpt = notes_format_panel_test;

class NotesFormatPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstShowGrowsFromTheTopRightCorner_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The card comes in grown from 0.92 about its top-right corner and faded in along its spring, as a picture laid
    // over it that takes no press; with reduce motion it stands at once.
    void firstShowGrowsFromTheTopRightCorner()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        QVERIFY(w.panel().isVisible());
        if (!reduceMotion) {
            QVERIFY(w.panel().appearProgress() < 1);
            test::stepAnimations(&w.window, 80);
            const qreal progress = w.panel().appearProgress();
            QVERIFY2(progress > 0 && progress < 1, qPrintable(QString::number(progress)));
            test::saveWidgetPng(&w.window, u"notes-format-panel-appearing"_s);
            test::stepAnimations(&w.window, 2000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(w.panel().appearProgress(), 1.0);
        test::saveWidgetPng(&w.window, u"notes-format-panel-shown"_s);
    }

    void firstShowMeetsTheAnchorAndASecondShowChangesNothing()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        QVERIFY(w.panel().isVisible());
        const QRect slot = notes_test::FormatWindow::kSlot;
        QCOMPARE(w.card().topRight() + QPoint(1, 0), slot.topRight() + QPoint(1, 0));
        QCOMPARE(w.card().width(), int(NotesFormatSheet::kWidth));
        const QRect before = w.panel().panel()->geometry();

        w.panel().show(w.bridge, w.state, 900, QPointF(300, 300));
        QCOMPARE(w.panel().panel()->geometry(), before);
        // The slot asked the editor to hide its own toolbar, and nobody took the editor's focus.
        QCOMPARE(QApplication::focusWidget(), w.text());
    }

    void aDraggedPlaceSurvivesARelaunch()
    {
        notes_test::SettingsFile file;
        QPoint offset;
        {
            notes_test::FormatWindow w;
            w.open();
            const QPoint from = fpt::handlePoint(w);
            const QPoint start = w.card().topLeft();
            w.dragFrom(from, from + QPoint(-250, 120));
            QCOMPARE(w.card().topLeft(), start + QPoint(-250, 120));
            offset = w.card().topLeft();
            const std::optional<QVariantList> stored = Settings::standard().listValue(NotesFormatPanel::kPositionKey);
            QVERIFY(stored);
            QCOMPARE(*stored, (QVariantList{double(offset.x()), double(offset.y())}));
        }
        file.reopen();
        notes_test::FormatWindow again;
        again.window.move(again.window.pos() + QPoint(40, 30));
        again.open();
        QCOMPARE(again.card().topLeft(), offset);
    }

    void aStoredPlaceThatIsNotTwoNumbersIsIgnored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("texts") << QVariant(QVariantList{u"10"_s, u"20"_s});
        QTest::newRow("one number") << QVariant(QVariantList{10.0});
        QTest::newRow("three numbers") << QVariant(QVariantList{10.0, 20.0, 30.0});
        QTest::newRow("a text") << QVariant(u"10,20"_s);
        QTest::newRow("number and text") << QVariant(QVariantList{10.0, u"x"_s});
        QTest::newRow("a flag") << QVariant(QVariantList{true, 20.0});
    }
    void aStoredPlaceThatIsNotTwoNumbersIsIgnored()
    {
        QFETCH(QVariant, stored);
        notes_test::SettingsFile file;
        if (stored.typeId() == QMetaType::QVariantList)
            Settings::standard().setList(NotesFormatPanel::kPositionKey, stored.toList());
        else
            Settings::standard().setString(NotesFormatPanel::kPositionKey, stored.toString());
        notes_test::FormatWindow w;
        w.open();
        QCOMPARE(w.card().topRight(), notes_test::FormatWindow::kSlot.topRight());
    }

    void theCardStaysSixPointsInside()
    {
        notes_test::SettingsFile file;
        // A stored place far outside comes back to the nearest place inside.
        Settings::standard().setList(NotesFormatPanel::kPositionKey, {5000.0, -300.0});
        notes_test::FormatWindow w;
        w.open();
        const QSize window = notes_test::FormatWindow::kSize;
        QCOMPARE(w.card().topLeft(), QPoint(window.width() - 300 - 6, 6));

        // Dragged past each edge, it stops 6 points inside.
        w.dragFrom(fpt::handlePoint(w), fpt::handlePoint(w) + QPoint(-2000, -2000));
        QCOMPARE(w.card().topLeft(), QPoint(6, 6));
        w.dragFrom(fpt::handlePoint(w), fpt::handlePoint(w) + QPoint(3000, 3000));
        QCOMPARE(w.card().right() + 1, window.width() - 6);
        QCOMPARE(w.card().bottom() + 1, window.height() - 6);

        // Growing near the bottom pushes it up.
        const int top = w.card().top();
        w.sheet()->toggleGroup(NotesFormatSheet::Group::paragraph);
        QCoreApplication::processEvents();
        QVERIFY(w.card().top() < top);
        QCOMPARE(w.card().bottom() + 1, window.height() - 6);

        // Shrinking the window pulls it back inside.
        w.window.resize(600, 450);
        QCoreApplication::processEvents();
        QCOMPARE(w.card().right() + 1, 600 - 6);
        QCOMPARE(w.card().bottom() + 1, 450 - 6);
        // Too short for the whole card: the top stays inside.
        w.window.resize(600, 200);
        QCoreApplication::processEvents();
        QCOMPARE(w.card().top(), 6);
    }

    void theMarginBelongsToTheWindowBelow()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.state.setFormatSheetPinned(false);
        w.open();
        w.state.setFormatSheetPinned(true); // the press in the margin must not close the card in this test
        const QRect card = w.card();
        const QPoint margin = card.bottomLeft() + QPoint(40, 20); // in the shadow under the card
        const QRect shadowed = card.marginsAdded(QMargins(int(FormatPanelRoot::kSide), int(FormatPanelRoot::kTop),
                                                          int(FormatPanelRoot::kSide), int(FormatPanelRoot::kBottom)));
        QVERIFY(shadowed.contains(margin) && !card.contains(margin));

        fpt::Receivers receivers;
        w.clickAt(margin);
        QVERIFY(fpt::allWithin(receivers.presses, w.editor));

        // A drag that starts in the margin stays with the editor while it crosses the card.
        receivers.presses.clear();
        w.dragFrom(margin, card.center());
        QVERIFY(fpt::allWithin(receivers.presses, w.editor));
        QVERIFY(fpt::allWithin(receivers.moves, w.editor));

        // Handed to the window as the window system hands it, so the window finds the widget under the pointer.
        QWheelEvent wheel(QPointF(margin), w.window.mapToGlobal(QPointF(margin)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.window.windowHandle(), &wheel);
        QCoreApplication::processEvents();
        QVERIFY(fpt::allWithin(receivers.wheels, w.editor));

        // A press on the card goes to the card.
        receivers.presses.clear();
        w.clickAt(card.center());
        QVERIFY(fpt::allWithin(receivers.presses, w.panel().panel()));
    }

    void closingTheWindowHidesThePanel()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        QVERIFY(w.panel().isVisible());
        w.window.close();
        QCoreApplication::processEvents();
        QVERIFY(!w.panel().isVisible());
        QVERIFY(!w.panel().panel());
    }
};

PELKO_TEST(NotesFormatPanelTest)

} // namespace pelko

#include "tst_notes_format_panel.moc"
