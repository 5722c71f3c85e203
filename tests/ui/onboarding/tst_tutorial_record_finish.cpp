/*
 * Checks the last two scenes of the tutorial, recording and finishing, from their page nodes up to
 * a player that runs through them. The lower tests build nodes for a beat or step and compare ids,
 * texts, frames and targets. The upper ones create a player on an onboarding state, which holds
 * the cursor, and move it by clicks, by setting the cursor or by advancing the manual clock. The
 * clock, the state and the English language are set up afresh before every test.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_finish_scene.h"
#include "ui/onboarding/tutorial_record_scene.h"
#include "ui/onboarding/tutorial_recording_page.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_record_finish_detail {

// Matches the part anywhere in the id and keeps node order, so a comparison with a full list also
// catches extra nodes and a changed order.
QStringList idsWith(const TutorialNodes &nodes, const QString &part)
{
    QStringList ids;
    for (const TutorialNode &node : nodes) {
        if (node.id.contains(part))
            ids.append(node.id);
    }
    return ids;
}

// The ids that take a tap, in node order; an empty list means that the page reacts to nothing.
QStringList targets(const TutorialNodes &nodes)
{
    QStringList ids;
    for (const TutorialNode &node : nodes) {
        if (node.target)
            ids.append(node.id);
    }
    return ids;
}

QString textOf(const TutorialNodes &nodes, const QString &id)
{
    // A missing node gives an empty string, so a comparison with expected text fails with a
    // readable message and no null pointer is followed.
    const TutorialNode *node = findTutorialNode(nodes, id);
    return node ? node->text : QString();
}

// A node's id, frame, text and target flag: what two renderings must share to look and act alike.
QStringList shape(const TutorialNodes &nodes)
{
    // Colour, z and transitions are left out, so two pages of equal shape may still differ in
    // those.
    QStringList result;
    for (const TutorialNode &node : nodes) {
        result.append(u"%1 %2,%3 %4x%5 %6 %7"_s.arg(node.id).arg(node.frame.x()).arg(node.frame.y())
                          .arg(node.frame.width()).arg(node.frame.height()).arg(node.text).arg(node.target));
    }
    return result;
}

} // namespace tst_tutorial_record_finish_detail

// The helpers above the slots are shared by the tests that need a running player; the remaining
// tests work on node lists alone.
class TutorialRecordFinishTest : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<ManualClock> m_clock;
    // Players are handed a reference to this state, so it has to outlive them. Each test holds its
    // player in a local pointer, which is gone before cleanup resets the state.
    std::unique_ptr<OnboardingState> m_state;

    std::unique_ptr<OnboardingTutorial> makePlayer(TutorialCursor cursor, bool reduceMotion = false)
    {
        // The cursor is set before the player exists, so the player opens at that step and does
        // not travel to it.
        m_state->setTutorial(cursor);
        auto player = std::make_unique<OnboardingTutorial>(false, *m_state, [] {}, [] {}, [] {});
        player->setReduceMotion(reduceMotion);
        // The scene is made active by hand, so the test does not depend on the window getting
        // focus or being in front.
        player->setSceneActive(true);
        player->resize(760, 760);
        player->show();
        return player;
    }
    void click(OnboardingTutorial &player, const QPointF &canvas)
    {
        auto *viewport = player.stage()->findChild<QGraphicsView *>()->viewport();
        // Takes a point on the canvas, as the node frames do, and maps it to the widget. The wait
        // is real time for Qt's events; the manual clock stands still, so no beat passes during a
        // click.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, player.stage()->mapFromCanvas(canvas).toPoint());
        QTest::qWait(20);
    }
    // The canvas frame of a node of the stage's current beat.
    static QRectF frameOf(OnboardingTutorial &player, const QString &id)
    {
        // The ids need the stage's prefix, "3/" in the record scene and "4/" in the finish scene.
        // An unknown id gives an empty rectangle, whose centre is the canvas origin.
        const TutorialNode *node = findTutorialNode(player.stage()->nodes(), id);
        return node ? node->frame : QRectF();
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_state = std::make_unique<OnboardingState>(QStringList());
        ReduceMotion::shared().setOn(false);
        // Expected texts are English unless a test applies another language itself.
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        // The state goes first, while the clock it was created under is still shared.
        m_state.reset();
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }

    void recordingPageLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("ending");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QStringList>("stamps");
        QTest::newRow("none") << 0 << false << QList<int>() << QStringList();
        QTest::newRow("one") << 1 << false << QList<int>{0} << QStringList{u"00:03"_s};
        QTest::newRow("two") << 2 << false << QList<int>{0, 1} << QStringList{u"00:03"_s, u"00:09"_s};
        // While recording goes on, the page has room for two lines, so a count of 3 shows the same
        // as 2.
        QTest::newRow("three shows two") << 3 << false << QList<int>{0, 1} << QStringList{u"00:03"_s, u"00:09"_s};
        QTest::newRow("ending") << 2 << true << QList<int>{1, 2} << QStringList{u"49:58"_s, u"50:06"_s};
        QTest::newRow("ending without lines") << 0 << true << QList<int>{1, 2} << QStringList{u"49:58"_s, u"50:06"_s};
    }
    void recordingPageLines()
    {
        using namespace tst_tutorial_record_finish_detail;
        QFETCH(int, lines);
        QFETCH(bool, ending);
        QFETCH(QList<int>, shown);
        QFETCH(QStringList, stamps);
        TutorialRecordingPage page;
        page.lines = lines;
        page.ending = ending;
        page.time = u"00:12"_s;
        const TutorialNodes nodes = page.nodes();
        // The expected ids come from the line numbers in the table, for example 1 and 2 give
        // recording.line.1.spoken and recording.line.2.spoken.
        QStringList expected;
        QStringList seenStamps;
        for (int index : shown) {
            expected.append(u"recording.line.%1.spoken"_s.arg(index));
            seenStamps.append(textOf(nodes, u"recording.line.%1.stamp"_s.arg(index)));
            QCOMPARE(textOf(nodes, expected.last()), TutorialDemo::spokenLines().at(index));
        }
        QCOMPARE(idsWith(nodes, u".spoken"_s), expected);
        QCOMPARE(seenStamps, stamps);
        // The header and the chat column are there whatever the transcript holds.
        QVERIFY(findTutorialNode(nodes, u"recording.title"_s));
        QVERIFY(findTutorialNode(nodes, u"recording.chat.field"_s));
        QCOMPARE(idsWith(nodes, u"recording.meter."_s).size(), 7);
    }

    void recordingPageKeepsLinesAndRollsOnlyChangedDigits()
    {
        using namespace tst_tutorial_record_finish_detail;
        TutorialRecordingPage before;
        before.lines = 1;
        before.time = u"00:04"_s;
        // Copied from the first page, so the two lists can differ only through the line count and
        // the time.
        TutorialRecordingPage after = before;
        after.lines = 2;
        after.time = u"00:12"_s;
        const TutorialNodes first = before.nodes();
        const TutorialNodes second = after.nodes();
        // Line 0 stays where it was; line 1 is new and rises in.
        QCOMPARE(findTutorialNode(second, u"recording.line.0.spoken"_s)->frame,
                 findTutorialNode(first, u"recording.line.0.spoken"_s)->frame);
        QVERIFY(!findTutorialNode(first, u"recording.line.1.spoken"_s));
        QCOMPARE(findTutorialNode(second, u"recording.line.1.spoken"_s)->insertion, TutorialNode::Transition::rise);
        // "00:04" to "00:12": the places 3 and 4 change, the rest keep their nodes.
        QCOMPARE(idsWith(first, u"recording.time."_s),
                 (QStringList{u"recording.time.0.0"_s, u"recording.time.1.0"_s, u"recording.time.2.:"_s,
                              u"recording.time.3.0"_s, u"recording.time.4.4"_s}));
        // An id is made of the place and the character, so a changed digit is a new node: place 3
        // goes from "recording.time.3.0" to "recording.time.3.1", while the colon keeps its id.
        QCOMPARE(idsWith(second, u"recording.time."_s),
                 (QStringList{u"recording.time.0.0"_s, u"recording.time.1.0"_s, u"recording.time.2.:"_s,
                              u"recording.time.3.1"_s, u"recording.time.4.2"_s}));
        QCOMPARE(findTutorialNode(second, u"recording.time.3.1"_s)->insertion, TutorialNode::Transition::rise);
    }

    void recordingPageTargetOnlyWithCaptionsTarget()
    {
        using namespace tst_tutorial_record_finish_detail;
        TutorialRecordingPage page;
        page.lines = 2;
        page.time = u"00:12"_s;
        const QStringList plain = shape(page.nodes());
        QVERIFY(targets(page.nodes()).isEmpty());
        TutorialRecordingPage other = page;
        other.menuOpen = true;
        other.stopTarget = true;
        // An open menu and a stop target alone leave id, frame, text and target flag of every node
        // as they were.
        QCOMPARE(shape(other.nodes()), plain);
        page.captionsTarget = true;
        // Only the captions switch creates a target here, and the hint node comes with it.
        QCOMPARE(targets(page.nodes()), QStringList{u"recording.captions"_s});
        QVERIFY(findTutorialNode(page.nodes(), u"recording.captions.hint"_s));
    }

    void recordSceneBeats_data()
    {
        QTest::addColumn<int>("beat");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("toolbar");
        // Before recording the toolbar offers three entries, during it two. From beat 6 on the
        // live caption and the phone stand without the shell, so those rows expect no toolbar.
        const QStringList idle = {u"ready.shell.toolbar.record"_s, u"ready.shell.toolbar.upload"_s,
                                  u"ready.shell.toolbar.search"_s};
        const QStringList recording = {u"recording.shell.toolbar.end"_s, u"recording.shell.toolbar.pause"_s};
        QTest::newRow("0 ready") << 0 << QStringList{u"ready.ready.start"_s} << idle;
        QTest::newRow("1 one line") << 1 << QStringList() << recording;
        QTest::newRow("2 two lines") << 2 << QStringList() << recording;
        QTest::newRow("3 captions") << 3 << QStringList{u"recording.recording.captions"_s} << recording;
        QTest::newRow("6 live caption") << 6 << QStringList() << QStringList();
        QTest::newRow("7 phone") << 7 << QStringList() << QStringList();
    }
    void recordSceneBeats()
    {
        using namespace tst_tutorial_record_finish_detail;
        QFETCH(int, beat);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, toolbar);
        const TutorialNodes nodes = TutorialRecordScene::nodes(beat);
        // The full name is needed because the fetched column, also called targets, hides the
        // helper function.
        QCOMPARE(tst_tutorial_record_finish_detail::targets(nodes), targets);
        QStringList plates;
        for (const QString &id : idsWith(nodes, u"shell.toolbar."_s)) {
            // Keeps the buttons themselves: "ready.shell.toolbar.record" has three dots, anything
            // inside a button has more, and the ".rule" node is dropped by name.
            if (id.count(u'.') == 3 && !id.endsWith(u".rule"_s))
                plates.append(id);
        }
        QCOMPARE(plates, toolbar);
        // The toolbar never carries a hint in this scene.
        QVERIFY(idsWith(nodes, u"toolbar.end.hint"_s).isEmpty());
    }

    void recordSceneTextsStayEnglishWhereSpoken_data()
    {
        QTest::addColumn<int>("language");
        // The table stores the language as an int, and the test casts it back to
        // AppLanguage::Value before applying it.
        QTest::newRow("zh") << int(AppLanguage::zhHans);
        QTest::newRow("ur") << int(AppLanguage::ur);
    }
    void recordSceneTextsStayEnglishWhereSpoken()
    {
        using namespace tst_tutorial_record_finish_detail;
        QFETCH(int, language);
        AppLanguage::applyLive(AppLanguage::Value(language));
        const TutorialNodes ready = TutorialRecordScene::nodes(0);
        const TutorialNodes live = TutorialRecordScene::nodes(6);
        const TutorialNodes phone = TutorialRecordScene::nodes(7);
        QCOMPARE(textOf(ready, u"ready.ready.language.value"_s), u"English"_s);
        QCOMPARE(textOf(live, u"live.caption.sentence"_s), u"When demand rises, prices tend to go up."_s);
        // Spoken words stay English in every interface language, so their nodes carry a flag that
        // keeps them running left to right on a mirrored page.
        QVERIFY(findTutorialNode(live, u"live.caption.sentence"_s)->leftToRight);
        QVERIFY(findTutorialNode(phone, u"phone.card.line.0.spoken"_s)->leftToRight);
        QVERIFY(findTutorialNode(TutorialRecordScene::nodes(2), u"recording.recording.line.1.spoken"_s)->leftToRight);
        if (language == int(AppLanguage::zhHans)) {
            // The labels around the speech are translated, even though the value of the language
            // field above stays "English".
            QCOMPARE(textOf(ready, u"ready.ready.title"_s), u"准备录音"_s);
            QCOMPARE(textOf(ready, u"ready.ready.language"_s), u"录音语言"_s);
            QCOMPARE(textOf(ready, u"ready.ready.translation"_s), u"实时翻译"_s);
            QCOMPARE(textOf(ready, u"ready.ready.start.label"_s), u"开始录音"_s);
            QCOMPARE(textOf(phone, u"phone.card.status"_s), u"电脑 正在录音 · 00:12"_s);
        } else {
            // Mirrored around the spoken text, which keeps its own direction and alignment.
            const TutorialNode *caption = findTutorialNode(live, u"live.caption.sentence"_s);
            // On the mirrored Urdu page the caption has to keep its left alignment; following the
            // page would push the English sentence to the right.
            QVERIFY(caption->alignment & Qt::AlignLeft);
            QVERIFY(caption->frame.right() > findTutorialNode(live, u"live.caption.dot"_s)->frame.left() - 400);
            // The time still reads "00:12" from left to right inside the mirrored header.
            const TutorialNodes page = TutorialRecordScene::nodes(2);
            // Each digit is a node of its own, so mirroring every node alike would put the last
            // place first and make "00:12" read backwards.
            QVERIFY(findTutorialNode(page, u"recording.recording.time.0.0"_s)->frame.left()
                    < findTutorialNode(page, u"recording.recording.time.4.2"_s)->frame.left());
        }
    }

    void finishSceneSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("shows");
        // Step -1 shows the same recording page as step 0 but without the tap target on End.
        QTest::newRow("-1 page, no hint") << -1 << QStringList() << u"recording.recording.line.2.spoken"_s;
        QTest::newRow("0 End") << 0 << QStringList{u"recording.shell.toolbar.end"_s}
                               << u"recording.recording.line.2.spoken"_s;
        QTest::newRow("1 dialog") << 1 << QStringList{u"dialog.end"_s} << u"dialog.keep.label"_s;
        QTest::newRow("2 loader") << 2 << QStringList() << u"summary.summary.loader"_s;
        QTest::newRow("3 summary") << 3 << QStringList() << u"summary.summary.todo.due"_s;
        // From step 4 the summary's nodes carry the longer prefix "summary.events.", so an id that
        // works at step 3 is not found here.
        QTest::newRow("4 Events row") << 4 << QStringList{u"summary.events.shell.row.events"_s}
                                      << u"summary.events.summary.todo.due"_s;
        QTest::newRow("5 events page") << 5 << QStringList() << u"events.events.assignment.title"_s;
        // Step 6 expects the same page as step 5, again with nothing to tap.
        QTest::newRow("6 events page") << 6 << QStringList() << u"events.events.assignment.title"_s;
    }
    void finishSceneSteps()
    {
        using namespace tst_tutorial_record_finish_detail;
        QFETCH(int, step);
        QFETCH(QStringList, targets);
        QFETCH(QString, shows);
        const TutorialNodes nodes = TutorialFinishScene::nodes(step);
        QCOMPARE(tst_tutorial_record_finish_detail::targets(nodes), targets);
        QVERIFY2(findTutorialNode(nodes, shows), qPrintable(shows));
        // Checks both directions: dialog nodes exist at step 1 and are absent at every other step.
        QCOMPARE(idsWith(nodes, u"dialog."_s).isEmpty(), step != 1);
        // Up to the dialog the recording page is still on screen, with a 2 in the last place of
        // its time.
        if (step <= 1)
            QCOMPARE(textOf(nodes, u"recording.recording.time.4.2"_s), u"2"_s);
        if (step == 2) {
            // Only the title, the loader and its line.
            QCOMPARE(idsWith(nodes, u"summary.summary."_s),
                     (QStringList{u"summary.summary.title"_s, u"summary.summary.loader"_s,
                                  u"summary.summary.loading"_s}));
        }
    }

    void finishSummaryTextsAndDialog()
    {
        using namespace tst_tutorial_record_finish_detail;
        const TutorialNodes summary = TutorialSummaryPage{3}.nodes();
        QCOMPARE(textOf(summary, u"summary.point.0"_s), u"Prices are set by supply and demand together."_s);
        QCOMPARE(textOf(summary, u"summary.point.1"_s), u"When demand rises, prices tend to go up"_s);
        QCOMPARE(textOf(summary, u"summary.todo.title"_s), u"Hand in Assignment 4"_s);
        QCOMPARE(textOf(summary, u"summary.todo.due"_s), TutorialDemo::dateText(tutorialNextFriday()));
        QCOMPARE(findTutorialNode(summary, u"summary.todo"_s)->riseDistance, 14.0);
        const TutorialNodes dialog = TutorialEndDialog().nodes();
        QCOMPARE(findTutorialNode(dialog, u"dialog.card"_s)->frame.width(), 290.0);
        // The backdrop must fill the whole canvas, 720 by 490, so that no part of the page stays
        // uncovered beside the dialog card.
        QCOMPARE(findTutorialNode(dialog, u"dialog.backdrop"_s)->frame, QRectF(0, 0, 720, 490));
        // The backdrop lies over every node of the page beneath.
        for (const TutorialNode &node : TutorialFinishScene::nodes(0))
            QVERIFY(node.z < findTutorialNode(dialog, u"dialog.backdrop"_s)->z);
    }

    // The to-do is due on a Friday after today: the next day from a Thursday, a week ahead from a Friday.
    void todoDueDate_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        // In New York this is Thursday 15:00, so the next day is the due date. The row below is
        // Friday 10:00, and a due date must lie after today, which gives November 7.
        QTest::newRow("thursday") << u"2025-10-30T19:00:00Z"_s << u"Fri, Oct 31"_s;
        QTest::newRow("friday") << u"2025-10-31T14:00:00Z"_s << u"Fri, Nov 7"_s;
    }
    void todoDueDate()
    {
        using namespace tst_tutorial_record_finish_detail;
        QFETCH(QString, now);
        QFETCH(QString, due);
        // Without a fixed zone the result would depend on the machine: 19:00 UTC on Thursday is
        // already Friday nine hours further east. The override has to live until the last
        // comparison.
        test::TimeZoneOverride zone(u"America/New_York"_s);
        m_clock = std::make_shared<ManualClock>(Date::fromDateTime(QDateTime::fromString(now, Qt::ISODate)));
        Clock::setShared(m_clock);
        QCOMPARE(textOf(TutorialSummaryPage{3}.nodes(), u"summary.todo.due"_s), due);
        // The events page must name the same day as the summary, since both show the one
        // assignment.
        QCOMPARE(textOf(TutorialFinishScene::nodes(5), u"events.events.assignment.date"_s), due);
    }

    void clicksOnTheStage()
    {
        // Record: "Start Recording" within its margin, then the captions icon leads to the live caption.
        auto player = makePlayer({TutorialScene::record, 0});
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        player->togglePause();
        const QRectF start = frameOf(*player, u"3/ready.ready.start"_s);
        QVERIFY(!start.isEmpty());
        // 20 points below the button is outside its margin, so the cursor stays. The next click, 6
        // points right of and below the corner, is inside and moves it on.
        click(*player, QPointF(start.center().x(), start.bottom() + 20));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::record, 0}));
        click(*player, QPointF(start.right() + 6, start.bottom() + 6));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::record, 1}));
        // Ends the transition first, so that the next click meets the settled page and not nodes
        // that are still moving.
        player->stage()->finishAnimation();
        // Nothing reacts at beat 1.
        click(*player, start.center());
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::record, 1}));
        m_state->setTutorial({TutorialScene::record, 3});
        // The player follows a cursor that is set on the state from outside; the check is repeated
        // because the change may need a turn of the event loop.
        QTRY_COMPARE(player->stage()->beat(), 3);
        player->stage()->finishAnimation();
        click(*player, frameOf(*player, u"3/recording.recording.captions"_s).center());
        // The tap on the captions icon at beat 3 brings the stage straight to beat 6, the live
        // caption.
        QCOMPARE(player->stage()->beat(), 6);

        // Finish: "Keep Recording" and the backdrop do nothing, 8 points beyond "End & Summarize" does.
        m_state->setTutorial({TutorialScene::finish, 1});
        QTRY_COMPARE(player->stage()->scene(), TutorialScene::finish);
        player->stage()->finishAnimation();
        // The dialog's frame is read after the animation has ended and before any click, as the
        // tap on it changes the page.
        const QRectF end = frameOf(*player, u"4/dialog.end"_s);
        click(*player, frameOf(*player, u"4/dialog.keep"_s).center());
        click(*player, QPointF(40, 40));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 1}));
        // 7 points outside the corner in both directions still count as a tap on the button.
        click(*player, QPointF(end.left() - 7, end.top() - 7));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 2}));
    }

    void reducedMotionTapsFromKeyBeatToKeyBeat()
    {
        auto player = makePlayer({TutorialScene::record, 0}, true);
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        click(*player, frameOf(*player, u"3/ready.ready.start"_s).center());
        // With motion reduced one tap goes from beat 0 to beat 2, passing over beat 1, which would
        // only be a stage on the way.
        QCOMPARE(player->stage()->beat(), 2);
        // Nothing moves by itself.
        m_clock->advance(Milliseconds(60000));
        QCOMPARE(player->stage()->beat(), 2);
    }

    void wholeTutorialEndsOnTheEventsPage()
    {
        using namespace tst_tutorial_record_finish_detail;
        auto player = makePlayer({TutorialScene::review, 0});
        // Nobody taps here: the clock alone carries the player from the first review step to the
        // end. The last change falls at exactly 77,300 ms, so one millisecond earlier the cursor
        // is still at step 4. A change to the length of any step on the way moves this number.
        m_clock->advance(Milliseconds(77300 - 1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 4}));
        m_clock->advance(Milliseconds(1));
        QCOMPARE(player->cursor(), (TutorialCursor{TutorialScene::finish, 5}));
        player->stage()->finishAnimation();
        const TutorialNodes &nodes = player->stage()->nodes();
        QCOMPARE(textOf(nodes, u"4/events.events.assignment.title"_s), u"Hand in Assignment 4"_s);
        QCOMPARE(textOf(nodes, u"4/events.events.assignment.date"_s), TutorialDemo::dateText(tutorialNextFriday()));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("theme");
        // 2 looks x 3 languages x 2 themes make 12 rows, and Urdu among them shows the mirrored
        // layout.
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            for (int language : {int(AppLanguage::en), int(AppLanguage::zhHans), int(AppLanguage::ur)}) {
                for (const QString &theme : {u"default"_s, u"DeepOcean"_s}) {
                    QTest::newRow(qPrintable(u"%1-%2-%3"_s.arg(look, AppLanguage(AppLanguage::Value(language)).toRaw(),
                                                                theme)))
                        << look << language << theme;
                }
            }
        }
    }
    void pictures()
    {
        QFETCH(QString, look);
        QFETCH(int, language);
        QFETCH(QString, theme);
        kit_test::useLook(look);
        AppLanguage::applyLive(AppLanguage::Value(language));
        // The default has to be restored explicitly, since the theme is shared and the row before
        // may have applied another.
        if (theme == u"default")
            ThemeStore::shared().resetToDefault();
        else
            ThemeStore::shared().applyRemote(theme, Date::now());
        // Look, language and theme all go into the file name, so the rows do not overwrite each
        // other's pictures.
        const QString suffix = u"%1-%2-%3"_s.arg(look, AppLanguage::current().toRaw(), theme);
        TutorialStage stage;
        stage.resize(int(TutorialStage::kWidth), int(TutorialStage::kHeight));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // Twelve steps for each row, so a full run saves 12 x 12 = 144 pictures.
        const QList<std::pair<TutorialScene, int>> shots = {
            {TutorialScene::record, 0}, {TutorialScene::record, 1}, {TutorialScene::record, 2},
            {TutorialScene::record, 3}, {TutorialScene::record, 4}, {TutorialScene::record, 5},
            {TutorialScene::finish, 0}, {TutorialScene::finish, 1}, {TutorialScene::finish, 2},
            {TutorialScene::finish, 3}, {TutorialScene::finish, 4}, {TutorialScene::finish, 5}};
        for (const auto &[scene, step] : shots) {
            // One stage serves all shots. The default motion and finishAnimation() settle each
            // step, so that no picture catches a transition from the shot before.
            stage.showStep(scene, step, TutorialMotion{});
            stage.finishAnimation();
            // The loader a moment into its run.
            m_clock->advance(Milliseconds(800));
            // Advancing the manual clock moves the views, but painting still needs the event loop,
            // which this short real wait gives it.
            QTest::qWait(20);
            const QString path = test::saveWidgetPng(
                &stage, u"tutorial-%1-%2-%3"_s.arg(TutorialScenes::indexOf(scene)).arg(step).arg(suffix));
            // Reading the file back proves that a picture was really written and can be decoded;
            // its content is not compared with anything.
            QVERIFY(QImage(path).width() > 0);
        }
        // Theme and look are shared and cleanup does not touch them, so they are put back here for
        // the tests that follow.
        ThemeStore::shared().resetToDefault();
        kit_test::useLook(u"light"_s);
    }
};

PELKO_TEST(TutorialRecordFinishTest)

} // namespace pelko

#include "tst_tutorial_record_finish.moc"
