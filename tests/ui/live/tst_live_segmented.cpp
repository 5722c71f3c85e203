// The capsule switch: a click chooses and slides the pill on its spring to the segment, a click on the chosen one
// changes nothing, two switches keep their own pills, titles shrink before they are cut and never below a smallest
// scale of 1, an index outside the items shows no pill, and the chosen tab's accessibility state. Pictures of a
// switch before and after a change, in both looks and languages, go to the test artifacts.
#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/live/live_segmented.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_live_segmented_detail {

QStringList pages()
{
    return {bilingualText(u"字幕"_s, u"Captions"_s), bilingualText(u"笔记"_s, u"Notes"_s),
            bilingualText(u"翻译"_s, u"Translation"_s)};
}

void click(LiveSegmented &control, int index)
{
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(index).center().toPoint());
}

} // namespace pelko::tst_live_segmented_detail

namespace pelko {

using namespace tst_live_segmented_detail;

class LiveSegmentedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    void aClickSlidesThePill_data() { kit_test::addLookAndLanguageRows(); }
    void aClickSlidesThePill()
    {
        kit_test::RowLook look;
        LiveSegmented control(pages(), 12, 0.8);
        control.setSelection(0);
        control.resize(control.sizeHint());
        control.show();
        test::saveWidgetPng(&control, u"live-segmented-before-"_s + look.suffix());
        QSignalSpy activated(&control, &LiveSegmented::activated);
        QSignalSpy changed(&control, &LiveSegmented::selectionChanged);
        click(control, 2);
        QCOMPARE(control.selection(), 2);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(control.isSliding());
        test::stepAnimations(&control, 40);
        // On its way: between the two segments.
        const QRectF middle = control.pillRect();
        QVERIFY(middle.left() > control.segmentRect(0).left());
        QVERIFY(middle.left() < control.segmentRect(2).left());
        test::stepAnimations(&control, 2000);
        QVERIFY(!control.isSliding());
        QCOMPARE(control.pillRect(), control.segmentRect(2));
        test::saveWidgetPng(&control, u"live-segmented-after-"_s + look.suffix());
    }

    void aPressBouncesTheSegment_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // A held segment dips to 96 % and springs back to its size on release; with reduce motion nothing moves, and
    // the pill stands on the new choice at once.
    void aPressBouncesTheSegment()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        LiveSegmented control(pages(), 12, 1);
        control.setSelection(0);
        control.resize(control.sizeHint());
        control.show();
        const QPoint second = control.segmentRect(1).center().toPoint();
        QTest::mousePress(&control, Qt::LeftButton, {}, second);
        if (!reduceMotion) {
            test::stepAnimations(&control, 40);
            QVERIFY2(control.segmentScale(1) < 1 && control.segmentScale(1) > 0.96,
                     qPrintable(QString::number(control.segmentScale(1))));
            test::stepAnimations(&control, 200);
            QCOMPARE(control.segmentScale(1), 0.96);
        }
        QCOMPARE(control.segmentScale(0), 1.0);
        QCOMPARE(control.segmentScale(1), reduceMotion ? 1.0 : 0.96);
        QTest::mouseRelease(&control, Qt::LeftButton, {}, second);
        QCOMPARE(control.selection(), 1);
        QCOMPARE(control.isSliding(), !reduceMotion);
        test::stepAnimations(&control, 2000);
        QCOMPARE(control.segmentScale(1), 1.0);
        QCOMPARE(control.pillRect(), control.segmentRect(1));
    }

    void aClickOnTheChosenSegment()
    {
        LiveSegmented control(pages(), 12, 1);
        control.setSelection(1);
        control.resize(control.sizeHint());
        control.show();
        QSignalSpy activated(&control, &LiveSegmented::activated);
        QSignalSpy changed(&control, &LiveSegmented::selectionChanged);
        click(control, 1);
        // Set again, as a binding would be, with nothing to move.
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().toInt(), 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!control.isSliding());
        QCOMPARE(control.pillRect(), control.segmentRect(1));
    }

    void twoSwitchesMoveTheirOwnPills()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *pagesSwitch = new LiveSegmented(pages(), 12, 1, &row);
        auto *modeSwitch = new LiveSegmented({u"A"_s, u"B"_s}, 12, 1, &row);
        layout->addWidget(pagesSwitch);
        layout->addWidget(modeSwitch);
        pagesSwitch->setSelection(0);
        modeSwitch->setSelection(0);
        row.show();
        const QRectF modePill = modeSwitch->pillRect();
        click(*pagesSwitch, 1);
        QVERIFY(pagesSwitch->isSliding());
        QVERIFY(!modeSwitch->isSliding());
        test::stepAnimations(&row, 2000);
        QCOMPARE(pagesSwitch->pillRect(), pagesSwitch->segmentRect(1));
        QCOMPARE(modeSwitch->pillRect(), modePill);
        QCOMPARE(modeSwitch->selection(), 0);
        click(*modeSwitch, 1);
        QVERIFY(modeSwitch->isSliding());
        QVERIFY(!pagesSwitch->isSliding());
        QCOMPARE(pagesSwitch->selection(), 1);
    }

    void longTitles()
    {
        const QStringList items{u"Captions and their translation side by side"_s, u"Notes"_s};
        // A smallest scale of 1: the switch never gets narrower than its titles.
        QWidget narrow;
        narrow.resize(120, 40);
        auto *layout = new QHBoxLayout(&narrow);
        auto *whole = new LiveSegmented(items, 12, 1, &narrow);
        layout->addWidget(whole);
        narrow.show();
        QVERIFY(whole->minimumSizeHint().width() >= whole->naturalWidth());
        QVERIFY(whole->width() >= whole->naturalWidth());
        QCOMPARE(whole->labelScale(), 1.0);
        QCOMPARE(whole->shownTitle(0), items.at(0));

        // A smaller scale: the title shrinks first, and is cut only below that scale.
        LiveSegmented shrinking(items, 12, 0.7);
        shrinking.resize(int(shrinking.naturalWidth() * 0.85), LiveSegmented::kHeight);
        QVERIFY(shrinking.labelScale() < 1 && shrinking.labelScale() > 0.7);
        QCOMPARE(shrinking.shownTitle(0), items.at(0));
        shrinking.resize(int(shrinking.naturalWidth() * 0.4), LiveSegmented::kHeight);
        QCOMPARE(shrinking.labelScale(), 0.7);
        QVERIFY(shrinking.shownTitle(0).endsWith(u"…"_s));
        // Every segment is squeezed alike, so the short one is cut too.
        QVERIFY(shrinking.shownTitle(1).endsWith(u"…"_s));
    }

    void aSelectionOutsideTheItems()
    {
        LiveSegmented control(pages(), 12, 1);
        control.resize(control.sizeHint());
        control.show();
        control.setSelection(7);
        QVERIFY(control.pillRect().isEmpty());
        control.setSelection(-1);
        QVERIFY(control.pillRect().isEmpty());
        // From nothing to a segment: the pill appears there without sliding.
        control.setSelection(1);
        QVERIFY(!control.isSliding());
        QCOMPARE(control.pillRect(), control.segmentRect(1));
        control.setSelection(3);
        QVERIFY(control.pillRect().isEmpty());
        test::saveWidgetPng(&control, u"live-segmented-no-selection"_s);
    }

    void theChosenTabIsSelectedForAssistiveTechnology()
    {
        LiveSegmented control(pages(), 12, 1);
        control.setSelection(1);
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(tabs);
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->childCount(), 3);
        QCOMPARE(tabs->child(2)->text(QAccessible::Name), pages().at(2));
        QVERIFY(tabs->child(1)->state().selected);
        QVERIFY(!tabs->child(0)->state().selected);
        control.setSelection(0);
        QVERIFY(tabs->child(0)->state().selected);
        QVERIFY(!tabs->child(1)->state().selected);
    }
};

PELKO_TEST(LiveSegmentedTest)

} // namespace pelko

#include "tst_live_segmented.moc"
