#pragma once
// On-device speech packs: which are there and the download of the one the user asked for. One process-wide
// instance. Main thread only.
#include <QObject>

namespace pelko {

inline constexpr auto kOfflineEnabledKey = "offline.enabled";
inline constexpr auto kOfflinePendingLanguageKey = "offline.pendingLanguage";

class OfflinePack : public QObject
{
    Q_OBJECT
public:
    static OfflinePack &shared();

    // Picks up an interrupted download of the pending language unless one is being prepared; returns at once.
    void resumePendingDownload();
    int resumeRequests() const { return m_resumeRequests; }

private:
    OfflinePack() = default;
    int m_resumeRequests = 0;
};

} // namespace pelko
