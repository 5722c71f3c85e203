/*
 * Checks the small animated parts of the tutorial: tap dot, typing field, loader, reply and tap
 * hint, and how a stage creates, keeps and deletes the widgets behind its nodes. Time comes from a
 * manual clock that init shares, so a test steps to the exact millisecond before and after a
 * change. Reduced motion is shared state as well, and is switched off before and after each test.
 */
#include "core/clock.h"
#include "platform/reduce_motion.h"
#include "support/test_registry.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class TutorialPrimitivesTest : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<ManualClock> m_clock;
    // Moves the clock that the widgets under test read. Scheduled calls that fall due run from
    // here, not after a real wait.
    void advance(int ms) { m_clock->advance(Milliseconds(ms)); }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        ReduceMotion::shared().setOn(false);
        Clock::setShared(nullptr);
    }

    void tapDotTimeline_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("opacity");
        // With a delay of 0.25 s the dot fades in and shrinks to full size by 0.55, starts to
        // press at 0.75 and is down at 0.91: 0.3, 0.5 and 0.66 s after the delay.
        QTest::newRow("hidden until the delay") << 0.25 << 1.5 << 0.0;
        QTest::newRow("fully shown") << 0.55 << 1.0 << 1.0;
        QTest::newRow("about to press") << 0.75 << 1.0 << 1.0;
        QTest::newRow("pressed") << 0.91 << 0.78 << 1.0;
        QTest::newRow("stays pressed") << 5.0 << 0.78 << 1.0;
    }
    void tapDotTimeline()
    {
        QFETCH(double, at);
        QFETCH(qreal, scale);
        QFETCH(qreal, opacity);
        // lookAt is a plain function of time, so the curve can be checked without a widget or a
        // clock; tapDotOnTheClock covers the same marks on a live dot.
        const auto look = TutorialTapDot::lookAt(at, kTutorialTapHintDelay, false);
        QVERIFY2(qAbs(look.scale - scale) < 1e-6, qPrintable(QString::number(look.scale)));
        QVERIFY(qAbs(look.opacity - opacity) < 1e-6);
        // Under way between the marks.
        const auto showing = TutorialTapDot::lookAt(0.4, kTutorialTapHintDelay, false);
        QVERIFY(showing.opacity > 0 && showing.opacity < 1 && showing.scale > 1 && showing.scale < 1.5);
    }

    void tapDotOnTheClock()
    {
        TutorialTapDot dot(kTutorialTapHintDelay);
        QVERIFY(!dot.shown());
        QVERIFY(dot.testAttribute(Qt::WA_TransparentForMouseEvents));
        advance(250);
        QVERIFY(dot.shown());
        QCOMPARE(dot.look().opacity, 0.0);
        // 250 + 499 = 749 ms is one short of the press at 750; another 160 ms after that brings
        // the full press at 910.
        advance(499);
        QVERIFY(!dot.pressed());
        advance(1);
        QVERIFY(dot.pressed());
        advance(160);
        QVERIFY(qAbs(dot.look().scale - TutorialTapDot::kPressedScale) < 1e-6);
        QVERIFY(qAbs(dot.look().opacity - 1) < 1e-6);

        // A new insertion starts afresh; with motion reduced it stands at full size and never presses.
        ReduceMotion::shared().setOn(true);
        // Reduced motion has to be on before the dot is made: this one is shown at once, without
        // waiting for the delay.
        TutorialTapDot still(kTutorialTapHintDelay);
        QVERIFY(still.shown());
        QCOMPARE(still.look(), (TutorialTapDot::Look{1, 1}));
        advance(5000);
        QVERIFY(!still.pressed());
        QCOMPARE(still.look(), (TutorialTapDot::Look{1, 1}));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("almostMs");
        QTest::addColumn<int>("typedThen");
        QTest::addColumn<int>("doneMs");
        // The first character is there at once, so n characters need n - 1 steps: 3 x 60 = 180 ms.
        // Long text types faster: 49 x 20 = 980 ms for fifty.
        QTest::newRow("four at 60 ms") << u"abcd"_s << 179 << 3 << 180;
        QTest::newRow("fifty at 20 ms") << QString(50, u'x') << 979 << 49 << 980;
        // Three visible characters made of more code points: a thumb with its skin tone and an e
        // with its accent must each appear whole, so two steps, 120 ms, finish it.
        QTest::newRow("graphemes count once") << u"学\U0001F44D\U0001F3FDe\u0301"_s << 119 << 2 << 120;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(int, almostMs);
        QFETCH(int, typedThen);
        QFETCH(int, doneMs);
        TutorialTyping field(text, u"Ask anything…"_s, true);
        QCOMPARE(field.typed(), 1);
        advance(almostMs);
        QCOMPARE(field.typed(), typedThen);
        advance(doneMs - almostMs);
        QCOMPARE(field.displayedText(), text);
        advance(1000);
        QCOMPARE(field.displayedText(), text);
    }

    void typingStates()
    {
        TutorialTyping empty(QString(), u"Ask anything…"_s, true);
        // An active field with nothing to type shows an empty line and not the placeholder.
        QVERIFY(!empty.showsPlaceholder());
        QCOMPARE(empty.displayedText(), QString());

        TutorialTyping field(u"Why?"_s, u"Ask anything…"_s, false);
        QCOMPARE(field.displayedText(), u"Ask anything…"_s);
        field.setActive(true);
        advance(500);
        QCOMPARE(field.displayedText(), u"Why?"_s);
        field.setActive(false);
        QCOMPARE(field.displayedText(), u"Ask anything…"_s);
        // Activating again starts over from the first letter; the progress made before the pause
        // is not kept.
        field.setActive(true);
        QCOMPARE(field.displayedText(), u"W"_s);
        // A new text while active does not restart the typing.
        advance(60);
        field.setText(u"What?"_s);
        // One letter at the start and one after 60 ms make 2, and the count survives the new text.
        QCOMPARE(field.typed(), 2);

        ReduceMotion::shared().setOn(true);
        TutorialTyping still(u"Why?"_s, QString(), true);
        QCOMPARE(still.displayedText(), u"Why?"_s);
    }

    void loaderCompletesAfter2_2Seconds()
    {
        TutorialLoader loader(40);
        advance(2199);
        QVERIFY(!loader.finished());
        advance(1);
        QVERIFY(loader.finished());

        // A loader deleted halfway must take its inner widget along and withdraw its scheduled
        // calls. The last advance would run any call that was left behind on a deleted object.
        auto early = std::make_unique<TutorialLoader>(40);
        QPointer<PelkoLoader> inner = early->loader();
        advance(1000);
        const int pending = m_clock->pendingCalls();
        early.reset();
        QVERIFY(inner.isNull());
        QVERIFY(m_clock->pendingCalls() < pending);
        advance(5000);
    }

    void replyGoesFromDotsToTheAnswer()
    {
        TutorialReply reply(u"Demand falls as prices rise."_s, false);
        QVERIFY(reply.replyView()->stage().isWaiting());
        QCOMPARE(reply.replyView()->phase(), AIReplyView::Phase::dots);
        // The stage jumps from waiting to done with the whole text, without partial answers in
        // between.
        reply.setAnswering(true);
        QCOMPARE(reply.replyView()->stage(), AIReplyStage::done(u"Demand falls as prices rise."_s));

        TutorialReply answered(u"Yes."_s, true);
        QCOMPARE(answered.replyView()->stage(), AIReplyStage::done(u"Yes."_s));
    }

    void aiRingTakesNoClicks()
    {
        TutorialAIRing ring;
        QVERIFY(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void tapHintNode()
    {
        QVERIFY(!tutorialTapHint(false, u"hint"_s, QRectF(0, 0, 10, 10)));
        const auto hint = tutorialTapHint(true, u"hint"_s, QRectF(100, 100, 100, 40));
        QVERIFY(hint);
        // The hint is centred on the rectangle it is given: 100 + 100 / 2 = 150 and 100 + 40 / 2 =
        // 120. It is no target itself, so the node beneath stays the one to tap.
        QCOMPARE(hint->frame.center(), QPointF(150, 120));
        QVERIFY(!hint->target);
        QCOMPARE(hint->insertion, TutorialNode::Transition::opacity);
    }

    void stageInsertsKeepsAndRemovesViews()
    {
        TutorialStage stage;
        stage.resize(720, 490);
        // Beat 0 and 1 show a loader; beat 2 removes it.
        stage.setSceneBuilder([](TutorialScene, int beat) {
            TutorialNodes nodes;
            if (beat < 2) {
                TutorialNode loader;
                loader.id = u"loader"_s;
                loader.frame = QRectF(10, 10, 40, 40);
                loader.makeView = [] { return new TutorialLoader(40); };
                nodes.append(loader);
            }
            return nodes;
        });
        stage.showStep(TutorialScene::finish, 0, TutorialMotion{});
        QPointer<QWidget> first = stage.viewOf(u"loader"_s);
        QVERIFY(first);
        stage.showStep(TutorialScene::finish, 1, TutorialMotion::easeInOut(Milliseconds(250)));
        // The same id on the next beat keeps the same widget. A fresh one would start the loader's
        // run again.
        QCOMPARE(stage.viewOf(u"loader"_s), first.data());
        stage.showStep(TutorialScene::finish, 2, TutorialMotion::easeInOut(Milliseconds(250)));
        // viewOf() drops the widget as soon as the step changes; its deletion is only required
        // once the removal animation is over, hence the call below.
        QVERIFY(!stage.viewOf(u"loader"_s));
        stage.finishAnimation();
        QVERIFY(first.isNull());
        // Removed before its time: nothing of it is left to complete.
        advance(5000);
    }
};

PELKO_TEST(TutorialPrimitivesTest)

} // namespace pelko

#include "tst_tutorial_primitives.moc"
