/*
 * Tests the privacy policy and the terms of use, both as plain document data and as shown widgets:
 * section order, numbering, language, appendix, closing, copying, wording and pictures.
 * Data-driven slots take their rows from the slot of the same name ending in _data, and make()
 * turns a row's flag into one document or the other. Content checks read the static document()
 * functions, while the rest reach the widgets through the host's view(). Settings, language and
 * theme are shared by the whole process, so init() sets the first two before a test and cleanup()
 * puts language and theme back after it.
 */
#include "core/bilingual_text.h"
#include "core/maker_contact.h"
#include "core/settings.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/settings/settings_looks.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/legal_document_view.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/sheet_parts.h"
#include "ui/settings/terms_of_use_view.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace legal_documents_test {

// A document as an opener makes it: the privacy policy or the terms, with or without a close action.
std::unique_ptr<LegalDocumentHost> make(bool privacy, std::function<void()> onClose)
{
    // An empty onClose stands for "no close action" and is passed on as it is; closeAndEscape()
    // expects a header without a close button in that case.
    if (privacy)
        return std::make_unique<PrivacyPolicyView>(std::move(onClose));
    return std::make_unique<TermsOfUseView>(std::move(onClose));
}

// Every text a document shows in the current language, the appendix included.
QStringList builtStrings(const LegalDocument &document)
{
    // The date goes in as its finished line, not as the bare value, so the wording around it is
    // checked in the current language too.
    QStringList strings{document.title, document.intro, LegalDocumentView::effectiveLine(document.effective)};
    for (const LegalSection &section : document.sections)
        strings << section.title << section.paragraphs;
    // The appendix is optional: the privacy policy has one and the terms don't, so it must be
    // tested before it is read.
    if (document.appendix) {
        strings << document.appendix->title << document.appendix->note;
        for (const LegalAppendix::Row &row : document.appendix->rows)
            strings << row.name << row.detail;
    }
    return strings;
}

} // namespace legal_documents_test

class LegalDocumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test gets its own standard Settings object. English is then applied because the
        // expected texts are English unless a test switches the language itself.
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        // Qt Test runs this after a failed test too, so a check that returns early can't leave
        // Chinese texts or the theme chosen in pictures() to the tests that follow.
        AppLanguage::resetForTesting();
        ThemeStore::shared().resetToDefault();
    }

    void sectionsAndTitlesInOrder_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("privacy") << true
                                 << QStringList{u"Information We Collect"_s,
                                                u"Audio Recordings"_s,
                                                u"How We Use Information"_s,
                                                u"Service Providers"_s,
                                                u"Legal Basis and Your Consent"_s,
                                                u"International Transfers"_s,
                                                u"We Do Not Sell Personal Information"_s,
                                                u"Storage, Retention and Deletion"_s,
                                                u"Security"_s,
                                                u"Your Rights"_s,
                                                u"Children"_s,
                                                u"Changes to This Policy"_s};
        QTest::newRow("terms") << false
                               << QStringList{u"The Service"_s,
                                              u"Your Account"_s,
                                              u"Consent to Record"_s,
                                              u"Acceptable Use"_s,
                                              u"Your Content"_s,
                                              u"AI-Generated Content"_s,
                                              u"Suspension and Termination"_s,
                                              u"Disclaimers and Limitation of Liability"_s,
                                              u"Operator and Governing Law"_s,
                                              u"Changes to These Terms"_s};
    }
    void sectionsAndTitlesInOrder()
    {
        QFETCH(bool, privacy);
        QFETCH(QStringList, titles);
        const LegalDocument document = privacy ? PrivacyPolicyView::document() : TermsOfUseView::document();
        QStringList shown;
        for (const LegalSection &section : document.sections) {
            shown.append(section.title);
            // A section without paragraphs would show a numbered heading with nothing under it.
            QVERIFY(!section.paragraphs.isEmpty());
        }
        // Comparing the whole list catches a missing, added or swapped section at once. The titles
        // are the English ones, as init() leaves the language.
        QCOMPARE(shown, titles);
        QCOMPARE(document.effective, u"2026-11-29"_s);
        // The flag that picks the document is also the expected answer here: true for the policy,
        // which has an appendix, false for the terms.
        QCOMPARE(document.appendix.has_value(), privacy);
    }

    void numbering()
    {
        PrivacyPolicyView policy({});
        LegalDocumentView *view = policy.view();
        // Indices count from 0 and shown numbers from 1, so section 2 reads "3." and its paragraph
        // 0 reads "3.1".
        QVERIFY(view->sectionHeading(2)->plainText().startsWith(u"3. "_s));
        QCOMPARE(view->sectionHeading(2)->plainText(), u"3. How We Use Information"_s);
        QCOMPARE(view->paragraphNumberLabel(2, 0)->plainText(), u"3.1"_s);
        // Every section starts again at 1; the numbers are nowhere in the texts themselves.
        for (int s = 0; s < view->document().sections.size(); ++s) {
            const LegalSection &section = view->document().sections.at(s);
            QCOMPARE(view->sectionHeading(s)->plainText(), u"%1. %2"_s.arg(s + 1).arg(section.title));
            for (int p = 0; p < section.paragraphs.size(); ++p) {
                QCOMPARE(view->paragraphNumberLabel(s, p)->plainText(), u"%1.%2"_s.arg(s + 1).arg(p + 1));
                // A paragraph must not begin with its section's number. With s = 2, a text
                // starting with "3" fails, even if the digit belongs to the sentence, as in "30
                // days".
                QVERIFY(!section.paragraphs.at(p).startsWith(QString::number(s + 1)));
                // The minimum holds for short numbers such as 1.1 as well, so a layout can't
                // shrink the label to the width of its digits.
                QVERIFY(view->paragraphNumberLabel(s, p)->minimumWidth() >= 30);
            }
        }
        // A paragraph index past the section's end is answered with null, so a caller has to check
        // the result before using it.
        QVERIFY(!view->paragraphNumberLabel(2, 99));
    }

    void dateLineFollowsTheLanguage()
    {
        TermsOfUseView terms({});
        terms.show();
        QCOMPARE(terms.view()->dateLine()->plainText(), u"Effective date: 2026-11-29"_s);
        QCOMPARE(terms.view()->sectionHeading(0)->plainText(), u"1. The Service"_s);
        // The language changes while the document is hidden, and the same object is then shown
        // again. This covers a reopened document, not a switch made while it is on screen.
        terms.hide();
        AppLanguage::applyLive(AppLanguage::zhHans);
        terms.show();
        QCOMPARE(terms.view()->dateLine()->plainText(), u"生效日期：2026-11-29"_s);
        QCOMPARE(terms.view()->sectionHeading(0)->plainText(), u"1. 服务内容"_s);
    }

    void appendixIsClosedAtEveryOpening_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::newRow("privacy") << true;
        QTest::newRow("terms") << false;
    }
    void appendixIsClosedAtEveryOpening()
    {
        QFETCH(bool, privacy);
        auto document = legal_documents_test::make(privacy, [] {});
        document->show();
        // Without an appendix both accessors return null and there is nothing to open, so the
        // terms row ends here.
        if (!privacy) {
            QVERIFY(!document->view()->appendixToggle());
            QVERIFY(!document->view()->appendixBody());
            return;
        }
        QAbstractButton *toggle = document->view()->appendixToggle();
        QVERIFY(toggle);
        // isVisible() is also false when a parent is hidden, so the document has to be shown first
        // for this to say anything about the appendix itself.
        QVERIFY(!document->view()->appendixBody()->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Moves the opening animation on, then lets the event loop deliver posted layout work.
        // Without both, the height checked below could still be that of a half-open appendix.
        test::stepAnimations(document->view(), 1000);
        QCoreApplication::processEvents();
        QVERIFY(document->view()->isAppendixOpen());
        QVERIFY(document->view()->appendixBody()->isVisible());
        QVERIFY(document->view()->appendixBody()->height() > 100);
        // Hiding and showing the same object counts as a new opening, so the state left by the
        // click must not survive it.
        document->hide();
        document->show();
        QVERIFY(!document->view()->isAppendixOpen());
        QVERIFY(!document->view()->appendixBody()->isVisible());
    }

    void closeAndEscape_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<bool>("withClose");
        QTest::newRow("privacy with close") << true << true;
        QTest::newRow("privacy without close") << true << false;
        QTest::newRow("terms with close") << false << true;
        QTest::newRow("terms without close") << false << false;
    }
    void closeAndEscape()
    {
        QFETCH(bool, privacy);
        QFETCH(bool, withClose);
        // Counts the calls of the close action, whichever route they take. The lambda holds it by
        // reference, so it is declared before the document and the sheet that keep copies of that
        // lambda.
        int closes = 0;
        std::function<void()> onClose;
        if (withClose)
            onClose = [&closes] { ++closes; };
        // A window of the program's own size, which leaves the sheet its whole size.
        QWidget window;
        window.resize(1320, 840);
        window.show();
        auto document = legal_documents_test::make(privacy, onClose);
        // Kept because release() on the next line leaves the unique_ptr null, and the checks below
        // still need the document.
        LegalDocumentHost *host = document.get();
        // The sheet lives on the stack but has window as its parent. It is declared after window,
        // so it is destroyed first and window doesn't try to delete it.
        SheetDialog sheet(document.release(), [] { return themeWindowBackground(); }, onClose, &window);
        sheet.show();
        QCOMPARE(sheet.size(), LegalDocumentView::kSize);
        QCOMPARE(host->view()->header()->closeButton() != nullptr, withClose);
        // The key goes to the inner view, not to the sheet. Both the document and the sheet were
        // given onClose, yet one press must call it exactly once; if both reacted, the count would
        // be 2.
        QTest::keyClick(host->view(), Qt::Key_Escape);
        QCOMPARE(closes, withClose ? 1 : 0);
        // Escape doesn't hide the sheet by itself. Taking it down is left to the close action,
        // which here does no more than count.
        QVERIFY(sheet.isVisible());
        if (withClose) {
            QTest::mouseClick(host->view()->header()->closeButton(), Qt::LeftButton);
            // The count runs on from the key press: Escape made it 1 and the button makes it 2.
            QCOMPARE(closes, 2);
        }
    }

    void everyTextCanBeCopied()
    {
        PrivacyPolicyView policy({});
        policy.show();
        const QList<SheetText *> texts = policy.view()->texts();
        // The lower bound keeps the loop below from passing on an empty or nearly empty list.
        QVERIFY(texts.size() > 40);
        for (SheetText *text : texts)
            QVERIFY2(text->textInteractionFlags() & Qt::TextSelectableByMouse, qPrintable(text->plainText()));
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Cleared first, so text left by an earlier copy can't satisfy the comparison below.
        clipboard->clear();
        // The lookup goes by object name, so the name set on the widget and the one used here have
        // to change together.
        SheetText *address = policy.view()->findChild<SheetText *>(u"supportAddress"_s);
        QCOMPARE(address->plainText(), supportEmailAddress());
        address->setFocus();
        // The first 7 characters are "support", the start of the address, so a partial selection
        // must copy just that part.
        address->setSelection(0, 7);
        QTest::keySequence(address, QKeySequence::Copy);
        QCOMPARE(clipboard->text(), u"support"_s);
        // A paragraph drawn with extra line spacing copies its words, not markup.
        SheetText *intro = texts.at(1);
        intro->setFocus();
        intro->setSelection(0, 4);
        QTest::keySequence(intro, QKeySequence::Copy);
        QCOMPARE(clipboard->text(), u"This"_s);
    }

    void summaryPoints()
    {
        const QList<PrivacyPolicyView::SummaryPoint> points = PrivacyPolicyView::summaryPoints();
        QStringList symbols;
        for (const PrivacyPolicyView::SummaryPoint &point : points)
            symbols.append(point.symbol);
        // This fixes both the order and the number of points. A failed comparison ends the test,
        // so the at() calls below stay within the list.
        QCOMPARE(symbols, (QStringList{u"waveform"_s, u"lock.icloud"_s, u"sparkles"_s, u"paperplane"_s}));
        QCOMPARE(points.at(0).text, u"Recordings are saved only on your device. With cloud live transcription, audio "
                                    u"goes straight to the transcription service, not through Pelko’s servers."_s);
        QCOMPARE(points.at(2).text, u"AI requests go through Pelko’s server to the AI service. Pelko records usage "
                                    u"only — never the content — and doesn’t use it to train models."_s);
        // The list is fetched again after the switch, because the one in points was built while
        // English was applied.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(PrivacyPolicyView::summaryPoints().at(1).text, u"登录后，录音的文字加密同步到你的账户。"_s);
        QCOMPARE(PrivacyPolicyView::summaryPoints().at(3).text, u"反馈只在你点「发送」时上传，不关联账户。"_s);
    }

    // Neither document speaks of another platform's devices or services, in either language, and the operator's
    // values come from the deployment's constants.
    void textsAreTrueOfThisBuild()
    {
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::zhHans}) {
            // Applied before the strings are built, since builtStrings() collects them in the
            // language current at that moment.
            AppLanguage::applyLive(language);
            const QStringList strings = legal_documents_test::builtStrings(PrivacyPolicyView::document())
                                        + legal_documents_test::builtStrings(TermsOfUseView::document());
            for (const QString &text : strings) {
                QVERIFY(!text.trimmed().isEmpty());
                // The match is case-sensitive and also hits parts of words. "Mac" doesn't find
                // "macOS", which therefore has its own entry, but it does find "Machine", so a
                // sentence beginning with that word would fail here.
                for (const QString &word : {u"Mac"_s, u"macOS"_s, u"iPhone"_s, u"Apple Weather"_s, u"iCloud"_s})
                    QVERIFY2(!text.contains(word), qPrintable(word + u": "_s + text));
            }
            // Index 8 is the ninth title in the terms row above, "Operator and Governing Law".
            // Adding or removing a section before it means changing this index.
            const QString operatorSection = TermsOfUseView::sections().at(8).paragraphs.join(u'\n');
            QVERIFY(operatorSection.contains(QString::fromLatin1(kOperatorName)));
            QVERIFY(operatorSection.contains(supportEmailAddress()));
            // The operator's name and address are expected unchanged in both languages, while the
            // governing law has a constant for each.
            QVERIFY(operatorSection.contains(language == AppLanguage::en ? QString::fromUtf16(kGoverningLawEn)
                                                                         : QString::fromUtf16(kGoverningLawZh)));
        }
    }

    void pictures_data()
    {
        // These names arrive in pictures() as variant, where they pick the document and its state
        // and become part of the picture's name.
        settings_test::addLookLanguageRows({u"privacy"_s, u"privacy-appendix"_s, u"terms"_s});
    }
    void pictures()
    {
        QFETCH(QString, variant);
        const QString &document = variant;
        kit_test::RowLook rowLook;
        // A fixed theme keeps the pictures independent of the default one; cleanup() resets it.
        ThemeStore::shared().choose(ColorTheme::theme(u"Dusk"), false);
        // The prefix test sends both "privacy" and "privacy-appendix" to the policy; "terms" takes
        // the other branch.
        auto view = legal_documents_test::make(document.startsWith(u"privacy"), [] {});
        view->show();
        const QString name = u"legal-"_s + document + u'-' + rowLook.suffix();
        if (document == u"privacy-appendix") {
            view->view()->setAppendixOpen(true);
            test::stepAnimations(view->view(), 1000);
            QCoreApplication::processEvents();
            // The scroll range grows as the appendix opens, so maximum() is read after the
            // animation and the layout. Read earlier, it would stop short of the end.
            QScrollBar *bar = view->view()->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        QCoreApplication::processEvents();
        test::saveWidgetPng(view.get(), name);
        if (document == u"privacy") {
            // The end of the closed document: the appendix control over the contact block.
            QScrollBar *bar = view->view()->scrollArea()->verticalScrollBar();
            // The same view is scrolled and saved a second time, so this variant gives two
            // pictures, the second with "-end" after the look's suffix.
            bar->setValue(bar->maximum());
            test::saveWidgetPng(view.get(), name + u"-end"_s);
        }
    }
};

PELKO_TEST(LegalDocumentsTest)

} // namespace pelko

#include "tst_legal_documents.moc"
