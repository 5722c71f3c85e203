// The title's context menu: cancel only while processing, the share entry by the store's state, the
// confirmations before publishing and withdrawing, and delete leaving for Home before the bin.
#include "core/app_language.h"
#include "detail_fixture.h"
#include "support/test_registry.h"
#include "ui/detail/title_context_menu.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using detail_test::Fixture;

namespace title_menu_test {

// Answers at once from a script and notes every call.
struct ScriptedShares : TitleContextMenu::Shares {
    // Empty until ensureLink runs, then kept until stopSharing resets it, so one object can play
    // the unshared, shared and withdrawn states in turn.
    std::optional<Link> stored;
    std::optional<Link> published{Link{u"t1"_s, u"https://pelko.example/s/t1"_s}};
    bool busy = false;
    // Appended in call order by the methods that act; link() and isBusy() leave no entry, so a
    // test can compare the whole list without counting the menu's state queries.
    QStringList calls;
    std::optional<Link> link(const QUuid &) const override { return stored; }
    bool isBusy(const QUuid &) const override { return busy; }
    QCoro::Task<std::optional<Link>> ensureLink(MeetingProject &) override
    {
        // Logged before stored is filled in: afterwards a first publish could not be told from
        // handing out an existing link.
        calls << (stored ? u"existing"_s : u"publish"_s);
        if (!stored)
            stored = published;
        const std::optional<Link> answer = stored;
        // Nothing here suspends, so the task is finished when the call returns and the tests can
        // look at calls without running an event loop.
        co_return answer;
    }
    QCoro::Task<> updateSharedPage(MeetingProject &) override
    {
        calls << u"update"_s;
        co_return;
    }
    QCoro::Task<> stopSharing(MeetingProject &) override
    {
        calls << u"stop"_s;
        stored.reset();
        co_return;
    }
    void copyLink(const QString &url) override { calls << u"copy "_s + url; }
};

// Searches the submenus' actions too, since findChild is recursive, and gives null when no action
// has the name; the tests read that null as the entry being absent.
QAction *find(QMenu &menu, const QString &name)
{
    return menu.findChild<QAction *>(name);
}

} // namespace title_menu_test

class TitleContextMenuTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }

    void cancelOnlyWhileProcessing()
    {
        Fixture f;
        auto page = f.page();
        title_menu_test::ScriptedShares shares;
        TitleContextMenu menu(*page, &shares);
        std::unique_ptr<QMenu> idle(menu.buildMenu(nullptr));
        QVERIFY(!title_menu_test::find(*idle, u"cancelProcessing"_s));
        f.coordinator.run(f.project->id());
        std::unique_ptr<QMenu> running(menu.buildMenu(nullptr));
        QCOMPARE(title_menu_test::find(*running, u"cancelProcessing"_s)->text(), u"取消处理"_s);
    }

    void shareEntry_data()
    {
        // The content enum travels as an int and is cast back when shareEntry makes its Fixture.
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("summary") << int(Fixture::Content::summary) << false << true;
        QTest::newRow("nothing to share") << int(Fixture::Content::transcript) << false << false;
        QTest::newRow("busy") << int(Fixture::Content::summary) << true << false;
    }
    void shareEntry()
    {
        QFETCH(int, content);
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        Fixture f{Fixture::Content(content)};
        auto page = f.page();
        title_menu_test::ScriptedShares shares;
        shares.busy = busy;
        TitleContextMenu menu(*page, &shares);
        std::unique_ptr<QMenu> built(menu.buildMenu(nullptr));
        QCOMPARE(title_menu_test::find(*built, u"shareLink"_s)->isEnabled(), enabled);
    }

    void createAskFirstThenCopies()
    {
        Fixture f(Fixture::Content::summary);
        auto page = f.page();
        title_menu_test::ScriptedShares shares;
        TitleContextMenu menu(*page, &shares);
        QStringList asked;
        bool answer = false;
        // Stands in for the dialog. It reads answer by reference, so one handler can decline the
        // first request and accept the later ones.
        menu.confirm = [&](const QString &title, const QString &, const QString &, bool) {
            asked << title;
            return answer;
        };
        menu.createLink();
        QVERIFY(shares.calls.isEmpty()); // declined
        answer = true;
        menu.createLink();
        QCOMPARE(shares.calls, (QStringList{u"publish"_s, u"copy https://pelko.example/s/t1"_s}));
        menu.createLink(); // published meanwhile: the existing link is copied, nothing published again
        QCOMPARE(shares.calls.mid(2), (QStringList{u"existing"_s, u"copy https://pelko.example/s/t1"_s}));
        QCOMPARE(asked.first(), u"生成分享链接？"_s);

        std::unique_ptr<QMenu> built(menu.buildMenu(nullptr));
        // With a link stored the plain entry gives way to a submenu; the search covers submenus,
        // so no action in there may be named shareLink either.
        QVERIFY(!title_menu_test::find(*built, u"shareLink"_s));
        QVERIFY(built->findChild<QMenu *>(u"shareLinkMenu"_s));
        // answer is still true, so this confirmation is accepted and the store drops its link.
        menu.stopSharing();
        QCOMPARE(asked.last(), u"停止分享？"_s);
        QCOMPARE(shares.calls.last(), u"stop"_s);
        std::unique_ptr<QMenu> after(menu.buildMenu(nullptr));
        QVERIFY(title_menu_test::find(*after, u"shareLink"_s));
    }

    void deleteLeavesBeforeBinning()
    {
        Fixture f;
        QStringList order;
        auto services = f.services();
        // Records where the page goes and whether the project is already binned at that moment,
        // which a check after the call could not show.
        services.open = [&](ProjectDetailView::Destination destination) {
            order << (destination == ProjectDetailView::Destination::home ? u"home"_s : u"other"_s)
                  << (f.project->deletedAt() ? u"binned"_s : u"present"_s);
        };
        ProjectDetailView page(*f.project, services);
        TitleContextMenu menu(page, nullptr);
        menu.deleteRecording();
        // A single pair: open ran once, while deletedAt was still unset.
        QCOMPARE(order, (QStringList{u"home"_s, u"present"_s}));
        QVERIFY(f.project->deletedAt());
    }
};

PELKO_TEST(TitleContextMenuTest)
#include "tst_title_context_menu.moc"
