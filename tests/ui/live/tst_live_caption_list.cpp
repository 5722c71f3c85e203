// The captions page over a real feed on the fake server: where the live part starts and which rows are dimmed,
// when the list scrolls by itself (and when not), "Jump to Latest", the row texts by mode, text selected across the
// drawn rows and copied, what assistive technology reads, a caption arriving while the user reads further up, the
// empty texts, the offline pill, the still placeholder under reduce motion, and pictures of it all in both looks
// and languages.
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_caption_bounds.h"
#include "ui/live/live_caption_list.h"
#include "ui/live/live_follow.h"
#include "ui/live/live_glass.h"
#include "ui/live/live_feed_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace tst_live_caption_list_detail {

// The four lines cover the cases a row can meet: final with a translation, final with a
// translation of spaces alone, not final, and final but without a start time. The first line not
// final has index 2, which is where the live part is expected to start.
QJsonArray fourSegments()
{
    using H = test::LiveFeedHarness;
    return {H::segment(u"a"_s, 5000, u"First settled line"_s, true, u"第一句"_s),
            H::segment(u"b"_s, 7261000, u"Second settled line"_s, true, u"   "_s),
            H::segment(u"c"_s, 7262000, u"Still being corrected"_s, false, u"仍在修改"_s),
            H::segment(u"d"_s, std::nullopt, u"A final line after it"_s, true)};
}

QJsonArray manyFinal(int from, int count)
{
    QJsonArray segments;
    // Line i gets the id "s" plus i padded to four digits and a start of i * 3000 ms, so s0002
    // starts at 6000. A delivery from 40 therefore carries on after one of 0 to 39 without using
    // an id twice.
    for (int i = from; i < from + count; ++i)
        segments.append(test::LiveFeedHarness::segment(u"s%1"_s.arg(i, 4, 10, QChar(u'0')), i * 3000.0,
                                                       u"Caption line number %1 of the lecture"_s.arg(i), true));
    return segments;
}

} // namespace tst_live_caption_list_detail

// init sets up a fresh harness, open builds the list over its feed, h.deliver changes the captions
// and userScroll the position. Animations are moved on by stepAnimations, so a check made straight
// after a delivery sees what the list does at once, and one made after stepping sees it at rest.
class LiveCaptionListTest : public QObject
{
    Q_OBJECT

    test::LiveFeedHarness h;
    // Built on the raw pointer of h.feed, so it has to go before the feed does: cleanup resets it
    // ahead of tearDown.
    std::unique_ptr<LiveCaptionList> m_list;

    // The feed must be started first, because the list takes a pointer to it. The second of
    // animation stepped at the end lets a test begin with the list at rest, and the fixed size
    // matters because scroll targets and the number of rows built depend on it.
    void open(const QJsonArray &segments, LiveTranscriptMode mode = LiveTranscriptMode::both)
    {
        h.start(segments);
        m_list = std::make_unique<LiveCaptionList>(h.feed.get(), mode, *h.f.clock);
        m_list->resize(560, 400);
        m_list->show();
        h.f.settle();
        test::stepAnimations(m_list.get(), 1000);
    }
    int scroll() const { return m_list->verticalScrollBar()->value(); }
    // Works out on its own where the list should stand: the start of the live part at the
    // kLiveAnchor share of the viewport's height, held within the scroll bar's range. With an
    // anchor of two thirds, a live start at 100 in a viewport 400 high gives -167, which becomes
    // 0.
    int liveTarget() const
    {
        const int target = qRound(m_list->liveStartY() - LiveCaptionList::kLiveAnchor * m_list->viewport()->height());
        return std::clamp(target, 0, m_list->verticalScrollBar()->maximum());
    }
    // A scroll by the user's hand to `value`.
    void userScroll(int value)
    {
        // The phase has to be set before the value changes: a bare setValue counts as the program
        // scrolling and leaves following on. Going back to idle afterwards ends the user's scroll.
        m_list->follow()->setPhase(LiveFollow::Phase::tracking);
        m_list->verticalScrollBar()->setValue(value);
        m_list->follow()->setPhase(LiveFollow::Phase::idle);
    }

private Q_SLOTS:
    void init() { h.setUp(); }
    void cleanup()
    {
        m_list.reset();
        h.tearDown();
    }

    void splitsAtTheFirstLineNotFinal()
    {
        open(tst_live_caption_list_detail::fourSegments());
        QCOMPARE(m_list->rowIdentities(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        // The split is the index of the first row that is not final, so "d", although final,
        // belongs to the live part because it comes after "c".
        QCOMPARE(m_list->liveSplit(), 2);
        QVERIFY(m_list->rowRect(u"b"_s).bottom() <= m_list->liveStartY());
        QVERIFY(m_list->rowRect(u"c"_s).top() >= m_list->liveStartY());
        // Dimming goes by the row's own state and not by its side of the split: "d" lies past the
        // split and is still drawn at full strength.
        const QList<bool> dimmed{false, false, true, false};
        const QStringList ids{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        for (int i = 0; i < ids.size(); ++i) {
            const LiveCaptionRow *row = m_list->row(ids[i]);
            QVERIFY(row);
            QCOMPARE(row->isVolatile(), dimmed[i]);
        }
        // The hour appears when there is one: 5000 ms is 00:05, while 7261000 ms is 7261 s, or 2 h
        // 1 min 1 s. A caption without a start time has an empty time text.
        QCOMPARE(m_list->row(u"a"_s)->timeText(), u"00:05"_s);
        QCOMPARE(m_list->row(u"b"_s)->timeText(), u"2:01:01"_s);
        QCOMPARE(m_list->row(u"d"_s)->timeText(), QString());
        // On a row that is not final both lines take the primary text colour, each at its own
        // opacity; the brand colour of a settled translation is not used there.
        QCOMPARE(m_list->row(u"c"_s)->primaryColor(),
                 primaryTextColor().withOpacity(LiveCaptionRow::kVolatilePrimaryOpacity).color());
        QCOMPARE(m_list->row(u"c"_s)->secondaryColor(),
                 primaryTextColor().withOpacity(LiveCaptionRow::kVolatileSecondaryOpacity).color());
        QCOMPARE(m_list->row(u"a"_s)->primaryColor(), primaryTextColor().color());
        QCOMPARE(m_list->row(u"a"_s)->secondaryColor(),
                 themeBrandColor().withOpacity(LiveCaptionRow::kTranslationOpacity).color());
        QCOMPARE(m_list->emptyText(), QString());
        // Opened, the list stands at the live part.
        QCOMPARE(scroll(), liveTarget());
    }

    void rowTextsByMode()
    {
        // A translation of spaces and line breaks counts as none: translation mode then falls back
        // to the original, and both mode shows no second line. The other segment shows that spaces
        // around a real translation are trimmed.
        const LiveSegment blank{.id = u"x"_s, .text = u"Original"_s, .translation = u"  \n "_s};
        const LiveSegment translated{.id = u"y"_s, .text = u"Original"_s, .translation = u" 译文 "_s};
        struct Case {
            LiveSegment segment;
            LiveTranscriptMode mode;
            QString primary;
            QString secondary;
        };
        const QList<Case> cases{{blank, LiveTranscriptMode::translation, u"Original"_s, {}},
                                {blank, LiveTranscriptMode::both, u"Original"_s, {}},
                                {translated, LiveTranscriptMode::both, u"Original"_s, u"译文"_s},
                                {translated, LiveTranscriptMode::translation, u"译文"_s, {}},
                                {translated, LiveTranscriptMode::original, u"Original"_s, {}}};
        // The frame is 0 high on purpose: the primary text must still get a rectangle, so text is
        // laid out from the frame's position and width, not its height.
        const QRectF frame(0, 0, 400, 0);
        for (const Case &c : cases) {
            const LiveCaptionRow row(c.segment, c.mode, false);
            QCOMPARE(row.primaryText(), c.primary);
            QCOMPARE(row.secondaryText(), c.secondary);
            QCOMPARE(row.textRect(LiveCaptionRow::Part::secondary, frame).isEmpty(), c.secondary.isEmpty());
            QVERIFY(!row.textRect(LiveCaptionRow::Part::primary, frame).isEmpty());
        }
    }

    // A row handed a caption far longer than any the server may send lays out only its first part, ended with an
    // ellipsis, in both its lines: its height never comes from megabytes of text. A caption within the bound is
    // laid out whole.
    void aRowLaysOutAtMostTheBound()
    {
        const QString endless(2'000'000, u'w');
        const LiveSegment huge{.id = u"x"_s, .startMs = 1000, .text = endless, .translation = endless};
        const LiveCaptionRow row(huge, LiveTranscriptMode::both, false);
        // Asking for the height makes the row lay out its text, so the check on longestLaidOut
        // below has a layout of this caption to measure.
        QVERIFY(row.heightForWidth(400) > 0);
        for (const QString &shown : {row.primaryText(), row.secondaryText()}) {
            QCOMPARE(shown, QString(LiveCaptionBounds::kShownCharacters, u'w') + u"…"_s);
        }
        // The one character above the bound is the ellipsis put after the shortened text.
        QVERIFY2(LiveCaptionBounds::longestLaidOut() <= LiveCaptionBounds::kShownCharacters + 1,
                 qPrintable(QString::number(LiveCaptionBounds::longestLaidOut())));
        // Exactly at the bound nothing is cut and no ellipsis is added; shortening starts with the
        // next character.
        const QString whole(LiveCaptionBounds::kShownCharacters, u'w');
        const LiveCaptionRow within(LiveSegment{.id = u"y"_s, .text = whole}, LiveTranscriptMode::both, false);
        QCOMPARE(within.primaryText(), whole);
    }

    void followsTheLivePart()
    {
        namespace detail = tst_live_caption_list_detail;
        using H = test::LiveFeedHarness;
        // Thirty final lines start at 0 to 87000 ms, and n1 at 95000 comes after them, so the live
        // part starts at index 30.
        QJsonArray segments = detail::manyFinal(0, 30);
        segments.append(H::segment(u"n1"_s, 95000, u"not final yet"_s, false));
        open(segments);
        QCOMPARE(m_list->liveSplit(), 30);
        QCOMPARE(scroll(), liveTarget());
        QVERIFY(scroll() > 0);

        // The line at the start of the live part becomes final: one eased scroll brings the new start to 2/3.
        const int before = scroll();
        // n1 turning final and n2 arriving in one delivery moves the split from 30 to 31. It is
        // that move of the live start that sets off the scroll.
        h.deliver({H::segment(u"n1"_s, 95000, u"now final"_s, true), H::segment(u"n2"_s, 98000, u"next"_s, false)});
        QCOMPARE(m_list->liveSplit(), 31);
        QVERIFY(m_list->isScrollAnimating());
        test::stepAnimations(m_list.get(), LiveCaptionList::kEaseOutMilliseconds + 50);
        QVERIFY(!m_list->isScrollAnimating());
        QCOMPARE(scroll(), liveTarget());
        QVERIFY(scroll() > before);

        // A growing interim line while the end is on screen scrolls nothing.
        QVERIFY(m_list->bottomVisible());
        const int settled = scroll();
        // n2 is still the first line not final, so the live start stays where it was and there is
        // no reason to scroll.
        h.deliver({H::segment(u"live"_s, std::nullopt, u"interim words"_s, false)});
        QVERIFY(m_list->row(u"live"_s));
        QCOMPARE(scroll(), settled);
        // The new row's arrival is played out first, so that the position read next is a settled
        // one to compare the following delivery with.
        test::stepAnimations(m_list.get(), 400);
        const int withInterim = scroll();
        h.deliver({H::segment(u"live"_s, std::nullopt, u"interim words that go on"_s, false)});
        QCOMPARE(scroll(), withInterim);

        // Once it grows past the end, the end is kept at the bottom edge.
        QString longText;
        for (int i = 0; i < 60; ++i)
            longText += u"and on and on "_s;
        h.deliver({H::segment(u"live"_s, std::nullopt, longText, false)});
        QVERIFY(m_list->following());
        // No animation is stepped before this check: keeping the end in view happens at once. The
        // extra 1 puts the viewport's lower edge one pixel past the content's end; with a bottom
        // at 1000 and a viewport 400 high the scroll is 601, showing 601 to 1001.
        QCOMPARE(scroll(), qRound(m_list->bottomY() + 1 - m_list->viewport()->height()));
        QVERIFY(m_list->bottomVisible());
    }

    // A caption that changes, comes between others or is no longer final anywhere in a long list reaches its row.
    void takesInChangesAnywhereInTheList_data()
    {
        using H = test::LiveFeedHarness;
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QStringList>("firstRows");
        QTest::addColumn<QString>("text");
        // The expected index of the first line not final; when all are final it equals the number
        // of rows, hence 60, or 61 with the inserted one.
        QTest::addColumn<int>("split");
        QTest::newRow("an early caption corrected")
            << H::segment(u"s0002"_s, 6000, u"Corrected early line"_s, true)
            << QStringList{u"s0000"_s, u"s0001"_s, u"s0002"_s, u"s0003"_s} << u"Corrected early line"_s << 60;
        // 4500 ms lies between s0001 at 3000 and s0002 at 6000, so the start time decides the
        // place, not the order of arrival.
        QTest::newRow("a caption placed between early ones")
            << H::segment(u"x"_s, 4500, u"Placed between"_s, true)
            << QStringList{u"s0000"_s, u"s0001"_s, u"x"_s, u"s0002"_s} << u"Placed between"_s << 61;
        // One early line reopened pulls the split from 60 back to 2, however many final lines
        // follow it.
        QTest::newRow("an early caption no longer final")
            << H::segment(u"s0002"_s, 6000, u"Open again"_s, false)
            << QStringList{u"s0000"_s, u"s0001"_s, u"s0002"_s, u"s0003"_s} << u"Open again"_s << 2;
    }

    void takesInChangesAnywhereInTheList()
    {
        QFETCH(QJsonObject, change);
        QFETCH(QStringList, firstRows);
        QFETCH(QString, text);
        QFETCH(int, split);
        open(tst_live_caption_list_detail::manyFinal(0, 60));
        h.deliver({change});
        test::stepAnimations(m_list.get(), 1000);
        QCOMPARE(m_list->rowIdentities().mid(0, 4), firstRows);
        QCOMPARE(m_list->rowIdentities().size(), firstRows.contains(u"x"_s) ? 61 : 60);
        QCOMPARE(m_list->liveSplit(), split);
        // The list opened near its end, and row() gives null for a row that is not built, so the
        // early rows must be scrolled into view before they are looked at.
        userScroll(0);
        const QString id = change.value(u"id"_s).toString();
        QVERIFY(m_list->row(id));
        QCOMPARE(m_list->row(id)->primaryText(), text);
        // A split of 2 occurs in just the case that reopens a line, so it also tells whether the
        // row should be dimmed.
        QCOMPARE(m_list->row(id)->isVolatile(), split == 2);
        // Every row stands below the one before it.
        const QStringList ids = m_list->rowIdentities();
        for (qsizetype i = 1; i < ids.size(); ++i)
            QVERIFY(m_list->rowRect(ids[i]).top() >= m_list->rowRect(ids[i - 1]).bottom());
    }

    void jumpToLatestAfterTheUserScrolledAway()
    {
        open(tst_live_caption_list_detail::manyFinal(0, 40));
        QVERIFY(!m_list->jumpShown());
        userScroll(0);
        QVERIFY(!m_list->following());
        QVERIFY(m_list->jumpShown());
        // Counted while the button shows and again once it is gone: the same single button is
        // kept, with no second one made.
        QCOMPARE(m_list->findChildren<StyledButton *>().size(), 1);
        // A new line while not following moves nothing.
        h.deliver(tst_live_caption_list_detail::manyFinal(40, 1));
        QCOMPARE(scroll(), 0);

        // The click turns following back on at once, while the way to the live part is animated;
        // the position is therefore checked after stepping.
        m_list->jumpButton()->click();
        QVERIFY(m_list->following());
        test::stepAnimations(m_list.get(), 1500);
        QCOMPARE(scroll(), liveTarget());
        QVERIFY(!m_list->jumpShown());
        QCOMPARE(m_list->findChildren<StyledButton *>().size(), 1);
    }

    void resizesScrollOnlyOnARealChange()
    {
        open(tst_live_caption_list_detail::manyFinal(0, 40));
        // Moved by the program, not the user: still following.
        m_list->verticalScrollBar()->setValue(10);
        // Resizing to the size it already has must not pull the list back to the live part. The
        // growth in height from 400 to 460 below is a real change, and as the list still follows,
        // it returns to the target.
        m_list->resize(m_list->size());
        QCOMPARE(scroll(), 10);
        m_list->resize(560, 460);
        QCOMPARE(scroll(), liveTarget());
    }

    void buildsOnlyRowsNearTheViewport()
    {
        open(tst_live_caption_list_detail::manyFinal(0, 600));
        QCOMPARE(m_list->rowIdentities().size(), 600);
        // rowIdentities lists all 600 captions, but row objects exist just around the viewport.
        // Scrolling to the top builds the first ones and drops the last, so the count stays
        // bounded and a row pointer must not be kept across a scroll.
        QVERIFY(m_list->builtRowCount() < 60);
        QVERIFY(m_list->row(u"s0599"_s));
        QVERIFY(!m_list->row(u"s0000"_s));
        userScroll(0);
        QVERIFY(m_list->row(u"s0000"_s));
        QVERIFY(!m_list->row(u"s0599"_s));
        QVERIFY(m_list->builtRowCount() < 60);
    }

    // A drag from one drawn row's text into another's selects the text between them, the line under a caption
    // too; Ctrl-C copies it, a double click takes one word, a press beside the text drops the selection.
    void selectsTextAcrossDrawnRowsAndCopiesIt()
    {
        using Part = LiveCaptionRow::Part;
        open(tst_live_caption_list_detail::fourSegments());
        userScroll(0);
        QWidget *canvas = m_list->canvas();
        // rowRect and textRect share the canvas's coordinates, so the point can go to the canvas
        // as it is, without taking off the scroll position.
        const auto textPoint = [this](const QString &identity, Part part, qreal x) {
            // `x` from the start of the text's first line.
            const QRectF text = m_list->row(identity)->textRect(part, m_list->rowRect(identity));
            return QPointF(text.left() + x, text.center().y()).toPoint();
        };
        QTest::mousePress(canvas, Qt::LeftButton, {}, textPoint(u"a"_s, Part::primary, 0));
        QTest::mouseMove(canvas, textPoint(u"b"_s, Part::primary, 1));
        // Half a pixel into "c" is still before its first character, so the selection reaches that
        // row without taking any of its text.
        QTest::mouseMove(canvas, textPoint(u"c"_s, Part::primary, 0.5));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, textPoint(u"c"_s, Part::primary, 0.5));
        // Caption and translation are joined by line breaks. "b" adds one line and no empty one,
        // as its translation is blank.
        QCOMPARE(m_list->selectedText(), u"First settled line\n第一句\nSecond settled line"_s);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_list->selectedText());
        test::saveWidgetPng(m_list.get(), u"live-captions-selection"_s);

        // The width of "Second se", measured in the font the row is drawn with, puts the double
        // click inside "settled". If the row's font changes, this one has to change with it.
        const qreal inSettled = QFontMetricsF(appFont(16, FontWeight::regular)).horizontalAdvance(u"Second se"_s);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, textPoint(u"b"_s, Part::primary, inSettled));
        QCOMPARE(m_list->selectedText(), u"settled"_s);
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_list->selectedText(), QString());
    }

    // Each caption row is a text for assistive technology: its time, its caption and the line under it.
    void tellsAssistiveTechnologyEachRowsText()
    {
        open(tst_live_caption_list_detail::fourSegments());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list->canvas());
        QVERIFY(list);
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *child = list->child(i);
            QVERIFY(child);
            QCOMPARE(list->indexOfChild(child), i);
            // Drawn rows have no QObject behind them, unlike real child widgets, so this test
            // picks out the captions from the canvas's children.
            if (child->role() == QAccessible::StaticText && !child->object())
                names << child->text(QAccessible::Name);
        }
        // Missing parts leave no blank line: "b" has no translation, and "d" has neither time nor
        // translation, so its name is the caption alone.
        QCOMPARE(names, (QStringList{u"00:05\nFirst settled line\n第一句"_s, u"2:01:01\nSecond settled line"_s,
                                     u"2:01:02\nStill being corrected\n仍在修改"_s, u"A final line after it"_s}));
        // A caption that comes is read too.
        h.deliver(tst_live_caption_list_detail::manyFinal(9000, 1));
        QCOMPARE(list->child(list->childCount() - 1)->text(QAccessible::Name),
                 u"7:30:00\nCaption line number 9000 of the lecture"_s);
    }

    // A caption that arrives while the user reads further up changes nothing on screen; it is drawn once the user
    // scrolls down to it.
    void aCaptionArrivingWhileScrolledUpLeavesTheViewAlone()
    {
        open(tst_live_caption_list_detail::manyFinal(0, 40));
        userScroll(0);
        test::stepAnimations(m_list.get(), 1000);
        const auto viewportPicture = [this] {
            QImage picture(m_list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels; without this fill, two pictures of the same
            // view could differ wherever nothing is painted.
            picture.fill(Qt::transparent);
            m_list->viewport()->render(&picture);
            return picture;
        };
        const QImage before = viewportPicture();
        h.deliver(tst_live_caption_list_detail::manyFinal(40, 1));
        test::stepAnimations(m_list.get(), 1000);
        QCOMPARE(scroll(), 0);
        // The caption is in the list but lies too far below the viewport for its row to be built.
        QVERIFY(!m_list->row(u"s0040"_s));
        QCOMPARE(viewportPicture(), before);

        userScroll(m_list->verticalScrollBar()->maximum());
        test::stepAnimations(m_list.get(), 1000);
        const std::optional<QRectF> drawn = m_list->drawnRect(u"s0040"_s);
        QVERIFY(drawn);
        // drawnRect is in content coordinates, so the scroll position is taken off to compare it
        // with the viewport: a row at 2000 with a scroll of 1700 stands at 300.
        QVERIFY(drawn->translated(0, -scroll()).intersects(m_list->viewport()->rect()));
        QCOMPARE(m_list->drawnOpacity(u"s0040"_s), 1.0);
    }

    void emptyTexts()
    {
        open({});
        QCOMPARE(m_list->emptyText(), u"Waiting for speech…"_s);
        // The status goes into the harness's session before the delivery, since the empty text
        // depends on whether the session has ended and not on the captions alone.
        h.session.insert(u"status"_s, u"ended"_s);
        h.deliver({});
        QCOMPARE(m_list->emptyText(), u"No captions in this recording."_s);
    }

    void offlinePillComesAndGoes()
    {
        open(tst_live_caption_list_detail::manyFinal(0, 3));
        // Each 503 answers the request the server is holding; the 30 seconds run after it give the
        // feed time to ask again, so that the second release has a request to fail.
        h.idle->release(test::FakeResponse::json(503, QJsonObject()));
        h.f.settle();
        h.f.run(30s, 500ms);
        h.idle->release(test::FakeResponse::json(503, QJsonObject()));
        h.f.settle();
        h.f.run(30s, 500ms);
        QVERIFY(h.feed->offline());
        QVERIFY(m_list->offlinePillShown());
        QCOMPARE(m_list->findChildren<LiveGlass *>().size(), 1);
        test::stepAnimations(m_list.get(), 600);
        test::saveWidgetPng(m_list.get(), u"live-captions-offline"_s);
    }

    // A caption placed among the others: the rows below it glide down on the stack's spring while it fades in;
    // under reduce motion everything is in its place at once.
    void newCaptionsComeWithTheStackSpring_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void newCaptionsComeWithTheStackSpring()
    {
        QFETCH(bool, reduceMotion);
        open(tst_live_caption_list_detail::manyFinal(0, 3));
        m_list->setReduceMotion(reduceMotion);
        QVERIFY(!m_list->isStackAnimating());
        h.deliver({test::LiveFeedHarness::segment(u"late"_s, 4000, u"A line that came late"_s, true)});
        QCOMPARE(m_list->rowIdentities(), (QStringList{u"s0000"_s, u"s0001"_s, u"late"_s, u"s0002"_s}));
        // Both rows must be built before inPlace runs, because it dereferences the optional from
        // drawnRect without a check.
        QVERIFY(m_list->row(u"late"_s) && m_list->row(u"s0002"_s));
        // Compares where the row is drawn with where the layout puts it, in whole pixels, so a
        // remainder of the spring below a pixel does not count.
        const auto inPlace = [this](const QString &identity) {
            return m_list->drawnRect(identity)->toRect().y() == m_list->rowRect(identity).toRect().y();
        };
        // Read before any stepping: with motion the stack is moving, "late" is still faint and
        // s0002 is not yet at its new place; without motion all three are already settled.
        QCOMPARE(m_list->isStackAnimating(), !reduceMotion);
        QCOMPARE(m_list->drawnOpacity(u"late"_s) < 0.5, !reduceMotion);
        QCOMPARE(inPlace(u"s0002"_s), reduceMotion);
        test::stepAnimations(m_list.get(), 2000);
        QVERIFY(!m_list->isStackAnimating());
        QCOMPARE(m_list->drawnOpacity(u"late"_s), 1.0);
        QVERIFY(inPlace(u"s0002"_s));
        QVERIFY(inPlace(u"late"_s));
    }

    void placeholderStandsStillUnderReduceMotion()
    {
        // open is not used here: this feed is made but not started, so no captions arrive and the
        // list keeps showing its placeholder.
        h.feed = std::make_unique<LiveFeed>(h.liveSession(), h.watcher.get());
        m_list = std::make_unique<LiveCaptionList>(h.feed.get(), LiveTranscriptMode::both, *h.f.clock);
        m_list->resize(560, 400);
        m_list->show();
        QVERIFY(m_list->skeleton()->isVisible());
        m_list->skeleton()->setReduceMotion(true);
        QVERIFY(!m_list->skeleton()->isAnimating());
        const QImage first = m_list->grab().toImage();
        // If the placeholder still moved with the clock, the picture taken half a second later
        // would differ from the first.
        h.f.clock->advance(500ms);
        QCoreApplication::processEvents();
        QCOMPARE(m_list->grab().toImage(), first);

        // AppVisibility is shared by the whole process, so the test sets a known state first and
        // leaves it visible. The skeleton needs three things to move: motion allowed, the app
        // visible and the widget itself shown.
        AppVisibility::shared().setVisible(true);
        m_list->skeleton()->setReduceMotion(false);
        QVERIFY(m_list->skeleton()->isAnimating());
        AppVisibility::shared().setVisible(false);
        QVERIFY(!m_list->skeleton()->isAnimating());
        AppVisibility::shared().setVisible(true);
        QVERIFY(m_list->skeleton()->isAnimating());
        m_list->hide();
        QVERIFY(!m_list->skeleton()->isAnimating());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        using H = test::LiveFeedHarness;
        h.feed = std::make_unique<LiveFeed>(h.liveSession(), h.watcher.get());
        auto placeholder = std::make_unique<LiveCaptionList>(h.feed.get(), LiveTranscriptMode::both, *h.f.clock);
        placeholder->resize(560, 420);
        placeholder->skeleton()->setReduceMotion(true);
        placeholder->show();
        test::saveWidgetPng(placeholder.get(), u"live-captions-placeholder-"_s + look.suffix());
        // The list goes before its feed, and the feed is stopped and settled before it is dropped,
        // so that open can start a new one on the same harness.
        placeholder.reset();
        h.feed->stop();
        h.f.settle();
        h.feed.reset();

        QJsonArray segments = tst_live_caption_list_detail::fourSegments();
        segments.append(H::segment(u"live"_s, std::nullopt, u"and the interim words"_s, false, u"以及临时的话"_s));
        const QList<std::pair<LiveTranscriptMode, QString>> modes{{LiveTranscriptMode::both, u"both"_s},
                                                                  {LiveTranscriptMode::original, u"original"_s},
                                                                  {LiveTranscriptMode::translation, u"translation"_s}};
        open(segments);
        for (const auto &[mode, name] : modes) {
            // One list goes through the three modes, so the pictures also show rows that were
            // built in one mode and switched to another.
            m_list->setMode(mode);
            test::saveWidgetPng(m_list.get(), u"live-captions-"_s + name + u'-' + look.suffix());
        }
        // Five short lines leave little to scroll; thirty more make the list long enough for the
        // top to be away from the live part, which the jump button needs.
        h.deliver(tst_live_caption_list_detail::manyFinal(0, 30));
        userScroll(0);
        test::stepAnimations(m_list.get(), 600);
        QVERIFY(m_list->jumpShown());
        test::saveWidgetPng(m_list.get(), u"live-captions-jump-"_s + look.suffix());
    }
};

PELKO_TEST(LiveCaptionListTest)

} // namespace pelko

#include "tst_live_caption_list.moc"
