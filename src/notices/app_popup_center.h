#pragma once
// The popup notices of a process: once, shortly after the main window first shows, the centre asks the maker's
// server for its notices, picks the first one due on this device, waits until nothing else occupies the user, then
// remembers it and makes it current for the popup host to present. It never presents a second one in the same
// process. Main thread only.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "notices/app_popup_notice.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace pelko {

class OnboardingState;
class Settings;
class WhatsNewState;

class AppPopupCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kCheckDelay{2500};
    static constexpr Milliseconds kBlockedPoll{1000};
    static constexpr int kMaxBlockedWaits = 600;
    static constexpr int kMaxShownIDs = 200;
    static constexpr auto kShownIDsKey = "appPopup.shownIDs";
    static constexpr auto kShownDaysKey = "appPopup.shownDays";
    // Popups that name versions name this build's, not the Mac program's.
    static constexpr auto kPlatform = "linux";

    struct Environment {
        Clock *clock = nullptr;              // none: Clock::shared()
        Settings *settings = nullptr;        // none: Settings::standard()
        OnboardingState *onboarding = nullptr; // none: OnboardingState::shared()
        WhatsNewState *whatsNew = nullptr;   // none: WhatsNewState::shared()
        std::optional<QString> version;      // none: appVersion()
        // Whether a recording is active; none: the process's recording controller, if any.
        std::function<bool()> recordingActive;
    };

    // Where this process's check stands: not started, waiting its 2.5 s, asking the server, waiting for a quiet
    // moment, and its end with the notice presented or without one (no answer, nothing due, still occupied).
    enum class CheckPhase { idle, delaying, requesting, waitingForQuiet, presented, ended };

    static AppPopupCenter &shared();
    AppPopupCenter();
    explicit AppPopupCenter(Environment environment, QObject *parent = nullptr);
    ~AppPopupCenter() override;

    // Observed: currentChanged() only when the value differs.
    const std::optional<AppPopupNotice> &current() const { return m_current; }
    void setCurrent(const std::optional<AppPopupNotice> &notice);
    bool checked() const { return m_checked; }
    CheckPhase checkPhase() const { return m_phase; }

    // Returns at once; only the first call of the process asks the server, none with "-PelkoSkipOnboarding".
    void checkIfNeeded();
    // Clears the current notice; it was remembered when it was presented.
    void dismiss() { setCurrent(std::nullopt); }
    // Onboarding pending or on screen, the what's-new sheet showing or checking, a recording active, or the
    // timetable course-folder offer on screen.
    bool isBlocked() const;
    void markShown(const AppPopupNotice &notice);

    // The timetable course-folder offer sits above this layer; the app shell hands in whether it is on screen.
    void setOfferShowing(std::function<bool()> showing) { m_offerShowing = std::move(showing); }

    // The first notice of a reply that is due now, in reply order.
    std::optional<AppPopupNotice> firstDue(const QJsonObject &reply) const;
    // What was remembered; values of another type read as empty.
    QSet<QString> shownIDs() const;
    QVariantMap shownDays() const;

Q_SIGNALS:
    void currentChanged();
    void checkPhaseChanged();

private:
    Clock &clock() const;
    Settings &settings() const;
    OnboardingState &onboarding() const;
    WhatsNewState &whatsNew() const;
    void setCheckPhase(CheckPhase phase);
    static QCoro::Task<> runCheck(AppPopupCenter *center);

    Environment m_environment;
    std::function<bool()> m_offerShowing;
    std::optional<AppPopupNotice> m_current;
    bool m_checked = false;
    CheckPhase m_phase = CheckPhase::idle;
    CancelToken m_lifetime;
};

} // namespace pelko
