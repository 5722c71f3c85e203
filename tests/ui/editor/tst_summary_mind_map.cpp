/*
 * Checks the summary mind map widget on both levels: static helpers that turn titles, points and
 * indices into text, colours and connector paths, and live widgets that are laid out, clicked and
 * painted. The widget tests build a summary through the small factory functions, size the map by
 * its own `heightForWidth`, then read `nodeBounds`, whose rectangles serve both as the geometry
 * under test and as click targets. Expected strings are English literals, so each test starts with
 * the language forced to English and ends with it reset. The last test renders pictures across
 * looks and languages instead of comparing values.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/editor/summary_mind_map.h"
#include "ui/kit/kit_looks.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace summary_mind_map_test {

TopicSection section(const QString &title, QList<KeyPoint> points = {})
{
    TopicSection made;
    made.title = title;
    made.keyPoints = std::move(points);
    return made;
}

MeetingSummary summaryOf(QList<TopicSection> sections)
{
    MeetingSummary summary;
    summary.sections = std::move(sections);
    return summary;
}

// The tests address this data by index, so its order and counts matter: four sections holding 3,
// 1, 0 and 2 points. The number after a point's text is the source segment handed to the jump
// callback, and `{}` means the point has none. "Review" is the section without points, and the
// membrane text is 61 characters with no colon, which is too long to be shown whole as a label.
MeetingSummary lecture()
{
    return summaryOf({
        section(u"Cell structure"_s, {{u"Mitochondria：powerhouse of the cell"_s, 3},
                                      {u"Ribosomes: where proteins are made"_s, 7},
                                      {u"The membrane lets some molecules through and keeps others out"_s, {}}}),
        section(u"Photosynthesis and the light reactions of the chloroplast"_s,
                {{u"Photosynthesis：the process by which plants make sugar"_s, 12}}),
        section(u"Review"_s),
        section(u"Exam"_s, {{u"Chapters 3 to 5"_s, 20}, {u"Bring a calculator"_s, {}}}),
    });
}

} // namespace summary_mind_map_test

namespace test_ns = summary_mind_map_test;

// Qt Test runs each private slot as a test, except `init` and `cleanup`, which wrap every test and
// data row, and the `_data` slots, which feed the test of the same name. Because the class has
// `Q_OBJECT` inside a .cpp file, the generated .moc must be included at the end of the file.
class SummaryMindMapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    // Undoes the forced English as well as any switch made inside a test, such as the change to
    // Chinese in the root text test, even when a check fails partway.
    void cleanup() { AppLanguage::resetForTesting(); }

    void pointLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("full-width colon") << u"  Mitochondria：powerhouse of the cell\n"_s << u"Mitochondria"_s;
        // A one-character head is too short to be a label, so the text stays whole.
        QTest::newRow("one-character head falls through")
            << u"A：short"_s << u"A：short"_s;
        // Rejecting the full-width colon does not end the search: the ASCII colon is tried next,
        // and its head "A：b" is long enough.
        QTest::newRow("short head then ascii colon") << u"A：b: c"_s << u"A：b"_s;
        QTest::newRow("ascii colon") << u"Ribosomes: where proteins are made"_s << u"Ribosomes"_s;
        // An ASCII colon splits only when a space follows it, which keeps ratios and times intact.
        QTest::newRow("colon without space") << u"Ratio:3"_s << u"Ratio:3"_s;
        // The 33-character head is refused, and the whole text, 33 + 6 = 39 characters, is still
        // short enough to be returned uncut.
        QTest::newRow("head too long")
            << (QString(33, u'x') + u": rest"_s) << (QString(33, u'x') + u": rest"_s);
        QTest::newRow("44 characters") << QString(44, u'y') << QString(44, u'y');
        // Text over the limit keeps 42 characters plus the ellipsis, 43 in all, while the
        // 44-character row above passes unchanged.
        QTest::newRow("60 characters") << QString(60, u'z') << (QString(42, u'z') + u"…"_s);
    }

    void pointLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(SummaryMindMap::pointLabel(text), label);
    }

    void blankTitlesAreSkippedAndKeepTheirColours()
    {
        const MeetingSummary summary = test_ns::summaryOf(
            {test_ns::section(u"One"_s), test_ns::section(u" \t "_s), test_ns::section(u"Three"_s)});
        const auto titled = SummaryMindMap::titledSections(summary);
        QCOMPARE(titled.size(), 2);
        // Each entry carries the section's index in the full summary, not its position among the
        // titled ones. "Three" is therefore 2 here, and colours and node keys stay stable when a
        // blank title comes before it.
        QCOMPARE(titled[1].first, 2);
        // The third section of the list is green even with the second skipped.
        QCOMPARE(SummaryMindMap::sectionColor(titled[1].first).light(), QColor(0x34A877));

        QList<QRgb> lights;
        for (int i = 0; i < 8; ++i)
            lights.append(SummaryMindMap::sectionColor(i).light().rgb());
        // Seven distinct colours, then the palette wraps: index 7 gives the colour of index 0.
        QCOMPARE(QSet<QRgb>(lights.cbegin(), lights.cbegin() + 7).size(), 7);
        QCOMPARE(lights[7], lights[0]);
        QCOMPARE(SummaryMindMap::sectionColor(0).dark(), QColor(0x5C9CEC));
    }

    void allBlankTitlesDrawNothing()
    {
        SummaryMindMap map(u"Biology"_s,
                           test_ns::summaryOf({test_ns::section(QString()), test_ns::section(u"   "_s)}), false);
        map.resize(600, 400);
        QVERIFY(map.isEmptyMap());
        QVERIFY(map.nodeBounds().isEmpty());
        QVERIFY(map.headerBounds().isEmpty());
        QCOMPARE(map.heightForWidth(600), 0);
        QImage picture(map.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // `DrawChildren` alone leaves out the window background, so any pixel that differs from
        // the blank image was painted by the map itself.
        map.render(&picture, {}, {}, QWidget::DrawChildren);
        QImage blank(picture.size(), picture.format());
        blank.fill(Qt::transparent);
        QCOMPARE(picture, blank);
    }

    void rootTextFallsBackForAnEmptyTitle()
    {
        QCOMPARE(SummaryMindMap::rootText(u"Biology"_s), u"Biology"_s);
        QCOMPARE(SummaryMindMap::rootText(QString()), u"This session"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(SummaryMindMap::rootText(QString()), u"本节内容"_s);
    }

    void wideLayoutPlacesColumnsLeftToRight()
    {
        SummaryMindMap map(u"Biology"_s, test_ns::lecture(), false);
        map.resize(900, map.heightForWidth(900));
        const auto bounds = map.nodeBounds();
        // The root, four sections and six points (3 + 1 + 0 + 2).
        QCOMPARE(bounds.size(), 1 + 4 + 6);
        const QRectF root = bounds[MindMapNode::root()];
        QVERIFY(root.width() <= 170);
        QVERIFY(root.top() > map.headerBounds().bottom());
        for (int index : {0, 1, 2, 3}) {
            const QRectF node = bounds[MindMapNode::sectionNode(index)];
            QCOMPARE(node.left(), root.right() + 44);
            QVERIFY(node.width() <= 190);
        }
        const QRectF firstSection = bounds[MindMapNode::sectionNode(0)];
        const QRectF firstPoint = bounds[MindMapNode::pointNode(0, 0)];
        // The point column is offset by the maximum section width of 190, not this section's
        // actual width, so points line up even when section titles differ in length.
        QCOMPARE(firstPoint.left(), firstSection.left() + 190 + 36);
        QVERIFY(firstPoint.width() <= 360);
        QCOMPARE(bounds[MindMapNode::pointNode(0, 1)].top(), firstPoint.bottom() + 8);
        // Nodes never overlap one another.
        const QList<QRectF> rects = bounds.values();
        for (qsizetype i = 0; i < rects.size(); ++i)
            for (qsizetype j = i + 1; j < rects.size(); ++j)
                QVERIFY(!rects[i].intersects(rects[j]));
    }

    void collapsingHidesPointsAndShowsACount()
    {
        MeetingSummary summary = test_ns::lecture();
        // A fourth point makes the expected badge 4 and gives `pointNode(0, 3)` something to find
        // after expanding.
        summary.sections[0].keyPoints.append({u"Nucleus"_s, {}});
        SummaryMindMap map(u"Biology"_s, summary, false);
        map.resize(900, map.heightForWidth(900));
        QCOMPARE(map.helpText(MindMapNode::sectionNode(0)), u"Collapse"_s);
        QVERIFY(!map.badgeCount(0));

        // The centre is taken before the click because collapsing changes the layout.
        const QPoint sectionCentre = map.nodeBounds()[MindMapNode::sectionNode(0)].center().toPoint();
        QTest::mouseClick(&map, Qt::LeftButton, {}, sectionCentre);
        QCOMPARE(map.collapsed(), QSet<int>{0});
        QCOMPARE(map.badgeCount(0), 4);
        QCOMPARE(map.helpText(MindMapNode::sectionNode(0)), u"Expand"_s);
        QVERIFY(!map.nodeBounds().contains(MindMapNode::pointNode(0, 0)));
        QVERIFY(map.nodeBounds().contains(MindMapNode::pointNode(1, 0)));

        // A collapsed section without points shows no badge.
        map.toggle(2);
        QVERIFY(!map.badgeCount(2));

        map.toggle(0);
        QVERIFY(map.nodeBounds().contains(MindMapNode::pointNode(0, 3)));
        QVERIFY(!map.badgeCount(0));
    }

    void pointsWithASourceJump()
    {
        // Declared before the map, whose callback holds a reference to it, so the list outlives
        // the widget.
        QList<qint64> jumps;
        SummaryMindMap map(u"Biology"_s, test_ns::lecture(), false, [&](qint64 segment) { jumps.append(segment); });
        map.resize(900, map.heightForWidth(900));
        const auto bounds = map.nodeBounds();
        QTest::mouseClick(&map, Qt::LeftButton, {}, bounds[MindMapNode::pointNode(1, 0)].center().toPoint());
        QTest::mouseClick(&map, Qt::LeftButton, {}, bounds[MindMapNode::pointNode(0, 2)].center().toPoint());
        QTest::mouseClick(&map, Qt::LeftButton, {}, bounds[MindMapNode::root()].center().toPoint());
        // Of the three clicks only the point with segment 12 reports a jump; the point without a
        // source and the root do nothing, and neither collapses a section.
        QCOMPARE(jumps, QList<qint64>{12});
        QVERIFY(map.collapsed().isEmpty());
        QCOMPARE(map.helpText(MindMapNode::pointNode(0, 2)),
                 u"The membrane lets some molecules through and keeps others out"_s);

        SummaryMindMap silent(u"Biology"_s, test_ns::lecture(), false);
        // Without a callback even a point that has a segment is not clickable; both are needed.
        QVERIFY(!silent.isClickable(MindMapNode::pointNode(1, 0)));
        QVERIFY(map.isClickable(MindMapNode::pointNode(1, 0)));
        QVERIFY(!map.isClickable(MindMapNode::pointNode(0, 2)));
    }

    void connectorShapes()
    {
        const QRectF parent(0, 0, 100, 40);
        const QRectF child(200, 100, 80, 30);
        const QPainterPath curve = SummaryMindMap::connectorPath(parent, child, false);
        // One move plus one cubic curve, which counts as three elements. It runs from the middle
        // of the parent's right edge to the middle of the child's left edge, 100 + 30 / 2 = 115,
        // with both control points at the halfway x, (100 + 200) / 2 = 150.
        QCOMPARE(curve.elementCount(), 4);
        QCOMPARE(QPointF(curve.elementAt(0)), QPointF(100, 20));
        QCOMPARE(QPointF(curve.elementAt(1)), QPointF(150, 20));
        QCOMPARE(QPointF(curve.elementAt(2)), QPointF(150, 115));
        QCOMPARE(QPointF(curve.elementAt(3)), QPointF(200, 115));

        const QPainterPath elbow = SummaryMindMap::connectorPath(parent, QRectF(26, 60, 80, 30), true);
        // The elbow leaves the parent's bottom edge 14 in from its left. It drops to 65, which is
        // 10 above the child's middle at 75, and the rounded corner takes up that 10 before the
        // line ends at the child's left edge.
        QCOMPARE(QPointF(elbow.elementAt(0)), QPointF(14, 40));
        QCOMPARE(QPointF(elbow.elementAt(1)), QPointF(14, 65));
        QCOMPARE(elbow.currentPosition(), QPointF(26, 75));
        QVERIFY(elbow.contains(QPointF(14, 50)) || elbow.intersects(QRectF(13, 50, 2, 2)));

        // A child to the left of the elbow's corner gets a sharp corner.
        const QPainterPath sharp = SummaryMindMap::connectorPath(parent, QRectF(5, 60, 80, 30), true);
        QCOMPARE(QPointF(sharp.elementAt(1)), QPointF(14, 75));
    }

    void compactLayoutIndents()
    {
        SummaryMindMap map(QString(), test_ns::lecture(), true);
        map.resize(420, map.heightForWidth(420));
        const auto bounds = map.nodeBounds();
        // Each level is indented by 26, so points sit at 2 × 26 = 52.
        QCOMPARE(bounds[MindMapNode::sectionNode(0)].left(), 26.0);
        QCOMPARE(bounds[MindMapNode::pointNode(0, 0)].left(), 52.0);
        QCOMPARE(bounds[MindMapNode::sectionNode(0)].top(), bounds[MindMapNode::root()].bottom() + 14);
        QCOMPARE(bounds[MindMapNode::pointNode(0, 0)].top(), bounds[MindMapNode::sectionNode(0)].bottom() + 8);
        for (const QRectF &rect : bounds)
            QVERIFY(rect.right() <= 420);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        // Four extra sections bring the total to eight, one more than the palette has colours, so
        // the pictures also show the wrap back to the first colour.
        MeetingSummary summary = test_ns::lecture();
        for (int i = 0; i < 4; ++i)
            summary.sections.append(test_ns::section(u"Topic %1"_s.arg(i + 5), {{u"A point"_s, {}}}));
        summary.sections[2].title = u"复习"_s;
        for (const bool compact : {false, true}) {
            QWidget frame;
            frame.setAutoFillBackground(true);
            // The frame owns the map and deletes it at the end of each pass.
            auto *map = new SummaryMindMap(QString(), summary, compact, [](qint64) {}, &frame);
            // Collapsing "Exam" puts a badge in the picture. It comes before `heightForWidth` so
            // the height fits the collapsed layout.
            map->toggle(3);
            const int width = compact ? 420 : 900;
            map->resize(width, map->heightForWidth(width));
            map->move(16, 16);
            // The extra 32 leaves the same 16 margin on the right and bottom as the move gives on
            // the left and top.
            frame.resize(map->size() + QSize(32, 32));
            test::saveWidgetPng(&frame, (compact ? u"mind-map-compact-"_s : u"mind-map-"_s) + look.suffix());
        }
    }
};

PELKO_TEST(SummaryMindMapTest)

} // namespace pelko

#include "tst_summary_mind_map.moc"
