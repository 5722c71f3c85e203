#pragma once
// One-time coach marks: which tip may show, when and for how long. At most one bubble is on screen, none competes
// with onboarding, a permission primer or the what's-new flow, two minutes pass between two bubbles, and each tip
// shows once (remembered under "tip.seen.<id>"). Ten of the thirteen tips are for accounts in their first two
// weeks. Main thread.
#include "core/clock.h"
#include "core/date.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class OnboardingState;
class Settings;

enum class FirstVisitTipID : quint8 {
    events,
    record,
    ask,
    reviewSwitch,
    reviewMake,
    timetablePhoto,
    recordCaptions,
    recordHandoff,
    homeAsk,
    selectAsk,
    eventsAuto,
    notes,
    appearance,
};

// The case name ("timetablePhoto"), as the seen flag stores it.
QString firstVisitTipName(FirstVisitTipID id);
// Exactly a case name, letter case included.
std::optional<FirstVisitTipID> firstVisitTipFromName(QStringView name);
// `events`, `record` and `ask`; the others are for new accounts.
bool isCoreTip(FirstVisitTipID id);

class FirstVisitTips : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kCoreDelay{900};
    static constexpr Milliseconds kNewAccountDelay{1400};
    static constexpr Milliseconds kShowFor{10'000};
    static constexpr double kPauseSeconds = 120;
    static constexpr double kEarliestAge = -86'400;
    static constexpr double kLatestAge = 1'209'600;

    struct Environment {
        Clock *clock = nullptr;                // none: Clock::shared()
        Settings *settings = nullptr;          // none: Settings::standard()
        OnboardingState *onboarding = nullptr; // none: OnboardingState::shared()
        // Whether the what's-new sheet shows or its check runs; the app hands it in (notices sit beside us).
        std::function<bool()> whatsNewBusy;
        // Whether a permission primer is on screen; none: the shared primer.
        std::function<bool()> primerPending;
    };

    static FirstVisitTips &shared();
    FirstVisitTips();
    void setWhatsNewBusy(std::function<bool()> busy) { m_environment.whatsNewBusy = std::move(busy); }
    explicit FirstVisitTips(Environment environment, QObject *parent = nullptr);

    // The tip whose bubble is on screen; observed, change-only.
    std::optional<FirstVisitTipID> showing() const { return m_showing; }
    std::optional<Date> lastClosed() const { return m_lastClosed; }
    const QList<FirstVisitTipID> &onScreen() const { return m_onScreen; }

    const std::optional<Date> &accountCreated() const { return m_accountCreated; }
    // A real change requests the most recently registered new-account tip on screen.
    void setAccountCreated(const std::optional<Date> &date);

    static QString seenKey(FirstVisitTipID id);
    bool isSeen(FirstVisitTipID id) const;

    // Registers a tip whose host is on screen and asks for it; returns at once.
    void request(FirstVisitTipID id);
    bool isEligible(FirstVisitTipID id) const;
    // Hides the bubble if it is this tip's.
    void close(FirstVisitTipID id);
    // The host left the screen or its tip went inactive.
    void leave(FirstVisitTipID id);
    // Tests share the process's coordinator: back to a fresh launch (attempts still waiting find it empty).
    void resetForTesting();

Q_SIGNALS:
    void showingChanged();
    void accountCreatedChanged();

private:
    Clock &clock() const;
    Settings &settings() const;
    OnboardingState &onboarding() const;
    void setShowing(std::optional<FirstVisitTipID> id);
    QCoro::Task<> showAfterDelay(FirstVisitTipID id);

    Environment m_environment;
    std::optional<FirstVisitTipID> m_showing;
    std::optional<Date> m_lastClosed;
    QList<FirstVisitTipID> m_onScreen;
    std::optional<Date> m_accountCreated;
};

} // namespace pelko
