#pragma once
// Keeps the desktop's search in step with the open library: whenever the signed-in user or a recording's
// updatedAt or bin state changes, a run starts: signed out at once (everything of the library leaves the
// index), signed in after 2 seconds, so that a burst of changes (a sync pulling many recordings) makes one run.
// A newer change during the wait cancels it; a run that has begun goes to its end. It also runs once when
// started, so every launch brings the index up to date. Invisible; main thread only.
#include "core/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class SearchIndex;
class Settings;

class SpotlightSync : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kWait{2000};

    struct Services {
        // The signed-in user's id; none when signed out.
        std::function<std::optional<QString>()> userID;
        // The open library; none while there is none.
        std::function<LibraryStore *()> store;
        std::shared_ptr<SearchIndex> index;
        Settings *settings = nullptr; // none: Settings::standard()
        Clock *clock = nullptr;       // none: Clock::shared()
    };

    explicit SpotlightSync(Services services, QObject *parent = nullptr);
    ~SpotlightSync() override;

    // The first run, and the watch of the open library from then on.
    void start();
    // The signed-in user changed (and with it, possibly, the open library).
    void userChanged();

    // The user's id or "-", "#", and a hash over each recording's id, updatedAt and whether it is out of the
    // bin, in store order. Seeded per process: compared within one run of the application only.
    QString signature() const;
    bool isWaiting() const { return bool(m_wait); }

private:
    void watchStore();
    void changed();
    void run();
    Settings &settings() const;

    Services m_services;
    LibraryStore *m_watched = nullptr;
    QMetaObject::Connection m_contents;
    QMetaObject::Connection m_edits;
    std::optional<QString> m_signature;
    std::unique_ptr<ScheduledCall> m_wait;
};

} // namespace pelko
