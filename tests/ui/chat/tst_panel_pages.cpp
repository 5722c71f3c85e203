// The side panel's pages follow the panel's mode; the chat page is never made again, the notes page only once.
#include "core/settings.h"
#include "support/accessible_tree.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/panel_pages.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace pelko;

class PanelPagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The notes page is built on the first switch to the notes and kept from then on, so two
    // switches to the notes call the factory once.
    void pagesFollowTheMode()
    {
        Settings settings;
        ChatPanelState state(&settings);
        int made = 0;
        // Made without a parent and not deleted here; the test only hands it to PanelPages.
        auto *chat = new QWidget;
        PanelPages pages(state, chat, [&made] { ++made; return new QWidget; }, false);
        QCOMPARE(pages.currentPage(), chat);
        QCOMPARE(pages.notesPage(), nullptr);

        state.switchMode(ChatPanelState::Mode::notes, true);
        QVERIFY(pages.notesPage());
        QCOMPARE(pages.currentPage(), pages.notesPage());
        // A QPointer turns null when its widget is destroyed. If the page were thrown away on the
        // way back to the chat, the comparison below would fail even if a new page came to lie at
        // the same address.
        const QPointer<QWidget> notes = pages.notesPage();
        state.switchMode(ChatPanelState::Mode::chat);
        QCOMPARE(pages.currentPage(), chat);
        state.switchMode(ChatPanelState::Mode::notes);
        QCOMPARE(pages.currentPage(), notes.data());
        QCOMPARE(made, 1);
    }

    // The page behind is left out for assistive technologies: nothing on it is announced or reached.
    void thePageBehindIsHiddenFromAccessibility()
    {
        Settings settings;
        ChatPanelState state(&settings);
        auto *chat = new QWidget;
        // Each page carries a button, so there is something on it that could be reached.
        new QPushButton(QStringLiteral("Send"), chat);
        PanelPages pages(state, chat, [] {
            auto *notes = new QWidget;
            new QPushButton(QStringLiteral("Bold"), notes);
            return notes;
        }, false);
        pages.resize(320, 480);
        pages.show();
        state.switchMode(ChatPanelState::Mode::notes);
        QVERIFY(test::hiddenFromAccessibility(&pages, chat));
        QVERIFY(!test::hiddenFromAccessibility(&pages, pages.notesPage()));
        state.switchMode(ChatPanelState::Mode::chat);
        // The check is made in both directions: a page that was hidden while behind must be
        // reachable again once it is back in front.
        QVERIFY(test::hiddenFromAccessibility(&pages, pages.notesPage()));
        QVERIFY(!test::hiddenFromAccessibility(&pages, chat));
    }

    void aPanelOpenedOnTheNotesBuildsThemAtOnce()
    {
        Settings settings;
        // Has to be stored before the state is constructed, because no switchMode call follows:
        // the mode can only come from the settings.
        settings.setString(ChatPanelState::kModeKey, QStringLiteral("notes"));
        ChatPanelState state(&settings);
        // The factory is empty here, and a notes page is expected all the same.
        PanelPages pages(state, new QWidget, {}, true);
        QVERIFY(pages.notesPage());
        QCOMPARE(pages.currentPage(), pages.notesPage());
    }
};

PELKO_TEST(PanelPagesTest)
#include "tst_panel_pages.moc"
