// The structured summary: which blocks show, chip labels and jump targets, de-duplicated details under the
// anchors find-in-page names them by, and the timeline's dividers.
#include "core/app_language.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/summary_content_view.h"
#include "ui/kit/app_font.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "model/document/summary_document.h"
#include "ui/transcript/page_search_match.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <cmath>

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

// With no sections, timeline, decisions or action items, this is the least a summary holds here.
// Tests add just the part they look at.
MeetingSummary bare()
{
    MeetingSummary summary;
    summary.overview = u"A lecture on heat."_s;
    summary.conclusion = u"Order costs energy."_s;
    return summary;
}

// The search is recursive, so texts nested in rows and sections are listed too.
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
    // Callers pass "A" for one line or "A\nB\nC" for three, and each text keeps that line count.
    MeetingSummary summary;
    summary.overview = text;
    summary.conclusion = text;
    TopicSection section;
    section.title = u"Section"_s;
    section.keyPoints << KeyPoint{text, std::nullopt};
    // The suffix keeps the detail different from the key point. A detail equal to it would be
    // dropped as a repeat, and its anchor would find nothing. It adds no line break, so "A\nB\nC"
    // still gives a three-line detail.
    section.explanations = {text + u" detail"_s};
    summary.sections << section;
    return summary;
}

// WCAG's contrast of `color` laid over the opaque `background`.
double contrastOver(QColor color, QColor background)
{
    // Ordinary source-over blending, one channel at a time: black at half opacity over white gives
    // 0.5. The colour must be flattened first because luminance is defined for opaque colours
    // only.
    const auto over = [&](float a, float b) { return a * color.alphaF() + b * (1 - color.alphaF()); };
    const QColor shown = QColor::fromRgbF(over(color.redF(), background.redF()), over(color.greenF(), background.greenF()),
                                          over(color.blueF(), background.blueF()));
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve, since the luminance weights apply to linear light.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double one = luminance(shown);
    const double other = luminance(background);
    // Lighter over darker, so the order of the two colours doesn't matter and the result runs from
    // 1 to 21. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The lowest row with ink in `label` drawn at its own height for `width`, counted from its bottom edge.
int inkAboveBottom(QLabel &label, int width)
{
    label.resize(width, label.heightForWidth(width));
    QImage picture(label.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it has to be cleared before drawing.
    picture.fill(Qt::transparent);
    label.render(&picture);
    // Scanning upwards makes the first hit the lowest row; a hit in the very last row gives 0.
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 128)
                return picture.height() - 1 - y;
        }
    }
    // Kept apart from 0, which means ink on the bottom row.
    return -1;
}

} // namespace summary_content_test

// The tests build real views from small hand-made summaries and look inside them through child
// widgets, found by type, object name or anchor. Renaming an object such as "noDecisions" or
// "timelineRow" in the view therefore breaks them.
class SummaryContentViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row. The headings and
    // the tooltip are compared with Chinese text, so the language must not be left over from an
    // earlier test.
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }

    void blocks_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("decision");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<bool>("emptyText");
        const QStringList two{u"概览"_s, u"核心结论"_s};
        const QStringList three{u"概览"_s, u"核心结论"_s, u"决策与行动事项"_s};
        // The third block depends on style and content: without decisions the standard style
        // leaves it out, while minutes keeps it and shows a placeholder text. One decision brings
        // it into the standard style, without the placeholder.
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
        // The decision has no sources, so it adds a block but must not add a time chip.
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
        // 3725.9 s is 3600 + 120 + 5.9, and the fraction is cut off, not rounded: 01:02:05.
        QTest::newRow("clock") << std::optional<double>(3725.9) << std::optional<qint64>() << qint64(2)
                               << std::optional<QString>(u"01:02:05"_s);
        // 360000 / 3600 = 100: hours grow to a third digit and don't wrap at a day.
        QTest::newRow("100 hours") << std::optional<double>(360000) << std::optional<qint64>() << qint64(2)
                                   << std::optional<QString>(u"100:00:00"_s);
        // A start before zero is shown as zero.
        QTest::newRow("negative") << std::optional<double>(-4) << std::optional<qint64>() << qint64(2)
                                  << std::optional<QString>(u"00:00:00"_s);
        QTest::newRow("page") << std::optional<double>() << std::optional<qint64>(3) << qint64(2)
                              << std::optional<QString>(u"p.3"_s);
        // The line exists but has neither a time nor a page, so there is no label at all, not an
        // empty one.
        QTest::newRow("neither") << std::optional<double>() << std::optional<qint64>() << qint64(2)
                                 << std::optional<QString>();
        // With 40 lines the positions run from 0 to 39, so 40 is the first one outside.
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
        // The first listed source counts, not the earliest: 7 gives 70 s, 00:01:10, where 2 would
        // give 00:00:20. The second decision has no source and so gets no chip, which leaves one
        // in the view.
        summary.decisions << SourcedItem{u"Ship it"_s, {7, 2}} << SourcedItem{u"No source"_s, {}};
        QList<qint64> jumps;
        // The view reports a position in the transcript, and the callback turns it into the line's
        // id, here 7 into 107. It captures by reference, so the lines and the jump list are
        // declared before the view and outlive it.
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
        // The first item repeats the key point once its outer spaces are ignored, and the last is
        // blank, so only "Entropy grows" gets a row.
        section.explanations = {u" Heat flows "_s, u"Entropy grows"_s, u"   "_s};
        // Repeats are also dropped across groups: "Entropy grows" already stands under the
        // explanations.
        section.examples = {u"Entropy grows"_s, u"Ice melts"_s};
        summary.sections << section;
        SummaryContentView view(summary, {}, SummaryStyle(SummaryStyle::standard), {});
        const QList<QString> labels = summaryGroupLabels();
        // Anchors count positions in the original list, dropped items included. Both surviving
        // rows are second in their lists, so both have index 1, not 0.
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
        // The search ignores case and reads the unfiltered summary: "GROWS" matches in the
        // explanations and again in the examples, and "melts" matches once.
        QCOMPARE(matches.size(), 3);
        for (const PageSearchMatch &match : matches) {
            // Counting catches both errors: 0 means a match with no row to scroll to, 2 means the
            // target is ambiguous.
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
        // Both summaries have the same structure, so one anchor finds the same text in each and
        // only the number of lines differs.
        SummaryContentView one(summary_content_test::filled(u"A"_s), {}, style, {});
        SummaryContentView three(summary_content_test::filled(u"A\nB\nC"_s), {}, style, {});
        const AnchoredText *short_ = one.findChild<AnchoredText *>(anchor);
        const AnchoredText *tall = three.findChild<AnchoredText *>(anchor);
        QVERIFY(short_ && tall);
        QCOMPARE(test::extraLineGap(short_, tall, 400), gap);
    }

    // Spacing goes between lines only: one line is as tall with it as without, three are taller by two gaps, and
    // the last line is drawn whole with as little room under it as a text without spacing has.
    void lineSpacingGoesBetweenLines_data()
    {
        QTest::addColumn<qreal>("gap");
        QTest::newRow("4") << 4.0;
        QTest::newRow("5") << 5.0;
        QTest::newRow("6") << 6.0;
    }
    void lineSpacingGoesBetweenLines()
    {
        QFETCH(qreal, gap);
        // One line and three lines. Both end in "g", whose descender is the first thing lost if
        // the last line is cut short.
        for (const QString &text : {u"Ag"_s, u"A\nB\ng"_s}) {
            AnchoredText plain(u"plain"_s, text, 16);
            AnchoredText spaced(u"spaced"_s, text, 16);
            spaced.setExtraLineSpacing(gap);
            const int lines = int(text.count(u'\n')) + 1;
            QCOMPARE(spaced.heightForWidth(400) - plain.heightForWidth(400), int(gap) * (lines - 1));
            QCOMPARE(spaced.sizeHint().height() - plain.sizeHint().height(), int(gap) * (lines - 1));
            QCOMPARE(summary_content_test::inkAboveBottom(spaced, 400), summary_content_test::inkAboveBottom(plain, 400));
        }
    }

    // A section's key points lie 10 points apart; its details, quieter, 6 apart: 15-point text in the primary colour
    // at 85 %, bullets 8 points before it. Every list bullet is fainter than secondary text yet keeps 3:1 against
    // the page, as a symbol must.
    void sectionListsAndBullets_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void sectionListsAndBullets()
    {
        QFETCH(QString, look);
        kit_test::useLook(look);
        // The look outlasts this test, and a failed QCOMPARE returns early, so the guard puts the
        // light look back on every way out.
        const auto restore = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        MeetingSummary summary = summary_content_test::bare();
        TopicSection section;
        section.title = u"Second law"_s;
        section.keyPoints << KeyPoint{u"Heat flows"_s, std::nullopt} << KeyPoint{u"Entropy grows"_s, std::nullopt};
        section.explanations = {u"Ice melts"_s, u"Gas spreads"_s};
        summary.sections << section;
        summary.decisions << SourcedItem{u"Read chapter four"_s, {}};
        ActionItem action;
        action.task = u"Hand in the lab report"_s;
        summary.actionItems << action;
        SummaryContentView view(summary, {}, SummaryStyle(SummaryStyle::standard), {});
        view.resize(700, view.sizeHint().height());
        // Positions are read below, so the view is shown and laid out first.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A row is the text's parent widget, which also holds its bullet or box. Mapping it into
        // the view lets rows from different containers be compared. An unknown anchor gives a null
        // rectangle.
        const auto rowOf = [&](const QString &anchor) {
            const AnchoredText *text = view.findChild<AnchoredText *>(anchor);
            return text ? QRect(text->parentWidget()->mapTo(&view, QPoint()), text->parentWidget()->size()) : QRect();
        };
        const QList<QString> labels = summaryGroupLabels();
        const QString detail0 = summaryItemAnchor(0, labels.at(0), 0);
        const QString detail1 = summaryItemAnchor(0, labels.at(0), 1);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a row 20 high
        // at 0 has bottom 19, and with the next at 30 the gap is 30 - 19 - 1 = 10.
        QCOMPARE(rowOf(u"s-sec0-kp1"_s).top() - rowOf(u"s-sec0-kp0"_s).bottom() - 1, 10);
        QCOMPARE(rowOf(detail1).top() - rowOf(detail0).bottom() - 1, 6);
        // The step from the last key point to the first detail is wider than the gaps within
        // either list.
        QCOMPARE(rowOf(detail0).top() - rowOf(u"s-sec0-kp1"_s).bottom() - 1, 12);

        const AnchoredText *detail = view.findChild<AnchoredText *>(detail0);
        const AnchoredText *point = view.findChild<AnchoredText *>(u"s-sec0-kp0"_s);
        QCOMPARE(detail->font().pixelSize(), appFont(15, FontWeight::regular).pixelSize());
        QCOMPARE(point->font().pixelSize(), appFont(16, FontWeight::regular).pixelSize());
        QCOMPARE(detail->palette().color(QPalette::WindowText), primaryTextColor().withOpacity(0.85).color());
        const auto bulletOf = [](const AnchoredText *text) {
            for (QLabel *label : text->parentWidget()->findChildren<QLabel *>())
                if (label->text() == u"•"_s)
                    return label;
            // The cast gives both returns the type QLabel *, which the lambda's deduced return
            // type requires.
            return static_cast<QLabel *>(nullptr);
        };
        QLabel *detailBullet = bulletOf(detail);
        QVERIFY(detailBullet);
        QCOMPARE(detailBullet->font().pixelSize(), appFont(15, FontWeight::regular).pixelSize());
        // Measured from the bullet's right edge to the text's left edge.
        QCOMPARE(detail->mapTo(&view, QPoint()).x() - detailBullet->mapTo(&view, QPoint()).x() - detailBullet->width(), 8);
        const QColor page = themeWindowBackground().color();
        // One anchor from each kind of bulleted list: details, key points and decisions.
        for (const QString &anchor : {detail0, u"s-sec0-kp0"_s, u"s-dec0"_s}) {
            QLabel *bullet = bulletOf(view.findChild<AnchoredText *>(anchor));
            QVERIFY2(bullet, qPrintable(anchor));
            const QColor color = bullet->palette().color(QPalette::WindowText);
            QCOMPARE_LT(color.alphaF(), secondaryTextColor().color().alphaF());
            // Bullets are translucent, so their contrast depends on the page behind them and is
            // checked in both looks.
            QCOMPARE_GE(summary_content_test::contrastOver(color, page), 3.0);
        }
        // An action item's box is the 13-point square symbol, its middle on the first line's capitals.
        const AnchoredText *task = view.findChild<AnchoredText *>(u"s-act0"_s);
        QVERIFY(task);
        const auto *box = task->parentWidget()->findChild<TintedSymbol *>();
        QVERIFY(box);
        QCOMPARE(box->symbolName(), u"square"_s);
        QCOMPARE(box->size(), QSize(13, 13));
        const QFontMetricsF metrics(task->font());
        // The baseline lies one ascent below the text's top, and the middle of the capitals half a
        // cap height above that. An ascent of 15 and a cap height of 11 would put it 9.5 below the
        // top.
        const qreal capsMiddle = task->mapTo(&view, QPoint()).y() + metrics.ascent() - metrics.capHeight() / 2;
        // 6.5 is half the 13-point box; the tolerance leaves room for whole-pixel placement.
        QVERIFY(qAbs(box->mapTo(&view, QPoint()).y() + 6.5 - capsMiddle) <= 1.5);
    }

    void timelineDividersAndJumps()
    {
        MeetingSummary summary = summary_content_test::bare();
        TimelineEntry repeat;
        repeat.title = u"Close"_s;
        repeat.startSegment = 3;
        repeat.endSegment = 7;
        // The copy keeps segments 3 to 7, so the middle entry differs only by its title and start
        // time.
        TimelineEntry middle = repeat;
        middle.title = u"Middle"_s;
        middle.startTime = 760;
        summary.timeline << repeat << middle << repeat;
        QList<qint64> jumps;
        // No transcript is passed, so the callback records the plain number the view hands over.
        SummaryContentView view(summary, {}, SummaryStyle(SummaryStyle::standard), [&](qint64 n) { jumps << n; });
        view.resize(700, view.sizeHint().height());
        // A divider only after the middle row: the first shares the last entry's id.
        QCOMPARE(view.findChildren<QFrame *>(u"timelineDivider"_s).size(), 1);
        QWidget *row = view.findChildren<QWidget *>(u"timelineRow"_s).at(1);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        // A click on the row jumps to the entry's start segment, 3, not to its end, 7.
        QCOMPARE(jumps, QList<qint64>{3});
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    // The body compares nothing itself: it fills every kind of block and saves one picture for
    // each look and language row.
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
        // The first entry has times, 760 s to 902 s or 12:40 to 15:02, and the second has none, so
        // the picture shows both forms.
        summary.timeline << entry << TimelineEntry{u"总结"_s, 5, 9, std::nullopt, std::nullopt};
        summary.decisions << SourcedItem{u"下周继续第四章"_s, {7}};
        ActionItem item;
        item.task = u"阅读第四章"_s;
        item.owner = u"全体"_s;
        item.deadline = u"周五"_s;
        item.sources = {2};
        summary.actionItems << item;
        // Ten lines are enough for the sources 2, 3 and 7 to resolve, to 20, 30 and 70 seconds.
        SummaryContentView view(summary, lines, SummaryStyle(SummaryStyle::standard), {});
        view.resize(720, view.sizeHint().height());
        test::saveWidgetPng(&view, u"summary-content-"_s + look.suffix());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the .moc include after this line has to stay
// for its meta-object code to be built.
PELKO_TEST(SummaryContentViewTest)
#include "tst_summary_content_view.moc"
