/*
 * Pins the tutorial's script: the tables behind each scene, the lookups made on them and the
 * cursor that walks through them. A step is an index into a scene's tables, whereas a beat is the
 * number found there, and the two drift apart where a scene leaves beats out. The same step index
 * also selects the duration, and key steps are the subset visited in keys-only mode.
 * TutorialCursor builds on this, moving within a scene and across to its neighbours.
 */
#include "core/app_language.h"
#include "onboarding/tutorial_script.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_script_detail {
using Scene = TutorialScene;
} // namespace tst_tutorial_script_detail

class TutorialScriptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The language is process-wide, so the switch made by the title test must not leak into
    // whichever test runs next.
    void cleanup() { AppLanguage::resetForTesting(); }

    // Beats and durations run in parallel, one entry per step, so both lists of a scene must have
    // the same length: 12 for review, 11 for ask. Key steps are step indices, not beats: in
    // record, key steps 4 and 5 are beats 6 and 7.
    void tables_data()
    {
        QTest::addColumn<TutorialScene>("scene");
        QTest::addColumn<QList<int>>("beats");
        QTest::addColumn<QList<int>>("keySteps");
        QTest::addColumn<QList<double>>("durations");
        QTest::newRow("review") << TutorialScene::review << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                << QList<int>{0, 1, 3, 6, 8, 10, 11}
                                << QList<double>{1.5, 1.3, 1.1, 1.2, 4.0, 1.3, 1.1, 1.5, 1.6, 2.2, 2.0, 2.0};
        QTest::newRow("ask") << TutorialScene::ask << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                             << QList<int>{1, 3, 5, 7, 10}
                             << QList<double>{1.6, 1.3, 1.1, 1.9, 1.2, 3.4, 1.5, 2.2, 1.3, 1.0, 3.0};
        QTest::newRow("timetable") << TutorialScene::timetable << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                                   << QList<int>{0, 2, 6, 7}
                                   << QList<double>{1.4, 1.4, 1.5, 1.4, 2.0, 2.0, 1.9, 2.6};
        QTest::newRow("record") << TutorialScene::record << QList<int>{0, 1, 2, 3, 6, 7} << QList<int>{0, 2, 4, 5}
                                << QList<double>{1.7, 1.9, 2.1, 1.3, 2.4, 2.6};
        QTest::newRow("finish") << TutorialScene::finish << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 3, 5}
                                << QList<double>{1.5, 1.6, 4.0, 2.2, 1.5, 2.6};
    }
    void tables()
    {
        QFETCH(TutorialScene, scene);
        QFETCH(QList<int>, beats);
        QFETCH(QList<int>, keySteps);
        QFETCH(QList<double>, durations);
        QCOMPARE(TutorialScenes::beats(scene), beats);
        QCOMPARE(TutorialScenes::keySteps(scene), keySteps);
        QCOMPARE(TutorialScenes::stepDurations(scene), durations);
    }

    // The scenes last 20.8, 19.5, 14.2, 12.0 and 13.4 s, together 79.9 s. Taking off the 2.6 s of
    // the last step leaves 77.3 s. A change to any single duration therefore has to be made here
    // as well as in the table above.
    void playTimeLeftAloneIs77_3Seconds()
    {
        double total = 0;
        for (TutorialScene scene : TutorialScenes::allScenes()) {
            for (double duration : TutorialScenes::stepDurations(scene))
                total += duration;
        }
        // Nothing follows the last step of finish, so its duration is not part of the time until
        // the play arrives there.
        total -= TutorialScenes::stepDurations(TutorialScene::finish).constLast();
        // Tenths have no exact binary form, so the sum is compared with a small tolerance.
        QVERIFY(qAbs(total - 77.3) < 1e-9);
    }

    // Step 1 of review reads the second entry of both tables, beat 2 and 1.3 s. Steps outside the
    // table are clamped, not rejected: -1 reads the first entry, and 99 in ask reads the last one,
    // beat 10 and 3.0 s.
    void beatOfStep_data()
    {
        QTest::addColumn<TutorialScene>("scene");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("beat");
        QTest::addColumn<double>("duration");
        QTest::newRow("review 1 skips beat 1") << TutorialScene::review << 1 << 2 << 1.3;
        QTest::newRow("record 4 skips to beat 6") << TutorialScene::record << 4 << 6 << 2.4;
        QTest::newRow("negative step is the first") << TutorialScene::review << -1 << 0 << 1.5;
        QTest::newRow("past the end is the last") << TutorialScene::ask << 99 << 10 << 3.0;
    }
    void beatOfStep()
    {
        QFETCH(TutorialScene, scene);
        QFETCH(int, step);
        QFETCH(int, beat);
        QFETCH(double, duration);
        QCOMPARE(TutorialScenes::beatOfStep(scene, step), beat);
        QCOMPARE(TutorialScenes::durationOfStep(scene, step), duration);
    }

    // Without keysOnly the next step is simply one further. With it, it is the first key step
    // greater than the current one, which need not be a key step itself: ask has 1, 3, 5, 7 and
    // 10, so 4 leads to 5, and 10 leads nowhere. In record, 2 leads to 4 and passes over 3.
    void nextStep_data()
    {
        QTest::addColumn<TutorialScene>("scene");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("keysOnly");
        QTest::addColumn<int>("next"); // -1: none
        QTest::newRow("review 0") << TutorialScene::review << 0 << false << 1;
        QTest::newRow("review last") << TutorialScene::review << 11 << false << -1;
        QTest::newRow("keys ask 0") << TutorialScene::ask << 0 << true << 1;
        QTest::newRow("keys ask 4, not a key step") << TutorialScene::ask << 4 << true << 5;
        QTest::newRow("keys ask 10") << TutorialScene::ask << 10 << true << -1;
        QTest::newRow("keys record 2") << TutorialScene::record << 2 << true << 4;
    }
    void nextStep()
    {
        QFETCH(TutorialScene, scene);
        QFETCH(int, step);
        QFETCH(bool, keysOnly);
        QFETCH(int, next);
        // The rows write -1 for "none" because the column is a plain int; here it becomes the
        // empty optional that nextStep() returns at the end of a scene.
        QCOMPARE(TutorialScenes::nextStep(scene, step, keysOnly), next < 0 ? std::nullopt : std::optional(next));
    }

    // Entering a scene, from either side, lands on its start: step 0, or the first key step in
    // keys-only mode, which is 1 in ask. A move that is impossible returns false and must leave
    // scene and step as they were.
    void cursorMoves_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<TutorialScene>("scene");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("keysOnly");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<TutorialScene>("toScene");
        QTest::addColumn<int>("toStep");
        QTest::newRow("next from timetable") << u"next"_s << TutorialScene::timetable << 3 << false << true
                                             << TutorialScene::record << 0;
        QTest::newRow("next keys-only from review") << u"next"_s << TutorialScene::review << 4 << true << true
                                                    << TutorialScene::ask << 1;
        QTest::newRow("next from finish") << u"next"_s << TutorialScene::finish << 2 << false << false
                                          << TutorialScene::finish << 2;
        // Going back does not resume at the end of the earlier scene; it replays review from step
        // 0.
        QTest::newRow("previous lands on the start") << u"previous"_s << TutorialScene::ask << 6 << false << true
                                                     << TutorialScene::review << 0;
        QTest::newRow("previous keys-only into ask") << u"previous"_s << TutorialScene::timetable << 6 << true
                                                     << true << TutorialScene::ask << 1;
        QTest::newRow("previous from review") << u"previous"_s << TutorialScene::review << 5 << true << false
                                              << TutorialScene::review << 5;
        QTest::newRow("forward within a scene") << u"forward"_s << TutorialScene::review << 0 << false << true
                                                << TutorialScene::review << 1;
        QTest::newRow("forward out of review") << u"forward"_s << TutorialScene::review << 11 << false << true
                                               << TutorialScene::ask << 0;
        QTest::newRow("forward keys-only in record") << u"forward"_s << TutorialScene::record << 2 << true << true
                                                     << TutorialScene::record << 4;
        // A step far beyond the end behaves like the last one, so going forward leaves the scene
        // instead of failing.
        QTest::newRow("forward past the scene's end") << u"forward"_s << TutorialScene::ask << 40 << false << true
                                                      << TutorialScene::timetable << 0;
        // Step 5 is the last of finish and no scene comes after it, so even stepping forward has
        // nowhere to go.
        QTest::newRow("forward at the very end") << u"forward"_s << TutorialScene::finish << 5 << false << false
                                                 << TutorialScene::finish << 5;
    }
    void cursorMoves()
    {
        QFETCH(QString, move);
        QFETCH(TutorialScene, scene);
        QFETCH(int, step);
        QFETCH(bool, keysOnly);
        QFETCH(bool, moved);
        QFETCH(TutorialScene, toScene);
        QFETCH(int, toStep);
        TutorialCursor cursor{scene, step};
        // The cursor is changed in place and the return value tells only whether it moved.
        // Anything other than "next" or "previous" runs stepForward(), so a misspelt move in a row
        // would silently test that.
        const bool result = move == u"next"       ? cursor.enterNextScene(keysOnly)
                            : move == u"previous" ? cursor.enterPreviousScene(keysOnly)
                                                  : cursor.stepForward(keysOnly);
        QCOMPARE(result, moved);
        // The outer parentheses are needed: the macro would otherwise split its arguments at the
        // comma inside the braces.
        QCOMPARE(cursor, (TutorialCursor{toScene, toStep}));
    }

    // Any step from the last one of finish onwards is final, so 9 counts as well as 5. Step 5 of
    // record is also the last of its scene, but more follows, so it is not final.
    void finalStep()
    {
        QVERIFY(TutorialScenes::isFinalStep(TutorialScene::finish, 5));
        QVERIFY(TutorialScenes::isFinalStep(TutorialScene::finish, 9));
        QVERIFY(!TutorialScenes::isFinalStep(TutorialScene::finish, 4));
        QVERIFY(!TutorialScenes::isFinalStep(TutorialScene::record, 5));
    }

    void titleFollowsALanguageSwitch()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // The apostrophe is the typographic U+2019; a plain one would not compare equal.
        QCOMPARE(TutorialScenes::title(TutorialScene::ask), u"Ask When You\u2019re Stuck"_s);
        // The same call must now give the other language, so a title cannot be kept from its first
        // use. The caption is checked only by its opening characters, which leaves the rest of its
        // wording free to change.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(TutorialScenes::title(TutorialScene::ask), u"不懂就问"_s);
        QVERIFY(TutorialScenes::caption(TutorialScene::finish).startsWith(u"演示"_s));
    }
};

PELKO_TEST(TutorialScriptTest)

} // namespace pelko

#include "tst_tutorial_script.moc"
