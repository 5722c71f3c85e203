#pragma once
// The process-wide store behind following another device's recording: which of that device's sessions the live
// viewer shows, whether the recording page is asked to record here (taking that session over), and the notice
// when a followed recording ends on the other device. Main thread only.
#include "live/wire/live_wire.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class LiveRelay;

class LiveUI : public QObject
{
    Q_OBJECT
public:
    // Seconds the end notices stay.
    static constexpr double kQuitNoticeSeconds = 6.0;
    static constexpr double kFinishedNoticeSeconds = 5.0;

    // Made on first use and kept for the life of the process.
    static LiveUI &shared();

    // The other device's session the viewer shows; none while no viewer is shown. Setting an equal value
    // notifies nobody.
    const std::optional<LiveSession> &presented() const { return m_presented; }
    void setPresented(const std::optional<LiveSession> &session);
    // Opens the viewer on `session`.
    void present(const LiveSession &session) { setPresented(session); }

    // A request to the recording page to record here, taking `session` over; the page clears it when it acts.
    // Setting an equal value notifies nobody.
    const std::optional<LiveSession> &recordHereRequest() const { return m_recordHereRequest; }
    void setRecordHereRequest(const std::optional<LiveSession> &session);

    // Ids of the sessions whose end notice was shown; only grows.
    const QSet<QString> &finishedShown() const { return m_finishedShown; }

    // The viewer saw `session` end: the viewer closes and a notice says why, once per session. Only an end
    // because the other device's application quit, or because its recording finished, is told; the latter also
    // asks sync to fetch the finished recording soon.
    void noteEnded(const LiveSession &session);

    // The viewer's record-here confirmation for `session`. Accepting closes the viewer, arms `relay`'s take-over
    // of the session, opens the recording page and leaves it the request, in that order; cancelling changes
    // nothing.
    void requestRecordHere(const LiveSession &session);
    void requestRecordHere(const LiveSession &session, LiveRelay &relay);

    // How the recording page is brought on screen; the shell hands it in. Without one nothing navigates.
    void setWorkspaceOpener(std::function<void()> open) { m_openWorkspace = std::move(open); }

Q_SIGNALS:
    void presentedChanged();
    void recordHereRequestChanged();

private:
    using QObject::QObject;

    std::optional<LiveSession> m_presented;
    std::optional<LiveSession> m_recordHereRequest;
    QSet<QString> m_finishedShown;
    std::function<void()> m_openWorkspace;
};

} // namespace pelko
