/*
 * Checks the editor's context menu: the entries it offers, the selection it leaves behind, and the
 * commands its entries send to the host. Each test shows a small two-paragraph view with a
 * recording host, asks for the menu at a point, and reads or triggers its actions without popping
 * it up. The caller takes ownership of the returned menu, hence the unique_ptr around each one.
 * Titles are compared in Simplified Chinese, which init selects.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/test_doc_host.h"
#include "ui/kit/kit_looks.h"

#include <QMenu>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_context_menu_test {

// A host that also records the menu's commands.
class MenuHost : public editor_test::TestDocHost
{
public:
    // The action is only recorded, not applied, so the document stays unchanged when a test
    // triggers an entry.
    void perform(const FormatAction &action) override { performed.append(action); }
    void hideToolbar() override { ++hides; }
    void askAI() override { ++asks; }
    QList<FormatAction> performed;
    int hides = 0;
    int asks = 0;
};

// A shown view with an h1 "Alpha" and a plain "Beta", connected to its own recording host. Passing
// false turns off offersAIOriginal, as the notes test does.
struct MenuView {
    explicit MenuView(bool offersAIOriginal = true)
    {
        view.resize(600, 400);
        view.offersAIOriginal = offersAIOriginal;
        view.setHost(&host);
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h1, u"Alpha"_s),
                                                   editor_test::paragraph(DocBlock::Kind::text, u"Beta"_s)}));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Goes from block number to text position to the paragraph's range, and returns the centre of
    // the rectangle around that range.
    QPointF middleOf(int number) const
    {
        const QTextBlock block = view.document()->findBlockByNumber(number);
        return view.rectForCharacters(view.paragraphRange(qsizetype(block.position()))).center();
    }
    // Declared before the view so that it is destroyed after it; the view holds a pointer to this
    // host.
    MenuHost host;
    DocTextView view;
};

// Separators are left out, so expected lists name just the real entries, in menu order.
QStringList titlesOf(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            titles.append(action->text());
    return titles;
}

// Gives null when no title matches, and also when the matching entry has no submenu.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace doc_context_menu_test

namespace menu_test = doc_context_menu_test;

class DocContextMenuTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void rightClickOnAParagraphSelectsIt()
    {
        menu_test::MenuView shown;
        // Nothing is selected yet, so the click has to select Beta itself before the menu is built
        // for that selection.
        std::unique_ptr<QMenu> menu(shown.view.contextMenu(shown.middleOf(1)));
        QCOMPARE(shown.view.textCursor().selectedText(), u"Beta"_s);
        QCOMPARE(menu_test::titlesOf(menu.get()),
                 (QStringList{u"Ask AI…"_s, u"撤销"_s, u"重做"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"格式"_s,
                              u"段落样式"_s, u"恢复成 AI 原文"_s, u"反馈问题…"_s, u"删除"_s}));

        QMenu *styles = menu_test::submenu(menu.get(), u"段落样式"_s);
        QVERIFY(styles);
        const QStringList offered = menu_test::titlesOf(styles);
        // The count catches an extra or lost style, and the loop below names three kinds that must
        // not be offered.
        QCOMPARE(offered.size(), 11);
        for (DocBlockKind never : {DocBlockKind(DocBlockKind::h4), DocBlockKind(DocBlockKind::h5),
                                   DocBlockKind(DocBlockKind::numbered)})
            QVERIFY(!offered.contains(never.title()));
        // The paragraph's own kind is the one ticked.
        for (QAction *action : styles->actions())
            QCOMPARE(action->isChecked(), action->text() == DocBlockKind(DocBlockKind::text).title());

        for (QAction *action : styles->actions())
            if (action->text() == DocBlockKind(DocBlockKind::quote).title())
                action->trigger();
        // One trigger must reach the host as exactly one turnInto action, with the toolbar hidden
        // once.
        QCOMPARE(shown.host.performed, QList<FormatAction>{FormatAction::turnInto(DocBlockKind::quote)});
        QCOMPARE(shown.host.hides, 1);
    }

    void aSelectionUnderTheClickIsKept()
    {
        menu_test::MenuView shown;
        QTextCursor selection(shown.view.document());
        selection.setPosition(1);
        selection.setPosition(8, QTextCursor::KeepAnchor);
        shown.view.setTextCursor(selection);
        // The selection from 1 to 8 covers "lpha", the break and "Be". The click falls on the
        // single character at position 2, inside it, so the selection must not shrink or grow to
        // whole paragraphs.
        const QRectF inside = shown.view.rectForCharacters({2, 1});
        std::unique_ptr<QMenu> menu(shown.view.contextMenu(inside.center()));
        QCOMPARE(shown.view.textCursor().selectionStart(), 1);
        QCOMPARE(shown.view.textCursor().selectionEnd(), 8);
    }

    void standardMenuWithoutSelectionOrHost()
    {
        menu_test::MenuView shown;
        // The view is 400 high and its two short paragraphs end well above y = 380, so this click
        // hits no paragraph and selects nothing.
        std::unique_ptr<QMenu> below(shown.view.contextMenu(QPointF(100, 380)));
        QVERIFY(!shown.view.textCursor().hasSelection());
        QVERIFY(!menu_test::titlesOf(below.get()).contains(u"Ask AI…"_s));

        shown.view.setHost(nullptr);
        // The click is on a paragraph this time; only the absence of a host keeps the AI entry
        // out.
        std::unique_ptr<QMenu> hostless(shown.view.contextMenu(shown.middleOf(0)));
        QVERIFY(!menu_test::titlesOf(hostless.get()).contains(u"Ask AI…"_s));
    }

    void notesOfferNoRestoreOrFeedback()
    {
        menu_test::MenuView shown(false);
        std::unique_ptr<QMenu> menu(shown.view.contextMenu(shown.middleOf(0)));
        const QStringList titles = menu_test::titlesOf(menu.get());
        QVERIFY(titles.contains(u"Ask AI…"_s));
        QVERIFY(!titles.contains(u"恢复成 AI 原文"_s));
        QVERIFY(!titles.contains(u"反馈问题…"_s));
        // Relies on "Ask AI…" being the menu's first action.
        menu->actions().constFirst()->trigger();
        QCOMPARE(shown.host.asks, 1);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        menu_test::MenuView shown;
        std::unique_ptr<QMenu> menu(shown.view.contextMenu(shown.middleOf(0)));
        // The menu is not popped up, so it has to be given its size before it is drawn into a
        // picture.
        menu->adjustSize();
        test::saveWidgetPng(menu.get(), u"doc-context-menu-"_s + look.suffix());
        // The language changes with the row, so the title is looked up through appLocalized
        // instead of compared with the Chinese text.
        QMenu *styles = menu_test::submenu(menu.get(), appLocalized(u"段落样式"_s));
        styles->adjustSize();
        test::saveWidgetPng(styles, u"doc-context-menu-styles-"_s + look.suffix());
    }
};

PELKO_TEST(DocContextMenuTest)

} // namespace pelko

#include "tst_doc_context_menu.moc"
