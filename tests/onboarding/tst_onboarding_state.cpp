/*
 * Checks how OnboardingState decides at launch whether the onboarding is due, and how that
 * decision becomes something on screen. prepareAtLaunch() stores the pending flag, and
 * presentIfPending() later turns the flag into a showing state, unless an argument or an earlier
 * finish forbids it. Both work through the process-wide Settings::standard(), so every test first
 * puts its own settings there. The order at launch matters: prepareAtLaunch() has to run before
 * applySonioxDefault(), whose stored flag would otherwise make a new installation look like an old
 * one.
 */
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"
#include "transcription/settings_migrations.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class OnboardingStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so a flag stored
    // by one row cannot decide the next.
    void init() { Settings::setStandard(std::make_shared<Settings>()); }

    // Either flag alone, the finished onboarding or the applied default, is enough to tell that
    // the installation is not fresh.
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
        // An installation that is not fresh must leave the key absent, not store false: the
        // expected value is nullopt.
        QCOMPARE(Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)),
                 pending ? std::optional(true) : std::nullopt);

        // Before the migrations, so the flag they store does not hide a fresh installation.
        applySonioxDefault();
        // A second launch: the fresh row now carries the migration's flag too, yet its pending
        // flag must survive. value_or(false) treats an absent key and a stored false alike here.
        OnboardingState::prepareAtLaunch();
        QCOMPARE(Settings::standard().boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false), pending);
    }

    // The rows fix the precedence. The skip argument beats everything, even a state that is
    // showing; showing beats having finished; having finished beats a stored pending flag; and the
    // stored flag counts only when none of these apply.
    void pendingOrShowing_data()
    {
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
        // The state is built before the flag is stored, so the "pending" row passes only if
        // isPendingOrShowing() looks at the settings when it is called, not once in the
        // constructor.
        OnboardingState state(arguments);
        if (pending)
            Settings::standard().setBool(QLatin1String(kOnboardingPendingKey), *pending);
        state.setShowing(showing);
        // Runs after setShowing(), so "showing after finishing" also proves that marking the
        // launch as finished does not by itself take a showing onboarding away.
        if (finished)
            state.markFinishedThisLaunch();
        QCOMPARE(state.isPendingOrShowing(), expected);
    }

    void observedValuesNotifyOnChangeOnly()
    {
        OnboardingState state({});
        QSignalSpy showing(&state, &OnboardingState::showingChanged);
        QSignalSpy steps(&state, &OnboardingState::stepChanged);
        QSignalSpy cursors(&state, &OnboardingState::tutorialChanged);
        QSignalSpy screens(&state, &OnboardingState::screenChanged);
        // Three calls but two changes: the repeated true must stay silent. The first setStep(),
        // setTutorial() and setScreen() calls below pass the values a new state already has, so
        // each of those spies counts only the second call.
        state.setShowing(true);
        state.setShowing(true);
        state.setShowing(false);
        state.setStep(OnboardingState::Step::welcome);
        state.setStep(OnboardingState::Step::signIn);
        state.setTutorial({TutorialScene::review, 0});
        state.setTutorial({TutorialScene::review, 2});
        state.setScreen(InteractiveOnboarding::Screen::tutorial);
        state.setScreen(InteractiveOnboarding::Screen::tryListen);
        QCOMPARE(showing.size(), 2);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(cursors.size(), 1);
        QCOMPARE(screens.size(), 1);
    }

    // A fresh installation: due before the migrations, then shown from the start with the tutorial rewound.
    void freshInstallationShowsFromTheWelcomeStep()
    {
        Settings::setStandard(nullptr); // the profile's own file in this class's temporary folders
        OnboardingState::prepareAtLaunch();
        applySonioxDefault();
        OnboardingState state({u"pelko"_s});
        // Moves all three positions off their starting values, so the checks below can tell a real
        // rewind by presentIfPending() from values that were never touched.
        state.setStep(OnboardingState::Step::signIn);
        state.setTutorial({TutorialScene::record, 3});
        state.setScreen(InteractiveOnboarding::Screen::done);
        state.presentIfPending();
        QVERIFY(state.isShowing());
        QCOMPARE(state.step(), OnboardingState::Step::welcome);
        QCOMPARE(state.tutorial(), (TutorialCursor{TutorialScene::review, 0}));
        QCOMPARE(state.screen(), InteractiveOnboarding::Screen::tutorial);
        QVERIFY(state.isPendingOrShowing());
        Settings::setStandard(std::make_shared<Settings>());
    }

    // The "-onboarding.pending" argument makes a preview launch by its mere presence, even with NO
    // or without a value. Its value also hides the stored one: YES, true and 1 show the onboarding
    // although it was done earlier, while NO or a missing value keeps it away although the stored
    // flag is true.
    void presentIfPending_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("finishedFirst");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("previewLaunch");
        const QStringList pending{QLatin1String(kOnboardingPendingKey)};
        const QStringList doneEarlier{QLatin1String(kOnboardingDoneKey), QLatin1String(kSonioxDefaultAppliedKey)};
        QTest::newRow("pending") << QStringList() << pending << false << true << false;
        QTest::newRow("earlier installation") << QStringList() << QStringList{QLatin1String(kSonioxDefaultAppliedKey)}
                                              << false << false << false;
        QTest::newRow("skip argument") << QStringList{u"-PelkoSkipOnboarding"_s} << pending << false << false << false;
        // The skip argument has to match as a whole; a longer argument that merely begins with it
        // does not suppress the onboarding.
        QTest::newRow("skip argument, not exactly") << QStringList{u"-PelkoSkipOnboarding-x"_s} << pending << false
                                                    << true << false;
        QTest::newRow("finished, stored again") << QStringList() << pending << true << false << false;
        QTest::newRow("preview YES") << QStringList{u"-onboarding.pending"_s, u"YES"_s} << doneEarlier << false
                                     << true << true;
        QTest::newRow("preview true") << QStringList{u"-onboarding.pending"_s, u"true"_s} << doneEarlier << false
                                      << true << true;
        QTest::newRow("preview 1") << QStringList{u"-onboarding.pending"_s, u"1"_s} << doneEarlier << false << true
                                   << true;
        QTest::newRow("preview NO over stored pending")
            << QStringList{u"-onboarding.pending"_s, u"NO"_s} << pending << false << false << true;
        QTest::newRow("preview without a value") << QStringList{u"-onboarding.pending"_s} << pending << false << false
                                                 << true;
        // The next token starts with a hyphen, and the outcome is the same as with no value at
        // all: a preview launch that shows nothing.
        QTest::newRow("preview without a value, then another argument")
            << QStringList{u"-onboarding.pending"_s, u"-PelkoSkipLaunchIntro"_s} << pending << false << false << true;
        QTest::newRow("key without its hyphen") << QStringList{u"onboarding.pending"_s, u"YES"_s} << doneEarlier
                                                << false << false << false;
    }

    // The launch as start-up runs it, with the profile's settings file: nothing the command line says is written.
    void presentIfPending()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, stored);
        QFETCH(bool, finishedFirst);
        QFETCH(bool, shown);
        QFETCH(bool, previewLaunch);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"settings.json"_s);
        {
            // Plays an earlier run of the program. The block ends this object's life before the
            // file is read and before a second Settings opens the same path.
            Settings earlier(path);
            for (const QString &key : stored)
                earlier.setBool(key, true);
        }
        QFile before(path);
        // Relies on every row storing at least one key, so that there is a file to open.
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray storedBefore = before.readAll();

        // Rows list only the real arguments; the program name goes in front, as on a command line.
        // Both the argument layer and the state receive this full list.
        arguments.prepend(u"pelko"_s);
        auto settings = std::make_shared<Settings>(path);
        // The layer must be in place before prepareAtLaunch() and presentIfPending(), which would
        // otherwise see only the stored values.
        settings->setArgumentLayer(arguments);
        Settings::setStandard(settings);
        OnboardingState::prepareAtLaunch();
        applySonioxDefault();
        OnboardingState state(arguments);
        if (finishedFirst) {
            state.markFinishedThisLaunch();
            // Makes the onboarding due again after it finished; this goes to the file, which is
            // why the check after rereading also accepts finishedFirst.
            settings->setBool(QLatin1String(kOnboardingPendingKey), true);
        }
        QSignalSpy showing(&state, &OnboardingState::showingChanged);
        state.presentIfPending();
        QCOMPARE(state.isShowing(), shown);
        QCOMPARE(showing.size(), shown ? 1 : 0);
        QCOMPARE(state.isPendingOrShowing(), shown);
        QCOMPARE(OnboardingState::isPreviewLaunch(), previewLaunch);

        // Skipping leaves the stored flag for the next launch; the command line's value never reaches the file.
        Settings reread(path);
        // This second Settings has no argument layer, so it shows what the file holds. For
        // "preview YES" the running settings answered true, yet this gives false because only the
        // two other flags were stored.
        QCOMPARE(reread.boolValue(QLatin1String(kOnboardingPendingKey)).value_or(false),
                 stored.contains(QLatin1String(kOnboardingPendingKey)) || finishedFirst);
        // Picks the YES, true and 1 rows. Their file already holds the migration's flag, so
        // neither the preview nor applySonioxDefault() has anything to write, and the bytes must
        // be identical.
        if (previewLaunch && !stored.contains(QLatin1String(kOnboardingPendingKey))) {
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), storedBefore);
        }
        // Lets go of the settings bound to the temporary folder before that folder is deleted at
        // the end of the function.
        Settings::setStandard(std::make_shared<Settings>());
    }
};

PELKO_TEST(OnboardingStateTest)

} // namespace pelko

#include "tst_onboarding_state.moc"
