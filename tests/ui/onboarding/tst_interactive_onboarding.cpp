// The interactive onboarding step: the screens and their back bar over the real onboarding state and tutorial, the
// microphone check on a scripted list of inputs, storing the purpose, the entrances, the purpose picker, and the
// pictures of the small screens.
#include "audio/audio_capture_sink.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_entrance.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/purpose_picker.h"
#include "ui/onboarding/try_done_screen.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace tst_interactive_onboarding_detail {

// The engine is taken by value, so the coroutine frame holds its own share of it however late the
// task is awaited. The explicit pointer type turns the scripted engine into the interface that the
// result carries, while the fixture keeps its own share.
QCoro::Task<LiveEngineResult> scriptedEngine(std::shared_ptr<test::ScriptedEngine> engine)
{
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(engine)};
}

// sendEvent() delivers before it returns, so the event can live on the stack, and the widget gets
// it without having the keyboard focus. Only the press is sent, no release.
void pressReturn(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Fills the widget with the theme's window colour before a picture is taken. The colour is read at
// the time of the call, so the look must be chosen first.
void paintOnWindow(QWidget &view)
{
    view.setAutoFillBackground(true);
    // palette() returns a copy, so the change takes effect only once it is set back on the widget.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, themeWindowBackground().color());
    view.setPalette(palette);
}

} // namespace tst_interactive_onboarding_detail

// Each test builds the real view over a fresh state, a clock that moves only when told to, and
// services that answer from the members below. The view is handed the state by reference and the
// clock as a raw pointer, so tests keep it in a local unique_ptr, which is gone before cleanup()
// drops both. Callbacks only count, and the tests read the counters.
class InteractiveOnboardingTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<OnboardingState> m_state;
    // Every engine the listen screen asks for within one test is this same object.
    std::shared_ptr<test::ScriptedEngine> m_engine;
    // Watches the last fake input without keeping it alive. It is also expired before any input
    // has been made, so a test must first see it alive before expiry proves a release.
    std::weak_ptr<const void> m_inputLife;
    // Read when the intro asks, not when the view is built, so a test can change the list at any
    // time before the click.
    QList<AudioInputDevice> m_devices;
    int m_deviceReads = 0;
    int m_backs = 0;
    int m_finishes = 0;

    // The lambdas capture this fixture, which outlives each view. None of them runs here: devices,
    // engine and sink are made when a screen asks for them.
    InteractiveOnboardingServices services()
    {
        InteractiveOnboardingServices made;
        made.clock = m_clock.get();
        made.intro.inputDevices = [this] {
            ++m_deviceReads;
            return m_devices;
        };
        made.listen.makeEngine = [this](SpeechLanguage) {
            return tst_interactive_onboarding_detail::scriptedEngine(m_engine);
        };
        made.listen.makeSink = [this] {
            auto input = std::make_unique<test::FakeAudioInput>();
            // The lifetime handle has to be taken before the move on the next line, which leaves
            // input empty.
            m_inputLife = input->lifetime();
            return std::make_unique<AudioCaptureSink>(std::move(input));
        };
        return made;
    }

    // The view is shown before it is returned because isVisible() is true only when all parents
    // are shown too. The widths stand for the two layouts: 420 for compact, 900 for wide.
    std::unique_ptr<InteractiveOnboardingView> view(bool compact = false, bool signedIn = false)
    {
        auto made = std::make_unique<InteractiveOnboardingView>(
            compact, signedIn, *m_state, [this] { ++m_backs; }, [this] { ++m_finishes; }, services());
        made->resize(compact ? 420 : 900, 720);
        made->show();
        return made;
    }

    // Lets deleted screens and queued answers go through, and brings the change of screen to rest.
    static void settle(InteractiveOnboardingView &view)
    {
        // Queued answers come first, since they may change the screen and so queue the deletion of
        // the old one. Deferred deletions are then sent by name because processEvents() does not
        // deliver them by itself. The transition is finished last, so that it covers whatever the
        // first two steps started.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.finishTransition();
    }

    // Gives null when another screen is showing, so callers check it. The button belongs to the
    // intro screen and must not be used once that screen has been left.
    static StyledButton *introButton(InteractiveOnboardingView &view)
    {
        auto *intro = qobject_cast<TryIntroScreen *>(view.currentScreen());
        return intro ? intro->tryButton() : nullptr;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so rows of one test share
    // nothing through these members.
    void init()
    {
        // A new object for each row: a purpose stored by one row would otherwise be the starting
        // choice of the next.
        Settings::setStandard(std::make_shared<Settings>());
        // The button texts are compared in English, and the picture test switches the language.
        AppLanguage::applyLive(AppLanguage::en);
        m_clock = std::make_shared<ManualClock>();
        // Installed before the state and the views are made, so that nothing built later picks up
        // the real time. It is the same clock that services() hands out.
        Clock::setShared(m_clock);
        // cleanup() leaves this setting alone, so it is set back here after a row that turned it
        // on.
        ReduceMotion::shared().setOn(false);
        m_state = std::make_unique<OnboardingState>(QStringList());
        m_engine = std::make_shared<test::ScriptedEngine>();
        m_devices = {AudioInputDevice{u"mic"_s, u"Built-in Microphone"_s}};
        m_deviceReads = m_backs = m_finishes = 0;
    }
    void cleanup()
    {
        // Deletions still queued are carried out while the state, clock and settings are in place,
        // in case a destructor uses them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_state.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
        AppLanguage::resetForTesting();
    }

    // Makes three rounds from the tutorial to a small screen and back, then tries the tutorial's
    // own two ways out.
    void screensFollowTheStateAndBackReturnsToTheTutorialAtItsPlace()
    {
        using Screen = InteractiveOnboarding::Screen;
        auto onboarding = view();
        QVERIFY(qobject_cast<OnboardingTutorial *>(onboarding->currentScreen()));
        QVERIFY(onboarding->topBar()->isHidden());
        const TutorialCursor place{TutorialScene::record, 1};
        // Set after the view is built. The manual clock stands still in this test, so a different
        // cursor later could only come from the changes of screen.
        m_state->setTutorial(place);

        for (const Screen screen : {Screen::tryIntro, Screen::tryListen, Screen::done}) {
            onboarding->go(screen);
            settle(*onboarding);
            QCOMPARE(onboarding->shownScreen(), screen);
            QVERIFY2(onboarding->topBar()->isVisible(), "the small screens have the back bar");
            QCOMPARE(onboarding->topBar()->height(), InteractiveOnboardingView::kTopBarHeight);
            QVERIFY(onboarding->backButton()->shortcut().isEmpty());
            onboarding->backButton()->click();
            settle(*onboarding);
            QCOMPARE(m_state->screen(), Screen::tutorial);
            QVERIFY(qobject_cast<OnboardingTutorial *>(onboarding->currentScreen()));
            QVERIFY(onboarding->topBar()->isHidden());
            QCOMPARE(m_state->tutorial(), place);
        }
        // Back on a small screen stays inside the step: neither the callback for leaving it nor
        // the one for finishing it has run.
        QCOMPARE(m_backs, 0);
        QCOMPARE(m_finishes, 0);

        // The tutorial's own controls: Try It opens the intro, its back leaves the step.
        auto *tutorial = qobject_cast<OnboardingTutorial *>(onboarding->currentScreen());
        tutorial->pressTry();
        settle(*onboarding);
        QCOMPARE(m_state->screen(), Screen::tryIntro);
        QCOMPARE(m_state->tutorial(), place);
        // At its first step the tutorial's back leaves the step.
        m_state->setTutorial(TutorialCursor{});
        // The cursor was reset just above, so the tutorial opens at its first step, the one place
        // where this test expects back to leave.
        onboarding->go(Screen::tutorial);
        settle(*onboarding);
        qobject_cast<OnboardingTutorial *>(onboarding->currentScreen())->pressBack();
        QCOMPARE(m_backs, 1);
    }

    void widthsAreLimitedOnlyForTheSmallScreensOfTheWideLayout_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("wide") << false;
        QTest::newRow("compact") << true;
    }
    void widthsAreLimitedOnlyForTheSmallScreensOfTheWideLayout()
    {
        using Screen = InteractiveOnboarding::Screen;
        QFETCH(bool, compact);
        auto onboarding = view(compact);
        // Gives the compact view the same 900 as the wide one. At its usual 420 a missing limit
        // could not be told from a kept one.
        onboarding->resize(900, 720);
        // The tutorial, which is the first screen, takes the full width in both layouts.
        QCOMPARE(onboarding->currentScreen()->width(), 900);
        for (const Screen screen : {Screen::tryIntro, Screen::tryListen, Screen::done}) {
            onboarding->go(screen);
            settle(*onboarding);
            QCOMPARE(onboarding->currentScreen()->width(), compact ? 900 : InteractiveOnboardingView::kScreenMaxWidth);
        }
    }

    void aChangeOfScreenRisesAndFades()
    {
        auto onboarding = view();
        // settle() is not used here because it would finish the transition, and the starting
        // position could no longer be seen.
        onboarding->go(InteractiveOnboarding::Screen::done);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QRect rest = onboarding->screenRect(InteractiveOnboarding::Screen::done);
        // The screen rises itself, or a picture of it where its parts fade with effects of their own.
        auto *entering = onboarding->findChild<FadingPicture *>(u"entering"_s);
        // y grows downwards, so the screen starts 24 below its resting place and rises: with a
        // rest at 44 it would begin at 68.
        QCOMPARE(entering ? entering->y() : onboarding->currentScreen()->y(), rest.y() + 24);
        auto *leaving = onboarding->findChild<FadingPicture *>(u"leaving"_s);
        QVERIFY2(leaving, "a picture of the old screen fades out");
        test::stepAnimations(onboarding.get(), 2000);
        QCOMPARE(onboarding->currentScreen()->y(), rest.y());
        // A graphics effect left on the screen would go on affecting how it is drawn after the
        // movement has ended.
        QVERIFY(!onboarding->currentScreen()->graphicsEffect());
        QVERIFY(!onboarding->findChild<FadingPicture *>(u"entering"_s));
    }

    // Paused on the recording scene, Try It, then Back in the try-out's bar: the tutorial comes back where it was
    // left, on the recording scene, not further on.
    void backFromTheTryOutReturnsToTheRecordingScene()
    {
        auto onboarding = view();
        // The cursor is set in the state first, and go() then brings the tutorial to it.
        m_state->setTutorial(TutorialCursor{TutorialScene::record, 0});
        onboarding->go(InteractiveOnboarding::Screen::tutorial);
        settle(*onboarding);
        auto *tutorial = qobject_cast<OnboardingTutorial *>(onboarding->currentScreen());
        QVERIFY(tutorial);
        test::stepAnimations(onboarding.get(), 1500);
        m_clock->advance(3s);
        tutorial->pauseButton()->click();
        // Read after the pause. The three seconds may have moved the step within the scene, so
        // only the scene is compared, here and at the end.
        const TutorialCursor pausedAt = m_state->tutorial();
        QCOMPARE(pausedAt.scene, TutorialScene::record);
        QVERIFY(tutorial->tryButton()->isVisible());
        tutorial->tryButton()->click();
        settle(*onboarding);
        QCOMPARE(m_state->screen(), InteractiveOnboarding::Screen::tryIntro);
        // The tutorial's own time runs on meanwhile, as a user reads the try-out's first screen.
        for (int second = 0; second < 30; ++second) {
            // Goes in steps of one second with the event queue emptied after each, so that work
            // queued by one second is done before the next begins.
            m_clock->advance(1s);
            QCoreApplication::processEvents();
        }
        onboarding->backButton()->click();
        settle(*onboarding);
        QCOMPARE(m_state->screen(), InteractiveOnboarding::Screen::tutorial);
        QCOMPARE(m_state->tutorial().scene, TutorialScene::record);
    }

    // Every change of screen, painted frame by frame as the window system paints it: the screens whose parts
    // fade with graphics effects of their own are not faded with one more (Qt cannot draw an effect inside
    // another, and says so with painter warnings, which fail the test).
    void everyChangeOfScreenPaintsWhole()
    {
        using InteractiveOnboarding::Screen;
        auto onboarding = view();
        // A window that is not yet exposed does not really paint, and the painter warnings this
        // test looks for would never come.
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.get()));
        // The tutorial comes last so that the way back to it is painted as well; at the start it
        // is simply there, without a change of screen.
        for (const Screen screen : {Screen::tryIntro, Screen::tryListen, Screen::done, Screen::tutorial}) {
            onboarding->go(screen);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Twelve steps of 40 cover the first 480 of the transition. settle() then takes it to
            // its end, and one more repaint draws the screen at rest.
            for (int frame = 0; frame < 12; ++frame) {
                test::stepAnimations(onboarding.get(), 40);
                // repaint() draws at once, while update() would let several frames merge into one.
                onboarding->repaint();
            }
            settle(*onboarding);
            onboarding->repaint();
        }
    }

    void tryItChecksForAMicrophoneOnce_data()
    {
        QTest::addColumn<bool>("hasInput");
        QTest::newRow("input present") << true;
        QTest::newRow("no input") << false;
    }
    // Presses Try It three times before the answer is handled, and expects one look at the devices
    // and one change of screen.
    void tryItChecksForAMicrophoneOnce()
    {
        QFETCH(bool, hasInput);
        if (!hasInput)
            m_devices.clear();
        const TutorialCursor place{TutorialScene::record, 2};
        m_state->setTutorial(place);
        auto onboarding = view();
        onboarding->go(InteractiveOnboarding::Screen::tryIntro);
        settle(*onboarding);
        StyledButton *button = introButton(*onboarding);
        QVERIFY(button);
        button->click();
        // The button is off as soon as it is clicked, before any event is processed. Return goes
        // to the screen and not to the button, so the screen has to hold it back separately.
        QVERIFY(!button->isEnabled());
        button->click();
        tst_interactive_onboarding_detail::pressReturn(onboarding->currentScreen());
        settle(*onboarding);
        QCOMPARE(m_deviceReads, 1);
        // Without an input the user goes back to the tutorial at the kept place instead of on to
        // the listen screen.
        QCOMPARE(m_state->screen(),
                 hasInput ? InteractiveOnboarding::Screen::tryListen : InteractiveOnboarding::Screen::tutorial);
        QCOMPARE(m_state->tutorial(), place);
        if (hasInput)
            QVERIFY(qobject_cast<TryListenScreen *>(onboarding->currentScreen()));
    }

    void leavingTheListenScreenReleasesTheMicrophone()
    {
        auto onboarding = view();
        onboarding->go(InteractiveOnboarding::Screen::tryListen);
        settle(*onboarding);
        // Waits until the sink has been made. Without this the check after leaving would pass even
        // if the microphone had never been opened.
        QTRY_VERIFY(!m_inputLife.expired());
        onboarding->backButton()->click();
        settle(*onboarding);
        // The handle expires only when the input itself is destroyed, so this shows that leaving
        // the screen frees it and does not merely silence it.
        QVERIFY(m_inputLife.expired());
        QCOMPARE(m_state->screen(), InteractiveOnboarding::Screen::tutorial);
    }

    void listenContinueReturnsToTheTutorial()
    {
        auto onboarding = view();
        onboarding->go(InteractiveOnboarding::Screen::tryListen);
        settle(*onboarding);
        auto *listen = qobject_cast<TryListenScreen *>(onboarding->currentScreen());
        QVERIFY(listen);
        QTRY_VERIFY(!m_inputLife.expired());
        // The time is moved only once the input exists. Moved earlier, it could pass before
        // listening had begun and the screen would never finish.
        m_clock->advance(TryListenScreen::kListenTime);
        QTRY_VERIFY(listen->isFinished());
        listen->continueButton()->click();
        settle(*onboarding);
        QCOMPARE(m_state->screen(), InteractiveOnboarding::Screen::tutorial);
    }

    void doneScreenStartsOnTheStoredPurposeAndStoresTheChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("button");
        QTest::newRow("work, signed in") << u"work"_s << true << false << u"work"_s << u"Go to Pelko"_s;
        // A null string means that nothing is stored, and the picker then starts on study.
        QTest::newRow("nothing") << QString() << false << false << u"study"_s << u"Next"_s;
        QTest::newRow("Study capitalised") << u"Study"_s << false << false << u"study"_s << u"Next"_s;
        // Stored values are matched exactly: "WORK" is not work, so study is shown. The button
        // text follows the sign-in and not the purpose.
        QTest::newRow("other value") << u"WORK"_s << true << false << u"study"_s << u"Go to Pelko"_s;
        QTest::newRow("preview launch") << u"work"_s << false << true << u"work"_s << u"Next"_s;
    }
    // Follows one choice from the stored value through the card to the settings. In the first row
    // "work" is stored and shown, study is clicked, the settings still say "work", and Return
    // changes them to "study".
    void doneScreenStartsOnTheStoredPurposeAndStoresTheChoice()
    {
        QFETCH(QString, stored);
        QFETCH(bool, signedIn);
        QFETCH(bool, preview);
        QFETCH(QString, shown);
        QFETCH(QString, button);
        Settings &settings = Settings::standard();
        if (!stored.isNull())
            settings.setString(u"summary.purpose"_s, stored);
        // Marks the launch as a preview through the argument layer. The choice can still be made
        // and the step still finishes, but the stored purpose stays as it was.
        if (preview)
            settings.setArgumentLayer({u"-onboarding.pending"_s, u"1"_s});
        auto onboarding = view(false, signedIn);
        onboarding->go(InteractiveOnboarding::Screen::done);
        settle(*onboarding);
        auto *done = qobject_cast<TryDoneScreen *>(onboarding->currentScreen());
        QVERIFY(done);
        QCOMPARE(done->purpose().toRaw(), shown);
        QCOMPARE(done->picker()->purpose().toRaw(), shown);
        QCOMPARE(done->nextButton()->text(), button);

        // The other card, then Return.
        const SummaryPurpose other(shown == u"work"_s ? SummaryPurpose::study : SummaryPurpose::work);
        done->picker()->card(other)->click();
        // Clicking a card changes only the picker; nothing is stored until the step is finished.
        QCOMPARE(settings.stringValue(u"summary.purpose"_s), stored.isNull() ? std::nullopt : std::optional(stored));
        tst_interactive_onboarding_detail::pressReturn(done);
        QCOMPARE(m_finishes, 1);
        QCOMPARE(settings.stringValue(u"summary.purpose"_s),
                 preview ? (stored.isNull() ? std::nullopt : std::optional(stored)) : std::optional(other.toRaw()));
    }

    void entrancesGrowAndFade_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void entrancesGrowAndFade()
    {
        QFETCH(bool, reduceMotion);
        // Set before the view is made, so the screens are built under the chosen setting.
        ReduceMotion::shared().setOn(reduceMotion);
        auto onboarding = view();
        onboarding->go(InteractiveOnboarding::Screen::tryIntro);
        settle(*onboarding);
        auto *intro = qobject_cast<TryIntroScreen *>(onboarding->currentScreen());
        // settle() ends the change of screen but does not move the clock, so the entrance is still
        // waiting for its delay.
        QVERIFY(!intro->entrance().appeared());
        QCOMPARE(intro->logoOpacity(), 0.0);
        QCOMPARE(intro->textOpacity(), 0.0);
        // With reduced motion the logo starts at full size and the text in its place, and only the
        // opacity changes. Otherwise the logo grows from 0.6 and the text moves by 12.
        QCOMPARE(intro->logoScale(), reduceMotion ? 1.0 : 0.6);
        QCOMPARE(intro->textOffset(), reduceMotion ? 0.0 : 12.0);
        // 99 ms is still too early and one more makes the full 100, which pins the delay exactly.
        m_clock->advance(99ms);
        QVERIFY(!intro->entrance().appeared());
        m_clock->advance(1ms);
        QVERIFY(intro->entrance().appeared());
        // Takes the animation to its end values, so the checks need no real waiting.
        intro->entrance().finish();
        QCOMPARE(intro->logoScale(), 1.0);
        QCOMPARE(intro->logoOpacity(), 1.0);
        QCOMPARE(intro->textOffset(), 0.0);

        onboarding->go(InteractiveOnboarding::Screen::done);
        settle(*onboarding);
        auto *done = qobject_cast<TryDoneScreen *>(onboarding->currentScreen());
        // Unlike the logo, the check mark starts at half size in both rows, with reduced motion
        // too.
        QCOMPARE(done->checkScale(), 0.5);
        QCOMPARE(done->checkOpacity(), 0.0);
        m_clock->advance(OnboardingEntrance::kDelay);
        done->entrance().finish();
        QCOMPARE(done->checkScale(), 1.0);
        QCOMPARE(done->checkOpacity(), 1.0);
    }

    // Uses the picker alone, without a screen around it, so any settings key that appears would
    // come from the picker itself.
    void pickerShowsTheBoundValueAndWritesNothing()
    {
        PurposePicker picker(SummaryPurpose::work);
        picker.resize(360, picker.heightForWidth(360));
        picker.show();
        QList<SummaryPurpose> reported;
        connect(&picker, &PurposePicker::purposeChanged, this, [&reported](SummaryPurpose p) { reported.append(p); });
        // The order of cards() is fixed: study is first and on the left, work second. The other
        // picker tests rely on the same indexes.
        PurposeOptionCard *study = picker.cards()[0];
        PurposeOptionCard *work = picker.cards()[1];
        QCOMPARE(study->purpose(), SummaryPurpose(SummaryPurpose::study));
        QVERIFY(study->x() < work->x());
        QCOMPARE(work->checkSymbolName(), u"checkmark.circle.fill"_s);
        QCOMPARE(work->borderWidth(), 2.0);
        QCOMPARE(study->checkSymbolName(), u"circle"_s);
        QCOMPARE(study->borderWidth(), 0.0);
        // The choice must also reach screen readers, so the accessible state is checked beside the
        // visible mark and border.
        QVERIFY(QAccessible::queryAccessibleInterface(work)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(study)->state().selected);
        QCOMPARE(study->height(), work->height());
        QVERIFY(work->height() >= 84);
        // Inside a button a label draws in its foreground role: the description must keep its secondary tint.
        QLabel *detail = work->detailLabel();
        QCOMPARE(detail->palette().color(detail->foregroundRole()), secondaryTextColor().color());

        const QStringList keysBefore = Settings::standard().keys();
        study->click();
        QCOMPARE(picker.purpose(), SummaryPurpose(SummaryPurpose::study));
        // One click gives one report. Comparing the whole list also catches a second signal or one
        // sent while the picker was being built.
        QCOMPARE(reported, QList<SummaryPurpose>{SummaryPurpose(SummaryPurpose::study)});
        QCOMPARE(study->checkSymbolName(), u"checkmark.circle.fill"_s);
        QCOMPARE(work->borderWidth(), 0.0);
        QVERIFY(QAccessible::queryAccessibleInterface(study)->state().selected);
        // The replaced check mark must not linger on screen until its deferred deletion.
        QCoreApplication::sendPostedEvents();
        for (PurposeOptionCard *card : {study, work}) {
            int shown = 0;
            // Counts visible marks and not all of them, since a replaced mark may exist for a
            // while as long as it is hidden. Two would show one over the other, and none would
            // leave the card blank.
            for (QWidget *check : card->findChildren<QWidget *>(u"check"_s))
                shown += check->isVisible() ? 1 : 0;
            QCOMPARE(shown, 1);
        }
        QCOMPARE(Settings::standard().keys(), keysBefore);
        QVERIFY(!Settings::standard().contains(u"summary.purpose"_s));
    }

    void aLongDescriptionMakesBothCardsTaller()
    {
        PurposePicker picker(SummaryPurpose::study);
        // The height with the usual texts has to be taken before the label changes, as it is the
        // measure for the comparison below.
        const int usual = picker.cardHeight(360);
        QVERIFY(usual >= 84);
        picker.cards()[1]->detailLabel()->setText(
            u"Leads with outcomes, decisions and tasks, then the discussion behind each one, and who owns what"_s);
        // The height is asked for after the new text is set, so it already includes the extra
        // lines.
        picker.resize(360, picker.heightForWidth(360));
        picker.show();
        QVERIFY(picker.cards()[1]->detailLabel()->height() > 0);
        const int taller = picker.cardHeight(360);
        QVERIFY2(taller > usual, qPrintable(u"%1 vs %2"_s.arg(taller).arg(usual)));
        // The first card's text is unchanged, yet it grows with the second, so the pair stays
        // level.
        QCOMPARE(picker.cards()[0]->height(), taller);
        QCOMPARE(picker.cards()[1]->height(), taller);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {u"light"_s, u"dark"_s})
            for (const bool chinese : {false, true})
                QTest::newRow(qPrintable(look + (chinese ? u"-zh"_s : u"-en"_s))) << look << chinese;
    }
    // Each row saves twelve pictures, six for each layout: one intro, two done screens, two
    // pickers and one picker with a long text.
    void renders()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        // Look and language are set before any widget is built, so each one is made with its final
        // colours and texts.
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const auto shoot = [](QWidget &widget, const QString &name) {
            tst_interactive_onboarding_detail::paintOnWindow(widget);
            // Changed texts and sizes only post layout requests. They are delivered here so that
            // the picture shows the final positions.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            test::saveWidgetPng(&widget, u"interactive-"_s + name);
        };
        for (const bool compact : {false, true}) {
            const QString layout = compact ? u"compact-"_s : u"wide-"_s;
            for (const bool signedIn : {false, true}) {
                auto onboarding = view(compact, signedIn);
                onboarding->go(InteractiveOnboarding::Screen::tryIntro);
                settle(*onboarding);
                // Logo, text and check mark start fully transparent, so without the delay and
                // finish() the pictures would lack them.
                m_clock->advance(OnboardingEntrance::kDelay);
                qobject_cast<TryIntroScreen *>(onboarding->currentScreen())->entrance().finish();
                // One intro picture for each layout is enough, so it is taken in the signed-out
                // round. The done screen is taken in both, as its button text differs.
                if (!signedIn)
                    shoot(*onboarding, u"intro-"_s + layout + tag);
                onboarding->go(InteractiveOnboarding::Screen::done);
                settle(*onboarding);
                m_clock->advance(OnboardingEntrance::kDelay);
                qobject_cast<TryDoneScreen *>(onboarding->currentScreen())->entrance().finish();
                // The name carries every choice, so no picture overwrites another: for example
                // "interactive-done-in-wide-light-en".
                shoot(*onboarding, u"done-"_s + (signedIn ? u"in-"_s : u"out-"_s) + layout + tag);
            }
            for (const auto purpose : {SummaryPurpose::study, SummaryPurpose::work}) {
                PurposePicker picker{SummaryPurpose(purpose)};
                const int width = compact ? 300 : 360;
                picker.resize(width, picker.heightForWidth(width));
                shoot(picker, u"picker-"_s + SummaryPurpose(purpose).toRaw() + u'-' + layout + tag);
            }
            PurposePicker wrapping{SummaryPurpose(SummaryPurpose::work)};
            // The long text goes on the first card, in the row's language, and is set before the
            // height is worked out so that it has room to wrap.
            wrapping.cards()[0]->detailLabel()->setText(
                chinese ? u"讲清知识点，标出考试重点，再把每一章的例题和易错的地方整理出来，方便复习"_s
                        : u"Explains concepts, marks exam points and gathers each chapter's worked examples"_s);
            const int width = compact ? 300 : 360;
            wrapping.resize(width, wrapping.heightForWidth(width));
            shoot(wrapping, u"picker-wrapping-"_s + layout + tag);
        }
        // The look outlasts this test and cleanup() does not reset it, so a dark row would
        // otherwise colour whatever runs next.
        kit_test::useLook(u"light"_s);
    }
};

PELKO_TEST(InteractiveOnboardingTest)

} // namespace pelko

#include "tst_interactive_onboarding.moc"
