/*
 * Checks the feedback form's own behaviour, with no server behind it: its texts and hints, tile
 * and field sizes, the draft it keeps, how it closes and the thank-you page. A Form builds the
 * account store and the view without showing them, because a stored draft is read only when the
 * view is shown. Edits go from the fields into the view's state and on into Settings, under the
 * owner's id or "guest", and the tests read both ends. Time is moved by hand, through the manual
 * clock for timed steps and through settle() for animations.
 */
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/keychain_store.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/inbox/feedback_parts.h"
#include "ui/inbox/feedback_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_view_test {

// A form as the account sheet shows it, counting the times it asked to be closed.
struct Form {
    explicit Form(bool signedIn)
    {
        if (signedIn)
            QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"U1\",\"providers\":[]},\"session_token\":\"tok-1\"}"_s,
                                        KeychainStore::Key::accountSession));
        else
            KeychainStore::remove(KeychainStore::Key::accountSession);
        // The .invalid domain is reserved and never resolves, so no real server can be reached
        // from these tests. The host name also turns up in the appeal address of the ban message.
        account = std::make_unique<AccountStore>(QUrl(u"https://api.example.invalid"_s));
        // The callback captures this, so the Form must stay where it was built. The view is left
        // hidden, so a test can look at it before its draft is restored.
        view = std::make_unique<FeedbackView>(account.get(), [this] { ++closes; });
    }
    // Separate from the constructor so that a test can store a draft or switch the language first;
    // showing is the moment the form picks up a draft.
    void show()
    {
        view->show();
        QCoreApplication::processEvents();
    }
    // Steps the animations forward instead of waiting for them, then handles the events they
    // posted. Tests call it before reading end values such as selectedAmount() or a page's scale.
    void settle()
    {
        test::stepAnimations(view.get(), 1500);
        QCoreApplication::processEvents();
    }

    // The view holds a plain pointer to the account store, so it is declared after it and
    // destroyed before it.
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<FeedbackView> view;
    int closes = 0;
};

// The raw JSON of an owner's draft, where the owner is a user id or "guest". The result is empty
// both for no entry and for an empty one, so contains() has to be used where that difference
// matters.
QString stored(const QString &owner)
{
    return QString::fromUtf8(Settings::standard().bytesValue(u"feedback.draft."_s + owner).value_or(QByteArray()));
}

} // namespace feedback_view_test

using feedback_view_test::Form;

// Each test function gets new Settings, a manual clock and English from init(), and builds its own
// Form. Tests that need another language switch it before building the Form.
class FeedbackViewTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    // The clock is also kept in a member, since tests move it by exact amounts to reach a toast's
    // end or the heart's beat.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        AppLanguage::applyLive(AppLanguage::en);
    }
    // The snackbar centre is shared by the process, so a "Draft saved" toast left by one test
    // would be found by the next. Without a toast, an empty id is passed.
    void cleanup()
    {
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                            : std::optional<QUuid>());
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AppLanguage::resetForTesting();
        ThemeStore::shared().resetToDefault();
        Clock::setShared(nullptr);
    }

    void freshForm_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("texts"); // screen, title hint, detail hint, toggle, send
        QTest::newRow("en") << false
                            << QStringList{u"General / Not sure"_s, u"At least 3 characters — 3 more"_s,
                                           u"At least 10 characters — 10 more"_s,
                                           u"Add steps to reproduce (optional)"_s, u"Send Feedback"_s};
        QTest::newRow("zh") << true
                            << QStringList{u"整体 / 不确定"_s, u"至少 3 个字，还差 3 个"_s, u"至少 10 个字，还差 10 个"_s,
                                           u"补充复现步骤（可选）"_s, u"发送反馈"_s};
    }
    // Opens with no session and no draft, so what it finds are the form's own defaults. The
    // language is applied before the Form is built, because the default screen is a text in that
    // language.
    void freshForm()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, texts);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        Form form(false);
        form.show();
        FeedbackView &view = *form.view;
        QCOMPARE(view.size(), FeedbackView::kSize);
        QCOMPARE(view.category(), FeedbackCategory::bug);
        // Compares the selection of each tile, so a second selected tile would fail as well as an
        // unselected bug tile.
        for (FeedbackCategoryTile *tile : view.tiles())
            QCOMPARE(tile->isSelected(), tile->category() == FeedbackCategory::bug);
        QCOMPARE(view.screen(), texts.at(0));
        QCOMPARE(view.screenPicker()->selection(), texts.at(0));
        QCOMPARE(view.titleHint()->plainText(), texts.at(1));
        QCOMPARE(view.detailHint()->plainText(), texts.at(2));
        // Too-short hints are there from the start but in the secondary colour; they turn red only
        // after a press on Send.
        for (FeedbackHintLine *hint : {view.titleHint(), view.detailHint()}) {
            QVERIFY(hint->isVisible());
            QCOMPARE(hint->palette().color(QPalette::WindowText), secondaryTextColor().color());
        }
        QVERIFY(view.reproductionToggle()->isVisible());
        QVERIFY(!view.reproductionBlock()->isVisible());
        // The toggle has no text accessor of its own, so its label is looked up inside its
        // content.
        QCOMPARE(view.reproductionToggle()->content()->findChild<SheetText *>()->plainText(), texts.at(3));
        QCOMPARE(view.sendLabel()->plainText(), texts.at(4));
        QVERIFY(!view.errorRow()->isVisible());
        QVERIFY(!view.sendLoader()->isVisible());
        // Signed out: nothing can be sent, and the note says why.
        QVERIFY(!view.sendButton()->isEnabled());
        QVERIFY(view.signInNote()->isVisible());
        // The minimum height belongs to the frame around the field, hence the parent widget.
        QVERIFY(view.detailEdit()->parentWidget()->height() >= FeedbackView::kDetailMinHeight);
    }

    void titleHints_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("red");
        // The lower limit is inclusive: exactly 3 characters need no hint.
        QTest::newRow("3") << u"abc"_s << QString() << false;
        // The upper limit is inclusive too; the next row, one character longer, is the first to be
        // refused.
        QTest::newRow("160") << QString(160, u'x') << QString() << false;
        // A title that is too long is red at once, without a press on Send, because typing on will
        // not mend it.
        QTest::newRow("161") << QString(161, u'x') << u"Up to 160 characters — 1 too many"_s << true;
        // Surrounding spaces do not count: the six typed characters hold "ab", so one more is
        // needed.
        QTest::newRow("padded two") << u"  ab  "_s << u"At least 3 characters — 1 more"_s << false;
        QTest::newRow("line breaks") << u"\nab\n\n"_s << u"At least 3 characters — 1 more"_s << false;
        // Thumb and skin tone are two code points and four UTF-16 units but one visible character.
        // With the "a" that makes 2, so one is lacking; the next row adds "b" and reaches 3.
        QTest::newRow("skin tone") << u"👍🏽a"_s << u"At least 3 characters — 1 more"_s << false;
        QTest::newRow("skin tone and two") << u"👍🏽ab"_s << QString() << false;
    }
    void titleHints()
    {
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(bool, red);
        Form form(false);
        form.show();
        form.view->titleEdit()->setPlainText(title);
        FeedbackHintLine *line = form.view->titleHint();
        // An empty expected hint means the line is hidden, not shown without text.
        QCOMPARE(line->isVisible(), !hint.isEmpty());
        QCOMPARE(line->plainText(), hint);
        if (!hint.isEmpty())
            QCOMPARE(line->palette().color(QPalette::WindowText),
                     (red ? dangerColor() : secondaryTextColor()).color());
    }

    void tilesAndFieldsTakeTheirSizes()
    {
        Form form(false);
        form.show();
        FeedbackView &view = *form.view;
        for (FeedbackCategoryTile *tile : view.tiles())
            QCOMPARE(tile->height(), hasLargeTile(tile->category()) ? 72 : 54);
        // One line as it is, shrunk down to 80 % before it is cut.
        FeedbackCategoryTile *tile = view.tile(FeedbackCategory::performance);
        const qreal natural = QFontMetricsF(tile->titleFont()).horizontalAdvance(tile->accessibleName());
        // 16 of the given width is not available to the title, so natural + 16 is the narrowest
        // width that shows it at full size. With 0.9 * natural + 16 the scale is 0.9; with 0.5 *
        // natural + 16 it would be 0.5 and is held at 0.8.
        QCOMPARE(tile->titleScale(natural + 16), 1.0);
        QCOMPARE(tile->titleScale(natural * 0.9 + 16), 0.9);
        QCOMPARE(tile->titleScale(natural * 0.5 + 16), 0.8);

        // The title field grows from one line to four, then scrolls.
        FeedbackTextEdit *title = view.titleEdit();
        // Measured while the field is empty, as the height that clearing it has to bring back.
        const int oneLine = title->height();
        QCOMPARE(title->shownLines(), 1);
        title->setPlainText(u"a\nb"_s);
        // Size changes reach the widget through posted layout events, so these have to be handled
        // before a height is read.
        QCoreApplication::processEvents();
        QCOMPARE(title->shownLines(), 2);
        QVERIFY(title->height() > oneLine);
        title->setPlainText(u"1\n2\n3\n4\n5\n6"_s);
        QCoreApplication::processEvents();
        // Six lines are typed and four are shown; the rest is reached by scrolling.
        QCOMPARE(title->shownLines(), 4);
        const int fourLines = title->height();
        title->setPlainText(u"1\n2\n3\n4\n5\n6\n7\n8"_s);
        QCoreApplication::processEvents();
        // Two more lines than before, yet the same height: the limit holds however long the text
        // gets.
        QCOMPARE(title->height(), fourLines);
        title->clear();
        QCoreApplication::processEvents();
        QCOMPARE(title->height(), oneLine);
    }

    // Follows the hints through a refused press: neutral before it, red after it, gone once the
    // text is long enough, and red at once if it becomes too short again.
    void shortHintsTurnRedOnceSendIsPressed()
    {
        Form form(true);
        form.show();
        FeedbackView &view = *form.view;
        // An empty form can still be pressed when signed in, since the press is what explains what
        // is lacking.
        QVERIFY(view.sendButton()->isEnabled());
        QVERIFY(!view.signInNote()->isVisible());
        QTest::keyClicks(view.titleEdit(), u"ab"_s);
        QTest::mouseClick(view.sendButton(), Qt::LeftButton);
        QCOMPARE(view.error(), u"Just add a few more words where it’s marked in red, then send."_s);
        QVERIFY(!view.sending());
        QVERIFY(view.triedSend());
        const QColor red = dangerColor().color();
        QCOMPARE(view.titleHint()->palette().color(QPalette::WindowText), red);
        // The detail was never touched; a refused press marks that field too, not just the one
        // last edited.
        QCOMPARE(view.detailHint()->palette().color(QPalette::WindowText), red);
        // The third character meets the minimum, so the hint goes without another press.
        QTest::keyClicks(view.titleEdit(), u"c"_s);
        QVERIFY(!view.titleHint()->isVisible());
        // Pressing Send once is for good: too short again is red again.
        view.titleEdit()->setPlainText(u"a"_s);
        QCOMPARE(view.titleHint()->plainText(), u"At least 3 characters — 2 more"_s);
        QCOMPARE(view.titleHint()->palette().color(QPalette::WindowText), red);
    }

    // Signed out, so the draft checked further down is the guest's. The reproduction block is
    // opened and filled first, because hiding it must lose neither the text nor the fact that it
    // was open.
    void featureChangesTheTextsAndHidesReproduction()
    {
        Form form(false);
        form.show();
        FeedbackView &view = *form.view;
        QTest::mouseClick(view.reproductionToggle(), Qt::LeftButton);
        form.settle();
        QVERIFY(view.showMore());
        QVERIFY(view.reproductionBlock()->isVisible());
        QCOMPARE(view.reproductionToggle()->content()->findChild<SheetText *>()->plainText(),
                 u"Hide reproduction details"_s);
        QTest::keyClicks(view.stepsEdit(), u"Open a recording"_s);
        // The four texts that depend on the category, gathered into one list so that a single
        // comparison covers them.
        const QStringList bugTexts{view.screenLabel()->plainText(), view.titleLabel()->plainText(),
                                   view.detailLabel()->plainText(), view.titleEdit()->placeholderText()};
        QCOMPARE(bugTexts, (QStringList{u"Where did it happen?"_s, u"What happened, in short"_s,
                                        u"Tell us a bit more (anything goes)"_s, u"e.g. Typing in Notes feels laggy"_s}));

        // A real click on the tile, so selection, texts and draft are tested along the user's path
        // and not through setCategory().
        QTest::mouseClick(view.tile(FeedbackCategory::feature), Qt::LeftButton);
        form.settle();
        QCOMPARE(view.category(), FeedbackCategory::feature);
        QVERIFY(view.tile(FeedbackCategory::feature)->isSelected());
        QVERIFY(!view.tile(FeedbackCategory::bug)->isSelected());
        // The amount runs up to 1.0 with the animation, so it can be compared only after settle().
        QCOMPARE(view.tile(FeedbackCategory::feature)->selectedAmount(), 1.0);
        const QStringList featureTexts{view.screenLabel()->plainText(), view.titleLabel()->plainText(),
                                       view.detailLabel()->plainText(), view.titleEdit()->placeholderText()};
        QCOMPARE(featureTexts,
                 (QStringList{u"Related screen (optional)"_s, u"What would you like?"_s,
                              u"How would it help you? (anything goes)"_s, u"e.g. Bookmarks while recording"_s}));
        QVERIFY(!view.reproductionToggle()->isVisible());
        QVERIFY(!view.reproductionBlock()->isVisible());
        // What was typed stays in the state and in the draft.
        QCOMPARE(view.currentDraft().steps, u"Open a recording"_s);
        // nullopt stands for the guest. The category is already "feature" here, so choosing a tile
        // writes the draft just as typing does.
        const auto draft = FeedbackDraft::load(std::nullopt);
        QVERIFY(draft);
        QCOMPARE(draft->category, u"feature"_s);
        QCOMPARE(draft->steps, u"Open a recording"_s);

        // Pressing the chosen tile keeps it chosen; back to problems, the block is open as it was left.
        QTest::mouseClick(view.tile(FeedbackCategory::feature), Qt::LeftButton);
        QVERIFY(view.tile(FeedbackCategory::feature)->isSelected());
        QTest::mouseClick(view.tile(FeedbackCategory::bug), Qt::LeftButton);
        form.settle();
        QVERIFY(view.reproductionBlock()->isVisible());
        // Equal heights show that the block has unfolded completely and did not stop partway.
        QCOMPARE(view.reproductionBlock()->height(), view.reproductionBlock()->sizeHint().height());
    }

    void closingKeepsTheDraft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("kept");
        QTest::newRow("button with text") << u"button"_s << u"Crash"_s << true;
        QTest::newRow("escape with text") << u"escape"_s << u"Crash"_s << true;
        QTest::newRow("sheet escape with text") << u"sheet"_s << u"Crash"_s << true;
        // A title of spaces and line breaks counts as blank, so closing stores nothing and shows
        // no toast.
        QTest::newRow("button blank") << u"button"_s << u" \n "_s << false;
        QTest::newRow("escape blank") << u"escape"_s << QString() << false;
    }
    // Three ways to close, the button, Escape in the field and Escape on the sheet, have to give
    // the same result. The draft written while typing is removed before closing, so one found
    // afterwards can come only from the close itself.
    void closingKeepsTheDraft()
    {
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(bool, kept);
        Form form(false);
        QWidget window;
        window.show();
        // The sheet takes over the view, so the Form lets go of it to avoid a second delete. The
        // account store stays in the Form, which is declared before the sheet and therefore
        // outlives it.
        FeedbackView *view = form.view.release();
        // Handing over the view's own close action sends the sheet's Escape down the same path as
        // the form's close button.
        SheetDialog sheet(view, [] { return themeWindowBackground(); }, view->closeAction(), &window);
        sheet.show();
        QCoreApplication::processEvents();
        view->titleEdit()->setPlainText(title);
        // Typing wrote the draft already; closing must keep it (or store nothing for a blank form).
        Settings::standard().remove(u"feedback.draft.guest"_s);
        if (how == u"button"_s)
            QTest::mouseClick(view->closeButton(), Qt::LeftButton);
        else if (how == u"escape"_s)
            QTest::keyClick(view->titleEdit(), Qt::Key_Escape);
        else
            QTest::keyClick(&sheet, Qt::Key_Escape);
        // Exactly one close, also when Escape is pressed in a field inside the sheet, where both
        // the form and the sheet could react.
        QCOMPARE(form.closes, 1);
        QCOMPARE(Settings::standard().contains(u"feedback.draft.guest"_s), kept);
        const auto &toast = SnackbarCenter::shared().current();
        QCOMPARE(toast.has_value(), kept);
        if (kept) {
            QCOMPARE(toast->message, u"Draft saved"_s);
            QVERIFY(!toast->undo);
            // The toast lasts 4000 ms: it is still there at 3999 and gone one millisecond later.
            m_clock->advance(Milliseconds(3999));
            QVERIFY(SnackbarCenter::shared().current());
            m_clock->advance(Milliseconds(1));
            QVERIFY(!SnackbarCenter::shared().current());
        }
    }

    // Reaches the sent state directly, without a request: discarding the draft and calling
    // setSent() give the state that follows an accepted report.
    void thankYouPage()
    {
        Form form(true);
        form.show();
        FeedbackView &view = *form.view;
        QTest::keyClicks(view.titleEdit(), u"It works"_s);
        // Makes sure there was a draft to discard; otherwise the later checks that none exists
        // would prove nothing.
        QVERIFY(!feedback_view_test::stored(u"U1"_s).isEmpty());
        view.discardStoredDraft();
        view.setSent();
        QVERIFY(view.thankYouPage()->isVisible());
        QVERIFY(!view.formPage()->isVisible());
        // It grows from 90 % while it fades in.
        ShapeEffect *entrance = ShapeEffect::of(view.thankYouPage());
        // Read before any animation step, so these are the starting values of the entrance.
        QCOMPARE(entrance->scale(), 0.9);
        QCOMPARE(entrance->opacity(), 0.0);
        form.settle();
        QCOMPARE(entrance->scale(), 1.0);
        QCOMPARE(entrance->opacity(), 1.0);
        // Nothing is saved again once sent, neither by edits nor by closing.
        view.titleEdit()->setPlainText(u"It works well"_s);
        QVERIFY(!Settings::standard().contains(u"feedback.draft.U1"_s));
        // Still 0 after settle(): stepping animations does not move the manual clock, so the whole
        // delay lies ahead.
        QCOMPARE(view.heartBeat(), 0);
        m_clock->advance(Milliseconds(349));
        QCOMPARE(view.heartBeat(), 0);
        // The beat comes at 350 ms, as 349 are not enough and one more is.
        m_clock->advance(Milliseconds(1));
        QCOMPARE(view.heartBeat(), 1);
        QCOMPARE(view.heartBounce()->trigger(), 1);
        m_clock->advance(Milliseconds(5000));
        // It beats once; a repeating timer would have raised the count during these five seconds.
        QCOMPARE(view.heartBeat(), 1);
        form.settle();
        QTest::mouseClick(view.doneButton(), Qt::LeftButton);
        QCOMPARE(form.closes, 1);
        // Closing a second time still reports the close, but it must neither store a draft nor
        // show a toast for a report that has gone out.
        view.closeKeepingDraft();
        QCOMPARE(form.closes, 2);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!Settings::standard().contains(u"feedback.draft.U1"_s));
    }

    // Sets the states from code, one at a time, so the row, the label and the loader can be
    // checked without a request.
    void errorsShowOnTheSendButton()
    {
        Form form(true);
        form.show();
        FeedbackView &view = *form.view;
        view.setError(view.sendErrorText(AccountError(AccountError::accountBanned)));
        QVERIFY(view.errorRow()->isVisible());
        // The appeal address is built on the account store's host, which is why the name given to
        // the store appears here.
        QVERIFY(view.errorText()->plainText().contains(u"api.example.invalid/appeal"_s));
        QCOMPARE(view.sendLabel()->plainText(), u"Try Again"_s);
        view.setSending(true);
        QVERIFY(!view.sendButton()->isEnabled());
        QVERIFY(view.sendLoader()->isVisible());
        view.setSending(false);
        view.setError(std::nullopt);
        // The label follows the error: "Try Again" while one is shown, the usual text once it is
        // cleared.
        QCOMPARE(view.sendLabel()->plainText(), u"Send Feedback"_s);
        QVERIFY(!view.errorRow()->isVisible());
    }

    void typingWritesTheOwnersDraft_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("owner");
        QTest::newRow("signed in") << true << u"U1"_s;
        QTest::newRow("signed out") << false << u"guest"_s;
    }
    void typingWritesTheOwnersDraft()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, owner);
        Form form(signedIn);
        form.show();
        // The view names a guest by nullopt, while the settings key spells it "guest".
        QCOMPARE(form.view->draftOwner(), signedIn ? std::optional<QString>(u"U1"_s) : std::nullopt);
        // One key press is enough, with no delay before the draft is written.
        QTest::keyClicks(form.view->titleEdit(), u"x"_s);
        const auto draft = FeedbackDraft::fromJson(feedback_view_test::stored(owner).toUtf8());
        QVERIFY(draft);
        QCOMPARE(draft->title, u"x"_s);
        QCOMPARE(draft->category, u"bug"_s);
        QCOMPARE(draft->screen, u"General / Not sure"_s);
        // Deleting the last character removes the entry altogether instead of storing an empty
        // draft.
        QTest::keyClick(form.view->titleEdit(), Qt::Key_Backspace);
        QVERIFY(!Settings::standard().contains(u"feedback.draft."_s + owner));
        // Spaces, a line break and another category do not count as content, so none of these
        // steps may bring the entry back.
        QTest::keyClicks(form.view->detailEdit(), u"  "_s);
        QTest::keyClick(form.view->detailEdit(), Qt::Key_Return);
        form.view->setCategory(FeedbackCategory::other);
        QVERIFY(!Settings::standard().contains(u"feedback.draft."_s + owner));
        // Signing out while the form is open does not move its draft.
        form.account->signOut();
        QVERIFY(!form.account->isSignedIn());
        // The owner is settled when the form opens. After signing out, the draft still goes under
        // the old owner: for the signed-in row it is found under U1 and not under "guest".
        QTest::keyClicks(form.view->titleEdit(), u"y"_s);
        QVERIFY(Settings::standard().contains(u"feedback.draft."_s + owner));
    }

    // The first form lives in a block of its own, so it is destroyed before the second opens and
    // Settings is all they share.
    void reopeningRestoresTheDraft()
    {
        {
            Form form(true);
            form.show();
            form.view->setCategory(FeedbackCategory::usability);
            form.view->setScreen(u"Search"_s);
            form.view->titleEdit()->setPlainText(u"Slow search"_s);
            form.view->detailEdit()->setPlainText(u"It takes a while\n"_s);
            form.view->closeKeepingDraft();
        }
        Form again(true);
        // Building the form does not restore anything yet; that happens on show().
        QVERIFY(!again.view->restored());
        again.show();
        FeedbackView &view = *again.view;
        QVERIFY(view.restored());
        QCOMPARE(view.category(), FeedbackCategory::usability);
        QVERIFY(view.tile(FeedbackCategory::usability)->isSelected());
        QCOMPARE(view.screen(), u"Search"_s);
        QCOMPARE(view.screenPicker()->selection(), u"Search"_s);
        QCOMPARE(view.titleEdit()->toPlainText(), u"Slow search"_s);
        // The final line break comes back, so a draft keeps text as typed and trimming is left to
        // the sending side.
        QCOMPARE(view.detailEdit()->toPlainText(), u"It takes a while\n"_s);
        // The reproduction block opens by itself only when the draft has something in it, and here
        // it has not.
        QVERIFY(!view.showMore());
        // A signed-out form has a draft of its own.
        Form guest(false);
        guest.show();
        QVERIFY(guest.view->titleEdit()->toPlainText().isEmpty());
    }

    void restoringChecksWhatItBringsBack_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("restores");
        QTest::addColumn<bool>("showMore");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("screen");
        const QString en = u"General / Not sure"_s;
        // One filled reproduction field is enough for the draft to count and for the block to
        // open.
        QTest::newRow("actual only")
            << uR"({"category":"bug","screen":"Bin","title":"","detail":"","steps":"","expected":"","actual":"Crashes"})"_s
            << true << true << u"bug"_s << u"Bin"_s;
        // Unknown values fall back to the defaults one by one, and the rest of the draft is kept.
        QTest::newRow("unknown category and screen")
            << uR"({"category":"praise","screen":"Nowhere","title":"t","detail":"","steps":"","expected":"","actual":""})"_s
            << true << false << u"bug"_s << en;
        // The screen is stored as its visible title, so a Chinese title matches none of the
        // English ones and the default takes its place.
        QTest::newRow("Chinese screen in English")
            << uR"({"category":"other","screen":"搜索","title":"t","detail":"","steps":"","expected":"","actual":""})"_s
            << true << false << u"other"_s << en;
        // With the key for the actual result absent the whole draft is refused: title, detail and
        // the otherwise valid category are not taken over either.
        QTest::newRow("without actual")
            << uR"({"category":"feature","screen":"Bin","title":"t","detail":"d","steps":"s","expected":"e"})"_s << false
            << false << u"bug"_s << en;
    }
    // The same JSON is stored twice, under the guest's key and under a key without an owner.
    // Opening the form has to remove the ownerless entry and leave the guest's as it is.
    void restoringChecksWhatItBringsBack()
    {
        QFETCH(QString, json);
        QFETCH(bool, restores);
        QFETCH(bool, showMore);
        QFETCH(QString, category);
        QFETCH(QString, screen);
        // Written straight to Settings and before the Form is shown, so that content which saving
        // would not produce can be tested.
        Settings::standard().setString(u"feedback.draft.guest"_s, json);
        Settings::standard().setString(u"feedback.draft"_s, json);
        Form form(false);
        form.show();
        FeedbackView &view = *form.view;
        QVERIFY(!Settings::standard().contains(u"feedback.draft"_s));
        QCOMPARE(view.showMore(), showMore);
        QCOMPARE(view.reproductionBlock()->isVisible(), showMore);
        QCOMPARE(toRaw(view.category()), category);
        QCOMPARE(view.screen(), screen);
        QCOMPARE(view.hasContent(), restores);
        // Restoring writes nothing: what was stored stays until the next change.
        QCOMPARE(Settings::standard().stringValue(u"feedback.draft.guest"_s), json);
        // The first edit replaces the stored entry. In the refused row that means the old text is
        // gone and the new draft holds just the "z".
        QTest::keyClicks(view.titleEdit(), u"z"_s);
        const auto saved = FeedbackDraft::load(std::nullopt);
        QVERIFY(saved);
        QCOMPARE(*saved, view.currentDraft());
        // Looks for the letter and not for the full title, since a row that restored "t" has that
        // text as well.
        QVERIFY(saved->title.contains(u'z'));
    }

    // Saves in Chinese and reopens in English. The screen's title is not known in the new language
    // and gives way to the default, while the user's own text comes back unchanged.
    void aChineseScreenReopensOnTheDefault()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        {
            Form form(false);
            form.show();
            form.view->setScreen(u"搜索"_s);
            // Inserted at the cursor rather than set as a whole, the way an input method delivers
            // text.
            form.view->titleEdit()->insertPlainText(u"搜不到"_s);
            form.view->closeKeepingDraft();
            QCOMPARE(SnackbarCenter::shared().current()->message, u"草稿已保存"_s);
        }
        AppLanguage::applyLive(AppLanguage::en);
        Form form(false);
        form.show();
        QCOMPARE(form.view->screen(), u"General / Not sure"_s);
        QCOMPARE(form.view->titleEdit()->toPlainText(), u"搜不到"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    // Saves one picture for each category, then takes a single signed-in form through restored,
    // error and thanks. It has no checks of its own.
    void pictures()
    {
        kit_test::RowLook look;
        // Animations are brought to their end first, so that a picture does not catch a fade or a
        // fold halfway.
        const auto save = [&look](FeedbackView &view, const QString &name) {
            test::stepAnimations(&view, 1500);
            QCoreApplication::processEvents();
            test::saveWidgetPng(&view, u"feedback-%1-%2"_s.arg(name, look.suffix()));
        };
        for (FeedbackCategory category : feedback_category::allCases) {
            Form form(false);
            form.show();
            form.view->setCategory(category);
            save(*form.view, u"form-"_s + toRaw(category));
        }
        {
            // One arg() call fills the four places together, so a percent sign in an inserted text
            // could not be taken for a place. The doubled backslash leaves a JSON line-break
            // escape in the steps.
            const QString json = u"{\"category\":\"bug\",\"screen\":\"%1\",\"title\":\"%2\",\"detail\":\"%3\","
                                 u"\"steps\":\"1. Open a recording\\n2. Type in Notes\",\"expected\":\"\","
                                 u"\"actual\":\"%4\"}"_s.arg(feedbackScreenTitles().at(4),
                                                             bilingualText(u"打字卡"_s, u"Typing lags"_s),
                                                             bilingualText(u"笔记页打字时有明显的延迟。"_s,
                                                                           u"Each key shows up late in Notes."_s),
                                                             bilingualText(u"延迟一秒"_s, u"A second late"_s));
            // Stored under U1, the user the form below is signed in as. The screen is taken from
            // the list in the row's language, so it is recognised when the draft is restored.
            Settings::standard().setString(u"feedback.draft.U1"_s, json);
            Form form(true);
            form.show();
            save(*form.view, u"restored"_s);
            form.view->setError(form.view->sendErrorText(AccountError(AccountError::rateLimited)));
            form.view->titleEdit()->setPlainText(u"ab"_s);
            // Refused because "ab" is too short, so no request is made; the press turns the hint
            // red for the picture.
            form.view->send();
            test::stepAnimations(form.view.get(), 1500);
            QCoreApplication::processEvents();
            // The form page is itself a scroll area. It is moved to its end so that the picture
            // shows the bottom of the form.
            QScrollBar *bar = static_cast<QScrollArea *>(form.view->formPage())->verticalScrollBar();
            bar->setValue(bar->maximum());
            save(*form.view, u"error"_s);
            form.view->setSent();
            // Past the heart's 350 ms, so the beat has been set off before the picture is taken.
            m_clock->advance(Milliseconds(400));
            save(*form.view, u"thanks"_s);
        }
    }
};

// Test classes declared in a .cpp need their own .moc included at the end, or the code that
// Q_OBJECT declares would not be defined.
PELKO_TEST(FeedbackViewTest)

} // namespace pelko

#include "tst_feedback_view.moc"
