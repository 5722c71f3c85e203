#pragma once
// The short self-playing clips a note of the change list can show instead of a picture. A clip is no video: it
// replays a stretch of one scene of the self-playing tutorial. A frame of a clip is a position in its scene's list
// of played beats, so a frame holds exactly as long as the tutorial holds that step.
#include "onboarding/tutorial_script.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace pelko {

enum class TutorialClip { review, cards, ask, timetable, record, captions, summary };

// "anim-review" … "anim-summary".
QString tutorialClipRawName(TutorialClip clip);
// Exact match only: a name in capitals is no clip unless the caller lower-cases it first.
std::optional<TutorialClip> tutorialClipFromRawName(QStringView name);

namespace TutorialClips {

TutorialScene scene(TutorialClip clip);
// The positions in the scene's played beats whose beat lies in the clip's range, in play order.
QList<int> frames(TutorialClip clip);
// Those of frames() that are key steps of the scene; all of frames() when none is.
QList<int> keyFrames(TutorialClip clip);

} // namespace TutorialClips

} // namespace pelko
