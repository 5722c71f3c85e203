/*
 * Decides whether an update card lies over the content and carries out what its buttons ask for.
 * Signals from the configuration, the offer, onboarding, the recorder and the processing tasks all
 * lead to reevaluate(), which asks currentModel() for the card that fits now and shows, changes or
 * dismisses the layer to match. A button comes back through handleUpdate() or handleLater() with
 * the id of the card it was pressed on. Apart from this, the host times the configuration
 * refreshes, and their results return through the same signals.
 */
#include "ui/notices/update_prompt_host.h"

#include "core/detached_task.h"
#include "notices/app_config.h"
#include "notices/web_update_offer.h"
#include "notices/web_updater.h"
#include "onboarding/onboarding_state.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/kit/first_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

namespace update_prompt_host_detail {

inline constexpr auto kRequiredID = "required";
// Joined with the build number to make an offer's id, so build 57 becomes "web-57". The button
// handlers tell an offer from the required card by this prefix.
inline constexpr auto kOfferPrefix = "web-";

} // namespace update_prompt_host_detail

UpdatePromptHost::UpdatePromptHost(Services services, QWidget *content)
    : QObject(content), m_services(std::move(services)), m_content(content)
{
    connect(&store(), &AppConfigStore::configChanged, this, &UpdatePromptHost::reevaluate);
    connect(&store(), &AppConfigStore::fetchedThisLaunchChanged, this, &UpdatePromptHost::reevaluate);
    connect(&offer(), &WebUpdateOffer::offerChanged, this, &UpdatePromptHost::reevaluate);
    connect(&onboarding(), &OnboardingState::showingChanged, this, &UpdatePromptHost::reevaluate);
    // The recorder and the coordinator have no shared fallback: when one is missing, canShow()
    // takes it as not standing in the way.
    if (m_services.recorder)
        connect(m_services.recorder, &RecordingController::phaseChanged, this, &UpdatePromptHost::reevaluate);
    if (m_services.coordinator)
        connect(m_services.coordinator, &ProcessingCoordinator::tasksChanged, this, &UpdatePromptHost::reevaluate);
    // Every change of the application to active asks again; the store's throttle decides whether it fetches. The
    // activation that comes with the window's opening asks once the content has painted: the request is no part of
    // the frame the user waits for.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        if (m_content)
            afterFirstFrame(m_content, [self = QPointer(this)] {
                // The host may be gone by the time the content has painted, so the callback holds
                // a guarded pointer and tests it.
                if (self)
                    self->store().refresh();
            });
        else
            store().refresh();
    });
    // The filter waits for the Show event that starts the first refresh. Content that is already
    // visible has had its Show, so it is started directly below.
    content->installEventFilter(this);
    if (content->isVisible())
        startFirstRefresh();
    // The signals report changes alone; what already holds at construction has to be read once
    // here.
    reevaluate();
}

UpdatePromptHost::~UpdatePromptHost()
{
    // Content gone before its first 4 s still asks for the configuration.
    if (m_firstRefresh) {
        m_firstRefresh.reset();
        store().refresh();
    }
}

AppConfigStore &UpdatePromptHost::store() const
{
    return m_services.store ? *m_services.store : AppConfigStore::shared();
}

WebUpdateOffer &UpdatePromptHost::offer() const
{
    return m_services.offer ? *m_services.offer : WebUpdateOffer::shared();
}

OnboardingState &UpdatePromptHost::onboarding() const
{
    return m_services.onboarding ? *m_services.onboarding : OnboardingState::shared();
}

Clock &UpdatePromptHost::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::shared();
}

// Show is observed, not consumed: the base class's answer lets the event go on to the content.
bool UpdatePromptHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Show)
        startFirstRefresh();
    return QObject::eventFilter(watched, event);
}

void UpdatePromptHost::startFirstRefresh()
{
    // The flag is not set back, so hiding and showing the content again schedules no second first
    // refresh.
    if (m_firstShown)
        return;
    m_firstShown = true;
    m_firstRefresh = clock().callAfter(kFirstRefreshDelay, this, [this] {
        // Emptying the handle records that the refresh has been made; the destructor refreshes
        // once more if it still finds one.
        m_firstRefresh.reset();
        store().refresh();
    });
}

bool UpdatePromptHost::canShow() const
{
    if (onboarding().isShowing())
        return false;
    if (m_services.recorder && m_services.recorder->isActive())
        return false;
    if (m_services.coordinator && !m_services.coordinator->tasks().isEmpty())
        return false;
    return true;
}

std::optional<UpdateCardModel> UpdatePromptHost::currentModel() const
{
    using namespace update_prompt_host_detail;
    if (!canShow())
        return std::nullopt;
    // Tested before the offer, so an offer held at the same time stays hidden behind the required
    // card.
    if (store().updateRequired()) {
        UpdateCardModel model;
        model.id = QString::fromLatin1(kRequiredID);
        model.required = true;
        // The card is required even when the configuration says nothing of a latest release;
        // version and notes then stay empty.
        if (const auto &config = store().config(); config && config->latest) {
            model.version = config->latest->version.value_or(QString());
            model.notes = config->latest->localizedNotes();
        }
        return model;
    }
    if (const auto &held = offer().offer()) {
        return UpdateCardModel{QString::fromLatin1(kOfferPrefix) + QString::number(held->build), held->version,
                               held->notes, false};
    }
    return std::nullopt;
}

void UpdatePromptHost::reevaluate()
{
    if (!m_content)
        return;
    const std::optional<UpdateCardModel> model = currentModel();
    if (!model) {
        // The layer is kept after it is dismissed, and a later pass gives it the new model and
        // presents it again.
        if (m_layer)
            m_layer->dismiss();
        return;
    }
    if (!m_layer) {
        m_layer = new UpdateCardLayer(*model, m_content);
    } else {
        m_layer->setModel(*model);
    }
    // Set again on every pass, because the id and the required flag are captured by value:
    // handlers left from an earlier model would answer for the wrong card.
    m_layer->onUpdate = [this, id = model->id, required = model->required] { handleUpdate(id, required); };
    m_layer->onLater = [this, id = model->id, required = model->required] { handleLater(id, required); };
    m_layer->present();
}

void UpdatePromptHost::clearOfferAndRun(std::function<void()> action)
{
    // The offer goes first, so the action runs with none held. The action is a by-value parameter,
    // a copy that clearing the offer cannot take away.
    offer().setOffer(std::nullopt);
    if (action)
        action();
}

void UpdatePromptHost::handleUpdate(const QString &id, bool required)
{
    if (id.startsWith(QLatin1StringView(update_prompt_host_detail::kOfferPrefix))) {
        clearOfferAndRun(offer().onUpdate);
        return;
    }
    if (required)
        runDetached(checkThenInstall(this));
}

void UpdatePromptHost::handleLater(const QString &id, bool required)
{
    if (required)
        return;
    if (id.startsWith(QLatin1StringView(update_prompt_host_detail::kOfferPrefix)))
        clearOfferAndRun(offer().onLater);
}

// Static, with a guarded pointer in place of this, because the host may be destroyed while the
// check is awaited; the pointer is tested again before the offer is read.
QCoro::Task<> UpdatePromptHost::checkThenInstall(QPointer<UpdatePromptHost> host)
{
    if (host->m_services.checkForUpdatesNow)
        co_await host->m_services.checkForUpdatesNow();
    else
        co_await checkForUpdatesNow();
    // The required card stays in front of any offer, so a newer release the check found would never be reachable
    // from it: install it at once instead.
    if (host && host->offer().offer())
        host->clearOfferAndRun(host->offer().onUpdate);
}

} // namespace pelko
