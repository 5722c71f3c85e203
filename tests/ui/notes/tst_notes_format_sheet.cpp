// The notes format sheet over a window with a notes editor: its chips and groups act on the editor through the
// bridge, the slot shows and hides the panel from the side panel's state, and presses elsewhere close an unpinned
// sheet while still reaching what they were aimed at.
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/notes/format_window_fixture.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_format_sheet_test {

using Kind = DocBlock::Kind;

// Stands in for the editor behind a bridge: records what the sheet asks for.
class ActionLog : public QObject
{
public:
    void attachTo(NotesEditorBridge &bridge)
    {
        bridge.attach(this, [this](const FormatAction &action) { actions.append(action); }, [] {});
    }
    QList<FormatAction> actions;
};

void press(QAbstractButton *button)
{
    QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(button->window(), button->rect().center()));
    QCoreApplication::processEvents();
}

// The opacity the rows of the sheet's kind list are drawn at (each through its own effect); -1 when they differ.
qreal rowsOpacity(const QList<StyleRow *> &rows)
{
    qreal opacity = rows.isEmpty() ? -1 : ShapeEffect::of(rows.first())->opacity();
    for (StyleRow *row : rows)
        if (ShapeEffect::of(row)->opacity() != opacity)
            return -1;
    return opacity;
}

// A press and release delivered to `button` itself, without a turn of the event loop, so no animation moves on
// before the test steps it.
void clickNow(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

Kind kindOf(notes_test::FormatWindow &w, int paragraph)
{
    const std::optional<BlockInfo> info =
        DocStyle::blockInfo(w.text()->document()->findBlockByNumber(paragraph));
    return info ? info->kind : Kind::text;
}

} // namespace notes_format_sheet_test

namespace fst = notes_format_sheet_test;

class NotesFormatSheetTest : public QObject
{
    Q_OBJECT
    using Kind = DocBlock::Kind;
private Q_SLOTS:
    void sizeChipsWaitForASelection()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.select(1, 3, 3);
        w.open();
        NotesFormatSheet *sheet = w.sheet();
        QVERIFY(!sheet->largerChip()->isEnabled());
        QVERIFY(!sheet->smallerChip()->isEnabled());
        fst::press(sheet->largerChip());
        for (const DocRun &run : w.text()->currentDocument().blocks.at(1).runs)
            QVERIFY(!run.size);

        w.select(1, 0, 7);
        QVERIFY(sheet->largerChip()->isEnabled());
        fst::press(sheet->largerChip());
        const SummaryDocument after = w.text()->currentDocument();
        QVERIFY(after.blocks.at(1).runs.front().size.has_value());
        // The editor kept its focus and its selection through the click.
        QCOMPARE(QApplication::focusWidget(), w.text());
        QCOMPARE(w.text()->textCursor().selectedText().size(), 7);

        fst::press(sheet->boldChip());
        QVERIFY(w.bridge.bold());
        QVERIFY(sheet->boldChip()->isActive());
        QCOMPARE(QApplication::focusWidget(), w.text());
    }

    void kindsOfTheTwoGroups()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.select(2, 2, 2); // in the bullet paragraph
        w.open();
        NotesFormatSheet *sheet = w.sheet();
        QCOMPARE(w.bridge.listKind(), std::optional<DocBlockKind>(Kind::bullet));

        // Picking the current list kind takes the paragraph out of the list.
        fst::press(sheet->groupButton(NotesFormatSheet::Group::list));
        QCOMPARE(sheet->kindRows().size(), 5);
        fst::press(sheet->kindRows().at(0));
        QCOMPARE(fst::kindOf(w, 2), Kind::text);
        QVERIFY(!sheet->openGroup());

        // Picking a kind that is not current makes the list.
        fst::press(sheet->groupButton(NotesFormatSheet::Group::list));
        fst::press(sheet->kindRows().at(1));
        QCOMPARE(fst::kindOf(w, 2), Kind::numbered);

        // The current paragraph style is applied again, not taken away.
        w.select(0, 2, 2);
        fst::ActionLog log;
        log.attachTo(w.bridge);
        sheet->toggleGroup(NotesFormatSheet::Group::paragraph);
        QCOMPARE(sheet->currentKind(NotesFormatSheet::Group::paragraph), std::optional<DocBlockKind>(Kind::h1));
        sheet->pickKind(Kind::h1);
        QCOMPARE(log.actions, QList<FormatAction>{FormatAction::setTextStyle(Kind::h1)});
        // So is a list kind equal to nothing current.
        log.actions.clear();
        sheet->toggleGroup(NotesFormatSheet::Group::list);
        sheet->pickKind(Kind::todo);
        QCOMPARE(log.actions, QList<FormatAction>{FormatAction::setListKind(Kind::todo)});
        QCOMPARE(QApplication::focusWidget(), w.text());
    }

    void groupButtons()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        NotesFormatSheet *sheet = w.sheet();
        using Group = NotesFormatSheet::Group;
        fst::press(sheet->groupButton(Group::paragraph));
        QCOMPARE(sheet->openGroup(), std::optional(Group::paragraph));
        QCOMPARE(sheet->kindRows().size(), 7);
        fst::press(sheet->groupButton(Group::list));
        QCOMPARE(sheet->openGroup(), std::optional(Group::list));
        QCOMPARE(sheet->kindRows().size(), 5);
        fst::press(sheet->groupButton(Group::list));
        QVERIFY(!sheet->openGroup());
        QVERIFY(sheet->kindRows().isEmpty());
    }

    void aBridgeWithoutAStyleShowsTheGroupTitle()
    {
        Settings settings;
        ChatPanelState state(&settings);
        NotesEditorBridge bridge;
        NotesFormatSheet sheet(bridge, state, 400, {});
        QVERIFY(sheet.showsGroupTitle(NotesFormatSheet::Group::paragraph));
        QVERIFY(sheet.showsGroupTitle(NotesFormatSheet::Group::list));
        // No editor: every control is without effect and nothing breaks.
        sheet.toggleGroup(NotesFormatSheet::Group::paragraph);
        sheet.pickKind(Kind::h2);
        sheet.boldChip()->click();

        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.select(1, 1, 1);
        w.open();
        QVERIFY(!w.sheet()->showsGroupTitle(NotesFormatSheet::Group::paragraph));
        QVERIFY(w.sheet()->showsGroupTitle(NotesFormatSheet::Group::list));
    }

    void aHostWithoutDragHandlerGetsNoDrag()
    {
        Settings settings;
        ChatPanelState state(&settings);
        NotesEditorBridge bridge;
        NotesFormatSheet still(bridge, state, 400, {});
        QVERIFY(!still.canDrag());
        QCOMPARE(still.dragArea()->cursor().shape(), Qt::ArrowCursor);
        int drags = 0;
        NotesFormatSheet movable(bridge, state, 400, [&drags](bool, const QPointF &) { ++drags; });
        QCOMPARE(movable.dragArea()->cursor().shape(), Qt::OpenHandCursor);
    }

    void pressesOutsideCloseOnlyAnUnpinnedSheet()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        QTextCursor last(w.text()->document()->findBlockByNumber(3));
        last.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
        const QPoint inText = w.text()->viewport()->mapTo(&w.window, w.text()->cursorRect(last).center());

        // Pinned: a press in the editor leaves the sheet open.
        w.state.setFormatSheetPinned(true);
        w.clickAt(inText);
        QVERIFY(w.state.formatSheetOpen());
        QVERIFY(w.panel().isVisible());

        // Unpinned: the same press closes it and still places the caret.
        w.state.setFormatSheetPinned(false);
        w.select(0, 0, 0);
        w.clickAt(inText);
        QVERIFY(!w.state.formatSheetOpen());
        QCoreApplication::processEvents();
        QVERIFY(!w.panel().isVisible());
        QCOMPARE(w.text()->textCursor().block().blockNumber(), 3);

        // A press in the card's transparent margin counts as outside.
        w.open();
        const QPoint margin = w.card().bottomLeft() + QPoint(30, 20);
        w.clickAt(margin);
        QVERIFY(!w.state.formatSheetOpen());

        // Near the top of the window's content nothing closes.
        w.open();
        w.clickAt(QPoint(200, 40));
        QVERIFY(w.state.formatSheetOpen());
        // A press on the card itself neither.
        w.clickAt(w.card().center());
        QVERIFY(w.state.formatSheetOpen());
    }

    void closingAPinnedSheetUnpinsIt()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        fst::press(w.sheet()->pinButton());
        QVERIFY(w.state.formatSheetPinned());
        fst::press(w.sheet()->closeButton());
        QVERIFY(!w.state.formatSheetOpen());
        QVERIFY(!w.state.formatSheetPinned());
        QCoreApplication::processEvents();
        QVERIFY(!w.panel().isVisible());
        QVERIFY(!w.slot->isWatchingPresses());
        w.open();
        QVERIFY(w.panel().isVisible());
        QVERIFY(!w.state.formatSheetPinned());
    }

    void theSlotWaitsForItsWindowAndAClosedSheetShowsNothing()
    {
        notes_test::SettingsFile file;
        Settings settings;
        ChatPanelState state(&settings);
        NotesEditorBridge bridge;
        // A slot in no shown window: opening shows nothing.
        FormatSheetSlot orphan(bridge, state);
        state.setFormatSheetOpen(true);
        QCoreApplication::processEvents();
        QVERIFY(!orphan.isWatchingPresses());
        state.setFormatSheetOpen(false);

        // Opened and closed again within one turn: nothing shows.
        notes_test::FormatWindow w;
        w.state.setFormatSheetOpen(true);
        w.state.setFormatSheetOpen(false);
        QCoreApplication::processEvents();
        QVERIFY(!w.panel().isVisible());
        QVERIFY(!w.slot->isWatchingPresses());
    }

    void kindListFades_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("closeByPicking");
        QTest::newRow("group button") << false << false;
        QTest::newRow("picked kind") << false << true;
        QTest::newRow("reduce motion, group button") << true << false;
        QTest::newRow("reduce motion, picked kind") << true << true;
    }

    // A group's list fades in over its place as the group opens, and fades out where it stood when the group closes
    // (by its button or by a picked kind), the sheet keeping its height until the list has gone; the rows of a list
    // on its way out take no presses. With reduce motion the list is there or gone at once.
    void kindListFades()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, closeByPicking);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.select(1, 0, 0);
        w.open();
        NotesFormatSheet *sheet = w.sheet();
        QVERIFY(sheet);
        test::stepAnimations(&w.window, 2000);
        const auto between = [](qreal value) { return value > 0.05 && value < 0.95; };
        const int closedHeight = sheet->height();

        fst::clickNow(sheet->groupButton(NotesFormatSheet::Group::paragraph));
        QVERIFY(sheet->kindList()->isVisible());
        const int openHeight = sheet->height();
        QVERIFY(openHeight > closedHeight);
        QCOMPARE(sheet->kindRows().size(), 7);
        if (!reduceMotion) {
            test::stepAnimations(sheet, NotesFormatSheet::kListFadeMilliseconds / 2);
            QVERIFY2(between(fst::rowsOpacity(sheet->kindRows())), qPrintable(QString::number(fst::rowsOpacity(sheet->kindRows()))));
            QCOMPARE(sheet->kindListOpacity(), fst::rowsOpacity(sheet->kindRows()));
            test::stepAnimations(sheet, NotesFormatSheet::kListFadeMilliseconds);
        }
        QCOMPARE(fst::rowsOpacity(sheet->kindRows()), 1.0);

        const QList<StyleRow *> rows = sheet->kindRows();
        const QPoint heading = rows.at(1)->mapTo(&w.window, rows.at(1)->rect().center());
        fst::ActionLog log;
        log.attachTo(w.bridge);
        if (closeByPicking)
            fst::clickNow(rows.at(3));
        else
            fst::clickNow(sheet->groupButton(NotesFormatSheet::Group::paragraph));
        QVERIFY(!sheet->openGroup());
        QVERIFY(sheet->kindRows().isEmpty());
        const QList<FormatAction> sent = log.actions;
        if (!reduceMotion) {
            test::stepAnimations(sheet, NotesFormatSheet::kListFadeMilliseconds / 2);
            QVERIFY(sheet->kindList()->isVisible());
            QCOMPARE(sheet->height(), openHeight);
            QVERIFY2(between(fst::rowsOpacity(rows)), qPrintable(QString::number(fst::rowsOpacity(rows))));
            // A press where a going row stands lands on no row: it sends nothing and leaves the sheet open.
            QWidget *hit = w.window.childAt(heading);
            while (hit && !qobject_cast<StyleRow *>(hit))
                hit = hit->parentWidget();
            QVERIFY(!hit);
            w.clickAt(heading);
            QCOMPARE(log.actions, sent);
            QVERIFY(w.state.formatSheetOpen());
            test::stepAnimations(sheet, NotesFormatSheet::kListFadeMilliseconds);
            QCoreApplication::processEvents();
        }
        QVERIFY(!sheet->kindList()->isVisible());
        QCOMPARE(sheet->height(), closedHeight);
        QCOMPARE(w.card().height(), closedHeight);
    }

    // A list on its way out comes back from where it stands when its group opens again.
    void aLeavingListComesBackFromWhereItStands()
    {
        notes_test::SettingsFile file;
        notes_test::FormatWindow w;
        w.open();
        NotesFormatSheet *sheet = w.sheet();
        QVERIFY(sheet);
        test::stepAnimations(&w.window, 2000);
        using Group = NotesFormatSheet::Group;
        sheet->toggleGroup(Group::list);
        test::stepAnimations(sheet, 1000);
        sheet->toggleGroup(Group::list);
        test::stepAnimations(sheet, NotesFormatSheet::kListFadeMilliseconds / 2);
        const qreal midway = sheet->kindListOpacity();
        QVERIFY(midway > 0.05 && midway < 0.95);
        sheet->toggleGroup(Group::list);
        QCOMPARE(sheet->kindRows().size(), 5);
        QCOMPARE(fst::rowsOpacity(sheet->kindRows()), midway);
        test::stepAnimations(sheet, 1000);
        QCOMPARE(fst::rowsOpacity(sheet->kindRows()), 1.0);
        QVERIFY(sheet->kindList()->isVisible());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        notes_test::SettingsFile file;
        notes_test::FormatWindow w(chinese);
        w.select(2, 0, 4);
        w.open();
        using Group = NotesFormatSheet::Group;
        const auto save = [&](const QString &name) {
            test::stepAnimations(&w.window, 2000);
            QCoreApplication::processEvents();
            test::saveWidgetPng(&w.window, u"notes-format-sheet-"_s + name + u'-' + look.suffix());
        };
        save(u"closed-groups"_s);
        w.sheet()->toggleGroup(Group::paragraph);
        save(u"styles"_s);
        w.state.setFormatSheetPinned(true);
        w.sheet()->toggleGroup(Group::list);
        save(u"lists-pinned"_s);
    }
};

PELKO_TEST(NotesFormatSheetTest)

} // namespace pelko

#include "tst_notes_format_sheet.moc"
