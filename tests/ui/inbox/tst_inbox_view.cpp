// The inbox sheet in a host of its own, against the fake server through a real inbox store: the empty, loading
// and error states, opening and marking, the menu's rules, selecting mode, Escape, closing with deletions pending,
// the toast inside the sheet, and pictures of every state.
#include "core/app_language.h"
#include "core/internet_date.h"
#include "notices/inbox_fixture.h"
#include "support/animation_stepper.h"
#include "support/screen_check.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/inbox/inbox_view.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_view_test {

// Serves made-up messages from the fake server, lets the store load them when the sheet is shown,
// then taps, clicks or triggers menu entries and checks both what the sheet shows and what was
// posted. A test sets its routes before open(), because showing the sheet starts the load.
// settle() then waits for the load and runs the animations, so visibility is checked in a finished
// state. init() and cleanup() give each run its own fixture, clock and time zone, and the view,
// which uses the fixture's store and toasts, goes before them.
QJsonObject message(qint64 id, bool read, const QString &createdAt, const QString &title, const QString &body,
                    const QJsonObject &extra = {})
{
    QJsonObject fields{{u"title"_s, title}, {u"body"_s, body}};
    // Inserted last, so a key in `extra` replaces the title or body given above if it has the same
    // name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields.insert(it.key(), it.value());
    return test::inboxMessageJson(id, read, createdAt, fields);
}

// Two unread and two read messages, as the pictures and most tests use them.
QList<QJsonObject> fourMessages()
{
    // Newest first, with ids falling to match: the unread tab shows 4 and 3, the read tab 2 and 1,
    // and the tests compare those orders. Against the clock set in init(), the dates fall today,
    // earlier this year and last year. The messages also differ in kind, and the last has an empty
    // body.
    return {message(4, false, u"2025-06-15T01:20:00Z"_s, u"Your profile picture was approved"_s,
                    u"Thanks for waiting. Your new **profile picture** is now visible to your classmates."_s,
                    {{u"kind"_s, u"review"_s}}),
            message(3, false, u"2025-03-03T06:30:00Z"_s, u"Welcome to Pelko — here is how to get the most of it"_s,
                    u"## Getting started\nRecord a lecture, then open the notes.\n\n- Tap record\n- Review"_s),
            message(2, true, u"2025-02-01T06:30:00Z"_s, u"Thanks for your feedback"_s,
                    u"We fixed the crash you reported in version 2.1."_s, {{u"kind"_s, u"feedback"_s}}),
            message(1, true, u"2024-11-20T06:30:00Z"_s, u"Term starts soon"_s, QString(),
                    {{u"kind"_s, u"custom"_s}, {u"category_label"_s, u"Campus"_s}})};
}

// Every block kind, inline styles and links to the maker's site and elsewhere.
QString everyBlockBody()
{
    // Adjacent literals are joined before the suffix applies, so the whole body is one QString. It
    // mixes near neighbours on purpose: "1." beside "12)" as list markers, an item indented by
    // four spaces beside a line indented by eight, and HTML tags that must come out as plain text.
    return u"# What's new\nThis week brings **faster** notes, *smoother* sync and ~~fewer~~ no crashes.\n"
           "See [the release notes](https://pelko.app/notes) or [elsewhere](https://example.com).\n\n"
           "## Details\n- Live captions\n- Review cards\n    - Indented item\n1. First\n12) Twelfth\n---\n"
           "        Indented paragraph line\n<b>server markup</b> stays text."_s;
}

} // namespace inbox_view_test

class InboxViewTest : public QObject
{
    Q_OBJECT

    test::InboxFixture m_fixture;
    std::unique_ptr<test::TimeZoneOverride> m_zone;
    // Made by open() and not by init(), so a test can first decide what the server answers.
    std::unique_ptr<InboxView> m_view;
    // Counts calls of the view's close callback. The callback does nothing else, so the view stays
    // shown after asking to be closed, and tests can go on looking at it.
    int m_closes = 0;

    InboxStore &inbox() { return *m_fixture.inbox; }
    test::FakeServer &server() { return *m_fixture.server; }
    int count(const QByteArray &method, const QString &path) const { return m_fixture.count(method, path); }

    // A fresh sheet shown in its own host; its appearance load runs to the end unless `wait` is false.
    InboxView &open(bool wait = true)
    {
        // The new view is built before the assignment destroys an old one, so a test that opens a
        // second sheet resets m_view first, as pictures() does.
        m_view = std::make_unique<InboxView>([this] { ++m_closes; }, &inbox(), m_fixture.toasts.get());
        m_view->show();
        if (wait)
            settle();
        return *m_view;
    }
    // The load is already under way when show() returns, so waiting for isLoading() to turn false
    // cannot succeed too early. Events are processed before the animations are stepped, so changes
    // queued by the answer are in place, and once more after, for what the animations' ends have
    // queued.
    void settle()
    {
        QTRY_VERIFY(!inbox().isLoading());
        QCoreApplication::processEvents();
        test::stepAnimations(m_view.get(), 1500);
        QCoreApplication::processEvents();
    }
    // Keeps the view's order, so comparing with a list checks the sorting as well as the contents.
    QList<qint64> visibleIDs() const
    {
        QList<qint64> ids;
        for (const InboxMessage &message : m_view->visibleMessages())
            ids.append(message.id);
        return ids;
    }
    // Takes over the menu and deletes it, so the caller must not use it again. Separators are left
    // out, and the map sorts by text, so comparisons cover the entries and whether they are
    // enabled but not their order.
    static QMap<QString, bool> actions(QMenu *menu)
    {
        QMap<QString, bool> out;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                out.insert(action->text(), action->isEnabled());
        }
        delete menu;
        return out;
    }
    // Marking and deleting post to the server; these routes let both succeed in tests that do not
    // set answers of their own.
    void acceptChanges()
    {
        server().route("POST", u"/v1/notifications/read"_s, test::FakeResponse::json(200, QJsonObject()));
        server().route("POST", u"/v1/notifications/delete"_s, test::FakeResponse::json(200, QJsonObject()));
    }

private Q_SLOTS:
    void init()
    {
        // Comes first, because the clock and the server used below belong to the fixture.
        m_fixture.setUp();
        m_zone = std::make_unique<test::TimeZoneOverride>(u"Asia/Shanghai"_s);
        // 16:00 on 15 June 2025 in Shanghai; message 4, created at 01:20Z, is then from 09:20 the
        // same day.
        m_fixture.clock->setWallTime(*parseInternetDateTime(u"2025-06-15T08:00:00Z"_s));
        m_closes = 0;
        acceptChanges();
    }
    void cleanup()
    {
        // The view holds pointers to the fixture's store and toasts, so it has to go before the
        // fixture is torn down.
        m_view.reset();
        m_fixture.tearDown();
        m_zone.reset();
    }

    void emptyTabLoadsThenShowsTheTray()
    {
        // The delay keeps the load open long enough for the loading state to be checked before
        // settle() waits for the answer.
        server().route("GET", u"/v1/notifications"_s,
                       test::FakeResponse::json(200, test::inboxPageJson({})).withDelay(std::chrono::milliseconds(300)));
        InboxView &view = open(false);
        // Showing the sheet tells the toast center that the inbox is presented, and hiding it
        // takes that back; this decides which window shows a toast.
        QVERIFY(m_fixture.toasts->inboxPresented());
        QVERIFY(inbox().isLoading());
        QVERIFY(view.loadingView()->isVisible());
        QVERIFY(!view.emptyText()->isVisible());
        settle();
        QVERIFY(!view.loadingView()->isVisible());
        QVERIFY(view.emptyText()->isVisible());
        QCOMPARE(view.emptyText()->text(), u"No Unread Messages"_s);
        QVERIFY(!view.errorText()->isVisible());
        view.showTab(true);
        QCOMPARE(view.emptyText()->text(), u"No Read Messages"_s);
        view.hide();
        QVERIFY(!m_fixture.toasts->inboxPresented());
    }

    void failedLoadShowsItsErrorOnlyOnAnEmptyTab()
    {
        server().route("GET", u"/v1/notifications"_s, test::FakeResponse::json(500, QJsonObject()));
        InboxView &view = open();
        QVERIFY(inbox().error());
        QVERIFY(view.errorText()->isVisible());
        QCOMPARE(view.errorText()->text(), *inbox().error());

        m_fixture.loadList(inbox_view_test::fourMessages());
        // The list is in the store by now and the route fails from here on. Hiding and showing the
        // sheet loads again, so this error meets a tab that has messages: the two unread cards
        // stay and the error line does not appear.
        server().route("GET", u"/v1/notifications"_s, test::FakeResponse::json(500, QJsonObject()));
        view.hide();
        view.show();
        settle();
        QVERIFY(inbox().error());
        QVERIFY(view.listArea()->isVisible());
        QVERIFY(!view.errorText()->isVisible());
        QCOMPARE(view.cards().size(), 2);
    }

    // The failure line as the sheet shows it over the smallest window: its wrapped lines all have room.
    void errorLineIsWholeInTheSheet_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }
    void errorLineIsWholeInTheSheet()
    {
        QFETCH(bool, chinese);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // cleanup() in this class does not reset the language, so the guard does, also when a
        // check fails and returns early.
        const auto language = qScopeGuard([] { AppLanguage::resetForTesting(); });
        server().route("GET", u"/v1/notifications"_s, test::FakeResponse::json(500, QJsonObject()));
        QWidget host;
        host.resize(960, 620);
        host.show();
        auto *view = new InboxView([] {}, &inbox(), m_fixture.toasts.get());
        auto *sheet = new SheetDialog(view, [] { return themeSurfaceColor(); }, [] {}, &host);
        sheet->open();
        // The steps of settle() are repeated here because settle() animates m_view, which this
        // test leaves empty; the view lives in the sheet instead.
        QTRY_VERIFY(!inbox().isLoading());
        QCoreApplication::processEvents();
        test::stepAnimations(sheet, 1500);
        QCoreApplication::processEvents();
        QVERIFY(view->errorText()->isVisible());
        QStringList cut;
        for (const test::ScreenFinding &finding : test::checkWindows({sheet})) {
            // The screen check reports other kinds of findings too; only cut text counts here.
            if (finding.rule == u"text-cut"_s)
                cut.append(finding.toString());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        QLabel *line = view->errorText();
        // A second measure, independent of the screen check: a wrapped label must be at least as
        // high as its text needs at its actual width. If the text needs 40 px at that width, a
        // label 36 px high fails.
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(u"%1 px for text that needs %2 at %3 px"_s.arg(line->height())
                                .arg(line->heightForWidth(line->width()))
                                .arg(line->width())));
        delete sheet;
    }

    void openingMarksReadAndBackLeavesItOut()
    {
        m_fixture.serveList(inbox_view_test::fourMessages());
        InboxView &view = open();
        QCOMPARE(visibleIDs(), (QList<qint64>{4, 3}));
        view.tapMessage(4);
        QVERIFY(view.opened());
        QCOMPARE(view.opened()->id, 4);
        QVERIFY(view.detailArea()->isVisible());
        QVERIFY(!view.listArea()->isVisible());
        QVERIFY(!view.closeButton()->isVisible());
        QVERIFY(view.backButton()->isVisible());
        // The post leaves after the tap has returned, so its count is polled; the list and detail
        // areas have already changed places.
        QTRY_COMPARE(count("POST", u"/v1/notifications/read"_s), 1);
        QCOMPARE(m_fixture.postedIDs(u"/v1/notifications/read"_s), (QList<QList<qint64>>{{4}}));
        view.back();
        QVERIFY(!view.opened());
        QVERIFY(!view.showsRead());
        // Message 4 became read when it was opened, so the unread tab, still the one shown, no
        // longer holds it.
        QCOMPARE(visibleIDs(), (QList<qint64>{3}));

        // A read message opens without a word to the server.
        view.showTab(true);
        view.tapMessage(2);
        QCOMPARE(view.opened()->id, 2);
        // Nothing signals that a request was not sent, so the test waits a fixed time before
        // checking that the count is still the one from message 4.
        QTest::qWait(100);
        QCOMPARE(count("POST", u"/v1/notifications/read"_s), 1);
    }

    void menuRules()
    {
        // One unread message and none read, so "Delete Read" starts disabled.
        m_fixture.serveList({inbox_view_test::fourMessages().at(0)});
        InboxView &view = open();
        QCOMPARE(actions(view.makeMoreMenu(&view)),
                 (QMap<QString, bool>{{u"Mark All as Read"_s, true}, {u"Delete Read"_s, false}, {u"Select"_s, true}}));
        // "Select" depends on the tab shown, and the read tab is empty; "Mark All as Read" still
        // looks at the whole inbox and stays enabled.
        view.showTab(true);
        QCOMPARE(actions(view.makeMoreMenu(&view)),
                 (QMap<QString, bool>{{u"Mark All as Read"_s, true}, {u"Delete Read"_s, false}, {u"Select"_s, false}}));
        view.showTab(false);
        QMenu *menu = view.makeMoreMenu(&view);
        // Triggered without opening the menu, whose first entry is "Mark All as Read". The unread
        // count is zero at once, without waiting for the server.
        menu->actions().first()->trigger();
        delete menu;
        QCOMPARE(inbox().unread(), 0);
        QCOMPARE(actions(view.makeMoreMenu(&view)),
                 (QMap<QString, bool>{{u"Mark All as Read"_s, false}, {u"Delete Read"_s, true}, {u"Select"_s, false}}));
        // The card menu offers "Mark as Read" only for an unread message.
        QCOMPARE(actions(view.makeCardMenu(4, &view)), (QMap<QString, bool>{{u"Delete"_s, true}}));
    }

    void selectingMode()
    {
        m_fixture.serveList(inbox_view_test::fourMessages());
        InboxView &view = open();
        view.startSelecting();
        settle();
        QVERIFY(view.isSelecting());
        QVERIFY(view.doneButton()->isVisible());
        QVERIFY(!view.moreButton()->isVisible());
        QVERIFY(view.selectionBar()->isVisible());
        // Both buttons start disabled, since nothing is selected yet.
        QVERIFY(!view.markSelectionReadButton()->isEnabled());
        QVERIFY(!view.deleteSelectionButton()->isEnabled());

        // In this mode a tap toggles: 4 goes in, 3 goes in and the second tap on 3 takes it out,
        // leaving 4. Nothing is opened, so nothing is marked read and the unread count stays at 2.
        view.tapMessage(4);
        view.tapMessage(3);
        view.tapMessage(3);
        QCOMPARE(view.selection(), (QSet<qint64>{4}));
        QVERIFY(!view.opened());
        QCOMPARE(inbox().unread(), 2);

        // A tab change empties the selection and keeps selecting mode; on the read tab nothing can be marked.
        view.showTab(true);
        QVERIFY(view.isSelecting());
        QVERIFY(view.selection().isEmpty());
        view.tapMessage(2);
        QVERIFY(!view.markSelectionReadButton()->isEnabled());
        QVERIFY(view.deleteSelectionButton()->isEnabled());

        view.showTab(false);
        view.tapMessage(4);
        // Marking empties the selection but keeps the mode, so the user can go on selecting;
        // deleting, further down, ends it.
        view.markSelectionReadButton()->click();
        QVERIFY(view.isSelecting());
        QVERIFY(view.selection().isEmpty());
        QCOMPARE(visibleIDs(), (QList<qint64>{3}));
        view.showTab(true);
        // Message 4 takes its place by date at the front of the read tab rather than being added
        // at the end.
        QCOMPARE(visibleIDs(), (QList<qint64>{4, 2, 1}));

        view.tapMessage(2);
        view.tapMessage(1);
        view.deleteSelectionButton()->click();
        // The selection bar is checked for having gone, so the animations run to their end first.
        settle();
        QVERIFY(!view.isSelecting());
        QVERIFY(!view.selectionBar()->isVisible());
        QCOMPARE(visibleIDs(), (QList<qint64>{4}));

        view.startSelecting();
        view.tapMessage(4);
        view.done();
        QVERIFY(!view.isSelecting());
        QVERIFY(view.selection().isEmpty());
    }

    void escapeClosesOnlyTheList()
    {
        m_fixture.serveList(inbox_view_test::fourMessages());
        InboxView &view = open();
        view.tapMessage(3);
        // With a message open, Escape neither closes the sheet nor goes back to the list; only
        // back() does that here.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(m_closes, 0);
        QVERIFY(view.opened());
        view.back();
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(m_closes, 1);
    }

    // The deletion goes out with the close, long before its undo window would have ended.
    void closingSendsPendingDeletions()
    {
        m_fixture.serveList(inbox_view_test::fourMessages());
        InboxView &view = open();
        QMenu *menu = view.makeCardMenu(3, &view);
        // "Delete" is the last entry of a card's menu. The message leaves the list at once, while
        // its request is held back for the undo window.
        menu->actions().last()->trigger();
        delete menu;
        QCOMPARE(visibleIDs(), (QList<qint64>{4}));
        view.closeButton()->click();
        QCOMPARE(m_closes, 1);
        // The close callback only counts, so the request comes from the view's own closing and not
        // from its destruction.
        QTRY_COMPARE(count("POST", u"/v1/notifications/delete"_s), 1);
        QCOMPARE(m_fixture.postedIDs(u"/v1/notifications/delete"_s), (QList<QList<qint64>>{{3}}));
    }

    void undoToastShowsInsideTheSheet()
    {
        QWidget window;
        window.resize(900, 700);
        // Listens to the same toasts as the host inside the sheet, so the checks show which of the
        // two takes the toast.
        SnackbarHost mainHost(true, &window, m_fixture.toasts.get());
        window.show();
        m_fixture.serveList(inbox_view_test::fourMessages());
        InboxView &view = open();
        view.startSelecting();
        view.tapMessage(4);
        view.deleteSelectionButton()->click();
        QCoreApplication::processEvents();
        QVERIFY(view.snackbarHost()->toast());
        QCOMPARE(view.snackbarHost()->toast()->message(), u"Deleted 1 message"_s);
        QVERIFY(!mainHost.toast());
        // Closing alone does not hide the view; the test hides it as its owner would. Only then is
        // the inbox no longer presented, and the main window shows a toast.
        view.closeInbox();
        view.hide();
        QCoreApplication::processEvents();
        QVERIFY(mainHost.toast());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        // Lives for the whole test and comes before the view is built, so each picture, including
        // those of the later views, has the row's look and language.
        kit_test::RowLook look;
        const test::SiteOriginOverride site("https://pelko.app");
        QList<QJsonObject> messages = inbox_view_test::fourMessages();
        messages.append(inbox_view_test::message(5, true, u"2025-06-14T06:30:00Z"_s, u"Every block kind"_s,
                                                 inbox_view_test::everyBlockBody(),
                                                 {{u"sender_type"_s, u"ai"_s}}));
        m_fixture.serveList(messages);
        InboxView &view = open();
        test::saveWidgetPng(&view, u"inbox-unread-%1"_s.arg(look.suffix()));
        view.showTab(true);
        settle();
        test::saveWidgetPng(&view, u"inbox-read-%1"_s.arg(look.suffix()));
        view.startSelecting();
        view.tapMessage(5);
        settle();
        test::saveWidgetPng(&view, u"inbox-selecting-%1"_s.arg(look.suffix()));
        // Leaving selecting mode first makes the next tap open message 5 instead of toggling it.
        view.done();
        view.tapMessage(5);
        settle();
        test::saveWidgetPng(&view, u"inbox-detail-%1"_s.arg(look.suffix()));
        view.back();
        view.showTab(false);
        view.tapMessage(4);
        settle();
        test::saveWidgetPng(&view, u"inbox-detail-short-%1"_s.arg(look.suffix()));

        // The view goes before its store is emptied, and the store is reset so that the earlier
        // messages do not show in the empty and loading pictures.
        m_view.reset();
        inbox().reset();
        m_fixture.serveList({});
        open();
        test::saveWidgetPng(m_view.get(), u"inbox-empty-%1"_s.arg(look.suffix()));
        m_view.reset();
        inbox().reset();
        server().route("GET", u"/v1/notifications"_s,
                       test::FakeResponse::json(200, test::inboxPageJson({})).withDelay(std::chrono::milliseconds(400)));
        // Not settled, because the picture is of the load itself; the 400 ms delay holds the
        // answer back meanwhile.
        open(false);
        QVERIFY(m_view->loadingView()->isVisible());
        // The loader draws frames on the clock while the application can be seen.
        AppVisibility::shared().setVisible(true);
        QCoreApplication::processEvents();
        // The loader's frames follow the fixture's clock, which does not run by itself in the
        // picture, so it is moved on by a second to get past the first frame.
        m_fixture.clock->advance(Milliseconds(1000));
        test::stepAnimations(m_view.get(), 600);
        test::saveWidgetPng(m_view.get(), u"inbox-loading-%1"_s.arg(look.suffix()));
        // Lets the delayed answer arrive while the view and the server still exist, before
        // cleanup() takes them down.
        settle();
    }
};

PELKO_TEST(InboxViewTest)

} // namespace pelko

#include "tst_inbox_view.moc"
