// The inbox store against the fake server with a signed-in account on the manual clock: the unread count and the
// background list refresh, the full load and its failures, read marks, and deletion with its toast, undo and the
// delayed server deletion.
#include "core/notification_hub.h"
#include "inbox_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class InboxStoreTest : public QObject
{
    Q_OBJECT
    InboxFixture m_fixture;

    InboxStore &inbox() { return *m_fixture.inbox; }
    FakeServer &server() { return *m_fixture.server; }
    SnackbarCenter &toasts() { return *m_fixture.toasts; }
    int count(const QByteArray &method, const QString &path) const { return m_fixture.count(method, path); }
    void acceptDeletions()
    {
        server().route("POST", u"/v1/notifications/delete"_s, FakeResponse::json(200, QJsonObject()));
    }
    // The deletions sent once `wait` has passed on the clock.
    int deletionsAfter(std::chrono::milliseconds wait)
    {
        m_fixture.clock->advance(wait);
        QTest::qWait(50);
        return count("POST", u"/v1/notifications/delete"_s);
    }

    // Five messages: 1 to 3 unread, 4 and 5 read, in the server's order (not by date).
    static QList<QJsonObject> fiveMessages()
    {
        return {inboxMessageJson(3, false, u"2025-03-03T08:00:00Z"_s),
                inboxMessageJson(1, false, u"2025-03-01T08:00:00Z"_s),
                inboxMessageJson(5, true, u"2025-03-05T08:00:00Z"_s),
                inboxMessageJson(2, false, u"2025-03-02T08:00:00Z"_s),
                inboxMessageJson(4, true, u"2025-03-04T08:00:00Z"_s)};
    }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // With no unread mail on the server the list keeps its last state; with some, it is replaced in the server's
    // order.
    void refreshUnreadFollowsTheServerCount()
    {
        m_fixture.loadList(fiveMessages());
        QCOMPARE(inbox().unread(), 3);
        const QList<qint64> loaded{5, 4, 3, 2, 1};
        QCOMPARE(m_fixture.shownIDs(), loaded);

        m_fixture.serveCount(0);
        await(inbox().refreshUnread());
        QCOMPARE(inbox().unread(), 0);
        QCOMPARE(m_fixture.shownIDs(), loaded);
        QCOMPARE(count("GET", u"/v1/notifications"_s), 1);

        m_fixture.serveCount(2);
        m_fixture.serveList({inboxMessageJson(8, false), inboxMessageJson(9, true), inboxMessageJson(7, false)});
        await(inbox().refreshUnread());
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{8, 9, 7}));
        QCOMPARE(inbox().unread(), 2);
        QVERIFY(inbox().isLoaded());

        // Failures change nothing; signed out the count is 0 without a request.
        server().route("GET", u"/v1/notifications/unread-count"_s, FakeResponse::json(500, QJsonObject()));
        await(inbox().refreshUnread());
        QCOMPARE(inbox().unread(), 2);
        server().clearRequests();
        m_fixture.store->signOut();
        await(inbox().refreshUnread());
        QCOMPARE(inbox().unread(), 0);
        QCOMPARE(server().requests().size(), 0);
    }

    // The server's count stands until the list shows one of its messages is waiting to be deleted.
    void aPendingDeletionIsNotCounted()
    {
        m_fixture.loadList({inboxMessageJson(1, false), inboxMessageJson(2, false), inboxMessageJson(3, false)});
        inbox().deleteMessages({2});
        QCOMPARE(inbox().unread(), 2);
        QSignalSpy unread(&inbox(), &InboxStore::unreadChanged);
        m_fixture.serveCount(3);
        await(inbox().refreshUnread());
        QCOMPARE(unread.count(), 2); // 3, then 2
        QCOMPARE(inbox().unread(), 2);
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{1, 3}));
    }

    void loadSignedOut()
    {
        m_fixture.loadList(fiveMessages());
        QVERIFY(inbox().isLoaded());
        m_fixture.store->signOut();
        server().clearRequests();
        await(inbox().load());
        QVERIFY(inbox().items().isEmpty());
        QCOMPARE(inbox().unread(), 0);
        QVERIFY(inbox().isLoaded());
        QCOMPARE(server().requests().size(), 0);
    }

    // A failed load keeps the list, says why, and asks the shell to check the account when the session may be
    // gone.
    void loadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("accountCheck");
        QTest::newRow("401 without a code") << 401 << QByteArray() << int(AccountError::unauthorized) << true;
        QTest::newRow("banned") << 403 << QByteArray(R"({"error":{"code":"account_banned"}})")
                                << int(AccountError::accountBanned) << true;
        QTest::newRow("500") << 500 << QByteArray() << int(AccountError::serverUnavailable) << false;
        QTest::newRow("html page") << 200 << QByteArray("<html>oops</html>") << int(AccountError::unexpected) << false;
        QTest::newRow("read as text")
            << 200 << QByteArray(R"({"unread":1,"items":[{"id":1,"kind":"k","title":"t","body":"b","read":"yes",)"
                                 R"("created_at":"2025-03-01T08:30:00Z"}]})")
            << int(AccountError::unexpected) << false;
    }
    void loadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QFETCH(bool, accountCheck);
        m_fixture.loadList(fiveMessages());
        const QList<InboxMessage> before = inbox().items();
        QStringList posted;
        QObject listener;
        connect(&NotificationHub::shared(), &NotificationHub::posted, &listener,
                [&posted](const QString &name) { posted << name; });
        server().route("GET", u"/v1/notifications"_s, FakeResponse::text(status, body, "application/json"));
        await(inbox().load());
        // A server that answered with a failure is told as busy, not as out of reach.
        const AccountError expected = status >= 500 ? AccountError::serverBusy() : AccountError(AccountError::Case(error));
        QCOMPARE(inbox().error(), std::optional(expected.description()));
        QCOMPARE(posted.count(QString::fromLatin1(kAccountCheckNotification)), accountCheck ? 1 : 0);
        QCOMPARE(inbox().items(), before);
        QCOMPARE(inbox().unread(), 3);
        QVERIFY(inbox().isLoaded());
        QVERIFY(!inbox().isLoading());

        // The next good fetch clears the text.
        m_fixture.serveList(fiveMessages());
        await(inbox().load());
        QCOMPARE(inbox().error(), std::nullopt);
    }

    // An answer that arrives after the account was reset is not shown for the next one.
    void answersForAResetAccountAreDropped()
    {
        server().route("GET", u"/v1/notifications"_s,
                       FakeResponse::json(200, inboxPageJson(fiveMessages())).withDelay(100ms));
        QCoro::Task<> loading = inbox().load();
        QVERIFY(inbox().isLoading());
        inbox().reset();
        await(std::move(loading));
        QVERIFY(inbox().items().isEmpty());
        QVERIFY(!inbox().isLoading());
        QVERIFY(!inbox().isLoaded());

        server().route("GET", u"/v1/notifications/unread-count"_s,
                       FakeResponse::json(200, QJsonObject{{u"unread"_s, 4}}).withDelay(100ms));
        QCoro::Task<> counting = inbox().refreshUnread();
        inbox().reset();
        await(std::move(counting));
        QCOMPARE(inbox().unread(), 0);
        QCOMPARE(count("GET", u"/v1/notifications"_s), 1);
    }

    void markRead()
    {
        m_fixture.loadList(fiveMessages());
        server().route("POST", u"/v1/notifications/read"_s, FakeResponse::json(200, QJsonObject()));
        inbox().markRead({4, 5, 99});
        QTest::qWait(50);
        QCOMPARE(count("POST", u"/v1/notifications/read"_s), 0);

        inbox().markRead({1, 4, 3});
        QCOMPARE(inbox().unread(), 1);
        QVERIFY(server().waitForRequests(2));
        QCOMPARE(m_fixture.postedIDs(u"/v1/notifications/read"_s), (QList<QList<qint64>>{{1, 3}}));

        // Signed out the mark stays here only.
        m_fixture.store->signOut();
        inbox().markRead({2});
        QCOMPARE(inbox().unread(), 0);
        QTest::qWait(50);
        QCOMPARE(count("POST", u"/v1/notifications/read"_s), 1);
    }

    void markAllReadAlwaysTellsTheServer()
    {
        m_fixture.loadList({inboxMessageJson(1, true)});
        server().route("POST", u"/v1/notifications/read"_s, FakeResponse::json(200, QJsonObject()));
        inbox().markAllRead();
        QVERIFY(server().waitForRequests(2));
        QCOMPARE(server().requests("POST", u"/v1/notifications/read"_s).first().body, QByteArray(R"({"all":true})"));
        QCOMPARE(inbox().unread(), 0);
    }

    void deleteToast_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("one") << QList<qint64>{2} << u"Deleted 1 message"_s << u"已删除 1 条消息"_s;
        QTest::newRow("three") << QList<qint64>{1, 4, 5, 99} << u"Deleted 3 messages"_s << u"已删除 3 条消息"_s;
        QTest::newRow("unknown") << QList<qint64>{98, 99} << QString() << QString();
    }
    void deleteToast()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::zhHans}) {
            AppLanguage::applyLive(language);
            m_fixture.loadList(fiveMessages());
            toasts().dismiss(toasts().current() ? std::optional(toasts().current()->id) : std::nullopt);
            inbox().deleteMessages(QSet<qint64>(ids.begin(), ids.end()));
            const QString expected = language == AppLanguage::en ? english : chinese;
            QCOMPARE(toasts().current() ? toasts().current()->message : QString(), expected);
            inbox().reset();
        }
        QCOMPARE(deletionsAfter(10s), 0);
    }

    // Deletions in quick succession go out together, 6.5 seconds after the last; each toast's undo brings back
    // its own messages, newest first.
    void deletionsGoOutTogether()
    {
        m_fixture.loadList(fiveMessages());
        acceptDeletions();
        inbox().deleteMessages({1, 2});
        const QUuid first = toasts().current()->id;
        m_fixture.clock->advance(3s);
        inbox().deleteMessages({5});
        QVERIFY(toasts().current()->id != first);
        QCOMPARE(toasts().current()->message, u"Deleted 1 message"_s);
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{4, 3}));

        // Undo of the second toast: only message 5 returns.
        toasts().undo();
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{5, 4, 3}));
        QCOMPARE(deletionsAfter(6499ms), 0);
        m_fixture.clock->advance(1ms);
        QVERIFY(server().waitForRequests(2));
        QCOMPARE(m_fixture.postedIDs(u"/v1/notifications/delete"_s), (QList<QList<qint64>>{{1, 2}}));
        QVERIFY(inbox().pendingDelete().isEmpty());
    }

    void undoPutsMessagesBackNewestFirst()
    {
        const QString date = u"2025-03-01T08:30:00Z"_s;
        m_fixture.loadList({inboxMessageJson(7, false, date), inboxMessageJson(9, false, u"2025-02-01T08:30:00Z"_s),
                            inboxMessageJson(8, false, date), inboxMessageJson(6, true, date)});
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{8, 7, 6, 9}));
        acceptDeletions();
        inbox().deleteMessages({8, 6, 9});
        QCOMPARE(inbox().unread(), 1);
        m_fixture.clock->advance(5900ms);
        toasts().undo();
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{8, 7, 6, 9}));
        QCOMPARE(inbox().unread(), 3);
        QVERIFY(!toasts().current());
        QCOMPARE(deletionsAfter(1s), 0);
    }

    // While the undo is offered, neither a background refresh nor a load brings the messages back; a sign-out
    // drops them unsent.
    void pendingDeletionsStayHidden()
    {
        m_fixture.loadList(fiveMessages());
        acceptDeletions();
        inbox().deleteMessages({1, 5});
        m_fixture.serveCount(3);
        await(inbox().refreshUnread());
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{3, 2, 4}));
        QCOMPARE(inbox().unread(), 2);
        await(inbox().load());
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{4, 3, 2}));

        m_fixture.store->signOut();
        inbox().reset();
        QVERIFY(inbox().pendingDelete().isEmpty());
        // The toast is still up, but its undo finds nothing to restore.
        toasts().undo();
        QVERIFY(inbox().items().isEmpty());
        QCOMPARE(deletionsAfter(7s), 0);
    }

    // A refused deletion stays pending and hidden, and the next flush sends it again.
    void aRefusedDeletionIsSentAgain()
    {
        m_fixture.loadList(fiveMessages());
        server().routeSequence("POST", u"/v1/notifications/delete"_s,
                               {FakeResponse::json(500, QJsonObject()), FakeResponse::json(200, QJsonObject())});
        inbox().deleteMessages({1, 2});
        m_fixture.clock->advance(6500ms);
        QVERIFY(server().waitForRequests(2));
        QTRY_COMPARE(inbox().pendingDelete().size(), 2);
        await(inbox().load());
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{5, 4, 3}));

        inbox().deleteMessages({3});
        m_fixture.clock->advance(6500ms);
        QVERIFY(server().waitForRequests(4));
        QCOMPARE(m_fixture.postedIDs(u"/v1/notifications/delete"_s), (QList<QList<qint64>>{{1, 2}, {1, 2, 3}}));
        QTRY_VERIFY(inbox().pendingDelete().isEmpty());

        // Signed out, a flush keeps what is pending.
        inbox().deleteMessages({4});
        m_fixture.store->signOut();
        await(inbox().flushPendingDeletes());
        QCOMPARE(inbox().pendingDelete().keys(), QList<qint64>{4});
    }

    void deleteAllRead()
    {
        m_fixture.loadList(fiveMessages());
        inbox().deleteAllRead();
        QCOMPARE(m_fixture.shownIDs(), (QList<qint64>{3, 2, 1}));
        QCOMPARE(toasts().current()->message, u"Deleted 2 messages"_s);
        const QUuid shown = toasts().current()->id;
        inbox().deleteAllRead(); // nothing read is left: no toast
        QCOMPARE(toasts().current()->id, shown);
    }
};

PELKO_TEST(InboxStoreTest)
#include "tst_inbox_store.moc"
