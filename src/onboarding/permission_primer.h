#pragma once
// The application's own card before a system permission prompt. A caller awaits ask() and goes on to the system's
// prompt only after true. One card at a time, never over the onboarding: an ask made while the onboarding is on
// screen waits for it to close, and an ask made while a card is shown is refused. Main thread only.
#include "core/cancel_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <coroutine>
#include <memory>
#include <optional>

namespace pelko {

class OnboardingState;

enum class PermissionKind { microphone, notifications, calendar, location };

// The kind's case name, as stored keys carry it.
QString toRaw(PermissionKind kind);
std::optional<PermissionKind> permissionKindFromRaw(const QString &raw);
// "primer.declined.<kind>": the date of the kind's last "Not Now", in seconds since 2001-01-01 UTC.
QString primerDeclinedKey(PermissionKind kind);

class PermissionPrimer : public QObject
{
    Q_OBJECT
public:
    // How long an ask waits before it looks again whether the onboarding has closed.
    static constexpr int kOnboardingPollMilliseconds = 400;
    // A "Not Now" keeps askUnlessDeclinedRecently() quiet this long.
    static constexpr double kDeclineQuietSeconds = 259200;

    explicit PermissionPrimer(OnboardingState &onboarding, QObject *parent = nullptr);
    ~PermissionPrimer() override;

    // Made on first use, over the shared onboarding state.
    static PermissionPrimer &shared();

    // The kind whose card is on screen.
    std::optional<PermissionKind> pending() const { return m_pending; }

    // True when the user chose "Continue"; false for "Not Now", at once while another card is on screen, and
    // for an ask cancelled through `token` (before its card came, or taking its card away unanswered).
    QCoro::Task<bool> ask(PermissionKind kind, CancelToken token = {});
    // False at once, with no card, within three days after the kind's last "Not Now" (or before a refusal dated
    // in the future); otherwise ask().
    QCoro::Task<bool> askUnlessDeclinedRecently(PermissionKind kind, CancelToken token = {});

    // The user's choice on the card; nothing without a card. "Not Now" stores today's date for the kind.
    void answer(bool choice);

Q_SIGNALS:
    void pendingChanged();

private:
    struct Waiter;
    class AnswerAwaiter;
    void setPending(std::optional<PermissionKind> kind);
    // Takes the card away and hands `result` to the ask that showed it.
    void resolve(bool result);

    OnboardingState &m_onboarding;
    std::optional<PermissionKind> m_pending;
    std::shared_ptr<Waiter> m_waiter;
};

} // namespace pelko
