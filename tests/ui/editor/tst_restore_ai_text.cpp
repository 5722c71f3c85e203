/*
 * Checks RestoreAIText::restore, which puts the paragraphs under a selection back to the wording
 * and kind of the AI summary. Cases build a user's document out of the AI blocks plus edits and
 * extra paragraphs, select some of it in a real text view, call restore and compare paragraphs,
 * toast and undo. Paragraphs are tied to their AI block by origin, the index in the AI document,
 * or else by matching text. Toasts and the language are shared by the whole process, so each test
 * begins by setting the language and ends by dismissing what is showing.
 */
#include "support/test_registry.h"
#include "core/app_language.h"
#include "core/snackbar_center.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/restore_ai_text.h"
#include "ui/editor/test_doc_host.h"

#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;


namespace pelko {
namespace restore_ai_text_test {

using Kind = DocBlock::Kind;

// The AI summary: a heading, a bullet and a paragraph.
std::vector<DocBlock> aiBlocks()
{
    std::vector<DocBlock> blocks{editor_test::paragraph(Kind::h2, u"Decisions"_s),
                                 editor_test::paragraph(Kind::bullet, u"Ship the beta on Friday"_s),
                                 editor_test::paragraph(Kind::text, u"Budget stays at ten thousand"_s)};
    // Each block's origin is its index here, the number by which an edited paragraph later finds
    // its source.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].origin = qint64(i);
    return blocks;
}

DocBlock withOrigin(DocBlock block, std::optional<qint64> origin)
{
    block.origin = origin;
    return block;
}

// The user's summary: the AI blocks with `edits` applied by index, then `extra` paragraphs.
std::vector<DocBlock> userBlocks(const std::vector<std::pair<size_t, DocBlock>> &edits, const std::vector<DocBlock> &extra)
{
    std::vector<DocBlock> blocks = aiBlocks();
    // An edit replaces kind and text but gets the origin of the block it stands in for, as if the
    // user had changed it in place. Indexes must be 0 to 2, since the access is unchecked. Extras
    // are appended as given, so the first of them is paragraph 3.
    for (const auto &[index, block] : edits)
        blocks[index] = withOrigin(block, qint64(index));
    blocks.insert(blocks.end(), extra.begin(), extra.end());
    return blocks;
}

// Each paragraph as "kind:text".
QStringList paragraphs(const DocTextView &view)
{
    QStringList result;
    for (const DocBlock &block : view.currentDocument().blocks)
        result.append(block.kind.toRaw() + u':' + block.plainText());
    return result;
}

} // namespace restore_ai_text_test

class RestoreAITextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The toasts expected in the table are Chinese; setting the language before each test also
    // takes back the switch to English in englishToasts().
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup()
    {
        // A toast left over would satisfy the next test's check that one is showing.
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
    }

    void restore_data()
    {
        using namespace restore_ai_text_test;
        using editor_test::paragraph;
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        QTest::addColumn<bool>("hasAI");
        QTest::addColumn<int>("first"); // the selection runs over these paragraphs; a caret when last < 0
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("after"); // empty: unchanged

        const DocBlock own = paragraph(Kind::text, u"My own thought"_s);
        QTest::newRow("no AI summary") << userBlocks({}, {}) << false << 1 << -1
                                       << u"这条录音还没有 AI 生成的总结可以恢复"_s << QStringList();
        QTest::newRow("caret in an added paragraph") << userBlocks({}, {own}) << true << 3 << -1
                                                     << u"选中的是你自己加的内容，没有 AI 原文可以恢复"_s << QStringList();
        // An origin whose block no longer looks like the paragraph does not count, and the text matches nothing.
        QTest::newRow("foreign origin") << userBlocks({}, {withOrigin(paragraph(Kind::bullet, u"Lunch order"_s), 2)})
                                        << true << 3 << -1 << u"选中的是你自己加的内容，没有 AI 原文可以恢复"_s
                                        << QStringList();
        QTest::newRow("all unchanged") << userBlocks({}, {}) << true << 0 << 2
                                       << u"选中的内容和 AI 原文一样，不用恢复"_s << QStringList();
        // The copy is not given an origin here, yet it is recognised by its text; kind and text
        // agree, so there is nothing to restore.
        QTest::newRow("pasted copy, same format")
            << userBlocks({}, {paragraph(Kind::text, u"Budget stays at ten thousand"_s)}) << true << 3 << -1
            << u"选中的内容和 AI 原文一样，不用恢复"_s << QStringList();
        // Three paragraphs are selected: the edited one is restored, the unchanged one is left out
        // of the count, and the added one is reported as the user's own.
        QTest::newRow("edited, unchanged, added")
            << userBlocks({{1, paragraph(Kind::bullet, u"Ship the beta on Monday"_s)}}, {own}) << true << 1 << 3
            << u"已恢复 1 段（1 段是你加的，没变）"_s
            << QStringList{u"h2:Decisions"_s, u"bullet:Ship the beta on Friday"_s,
                           u"text:Budget stays at ten thousand"_s, u"text:My own thought"_s};
        // The text is the same and only the kind differs, which is enough to count as changed.
        QTest::newRow("bullet made a heading") << userBlocks({{1, paragraph(Kind::h2, u"Ship the beta on Friday"_s)}}, {})
                                               << true << 1 << -1 << u"已把 1 段恢复成 AI 原文"_s
                                               << QStringList{u"h2:Decisions"_s, u"bullet:Ship the beta on Friday"_s,
                                                              u"text:Budget stays at ten thousand"_s};
        // One stray character at the front does not hide the match. The added paragraph takes on
        // the bullet kind of its source, so the AI line now stands in the document twice.
        QTest::newRow("one extra leading character")
            << userBlocks({}, {paragraph(Kind::text, u"•Ship the beta on Friday"_s)}) << true << 3 << -1
            << u"已把 1 段恢复成 AI 原文"_s
            << QStringList{u"h2:Decisions"_s, u"bullet:Ship the beta on Friday"_s,
                           u"text:Budget stays at ten thousand"_s, u"bullet:Ship the beta on Friday"_s};
        // The unchanged bullet between the two edits lies in the selection too but is not counted:
        // two, not three.
        QTest::newRow("several, in order")
            << userBlocks({{0, paragraph(Kind::h2, u"Decisions taken"_s)},
                           {2, paragraph(Kind::text, u"Budget grows to twelve thousand"_s)}}, {})
            << true << 0 << 2 << u"已把 2 段恢复成 AI 原文"_s
            << QStringList{u"h2:Decisions"_s, u"bullet:Ship the beta on Friday"_s,
                           u"text:Budget stays at ten thousand"_s};
    }
    void restore()
    {
        using namespace restore_ai_text_test;
        QFETCH(std::vector<DocBlock>, blocks);
        QFETCH(bool, hasAI);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, toast);
        QFETCH(QStringList, after);

        // Declared before the view, which is given its address, so that it is destroyed after it.
        editor_test::TestDocHost host;
        DocTextView view;
        view.setHost(&host);
        view.loadDocument(editor_test::documentOf(blocks));
        const QStringList before = paragraphs(view);
        const int start = view.document()->findBlockByNumber(first).position();
        const QTextBlock lastBlock = view.document()->findBlockByNumber(last < 0 ? first : last);
        // A block's length includes its closing separator, so one less ends the selection behind
        // the last character. With a negative last, both ends lie two characters into the
        // paragraph, which makes a caret.
        const int end = last < 0 ? start + 2 : lastBlock.position() + lastBlock.length() - 1;
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(last < 0 ? start + 2 : start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        const int undoSteps = view.document()->availableUndoSteps();
        int hides = 0;

        const std::optional<SummaryDocument> ai = hasAI ? std::optional(editor_test::documentOf(aiBlocks())) : std::nullopt;
        // The range is given as start and length, not as two positions; a caret has length 0.
        RestoreAIText::restore(view, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}, ai,
                               [&] { ++hides; });

        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message, toast);
        // The toast offers Undo exactly when the row expects a changed text.
        QCOMPARE(bool(SnackbarCenter::shared().current()->undo), !after.isEmpty());
        if (after.isEmpty()) {
            QCOMPARE(paragraphs(view), before);
            // An unchanged text must leave no empty step on the undo stack either, and the hide
            // callback stays uncalled.
            QCOMPARE(view.document()->availableUndoSteps(), undoSteps);
            QCOMPARE(hides, 0);
            return;
        }
        QCOMPARE(paragraphs(view), after);
        QCOMPARE(hides, 1);
        QCOMPARE(view.undoActionName(), u"恢复成 AI 原文"_s);
        QVERIFY(host.textChanges > 0); // the save pipeline hears of it
        SnackbarCenter::shared().undo(); // the toast's Undo takes the whole restore back
        QCOMPARE(paragraphs(view), before);
    }

    void restoredParagraphKeepsItsOrigin()
    {
        using namespace restore_ai_text_test;
        DocTextView view;
        view.loadDocument(editor_test::documentOf(userBlocks({{1, editor_test::paragraph(Kind::bullet, u"Ship it later"_s)}}, {})));
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(view.document()->findBlockByNumber(1).position() + 1);
        view.setTextCursor(cursor);
        // An empty range and an empty callback are both accepted: the paragraph around the caret
        // is restored whole.
        RestoreAIText::restore(view, {cursor.position(), 0}, editor_test::documentOf(aiBlocks()), {});
        // The fallback turns missing block data into a failed comparison instead of a read from an
        // empty optional.
        const BlockInfo info = DocStyle::blockInfo(view.document()->findBlockByNumber(1)).value_or(BlockInfo());
        QCOMPARE(info.kind, DocBlockKind(DocBlockKind::bullet));
        QCOMPARE(info.origin, std::optional<qint64>(1));
        QCOMPARE(view.currentDocument().blocks.at(1).plainText(), u"Ship the beta on Friday"_s);
    }

    void englishToasts()
    {
        using namespace restore_ai_text_test;
        AppLanguage::applyLive(AppLanguage::en);
        DocTextView view;
        view.loadDocument(editor_test::documentOf(
            userBlocks({{1, editor_test::paragraph(Kind::bullet, u"Ship it later"_s)}}, {editor_test::paragraph(Kind::text, u"Mine"_s)})));
        QTextCursor cursor(view.document());
        // The selection runs from the edited paragraph to the end: one edited, one unchanged, one
        // added. The unchanged one is missing from the message here as well.
        cursor.setPosition(view.document()->findBlockByNumber(1).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        RestoreAIText::restore(view, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                               editor_test::documentOf(aiBlocks()), {});
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Restored 1 paragraph (1 of yours left as it was)"_s);
    }
};

PELKO_TEST(RestoreAITextTest)

} // namespace pelko

#include "tst_restore_ai_text.moc"
