/*
 * Runs the list view and its reflow anchor together in a shown window, with real wrapped lines and
 * a real scroll bar. One test appends lines while following and checks the tail after each; the
 * other turns following off and checks that a visible line keeps its place when one above it
 * grows. Both call settle() before measuring.
 */
#include "support/test_registry.h"
#include "ui/kit/reflow_anchor.h"
#include "ui/kit/reflow_list_view.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class ReflowListViewTest : public QObject
{
    Q_OBJECT

    static void settle()
    {
        // Work posted during one pass may only run in a later one, so a single pass could measure
        // before the scroll position is corrected.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    static QString line(int i)
    {
        // Repeats the words 1 to 7 times, so lines differ in how far they wrap.
        return u"Line %1: "_s.arg(i) + u"words that wrap "_s.repeated(1 + i % 7);
    }

private Q_SLOTS:
    void followingKeepsTheTailAboveTheBottom()
    {
        ReflowListView view;
        view.resize(360, 300);
        view.show();
        for (int i = 0; i < 200; ++i) {
            view.appendLine(line(i));
            settle();
            const int tailOnScreen = view.tailTop() - view.verticalScrollBar()->value();
            // For a viewport 300 high, the tail may start at 259 at the lowest: 300 - 259 - 28 =
            // 13.
            const int bottomGap = view.viewport()->height() - tailOnScreen - 28;
            QVERIFY2(bottomGap >= 13, qPrintable(u"line %1: gap %2"_s.arg(i).arg(bottomGap)));
            QVERIFY(tailOnScreen >= 0);
        }
    }

    void theTopRowHoldsWhileALineAboveGrows()
    {
        ReflowListView view;
        view.resize(360, 300);
        view.show();
        for (int i = 0; i < 100; ++i)
            view.appendLine(line(i));
        settle();
        // Comes before the scroll, since a following view would keep its tail in sight instead.
        view.setFollowing(false);
        view.verticalScrollBar()->setValue(view.lineTop(50));
        settle();
        view.anchor().phaseChanged(false); // the user's scroll ended
        const int before = view.lineTop(50) - view.verticalScrollBar()->value();
        // A line above the visible ones is refined and wraps onto more lines.
        view.setLineText(48, line(48) + u"and then a good deal more text that wraps over several lines "_s.repeated(3));
        settle();
        QVERIFY(view.lineTop(50) > view.lineTop(49));
        QCOMPARE(view.lineTop(50) - view.verticalScrollBar()->value(), before);
    }
};

PELKO_TEST(ReflowListViewTest)

} // namespace pelko

#include "tst_reflow_list_view.moc"
