#pragma once
// The shared player of a recording's audio, as the rest of the application needs it before the player itself:
// whoever deletes a recording makes sure the player lets go of its audio first. Main thread.
#include <QUuid>

namespace pelko {

class TranscriptPlayer
{
public:
    virtual ~TranscriptPlayer() = default;

    // Stops playback and clears the loaded audio when the player holds `projectID`; otherwise nothing.
    virtual void unload(const QUuid &projectID) = 0;

    // The player the app installed; nothing until one is.
    static TranscriptPlayer *shared() { return sharedSlot(); }
    static void setShared(TranscriptPlayer *player) { sharedSlot() = player; }

private:
    static TranscriptPlayer *&sharedSlot()
    {
        static TranscriptPlayer *player = nullptr;
        return player;
    }
};

} // namespace pelko
