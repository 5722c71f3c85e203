#pragma once
// The live hand-off prompts, in the least form the recording page needs: the record-here request that the live
// viewer sets when the user takes another device's recording over to this computer, what the live watcher knows
// of another device of the user that records, and the confirmation before recording here.
#include "live/wire/live_wire.h"

#include <QObject>
#include <functional>
#include <optional>

namespace pelko {

class LiveUI : public QObject
{
    Q_OBJECT
public:
    // Another device of the user that records, or holds a paused recording, as the live watcher sees it.
    struct OtherDevice {
        LiveSession session;
        bool paused = false;
    };

    static LiveUI &shared();

    const std::optional<LiveSession> &recordHereRequest() const { return m_recordHereRequest; }
    void setRecordHereRequest(const std::optional<LiveSession> &session);
    // None while no live watcher has seen another device recording.
    const std::optional<OtherDevice> &otherDevice() const { return m_otherDevice; }
    void setOtherDevice(const std::optional<OtherDevice> &device) { m_otherDevice = device; }
    // The other device's session the live viewer shows: the one that continued a recording stopped here.
    const std::optional<LiveSession> &presented() const { return m_presented; }
    void present(const LiveSession &session)
    {
        m_presented = session;
        Q_EMIT presentedChanged();
    }

Q_SIGNALS:
    void recordHereRequestChanged();
    void presentedChanged();

private:
    using QObject::QObject;
    std::optional<LiveSession> m_recordHereRequest;
    std::optional<OtherDevice> m_otherDevice;
    std::optional<LiveSession> m_presented;
};

// While another device of the user records or holds a paused recording: asks whether to record here instead;
// confirming marks the relay for a take-over of that session and runs `action`. Returns whether it asked;
// without another device it shows nothing and does not run `action`.
bool confirmRecordHere(std::function<void()> action);

} // namespace pelko
