/*
 * Checks that a SummaryDocument loaded into a QTextDocument can be read back without loss. Each
 * block becomes one text block whose format carries the block's signature, and run attributes
 * travel as private keys on the character formats. DocTextDocument::document rebuilds the blocks
 * from those alone, so display styling applied in between must not show in the result. Keys of an
 * unexpected type are tolerated and read as absent.
 */
#include "support/test_registry.h"
#include "model/document/doc_markup.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/editor_key.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace pelko {

class DocTextDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void documentsSurviveTheRoundTrip_data()
    {
        QTest::addColumn<SummaryDocument>("document");
        using editor_test::block;
        using editor_test::paragraph;
        QTest::newRow("every kind, English") << editor_test::everyKindDocument(false);
        QTest::newRow("every kind, Chinese") << editor_test::everyKindDocument(true);
        QTest::newRow("chained notes") << editor_test::chainedDocument();
        // A QTextDocument has at least one block, so this row and the next both load as a single
        // empty paragraph. Reading back has to tell "no blocks" from "one empty heading".
        QTest::newRow("no blocks") << SummaryDocument();
        QTest::newRow("one empty heading") << editor_test::documentOf({paragraph(DocBlock::Kind::h1, QString())});
        // An empty block has no fragment, so its kind can survive only in the block format.
        QTest::newRow("trailing empty to-do")
            << editor_test::documentOf({paragraph(DocBlock::Kind::text, u"a"_s), paragraph(DocBlock::Kind::todo, QString())});
        QTest::newRow("empty blocks between")
            << editor_test::documentOf({paragraph(DocBlock::Kind::quote, QString()), paragraph(DocBlock::Kind::code, QString()),
                                        paragraph(DocBlock::Kind::h3, u"x"_s)});
        // The line break must stay within its block; taken as a paragraph end it would split the
        // heading in two.
        QTest::newRow("line break inside a block, sizes, unbold, spacing")
            << editor_test::documentOf({block(DocBlock::Kind::h2,
                                              {DocRun{.text = u"first\nsecond"_s, .size = 18.5},
                                               DocRun{.text = u" plain"_s, .unbold = true}}),
                                        [] {
                                            // Built in a lambda because spacing and origin are set
                                            // on the block after paragraph() returns it.
                                            DocBlock b = editor_test::paragraph(DocBlock::Kind::numbered, u"三"_s, 2);
                                            b.spacing = 3;
                                            b.origin = 4;
                                            return b;
                                        }()});
    }
    void documentsSurviveTheRoundTrip()
    {
        QFETCH(SummaryDocument, document);
        QTextDocument text;
        DocTextDocument::load(&text, document);
        // Styling in between changes nothing that is carried back.
        DocStyle::apply(&text, 0, text.characterCount(), false);
        const SummaryDocument back = DocTextDocument::document(&text);
        // Canonical JSON compares the blocks by the content that would be saved, and a failure
        // shows readable text.
        QCOMPARE(SummaryDocument::canonicalJSON(back.blocks), SummaryDocument::canonicalJSON(document.blocks));
    }

    void eachBlockIsOneTextBlockWithItsSignature()
    {
        QTextDocument text;
        const SummaryDocument document = editor_test::everyKindDocument(true);
        DocTextDocument::load(&text, document);
        QCOMPARE(size_t(text.blockCount()), document.blocks.size());
        for (size_t i = 0; i < document.blocks.size(); ++i) {
            // Block i must be text block i. An extra or missing paragraph would shift all later
            // pairs, so the counts are compared first.
            const QTextBlock block = text.findBlockByNumber(int(i));
            QCOMPARE(block.blockFormat().property(blockProperty).toString(),
                     BlockInfo::fromBlock(document.blocks[i]).signature());
            QCOMPARE(block.text(), document.blocks[i].plainText());
        }
    }

    void foreignFormatsAreReadAsBody()
    {
        // A block property that is not text (as another device might write) reads as body text.
        QTextDocument text;
        QTextCursor cursor(&text);
        QTextBlockFormat format;
        // A number where a signature string is expected.
        format.setProperty(blockProperty, 3.5);
        cursor.setBlockFormat(format);
        QTextCharFormat run;
        run.setProperty(sizeProperty, u"huge"_s);
        run.setProperty(segmentProperty, u"x"_s);
        cursor.insertText(u"odd"_s, run);
        const SummaryDocument back = DocTextDocument::document(&text);
        QCOMPARE(back.blocks.size(), size_t(1));
        QCOMPARE(back.blocks[0].kind, DocBlock::Kind::text);
        QCOMPARE(back.blocks[0].plainText(), u"odd"_s);
        // Unreadable size and segment values come back as not set, while the text of the run is
        // kept.
        QVERIFY(!back.blocks[0].runs[0].size);
        QVERIFY(!back.blocks[0].runs[0].segment);
    }
};

PELKO_TEST(DocTextDocumentTest)

} // namespace pelko

#include "tst_doc_text_document.moc"
