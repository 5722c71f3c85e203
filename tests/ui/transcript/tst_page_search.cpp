/*
 * Follows the page search from the typed query to what the user sees: the folded comparison in
 * PageSearchQuery, the positions from searchHighlightRanges, the element list from
 * pageSearchMatches, and the display in HighlightedText and PageSearchBar. The helpers at the top
 * build the lines, translations, document blocks and summary that the match tests search. Expected
 * anchors such as t-7 or s-act1 contain ids and zero-based positions from that data, so reordering
 * the data changes the expected lists. The test class has no data members, so its tests do not
 * depend on the order they run in.
 */
#include "support/test_registry.h"
#include "model/document/doc_block.h"
#include "model/meeting_summary.h"
#include "support/widget_snapshot.h"
#include "core/bilingual_text.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/transcript/page_search_bar.h"
#include "ui/transcript/page_search_match.h"
#include "ui/transcript/page_search_query.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace page_search_test {

TranscriptSegment line(qint64 id, const QString &text)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    return segment;
}

TranslationSegment translation(qint64 id, const QString &text)
{
    TranslationSegment segment;
    // Ties the text to its transcript line; the tests key the translation map by the same id.
    segment.segmentID = id;
    segment.language = u"zh-Hans"_s;
    segment.text = text;
    return segment;
}

DocBlock block(const QString &text)
{
    DocBlock block;
    block.runs.push_back(DocRun{text});
    return block;
}

// A summary with the query "budget" in the overview, a key point, an example, the conclusion, both the task
// and the owner of the second action item, and both texts of the first glossary term.
MeetingSummary summary()
{
    MeetingSummary summary;
    summary.overview = u"The BUDGET review"_s;
    TopicSection section;
    section.title = u"Plans"_s;
    // The key point without the word comes first, so the match is at position 1 and its anchor
    // ends in kp1.
    section.keyPoints = {KeyPoint{u"no match"_s, {}}, KeyPoint{u"Budget cuts"_s, {}}};
    section.examples = {u"a budget example"_s};
    summary.sections = {section};
    // The accent here and the capitals in the overview match "budget" only through folding; a
    // plain case-sensitive search would lose both anchors.
    summary.conclusion = u"Budgét agreed"_s;
    // This item has no match and pushes the matching one to position 1, hence s-act1.
    ActionItem other;
    other.task = u"Call Ann"_s;
    ActionItem both;
    both.task = u"Write the budget"_s;
    both.owner = u"Budget office"_s;
    summary.actionItems = {other, both};
    GlossaryTerm term;
    term.english = u"budget"_s;
    term.chinese = u"预算 budget"_s;
    summary.terms = {term};
    return summary;
}

} // namespace page_search_test

class PageSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void comparisonIgnoresCaseAndDiacritics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("accent") << u"Café au lait"_s << u"cafe"_s << true;
        QTest::newRow("upper") << u"CAFE"_s << u"cafe"_s << true;
        QTest::newRow("query with accent") << u"cafe"_s << u"Café"_s << true;
        QTest::newRow("decomposed text") << u"Cafe\u0301"_s << u"cafe"_s << true;
        // U+01DC carries two marks on one u, so both have to be removed before "luder" is found.
        QTest::newRow("double mark") << u"L\u01DCder"_s << u"luder"_s << true;
        QTest::newRow("chinese") << u"我们讨论预算问题"_s << u"预算"_s << true;
        QTest::newRow("trimmed spaces") << u"the cafe"_s << u" \tcafe  "_s << true;
        // The text does contain spaces, but the query is empty once trimmed, and an empty query
        // matches nothing rather than everything.
        QTest::newRow("spaces only") << u"a  b"_s << u"   "_s << false;
        // Trimming removes spaces and tabs but leaves the line break in the query, and the text
        // has none.
        QTest::newRow("line break kept") << u"cafe"_s << u"cafe\n"_s << false;
        QTest::newRow("absent") << u"coffee"_s << u"cafe"_s << false;
    }
    void comparisonIgnoresCaseAndDiacritics()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(PageSearchQuery(query).matches(text), found);
    }

    void rangesMapBackOntoTheOriginalText()
    {
        using Ranges = QList<std::pair<qsizetype, qsizetype>>;
        // Each pair is a start and an exclusive end, so the two hits touch at 2 without sharing a
        // character.
        QCOMPARE(searchHighlightRanges(u"abab"_s, u"ab"_s), (Ranges{{0, 2}, {2, 4}}));
        // The search goes on after the end of the last hit, so the overlapping "aa" at 1 is not
        // reported.
        QCOMPARE(searchHighlightRanges(u"aaa"_s, u"aa"_s), (Ranges{{0, 2}}));
        // The decomposed "é" keeps its mark inside the highlight; a letter outside the BMP counts as one.
        QCOMPARE(searchHighlightRanges(u"x Cafe\u0301 y"_s, u"CAFE"_s), (Ranges{{2, 7}}));
        // Positions are UTF-16 units: the emoji fills 0 and 1 and the space is 2, so the first
        // word covers 3 to 7 and the second 8 to 12.
        QCOMPARE(searchHighlightRanges(u"\U0001F600 café CAFÉ"_s, u"cafe"_s), (Ranges{{3, 7}, {8, 12}}));
        QVERIFY(searchHighlightRanges(u""_s, u"a"_s).isEmpty());
    }

    void matchesComeInPageOrderOncePerElement()
    {
        using namespace page_search_test;
        const QList<TranscriptSegment> lines{line(7, u"nothing here"_s), line(9, u"the budget, the budget"_s),
                                             line(12, u"other"_s), line(15, u"Budget"_s)};
        const QHash<qint64, TranslationSegment> translations{{7, translation(7, u"budget 预算"_s)},
                                                             {15, translation(15, u"budget too"_s)}};
        const QList<PageSearchMatch> matches =
            pageSearchMatches(u" budget"_s, summary(), lines, translations, std::nullopt);
        QStringList anchors;
        for (const PageSearchMatch &match : matches)
            anchors.append(match.anchor);
        const QString example = summaryItemAnchor(0, summaryGroupLabels().at(1), 0);
        QCOMPARE(anchors, (QStringList{u"s-overview"_s, u"s-sec0-kp1"_s, example, u"s-conclusion"_s, u"s-act1"_s,
                                       u"t-7"_s, u"t-9"_s, u"t-15"_s, u"g-0"_s}));
        // Five summary matches come first, so index 5 is the first transcript match. It carries
        // its line's id, while the summary match at 0 has none.
        QCOMPARE(matches.at(5), (PageSearchMatch{PageSearchMatch::Tab::transcript, u"t-7"_s, 7}));
        QCOMPARE(matches.at(0).segmentID, std::nullopt);
        QCOMPARE(matches.last().tab, PageSearchMatch::Tab::glossary);
    }

    void aSummaryDocumentReplacesTheStructuredSummary()
    {
        using namespace page_search_test;
        const std::vector<DocBlock> document{block(u"Title"_s), block(u"the budget"_s)};
        QList<PageSearchMatch> matches =
            pageSearchMatches(u"budget"_s, summary(), {}, {}, document);
        // The overview, key point and other summary texts still contain the word, but the document
        // takes their place. The glossary is still read from the summary, which leaves block 1 and
        // term 0.
        QCOMPARE(matches.size(), 2);
        QCOMPARE(matches.at(0), (PageSearchMatch{PageSearchMatch::Tab::summary, u"d-1"_s, std::nullopt}));
        QCOMPARE(matches.at(1).anchor, u"g-0"_s);
    }

    void nothingForABlankQuery()
    {
        using namespace page_search_test;
        // The line consists of two spaces, which an untrimmed query could find.
        QVERIFY(pageSearchMatches(u" \t "_s, summary(), {line(1, u"  "_s)}, {}, std::nullopt).isEmpty());
        QVERIFY(pageSearchMatches(u"x"_s, std::nullopt, {}, {}, std::nullopt).isEmpty());
    }

    void activeTextsAreHighlightedStronger()
    {
        HighlightedText active(u"abab"_s, u"t-3"_s);
        // The second argument is the anchor of the active match. It equals this text's own anchor
        // but not that of the t-4 text below, which therefore gets the weaker colour.
        active.setSearch(u"AB"_s, u"t-3"_s);
        HighlightedText other(u"abab"_s, u"t-4"_s);
        other.setSearch(u"AB"_s, u"t-3"_s);
        const QList<QTextLayout::FormatRange> strong = active.formats(false);
        QCOMPARE(strong.size(), 2);
        QCOMPARE(strong.at(1).start, 2);
        QCOMPARE(strong.at(0).format.background().color().alphaF(), 0.75f);
        QCOMPARE(other.formats(false).at(0).format.background().color().alphaF(), 0.32f);
        HighlightedText blank(u"abab"_s, u"t-3"_s);
        blank.setSearch(u"  "_s, u"t-3"_s);
        QVERIFY(blank.formats(false).isEmpty());
    }

    void theFindBar()
    {
        PageSearchBar bar;
        // The position is zero-based and shown one-based: 0 of 1 reads "1 / 1", and 2 of 12 below
        // reads "3 / 12". A single match leaves nowhere to step, so both buttons are off.
        bar.setState(u" cafe"_s, 0, 1);
        QVERIFY(!bar.previousButton()->isEnabled());
        QVERIFY(!bar.nextButton()->isEnabled());
        QCOMPARE(bar.countText(), u"1 / 1"_s);
        bar.setState(u"cafe"_s, 0, 0);
        QCOMPARE(bar.countText(), appLocalized(u"没有搜索结果"_s));
        bar.setState(u"cafe"_s, 2, 12);
        QVERIFY(bar.nextButton()->isEnabled());
        QCOMPARE(bar.countText(), u"3 / 12"_s);
        // The keys in words, as the desktop writes them.
        QCOMPARE(bar.previousButton()->toolTip(), bilingualText(u"上一个（Shift+Return）"_s, u"Previous (Shift+Return)"_s));
        QCOMPARE(bar.nextButton()->toolTip(), bilingualText(u"下一个（Return）"_s, u"Next (Return)"_s));
    }

    void findBarPictures_data() { kit_test::addLookAndLanguageRows(); }
    void findBarPictures()
    {
        // Declared before the widgets, so it is destroyed after them.
        kit_test::RowLook look;
        QWidget backdrop;
        backdrop.resize(460, 110);
        // The backdrop is the parent of both bars and deletes them when it goes out of scope.
        auto *found = new PageSearchBar(&backdrop);
        found->setState(u"cafe"_s, 2, 12);
        found->setGeometry(10, 10, found->sizeHint().width(), PageSearchBar::kHeight);
        auto *none = new PageSearchBar(&backdrop);
        none->setState(u"没有的词"_s, 0, 0);
        none->setGeometry(10, 60, none->sizeHint().width(), PageSearchBar::kHeight);
        test::saveWidgetPng(&backdrop, u"page_search_bar-"_s + look.suffix());
    }
};

PELKO_TEST(PageSearchTest)

} // namespace pelko

#include "tst_page_search.moc"
