/*
 * Turns requests from outside the windows into navigation on the shared router, a toast or a file
 * hand-over. Links, search results and calendar file counts are filtered on arrival and the
 * accepted ones delayed, while files are passed on at once. Delayed work checks for a recording
 * when it runs, since one may have started during the wait. That state is asked of the scene's
 * services each time, so until they are set no recording is noticed and files go nowhere.
 */
#include "app/deep_link_center.h"

#include "app/show_main_window.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "integrations/search/spotlight_index.h"
#include "onboarding/onboarding_state.h"
#include "notices/whats_new_state.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDeepLink, "pelko.app.links")

namespace pelko {

DeepLinkCenter &DeepLinkCenter::shared()
{
    static DeepLinkCenter center;
    return center;
}

DeepLinkCenter::DeepLinkCenter(QObject *parent)
    : QObject(parent)
{
}

DeepLinkCenter::~DeepLinkCenter() = default;

void DeepLinkCenter::setShowAppearance(bool show)
{
    // An unchanged value emits nothing, so asking for the page while it is already asked for sends
    // no second signal.
    if (m_showAppearance == show)
        return;
    m_showAppearance = show;
    Q_EMIT showAppearanceChanged(show);
}

AppRouter::Recorder *DeepLinkCenter::recorder() const
{
    return m_services.recorder ? m_services.recorder() : nullptr;
}

bool DeepLinkCenter::recording() const
{
    const AppRouter::Recorder *active = recorder();
    return active && active->isActive();
}

void DeepLinkCenter::bringToFront()
{
    if (m_services.bringToFront)
        m_services.bringToFront();
    else
        showMainWindow();
}

void DeepLinkCenter::handle(DeepLinkKind kind)
{
    // Links are dropped, not kept for later, until the first-run onboarding is over.
    if (OnboardingState::shared().isPendingOrShowing())
        return;
    WhatsNewState::shared().yield();
    if (recording()) {
        // Nothing is opened over a running recording but the recording itself and the settings' Appearance page.
        if (kind != DeepLinkKind::record && kind != DeepLinkKind::live && kind != DeepLinkKind::appearance)
            return;
    }
    if (kind == DeepLinkKind::appearance) {
        // The page opens as a sheet of its own; the application stays where it is.
        setShowAppearance(true);
        return;
    }
    bringToFront();
    AppRouter *router = AppRouter::shared();
    if (!router)
        return;
    // A direct caller passing invalid still lands on the home route. Appearance has returned
    // above; its case only keeps the switch complete.
    switch (kind) {
    case DeepLinkKind::events:
        router->navigate(Route::events());
        break;
    case DeepLinkKind::home:
    case DeepLinkKind::invalid:
        router->navigate(Route::home());
        break;
    case DeepLinkKind::review:
        router->navigate(Route::review());
        break;
    case DeepLinkKind::record:
        openWorkspace(*router);
        break;
    case DeepLinkKind::live:
        openLive(*router);
        break;
    case DeepLinkKind::appearance:
        break;
    }
}

void DeepLinkCenter::openWorkspace(AppRouter &router)
{
    // A paused recording counts as active and is kept. The reset comes before the navigation, so
    // the workspace opens already cleared.
    if (AppRouter::Recorder *active = recorder(); active && !active->isActive())
        active->reset();
    router.navigate(Route::workspace());
}

void DeepLinkCenter::openLive(AppRouter &router)
{
    // The other device's viewer is tried only while nothing records here; a true result means it
    // is on screen and the workspace stays closed.
    if (!recording() && m_services.presentOtherDeviceLive && m_services.presentOtherDeviceLive())
        return;
    openWorkspace(router);
    // With a recording under way here the workspace is enough, so the hint about captions is left
    // out.
    if (recording())
        return;
    SnackbarCenter::shared().show(bilingualText(u"录音时，你的其他设备会显示实时字幕"_s,
                                                u"Your other devices show live captions while you record"_s),
                                  {}, kLiveToastSeconds);
}

void DeepLinkCenter::openRecording(const QUuid &id)
{
    if (recording()) {
        SnackbarCenter::shared().show(bilingualText(u"正在录音，录完再打开这条录音。"_s,
                                                    u"Recording in progress. Open it when you’re done."_s),
                                      {}, kRecordingToastSeconds);
        return;
    }
    bringToFront();
    if (AppRouter *router = AppRouter::shared())
        router->navigate(Route::detail(id));
}

void DeepLinkCenter::openSearchResult(const QString &activityType, const QVariantMap &userInfo)
{
    if (OnboardingState::shared().isPendingOrShowing())
        return;
    // The id is read before the yield, so an ignored result leaves the what's new state untouched.
    const std::optional<QUuid> id = SpotlightIndex::recordingID(activityType, userInfo);
    if (!id) {
        qCInfo(lcDeepLink) << "a search result without a recording was ignored";
        return;
    }
    WhatsNewState::shared().yield();
    // The id is copied into the closure, which runs after this function has returned.
    later(kSearchResultDelay, [this, id = *id] { openRecording(id); });
}

void DeepLinkCenter::receive(const QUrl &url)
{
    // Files are sorted out before the onboarding check, because that check would drop them.
    if (url.isLocalFile()) {
        if (!OnboardingState::shared().isPendingOrShowing())
            WhatsNewState::shared().yield();
        // A file is taken even during onboarding: it waits in the incoming files.
        if (m_services.receiveFile)
            m_services.receiveFile(url.toLocalFile());
        return;
    }
    if (OnboardingState::shared().isPendingOrShowing())
        return;
    WhatsNewState::shared().yield();
    if (!isDeepLink(url)) {
        qCDebug(lcDeepLink) << "a link of another scheme was dropped";
        return;
    }
    DeepLinkKind kind = deepLinkKind(url);
    if (kind == DeepLinkKind::invalid)
        kind = DeepLinkKind::home;
    // Onboarding and recording are checked again in handle(), as either may have begun during the
    // delay.
    later(kLinkDelay, [this, kind] { handle(kind); });
}

void DeepLinkCenter::calendarFilesChanged(qsizetype before, qsizetype after)
{
    // Going from 2 files to 3 opens the events page; 3 to 3 or 3 to 2 does nothing, so finished
    // imports don't navigate.
    if (after <= before)
        return;
    later(kCalendarFileDelay, [this] { openEvents(); });
}

void DeepLinkCenter::openEvents()
{
    // The events page offers the import of the calendar files; during a recording they wait there.
    if (recording())
        return;
    bringToFront();
    if (AppRouter *router = AppRouter::shared())
        router->navigate(Route::events());
}

void DeepLinkCenter::later(Milliseconds delay, std::function<void()> work)
{
    // An empty slot goes in first so that the callback can know its own position. List iterators
    // survive insertions and removals elsewhere, so waiting requests may finish in any order.
    auto position = m_pending.insert(m_pending.end(), nullptr);
    *position = Clock::shared().callAfter(delay, this, [this, position, work = std::move(work)] {
        // The handle goes before the work runs: the work may queue another request.
        std::unique_ptr<ScheduledCall> done = std::move(*position);
        // Only the slot goes here: the moved handle keeps the scheduled call alive until the work
        // returns, rather than destroying it in the middle of its own callback.
        m_pending.erase(position);
        work();
    });
}

} // namespace pelko
