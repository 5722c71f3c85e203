// A keyboard user in the main window, every key sent to whatever has the focus and the focus read after each:
// a recording's summary editor, where Tab writes and indents, is left forward with Ctrl+Tab and Escape, comes after
// the page's tabs and Export, and Ctrl+Z takes back every tab it wrote; a review set's flashcard is a named Tab stop
// that Space and Return turn, and the digits rate only a card whose answer shows while the cards have the focus;
// the menu bar opens by its access keys in either language, and Edit's standard commands act on the focused field.
#include "app/account_library.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"
#include "ui/review/review_ui.h"
#include "ui/study/flip_card.h"
#include "ui/study/review_cards_mode.h"
#include "ui/live/live_segmented.h"
#include "ui/study/review_set_body.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_keyboard_editing_in_window_detail {

constexpr auto kOverview = u"Water crosses a membrane by osmosis.";

// A class name and accessible name of the focused widget, for messages.
QString describe(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    QString name = widget->accessibleName();
    if (name.isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            name = button->text();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// One key to the focused widget, as the keyboard sends it; the widget that has the focus afterwards.
QWidget *press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return nullptr;
    QTest::keyClick(focused, key, modifiers);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// The main window, open at 1240×800, on screen and active.
MainWindow *openWindow(PelkoApp &app)
{
    MainWindow *window = app.openMainWindow();
    window->resize(1240, 800);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// A summarised recording's page, open on its Summary tab; its editor once it shows, or none.
DocTextView *openSummary(PelkoApp &app, MainWindow *window)
{
    auto made = std::make_unique<MeetingProject>(u"Cell biology lecture"_s, SourceKind::subtitle);
    made->setIsAutoTitle(false);
    made->setStatusRaw(u"completed"_s);
    made->setProgress(1.0);
    MeetingSummary summary;
    summary.overview = QString::fromUtf16(kOverview);
    made->setSummary(summary);
    MeetingProject *project = app.library().store().insert(std::move(made));
    if (!app.library().store().save())
        return nullptr;
    app.router().navigate(Route::detail(project->id()));
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    DocTextView *view = nullptr;
    [&] { QTRY_VERIFY((view = root->page() ? root->page()->findChild<DocTextView *>() : nullptr) && view->isVisible()); }();
    return view;
}

// A set of three cards stored and its page presented in the window; its Cards mode once it shows, or none.
ReviewCardsMode *presentCards(PelkoApp &app, MainWindow *window)
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = u"Membranes"_s;
    set.kind = u"custom"_s;
    set.cards = {ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, u"Basics"_s, std::nullopt, std::nullopt, {}},
                 ReviewCard{u"c2"_s, u"Osmosis"_s, u"Water moving through a membrane"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}},
                 ReviewCard{u"c3"_s, u"Diffusion"_s, u"Spreading from high to low"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}}};
    app.review().upsertSet(set);
    app.reviewUI().present(set.id, false);
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    ReviewCardsMode *mode = nullptr;
    [&] {
        QTRY_VERIFY(root->page() && (mode = root->page()->findChild<ReviewCardsMode *>()) && mode->isVisible()
                    && mode->card());
    }();
    return mode;
}

} // namespace pelko::tst_keyboard_editing_in_window_detail

class KeyboardEditingInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        QVERIFY(pelko::KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                           pelko::KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        pelko::AppLanguage::resetForTesting();
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // Tab writes into the summary, so the keyboard needs other ways on; going forward from the page's top meets
    // the tabs and Export before the editor, never a control outside the page.
    void summaryEditorIsLeftForwardAndUndoesEveryTab()
    {
        using namespace pelko;
        namespace d = tst_keyboard_editing_in_window_detail;
        PelkoApp app;
        MainWindow *window = d::openWindow(app);
        QVERIFY(window);
        DocTextView *editor = d::openSummary(app, window);
        QVERIFY(editor);
        auto *page = window->findChild<ProjectDetailView *>();
        QVERIFY(page && page->tabBar());

        // From the Summary tab, Tab by Tab to the editor.
        DetailTabButton *summaryTab = page->tabBar()->button(int(ProjectDetailView::Tab::summary));
        QVERIFY(summaryTab && summaryTab->isVisible());
        summaryTab->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), summaryTab);
        QStringList met;
        for (int presses = 0; presses < 30 && QApplication::focusWidget() != editor; ++presses) {
            QWidget *focused = d::press(Qt::Key_Tab);
            met.append(d::describe(focused));
            QVERIFY2(focused && page->isAncestorOf(focused),
                     qPrintable(u"Tab left the page before the editor: "_s + met.join(u" > "_s)));
        }
        QCOMPARE(QApplication::focusWidget(), editor);
        for (const QString &control : {u"\"Transcript\""_s, u"\"Glossary\""_s, u"\"Review\""_s, u"\"Export\""_s})
            QVERIFY2(met.filter(control).size() == 1, qPrintable(control + u" on the way: "_s + met.join(u" > "_s)));

        // Tab at the start of a paragraph of text writes a tab there, and the focus stays.
        const QString original = editor->document()->toPlainText();
        const int sentence = int(original.indexOf(QString::fromUtf16(d::kOverview)));
        QVERIFY(sentence > 0);
        QTextCursor caret(editor->document());
        caret.setPosition(sentence);
        editor->setTextCursor(caret);
        for (int tab = 0; tab < 3; ++tab)
            QCOMPARE(d::press(Qt::Key_Tab), editor);
        QVERIFY2(editor->document()->toPlainText().contains(u"\t\t\t"_s + QString::fromUtf16(d::kOverview)),
                 qPrintable(editor->document()->toPlainText()));
        // Ctrl+Z takes every one of them back.
        for (int undo = 0; undo < 3 && editor->document()->toPlainText() != original; ++undo)
            QCOMPARE(d::press(Qt::Key_Z, Qt::ControlModifier), editor);
        QCOMPARE(editor->document()->toPlainText(), original);

        // Ctrl+Tab and Escape go on to the control after the editor; Shift+Tab comes back from there; Ctrl+Shift+Tab
        // goes back to the page's header.
        QWidget *after = d::press(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY2(after && after != editor, qPrintable(d::describe(after)));
        QCOMPARE(d::press(Qt::Key_Backtab, Qt::ShiftModifier), editor);
        QCOMPARE(d::press(Qt::Key_Escape), after);
        QCOMPARE(d::press(Qt::Key_Backtab, Qt::ShiftModifier), editor);
        QWidget *before = d::press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(before && before != editor && page->isAncestorOf(before), qPrintable(d::describe(before)));
        QCOMPARE(editor->document()->toPlainText(), original);

        // The editor's own menu, on a selection, takes back and redoes a step as Ctrl+Z and Ctrl+Shift+Z do.
        editor->setFocus(Qt::TabFocusReason);
        editor->setTextCursor(caret);
        QCOMPARE(d::press(Qt::Key_Tab), editor);
        QTextCursor word(editor->document());
        word.setPosition(sentence + 1);
        word.setPosition(sentence + 6, QTextCursor::KeepAnchor);
        editor->setTextCursor(word);
        const auto item = [](QMenu *menu, const QString &text) -> QAction * {
            for (QAction *action : menu->actions())
                if (action->text() == text)
                    return action;
            return nullptr;
        };
        QMenu *menu = editor->contextMenu(QPointF(editor->cursorRect(word).center()));
        QAction *undo = item(menu, u"Undo"_s);
        QAction *redo = item(menu, u"Redo"_s);
        QVERIFY(undo && redo);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        undo->trigger();
        delete menu;
        QCOMPARE(editor->document()->toPlainText(), original);
        menu = editor->contextMenu(QPointF(editor->cursorRect(editor->textCursor()).center()));
        redo = item(menu, u"Redo"_s);
        QVERIFY(redo && redo->isEnabled());
        redo->trigger();
        delete menu;
        QVERIFY(editor->document()->toPlainText().contains(u"\t"_s + QString::fromUtf16(d::kOverview)));
        window->close();
    }

    // The card is the review's one control for turning; the digits rate the card the user has seen, and only while
    // the user is in the cards.
    void flashcardTurnsAndRatesByKeys()
    {
        using namespace pelko;
        namespace d = tst_keyboard_editing_in_window_detail;
        AppLanguage::applyLive(AppLanguage::en);
        PelkoApp app;
        MainWindow *window = d::openWindow(app);
        QVERIFY(window);
        ReviewCardsMode *mode = d::presentCards(app, window);
        QVERIFY(mode);
        auto *body = window->findChild<ReviewSetBody *>();
        QVERIFY(body && body->tabs());

        // From the set's mode tabs, Tab reaches the card: one named control that says what it does.
        body->tabs()->setFocus(Qt::TabFocusReason);
        FlipCard *card = nullptr;
        QStringList met;
        for (int presses = 0; presses < 15 && !card; ++presses) {
            QWidget *focused = d::press(Qt::Key_Tab);
            met.append(d::describe(focused));
            card = qobject_cast<FlipCard *>(focused);
        }
        QVERIFY2(card, qPrintable(u"Tab went "_s + met.join(u" > "_s)));
        QCOMPARE(card, mode->card());
        QCOMPARE(card->accessibleName(), u"Question, Basics, Cell"_s);
        QCOMPARE(card->accessibleDescription(), u"Tap to flip"_s);

        // No rating for a card whose answer was never shown.
        QWidget *focused = d::press(Qt::Key_3);
        QCOMPARE(mode->index(), 0);
        QVERIFY(mode->rated().isEmpty());
        QCOMPARE(focused, card);

        // Space, Return and Enter turn it, and the focus stays on it.
        QCOMPARE(d::press(Qt::Key_Space), card);
        QVERIFY(mode->isFlipped());
        QCOMPARE(card->accessibleName(), u"Answer, Basics, The unit of life"_s);
        QCOMPARE(d::press(Qt::Key_Return), card);
        QVERIFY(!mode->isFlipped());
        QCOMPARE(d::press(Qt::Key_Enter, Qt::KeypadModifier), card);
        QVERIFY(mode->isFlipped());

        // With the answer shown, 3 rates it Got It; the next card comes with the focus.
        QWidget *next = d::press(Qt::Key_3);
        QCOMPARE(mode->rated().value(0).rating, ReviewRating(ReviewRating::good));
        QCOMPARE(mode->index(), 1);
        QVERIFY(mode->card() && mode->card() != card);
        QCOMPARE(next, mode->card());
        QCOMPARE(mode->card()->accessibleName(), u"Question, Osmosis"_s);
        focused = d::press(Qt::Key_1);
        QCOMPARE(mode->index(), 1);
        QCOMPARE(mode->rated().size(), 1);
        QCOMPARE(focused, next);

        // Its answer shown, but the user elsewhere in the window: a digit is that control's own.
        QCOMPARE(d::press(Qt::Key_Space), next);
        QVERIFY(mode->isFlipped());
        QAbstractButton *newFolder = nullptr;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && !body->isAncestorOf(button) && button->accessibleName() == u"New Folder"_s)
                newFolder = button;
        QVERIFY(newFolder);
        newFolder->setFocus(Qt::TabFocusReason);
        focused = d::press(Qt::Key_1);
        d::press(Qt::Key_Right);
        QCOMPARE(mode->index(), 1);
        QCOMPARE(mode->rated().size(), 1);
        QCOMPARE(focused, newFolder);
        window->close();
    }

    // A screen reader meets the flashcard as a button named by the face that is up; its press turns the card as a
    // click does, and the name follows the face.
    void flashcardIsAButtonThatTurns()
    {
        using namespace pelko;
        namespace d = tst_keyboard_editing_in_window_detail;
        AppLanguage::applyLive(AppLanguage::en);
        PelkoApp app;
        MainWindow *window = d::openWindow(app);
        QVERIFY(window);
        ReviewCardsMode *mode = d::presentCards(app, window);
        QVERIFY(mode && mode->card());
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(mode->card());
        QVERIFY(card && card->actionInterface());
        QCOMPARE(card->role(), QAccessible::Button);
        QCOMPARE(card->text(QAccessible::Name), u"Question, Basics, Cell"_s);
        const QString press = QAccessibleActionInterface::pressAction();
        QVERIFY2(card->actionInterface()->actionNames().contains(press),
                 qPrintable(card->actionInterface()->actionNames().join(u", "_s)));
        QVERIFY(!mode->isFlipped());
        card->actionInterface()->doAction(press);
        QTRY_VERIFY(mode->isFlipped());
        QCOMPARE(card->text(QAccessible::Name), u"Answer, Basics, The unit of life"_s);
        card->actionInterface()->doAction(press);
        QTRY_VERIFY(!mode->isFlipped());
        window->close();
    }

    void menusByAccessKeys_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("edit");
        QTest::newRow("en") << false << u"&File"_s << u"&Edit"_s;
        QTest::newRow("zh-Hans") << true << u"文件(&F)"_s << u"编辑(&E)"_s;
    }
    // Alt and a title's letter open its menu; Edit's commands, chosen by their letters, act on the field the user
    // was typing in, and the focus is back there after each.
    void menusByAccessKeys()
    {
        using namespace pelko;
        namespace d = tst_keyboard_editing_in_window_detail;
        QFETCH(bool, chinese);
        QFETCH(QString, file);
        QFETCH(QString, edit);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        PelkoApp app;
        MainWindow *window = d::openWindow(app);
        QVERIFY(window);
        auto *fileMenu = window->menuBar()->findChild<QMenu *>(u"fileMenu"_s);
        auto *editMenu = window->menuBar()->findChild<QMenu *>(u"editMenu"_s);
        QVERIFY(fileMenu && editMenu);
        QCOMPARE(fileMenu->title(), file);
        QCOMPARE(editMenu->title(), edit);

        QLineEdit *field = nullptr;
        QTRY_VERIFY(!(field = [window]() -> QLineEdit * {
                         for (QLineEdit *line : window->findChildren<QLineEdit *>())
                             if (line->isVisible() && line->isEnabled() && !line->isReadOnly())
                                 return line;
                         return nullptr;
                     }()) == false);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), u"osmosis"_s);
        QCOMPARE(field->text(), u"osmosis"_s);

        // Alt+F opens File; Escape closes it, and Escape again leaves the bar for the field.
        d::press(Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), fileMenu);
        QTest::keyClick(fileMenu, Qt::Key_Escape);
        QTRY_VERIFY(!fileMenu->isVisible());
        if (QApplication::focusWidget() == window->menuBar())
            d::press(Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), field);

        // Edit, by its letters: Select All, Undo, Redo, Paste.
        const auto choose = [&](Qt::Key letter) {
            d::press(Qt::Key_E, Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), editMenu);
            QTest::keyClick(editMenu, letter);
            QTRY_VERIFY(!editMenu->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), field);
        };
        choose(Qt::Key_A);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(field->selectedText(), u"osmosis"_s);
        choose(Qt::Key_U);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(field->text(), QString());
        choose(Qt::Key_R);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(field->text(), u"osmosis"_s);
        QGuiApplication::clipboard()->setText(u" membrane"_s);
        field->end(false);
        choose(Qt::Key_P);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(field->text(), u"osmosis membrane"_s);

        // What the field has nothing for is not offered.
        field->deselect();
        d::press(Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), editMenu);
        QStringList enabled;
        for (QAction *action : editMenu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled.append(action->text());
        QTest::keyClick(editMenu, Qt::Key_Escape);
        const QStringList wanted = chinese ? QStringList{u"撤销(&U)"_s, u"粘贴(&P)"_s, u"全选(&A)"_s, u"设置…"_s}
                                           : QStringList{u"&Undo"_s, u"&Paste"_s, u"Select &All"_s, u"Settings…"_s};
        QCOMPARE(enabled, wanted);
        window->close();
    }
};

PELKO_TEST(KeyboardEditingInWindowTest)
#include "tst_keyboard_editing_in_window.moc"
