/*
 * Checks when the onboarding flag is stored at launch and how it combines with the state one
 * OnboardingState object holds. Before every data row a new Settings object becomes the standard
 * one, which the tests and the code under test share. prepareAtLaunch() has to run ahead of the
 * settings migrations, since a key they store marks an installation as already used. The remaining
 * tests build the state object themselves and drive it through its setters.
 */
#include "core/settings.h"
#include "notices/onboarding_state.h"
#include "support/test_registry.h"
#include "transcription/settings_migrations.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class OnboardingStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Settings::setStandard(std::make_shared<Settings>()); }

    void preparedOnlyOnAFreshInstallation_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("pending");
        QTest::newRow("fresh") << QStringList() << true;
        QTest::newRow("onboarding done") << QStringList{QLatin1String(kOnboardingDoneKey)} << false;
        QTest::newRow("earlier version") << QStringList{QLatin1String(kSonioxDefaultAppliedKey)} << false;
    }

    void preparedOnlyOnAFreshInstallation()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, pending);
        for (const QString &key : stored)
            Settings::standard().setBool(key, true);
        OnboardingState::prepareAtLaunch();
        // Comparing optionals separates a missing key from a stored false: a used installation
        // must get no pending key at all.
        QCOMPARE(Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)),
                 pending ? std::optional(true) : std::nullopt);

        // Before the migrations, so the flag they store does not hide a fresh installation.
        applySonioxDefault();
        OnboardingState::prepareAtLaunch();
        // Preparing again must keep the flag stored the first time, although the migration's key
        // is now present.
        QCOMPARE(Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false), pending);
    }

    void pendingOrShowing_data()
    {
        // Together the rows fix an order: the skip argument beats everything, then showing gives
        // true, and a stored flag counts only until onboarding was finished in this launch.
        QTest::addColumn<bool>("skipArgument");
        QTest::addColumn<std::optional<bool>>("pending");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing stored") << false << std::optional<bool>() << false << false << false;
        QTest::newRow("pending") << false << std::optional(true) << false << false << true;
        QTest::newRow("not pending") << false << std::optional(false) << false << false << false;
        QTest::newRow("showing") << false << std::optional(false) << true << false << true;
        QTest::newRow("showing after finishing") << false << std::optional(false) << true << true << true;
        QTest::newRow("finished, still stored") << false << std::optional(true) << false << true << false;
        QTest::newRow("skipped") << true << std::optional(true) << true << false << false;
    }

    void pendingOrShowing()
    {
        QFETCH(bool, skipArgument);
        QFETCH(std::optional<bool>, pending);
        QFETCH(bool, showing);
        QFETCH(bool, finished);
        QFETCH(bool, expected);
        QStringList arguments{u"pelko"_s};
        if (skipArgument)
            arguments << QLatin1String(kSkipOnboardingArgument);
        OnboardingState state(arguments);
        // Stored after the state object was built, so an object that copied the flag in its
        // constructor would fail the "pending" row.
        if (pending)
            Settings::standard().setBool(QLatin1String(kOnboardingPendingKey), *pending);
        state.setShowing(showing);
        if (finished)
            state.markFinishedThisLaunch();
        QCOMPARE(state.isPendingOrShowing(), expected);
    }

    void showingNotifiesOnChange()
    {
        OnboardingState state({});
        QSignalSpy changes(&state, &OnboardingState::showingChanged);
        state.setShowing(true);
        state.setShowing(true);
        state.setShowing(false);
        // Three calls give two signals, because the repeated true changes nothing.
        QCOMPARE(changes.size(), 2);
    }
};

PELKO_TEST(OnboardingStateTest)

} // namespace pelko

#include "tst_onboarding_state.moc"
