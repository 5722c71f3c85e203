// The onboarding flow: the welcome step with its greeting and language menu, the sign-in step, the flow's steps
// and language, the host over the window's content, and the backdrop.
#include "account/account_store_fixture.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/sign_in_flow.h"
#include "ui/kit/appearance.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_background.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/onboarding/welcome_step.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_onboarding_flow_detail {

// Which notifications the hub posted while it lives.
struct PostedNames {
    QStringList names;
    QMetaObject::Connection connection;
    // The lambda holds this object's address while the hub is shared and lives on, so the
    // destructor has to cut the connection. A copy would not be listening itself, and its end
    // would cut the original's connection.
    PostedNames()
    {
        connection = QObject::connect(&NotificationHub::shared(), &NotificationHub::posted,
                                      [this](const QString &name) { names.append(name); });
    }
    ~PostedNames() { QObject::disconnect(connection); }
};

// The space between two widgets stacked in one column.
int gapBetween(const QWidget *upper, const QWidget *lower)
{
    // Both positions are taken in window coordinates, so the two widgets may have different
    // parents. An upper widget at y 100 with height 20 and a lower one at y 148 give 28; an
    // overlap gives a negative number.
    return lower->mapTo(lower->window(), QPoint()).y()
           - (upper->mapTo(upper->window(), QPoint()).y() + upper->height());
}

} // namespace tst_onboarding_flow_detail

// Every test gets its own account store from the fixture and a clock that moves only when told to,
// so timed steps are exact and nothing waits. Views take the store through account(), and signing
// in through the fixture is what they then see.
class OnboardingFlowTest : public QObject
{
    Q_OBJECT

    test::AccountStoreFixture f;
    std::shared_ptr<ManualClock> m_clock;

    AccountStore &account() { return *f.store; }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The same clock is set as the shared one and also handed to each welcome step directly,
        // so both ways of reading time agree.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        AppLanguage::applyLive(AppLanguage::en);
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        // Motion, language, look and shared clock are process-wide and would otherwise leak into
        // the next test. They are put back before the fixture takes the store down.
        ReduceMotion::shared().setOn(false);
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
        Clock::setShared(nullptr);
        f.tearDown();
    }

    void welcomeSizes_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QList<int>>("sizes"); // greeting, its block, tagline, menu gap, button, bottom gap
        // The numbers follow the order named above: in the compact row a 58 point greeting stands
        // in a block 96 high, and the button is 52 high and ends 14 above the bottom edge.
        QTest::newRow("compact") << true << QList<int>{58, 96, 17, 22, 52, 14};
        QTest::newRow("wide") << false << QList<int>{76, 120, 19, 28, 46, 36};
    }
    void welcomeSizes()
    {
        using namespace tst_onboarding_flow_detail;
        QFETCH(bool, compact);
        QFETCH(QList<int>, sizes);
        // Built the other way first: the step takes its new sizes in place.
        WelcomeStep step(AppLanguage::en, !compact, {}, m_clock.get());
        step.resize(compact ? 400 : 900, 760);
        step.show();
        step.setCompact(compact);
        // Layouts are redone when a posted LayoutRequest is delivered. Without this the geometry
        // below would still be that of the mode the step was built in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(qRound(step.cycler()->size()), sizes[0]);
        QCOMPARE(step.cycler()->height(), sizes[1]);
        QCOMPARE(step.tagline()->font().pixelSize(), sizes[2]);
        QCOMPARE(gapBetween(step.tagline(), step.languageMenu()), sizes[3]);
        QCOMPARE(step.nextButton()->height(), sizes[4]);
        // Height less the button's lower edge. In the compact row the button ends at 760 - 14 =
        // 746 and so starts at 694.
        QCOMPARE(step.height() - (step.nextButton()->y() + step.nextButton()->height()), sizes[5]);
        // Compact lets the button fill all 400 points of the step; at 900 wide it stops at its
        // maximum.
        QCOMPARE(step.nextButton()->width(), compact ? 400 : WelcomeStep::kButtonMaxWidth);
        QVERIFY(step.tagline()->width() <= WelcomeStep::kTaglineMaxWidth);
        QCOMPARE(gapBetween(step.cycler(), step.tagline()), 8);
        // The tagline's lines lie 3 points further apart than a plain label's.
        QCOMPARE(test::extraLineGap(step.tagline(), step.tagline()->width()), 3.0);
    }

    // After a switch to Japanese its greeting holds 2.6 s, every other one 1.7 s, round the twelve and back.
    void greetingCyclesFromTheInterfaceLanguage()
    {
        WelcomeStep step(AppLanguage::en, false, {}, m_clock.get());
        step.resize(900, 700);
        step.show();
        HelloCycler *cycler = step.cycler();
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::en));
        // 2700 is past the 2600 of the step's own greeting and well short of 2600 + 1700 = 4300,
        // so exactly one change has happened.
        m_clock->advance(Milliseconds(2700));
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::zhHans));

        // The switch shows the new language at once and starts its hold afresh: the 100 ms already
        // spent on the Chinese greeting do not count, or 2599 more would have moved on.
        step.setLang(AppLanguage::ja);
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::ja));
        m_clock->advance(Milliseconds(2599));
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::ja));
        m_clock->advance(Milliseconds(1));
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::ko));
        QStringList seen{HelloCycler::greeting(cycler->shown())};
        // Eleven holds of 1700 ms lead from Korean through the rest of the round to Japanese, so
        // with the first entry the list has twelve.
        for (int i = 0; i < 11; ++i) {
            // Stopping 1 ms early and then taking that last step pins the hold from both sides; a
            // shorter or a longer one fails.
            m_clock->advance(Milliseconds(1699));
            QCOMPARE(HelloCycler::greeting(cycler->shown()), seen.last());
            m_clock->advance(Milliseconds(1));
            seen.append(HelloCycler::greeting(cycler->shown()));
            // What is announced stays the interface language's greeting, however often the picture
            // changes, so a screen reader is not given a new name every 1.7 s.
            QCOMPARE(cycler->accessibleName(), u"こんにちは"_s);
        }
        QCOMPARE(seen, (QStringList{u"안녕하세요"_s, u"Bonjour"_s, u"Hallo"_s, u"Hola"_s, u"Привет"_s, u"Xin chào"_s,
                                    u"Halo"_s, u"Habari"_s, u"السلام علیکم"_s, u"Hello"_s, u"你好"_s, u"こんにちは"_s}));
        // Back on its own greeting, which holds the longer time again.
        m_clock->advance(Milliseconds(2599));
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::ja));

        // Off screen nothing cycles.
        step.hide();
        // The hold was 1 ms from its end when the step was hidden, so a cycler still running would
        // have moved on several times in the 10 seconds below.
        QVERIFY(!cycler->isCycling());
        m_clock->advance(Milliseconds(10000));
        QCOMPARE(cycler->shown(), AppLanguage(AppLanguage::ja));
    }

    void reduceMotionHoldsTheOwnGreeting()
    {
        // Set before the step is built, so the greeting never starts to move.
        ReduceMotion::shared().setOn(true);
        WelcomeStep step(AppLanguage::fr, true, {}, m_clock.get());
        step.show();
        // A full round takes 2600 + 11 * 1700 = 21300 ms. At 20000 a running cycler would be on
        // the last of the other greetings, so French cannot be showing by chance.
        m_clock->advance(Milliseconds(20000));
        QCOMPARE(step.cycler()->shown(), AppLanguage(AppLanguage::fr));
        QVERIFY(!step.cycler()->isCycling());
        QCOMPARE(step.cycler()->accessibleName(), u"Bonjour"_s);
    }

    void languageMenuAndNext()
    {
        using namespace tst_onboarding_flow_detail;
        int next = 0;
        WelcomeStep step(AppLanguage::en, false, [&next] { ++next; }, m_clock.get());
        step.show();
        // Sent to the step and not to the button: Return works for the whole step.
        QTest::keyClick(&step, Qt::Key_Return);
        QCOMPARE(next, 1);
        QCOMPARE(step.nextButton()->text(), u"Next"_s);

        LanguageMenu *menu = step.languageMenu();
        QCOMPARE(menu->button()->accessibleName(), u"Language: English"_s);
        // The menu comes back to the caller to own, and its actions can be read and triggered
        // without popping it up.
        std::unique_ptr<QMenu> items(menu->buildMenu());
        QStringList names;
        QStringList checked;
        for (QAction *action : items->actions()) {
            names << action->text();
            // The current language is marked by its icon, so icon visibility stands for the check
            // mark here.
            if (action->isIconVisibleInMenu())
                checked << action->text();
        }
        QCOMPARE(names, (QStringList{u"English"_s, u"简体中文"_s, u"日本語"_s, u"한국어"_s, u"Français"_s,
                                     u"Nederlands"_s, u"Español"_s, u"Русский"_s, u"Tiếng Việt"_s,
                                     u"Bahasa Indonesia"_s, u"Kiswahili"_s, u"اردو"_s}));
        QCOMPARE(checked, QStringList{u"English"_s});

        PostedNames posted;
        // Choosing the language already in use posts nothing, which spares listeners a needless
        // update.
        items->actions().first()->trigger();
        QVERIFY(posted.names.isEmpty());
        items->actions().at(1)->trigger();
        // The whole list is compared, so a second notice for the same choice would fail as well.
        QCOMPARE(posted.names, QStringList{QLatin1String(kLanguageChangedNotification)});
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::zhHans));
        // No OnboardingView surrounds this step, so the test hands it the new language. Its
        // button, menu and all, then takes the new words in place.
        step.setLang(AppLanguage::zhHans);
        QCOMPARE(menu->button()->accessibleName(), u"语言：简体中文"_s);
        QCOMPARE(step.nextButton()->text(), u"下一步"_s);
    }

    // Escape walks the form back from the code to the address to the choice, then leaves; a close counts only
    // when signed in.
    void signInStepBackAndClose()
    {
        int backs = 0;
        int signedIn = 0;
        SignInStep step(account(), false, [&backs] { ++backs; }, [&signedIn] { ++signedIn; });
        step.resize(900, 700);
        step.show();
        QCOMPARE(step.form()->layout(), AccountSignInView::Layout::card);
        // Compared by address: form and step share one flow object, so a move made on either side
        // is seen by the other.
        QCOMPARE(&step.form()->activeFlow(), &step.flow());
        // Jumps straight to the code page; no address is entered and no code is asked for.
        step.flow().setStep(SignInFlow::Step::code);
        QTest::keyClick(&step, Qt::Key_Escape);
        QCOMPARE(step.flow().step(), SignInFlow::Step::email);
        QTest::keyClick(&step, Qt::Key_Escape);
        QCOMPARE(step.flow().step(), SignInFlow::Step::choose);
        // Counts the moves made inside the form. The third Escape finds nothing left to go back to
        // there, so it goes to the step's callback and this count stays at 2.
        QCOMPARE(step.flow().backCount(), 2);
        QCOMPARE(backs, 0);
        QTest::keyClick(&step, Qt::Key_Escape);
        QCOMPARE(backs, 1);
        QCOMPARE(step.flow().backCount(), 2);

        // Closing the form is not proof of success: the step looks at the account at that moment,
        // and signed out it reports nothing.
        step.formClosed();
        QCOMPARE(signedIn, 0);
        f.signIn();
        step.formClosed();
        QCOMPARE(signedIn, 1);
    }

    void signInStepLayouts()
    {
        SignInStep step(account(), true, {}, {});
        step.resize(500, 700);
        step.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(step.form()->layout(), AccountSignInView::Layout::page);
        // The compact layout puts the form straight on the page, so card() is null there and has
        // to be tested before use.
        QVERIFY(!step.card());
        QCOMPARE(step.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // A short form stays centred: its holder is as tall as the area.
        QVERIFY(step.scrollArea()->widget()->height() >= step.scrollArea()->viewport()->height());

        // Puts the form into a state worth losing, a later page with a typed address, before the
        // layout changes under it.
        step.flow().setStep(SignInFlow::Step::email);
        step.form()->setEmail(u"ana@example.com"_s);
        step.resize(1000, 700);
        // Used alone, the step is told its mode by the caller; the width set above only gives the
        // card room to reach its maximum.
        step.setCompact(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(step.card());
        QCOMPARE(step.form()->layout(), AccountSignInView::Layout::card);
        QCOMPARE(step.card()->width(), SignInStep::kCardMaxWidth);
        // The same page with what was typed.
        QCOMPARE(step.flow().step(), SignInFlow::Step::email);
        QCOMPARE(step.form()->email(), u"ana@example.com"_s);
    }

    // welcome → try-out → sign-in → the end once the account reports a user; back moves return the other way.
    void flowSteps()
    {
        // Declared before the view that works on it, so it is destroyed after the view.
        OnboardingState state({u"pelko"_s});
        state.setShowing(true);
        int done = 0;
        OnboardingView view(account(), state, [&done] { ++done; });
        view.resize(1100, 760);
        view.show();
        QCOMPARE(view.shownStep(), OnboardingState::Step::welcome);
        QVERIFY(!view.compact());

        // The state moves and the view follows within the same call; only the old step's fading
        // picture takes time.
        view.next();
        QCOMPARE(state.step(), OnboardingState::Step::interactive);
        QCOMPARE(view.shownStep(), OnboardingState::Step::interactive);
        QVERIFY(view.transition().leaving()); // the welcome step's picture fades out
        view.transition().finish();
        QVERIFY(qobject_cast<InteractiveOnboardingView *>(view.stepView()));

        // A cursor in the middle of the try-out, so that the reset on leaving backwards can be
        // seen: going back has to return it to its default.
        state.setTutorial({TutorialScene::ask, 3});
        view.backFromInteractive();
        QCOMPARE(state.step(), OnboardingState::Step::welcome);
        QCOMPARE(state.tutorial(), TutorialCursor{});

        view.next();
        // The argument names the step that has just ended, not the one to go to: ending the
        // try-out leads to sign-in while nobody is signed in.
        view.advance(OnboardingState::Step::interactive);
        QCOMPARE(state.step(), OnboardingState::Step::signIn);
        QVERIFY(qobject_cast<SignInStep *>(view.stepView()));
        view.backFromSignIn();
        QCOMPARE(state.step(), OnboardingState::Step::interactive);
        view.advance(OnboardingState::Step::interactive);
        view.advance(OnboardingState::Step::signIn); // still signed out: stays
        QCOMPARE(state.step(), OnboardingState::Step::signIn);
        QCOMPARE(done, 0);
        // Nothing is called on the view here: it hears of the new user from the account and ends
        // the flow by itself.
        f.signIn();
        QCOMPARE(done, 1);

        // Signed in when the try-out ends: straight to the end.
        state.setStep(OnboardingState::Step::interactive);
        view.advance(OnboardingState::Step::interactive);
        QCOMPARE(done, 2);
        // The sign-in step is not even passed through: the end is reported while the state still
        // stands on the try-out.
        QCOMPARE(state.step(), OnboardingState::Step::interactive);
    }

    // Urdu turns the flow right to left with its locale; a repeated notice rebuilds nothing; crossing 600 points
    // re-lays the same step out.
    void flowLanguageAndWidth()
    {
        OnboardingState state({u"pelko"_s});
        OnboardingView view(account(), state, {});
        view.resize(900, 700);
        view.show();
        // Kept to compare addresses: the same pointer later means the step was changed in place
        // and not built again.
        QWidget *welcome = view.stepView();
        AppLanguage::applyLive(AppLanguage::ur);
        QCOMPARE(view.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(view.locale().language(), QLocale::Urdu);
        QCOMPARE(view.stepView(), welcome);
        QCOMPARE(static_cast<WelcomeStep *>(welcome)->lang(), AppLanguage(AppLanguage::ur));
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(view.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(view.locale().language(), QLocale::English);

        view.resize(500, 700);
        QVERIFY(view.compact());
        QCOMPARE(view.stepView(), welcome);
        QVERIFY(static_cast<WelcomeStep *>(welcome)->compact());
        // Margins of 22 at the sides and 8 on top: 500 - 2 * 22 = 456 wide and 700 - 8 = 692 high.
        QCOMPARE(welcome->geometry(), QRect(22, 8, 456, 692));

        state.setStep(OnboardingState::Step::signIn);
        QWidget *signIn = view.stepView();
        // The notice comes without a change of language, so the step stays the same widget and
        // whatever was typed in it is kept.
        NotificationHub::shared().post(QLatin1String(kLanguageChangedNotification));
        QCOMPARE(view.stepView(), signIn);
        view.resize(900, 700);
        QCOMPARE(view.stepView(), signIn);
        // The wide mode has side margins of 40, and 900 - 2 * 40 = 820; the top margin stays 8.
        QCOMPARE(signIn->geometry(), QRect(40, 8, 820, 692));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // Unlike the welcome step, which took Urdu in place above, the sign-in step is replaced
        // when the language really changes. Its key carries the language, so a different one asks
        // for a new widget.
        QVERIFY(view.stepView() != signIn);
        QVERIFY(!view.transition().leaving()); // made anew without animation
        QCOMPARE(view.stepKey().lang, std::optional(AppLanguage(AppLanguage::zhHans)));
    }

    // Over the content, nothing of it can be used or reached, and the end gives it all back.
    void hostCoversTheContent()
    {
        OnboardingState::setHostPresents(true);
        // The pending flag is stored before state and host exist, so it is there when they decide
        // whether the flow has to be shown.
        Settings::standard().setBool(QLatin1String(kOnboardingPendingKey), true);
        OnboardingState state({u"pelko"_s});
        QWidget content;
        content.resize(1000, 700);
        auto *button = new QPushButton(u"Content"_s, &content);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        auto *shortcut = new QShortcut(QKeySequence(u"Ctrl+K"_s), &content);
        int shortcuts = 0;
        connect(shortcut, &QShortcut::activated, [&shortcuts] { ++shortcuts; });
        OnboardingHost *host = OnboardingHost::attach(&content, account(), {}, &state);
        // Attaching alone starts nothing; the flow begins once the content's window is shown.
        QVERIFY(!state.isShowing());
        content.show();
        // A shortcut fires only in an active window. Without this wait the zero count below could
        // come from a missing focus and say nothing about the host.
        QVERIFY(QTest::qWaitForWindowActive(&content));
        QVERIFY(state.isShowing());
        host->finishTransition();
        QVERIFY(host->covers());
        QVERIFY(host->view() && host->view()->isVisible());
        QCOMPARE(host->geometry(), content.rect());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(&content, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(clicks, 0);
        QCOMPARE(shortcuts, 0);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&content);
        // Assistive tools see the host as the only child, so the covered button cannot be reached
        // that way either.
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->object(), host);

        state.finish();
        // The content is given back at once, before the fade has ended. The host is still there as
        // it fades, so the accessible children are now two.
        QVERIFY(!host->covers());
        QVERIFY(button->isEnabled());
        QCOMPARE(root->childCount(), 2);
        // The fade is run to its end first, since a host still in view would lie over the button
        // clicked next.
        test::stepAnimations(host, 2000);
        host->finishTransition();
        QVERIFY(!host->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(&content, Qt::Key_K, Qt::ControlModifier);
        // The same click and keys that did nothing before now count once each, so it was the host
        // that held them back.
        QCOMPARE(clicks, 1);
        QCOMPARE(shortcuts, 1);
        OnboardingState::setHostPresents(false);
    }

    void backgroundGlows_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<qreal>("brandOpacity");
        // Dark is 0.35 of light for both glows: 0.16 * 0.35 = 0.056 for the brand one, and 0.12 *
        // 0.35 = 0.042 for the other, checked in the test.
        QTest::newRow("light") << u"light"_s << 0.16;
        QTest::newRow("dark") << u"dark"_s << 0.056;
    }
    // The brand glow's middle is the window colour with the brand laid over at the look's opacity; the glows
    // glide only while motion is allowed.
    void backgroundGlows()
    {
        QFETCH(QString, look);
        QFETCH(qreal, brandOpacity);
        kit_test::useLook(look);
        const ColorScheme scheme = Appearance::currentColorScheme();
        QCOMPARE(OnboardingBackground::glowOpacity(OnboardingBackground::lightGlow(), scheme),
                 look == u"dark" ? 0.042 : 0.12);
        OnboardingBackground background;
        background.resize(1320, 840);
        background.show();
        QVERIFY(background.isDrifting());
        // Reduced motion stops the glide and also sets the drift to 0, so the picture below is the
        // same on every run and matches the centre asked for with drift 0.
        background.setReduceMotion(true);
        QVERIFY(!background.isDrifting());
        QCOMPARE(background.drift(), 0.0);

        QImage picture(background.size(), QImage::Format_RGB32);
        background.render(&picture);
        const QPointF centre = OnboardingBackground::glowCentre(OnboardingBackground::brandGlow(),
                                                                QSizeF(background.size()), 0);
        // This is (422.4, 100.8), which toPoint() rounds to pixel (422, 101) for the sample below.
        QCOMPARE(centre, QPointF(1320 * (0.5 - 0.18), 840 * (0.5 - 0.38)));
        const QColor window = themeWindowBackground().resolved(scheme);
        const QColor brand = themeBrandColor().resolved(scheme);
        const QColor seen = picture.pixelColor(centre.toPoint());
        // Plain blending of one channel: from 200 towards 100 at 0.16 gives 200 - 16 = 184. The 2
        // steps of leeway cover rounding in the channels and of the sampled point.
        const auto mix = [&](int from, int to) { return from + (to - from) * brandOpacity; };
        QVERIFY2(std::abs(seen.red() - mix(window.red(), brand.red())) <= 2, qPrintable(seen.name()));
        QVERIFY2(std::abs(seen.blue() - mix(window.blue(), brand.blue())) <= 2, qPrintable(seen.name()));
        // Far from both glows the window colour stays (within a step of rounding).
        const QColor corner = picture.pixelColor(0, 839);
        QVERIFY2(std::abs(corner.red() - window.red()) <= 1 && std::abs(corner.blue() - window.blue()) <= 1,
                 qPrintable(corner.name()));
        // A wide, low window: the glow follows the larger side.
        const QImage glow = OnboardingBackground::glowImage(0.75 * 1320, 0.12 * 1320, brand, 1);
        QVERIFY(glow.width() > 840);
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void pictures()
    {
        const kit_test::RowLook row;
        // The order matters: the layout has to be settled before the animations are run to their
        // end, and only then is the picture taken. Pictures are saved here, not compared.
        const auto snap = [](QWidget &widget, QSize size, const QString &name) {
            widget.resize(size);
            widget.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            test::stepAnimations(&widget, 1500);
            test::saveWidgetPng(&widget, name);
        };
        {
            // One view serves all four pictures, so the resizes also cross the compact limit in
            // both directions with a live step. The block ends its life before the language
            // changes below.
            OnboardingState state({u"pelko"_s});
            OnboardingView view(account(), state, {});
            snap(view, QSize(1100, 760), u"onboarding-welcome-wide-"_s + row.suffix());
            snap(view, QSize(480, 760), u"onboarding-welcome-compact-"_s + row.suffix());
            state.setStep(OnboardingState::Step::signIn);
            snap(view, QSize(480, 760), u"onboarding-signin-page-"_s + row.suffix());
            snap(view, QSize(1100, 760), u"onboarding-signin-card-"_s + row.suffix());
        }
        // These names carry no row suffix, so more rows would overwrite the same two files. The
        // light English row alone takes them, for a look at the right-to-left layout.
        if (QString::fromLatin1(QTest::currentDataTag()).startsWith(u"light-en")) {
            AppLanguage::applyLive(AppLanguage::ur);
            OnboardingState state({u"pelko"_s});
            OnboardingView view(account(), state, {});
            snap(view, QSize(1100, 760), u"onboarding-welcome-wide-ur"_s);
            snap(view, QSize(480, 760), u"onboarding-welcome-compact-ur"_s);
        }
    }
};

PELKO_TEST(OnboardingFlowTest)

} // namespace pelko

#include "tst_onboarding_flow.moc"
