#pragma once
// The events store as far as synchronisation needs it before the events feature itself: which account's marks and
// manual events it holds, and whether the stored manual events failed to read. A sync run stops when the store no
// longer holds the run's account. Main thread.
#include <QString>
#include <optional>

namespace pelko {

class EventsState
{
public:
    static EventsState &shared();

    // The account whose events are held; none while none is loaded.
    const std::optional<QString> &userID() const { return m_userID; }
    // Stored manual events exist but did not read.
    bool manualLoadFailed() const { return m_manualLoadFailed; }

    // Switches to the account whose events are now held (none when signed out).
    void setUserID(const std::optional<QString> &userID);
    void setManualLoadFailed(bool failed) { m_manualLoadFailed = failed; }

private:
    EventsState() = default;

    std::optional<QString> m_userID;
    bool m_manualLoadFailed = false;
};

} // namespace pelko
