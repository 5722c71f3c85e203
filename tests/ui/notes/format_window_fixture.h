#pragma once
// A main window as the notes page lays it out: a notes editor filling it, the format sheet's slot near its
// top-right corner, the side panel's state, and the settings on a real file.
#include "core/settings.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/notes/notes_format_panel.h"
#include "ui/notes/notes_format_sheet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWindow>
#include <memory>

namespace pelko::notes_test {

inline SummaryDocument notesDocument(bool chinese = false)
{
    using Kind = DocBlock::Kind;
    const auto t = [chinese](const char *en, const char *zh) { return QString::fromUtf8(chinese ? zh : en); };
    return editor_test::documentOf({editor_test::paragraph(Kind::h1, t("Thermodynamics", "热力学")),
                                    editor_test::paragraph(Kind::text, t("Entropy of an isolated system never decreases.",
                                                                         "孤立系统的熵永不减少。")),
                                    editor_test::paragraph(Kind::bullet, t("Melting ice example", "冰融化的例子")),
                                    editor_test::paragraph(Kind::text, t("Second law in practice.", "第二定律的应用。"))});
}

// Keeps the settings in a file of a temporary folder; a second store on the same file sees what the first wrote.
class SettingsFile
{
public:
    SettingsFile() { reopen(); }
    ~SettingsFile() { Settings::setStandard(std::make_shared<Settings>()); }
    void reopen()
    {
        Settings::setStandard(nullptr);
        Settings::setStandard(std::make_shared<Settings>(m_dir.filePath(QStringLiteral("settings.json"))));
    }

private:
    QTemporaryDir m_dir;
};

class FormatWindow
{
public:
    static constexpr QSize kSize{900, 700};
    // The slot's frame; its top-right corner is where a first show puts the card's.
    static constexpr QRect kSlot{520, 60, 368, 560};

    explicit FormatWindow(bool chinese = false)
        : state(&settings)
    {
        window.resize(kSize);
        SummaryEditorView::Params params;
        params.docKey = QStringLiteral("notes-1");
        params.document = notesDocument(chinese);
        params.mode = DocEditorMode::notes;
        params.bridge = &bridge;
        params.topMargin = 70;
        params.bottomMargin = 60;
        editor = new SummaryEditorView(params, &window);
        editor->setGeometry(QRect(QPoint(0, 0), kSize));
        slot = new FormatSheetSlot(bridge, state, &window);
        slot->setGeometry(kSlot);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        text()->setFocus();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
    ~FormatWindow() { state.setFormatSheetOpen(false); }

    DocTextView *text() const { return editor->textView(); }
    NotesFormatPanel &panel() { return NotesFormatPanel::of(&window); }
    NotesFormatSheet *sheet() { return panel().panel() ? panel().panel()->root()->sheet() : nullptr; }
    // The card's rectangle in the window.
    QRect card()
    {
        FloatingPanel *floating = panel().panel();
        return floating ? floating->sheetArea().translated(floating->pos()).toRect() : QRect();
    }

    // Opens the sheet and lets the slot show it one turn later.
    void open()
    {
        state.setFormatSheetOpen(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Places the caret (or a selection) in paragraph `paragraph`.
    void select(int paragraph, int from, int to)
    {
        const int start = text()->document()->findBlockByNumber(paragraph).position();
        QTextCursor cursor = text()->textCursor();
        cursor.setPosition(start + from);
        cursor.setPosition(start + to, QTextCursor::KeepAnchor);
        text()->setTextCursor(cursor);
        QCoreApplication::processEvents();
    }
    // A press and release at a point of the window, dispatched as the window system would.
    void clickAt(QPoint point)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        QCoreApplication::processEvents();
    }
    // A drag with the left button from `from` through `to`, in window points.
    void dragFrom(QPoint from, QPoint to)
    {
        QWindow *handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, (from + to) / 2);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
    }

    Settings settings;
    ChatPanelState state;
    NotesEditorBridge bridge;
    QWidget window;
    SummaryEditorView *editor = nullptr;
    FormatSheetSlot *slot = nullptr;
};

} // namespace pelko::notes_test
