#include "onboarding/permission_primer.h"

#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"

#include <array>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace permission_primer_detail {

struct KindName {
    PermissionKind kind;
    const char16_t *raw;
};

constexpr std::array<KindName, 4> kKindNames{{
    {PermissionKind::microphone, u"microphone"},
    {PermissionKind::notifications, u"notifications"},
    {PermissionKind::calendar, u"calendar"},
    {PermissionKind::location, u"location"},
}};

} // namespace permission_primer_detail

QString toRaw(PermissionKind kind)
{
    for (const auto &name : permission_primer_detail::kKindNames) {
        if (name.kind == kind)
            return QString::fromUtf16(name.raw);
    }
    return {};
}

std::optional<PermissionKind> permissionKindFromRaw(const QString &raw)
{
    for (const auto &name : permission_primer_detail::kKindNames) {
        if (raw == QString::fromUtf16(name.raw))
            return name.kind;
    }
    return std::nullopt;
}

QString primerDeclinedKey(PermissionKind kind)
{
    return u"primer.declined."_s + toRaw(kind);
}

// The suspended ask that showed the card on screen.
struct PermissionPrimer::Waiter {
    std::coroutine_handle<> handle;
    bool result = false;
};

// Suspends the ask until its card is answered or taken away; the card comes when the ask has suspended. All its
// state sits in the shared waiter: GCC 12 may await a copy of a named awaiter.
class PermissionPrimer::AnswerAwaiter
{
public:
    AnswerAwaiter(PermissionPrimer &primer, PermissionKind kind, std::shared_ptr<Waiter> waiter)
        : m_primer(primer), m_kind(kind), m_waiter(std::move(waiter)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter->handle = handle;
        m_primer.m_waiter = m_waiter;
        m_primer.setPending(m_kind);
    }
    bool await_resume() const noexcept { return m_waiter->result; }

private:
    PermissionPrimer &m_primer;
    PermissionKind m_kind;
    std::shared_ptr<Waiter> m_waiter;
};

PermissionPrimer::PermissionPrimer(OnboardingState &onboarding, QObject *parent)
    : QObject(parent)
    , m_onboarding(onboarding)
{
}

PermissionPrimer::~PermissionPrimer()
{
    // An ask still waiting on the card ends as unanswered rather than never.
    if (m_waiter)
        resolve(false);
}

PermissionPrimer &PermissionPrimer::shared()
{
    static PermissionPrimer *primer = new PermissionPrimer(OnboardingState::shared()); // lives as long as the process
    return *primer;
}

QCoro::Task<bool> PermissionPrimer::ask(PermissionKind kind, CancelToken token)
{
    if (m_waiter)
        co_return false;
    // Primers never cover the onboarding; its close has no signal of its own to wait for, so look again now and
    // then. A sleep cut short by the token ends the wait.
    while (m_onboarding.isShowing()) {
        const bool slept = co_await Clock::shared().sleep(std::chrono::milliseconds(kOnboardingPollMilliseconds), token);
        if (!slept || token.isCancelled())
            co_return false;
    }
    if (m_waiter || token.isCancelled())
        co_return false;

    const auto waiter = std::make_shared<Waiter>();
    // A cancelled caller takes its own card away unanswered: nothing is stored, and the next ask may show one.
    const quint64 cancelId = token.onCancel([this, mine = std::weak_ptr<Waiter>(waiter)] {
        if (const auto own = mine.lock(); own && own == m_waiter)
            resolve(false);
    });
    AnswerAwaiter awaiter(*this, kind, waiter);
    const bool result = co_await awaiter;
    token.removeCallback(cancelId);
    co_return result;
}

QCoro::Task<bool> PermissionPrimer::askUnlessDeclinedRecently(PermissionKind kind, CancelToken token)
{
    // A value of another type is no date, so no refusal.
    if (const auto declined = Settings::standard().doubleValue(primerDeclinedKey(kind))) {
        const double since = Clock::shared().now().timeIntervalSince(Date::fromReferenceSeconds(*declined));
        if (since < kDeclineQuietSeconds)
            co_return false;
    }
    const bool result = co_await ask(kind, std::move(token));
    co_return result;
}

void PermissionPrimer::answer(bool choice)
{
    if (!m_pending)
        return;
    if (!choice)
        Settings::standard().setDouble(primerDeclinedKey(*m_pending),
                                       Clock::shared().now().timeIntervalSinceReferenceDate());
    resolve(choice);
}

void PermissionPrimer::setPending(std::optional<PermissionKind> kind)
{
    if (m_pending == kind)
        return;
    m_pending = kind;
    Q_EMIT pendingChanged();
}

void PermissionPrimer::resolve(bool result)
{
    setPending(std::nullopt);
    const std::shared_ptr<Waiter> waiter = std::exchange(m_waiter, nullptr);
    if (!waiter || !waiter->handle)
        return;
    waiter->result = result;
    std::exchange(waiter->handle, nullptr).resume();
}

} // namespace pelko
