#pragma once
// The fixed content and timing of the self-playing tutorial: its five scenes in play order, their titles and
// spoken captions, which beats of each scene view are played and for how long, which of them stand as still
// frames when motion is reduced, and the rules that move the playing position. Pure data and pure functions.
//
// A beat is a numbered state of a scene view; a step is a position in the list of played beats. Scene views are
// only ever given beats.
#include <QList>
#include <QMetaType>
#include <QString>
#include <array>
#include <optional>

namespace pelko {

// The scenes of the self-playing tutorial, in the order it plays them.
enum class TutorialScene { review, ask, timetable, record, finish };

// Where the self-playing tutorial stands: the scene on screen and the step inside it.
struct TutorialCursor {
    TutorialScene scene = TutorialScene::review;
    int step = 0;
    bool operator==(const TutorialCursor &) const = default;

    // To the start of the next scene (its first key step when `keysOnly`); false and unchanged in the last scene.
    bool enterNextScene(bool keysOnly);
    // To the start of the previous scene, never its end; false and unchanged in the first scene.
    bool enterPreviousScene(bool keysOnly);
    // One step on, into the next scene after a scene's last step; false and unchanged at the tutorial's end.
    bool stepForward(bool keysOnly);
};

namespace TutorialScenes {

const std::array<TutorialScene, 5> &allScenes();
// The scene's position in play order, from 0.
int indexOf(TutorialScene scene);
std::optional<TutorialScene> next(TutorialScene scene);
std::optional<TutorialScene> previous(TutorialScene scene);

// In the in-app language of the moment of the call.
QString title(TutorialScene scene);
// The one sentence assistive technologies read for the whole stage.
QString caption(TutorialScene scene);

// The played beat numbers, in step order.
QList<int> beats(TutorialScene scene);
// Positions into beats() whose beats are the still frames shown when motion is reduced; ascending.
QList<int> keySteps(TutorialScene scene);
// How long each step is held, in seconds, in step order. The time belongs to the beat the step plays.
QList<double> stepDurations(TutorialScene scene);
int stepCount(TutorialScene scene);
// The beat a scene view is given for `step`, which is clamped into the scene's steps first.
int beatOfStep(TutorialScene scene, int step);
// The display time of `step`, clamped the same way.
double durationOfStep(TutorialScene scene, int step);
// The last step of the tutorial, or any step past it.
bool isFinalStep(TutorialScene scene, int step);
// The next step of the same scene: the next key step after `step` when `keysOnly`, else step + 1.
std::optional<int> nextStep(TutorialScene scene, int step, bool keysOnly);
// The first key step of the scene, 0 when it has none.
int firstStep(TutorialScene scene, bool keysOnly);

} // namespace TutorialScenes

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TutorialScene)
