#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/maker_contact.h"
#include "core/settings.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/settings/settings_looks.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/help_center_view.h"
#include "ui/settings/sheet_parts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace help_center_test {

enum class Page { account, feedback };

// Stands in for the account area of the sidebar: it shows the help centre while `showHelp` is set and the
// account sheet while `sheetPage` is; the help centre's feedback action closes the one and opens the other on
// the feedback page shortly after.
class AccountAreaHost : public QWidget
{
public:
    // The delay between closing the help centre and opening the feedback page.
    // feedbackFromTheAccountArea checks both sides of it: nothing after 349 ms, the page at 350
    // ms.
    static constexpr Milliseconds kHandOver{350};

    AccountAreaHost() { resize(900, 800); }

    // Opens or closes the help sheet. Both directions may be repeated: closing without a sheet
    // only resets the flag, and opening while one is there keeps it.
    void setShowHelp(bool shown)
    {
        showHelp = shown;
        if (!shown) {
            if (help)
                help->dismiss();
            // Forgets the sheet at once, so that the next opening builds a new one instead of
            // finding the old one and returning early.
            help.clear();
            return;
        }
        if (help)
            return;
        const auto close = [this] { setShowHelp(false); };
        auto *view = new HelpCenterView(
            [this] {
                // The help sheet closes first, and the feedback page follows only after the delay,
                // so the two are not up together. The handle goes into a member because the wait
                // lasts longer than this call.
                setShowHelp(false);
                m_handOver = Clock::shared().callAfter(kHandOver, this, [this] { sheetPage = Page::feedback; });
            },
            close);
        help = new SheetDialog(view, [] { return themeWindowBackground(); }, close, this);
        help->show();
    }
    // Null while no sheet is up. The cast holds because setShowHelp puts nothing but a
    // HelpCenterView into the sheet.
    HelpCenterView *helpView() const { return help ? static_cast<HelpCenterView *>(help->content()) : nullptr; }

    bool showHelp = false;
    // Empty while no account sheet is asked for.
    std::optional<Page> sheetPage;
    // A QPointer turns null by itself if the dialog is deleted elsewhere, so the checks on it
    // never see a dangling pointer.
    QPointer<SheetDialog> help;

private:
    std::unique_ptr<ScheduledCall> m_handOver;
};

} // namespace help_center_test

class HelpCenterTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        AppLanguage::resetForTesting();
        // The pictures choose other themes in the shared store, which would otherwise carry over
        // into later tests.
        ThemeStore::shared().resetToDefault();
        Clock::setShared(nullptr);
    }

    void answersOpenIndependently()
    {
        HelpCenterView view({}, {});
        // Qt reports children of a hidden window as not visible, so the checks on the answers need
        // the view shown.
        view.show();
        QTest::mouseClick(view.questionButton(1), Qt::LeftButton);
        QTest::mouseClick(view.questionButton(4), Qt::LeftButton);
        // An answer opens and closes with an animation, so its visibility is read only once that
        // has been stepped through.
        test::stepAnimations(&view, 1000);
        QVERIFY(view.answerLabel(1)->isVisible());
        QVERIFY(view.answerLabel(4)->isVisible());
        QVERIFY(!view.answerLabel(0)->isVisible());
        QTest::mouseClick(view.questionButton(1), Qt::LeftButton);
        test::stepAnimations(&view, 1000);
        QVERIFY(!view.isOpen(1));
        QVERIFY(!view.answerLabel(1)->isVisible());
        QVERIFY(view.isOpen(4));
        QVERIFY(view.answerLabel(4)->isVisible());
        // Answers can be selected and copied; questions are buttons.
        QVERIFY(view.answerLabel(4)->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void noDividerAboveTheFirstRow_data()
    {
        QTest::addColumn<bool>("faq");
        QTest::newRow("questions") << true;
        QTest::newRow("shortcuts") << false;
    }
    // Dividers stand only between rows, so n rows make 2n - 1 items, with the dividers at the odd
    // places. The 10 questions give 19 items: rows at 0, 2 and so on up to 18, dividers at 1 to
    // 17.
    void noDividerAboveTheFirstRow()
    {
        QFETCH(bool, faq);
        HelpCenterView view({}, {});
        QWidget *card = faq ? view.faqCard() : view.shortcutCard();
        const int rows = int(faq ? HelpCenterView::faq().size() : HelpCenterView::shortcuts().size());
        QLayout *layout = card->layout();
        QCOMPARE(layout->count(), 2 * rows - 1);
        for (int i = 0; i < layout->count(); ++i)
            QCOMPARE(qobject_cast<SheetDivider *>(layout->itemAt(i)->widget()) != nullptr, i % 2 == 1);
    }

    // The view and the sheet have close callbacks of their own that raise the same count. Escape
    // on the view must add one, not two, so the key may not be handled by both.
    void escapeClosesLikeTheButton()
    {
        int closes = 0;
        auto *view = new HelpCenterView({}, [&closes] { ++closes; });
        // A window of the program's own size, which leaves the sheet its whole size.
        QWidget window;
        window.resize(1320, 840);
        window.show();
        // Declared after the window, its parent, so that it is destroyed first; the window would
        // otherwise delete an object on the stack.
        SheetDialog sheet(view, [] { return themeWindowBackground(); }, [&closes] { ++closes; }, &window);
        sheet.show();
        QCOMPARE(sheet.size(), HelpCenterView::kSize);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(closes, 2);
        QTest::mouseClick(view->header()->closeButton(), Qt::LeftButton);
        QCOMPARE(closes, 3);
        QCOMPARE(view->header()->closeButton()->label(), u"Close"_s);
    }

    void copyingTheAddress()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        auto *rich = new QMimeData;
        rich->setHtml(u"<b>old</b>"_s);
        rich->setText(u"old"_s);
        // The clipboard starts with HTML beside plain text and takes ownership of the data. The
        // later check on the formats then shows that copying replaces everything and leaves no old
        // HTML behind.
        clipboard->setMimeData(rich);
        HelpCenterView view({}, {});
        view.show();
        QCOMPARE(view.copyButton()->text(), u"Copy"_s);
        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        // A second click while the label says "Copied" must do no harm. The manual clock stands
        // still between the two, so the label's time runs from the same moment for both.
        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard->mimeData()->formats(), QStringList{u"text/plain"_s});
        QCOMPARE(clipboard->text(), supportEmailAddress());
        QCOMPARE(view.copyButton()->text(), u"Copied"_s);
        m_clock->advance(HelpCenterView::kCopiedDuration - Milliseconds(1));
        QCOMPARE(view.copyButton()->text(), u"Copied"_s);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(view.copyButton()->text(), u"Copy"_s);
        QVERIFY(!view.copied());
    }

    void headingsAreUpperCase_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("en") << false << QStringList{u"CONTACT US"_s, u"FAQ"_s, u"KEYBOARD SHORTCUTS"_s};
        QTest::newRow("zh") << true << QStringList{u"联系我们"_s, u"常见问题"_s, u"键盘快捷键"_s};
    }
    // The text itself has to be in capitals, not just drawn so, since the plain text is compared.
    // The language is set before the view is built; Chinese has no capitals, so its headings stay
    // as they are.
    void headingsAreUpperCase()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, headings);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        HelpCenterView view({}, {});
        QStringList shown;
        for (const SheetText *heading : view.headings())
            shown.append(heading->plainText());
        QCOMPARE(shown, headings);
    }

    // Compares the keys as a whole list, so a change of order fails as well as a missing or added
    // row.
    void shortcutsAreTheMenusKeys()
    {
        QStringList keys;
        for (const HelpCenterView::Shortcut &row : HelpCenterView::shortcuts())
            keys.append(row.keys);
        QCOMPARE(keys, (QStringList{u"Ctrl+R"_s, u"Ctrl+U"_s, u"Ctrl+Shift+N"_s, u"Ctrl+1"_s, u"Ctrl+,"_s,
                                    u"Ctrl+[ / Ctrl+]"_s, u"Ctrl+Z"_s}));
        QCOMPARE(HelpCenterView::shortcuts().last().action, u"Undo the last delete or move"_s);
    }

    // The answer about signing out points at this computer's recordings folder, in both languages, and at no
    // phone.
    void answersSpeakOfThisComputer()
    {
        // Worked out once, before the language changes, as the path must be the same in both
        // languages.
        const QString folder = appSupportFolder() + u"/Recordings"_s;
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::zhHans}) {
            AppLanguage::applyLive(language);
            // Asked for again after each change of language, because the texts are made in the
            // language in force at the time of the call.
            const QList<HelpCenterView::QA> faq = HelpCenterView::faq();
            QCOMPARE(faq.size(), 10);
            QVERIFY(faq.at(5).a.endsWith(folder));
            for (const HelpCenterView::QA &entry : faq)
                QVERIFY2(!entry.a.contains(u"iPhone"_s) && !entry.a.contains(u"Mac"_s), qPrintable(entry.a));
        }
        // The loop ends in Chinese, so English has to be set again before an English answer is
        // compared.
        AppLanguage::applyLive(AppLanguage::en);
        QVERIFY(HelpCenterView::faq().at(7).a.startsWith(u"Check your spam folder first."_s));
    }

    void feedbackFromTheAccountArea()
    {
        help_center_test::AccountAreaHost host;
        host.show();
        host.setShowHelp(true);
        HelpCenterView *view = host.helpView();
        QVERIFY(view);
        // Opens a question so that the second presentation, at the end, can show that nothing of
        // the first one is kept.
        QTest::mouseClick(view->questionButton(2), Qt::LeftButton);
        QVERIFY(view->isOpen(2));
        // The view goes away with its sheet from here on, so the test must not use this pointer
        // again.
        QTest::mouseClick(view->feedbackButton(), Qt::LeftButton);
        QVERIFY(!host.showHelp);
        QTRY_VERIFY(!host.help);
        // Waiting for the sheet runs the event loop but does not move the manual clock, so the
        // feedback page cannot be due yet.
        QVERIFY(!host.sheetPage);
        m_clock->advance(help_center_test::AccountAreaHost::kHandOver - Milliseconds(1));
        QVERIFY(!host.sheetPage);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(host.sheetPage, std::optional(help_center_test::Page::feedback));

        // A new presentation starts with every question closed and the copy label at rest.
        host.setShowHelp(true);
        for (int i = 0; i < HelpCenterView::faq().size(); ++i)
            QVERIFY(!host.helpView()->isOpen(i) && !host.helpView()->answerLabel(i)->isVisible());
        QCOMPARE(host.helpView()->copyButton()->text(), u"Copy"_s);
    }

    // Eight rows, from two themes in two looks and two languages. Each saves two pictures: the top
    // of the view and, ending in "-end", the part with the shortcuts.
    void pictures_data() { settings_test::addLookLanguageRows({u"PelkoBlue"_s, u"Dusk"_s}); }
    void pictures()
    {
        QFETCH(QString, variant);
        const QString &theme = variant;
        kit_test::RowLook rowLook;
        ThemeStore::shared().choose(ColorTheme::theme(theme), false);
        HelpCenterView view({}, [] {});
        view.show();
        // Opens the second question so that the pictures show an answer as well. The animation is
        // stepped to its end before the first one is saved.
        view.toggle(1);
        test::stepAnimations(&view, 1000);
        QCoreApplication::processEvents();
        test::saveWidgetPng(&view, u"help-center-"_s + theme + u'-' + rowLook.suffix());
        // Scrolled down to the shortcuts, for a look at the rest.
        view.scrollArea()->ensureWidgetVisible(view.shortcutCard());
        test::saveWidgetPng(&view, u"help-center-"_s + theme + u'-' + rowLook.suffix() + u"-end"_s);
    }
};

PELKO_TEST(HelpCenterTest)

} // namespace pelko

#include "tst_help_center.moc"
