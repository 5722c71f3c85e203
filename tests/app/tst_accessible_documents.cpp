// What a screen reader meets in the main window beyond its buttons: the text of a recording's summary, the
// paragraph-style list of the editor's format bar, and the menus of the library's and the review sets' cards. Each
// is reached as assistive technology reaches it: walking the accessibility tree down from the application and its
// window, past what is not shown, reading text through the element's text interface and pressing through its
// actions.
#include "app/account_library.h"
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "library/library_store.h"
#include "model/document/doc_block.h"
#include "model/document/doc_block_kind.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "platform/api_base_url.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "ui/editor/doc_text_view.h"
#include "ui/review/review_set_card_view.h"
#include "ui/study/review_set_body.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_documents_detail {

constexpr auto kOverview = u"The teacher announced the midterm date.";

// The first shown element under `root` (itself included) that `wanted` accepts; a screen reader does not go into
// what is not shown.
QAccessibleInterface *find(QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &wanted)
{
    if (!root || root->state().invisible)
        return nullptr;
    if (wanted(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = find(root->child(i), wanted))
            return found;
    }
    return nullptr;
}

QAccessibleInterface *findNamed(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    return find(root, [&](QAccessibleInterface *element) {
        return element->role() == role && element->text(QAccessible::Name) == name;
    });
}

QAccessibleInterface *application()
{
    return QAccessible::queryAccessibleInterface(qApp);
}

// The element's default action, the first it lists, as a screen reader's activation runs it; it must be a press.
bool activate(QAccessibleInterface *element)
{
    QAccessibleActionInterface *actions = element ? element->actionInterface() : nullptr;
    const QString action = actions ? actions->actionNames().value(0) : QString();
    if (action != QAccessibleActionInterface::pressAction())
        return false;
    actions->doAction(action);
    return true;
}

// The main window with one summarised recording in the library.
struct Window {
    PelkoApp app;
    MainWindow *window = nullptr;
    MeetingProject *project = nullptr;

    void open()
    {
        window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto made = std::make_unique<MeetingProject>(u"Biology week 3"_s, SourceKind::subtitle);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        MeetingSummary summary;
        summary.overview = QString::fromUtf16(kOverview);
        made->setSummary(summary);
        project = app.library().store().insert(std::move(made));
        QVERIFY(app.library().store().save());
    }

    QAccessibleInterface *element() const { return QAccessible::queryAccessibleInterface(window); }

    // The summary's text field, found by its name on the recording's page.
    QAccessibleInterface *openSummary()
    {
        app.router().navigate(Route::detail(project->id()));
        QAccessibleInterface *text = nullptr;
        [&] { QTRY_VERIFY((text = findNamed(element(), QAccessible::EditableText, u"Summary"_s))); }();
        return text;
    }
};

} // namespace pelko::tst_accessible_documents_detail

class AccessibleDocumentsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // The summary is one named text field: its whole text, its length, the caret and the selection, read and set
    // through the element, are the editor's own.
    void summaryTextIsReadAndFollowed()
    {
        using namespace pelko;
        namespace d = tst_accessible_documents_detail;
        d::Window shown;
        shown.open();
        QAccessibleInterface *element = shown.openSummary();
        QVERIFY(element);
        auto *view = qobject_cast<DocTextView *>(element->object());
        QVERIFY(view);
        QVERIFY(element->state().editable);
        QVERIFY(element->state().multiLine);
        QAccessibleTextInterface *text = element->textInterface();
        QVERIFY(text);
        const QString read = text->text(0, text->characterCount());
        QCOMPARE(text->characterCount(), view->textLength());
        QVERIFY2(read.endsWith(QString::fromUtf16(d::kOverview)), qPrintable(read));

        const int sentence = int(read.indexOf(QString::fromUtf16(d::kOverview)));
        text->setCursorPosition(sentence + 4);
        QCOMPARE(view->textCursor().position(), sentence + 4);
        QCOMPARE(text->cursorPosition(), sentence + 4);
        text->setSelection(0, sentence, sentence + 11);
        QCOMPARE(view->textCursor().selectedText(), u"The teacher"_s);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(sentence, sentence + 11));
        shown.window->close();
    }

    // Over a selection the format bar's paragraph-style button opens the list of styles: a choice of one, each
    // style a named radio button, the current one checked; pressing one turns the paragraph into it.
    void paragraphStylesArePressedByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("Heading") << u"Heading"_s << int(pelko::DocBlockKind::h2);
        QTest::newRow("To-Do") << u"To-Do"_s << int(pelko::DocBlockKind::todo);
        QTest::newRow("Quote") << u"Quote"_s << int(pelko::DocBlockKind::quote);
    }
    void paragraphStylesArePressedByName()
    {
        using namespace pelko;
        namespace d = tst_accessible_documents_detail;
        QFETCH(QString, name);
        QFETCH(int, kind);
        d::Window shown;
        shown.open();
        QAccessibleInterface *element = shown.openSummary();
        QVERIFY(element);
        auto *view = qobject_cast<DocTextView *>(element->object());
        QVERIFY(view);
        QAccessibleTextInterface *text = element->textInterface();
        const int sentence = int(text->text(0, text->characterCount()).indexOf(QString::fromUtf16(d::kOverview)));
        QVERIFY(sentence > 0);
        text->setSelection(0, sentence, sentence + 11);

        QAccessibleInterface *styles = nullptr;
        QTRY_VERIFY((styles = d::find(shown.element(), [](QAccessibleInterface *candidate) {
                         return candidate->role() == QAccessible::Button
                             && candidate->text(QAccessible::Name).startsWith(u"Paragraph style"_s);
                     })));
        // The bar fades in and settles over the selection before it takes a press.
        QTest::qWait(600);
        QVERIFY(d::activate(styles));
        QAccessibleInterface *body = nullptr;
        QTRY_VERIFY((body = d::findNamed(shown.element(), QAccessible::RadioButton, u"Body"_s)));
        QVERIFY2(body->state().checkable && body->state().checked, "the current style is not marked");
        QAccessibleInterface *entry = d::findNamed(shown.element(), QAccessible::RadioButton, name);
        QVERIFY2(entry, qPrintable(u"no style named \"%1\""_s.arg(name)));
        QVERIFY(!entry->state().checked);
        QVERIFY(d::activate(entry));
        const DocBlockKind wanted{DocBlockKindCase(kind)};
        QTRY_COMPARE(DocTextView::paragraphKind(sentence, view->document()), std::optional(wanted));
        // The recording keeps the change.
        const auto saved = [&] {
            const std::optional<SummaryDocument> document = shown.project->summaryDocument();
            return document && std::any_of(document->blocks.begin(), document->blocks.end(),
                                           [&](const DocBlock &block) { return block.kind == wanted; });
        };
        QTRY_VERIFY(saved());
        shown.window->close();
    }

    // A card's menu, opened as the keyboard opens it, is reached from the application like its window: every entry
    // a named menu item whose press does what the entry says.
    void cardMenuEntriesArePressedByName_data()
    {
        QTest::addColumn<bool>("reviewSet");
        QTest::newRow("recording card, More Actions") << false;
        QTest::newRow("review set card, context menu") << true;
    }
    void cardMenuEntriesArePressedByName()
    {
        using namespace pelko;
        namespace d = tst_accessible_documents_detail;
        QFETCH(bool, reviewSet);
        d::Window shown;
        shown.open();
        auto *root = qobject_cast<RootView *>(shown.window->centralWidget());
        QVERIFY(root);
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = u"Cells"_s;
        set.kind = u"custom"_s;
        set.cards.append(ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt,
                                    std::nullopt, {}});
        if (reviewSet) {
            shown.app.review().upsertSet(set);
            shown.app.router().navigate(Route::review());
            ReviewSetCardView *card = nullptr;
            QTRY_VERIFY((card = root->page() ? root->page()->findChild<ReviewSetCardView *>() : nullptr)
                        && card->isVisible());
            // The menu key: a context menu at the card's middle.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, card->rect().center(),
                                      card->mapToGlobal(card->rect().center()));
            QApplication::sendEvent(card, &menuKey);
        } else {
            shown.app.router().navigate(Route::home());
            QAccessibleInterface *more = nullptr;
            QTRY_VERIFY((more = d::findNamed(shown.element(), QAccessible::Button, u"More Actions"_s)));
            QVERIFY(d::activate(more));
        }

        QAccessibleInterface *menu = nullptr;
        QTRY_VERIFY((menu = d::find(d::application(), [](QAccessibleInterface *candidate) {
                         return candidate->role() == QAccessible::PopupMenu;
                     })));
        QCOMPARE(menu->parent() ? menu->parent()->object() : nullptr, qApp);
        const QStringList names = reviewSet ? QStringList{u"Cards"_s, u"Rename"_s, u"Delete Review Set"_s}
                                            : QStringList{u"Open"_s, u"Rename"_s, u"Move to Folder"_s, u"Delete"_s};
        for (const QString &name : names)
            QVERIFY2(d::findNamed(menu, QAccessible::MenuItem, name), qPrintable(u"no menu item \"%1\""_s.arg(name)));
        QVERIFY(d::activate(d::findNamed(menu, QAccessible::MenuItem, reviewSet ? u"Cards"_s : u"Open"_s)));
        if (reviewSet) {
            QTRY_VERIFY(root->page() && root->page()->findChild<ReviewSetBody *>());
        } else {
            QTRY_COMPARE(shown.app.router().currentRoute().kind(), Route::Kind::detail);
            QCOMPARE(shown.app.router().currentRoute(), Route::detail(shown.project->id()));
        }
        QTRY_VERIFY(!QApplication::activePopupWidget());
        shown.window->close();
    }
};

PELKO_TEST(AccessibleDocumentsTest)
#include "tst_accessible_documents.moc"
