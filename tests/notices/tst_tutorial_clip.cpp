// The seven clips against the tutorial's script: which beats each plays, which it keeps under reduced motion, how
// long it plays to its last frame, and how names are matched.
#include "notices/tutorial_clip.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_tutorial_clip_detail {

// The beats the frames (positions in the scene's played beats) stand for.
QList<int> beatsOf(TutorialClip clip, const QList<int> &frames)
{
    // A frame is an index and not a beat number: in a scene that plays beats 7, 8 and 9, frame 1
    // stands for beat 8.
    const QList<int> beats = TutorialScenes::beats(TutorialClips::scene(clip));
    QList<int> result;
    for (int frame : frames)
        result << beats.at(frame);
    return result;
}

} // namespace tst_tutorial_clip_detail

// Holds the tables of TutorialClips against those of TutorialScenes. The rows are written in beat
// numbers, as in the script, and the clips' frames are translated through beatsOf() before
// comparing, so a change to a scene's beats can fail a clip's row too.
class TutorialClipTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("beats");
        QTest::addColumn<QList<int>>("keyBeats");
        QTest::addColumn<int>("playMilliseconds");
        QTest::newRow("review") << u"anim-review"_s << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                << QList<int>{0, 2, 4, 7, 9, 11, 12} << 18800;
        // The one row whose key beats leave out the last beat played: the clip ends on 10, its
        // reduced form on 9.
        QTest::newRow("cards") << u"anim-cards"_s << QList<int>{7, 8, 9, 10} << QList<int>{7, 9} << 4200;
        QTest::newRow("ask") << u"anim-ask"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                             << QList<int>{1, 3, 5, 7, 10} << 16500;
        QTest::newRow("timetable") << u"anim-timetable"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                                   << QList<int>{0, 2, 6, 7} << 11600;
        QTest::newRow("record") << u"anim-record"_s << QList<int>{0, 1, 2} << QList<int>{0, 2} << 3600;
        QTest::newRow("captions") << u"anim-captions"_s << QList<int>{3, 6, 7} << QList<int>{6, 7} << 3700;
        QTest::newRow("summary") << u"anim-summary"_s << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 3, 5}
                                 << 10800;
    }
    void frames()
    {
        using namespace tst_tutorial_clip_detail;
        QFETCH(QString, name);
        QFETCH(QList<int>, beats);
        QFETCH(QList<int>, keyBeats);
        QFETCH(int, playMilliseconds);
        const std::optional<TutorialClip> clip = tutorialClipFromRawName(name);
        // Must pass before the clip is dereferenced below.
        QVERIFY(clip);
        QCOMPARE(tutorialClipRawName(*clip), name);
        const QList<int> frames = TutorialClips::frames(*clip);
        QCOMPARE(beatsOf(*clip, frames), beats);
        QCOMPARE(beatsOf(*clip, TutorialClips::keyFrames(*clip)), keyBeats);
        // Every frame but the last is held for its step's time.
        const QList<double> durations = TutorialScenes::stepDurations(TutorialClips::scene(*clip));
        double seconds = 0;
        // Step times are indexed by frame, like the beats. The cards clip has four frames, so its
        // first three step times must add up to 4200 ms; a clip of one frame would give 0.
        for (qsizetype i = 0; i + 1 < frames.size(); ++i)
            seconds += durations.at(frames.at(i));
        // Sums of fractional seconds are inexact in a double, so whole milliseconds are compared.
        QCOMPARE(qRound(seconds * 1000), playMilliseconds);
    }

    void namesMatchExactly()
    {
        QCOMPARE(tutorialClipFromRawName(u"anim-cards"), std::optional(TutorialClip::cards));
        // Neither case folding, trimming nor a missing prefix is forgiven. The message names the
        // failing text, which the loop would otherwise hide.
        for (const QString &name : {u"ANIM-CARDS"_s, u" anim-cards"_s, u"cards"_s, QString()})
            QVERIFY2(!tutorialClipFromRawName(name), qPrintable(name));
    }
};

PELKO_TEST(TutorialClipTest)
#include "tst_tutorial_clip.moc"
