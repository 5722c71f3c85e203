#pragma once
// Acts on what reaches the application from outside its windows: links of its own scheme, files handed to it and
// the growth of the list of calendar files waiting to be imported. Links are dropped while the first-run
// onboarding is due or on screen, wait 0.4 seconds (files: 0.3) before they navigate, and never interrupt a
// recording: only the recording workspace, the live link and the Appearance page get through during one.
// One process-wide instance. Main thread only.
#include "app/app_router.h"
#include "core/clock.h"
#include "core/deep_link_kind.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <list>
#include <memory>

namespace pelko {

class DeepLinkCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kLinkDelay{400};
    static constexpr Milliseconds kCalendarFileDelay{300};
    static constexpr double kLiveToastSeconds = 8;
    static constexpr Milliseconds kSearchResultDelay{300};
    static constexpr double kRecordingToastSeconds = 5;

    // What the centre needs of the scene; every member may be left empty.
    struct Services {
        // The scene's recorder while it exists; none counts as not recording.
        std::function<AppRouter::Recorder *()> recorder;
        // Brings the application to the front, also over other applications; the main window comes forward when
        // empty.
        std::function<void()> bringToFront;
        // Shows the live viewer of a recording that another device is making; false when no other device records.
        std::function<bool()> presentOtherDeviceLive;
        // Takes a file handed to the application (calendar and media files are kept, others refused).
        std::function<void(const QString &path)> receiveFile;
    };

    static DeepLinkCenter &shared();
    explicit DeepLinkCenter(QObject *parent = nullptr);
    ~DeepLinkCenter() override;

    void setServices(Services services) { m_services = std::move(services); }

    // True while the Appearance page is asked for; the page sets it back when it closes.
    bool showAppearance() const { return m_showAppearance; }
    void setShowAppearance(bool show);

    // Acts on a kind at once. Callers turn `invalid` into `home` first.
    void handle(DeepLinkKind kind);
    // The workspace, after clearing a finished recording; it does not start one.
    void openWorkspace(AppRouter &router);
    // The live viewer of another device's recording, else the workspace with a word on live captions.
    void openLive(AppRouter &router);

    // The shared opening of one recording: during a recording only a toast says to open it later; otherwise the
    // application comes forward with the recording's page.
    void openRecording(const QUuid &id);
    // A result chosen in the desktop's search (an activity of the searchable-item type with the recording's id):
    // ignored during onboarding or without a valid id, else the recording opens 0.3 seconds later.
    void openSearchResult(const QString &activityType, const QVariantMap &userInfo);

    // A URL handed to the application: a file goes to the incoming files; a link of another scheme is dropped;
    // a link of ours is handled 0.4 seconds later, an unknown one as the library page.
    void receive(const QUrl &url);
    // The number of calendar files waiting changed from `before` to `after`: more of them shows the events page
    // 0.3 seconds later, unless a recording runs.
    void calendarFilesChanged(qsizetype before, qsizetype after);

Q_SIGNALS:
    void showAppearanceChanged(bool show);

private:
    AppRouter::Recorder *recorder() const;
    bool recording() const;
    void bringToFront();
    void openEvents();
    // Runs `work` after `delay`; every request waits on its own, none replaces another.
    void later(Milliseconds delay, std::function<void()> work);

    Services m_services;
    bool m_showAppearance = false;
    std::list<std::unique_ptr<ScheduledCall>> m_pending;
};

} // namespace pelko
