#include "live/three_way_merge.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_three_way_merge_detail {

QUuid numberedId(int number)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(number, 12, 10, QLatin1Char('0')));
}

// "1=A 2=B": paragraphs with ids numbered 1 and 2 and the texts A and B; "-" is no document at all.
std::optional<SummaryDocument> document(const QString &notation)
{
    if (notation == u"-")
        return std::nullopt;
    SummaryDocument result;
    for (const QString &token : notation.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u'=');
        DocBlock block;
        block.id = numberedId(parts[0].toInt());
        block.runs.push_back(DocRun{.text = parts[1]});
        result.blocks.push_back(block);
    }
    return result;
}

// The same notation back; an id that is not one of the numbered ones shows as "*".
QString notation(const SummaryDocument &document)
{
    QStringList tokens;
    for (const DocBlock &block : document.blocks) {
        const QString number = block.id.toString(QUuid::WithoutBraces).section(u'-', 4);
        const bool numbered = block.id.toString(QUuid::WithoutBraces).startsWith(u"00000000-0000-4000-8000-");
        tokens << (numbered ? QString::number(number.toInt()) : u"*"_s) + u'=' + block.plainText();
    }
    return tokens.join(u' ');
}

} // namespace

class ThreeWayMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merges_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("merged");

        QTest::newRow("no other document") << "1=A" << "-" << "1=A 2=B" << "1=A 2=B";
        QTest::newRow("nothing changed") << "1=A 2=B" << "1=A 2=B" << "1=A 2=B" << "1=A 2=B";
        QTest::newRow("edits to different blocks")
            << "1=A 2=B 3=C" << "1=A2 2=B 3=C" << "1=A 2=B 3=C3" << "1=A2 2=B 3=C3";
        QTest::newRow("same block edited on both sides: local wins")
            << "1=A 2=B" << "1=A 2=Bother" << "1=A 2=Blocal" << "1=A 2=Blocal";
        QTest::newRow("local removal of an untouched block") << "1=A 2=B 3=C" << "1=A 2=B 3=C" << "1=A 3=C"
                                                              << "1=A 3=C";
        QTest::newRow("other removal of an untouched block") << "1=A 2=B 3=C" << "1=A 3=C" << "1=A 2=B 3=C4"
                                                              << "1=A 3=C4";
        QTest::newRow("local edit survives the other's removal") << "1=A 2=B" << "1=A" << "1=A 2=Bmine"
                                                                 << "1=A 2=Bmine";
        QTest::newRow("other's edit survives a local removal") << "1=A 2=B 3=C" << "1=A 2=Btheirs 3=C"
                                                               << "1=A 3=C" << "1=A 2=Btheirs 3=C";
        QTest::newRow("new blocks keep their place; the other's come first")
            << "1=A 2=B" << "1=A 5=X 2=B 6=Z" << "7=P 1=A 8=Y 2=B" << "7=P 1=A 5=X 8=Y 2=B 6=Z";
        QTest::newRow("addition after a block the local side removed")
            << "1=A 2=B 3=C" << "1=A 2=B 5=X 3=C" << "1=A 3=C" << "1=A 5=X 3=C";
        QTest::newRow("matched blocks follow the local order") << "1=A 2=B" << "2=B 1=A 5=X" << "2=B 1=A"
                                                               << "2=B 1=A 5=X";
        QTest::newRow("no base: both sides kept") << "-" << "1=A 2=B" << "3=C" << "1=A 2=B 3=C";
        QTest::newRow("no base: one id on both sides, same paragraph")
            << "-" << "1=A 2=B" << "1=A 3=C" << "1=A 2=B 3=C";
        QTest::newRow("no base: one id on both sides, different paragraphs")
            << "-" << "1=Atheirs" << "1=Amine" << "*=Atheirs 1=Amine";
        QTest::newRow("repeated id gets a fresh one") << "1=A" << "1=A" << "1=A 1=A2" << "1=A *=A2";
    }
    void merges()
    {
        QFETCH(QString, base);
        QFETCH(QString, other);
        QFETCH(QString, local);
        QFETCH(QString, merged);
        const SummaryDocument result = threeWayMerge(tst_three_way_merge_detail::document(base), tst_three_way_merge_detail::document(other), *tst_three_way_merge_detail::document(local));
        QCOMPARE(tst_three_way_merge_detail::notation(result), merged);
    }

    void resultCarriesLocalVersionAndFeedbackAndUniqueIds()
    {
        SummaryDocument local = *tst_three_way_merge_detail::document(u"1=A 2=B"_s);
        local.version = 3;
        local.feedback.push_back(
            DocFeedback{.date = Date::fromReferenceSeconds(5), .rating = DocFeedback::Rating::down, .excerpt = u"A"_s});
        SummaryDocument other = *tst_three_way_merge_detail::document(u"1=A 2=B 2=C"_s);
        other.version = 9;
        other.feedback.push_back(
            DocFeedback{.date = Date::fromReferenceSeconds(6), .rating = DocFeedback::Rating::up, .excerpt = u"B"_s});

        const SummaryDocument merged = threeWayMerge(std::nullopt, other, local);
        QCOMPARE(merged.version, 3);
        QCOMPARE(merged.feedback, local.feedback);
        QSet<QUuid> ids;
        for (const DocBlock &block : merged.blocks)
            ids.insert(block.id);
        QCOMPARE(size_t(ids.size()), merged.blocks.size());
        QCOMPARE(merged.plainText(), u"A\nB\nC"_s);
    }

    void localChangeToAnyFieldWins()
    {
        // A change of format alone is a change: the local version is taken whole.
        const SummaryDocument base = *tst_three_way_merge_detail::document(u"1=A"_s);
        SummaryDocument other = base;
        other.blocks[0].runs[0].text = u"A edited elsewhere"_s;
        SummaryDocument local = base;
        local.blocks[0].kind = DocBlock::Kind::bullet;
        const SummaryDocument merged = threeWayMerge(base, other, local);
        QCOMPARE(merged.blocks, local.blocks);
    }
};

PELKO_TEST(ThreeWayMergeTest)
#include "tst_three_way_merge.moc"
