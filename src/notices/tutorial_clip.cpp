/*
 * Maps each clip to a row of one table holding its raw name, its scene and its range of beats, and
 * derives the frames from that row. Frames are positions in the scene's beat list, not beat
 * numbers, and keyFrames() filters the same positions.
 */
#include "notices/tutorial_clip.h"

#include <array>

namespace pelko {

namespace tutorial_clip_detail {

struct ClipEntry {
    TutorialClip clip;
    const char16_t *name;
    TutorialScene scene;
    // The range of beats the clip plays, both ends included.
    int firstBeat;
    int lastBeat;
};

// Ranges may overlap or split a scene: cards replays part of review, while record and captions
// divide one scene at beat 3.
inline constexpr std::array<ClipEntry, 7> kClips{{
    {TutorialClip::review, u"anim-review", TutorialScene::review, 0, 12},
    {TutorialClip::cards, u"anim-cards", TutorialScene::review, 7, 10},
    {TutorialClip::ask, u"anim-ask", TutorialScene::ask, 0, 10},
    {TutorialClip::timetable, u"anim-timetable", TutorialScene::timetable, 0, 7},
    {TutorialClip::record, u"anim-record", TutorialScene::record, 0, 2},
    {TutorialClip::captions, u"anim-captions", TutorialScene::record, 3, 7},
    {TutorialClip::summary, u"anim-summary", TutorialScene::finish, 0, 5},
}};

const ClipEntry &entry(TutorialClip clip)
{
    for (const ClipEntry &candidate : kClips) {
        if (candidate.clip == clip)
            return candidate;
    }
    // A clip without a row would play as review, so a new enumerator needs its own row above.
    return kClips.front();
}

} // namespace tutorial_clip_detail

QString tutorialClipRawName(TutorialClip clip)
{
    return QString::fromUtf16(tutorial_clip_detail::entry(clip).name);
}

std::optional<TutorialClip> tutorialClipFromRawName(QStringView name)
{
    for (const auto &candidate : tutorial_clip_detail::kClips) {
        if (name == QStringView(candidate.name))
            return candidate.clip;
    }
    return std::nullopt;
}

namespace TutorialClips {

TutorialScene scene(TutorialClip clip)
{
    return tutorial_clip_detail::entry(clip).scene;
}

QList<int> frames(TutorialClip clip)
{
    // With a range of 3 to 7 and scene beats 0, 2, 3, 5, 8, the result is positions 2 and 3.
    const auto &clipEntry = tutorial_clip_detail::entry(clip);
    const QList<int> beats = TutorialScenes::beats(clipEntry.scene);
    QList<int> result;
    for (int position = 0; position < beats.size(); ++position) {
        const int beat = beats.at(position);
        if (beat >= clipEntry.firstBeat && beat <= clipEntry.lastBeat)
            result.append(position);
    }
    return result;
}

QList<int> keyFrames(TutorialClip clip)
{
    const QList<int> all = frames(clip);
    const QList<int> keys = TutorialScenes::keySteps(scene(clip));
    QList<int> result;
    for (int frame : all) {
        if (keys.contains(frame))
            result.append(frame);
    }
    // Falling back to all frames keeps the result non-empty whenever the clip has frames.
    return result.isEmpty() ? all : result;
}

} // namespace TutorialClips

} // namespace pelko
