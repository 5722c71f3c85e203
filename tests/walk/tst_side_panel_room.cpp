// A recording's page with its side panel open at the window's smallest size: the page and the panel, each at its
// least width, do not fit beside the sidebar, so the sidebar folds away by itself (the page squeezed under its
// least width cut its summary mid-word, its Export button and the toolbar's search), and comes back by itself once
// the room returns, unless the user hid it meanwhile. The user showing it again widens the window by what the three
// lack, rather than squeezing the page and the panel (which then covered the page's title and its last tab).
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel_state.h"
#include "walk/walk_recordings.h"
#include "walk/walk_window.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko::tst_side_panel_room_detail {

// How the room comes back, or how the user takes the sidebar's place into their own hands.
enum class Then : quint8 { widenWindow, closePanel, leavePage, userShowsThenHides };

QUuid finishedRecording(LibraryStore &store)
{
    MeetingProject *project = test::finishedRecording(store, u"Release planning"_s);
    // An overview long enough to be cut mid-word by a page squeezed under its least width.
    MeetingSummary summary;
    summary.overview = u"We planned the release of the beta, who tests it, and what goes out on Friday."_s;
    project->setSummary(summary);
    [&] { QVERIFY(store.save()); }();
    return project->id();
}

QAbstractButton *toolbarButton(RootView &root, const QString &name)
{
    auto *button = root.toolbarOverlay()->findChild<QAbstractButton *>(name);
    return button && button->isVisible() ? button : nullptr;
}

QWidget *shownContent(RootView &root)
{
    for (QWidget *content : root.findChildren<QWidget *>(u"DetailPageContent"_s)) {
        if (content->isVisible())
            return content;
    }
    return nullptr;
}

} // namespace pelko::tst_side_panel_room_detail

class SidePanelRoomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { pelko::ChatPanelState::shared().setOpen(false); }

    void sidebarFoldsForThePanel_data()
    {
        using Then = pelko::tst_side_panel_room_detail::Then;
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("thenIndex");
        QTest::addColumn<bool>("sidebarBack");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        const QList<std::tuple<const char *, Then, bool>> cases{
            {"window widened", Then::widenWindow, true},
            {"panel closed", Then::closePanel, true},
            {"page left", Then::leavePage, true},
            {"user showed then hid it", Then::userShowsThenHides, false},
        };
        for (int look = 0; look < looks.size(); ++look) {
            for (const auto &[name, then, back] : cases)
                QTest::newRow(qPrintable(looks.at(look).name() + u", "_s + QString::fromLatin1(name)))
                    << look << int(then) << back;
        }
    }

    void sidebarFoldsForThePanel()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_side_panel_room_detail;
        QFETCH(int, look);
        QFETCH(int, thenIndex);
        const auto then = Then(thenIndex);
        QFETCH(bool, sidebarBack);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        const QUuid id = finishedRecording(walk.library());
        QVERIFY(!QTest::currentTestFailed());
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.resize(Size::smallest);
        walk.app().router().navigate(Route::detail(id));
        walk.settleAtRest();
        RootView *root = walk.root();
        QVERIFY(root);
        QVERIFY(!root->isCollapsed());
        walk.visit(u"Release planning"_s);

        QAbstractButton *open = toolbarButton(*root, u"openChatPanel"_s);
        QVERIFY(open);
        walk.click(open, u"Release planning > toolbar > chat"_s);
        walk.settleAtRest();
        QVERIFY(ChatPanelState::shared().isOpen());
        QVERIFY2(root->isCollapsed(), "the sidebar stayed beside the page and its panel");
        QWidget *content = shownContent(*root);
        QVERIFY(content);
        QVERIFY2(content->width() >= content->minimumWidth(),
                 qPrintable(u"the page's content is %1 px wide, under its least %2"_s.arg(content->width())
                                .arg(content->minimumWidth())));
        walk.visit(u"Release planning > toolbar > chat"_s);
        // Folded for room is not the user's choice: the next launch shows the sidebar.
        QCOMPARE(Settings::standard().boolValue(QString::fromLatin1(RootView::kCollapsedKey)).value_or(false), false);

        switch (then) {
        case Then::widenWindow:
            walk.resize(Size::large);
            break;
        case Then::closePanel:
            if (QAbstractButton *close = toolbarButton(*root, u"closeChatPanel"_s))
                walk.click(close, u"Release planning > chat > close"_s);
            else
                QFAIL("no close button for the panel");
            break;
        case Then::leavePage:
            walk.app().router().navigate(Route::today());
            break;
        case Then::userShowsThenHides:
            // Shown by the user while there is no room, it stays, the window widened to hold it; hidden by the
            // user, it stays hidden.
            walk.click(root->sidebarToggleButton(), u"Release planning > chat > sidebar toggle"_s);
            walk.settleAtRest();
            QVERIFY(!root->isCollapsed());
            QVERIFY(ChatPanelState::shared().isOpen());
            QVERIFY2(!root->sidebarCrowdsPage(),
                     qPrintable(u"the window stayed %1 px wide"_s.arg(walk.window()->width())));
            walk.visit(u"Release planning > chat > sidebar toggle"_s);
            walk.click(root->sidebarToggleButton(), u"Release planning > chat > sidebar toggle again"_s);
            walk.settleAtRest();
            QVERIFY(root->isCollapsed());
            walk.resize(Size::large);
            break;
        }
        walk.settleAtRest();
        QCOMPARE(!root->isCollapsed(), sidebarBack);
        walk.verifyClean();
    }
};

PELKO_TEST(SidePanelRoomTest)
#include "tst_side_panel_room.moc"
