/*
 * Checks how NotesEditorBridge reflects the paragraph and selection of a text view, and how it
 * passes actions to the editor attached to it. State flows one way: a test places the caret,
 * mirror() reads the format from the view into a FormatToolbarModel and then updates the bridge,
 * and describe() turns the result into a string to compare. Actions go the other way, through the
 * callbacks given to attach(), and stop when the attached owner is destroyed.
 */
#include "support/test_registry.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/editor/notes_editor_bridge.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;


namespace pelko {
namespace notes_editor_bridge_test {

using Kind = DocBlock::Kind;

// What the editor does after a change: the format at the selection into the toolbar, then into the bridge.
void mirror(const DocTextView &view, FormatToolbarModel &model, NotesEditorBridge &bridge)
{
    const SelectionFormat format = SelectionFormat::of(view);
    // The model has to be filled first: update() takes it as input and would otherwise get the
    // values of the previous selection.
    format.applyTo(model);
    bridge.update(model, format.info, view);
}

// Offsets count from the start of the paragraph; equal ones leave a plain caret. The first
// setPosition moves anchor and caret together, the second only the caret. The paragraph must
// exist, since a block that is not found reports position 0 and the selection would land at the
// start of the text.
void select(DocTextView &view, int paragraph, int from, int to)
{
    const int start = view.document()->findBlockByNumber(paragraph).position();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(start + from);
    cursor.setPosition(start + to, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

// Gives kind, text style and list kind, with a dash for a part that has no value, such as
// "h3/h3/-" for a heading, which is in no list.
QString describe(const NotesEditorBridge &bridge)
{
    return bridge.kind().toRaw() + u'/' + (bridge.textStyle() ? bridge.textStyle()->toRaw() : u"-"_s) + u'/'
        + (bridge.listKind() ? bridge.listKind()->toRaw() : u"-"_s);
}

} // namespace notes_editor_bridge_test

class NotesEditorBridgeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshBridge()
    {
        const NotesEditorBridge bridge;
        QVERIFY(bridge.isEmpty());
        QVERIFY(!bridge.bold() && !bridge.italic() && !bridge.strike() && !bridge.hasSelection());
        // Before the first update there is no text style at all, unlike a plain bullet, which
        // reports the style text.
        QCOMPARE(notes_editor_bridge_test::describe(bridge), u"text/-/-"_s);
        bridge.perform(FormatAction::plain(FormatAction::Type::bold)); // nothing attached: nothing happens
        bridge.flush();
    }

    void paragraphAtCaret_data()
    {
        using Kind = DocBlock::Kind;
        QTest::addColumn<SummaryDocument>("document");
        QTest::addColumn<QString>("state");
        // The last argument is the style laid over the kind, so a bullet can look like an h2 and
        // still be a list item: kind and list kind stay bullet, and only the style says h2.
        QTest::newRow("bullet styled h2") << editor_test::documentOf({editor_test::block(Kind::bullet, {DocRun{.text = u"Point"_s}}, 0, Kind::h2)})
                                          << u"bullet/h2/bullet"_s;
        QTest::newRow("bullet") << editor_test::documentOf({editor_test::paragraph(Kind::bullet, u"Point"_s)}) << u"bullet/text/bullet"_s;
        QTest::newRow("quote styled h6") << editor_test::documentOf({editor_test::block(Kind::quote, {DocRun{.text = u"Said"_s}}, 0, Kind::h6)})
                                         << u"quote/h6/quote"_s;
        QTest::newRow("code") << editor_test::documentOf({editor_test::paragraph(Kind::code, u"let x = 1"_s)}) << u"code/text/code"_s;
        QTest::newRow("h3") << editor_test::documentOf({editor_test::paragraph(Kind::h3, u"Heading"_s)}) << u"h3/h3/-"_s;
        QTest::newRow("footer") << editor_test::documentOf({editor_test::paragraph(Kind::footer, u"End"_s)}) << u"footer/footer/-"_s;
    }
    void paragraphAtCaret()
    {
        QFETCH(SummaryDocument, document);
        QFETCH(QString, state);
        DocTextView view;
        view.loadDocument(document);
        FormatToolbarModel model;
        NotesEditorBridge bridge;
        // A caret two characters in; the shortest text of the rows, "End", has three.
        notes_editor_bridge_test::select(view, 0, 2, 2);
        notes_editor_bridge_test::mirror(view, model, bridge);
        QCOMPARE(notes_editor_bridge_test::describe(bridge), state);
        QCOMPARE(model.kind(), bridge.kind());
        QVERIFY(!bridge.isEmpty() && !bridge.hasSelection());
    }

    void inlineFormatsOfTheSelection()
    {
        using Kind = DocBlock::Kind;
        DocTextView view;
        // The text reads "bold plain slanted": bold covers 0 to 4, the plain run 4 to 11 and the
        // italic one 11 to 18.
        view.loadDocument(editor_test::documentOf(
            {editor_test::block(Kind::text, {DocRun{.text = u"bold"_s, .bold = true}, DocRun{.text = u" plain "_s},
                                             DocRun{.text = u"slanted"_s, .italic = true}})}));
        FormatToolbarModel model;
        NotesEditorBridge bridge;
        QSignalSpy bold(&bridge, &NotesEditorBridge::boldChanged);
        notes_editor_bridge_test::select(view, 0, 0, 4);
        notes_editor_bridge_test::mirror(view, model, bridge);
        QVERIFY(bridge.bold() && bridge.hasSelection() && !bridge.italic());
        // Four bold characters and four plain ones: bold counts only when the whole selection has
        // it.
        notes_editor_bridge_test::select(view, 0, 0, 8);
        notes_editor_bridge_test::mirror(view, model, bridge);
        QVERIFY(!bridge.bold());
        notes_editor_bridge_test::select(view, 0, 11, 16);
        notes_editor_bridge_test::mirror(view, model, bridge);
        QVERIFY(bridge.italic() && !bridge.bold() && !bridge.strike());
        // The same state again is silent.
        notes_editor_bridge_test::mirror(view, model, bridge);
        // On for the first selection, off for the second; the last two updates leave bold as it
        // was.
        QCOMPARE(bold.count(), 2);
    }

    void openLastLineFollowsTheTypingFormat()
    {
        using Kind = DocBlock::Kind;
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(Kind::h1, u"Title"_s)}));
        QTextCursor cursor = view.textCursor();
        cursor.movePosition(QTextCursor::End);
        view.setTextCursor(cursor);
        view.insertNewline(); // Return at the end of a heading: the open last line is body text
        FormatToolbarModel model;
        NotesEditorBridge bridge;
        notes_editor_bridge_test::mirror(view, model, bridge);
        QVERIFY(view.isOnOpenLastLine());
        QCOMPARE(notes_editor_bridge_test::describe(bridge), u"text/text/-"_s);
    }

    void whiteSpaceIsEmpty()
    {
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"  "_s),
                                                   editor_test::paragraph(DocBlock::Kind::text, QString()),
                                                   editor_test::paragraph(DocBlock::Kind::text, u"\t"_s)}));
        FormatToolbarModel model;
        NotesEditorBridge bridge;
        notes_editor_bridge_test::select(view, 0, 0, 0);
        notes_editor_bridge_test::mirror(view, model, bridge);
        QVERIFY(bridge.isEmpty());
    }

    void fallsSilentWhenTheEditorGoes()
    {
        NotesEditorBridge bridge;
        QStringList calls;
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        bridge.attach(first.get(), [&](const FormatAction &) { calls.append(u"first"_s); }, [&] { calls.append(u"first flush"_s); });
        // Attaching a second owner replaces the first, so a call reaches the latest one alone.
        bridge.attach(second.get(), [&](const FormatAction &) { calls.append(u"second"_s); }, [&] { calls.append(u"second flush"_s); });
        bridge.perform(FormatAction::plain(FormatAction::Type::italic));
        // The owner's life is the switch: once it is gone, perform and flush call nothing, and the
        // bridge does not fall back to the first owner, which is still alive.
        second.reset();
        bridge.perform(FormatAction::plain(FormatAction::Type::italic));
        bridge.flush();
        QCOMPARE(calls, QStringList{u"second"_s});
    }
};

PELKO_TEST(NotesEditorBridgeTest)

} // namespace pelko

#include "tst_notes_editor_bridge.moc"
