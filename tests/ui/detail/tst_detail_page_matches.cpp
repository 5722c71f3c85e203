// Find in page over a recording: anchors in page order, case and diacritics ignored, a line counted once whether
// its text or its translation holds the query, the document in place of the structured summary.
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"
#include "ui/detail/detail_page_matches.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_page_search_matches_detail {

// The query word is spelled differently from field to field, while the conclusion lacks it. One
// explanation repeats the key point word for word: the section's explanations and examples hold
// three matching texts, but the test expects only two anchors for them.
MeetingSummary summary()
{
    return MeetingSummary::decode(R"({
      "overview":"Café culture","sections":[{"title":"Cafe history","keyPoints":[{"text":"First CAFE in 1650"}],
      "explanations":["Coffee houses were cafes","First CAFE in 1650"],"examples":["A cafe in Oxford"]}],
      "timeline":[{"title":"Cafés spread","startSegment":1}],"conclusion":"none","decisions":[{"text":"Visit a café"}],
      "actionItems":[{"task":"Find a cafe"}],"terms":[{"english":"Espresso","chinese":"浓缩咖啡","explanation":"Café staple"}]
    })").value();
}

// Reduces matches to their anchors, so that one comparison checks both order and count.
QStringList anchors(const QList<DetailPageMatch> &matches)
{
    QStringList out;
    for (const DetailPageMatch &m : matches)
        out << m.anchor;
    return out;
}

} // namespace pelko::tst_page_search_matches_detail

class DetailPageMatchesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summaryTranscriptAndGlossaryInPageOrder()
    {
        namespace d = tst_page_search_matches_detail;
        const QList<TranscriptSegment> lines{
            TranscriptSegment{0, 0.0, std::nullopt, std::nullopt, u"We met at the cafe"_s},
            TranscriptSegment{1, 4.0, std::nullopt, std::nullopt, u"Then left"_s},
            TranscriptSegment{2, 8.0, std::nullopt, std::nullopt, u"nothing"_s},
        };
        const QHash<qint64, QString> translations{{1, u"然后去了 café"_s}, {0, u"在咖啡馆 café"_s}};
        const QList<DetailPageMatch> matches = detailPageMatches(u" \tCAFE "_s, d::summary(), lines, translations, {});
        QCOMPARE(d::anchors(matches),
                 (QStringList{u"s-overview"_s, u"s-sec0"_s, u"s-sec0-kp0"_s, u"s-sec0-0"_s, u"s-sec0-1"_s,
                              u"s-tl0"_s, u"s-dec0"_s, u"s-act0"_s, u"t-0"_s, u"t-1"_s, u"g-0"_s}));
        // Eight summary anchors come first, so index 8 is the first transcript line and index 10
        // the glossary term.
        QCOMPARE(matches.at(8).segmentID, std::optional<qint64>(0));
        QCOMPARE(matches.at(10).tab, DetailPageMatch::Tab::glossary);
    }

    void documentTakesTheSummarysPlace()
    {
        namespace d = tst_page_search_matches_detail;
        SummaryDocument doc;
        for (const QString &text : {u"Intro"_s, u"A café"_s, u"Cafe again"_s})
            doc.blocks.push_back(DocBlock{.runs = {DocRun{text}}});
        const QList<DetailPageMatch> matches = detailPageMatches(u"cafe"_s, d::summary(), {}, {}, doc);
        // The numbers are block positions, not a count of matches: "Intro" is block 0 and doesn't
        // match, so the first anchor is d-1. The glossary still comes from the summary, although
        // its other parts give way to the document.
        QCOMPARE(d::anchors(matches), (QStringList{u"d-1"_s, u"d-2"_s, u"g-0"_s}));
    }

    void blankQueryFindsNothing()
    {
        namespace d = tst_page_search_matches_detail;
        // Trimmed, this query is empty, and every text contains the empty string, so without a
        // check for it everything would match.
        QVERIFY(detailPageMatches(u" \t "_s, d::summary(), {}, {}, {}).isEmpty());
    }
};

PELKO_TEST(DetailPageMatchesTest)
#include "tst_detail_page_matches.moc"
