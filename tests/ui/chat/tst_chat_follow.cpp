// A chat list follows its growing end only after the user has wheeled down to it: a real scroll area, real wheel
// events, and the scroll animation stepped by hand.
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/chat/chat_follow_modifier.h"
#include "ui/chat/chat_follow_state.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace pelko;

namespace chat_follow_test {

// A window with the chat list (a scroll area whose content is a plain widget of a chosen height) above a composer.
struct ListFixture {
    QWidget window;
    QScrollArea *list = new QScrollArea;
    QWidget *content = new QWidget;
    QWidget *composer = new QWidget;
    ChatFollowState state;

    ListFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setWidget(content);
        content->resize(280, 150);
        composer->setFixedHeight(60);
        layout->addWidget(list);
        layout->addWidget(composer);
        new ChatFollowModifier(state, list);
        window.resize(300, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QScrollBar *bar() const { return list->verticalScrollBar(); }

    void grow(int height)
    {
        content->resize(content->width(), height);
        settle();
    }

    // The queued scroll runs, then its animation is stepped to its end.
    void settle()
    {
        QCoreApplication::processEvents();
        test::stepAnimations(list, 400);
    }

    // A wheel event at the middle of `target`: `angle` eighths of a degree, or `pixels` from a trackpad.
    static void wheel(QWidget *target, int angle, int pixels = 0)
    {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(0, pixels), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
};

} // namespace chat_follow_test

class ChatFollowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aGrowingReplyAfterAQuestionLeavesTheListAlone()
    {
        chat_follow_test::ListFixture f;
        f.state.questionAdded();
        for (int height = 300; height <= 1500; height += 300)
            f.grow(height);
        QCOMPARE(f.bar()->value(), 0);
        QVERIFY(!f.state.following());
        QCOMPARE(f.state.viewport(), 200.0);
    }

    void wheelEvents_data()
    {
        QTest::addColumn<bool>("overList");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("userScrolled");
        QTest::addColumn<bool>("up");
        QTest::newRow("over the composer") << false << -120 << 0 << false << false;
        QTest::newRow("notch down") << true << -120 << 0 << true << false;
        QTest::newRow("notch up") << true << 120 << 0 << true << true;
        QTest::newRow("trackpad, one point down") << true << -8 << -1 << true << false;
        QTest::newRow("half a point up") << true << 4 << 0 << false << false;
    }

    void wheelEvents()
    {
        QFETCH(bool, overList);
        QFETCH(int, angle);
        QFETCH(int, pixels);
        QFETCH(bool, userScrolled);
        QFETCH(bool, up);
        chat_follow_test::ListFixture f;
        f.grow(1000);
        chat_follow_test::ListFixture::wheel(overList ? f.list->viewport() : f.composer, angle, pixels);
        QCOMPARE(f.state.userScrolled(), userScrolled);
        QCOMPARE(f.state.userScrolledUp(), up);
    }

    void aUserScrollToTheEndMakesTheListFollow()
    {
        chat_follow_test::ListFixture f;
        f.state.questionAdded();
        f.grow(1000);
        // A programmatic scroll to just above the end does not count as the user's.
        f.bar()->setValue(f.bar()->maximum() - 30);
        QVERIFY(!f.state.following());
        f.grow(1000 + 1);
        QCOMPARE(f.bar()->value(), f.bar()->maximum() - 31);

        chat_follow_test::ListFixture::wheel(f.list->viewport(), -120);
        QCOMPARE(f.bar()->value(), f.bar()->maximum());
        QVERIFY(f.state.following());

        f.grow(1400);
        QCOMPARE(f.bar()->value(), f.bar()->maximum());
        QCOMPARE(f.bar()->maximum(), 1200);
        // Growth that leaves the end within 28 points of the bottom does not scroll.
        f.grow(1420);
        QCOMPARE(f.bar()->value(), 1200);
        // A shorter window while following keeps the end in view.
        f.grow(1600);
        QCOMPARE(f.bar()->value(), 1400);
        f.window.resize(300, 220);
        f.settle();
        QCOMPARE(f.bar()->maximum(), 1440);
        QCOMPARE(f.bar()->value(), 1440);

        // Scrolling up stops following; a new question starts over.
        chat_follow_test::ListFixture::wheel(f.list->viewport(), 120);
        QVERIFY(!f.state.following());
        const int kept = f.bar()->value();
        f.grow(2000);
        QCOMPARE(f.bar()->value(), kept);
    }

    void theEndGap_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("following");
        QTest::newRow("at the end") << 0.0 << true;
        QTest::newRow("28 below") << 28.0 << true;
        QTest::newRow("29 below") << 29.0 << false;
    }

    void theEndGap()
    {
        QFETCH(double, gap);
        QFETCH(bool, following);
        ChatFollowState state;
        state.viewportChanged(200);
        state.frameChanged(QRectF(0, 0, 300, 1000));
        state.setHovering(true);
        state.scrollWheel(-3);
        // The content moves up at the same size until its end lies `gap` below the visible bottom.
        state.frameChanged(QRectF(0, 200 + gap - 1000, 300, 1000));
        QCOMPARE(state.following(), following);
        QSignalSpy revisions(&state, &ChatFollowState::revisionChanged);
        state.frameChanged(QRectF(0, 200 + gap - 1000, 300, 1100));
        QCOMPARE(revisions.count(), following ? 1 : 0);
    }
};

PELKO_TEST(ChatFollowTest)
#include "tst_chat_follow.moc"
