// The structured summary: which blocks show, chip labels and jump targets, de-duplicated details under the
// anchors find-in-page names them by, and the timeline's dividers.
#include "core/app_language.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/summary_content_view.h"
#include "ui/kit/kit_looks.h"
#include "model/document/summary_document.h"
#include "ui/transcript/page_search_match.h"

#include <QLabel>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace summary_content_test {

QList<TranscriptSegment> segments(int count)
{
    QList<TranscriptSegment> list;
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        segment.id = 100 + i; // ids that differ from positions show which one a jump carries
        segment.start = i * 10.0;
        segment.text = u"line %1"_s.arg(i);
        list << segment;
    }
    return list;
}

MeetingSummary bare()
{
    MeetingSummary summary;
    summary.overview = u"A lecture on heat."_s;
    summary.conclusion = u"Order costs energy."_s;
    return summary;
}

QStringList anchors(const QWidget &view)
{
    QStringList names;
    for (const AnchoredText *text : view.findChildren<AnchoredText *>())
        names << text->anchor();
    return names;
}

// A summary whose overview, conclusion, one key point and one detail all read `text`.
MeetingSummary filled(const QString &text)
{
    MeetingSummary summary;
    summary.overview = text;
    summary.conclusion = text;
    TopicSection section;
    section.title = u"Section"_s;
    section.keyPoints << KeyPoint{text, std::nullopt};
    section.explanations = {text + u" detail"_s};
    summary.sections << section;
    return summary;
}

} // namespace summary_content_test

class SummaryContentViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }

    void blocks_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("decision");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<bool>("emptyText");
        const QStringList two{u"概览"_s, u"核心结论"_s};
        const QStringList three{u"概览"_s, u"核心结论"_s, u"决策与行动事项"_s};
        QTest::newRow("standard") << u"standard"_s << false << two << false;
        QTest::newRow("minutes") << u"minutes"_s << false << three << true;
        QTest::newRow("one decision") << u"standard"_s << true << three << false;
    }
    void blocks()
    {
        QFETCH(QString, style);
        QFETCH(bool, decision);
        QFETCH(QStringList, headings);
        QFETCH(bool, emptyText);
        MeetingSummary summary = summary_content_test::bare();
        if (decision)
            summary.decisions << SourcedItem{u"Ship it"_s, {}};
        SummaryContentView view(summary, {}, SummaryStyle::fromRaw(style).value(), {});
        QCOMPARE(view.blockHeadings(), headings);
        QCOMPARE(view.findChild<QLabel *>(u"noDecisions"_s) != nullptr, emptyText);
        QVERIFY(!view.findChild<TimeChip *>());
    }

    void sourceLabels_data()
    {
        QTest::addColumn<std::optional<double>>("start");
        QTest::addColumn<std::optional<qint64>>("page");
        QTest::addColumn<qint64>("source");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::newRow("clock") << std::optional<double>(3725.9) << std::optional<qint64>() << qint64(2)
                               << std::optional<QString>(u"01:02:05"_s);
        QTest::newRow("100 hours") << std::optional<double>(360000) << std::optional<qint64>() << qint64(2)
                                   << std::optional<QString>(u"100:00:00"_s);
        QTest::newRow("negative") << std::optional<double>(-4) << std::optional<qint64>() << qint64(2)
                                  << std::optional<QString>(u"00:00:00"_s);
        QTest::newRow("page") << std::optional<double>() << std::optional<qint64>(3) << qint64(2)
                              << std::optional<QString>(u"p.3"_s);
        QTest::newRow("neither") << std::optional<double>() << std::optional<qint64>() << qint64(2)
                                 << std::optional<QString>();
        QTest::newRow("past the end") << std::optional<double>(1) << std::optional<qint64>() << qint64(40)
                                      << std::optional<QString>();
        QTest::newRow("negative source") << std::optional<double>(1) << std::optional<qint64>() << qint64(-1)
                                         << std::optional<QString>();
    }
    void sourceLabels()
    {
        QFETCH(std::optional<double>, start);
        QFETCH(std::optional<qint64>, page);
        QFETCH(qint64, source);
        QFETCH(std::optional<QString>, label);
        QList<TranscriptSegment> lines = summary_content_test::segments(40);
        lines[2].start = start;
        lines[2].page = page;
        QCOMPARE(SummaryContentView::sourceLabel(lines, source), label);
    }

    void decisionChipUsesFirstSourceAndJumpsWithItsId()
    {
        const QList<TranscriptSegment> lines = summary_content_test::segments(10);
        MeetingSummary summary = summary_content_test::bare();
        summary.decisions << SourcedItem{u"Ship it"_s, {7, 2}} << SourcedItem{u"No source"_s, {}};
        QList<qint64> jumps;
        SummaryContentView view(summary, lines, SummaryStyle(SummaryStyle::standard),
                                [&](qint64 position) { jumps << transcriptLineId(lines, position); });
        const QList<TimeChip *> chips = view.findChildren<TimeChip *>();
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first()->label(), u"00:01:10"_s);
        QCOMPARE(chips.first()->toolTip(), u"跳转到转录 00:01:10"_s);
        chips.first()->click();
        QCOMPARE(jumps, QList<qint64>{107});
        QCOMPARE(transcriptLineId(lines, 40), 40); // no line there: the number stays as it was
    }

    void detailsSkipRepeatsAndAgreeWithFindInPage()
    {
        MeetingSummary summary = summary_content_test::bare();
        TopicSection section;
        section.title = u"Second law"_s;
        section.keyPoints << KeyPoint{u"Heat flows"_s, std::nullopt};
        section.explanations = {u" Heat flows "_s, u"Entropy grows"_s, u"   "_s};
        section.examples = {u"Entropy grows"_s, u"Ice melts"_s};
        summary.sections << section;
        SummaryContentView view(summary, {}, SummaryStyle(SummaryStyle::standard), {});
        const QList<QString> labels = summaryGroupLabels();
        const QString entropy = summaryItemAnchor(0, labels.at(0), 1);
        const QString melts = summaryItemAnchor(0, labels.at(1), 1);
        const QStringList names = summary_content_test::anchors(view);
        QVERIFY(names.contains(u"s-sec0-kp0"_s));
        QVERIFY(names.contains(entropy));
        QVERIFY(names.contains(melts));
        QCOMPARE(view.findChild<AnchoredText *>(melts)->plainText(), u"Ice melts"_s);
        // Every match of the page's builder lands on the one row that shows it, a repeated item included.
        const QList<PageSearchMatch> matches = pageSearchMatches(u"GROWS"_s, summary, {}, {}, std::nullopt)
                                             + pageSearchMatches(u"melts"_s, summary, {}, {}, std::nullopt);
        QCOMPARE(matches.size(), 3);
        for (const PageSearchMatch &match : matches) {
            int answering = 0;
            for (const AnchoredText *text : view.findChildren<AnchoredText *>())
                answering += text->answersTo(match.anchor) ? 1 : 0;
            QCOMPARE(answering, 1);
        }
    }

    // The overview and the conclusion lie 6 points further apart than plain text's lines, key points 5 and details 4.
    void textsKeepTheirLineSpacing_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<qreal>("gap");
        QTest::newRow("overview") << u"s-overview"_s << 6.0;
        QTest::newRow("conclusion") << u"s-conclusion"_s << 6.0;
        QTest::newRow("key point") << u"s-sec0-kp0"_s << 5.0;
        QTest::newRow("detail") << summaryItemAnchor(0, summaryGroupLabels().at(0), 0) << 4.0;
    }
    void textsKeepTheirLineSpacing()
    {
        QFETCH(QString, anchor);
        QFETCH(qreal, gap);
        const SummaryStyle style(SummaryStyle::standard);
        SummaryContentView one(summary_content_test::filled(u"A"_s), {}, style, {});
        SummaryContentView three(summary_content_test::filled(u"A\nB\nC"_s), {}, style, {});
        const AnchoredText *short_ = one.findChild<AnchoredText *>(anchor);
        const AnchoredText *tall = three.findChild<AnchoredText *>(anchor);
        QVERIFY(short_ && tall);
        QCOMPARE(test::extraLineGap(short_, tall, 400), gap);
    }

    void timelineDividersAndJumps()
    {
        MeetingSummary summary = summary_content_test::bare();
        TimelineEntry repeat;
        repeat.title = u"Close"_s;
        repeat.startSegment = 3;
        repeat.endSegment = 7;
        TimelineEntry middle = repeat;
        middle.title = u"Middle"_s;
        middle.startTime = 760;
        summary.timeline << repeat << middle << repeat;
        QList<qint64> jumps;
        SummaryContentView view(summary, {}, SummaryStyle(SummaryStyle::standard), [&](qint64 n) { jumps << n; });
        view.resize(700, view.sizeHint().height());
        // A divider only after the middle row: the first shares the last entry's id.
        QCOMPARE(view.findChildren<QFrame *>(u"timelineDivider"_s).size(), 1);
        QWidget *row = view.findChildren<QWidget *>(u"timelineRow"_s).at(1);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(jumps, QList<qint64>{3});
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        const QList<TranscriptSegment> lines = summary_content_test::segments(10);
        MeetingSummary summary = summary_content_test::bare();
        TopicSection section;
        section.title = u"热力学第二定律"_s;
        section.keyPoints << KeyPoint{u"热量从高温流向低温"_s, 3};
        section.explanations = {u"封闭系统趋向平衡"_s};
        summary.sections << section;
        TimelineEntry entry;
        entry.title = u"引入熵"_s;
        entry.startSegment = 1;
        entry.endSegment = 4;
        entry.startTime = 760;
        entry.endTime = 902;
        summary.timeline << entry << TimelineEntry{u"总结"_s, 5, 9, std::nullopt, std::nullopt};
        summary.decisions << SourcedItem{u"下周继续第四章"_s, {7}};
        ActionItem item;
        item.task = u"阅读第四章"_s;
        item.owner = u"全体"_s;
        item.deadline = u"周五"_s;
        item.sources = {2};
        summary.actionItems << item;
        SummaryContentView view(summary, lines, SummaryStyle(SummaryStyle::standard), {});
        view.resize(720, view.sizeHint().height());
        test::saveWidgetPng(&view, u"summary-content-"_s + look.suffix());
    }
};

PELKO_TEST(SummaryContentViewTest)
#include "tst_summary_content_view.moc"
