// The glossary rows: stored order, dividers between rows only, a fixed term column, and the active match
// lighting every text of its row.
#include "core/app_language.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/glossary_table.h"
#include "ui/kit/kit_looks.h"

#include <QFrame>
#include <QLayout>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace glossary_table_test {

// The term is the same in every entry, while the translation and the explanation carry the entry's
// number, so a text such as "熵 2" points to one row.
QList<GlossaryTerm> terms(int count)
{
    QList<GlossaryTerm> list;
    for (int i = 0; i < count; ++i)
        list << GlossaryTerm{u"Entropy"_s, u"熵 %1"_s.arg(i), u"A measure of disorder, number %1."_s.arg(i)};
    return list;
}

// The cell of `table` that shows `text`.
const AnchoredText *cellShowing(const QWidget &table, const QString &text)
{
    for (const AnchoredText *cell : table.findChildren<AnchoredText *>())
        if (cell->plainText() == text)
            return cell;
    return nullptr;
}

} // namespace glossary_table_test

// The tables are built straight from made-up terms, with no project or page behind them. Rows are
// found by their anchors g-0, g-1 and so on, which are also their object names, so renaming those
// breaks the lookups here.
class GlossaryTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dividersBetweenRowsOnly_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("dividers");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("three") << 3 << 2;
    }
    void dividersBetweenRowsOnly()
    {
        QFETCH(int, count);
        QFETCH(int, dividers);
        GlossaryTable table(glossary_table_test::terms(count));
        QCOMPARE(table.findChildren<QFrame *>(u"glossaryDivider"_s).size(), dividers);
        // Each row holds three texts, and the dividers are plain frames that add none.
        QCOMPARE(table.findChildren<AnchoredText *>().size(), count * 3);
        // Rows and dividers alternate, in stored order: row, divider, row, ...
        const auto *layout = table.layout();
        // Even positions are rows and odd ones dividers, so i / 2 gives the row number: three
        // terms fill positions 0 to 4 as g-0, divider, g-1, divider, g-2. With no terms the loop
        // does not run.
        for (int i = 0; i < layout->count(); ++i)
            QCOMPARE(layout->itemAt(i)->widget()->objectName(),
                     i % 2 ? u"glossaryDivider"_s : GlossaryTable::rowAnchor(i / 2));
    }

    void activeMatchLightsItsRow()
    {
        DetailScrollColumn column({}, 0);
        auto *table = new GlossaryTable(glossary_table_test::terms(3));
        column.addRow(table);
        QCOMPARE(column.rowWithAnchor(u"g-2"_s)->objectName(), u"g-2"_s);
        QVERIFY(!qobject_cast<AnchoredText *>(column.rowWithAnchor(u"g-2"_s))); // the whole row scrolls into view
        // The query text occurs in the translation cell alone, yet all three cells of the row must
        // light up, because the anchor names the row as a whole.
        column.setHighlight(u"熵 2"_s, u"g-2"_s);
        const QList<AnchoredText *> texts = column.rowWithAnchor(u"g-2"_s)->findChildren<AnchoredText *>();
        QCOMPARE(texts.size(), 3);
        for (const AnchoredText *text : texts) {
            QVERIFY(text->isActiveMatch());
            QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        // The neighbouring row proves that the highlight follows the anchor and does not spread
        // over the table.
        QVERIFY(!column.rowWithAnchor(u"g-1"_s)->findChild<AnchoredText *>()->isActiveMatch());
    }

    // An explanation's lines lie 4 points further apart than plain text's.
    void explanationKeepsItsLineSpacing()
    {
        // The two cells differ in their number of lines, one against three, so the difference in
        // height comes from the two added lines and their spacing.
        const GlossaryTable one({GlossaryTerm{u"Entropy"_s, u"熵"_s, u"A"_s}});
        const GlossaryTable three({GlossaryTerm{u"Entropy"_s, u"熵"_s, u"A\nB\nC"_s}});
        const AnchoredText *short_ = glossary_table_test::cellShowing(one, u"A"_s);
        const AnchoredText *tall = glossary_table_test::cellShowing(three, u"A\nB\nC"_s);
        // cellShowing returns null when no cell has exactly the text asked for, so both pointers
        // are checked before they are measured.
        QVERIFY(short_ && tall);
        QCOMPARE(test::extraLineGap(short_, tall, 400), 4.0);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        QList<GlossaryTerm> terms = glossary_table_test::terms(2);
        terms[1].explanation = QString(u"A long explanation that wraps under itself in the right column. "_s).repeated(4);
        GlossaryTable table(terms);
        // heightForWidth gives -1 for a widget whose height does not depend on its width, and the
        // size hint takes over in that case.
        table.resize(760, table.heightForWidth(760) > 0 ? table.heightForWidth(760) : table.sizeHint().height());
        test::saveWidgetPng(&table, u"glossary-table-"_s + look.suffix());
        // The long explanation must not squeeze the first column: the term cell keeps its fixed
        // width beside the wrapping text.
        QCOMPARE(table.findChild<QWidget *>(u"g-0"_s)->layout()->itemAt(0)->widget()->width(), GlossaryTable::kTermColumnWidth);
    }
};

PELKO_TEST(GlossaryTableTest)
#include "tst_glossary_table.moc"
