/*
 * Keeps the tutorial's timing in one fixed table per scene, indexed by beat, and derives the rest
 * from it on each call. beats() leaves out the skipped beats, and a beat's position in that list
 * is its step. Key steps, durations and step counts are all built on the same list, so they stay
 * aligned with one another. The cursor methods at the end combine the step rules with the scene
 * order, and change the cursor only when there is somewhere to go.
 */
#include "onboarding/tutorial_script.h"

#include "core/bilingual_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_script_detail {

// Numbered by beat throughout, not by step: skipping a beat shifts the steps after it but leaves
// these numbers alone.
struct SceneTable {
    // Indexed by beat; beats that are never played hold 0, since no step ever waits on them.
    QList<double> durations;
    QList<int> skippedBeats;
    QList<int> keyBeats;
};

const SceneTable &tableOf(TutorialScene scene)
{
    // The rows follow the enumerator order of TutorialScene, whose value is the index. A new scene
    // needs a row here, an entry in allScenes() and larger array sizes.
    static const std::array<SceneTable, 5> tables = {{
        {{1.5, 0, 1.3, 1.1, 1.2, 4.0, 1.3, 1.1, 1.5, 1.6, 2.2, 2.0, 2.0}, {1}, {0, 2, 4, 7, 9, 11, 12}},
        {{1.6, 1.3, 1.1, 1.9, 1.2, 3.4, 1.5, 2.2, 1.3, 1.0, 3.0}, {}, {1, 3, 5, 7, 10}},
        {{1.4, 1.4, 1.5, 1.4, 2.0, 2.0, 1.9, 2.6}, {}, {0, 2, 6, 7}},
        // Beats 4 and 5 are drawn by the scene view but never played; key beat 5 therefore adds no key step.
        {{1.7, 1.9, 2.1, 1.3, 0, 0, 2.4, 2.6}, {4, 5}, {0, 2, 5, 6, 7}},
        {{1.5, 1.6, 4.0, 2.2, 1.5, 2.6}, {}, {0, 1, 3, 5}},
    }};
    return tables[static_cast<size_t>(TutorialScenes::indexOf(scene))];
}

// Needs a scene with at least one played beat, since std::clamp requires an upper bound that is
// not below 0. With the 12 steps of review, step 20 becomes 11 and step -3 becomes 0.
int clampedStep(TutorialScene scene, int step)
{
    return std::clamp(step, 0, TutorialScenes::stepCount(scene) - 1);
}

} // namespace tutorial_script_detail

namespace TutorialScenes {

const std::array<TutorialScene, 5> &allScenes()
{
    static const std::array<TutorialScene, 5> scenes = {TutorialScene::review, TutorialScene::ask,
                                                        TutorialScene::timetable, TutorialScene::record,
                                                        TutorialScene::finish};
    return scenes;
}

int indexOf(TutorialScene scene)
{
    // Relies on the enumerators counting up from 0 in play order, the order allScenes() repeats.
    return static_cast<int>(scene);
}

std::optional<TutorialScene> next(TutorialScene scene)
{
    const int index = indexOf(scene) + 1;
    // For finish the index is 5, one past the array, so there is no next scene.
    if (index >= int(allScenes().size()))
        return std::nullopt;
    return allScenes()[size_t(index)];
}

std::optional<TutorialScene> previous(TutorialScene scene)
{
    const int index = indexOf(scene) - 1;
    if (index < 0)
        return std::nullopt;
    return allScenes()[size_t(index)];
}

QString title(TutorialScene scene)
{
    switch (scene) {
    case TutorialScene::review:
        return bilingualText(u"把课变成复习"_s, u"Turn Classes into Review"_s);
    case TutorialScene::ask:
        return bilingualText(u"不懂就问"_s, u"Ask When You’re Stuck"_s);
    case TutorialScene::timetable:
        return bilingualText(u"拍张课表，自动排好"_s, u"Your Timetable from a Photo"_s);
    case TutorialScene::record:
        return bilingualText(u"边录边看字幕"_s, u"Captions While You Record"_s);
    case TutorialScene::finish:
        return bilingualText(u"停止后，自动整理好"_s, u"Stop, and It’s Sorted for You"_s);
    }
    // Reached only for a value outside the enumeration, since every named scene returns above.
    return {};
}

QString caption(TutorialScene scene)
{
    switch (scene) {
    case TutorialScene::review:
        return bilingualText(
            u"演示：在侧边栏点「复习」，点「新建复习集」，选一节课，点「生成复习」；做好后有卡片、小测验、自测和考前速览四个标签。"_s,
            u"Demo: choose Review in the sidebar, then New Review Set. Pick a lecture and choose Make Review. When it’s ready there are four tabs: Cards, Quiz, Practice, and Cram."_s);
    case TutorialScene::ask:
        return bilingualText(
            u"演示：在总结里选中一句话，点「问 AI」，输入问题，回答会出现在 AI Chat 里。主页也可以直接问 AI。"_s,
            u"Demo: in a summary, select a sentence, tap Ask AI, and type your question. The answer appears in AI Chat. You can also ask AI right from Home."_s);
    case TutorialScene::timetable:
        return bilingualText(
            u"演示：在 Events 里打开添加菜单，选「添加课表或考试」，选一张课表照片；识别好后核对、保存，今天的课就出现在 Events 里。"_s,
            u"Demo: in Events, open the add menu and choose Add Timetable or Exams, then pick a photo of your timetable. Check the result and save it. Today’s classes then show up in Events."_s);
    case TutorialScene::record:
        return bilingualText(
            u"演示：开始录音，字幕和译文实时出现；打开浮窗字幕，在别的 App 上面也能看；你的其他设备也会显示实时字幕。"_s,
            u"Demo: start recording, and captions and translations appear live. Open floating captions to see them over other apps. Your other devices show live captions too."_s);
    case TutorialScene::finish:
        return bilingualText(u"演示：结束录音后自动生成总结，里面的截止日期自动存进 Events。"_s,
                             u"Demo: when you end a recording, Pelko writes the summary and saves its deadlines to Events."_s);
    }
    return {};
}

// In record, beats 4 and 5 drop out and the result is 0, 1, 2, 3, 6, 7, so step 4 plays beat 6.
QList<int> beats(TutorialScene scene)
{
    const auto &table = tutorial_script_detail::tableOf(scene);
    QList<int> result;
    for (int beat = 0; beat < table.durations.size(); ++beat) {
        if (!table.skippedBeats.contains(beat))
            result.append(beat);
    }
    return result;
}

// Walks the played list, so the steps come out ascending and a key beat that is skipped yields
// nothing. The key beats 0, 2, 5, 6, 7 of record become steps 0, 2, 4, 5.
QList<int> keySteps(TutorialScene scene)
{
    const auto &table = tutorial_script_detail::tableOf(scene);
    const QList<int> played = beats(scene);
    QList<int> result;
    for (int step = 0; step < played.size(); ++step) {
        if (table.keyBeats.contains(played.at(step)))
            result.append(step);
    }
    return result;
}

QList<double> stepDurations(TutorialScene scene)
{
    const auto &table = tutorial_script_detail::tableOf(scene);
    QList<double> result;
    // The table is read by beat, not by step: step 4 of record takes 2.4 from beat 6, not the 0
    // stored at index 4.
    for (int beat : beats(scene))
        result.append(table.durations.at(beat));
    return result;
}

int stepCount(TutorialScene scene)
{
    return int(beats(scene).size());
}

int beatOfStep(TutorialScene scene, int step)
{
    // The clamp keeps the index inside the list, which at() requires.
    return beats(scene).at(tutorial_script_detail::clampedStep(scene, step));
}

double durationOfStep(TutorialScene scene, int step)
{
    return stepDurations(scene).at(tutorial_script_detail::clampedStep(scene, step));
}

bool isFinalStep(TutorialScene scene, int step)
{
    // The step is compared unclamped: finish has 6 steps, so 5 and anything above it count as
    // final. Step 5 is also the last key step, so the test holds with reduced motion too.
    return scene == TutorialScene::finish && step >= stepCount(scene) - 1;
}

std::optional<int> nextStep(TutorialScene scene, int step, bool keysOnly)
{
    if (keysOnly) {
        // The given step need not be a key step itself: in record, step 3 leads to 4 just as step
        // 2 does.
        for (int key : keySteps(scene)) {
            if (key > step)
                return key;
        }
        return std::nullopt;
    }
    if (step + 1 < stepCount(scene))
        return step + 1;
    return std::nullopt;
}

int firstStep(TutorialScene scene, bool keysOnly)
{
    if (!keysOnly)
        return 0;
    // A scene may open on a beat that is no key beat. The first key step of ask is 1, so a
    // keys-only run enters it there, while a full run enters it at 0.
    const QList<int> keys = keySteps(scene);
    return keys.isEmpty() ? 0 : keys.first();
}

} // namespace TutorialScenes

namespace tutorial_script_detail {

// Checks the target before writing, so a refused move leaves both the scene and the step as they
// were.
bool enterScene(TutorialCursor &cursor, std::optional<TutorialScene> target, bool keysOnly)
{
    if (!target)
        return false;
    cursor.scene = *target;
    cursor.step = TutorialScenes::firstStep(*target, keysOnly);
    return true;
}

} // namespace tutorial_script_detail

bool TutorialCursor::enterNextScene(bool keysOnly)
{
    return tutorial_script_detail::enterScene(*this, TutorialScenes::next(scene), keysOnly);
}

bool TutorialCursor::enterPreviousScene(bool keysOnly)
{
    return tutorial_script_detail::enterScene(*this, TutorialScenes::previous(scene), keysOnly);
}

bool TutorialCursor::stepForward(bool keysOnly)
{
    if (const auto next = TutorialScenes::nextStep(scene, step, keysOnly)) {
        step = *next;
        return true;
    }
    // No later step is left in this mode. From step 10 of ask this moves to step 0 of timetable;
    // in finish there is no next scene, so it returns false.
    return enterNextScene(keysOnly);
}

} // namespace pelko
