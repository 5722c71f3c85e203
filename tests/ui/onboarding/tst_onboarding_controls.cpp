/*
 * Tests the onboarding buttons and the permission question, from the card alone to the host that
 * lays it over a page. A question starts in the ask() helper, which calls the primer and parks the
 * running task. The host then shows a card, and a key, a click or a direct answer() fills the
 * shared result the test reads. Settings, theme, language and look are process-wide, so init() and
 * cleanup() bracket each data row with a known state. The render test also saves pictures for
 * every mix of theme, look and language.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "support/animation_stepper.h"
#include "support/screen_check.h"
#include "support/task_result.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_onboarding_controls_detail {


// A window-sized page for the overlay to cover, in the theme's window colour.
class Page : public QWidget
{
public:
    Page()
    {
        // Without the fill flag a child widget would not paint its palette's window colour, and
        // the pictures and the dimming need a solid ground. The colour is read once here, so a
        // page has to be built after the look and theme are set.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, themeWindowBackground().color());
        setPalette(palette);
        auto *label = new QLabel(u"Pelko"_s, this);
        label->move(24, 24);
    }
};

} // namespace tst_onboarding_controls_detail

class OnboardingControlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A fresh store per row keeps a refusal recorded by one row from being found by the next,
        // as keysAndButtonsAnswer() looks for exactly that key.
        Settings::setStandard(std::make_shared<Settings>());
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        // The primer is built on the onboarding state, so the state comes first here and goes last
        // in cleanup().
        m_primer = std::make_unique<PermissionPrimer>(*m_onboarding);
    }

    void cleanup()
    {
        // A test that stops halfway can leave its question open. Answering it lets the waiting
        // task finish before the tasks, and then the primer, are destroyed.
        if (m_primer->pending())
            m_primer->answer(true);
        m_tasks.clear();
        m_primer.reset();
        m_onboarding.reset();
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
    }

    void backButtonIsAnnouncedInTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << false << u"Back"_s;
        QTest::newRow("zh") << true << u"返回"_s;
    }

    void backButtonIsAnnouncedInTheInterfaceLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, name);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        OnboardingBackButton button;
        QCOMPARE(button.accessibleName(), name);
        QCOMPARE(button.sizeHint(), QSize(36, 36));
        // No key of its own: Escape does nothing.
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // The key is sent straight to the button, so the result does not depend on which widget
        // has the focus.
        QTest::keyClick(&button, Qt::Key_Escape);
        QCOMPARE(clicks.size(), 0);
    }

    void aThemeChangeRecoloursTheFilledButtonAtOnce()
    {
        StyledButton button(std::make_unique<OnboardingButtonStyle>(true), u"Continue"_s);
        button.resize(200, 46);
        // Row 23 is the middle of the 46 point height, and column 12 lies close to the left edge,
        // away from the middle of the plate. Each call grabs the button again, so it shows the
        // colours of that moment without waiting for a paint event.
        const auto centreOfPlate = [&button] { return button.grab().toImage().pixelColor(12, 23); };
        QCOMPARE(centreOfPlate(), themeBrandColor().color());
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Dusk"_s));
        QCOMPARE(centreOfPlate(), themeBrandColor().color());
        // The comparison above would also hold if the theme had never changed, as both sides would
        // keep the old colour. This one ties the brand colour to Dusk's own light value.
        QCOMPARE(themeBrandColor().color(), QColor::fromRgb(ColorTheme::theme(u"Dusk"_s).brandL));
        kit_test::useLook(u"dark"_s);
        QCOMPARE(centreOfPlate(), QColor::fromRgb(ColorTheme::theme(u"Dusk"_s).brandD));
    }

    void keysAndButtonsAnswer_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    // Through the host, as the window has it: the key reaches the card, the primer gets the answer.
    void keysAndButtonsAnswer()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        tst_onboarding_controls_detail::Page page;
        page.resize(700, 600);
        auto *host = new PermissionPrimerHost(*m_primer, &page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto result = ask(PermissionKind::calendar);
        QVERIFY(host->isVisible());
        QVERIFY(host->card());
        QCOMPARE(host->card()->kind(), PermissionKind::calendar);
        // A click on the dimming answers nothing.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!result->has_value());
        QTest::keyClick(host->card(), Qt::Key(key));
        // Read with no event loop turn in between: the answer has to arrive during the key press
        // itself.
        QCOMPARE(*result, std::optional(answer));
        QCOMPARE(m_primer->pending(), std::nullopt);
        // Only a refusal leaves a trace in the settings: after Escape the key exists, after Return
        // it does not.
        QCOMPARE(Settings::standard().contains(primerDeclinedKey(PermissionKind::calendar)), !answer);
        // The host outlives the answer by its closing animation; only when that has run are the
        // host hidden and the card gone.
        test::stepAnimations(host, 2000);
        QVERIFY(!host->isVisible());
        QVERIFY(!host->card());
    }

    // The host dims the window and takes every click outside its card: a cut title under it is not measured while
    // the card is up (the dimming, not the window, gives it its colours), and is found again once the card is gone.
    void contentUnderTheDimmingIsNotSeen()
    {
        tst_onboarding_controls_detail::Page page;
        page.resize(700, 600);
        auto *title = new TextLabel(&page);
        title->setObjectName(u"beneath"_s);
        title->setText(u"A title much wider than its room"_s);
        title->setGeometry(24, 60, 60, 20);
        auto *host = new PermissionPrimerHost(*m_primer, &page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto beneathFound = [&page] {
            // Lets pending layout and paint work finish first, so the check sees the window as it
            // now stands.
            QCoreApplication::processEvents();
            const QList<test::ScreenFinding> findings = test::checkWindows({&page});
            return std::any_of(findings.begin(), findings.end(), [](const test::ScreenFinding &finding) {
                return finding.widget.contains(u"#beneath"_s);
            });
        };
        // Shows that the check does find the cut title when nothing covers it; otherwise the
        // negative result further down would prove nothing.
        QVERIFY(beneathFound());
        const auto result = ask(PermissionKind::notifications);
        // Host and card are stepped separately, the host first, so that both have come to rest
        // before the window is checked.
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        QVERIFY(!beneathFound());
        m_primer->answer(false);
        QCOMPARE(*result, std::optional(false));
        test::stepAnimations(host, 2000);
        QVERIFY(!host->isVisible());
        QVERIFY(beneathFound());
    }

    void clickingNotNowDeclines()
    {
        PermissionPrimerCard *shown = nullptr;
        // Empty means not answered yet, which a plain bool could not tell from a refusal.
        std::optional<bool> chosen;
        PermissionPrimerCard card(PermissionKind::location, [&chosen](bool choice) { chosen = choice; });
        shown = &card;
        card.show();
        QTest::mouseClick(shown->notNowButton(), Qt::LeftButton);
        QCOMPARE(chosen, std::optional(false));
        // The card does not lock itself after an answer: the second click reaches the same
        // callback and turns false into true.
        QTest::mouseClick(shown->continueButton(), Qt::LeftButton);
        QCOMPARE(chosen, std::optional(true));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("theme");
        for (const QString &theme : {u"default"_s, u"Dusk"_s}) {
            for (const QString &look : {u"light"_s, u"dark"_s}) {
                for (const bool chinese : {false, true}) {
                    // Gives tags such as "Dusk-dark-zh", eight in all. They also end the picture
                    // names, so no row overwrites another's files.
                    const QString tag = theme + u'-' + look + (chinese ? u"-zh"_s : u"-en"_s);
                    QTest::newRow(qPrintable(tag)) << look << chinese << theme;
                }
            }
        }
    }

    void renders()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        QFETCH(QString, theme);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // The store takes an empty optional for the default theme, so the word "default" from the
        // data row is never looked up as a theme name.
        ThemeStore::shared().restoreChosen(
            ColorTheme::theme(theme == u"default" ? std::nullopt : std::optional<QString>(theme)));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        // The two button variants and the back button side by side.
        tst_onboarding_controls_detail::Page controls;
        auto *row = new QHBoxLayout(&controls);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(16);
        row->addWidget(new OnboardingBackButton(&controls));
        for (const bool filled : {true, false}) {
            auto *button = new StyledButton(std::make_unique<OnboardingButtonStyle>(filled),
                                            filled ? u"继续 Continue"_s : u"以后 Later"_s, &controls);
            button->setFixedSize(180, 46);
            row->addWidget(button);
        }
        controls.resize(500, 100);
        const QString buttons = test::saveWidgetPng(&controls, u"onboarding-buttons-"_s + tag);
        QCOMPARE(QImage(buttons).size(), controls.size());

        // The four primer cards, each as the host shows it.
        for (const auto kind : {PermissionKind::microphone, PermissionKind::notifications, PermissionKind::calendar,
                                PermissionKind::location}) {
            // Each kind gets its own page and host, while the primer is shared by all four. That
            // is why every pass ends by answering its question before the next one is asked.
            tst_onboarding_controls_detail::Page page;
            page.resize(560, 620);
            auto *host = new PermissionPrimerHost(*m_primer, &page);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            const auto result = ask(kind);
            test::stepAnimations(host, 1500);
            QVERIFY(host->card());
            test::stepAnimations(host->card(), 1500);
            // Never truncated: the explanation gets the height its words need.
            auto *explanation = host->card()->findChild<QLabel *>(u"explanation"_s);
            QVERIFY(explanation);
            // heightForWidth() is the height the wrapped text needs at the width the label really
            // got; a smaller label would cut its last line.
            QCOMPARE(explanation->height(), explanation->heightForWidth(explanation->width()));
            test::saveWidgetPng(&page, u"primer-"_s + toRaw(kind) + u'-' + tag);
            m_primer->answer(true);
            QCOMPARE(*result, std::optional(true));
        }
    }

private:
    // Starts a question and returns at once. The optional stays empty until the primer is
    // answered, and it is shared between the caller and the task, so neither depends on the
    // other's lifetime.
    std::shared_ptr<std::optional<bool>> ask(PermissionKind kind)
    {
        auto result = std::make_shared<std::optional<bool>>();
        // The task object has to be kept while the question is open; cleanup() drops it after any
        // pending answer.
        m_tasks.push_back(test::keepResult(m_primer->ask(kind), result));
        return result;
    }

    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<PermissionPrimer> m_primer;
    std::vector<QCoro::Task<void>> m_tasks;
};

PELKO_TEST(OnboardingControlsTest)

} // namespace pelko

#include "tst_onboarding_controls.moc"
