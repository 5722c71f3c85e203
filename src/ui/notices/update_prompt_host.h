#pragma once
// When the main window shows an update card and what its buttons do. The required card (this build is below the
// oldest the server supports, by a configuration fetched in this launch) wins over an offer the updater found; the
// card waits while onboarding is on screen, a recording is active or a recording is being processed, and comes back
// unchanged when all three are clear. It also asks the configuration to refresh 4 s after the content first shows
// and whenever the application becomes active.
#include "core/clock.h"
#include "ui/notices/update_card.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class AppConfigStore;
class OnboardingState;
class ProcessingCoordinator;
class RecordingController;
class WebUpdateOffer;

class UpdatePromptHost : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kFirstRefreshDelay{4000};

    struct Services {
        AppConfigStore *store = nullptr;       // none: AppConfigStore::shared()
        WebUpdateOffer *offer = nullptr;       // none: WebUpdateOffer::shared()
        OnboardingState *onboarding = nullptr; // none: OnboardingState::shared()
        QPointer<RecordingController> recorder;
        QPointer<ProcessingCoordinator> coordinator;
        // The user-initiated check of the "Check for Updates…" command; none: the updater's own.
        std::function<QCoro::Task<>()> checkForUpdatesNow;
        Clock *clock = nullptr; // none: Clock::shared()
    };

    // Lays its card over `content` for as long as both live.
    UpdatePromptHost(Services services, QWidget *content);
    ~UpdatePromptHost() override;

    bool canShow() const;
    std::optional<UpdateCardModel> currentModel() const;
    void handleUpdate(const QString &id, bool required);
    void handleLater(const QString &id, bool required);

    // The card's layer while one is on screen (or on its way out).
    UpdateCardLayer *layer() const { return m_layer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppConfigStore &store() const;
    WebUpdateOffer &offer() const;
    OnboardingState &onboarding() const;
    Clock &clock() const;
    void reevaluate();
    void startFirstRefresh();
    // Clears the offer and then runs the action that was held for it.
    void clearOfferAndRun(std::function<void()> action);
    static QCoro::Task<> checkThenInstall(QPointer<UpdatePromptHost> host);

    Services m_services;
    QPointer<QWidget> m_content;
    QPointer<UpdateCardLayer> m_layer;
    std::unique_ptr<ScheduledCall> m_firstRefresh;
    bool m_firstShown = false;
};

} // namespace pelko
