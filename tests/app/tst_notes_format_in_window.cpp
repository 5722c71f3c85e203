// The notes format sheet as the user meets it in the application's own window: a recording opened from the library,
// the side panel opened with the toolbar's button and switched to its notes page, the sheet opened with the
// toolbar's text-format button, a group of paragraph kinds opened and closed with its button. The group's list fades
// in over its place and out where it stood, the card keeping its height until the list has gone; pictures of the
// window are taken halfway and at rest.
#include "road_window.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/notes/notes_format_panel.h"
#include "ui/notes/notes_format_sheet.h"
#include "ui/notes/notes_panel_content.h"
#include "ui/notes/panel_mode_switch.h"

using namespace Qt::StringLiterals;

class NotesFormatInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupListFadesInAndOut()
    {
        using namespace pelko;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        MeetingProject *project = road.summarizedProject();
        QVERIFY(road.openFromLibrary(*project));
        AIChatToolbarControl *control = road.openSidePanel();
        QVERIFY(control);
        StyledButton *notes = control->modeSwitch()->segment(ChatPanelState::Mode::notes);
        QVERIFY(notes && notes->isVisible());
        test::RoadWindow::click(notes);
        road.settle(1.0);
        test::stepAnimations(road.window(), 2000);
        QVERIFY(road.page()->findChild<NotesPanelContent *>() && road.page()->findChild<NotesPanelContent *>()->isVisible());

        QVERIFY(control->formatButton()->isVisible());
        test::RoadWindow::click(control->formatButton());
        road.settle();
        test::stepAnimations(road.window(), 2000);
        FloatingPanel *floating = NotesFormatPanel::of(road.window()).panel();
        QVERIFY(floating && floating->isVisible());
        NotesFormatSheet *sheet = floating->root()->sheet();
        const int closedHeight = sheet->height();
        const auto opacity = [sheet] {
            const QList<StyleRow *> rows = sheet->kindRows();
            return rows.isEmpty() ? -1.0 : ShapeEffect::of(rows.first())->opacity();
        };
        const auto between = [](qreal value) { return value > 0.05 && value < 0.95; };
        const qint64 half = NotesFormatSheet::kListFadeMilliseconds / 2;

        StyledButton *styles = sheet->groupButton(NotesFormatSheet::Group::paragraph);
        test::RoadWindow::click(styles);
        QVERIFY(sheet->kindList()->isVisible());
        test::stepAnimations(sheet, half);
        QVERIFY2(between(opacity()), qPrintable(QString::number(opacity())));
        test::saveWidgetPng(road.window(), u"notes_format_in_window-list-fading-in"_s);
        test::stepAnimations(sheet, 2 * half);
        QCOMPARE(opacity(), 1.0);
        const int openHeight = sheet->height();
        QVERIFY(openHeight > closedHeight);
        test::saveWidgetPng(road.window(), u"notes_format_in_window-list-open"_s);

        test::RoadWindow::click(styles);
        test::stepAnimations(sheet, half);
        QVERIFY(sheet->kindList()->isVisible());
        QCOMPARE(sheet->height(), openHeight);
        QVERIFY2(between(sheet->kindListOpacity()), qPrintable(QString::number(sheet->kindListOpacity())));
        test::saveWidgetPng(road.window(), u"notes_format_in_window-list-fading-out"_s);
        test::stepAnimations(sheet, 2 * half);
        road.settle();
        QVERIFY(!sheet->kindList()->isVisible());
        QCOMPARE(sheet->height(), closedHeight);
        QCOMPARE(floating->sheetArea().height(), qreal(closedHeight));
        test::saveWidgetPng(road.window(), u"notes_format_in_window-list-closed"_s);
    }
};

PELKO_TEST(NotesFormatInWindowTest)

#include "tst_notes_format_in_window.moc"
