// Following the newest entry of a scroll area: what the user's scrolls do to it, by scroll-bar handle, touchpad
// phases, mouse-wheel notches settled on the manual clock and keys; and that the list growing or the program
// scrolling never counts as the user.
#include "core/clock.h"
#include "support/test_registry.h"
#include "ui/live/live_follow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_live_follow_detail {

// A list of captions in a scroll area, keeping its follower told where its bottom is, as the caption list does.
struct CaptionList {
    ManualClock clock;
    QScrollArea area;
    QWidget *content = new QWidget;
    LiveFollow *follow = nullptr;

    CaptionList()
    {
        area.resize(300, 200);
        content->setFixedSize(280, 180);
        area.setWidget(content);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        follow = new LiveFollow(&area, true, true, clock);
        QScrollBar *bar = area.verticalScrollBar();
        const auto report = [this] { follow->setBottomVisible(bottomVisible()); };
        QObject::connect(bar, &QScrollBar::valueChanged, &area, report);
        QObject::connect(bar, &QScrollBar::rangeChanged, &area, report);
        area.show();
    }
    QScrollBar *bar() const { return area.verticalScrollBar(); }
    bool bottomVisible() const { return bar()->value() >= bar()->maximum(); }
    // New captions: the content grows below what is on screen.
    void grow(int by) { content->setFixedHeight(content->height() + by); QCoreApplication::processEvents(); }
    void wheel(Qt::ScrollPhase phase, int dy)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(0, dy), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(area.viewport(), &event);
    }
};

} // namespace pelko::tst_live_follow_detail

namespace pelko {

using namespace tst_live_follow_detail;

class LiveFollowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theListGrowingKeepsFollowing()
    {
        CaptionList list;
        list.grow(600);
        QVERIFY(!list.bottomVisible());
        QVERIFY(list.follow->following());
        QVERIFY(!list.follow->userScrolling());
    }

    void aHandleDragEndingAboveTheEndStopsFollowing()
    {
        CaptionList list;
        list.grow(600);
        list.bar()->setValue(list.bar()->maximum());
        QSignalSpy ended(list.follow, &LiveFollow::userScrollEnded);
        list.bar()->setSliderDown(true);
        QVERIFY(list.follow->userScrolling());
        QCOMPARE(list.follow->phase(), LiveFollow::Phase::tracking);
        list.bar()->setValue(100);
        // Dragged away while the user drives: following ends at once.
        QVERIFY(!list.follow->following());
        list.bar()->setSliderDown(false);
        QVERIFY(!list.follow->userScrolling());
        QVERIFY(!list.follow->following());
        QCOMPARE(ended.size(), 1);
        // Dragged back to the end: following again.
        list.bar()->setSliderDown(true);
        list.bar()->setValue(list.bar()->maximum());
        list.bar()->setSliderDown(false);
        QVERIFY(list.follow->following());
    }

    void aTouchpadFling_data()
    {
        QTest::addColumn<bool>("endsAtTheEnd");
        QTest::newRow("momentum ends at the end") << true;
        QTest::newRow("momentum ends above it") << false;
    }
    void aTouchpadFling()
    {
        QFETCH(bool, endsAtTheEnd);
        CaptionList list;
        list.grow(600);
        list.bar()->setValue(0);
        list.follow->setFollowing(false);
        list.wheel(Qt::ScrollBegin, 0);
        QCOMPARE(list.follow->phase(), LiveFollow::Phase::interacting);
        list.wheel(Qt::ScrollUpdate, -120);
        list.wheel(Qt::ScrollMomentum, -60);
        QCOMPARE(list.follow->phase(), LiveFollow::Phase::decelerating);
        QVERIFY(list.follow->userScrolling());
        list.bar()->setValue(endsAtTheEnd ? list.bar()->maximum() : 300);
        list.wheel(Qt::ScrollEnd, 0);
        QVERIFY(!list.follow->userScrolling());
        QCOMPARE(list.follow->following(), endsAtTheEnd);
    }

    void programmaticScrollsNeverCount()
    {
        CaptionList list;
        list.grow(600);
        list.bar()->setValue(list.bar()->maximum());
        QSignalSpy changed(list.follow, &LiveFollow::followingChanged);
        QSignalSpy ended(list.follow, &LiveFollow::userScrollEnded);
        // The program brings an older caption into view and back.
        list.bar()->setValue(0);
        QVERIFY(list.follow->following());
        list.bar()->setValue(list.bar()->maximum());
        list.bar()->setValue(200);
        QVERIFY(list.follow->following());
        QVERIFY(!list.follow->userScrolling());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(ended.size(), 0);
    }

    void wheelNotchesSettleAfterAQuietSpell()
    {
        CaptionList list;
        list.grow(600);
        list.bar()->setValue(list.bar()->maximum());
        QSignalSpy ended(list.follow, &LiveFollow::userScrollEnded);
        for (int i = 0; i < 3; ++i) {
            list.wheel(Qt::NoScrollPhase, 120);
            QVERIFY(list.follow->userScrolling());
            list.clock.advance(Milliseconds(100));
        }
        // Scrolled up by the user: following ended on the way.
        QVERIFY(!list.bottomVisible());
        QVERIFY(!list.follow->following());
        QCOMPARE(ended.size(), 0);
        list.clock.advance(Milliseconds(49));
        QVERIFY(list.follow->userScrolling());
        list.clock.advance(Milliseconds(1));
        QVERIFY(!list.follow->userScrolling());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(list.follow->following(), list.bottomVisible());
        list.clock.advance(Milliseconds(1000));
        QCOMPARE(ended.size(), 1);

        // Notches back down to the end follow again once they settle.
        for (int i = 0; i < 3; ++i)
            list.wheel(Qt::NoScrollPhase, -400);
        list.clock.advance(Milliseconds(150));
        QVERIFY(list.bottomVisible());
        QVERIFY(list.follow->following());
        QCOMPARE(ended.size(), 2);
    }

    void aScrollingKeyEndsItsScrollAtOnce()
    {
        CaptionList list;
        list.grow(600);
        list.bar()->setValue(list.bar()->maximum());
        QSignalSpy ended(list.follow, &LiveFollow::userScrollEnded);
        list.area.setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::sendEvent(&list.area, &press);
        QVERIFY(!list.bottomVisible());
        QCoreApplication::processEvents();
        QVERIFY(!list.follow->userScrolling());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!list.follow->following());
        // A key that does not scroll is nothing to the follower.
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&list.area, &letter);
        QVERIFY(!list.follow->userScrolling());
    }
};

PELKO_TEST(LiveFollowTest)

} // namespace pelko

#include "tst_live_follow.moc"
