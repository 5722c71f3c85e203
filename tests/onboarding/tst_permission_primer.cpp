/*
 * Drives PermissionPrimer through its asks on a clock that moves only when a test advances it. An
 * ask is a coroutine: it waits for the onboarding to close, puts its kind in pending() as a card,
 * and ends with a bool once answer() is called or its token is cancelled. The helpers at the end
 * keep each coroutine alive and expose its outcome as an optional that stays empty while the ask
 * is open. Refusals go into the shared settings as dates, which later asks may respect.
 */
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "support/task_result.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

class PermissionPrimerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The primer is given only the onboarding, so the settings and the clock it uses must already
    // be installed as the shared ones when it is built.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        m_primer = std::make_unique<PermissionPrimer>(*m_onboarding);
    }

    // Some rows end with a card still open. It is answered first so that its coroutine can finish,
    // and with true because false would store a refusal. Then the tasks go before the primer they
    // run on, and the primer before the onboarding it was built with.
    void cleanup()
    {
        if (m_primer->pending())
            m_primer->answer(true);
        m_tasks.clear();
        m_primer.reset();
        m_onboarding.reset();
        Clock::setShared(nullptr);
    }

    void waitsForTheOnboardingToClose()
    {
        m_onboarding->setShowing(true);
        const auto result = ask(PermissionKind::location);
        // Time spent behind the onboarding does not count: the 400 ms wait starts when it closes.
        // After these 10 s there is still no card, at 399 ms after closing there is none, and one
        // more millisecond brings it.
        m_clock->advance(10s);
        QCOMPARE(m_primer->pending(), std::nullopt);
        m_onboarding->setShowing(false);
        m_clock->advance(399ms);
        QCOMPARE(m_primer->pending(), std::nullopt);
        m_clock->advance(1ms);
        QCOMPARE(m_primer->pending(), PermissionKind::location);
        // A card on screen is not yet an answer; the caller keeps waiting until answer() is
        // called.
        QVERIFY(!result->has_value());
        m_primer->answer(true);
        QCOMPARE(*result, std::optional(true));
        QCOMPARE(m_primer->pending(), std::nullopt);
    }

    void anAskWhileACardIsShownIsRefused()
    {
        const auto first = ask(PermissionKind::calendar);
        QCOMPARE(m_primer->pending(), PermissionKind::calendar);
        const auto second = ask(PermissionKind::microphone);
        // The second ask is not queued behind the card. It ends with false at once, without the
        // clock moving, and leaves the first card in place.
        QCOMPARE(*second, std::optional(false));
        QCOMPARE(m_primer->pending(), PermissionKind::calendar);
        m_primer->answer(true);
        QCOMPARE(*first, std::optional(true));
    }

    // Both asks wait out the same closing, so both become due at the same 400 ms. The earlier one
    // takes the card; the later one then finds it taken and ends with false, as any ask does while
    // a card is shown.
    void ofTwoWaitingAsksTheFirstToResumeShowsItsCard()
    {
        m_onboarding->setShowing(true);
        const auto first = ask(PermissionKind::notifications);
        m_clock->advance(200ms);
        const auto second = ask(PermissionKind::location);
        m_onboarding->setShowing(false);
        m_clock->advance(400ms);
        QCOMPARE(m_primer->pending(), PermissionKind::notifications);
        QVERIFY(!first->has_value());
        QCOMPARE(*second, std::optional(false));
        m_primer->answer(false);
        QCOMPARE(*first, std::optional(false));
    }

    void notNowKeepsTheKindQuietForThreeDays()
    {
        // The clock stands still between here and the answer, so this is exactly the date the
        // refusal must carry.
        const Date refusedAt = m_clock->now();
        const auto refused = ask(PermissionKind::location);
        m_primer->answer(false);
        QCOMPARE(*refused, std::optional(false));
        QCOMPARE(Settings::standard().doubleValue(u"primer.declined.location"_s),
                 std::optional(refusedAt.timeIntervalSinceReferenceDate()));

        // Three days are 259200 s, so this stops one second short. The quiet ask ends with false
        // at once and shows no card.
        m_clock->advance(std::chrono::seconds(259199));
        const auto quiet = askUnlessDeclinedRecently(PermissionKind::location);
        QCOMPARE(*quiet, std::optional(false));
        QCOMPARE(m_primer->pending(), std::nullopt);
        // Only the asking that respects refusals holds back, and only for the refused kind.
        const auto otherKind = askUnlessDeclinedRecently(PermissionKind::calendar);
        QCOMPARE(m_primer->pending(), PermissionKind::calendar);
        m_primer->answer(true);
        QCOMPARE(*otherKind, std::optional(true));
        // ask() ignores the stored refusal, so a card appears even within the three days.
        const auto plain = ask(PermissionKind::location);
        QCOMPARE(m_primer->pending(), PermissionKind::location);
        m_primer->answer(true);
        QCOMPARE(*plain, std::optional(true));

        // This second completes 259200 s. The limit itself no longer counts as recent, so the card
        // comes back.
        m_clock->advance(1s);
        const auto again = askUnlessDeclinedRecently(PermissionKind::location);
        QCOMPARE(m_primer->pending(), PermissionKind::location);
        m_primer->answer(true);
        QCOMPARE(*again, std::optional(true));
        // "Continue" leaves the refusal's date as it was.
        QCOMPARE(Settings::standard().doubleValue(u"primer.declined.location"_s),
                 std::optional(refusedAt.timeIntervalSinceReferenceDate()));
    }

    // Negative ages are dates in the future, as after the system clock was set back. They count as
    // recent however far off they are, because the elapsed time is below three days. A value that
    // is no date counts as no refusal.
    void storedRefusal_data()
    {
        QTest::addColumn<QVariant>("secondsAgo"); // a double, or a string standing for a value that is no date
        QTest::addColumn<bool>("showsCard");
        QTest::newRow("none") << QVariant() << true;
        QTest::newRow("a minute ago") << QVariant(60.0) << false;
        QTest::newRow("just under three days") << QVariant(259199.5) << false;
        QTest::newRow("three days") << QVariant(259200.0) << true;
        QTest::newRow("a week ago") << QVariant(604800.0) << true;
        QTest::newRow("in the future") << QVariant(-3600.0) << false;
        QTest::newRow("far in the future") << QVariant(-604800.0) << false;
        QTest::newRow("not a date") << QVariant(u"yesterday"_s) << true;
    }

    void storedRefusal()
    {
        QFETCH(QVariant, secondsAgo);
        QFETCH(bool, showsCard);
        const QString key = primerDeclinedKey(PermissionKind::notifications);
        // 60.0 stores the date one minute before now, and -3600.0 one an hour ahead. An invalid
        // QVariant, as in the "none" row, matches neither branch and leaves the key absent.
        if (secondsAgo.typeId() == QMetaType::Double)
            Settings::standard().setDouble(
                key, m_clock->now().addingTimeInterval(-secondsAgo.toDouble()).timeIntervalSinceReferenceDate());
        else if (secondsAgo.isValid())
            Settings::standard().setString(key, secondsAgo.toString());
        const auto result = askUnlessDeclinedRecently(PermissionKind::notifications);
        QCOMPARE(m_primer->pending().has_value(), showsCard);
        // Exactly one of the two holds: either a card is open and the result is still empty, or
        // the ask has already ended without one.
        QCOMPARE(result->has_value(), !showsCard);
    }

    void answerWithoutACardDoesNothing()
    {
        QSignalSpy changes(m_primer.get(), &PermissionPrimer::pendingChanged);
        // The refusal comes first on purpose: with no card there is no kind it could belong to, so
        // the settings must stay without a single key.
        m_primer->answer(false);
        m_primer->answer(true);
        QCOMPARE(changes.size(), 0);
        QVERIFY(Settings::standard().keys().isEmpty());
    }

    void cancelledAsksShowNothingAndStoreNothing()
    {
        // Cancelled while the onboarding is on screen: no card ever comes.
        m_onboarding->setShowing(true);
        // The ask receives a copy of the token, so cancelling this one works only because copies
        // share their state.
        CancelToken waiting;
        const auto early = ask(PermissionKind::microphone, waiting);
        m_clock->advance(1s);
        waiting.cancel();
        QCOMPARE(*early, std::optional(false));
        m_onboarding->setShowing(false);
        // Well past the 400 ms wait, so a card from the cancelled ask would have appeared by now.
        m_clock->advance(1s);
        QCOMPARE(m_primer->pending(), std::nullopt);

        // Cancelled with its card on screen: the card goes, no refusal is stored, and the next ask gets a card.
        CancelToken shown;
        const auto late = ask(PermissionKind::microphone, shown);
        QCOMPARE(m_primer->pending(), PermissionKind::microphone);
        shown.cancel();
        QCOMPARE(*late, std::optional(false));
        QCOMPARE(m_primer->pending(), std::nullopt);
        QVERIFY(!Settings::standard().contains(primerDeclinedKey(PermissionKind::microphone)));
        const auto next = ask(PermissionKind::calendar);
        QCOMPARE(m_primer->pending(), PermissionKind::calendar);
        // Cancelling an ask that has ended changes nothing for the card of another.
        shown.cancel();
        QCOMPARE(m_primer->pending(), PermissionKind::calendar);
        m_primer->answer(true);
        QCOMPARE(*next, std::optional(true));
    }

    // The key is spelled out because it names stored data: with a different spelling, refusals
    // saved earlier would no longer be found. The last check shows that reading a raw name is
    // case-sensitive.
    void kindsAndKeys()
    {
        for (const auto kind : {PermissionKind::microphone, PermissionKind::notifications, PermissionKind::calendar,
                                PermissionKind::location})
            QCOMPARE(permissionKindFromRaw(toRaw(kind)), kind);
        QCOMPARE(primerDeclinedKey(PermissionKind::notifications), u"primer.declined.notifications"_s);
        QCOMPARE(permissionKindFromRaw(u"Location"_s), std::nullopt);
    }

private:
    std::shared_ptr<std::optional<bool>> ask(PermissionKind kind, CancelToken token = {})
    {
        return keep(m_primer->ask(kind, std::move(token)));
    }

    std::shared_ptr<std::optional<bool>> askUnlessDeclinedRecently(PermissionKind kind)
    {
        return keep(m_primer->askUnlessDeclinedRecently(kind));
    }

    // The returned optional is shared with the wrapping task, which fills it when the ask ends.
    // The task itself is stored in m_tasks, since an ask may stay suspended long after this
    // function returns.
    std::shared_ptr<std::optional<bool>> keep(QCoro::Task<bool> task)
    {
        auto result = std::make_shared<std::optional<bool>>();
        m_tasks.push_back(test::keepResult(std::move(task), result));
        return result;
    }

    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<PermissionPrimer> m_primer;
    std::vector<QCoro::Task<void>> m_tasks;
};

PELKO_TEST(PermissionPrimerTest)

} // namespace pelko

#include "tst_permission_primer.moc"
