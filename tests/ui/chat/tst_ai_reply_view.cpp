/*
 * Follows an AI reply from the waiting dots through the typed-out text to its finished or failed
 * view, one clock tick at a time. The rules behind it, such as trimming partial text, building
 * chat rows, step sizes and the wave of the dots, are called directly with numbers. The view tests
 * build a reply, show it, advance the clock by zero so that it starts, then change its stage and
 * tick. init installs a fresh manual clock as the shared one, so whatever depends on time must be
 * made inside a test. Springs do not follow that clock, and tests wait for them in real time.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/ai_reply_rows.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/ai_reveal_text.h"
#include "ui/chat/ai_thinking_dots.h"
#include "ui/chat/chat_reply_renderer.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace ai_reply_view_test {

// A set error marks a failed answer, whose content may be empty. rows() derives its ids from the
// turns' ids, so a test keeps each turn in a variable and compares against that same one.
ChatTurn turn(ChatTurn::Role role, const QString &content, std::optional<QString> error = std::nullopt)
{
    ChatTurn t;
    t.role = role;
    t.content = content;
    t.error = error;
    return t;
}

// A reply view as the side panel's rows make it, with its finished and failure views and a footer.
struct Reply {
    // The callbacks below capture this, so a Reply has to stay where it was built; after a move
    // they would still look at the old object.
    explicit Reply(const AIReplyStage &stage, const AIReplyStyle &style = AIReplyStyle::panel())
    {
        AIReplyView::Content content;
        content.render = [](const QString &text) { return StyledText(text); };
        // The view makes its finished or failure view as soon as it needs one, also while it is being made.
        const auto text = [this, stage] { return view ? view->stage().text() : stage.text(); };
        // The text is looked up when a view is made, not when the callbacks are. A reply built as
        // waiting and later set to done therefore gets the done text in its finished view.
        content.full = [text] {
            auto *answer = new SelectableAnswerText;
            answer->render(StyledText(text()), 15, 5, {});
            return answer;
        };
        content.failure = [text] { return new QLabel(text()); };
        content.footer = [] { return new QLabel(u"copy · 👍 · 👎"_s); };
        view = std::make_unique<AIReplyView>(stage, style, std::move(content));
        view->resize(320, 40);
    }
    std::unique_ptr<AIReplyView> view;
};

} // namespace ai_reply_view_test

class TestAIReplyView : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

    // Moves the clock in single ticks, not in one jump, so that work which asks for its next wait
    // only after waking gets each of them.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_clock->advance(AIReplyView::kTick);
    }
    // Runs the reveal until it ends; the number of ticks it took.
    int ticksToEnd(AIReplyView &view)
    {
        // Advancing by zero runs what is already due without using up a tick, so the count starts
        // from a reveal that is under way.
        m_clock->advance(Milliseconds(0));
        int ticks = 0;
        // The limit stops the loop if the reveal does not end; the caller's comparison then fails
        // on 2000 instead of hanging.
        while (view.isLive() && ticks < 2000) {
            tick();
            ++ticks;
        }
        return ticks;
    }

private Q_SLOTS:
    void init()
    {
        // A new clock for each test, so that no time or pending wait carries over from the one
        // before.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void partialStage_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        // The kind passes through the table as an int, which QCOMPARE can print when a row fails.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const int waiting = int(AIReplyStage::Kind::waiting);
        const int streaming = int(AIReplyStage::Kind::streaming);
        QTest::newRow("none") << std::optional<QString>() << waiting << QString();
        // The pair on the first line is closed and stays. The last line has one marker without a
        // partner, so the text is cut there: "see **impor" becomes "see ".
        QTest::newRow("open bold on last line") << std::optional(u"Intro **bold** ok\nsee **impor"_s) << streaming
                                                << u"Intro **bold** ok\nsee "_s;
        // The whole text holds two markers, which would look like a closed pair. The last line
        // alone, "b** c", holds one, so it is treated as open and cut back to "b".
        QTest::newRow("markers are counted per line") << std::optional(u"**a\nb** c"_s) << streaming << u"**a\nb"_s;
        // Cutting at the open bracket leaves nothing to show, so the stage falls back to waiting
        // instead of streaming an empty text.
        QTest::newRow("only a bracket and letters") << std::optional(u"[See"_s) << waiting << QString();
        // An open bracket is not cut whatever follows it: after 26 letters it counts as ordinary
        // text.
        QTest::newRow("long bracket text stays") << std::optional(u"a [abcdefghijklmnopqrstuvwxyz"_s) << streaming
                                                 << u"a [abcdefghijklmnopqrstuvwxyz"_s;
        QTest::newRow("closed link stays") << std::optional(u"x [00:12]"_s) << streaming << u"x [00:12]"_s;
        // A lone asterisk at the end may be half of a marker still arriving, so it is held back.
        // The space before it stays.
        QTest::newRow("single trailing asterisk") << std::optional(u"Point *"_s) << streaming << u"Point "_s;
        QTest::newRow("blank") << std::optional(u" \n "_s) << waiting << QString();
    }
    void partialStage()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const AIReplyStage stage = AIReplyStage::partial(text);
        QCOMPARE(int(stage.kind()), kind);
        QCOMPARE(stage.text(), expected);
    }

    void rows()
    {
        using ai_reply_view_test::turn;
        const ChatTurn q1 = turn(ChatTurn::Role::user, u"q1"_s);
        const ChatTurn a1 = turn(ChatTurn::Role::assistant, u"a1"_s);
        const ChatTurn q2 = turn(ChatTurn::Role::user, u"q2"_s);
        const ChatTurn failed = turn(ChatTurn::Role::assistant, {}, u"offline"_s);
        const ChatTurn lone = turn(ChatTurn::Role::assistant, u"lone"_s);

        // The last question has no answer yet, so the three turns give four rows, the fourth being
        // a waiting reply without a turn. With pending false, below, that row is left out.
        const QList<AIChatRow> pending = AIChatRow::rows({q1, a1, q2}, true);
        QCOMPARE(pending.size(), 4);
        // The answer's row is named after its question, not after the answer. The waiting row and
        // the answer that later takes its place thus have the same id, and a list keyed by id can
        // keep the same view through the change.
        QCOMPARE(pending.at(1).id, u"reply-"_s + uuidText(q1.id));
        QCOMPARE(pending.last().id, u"reply-"_s + uuidText(q2.id));
        QVERIFY(pending.last().stage.isWaiting());
        QVERIFY(!pending.last().turn);
        QCOMPARE(AIChatRow::rows({q1, a1, q2}, false).size(), 3);

        // An answer with no question before it keeps its own id; a second answer to one question too.
        const QList<AIChatRow> odd = AIChatRow::rows({lone, q1, a1, failed}, true);
        QCOMPARE(odd.at(0).id, uuidText(lone.id));
        QCOMPARE(odd.at(2).id, u"reply-"_s + uuidText(q1.id));
        QCOMPARE(odd.at(3).id, uuidText(failed.id));
        QCOMPARE(odd.at(3).stage, AIReplyStage::failed(u"offline"_s));
        QCOMPARE(odd.size(), 4);
    }

    void stepSizes_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("ticks");
        // The steps grow with the length: ten times the text, in the next row, takes 74 ticks and
        // not 380.
        QTest::newRow("100") << 100 << 38;
        QTest::newRow("1000") << 1000 << 74;
        QTest::newRow("20") << 20 << 19;
    }
    void stepSizes()
    {
        QFETCH(int, total);
        QFETCH(int, ticks);
        qsizetype shown = 0;
        int k = 0;
        QList<qsizetype> seen;
        while (shown < total) {
            // Replays the reveal without a view, feeding each result into the next step. The sum
            // is capped because a step may reach past the end. Each step must be at least 1, or
            // the loop would not finish. For 100 characters the first steps are 2, 4, 6, 8 and 8,
            // then they shrink: 7, 6, 5, 5.
            shown = std::min<qsizetype>(shown + AIReplyView::stepSize(total, shown, k, true), total);
            seen.append(shown);
            ++k;
        }
        QCOMPARE(k, ticks);
        if (total == 100)
            QCOMPARE(seen.mid(0, 9), (QList<qsizetype>{2, 6, 12, 20, 28, 35, 41, 46, 51}));
        // The look-ahead is 10, 12, 18, 24 ...
        QCOMPARE(AIReplyView::lookAhead(100, 0, 0, true), 12);
        // The look-ahead may be longer than the text itself: 10 for only 5 characters.
        QCOMPARE(AIReplyView::lookAhead(5, 0, 0, true), 10);
    }

    void storedReplyShowsFinishedAtOnce()
    {
        ai_reply_view_test::Reply reply(AIReplyStage::done(u"Stored answer."_s));
        reply.view->show();
        // The clock moves by zero, so a reply that is done when it is built must be finished and
        // settled without a reveal or the settle delay.
        m_clock->advance(Milliseconds(0));
        QCOMPARE(reply.view->phase(), AIReplyView::Phase::full);
        QVERIFY(reply.view->isSettled());
        QVERIFY(!reply.view->isLive());
        QVERIFY(!reply.view->dotsView());
        QVERIFY(reply.view->fullView() && reply.view->fullView()->isVisible());
        QVERIFY(reply.view->footerView() && reply.view->footerView()->isVisible());
    }

    void waitingTurnsDoneAndReveals()
    {
        ai_reply_view_test::Reply reply(AIReplyStage::waiting());
        AIReplyView &view = *reply.view;
        view.show();
        m_clock->advance(Milliseconds(0));
        QCOMPARE(view.phase(), AIReplyView::Phase::dots);
        QVERIFY(view.isLive());
        tick(3); // waiting ticks on with nothing to reveal
        QCOMPARE(view.phase(), AIReplyView::Phase::dots);

        // The same length as the first row of stepSizes, so its 38 ticks and its first step of 2
        // apply here.
        const QString text = QString(100, u'x');
        view.setStage(AIReplyStage::done(text));
        // Dots until the first tick after the text is taken in.
        QCOMPARE(view.phase(), AIReplyView::Phase::dots);
        QCOMPARE(view.nudge(), 1.0);
        tick();
        QCOMPARE(view.phase(), AIReplyView::Phase::typing);
        QCOMPARE(view.shown(), 2);
        QCOMPARE(view.visibleText(), u"xx"_s);
        QVERIFY(!view.footerView());
        // One tick has passed, so this makes 37, one short of the end.
        tick(36);
        QCOMPARE(view.phase(), AIReplyView::Phase::typing);
        tick(); // the 38th tick shows the last character, and the footer comes with it
        QCOMPARE(view.shown(), 100);
        QCOMPARE(view.phase(), AIReplyView::Phase::full);
        QVERIFY(view.footerView() && view.footerView()->isVisible());
        // Showing the last character does not end the reveal; one more tick does, and the settle
        // delay is counted from there.
        QVERIFY(view.isLive());
        tick();
        QVERIFY(!view.isLive());
        QVERIFY(!view.isSettled());
        // Stops a millisecond short to pin the delay from both sides: not settled just before it,
        // settled exactly at it.
        m_clock->advance(AIReplyView::kSettleDelay - Milliseconds(1));
        QVERIFY(!view.isSettled());
        m_clock->advance(Milliseconds(1));
        QVERIFY(view.isSettled());
        QTRY_COMPARE(view.nudge(), 0.0); // slid to the text inset with a spring
    }

    void endings_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("phase");
        // With no characters to type, the finished view comes straight from setStage, as the
        // failure view does in the next row.
        QTest::newRow("empty done text") << false << false << QString() << int(AIReplyView::Phase::full);
        QTest::newRow("failure") << true << false << u"You're offline."_s << int(AIReplyView::Phase::failure);
        // 300 characters would take many ticks to type; with reduced motion a single tick shows
        // them all.
        QTest::newRow("reduce motion") << false << true << QString(300, u'y') << int(AIReplyView::Phase::full);
    }
    // Each of these ends the reveal at the next tick and settles 0.7 s later.
    void endings()
    {
        QFETCH(bool, failed);
        QFETCH(bool, reduceMotion);
        QFETCH(QString, text);
        QFETCH(int, phase);
        ai_reply_view_test::Reply reply(AIReplyStage::waiting());
        AIReplyView &view = *reply.view;
        view.setReduceMotion(reduceMotion);
        view.show();
        m_clock->advance(Milliseconds(0));
        tick();
        view.setStage(failed ? AIReplyStage::failed(text) : AIReplyStage::done(text));
        if (!reduceMotion) {
            QCOMPARE(int(view.phase()), phase); // at once, before any tick
            QVERIFY(view.isLive());             // the tick ends it
        }
        tick();
        QCOMPARE(int(view.phase()), phase);
        // The inset is reached at once, without the spring, and the reveal needs one further tick
        // to end because this row did have text to show.
        if (reduceMotion) {
            QCOMPARE(view.shown(), 300);
            QCOMPARE(view.nudge(), 0.0);
            tick();
        }
        QVERIFY(!view.isLive());
        // A failure has no footer and a finished reply has one, even when its text is empty.
        QVERIFY(!view.footerView() == failed);
        m_clock->advance(AIReplyView::kSettleDelay);
        QVERIFY(view.isSettled());
    }

    void retriedQuestionStartsFromTheDots()
    {
        ai_reply_view_test::Reply reply(AIReplyStage::failed(u"Request timed out."_s));
        AIReplyView &view = *reply.view;
        view.show();
        m_clock->advance(Milliseconds(0));
        QCOMPARE(view.phase(), AIReplyView::Phase::failure);
        // Going back to waiting must undo the failure fully: the reveal runs again, the count
        // returns to 0 and the nudge to 1.
        view.setStage(AIReplyStage::waiting());
        m_clock->advance(Milliseconds(0));
        QCOMPARE(view.phase(), AIReplyView::Phase::dots);
        QVERIFY(view.isLive());
        QVERIFY(!view.isSettled());
        QCOMPARE(view.nudge(), 1.0);
        QCOMPARE(view.shown(), 0);
        view.setStage(AIReplyStage::done(u"Second try."_s));
        // The text has 11 characters: eleven ticks type them, one each, and the twelfth ends the
        // reveal.
        QCOMPARE(ticksToEnd(view), 12);
        QCOMPARE(view.phase(), AIReplyView::Phase::full);
    }

    void replacedTextKeepsTheSharedBeginning()
    {
        ai_reply_view_test::Reply reply(AIReplyStage::waiting());
        AIReplyView &view = *reply.view;
        view.show();
        m_clock->advance(Milliseconds(0));
        // The long tail of x keeps the text far from its end, so the first four steps are at their
        // full size.
        view.setStage(AIReplyStage::done(u"The lecture covers entropy "_s + QString(180, u'x')));
        tick(4); // 2, 6, 12, 20
        QCOMPARE(view.shown(), 20);
        // At 20 characters the view shows "The lecture covers e". The new text agrees with the old
        // one for 17, so the count drops back to 17 and typing goes on from there instead of from
        // the start.
        view.setStage(AIReplyStage::done(u"The lecture covered it."_s));
        QCOMPARE(view.shown(), 17); // "The lecture cover" is shared
        tick();
        QVERIFY(view.visibleText().startsWith(u"The lecture cover"_s));
    }

    void dotsWave()
    {
        // Dot 0 peaks where the sine is at its top; each later dot 0.18 s behind it.
        const double peak0 = AIThinkingDots::kPeriod / 4 + 1000 * AIThinkingDots::kPeriod;
        for (int i = 0; i < 3; ++i) {
            const AIThinkingDots::DotState top = AIThinkingDots::dotState(peak0 + 0.18 * i, i, false);
            QVERIFY(qFuzzyCompare(top.opacity, 0.9));
            QVERIFY(qFuzzyCompare(top.scale, 1.05));
            QVERIFY(qFuzzyCompare(top.lift, 3.0));
            // At the moment dot 0 peaks, the later dots must still be on their way, or the three
            // would pulse together.
            if (i > 0)
                QVERIFY(AIThinkingDots::dotState(peak0, i, false).opacity < 0.85);
        }
        // One period on, dot 0 peaks again; with the last argument true the lift there is 2
        // instead of 3.
        QVERIFY(qFuzzyCompare(AIThinkingDots::dotState(peak0 + 1.1, 0, true).lift, 2.0));
        // Half a period after the peak is the lowest point.
        const AIThinkingDots::DotState trough = AIThinkingDots::dotState(peak0 + 0.55, 0, false);
        QVERIFY(qFuzzyCompare(trough.opacity, 0.35));
        QVERIFY(qFuzzyCompare(trough.scale, 0.85));
        // qFuzzyCompare is relative and does not work against zero, so the lift is held to an
        // absolute bound.
        QVERIFY(qAbs(trough.lift) < 1e-9);
    }

    void dotsRestWhileHiddenAndSayAnswering()
    {
        // Declared before the dots, which are given a reference to it, so that it is destroyed
        // after them.
        AppVisibility visibility(nullptr);
        AIThinkingDots dots(false, visibility);
        dots.show();
        QVERIFY(dots.isAnimating());
        // The widget itself stays shown; the app's visibility alone has to stop the animation and
        // start it again.
        visibility.setVisible(false);
        QVERIFY(!dots.isAnimating());
        visibility.setVisible(true);
        QVERIFY(dots.isAnimating());

        // Set before the dots are built, as each check reads the name from a newly made object.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(AIThinkingDots(false).accessibleName(), u"Answering"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(AIThinkingDots(false).accessibleName(), u"正在回答"_s);
        // The language is shared by the whole process, so it is put back for the tests that
        // follow.
        AppLanguage::resetForTesting();
    }

    void revealText()
    {
        AIRevealText label;
        label.setStyledText(StyledText(QString(20, u'z')));
        QCOMPARE(label.shown(), 0);
        // The label takes its first step at time zero: 2 characters, then one a tick, so 17 ticks
        // bring it to 19 and one more to 20. That makes 19 steps, as in the row for 20 in
        // stepSizes.
        m_clock->advance(Milliseconds(0));
        QCOMPARE(label.shown(), 2);
        for (int i = 0; i < 17; ++i)
            m_clock->advance(AIRevealText::kTick);
        QCOMPARE(label.shown(), 19);
        m_clock->advance(AIRevealText::kTick);
        QCOMPARE(label.shown(), 20);

        AIRevealText still;
        // Set before the text, which then appears whole without the clock moving.
        still.setReduceMotion(true);
        still.setStyledText(StyledText(u"whole at once"_s));
        QCOMPARE(still.shown(), still.count());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        const QString answer = u"The lecture explains **entropy** as a measure of disorder. At 00:12:05 the "
                               "professor shows why heat flows from hot to cold, and later compares it with "
                               "*information*."_s;
        const auto render = [](const QString &text) { return renderReplyText(text).value; };
        // The styles are held and compared by address, so panel() and bubble() must return
        // references to lasting objects, the same one at each call.
        for (const AIReplyStyle *style : {&AIReplyStyle::panel(), &AIReplyStyle::bubble()}) {
            const QString name = style == &AIReplyStyle::panel() ? u"panel"_s : u"bubble"_s;
            QWidget page;
            page.setAutoFillBackground(true);
            auto *column = new QVBoxLayout(&page);
            const auto make = [&](const AIReplyStage &stage) {
                AIReplyView::Content content;
                content.render = render;
                // Captured by value because the view may call this after make has returned.
                content.full = [render, answer] {
                    auto *text = new SelectableAnswerText;
                    text->render(render(answer), 15, 5, {});
                    return text;
                };
                content.footer = [] { return new QLabel(u"Copy · Good · Bad"_s); };
                // The layout hands the view to the page, which deletes it at the end of each
                // round.
                auto *view = new AIReplyView(stage, *style, std::move(content));
                column->addWidget(view);
                return view;
            };
            make(AIReplyStage::waiting());
            // Starts as waiting because a reply that is done when built skips the typing; its text
            // is set once the page is on screen.
            AIReplyView *halfway = make(AIReplyStage::waiting());
            make(AIReplyStage::done(answer));
            column->addStretch();
            page.resize(360, 520);
            page.show();
            m_clock->advance(Milliseconds(0));
            halfway->setStage(AIReplyStage::done(answer));
            // If the total were still 0, the loop would end at once and the phase check below
            // would fail, so an empty picture is not saved unnoticed.
            while (halfway->shown() < halfway->total() / 2)
                tick();
            QCOMPARE(halfway->phase(), AIReplyView::Phase::typing);
            // The bubble follows its content with a spring on the animation clock; let it arrive.
            QTest::qWait(600);
            test::saveWidgetPng(&page, u"ai_reply_"_s + name + u'-' + look.suffix());
        }
    }
};

PELKO_TEST(TestAIReplyView)

} // namespace pelko

#include "tst_ai_reply_view.moc"
