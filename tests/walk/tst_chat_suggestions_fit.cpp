// The suggested questions of an empty chat when a recording is opened with the side panel already open: the
// panel's page is made out of sight and shown at its width at once, and the questions were sized for the list's
// width before it had one, so the longest ran past the panel's right edge on one line instead of wrapping.
#include "app/root_view.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_content.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/styled_button.h"
#include "walk/walk_recordings.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

class ChatSuggestionsFitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { pelko::ChatPanelState::shared().setOpen(false); }

    void suggestionsFitThePanel_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void suggestionsFitThePanel()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        const QUuid first = finishedRecording(walk.library(), u"Optics lecture"_s)->id();
        const QUuid second = finishedRecording(walk.library(), u"Release planning"_s)->id();
        QVERIFY(walk.library().save());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        RootView *root = walk.root();
        walk.app().router().navigate(Route::detail(first));
        walk.settleAtRest();
        auto *open = root->toolbarOverlay()->findChild<QAbstractButton *>(u"openChatPanel"_s);
        QVERIFY(open);
        walk.click(open, u"Optics lecture > toolbar > chat"_s);
        QVERIFY(ChatPanelState::shared().isOpen());

        // The library, and the other recording's card, with the panel left open.
        walk.app().router().navigate(Route::home());
        walk.settleAtRest();
        auto *home = root->findChild<HomeView *>();
        QVERIFY(home);
        RecordingCard *card = nullptr;
        for (RecordingCard *built : home->builtCards()) {
            if (built->isVisible() && built->project()->id() == second)
                card = built;
        }
        QVERIFY(card);
        const QString trail = u"library > Release planning, chat open"_s;
        walk.clickWidget(card, trail);
        QCOMPARE(walk.app().router().currentRoute(), Route::detail(second));
        ChatPanel *panel = nullptr;
        for (ChatPanel *shown : root->findChildren<ChatPanel *>()) {
            if (shown->isVisible() && shown->chatPage()->content().project()->id() == second)
                panel = shown;
        }
        QVERIFY(panel);
        ChatPage *page = panel->chatPage();
        QVERIFY(page);
        const QList<StyledButton *> suggestions = page->suggestionButtons();
        QVERIFY(!suggestions.isEmpty());
        QWidget *viewport = page->scrollArea()->viewport();
        for (const StyledButton *suggestion : suggestions) {
            const QRect place(suggestion->mapTo(viewport, QPoint(0, 0)), suggestion->size());
            QVERIFY2(place.right() < viewport->width() - ChatPage::kSpacing + 1,
                     qPrintable(u"“%1” reaches x %2 of a list %3 px wide"_s.arg(suggestion->accessibleName())
                                    .arg(place.right())
                                    .arg(viewport->width())));
        }
        walk.visit(trail);
        walk.verifyClean();
    }
};

PELKO_TEST(ChatSuggestionsFitTest)
#include "tst_chat_suggestions_fit.moc"
