#pragma once
// Whether the animated logo card that opens the first main window of a launch is playing, so window chrome (the
// sidebar toggle) can stay out of sight meanwhile, and whether this process has shown it already: it plays at
// most once per process, and never when the process was started with "-PelkoSkipLaunchIntro". Main thread only.
#include <QObject>
#include <QStringList>

namespace pelko {

inline constexpr auto kSkipLaunchIntroArgument = "-PelkoSkipLaunchIntro";

class MacLaunchIntroState : public QObject
{
    Q_OBJECT
public:
    static MacLaunchIntroState &shared();

    bool playing() const { return m_playing; }
    // Only the intro sets it; setting the value it holds announces nothing.
    void setPlaying(bool playing);

    // Set when the card first comes on screen; never reset for the life of the process.
    static bool shownThisLaunch();
    static void markShownThisLaunch();
    // Whether a main window made now shows the card: not once it was shown, and not with the skip argument among
    // `launchArguments` (whole, case-sensitive).
    static bool startsVisible(const QStringList &launchArguments);
    // A test that plays the card itself starts from a fresh process's state.
    static void resetForTesting();

Q_SIGNALS:
    void playingChanged(bool playing);

private:
    MacLaunchIntroState() = default;
    bool m_playing = false;
};

} // namespace pelko
