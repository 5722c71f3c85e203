/*
 * Shows short tips, one at a time and each once, when the user first reaches a screen. A screen
 * calls request() on arrival and leave() when it goes; request() starts showAfterDelay(), which
 * checks the conditions again after its delay, stores the tip as seen, shows it and closes it
 * after a set time. Core tips are open to every account, the others only within an age range of
 * the account. m_onScreen remembers the requested tips so that setAccountCreated() can try again
 * once the date is known.
 */
#include "onboarding/first_visit_tips.h"

#include "core/detached_task.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"

#include <QPointer>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace first_visit_tips_detail {

// These names are part of the stored settings keys. Changing one makes its tip count as unseen
// again, and a new tip needs an entry here to get a key of its own.
inline constexpr std::array<std::pair<FirstVisitTipID, const char16_t *>, 13> kNames{{
    {FirstVisitTipID::events, u"events"},
    {FirstVisitTipID::record, u"record"},
    {FirstVisitTipID::ask, u"ask"},
    {FirstVisitTipID::reviewSwitch, u"reviewSwitch"},
    {FirstVisitTipID::reviewMake, u"reviewMake"},
    {FirstVisitTipID::timetablePhoto, u"timetablePhoto"},
    {FirstVisitTipID::recordCaptions, u"recordCaptions"},
    {FirstVisitTipID::recordHandoff, u"recordHandoff"},
    {FirstVisitTipID::homeAsk, u"homeAsk"},
    {FirstVisitTipID::selectAsk, u"selectAsk"},
    {FirstVisitTipID::eventsAuto, u"eventsAuto"},
    {FirstVisitTipID::notes, u"notes"},
    {FirstVisitTipID::appearance, u"appearance"},
}};

} // namespace first_visit_tips_detail

QString firstVisitTipName(FirstVisitTipID id)
{
    for (const auto &[tip, name] : first_visit_tips_detail::kNames) {
        if (tip == id)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<FirstVisitTipID> firstVisitTipFromName(QStringView name)
{
    for (const auto &[tip, text] : first_visit_tips_detail::kNames) {
        if (name == QStringView(text))
            return tip;
    }
    return std::nullopt;
}

bool isCoreTip(FirstVisitTipID id)
{
    return id == FirstVisitTipID::events || id == FirstVisitTipID::record || id == FirstVisitTipID::ask;
}

FirstVisitTips &FirstVisitTips::shared()
{
    static FirstVisitTips *tips = new FirstVisitTips;
    return *tips;
}

FirstVisitTips::FirstVisitTips() : FirstVisitTips(Environment{})
{
}

FirstVisitTips::FirstVisitTips(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
}

Clock &FirstVisitTips::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &FirstVisitTips::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

OnboardingState &FirstVisitTips::onboarding() const
{
    return m_environment.onboarding ? *m_environment.onboarding : OnboardingState::shared();
}

QString FirstVisitTips::seenKey(FirstVisitTipID id)
{
    return u"tip.seen."_s + firstVisitTipName(id);
}

bool FirstVisitTips::isSeen(FirstVisitTipID id) const
{
    // A flag stored with another type counts as not seen, and the next showing writes it anew.
    return settings().boolValue(seenKey(id)).value_or(false);
}

void FirstVisitTips::setShowing(std::optional<FirstVisitTipID> id)
{
    if (m_showing == id)
        return;
    m_showing = id;
    Q_EMIT showingChanged();
}

void FirstVisitTips::setAccountCreated(const std::optional<Date> &date)
{
    if (date == m_accountCreated)
        return;
    m_accountCreated = date;
    Q_EMIT accountCreatedChanged();
    // A request made before the date was known ended in isEligible(). Going backwards retries the
    // most recently added tip that is not a core tip, and only that one.
    for (auto it = m_onScreen.crbegin(); it != m_onScreen.crend(); ++it) {
        if (!isCoreTip(*it)) {
            request(*it);
            break;
        }
    }
}

void FirstVisitTips::request(FirstVisitTipID id)
{
    // Remembered before the checks, so a tip turned down now can still be retried by
    // setAccountCreated().
    if (!m_onScreen.contains(id))
        m_onScreen.append(id);
    if (onboarding().skipRequested() || isSeen(id) || !isEligible(id))
        return;
    runDetached(showAfterDelay(id));
}

bool FirstVisitTips::isEligible(FirstVisitTipID id) const
{
    if (isCoreTip(id))
        return true;
    if (!m_accountCreated)
        return false;
    // The age is in seconds, and both limits are still within the range.
    const double age = clock().now().timeIntervalSince(*m_accountCreated);
    if (age < kEarliestAge || age > kLatestAge)
        return false;
    return !(m_environment.whatsNewBusy && m_environment.whatsNewBusy());
}

QCoro::Task<> FirstVisitTips::showAfterDelay(FirstVisitTipID id)
{
    QPointer<FirstVisitTips> alive(this);
    const bool core = isCoreTip(id);
    (void)co_await clock().sleepContinuous(core ? kCoreDelay : kNewAccountDelay);
    // Several requests may be waiting at once. The first to wake shows its tip; the others give up
    // here and stay unseen.
    if (!alive || m_showing)
        co_return;
    // The screen may have gone or the account become too old during the delay. Core tips are
    // exempt from both conditions.
    if (!core && (!m_onScreen.contains(id) || !isEligible(id)))
        co_return;
    // The bubble stands on the window, over the what's-new flow; a core tip waits for the flow as well and stays
    // unseen, to be asked for again when its screen comes back.
    if (core && m_environment.whatsNewBusy && m_environment.whatsNewBusy())
        co_return;
    if (onboarding().isShowing())
        co_return;
    const bool primer = m_environment.primerPending ? m_environment.primerPending()
                                                    : PermissionPrimer::shared().pending().has_value();
    if (primer || isSeen(id))
        co_return;
    // Keeps a pause after the last closed tip. A tip dropped here is not queued and needs a new
    // request.
    if (m_lastClosed && clock().now().timeIntervalSince(*m_lastClosed) < kPauseSeconds)
        co_return;
    // Stored when the tip appears rather than when it closes, so it does not return if the program
    // ends while it is showing.
    settings().setBool(seenKey(id), true);
    setShowing(id);
    (void)co_await clock().sleepContinuous(kShowFor);
    // close() ignores an id that is no longer showing, so a tip the user closed early, or another
    // one shown since, is not affected.
    if (alive)
        close(id);
}

void FirstVisitTips::close(FirstVisitTipID id)
{
    if (m_showing != id)
        return;
    m_lastClosed = clock().now();
    setShowing(std::nullopt);
}

void FirstVisitTips::resetForTesting()
{
    m_onScreen.clear();
    m_lastClosed.reset();
    m_accountCreated.reset();
    // Uses setShowing() rather than close(), which would record a closing time and start the pause
    // again. The seen flags in the settings stay.
    setShowing(std::nullopt);
}

void FirstVisitTips::leave(FirstVisitTipID id)
{
    // Taking the id off the list also stops a delayed tip that is not a core tip. The pause starts
    // only if this tip was showing.
    m_onScreen.removeAll(id);
    close(id);
}

} // namespace pelko
