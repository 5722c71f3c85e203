// What the inbox announces: the shape of a notification's text, local notifications for new messages on a session
// bus of the test's own (a fake notification service, with and without body markup, and none at all), and the
// account refresh that a "plan" message asks for.
#include "core/settings.h"
#include "inbox_fixture.h"
#include "support/fake_notification_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_inbox_notices_detail {

constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_INBOX_NOTIFICATIONS";

QList<QJsonObject> unreadMessages(qint64 from, qint64 to)
{
    QList<QJsonObject> messages;
    for (qint64 id = to; id >= from; --id)
        messages.append(inboxMessageJson(id, false));
    return messages;
}

QJsonObject planMessage(qint64 id, bool read)
{
    return inboxMessageJson(id, read, u"2025-03-01T08:30:00Z"_s, QJsonObject{{u"kind"_s, u"plan"_s}});
}

} // namespace tst_inbox_notices_detail

class InboxNoticeTest : public QObject
{
    Q_OBJECT
    InboxFixture m_fixture;

    InboxStore &inbox() { return *m_fixture.inbox; }

    // Refreshes in the background against a server holding `messages`.
    void refreshWith(const QList<QJsonObject> &messages)
    {
        int unread = 0;
        for (const QJsonObject &message : messages)
            unread += message.value(u"read"_s).toBool() ? 0 : 1;
        m_fixture.serveCount(std::max(unread, 1));
        m_fixture.serveList(messages);
        await(inbox().refreshUnread());
    }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void bodyText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("heading and strong") << u"## Title\nSee **this** now"_s << u"Title\nSee this now"_s;
        QTest::newRow("underscores, blanks, empty lines") << u"  __a__ \t\n\n#\n# b #"_s << u"a\n\n\nb #"_s;
        QTest::newRow("indented heading stays") << u" ## x"_s << u"## x"_s;
        QTest::newRow("500 characters") << u"x"_s.repeated(500) << u"x"_s.repeated(300);
        QTest::newRow("clusters count once") << u"👍🏽"_s.repeated(301) << u"👍🏽"_s.repeated(300);
    }
    void bodyText()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(InboxStore::notificationBodyText(body), text);
    }

    // A "plan" message refreshes the account once per new id; the first sighting for a user only sets the mark.
    void planMessagesRefreshTheAccount()
    {
        using tst_inbox_notices_detail::planMessage;
        m_fixture.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s));
        const QString key = u"inbox.lastPlanRefreshID.U1"_s;
        QCOMPARE(InboxStore::planRefreshKey(), std::optional(key));

        refreshWith({planMessage(42, false), inboxMessageJson(44, false)});
        QCOMPARE(Settings::standard().intValue(key), std::optional<qint64>(42));
        QVERIFY(!inbox().planNoticePending());
        await(inbox().carryOutPlanRefresh(*m_fixture.store));
        QCOMPARE(m_fixture.count("GET", u"/v1/me"_s), 0);

        refreshWith({planMessage(50, false), planMessage(42, false)});
        QVERIFY(inbox().planNoticePending());
        QCOMPARE(inbox().pendingPlanID(), 50);
        await(inbox().carryOutPlanRefresh(*m_fixture.store));
        QCOMPARE(m_fixture.count("GET", u"/v1/me"_s), 1);
        QCOMPARE(Settings::standard().intValue(key), std::optional<qint64>(50));
        QVERIFY(!inbox().planNoticePending());

        refreshWith({planMessage(50, false), planMessage(42, false)});
        QVERIFY(!inbox().planNoticePending());
        refreshWith({planMessage(60, true), planMessage(50, false)});
        QVERIFY(!inbox().planNoticePending());
        await(inbox().carryOutPlanRefresh(*m_fixture.store));
        QCOMPARE(m_fixture.count("GET", u"/v1/me"_s), 1);

        // A reset forgets a request not carried out yet.
        refreshWith({planMessage(70, false)});
        QVERIFY(inbox().planNoticePending());
        inbox().reset();
        QVERIFY(!inbox().planNoticePending());
        QCOMPARE(inbox().pendingPlanID(), 0);
        await(inbox().carryOutPlanRefresh(*m_fixture.store));
        QCOMPARE(m_fixture.count("GET", u"/v1/me"_s), 1);
    }

    // Notifications need a session bus: the class below runs in a child with a bus of its own, where the test's
    // service is the only notification service there is.
    void onAPrivateBus()
    {
        const QByteArray output = runClassOnPrivateBus(u"InboxNotificationBusTest"_s,
                                                       tst_inbox_notices_detail::kPrivateBusFlag);
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class InboxNotificationBusTest : public QObject
{
    Q_OBJECT
    InboxFixture m_fixture;
    FakeNotificationService m_service;
    const QString m_watermark = u"inbox.lastNotifiedID.U1"_s;

    InboxStore &inbox() { return *m_fixture.inbox; }

    void refreshWith(const QList<QJsonObject> &messages)
    {
        m_fixture.serveCount(int(messages.size()));
        m_fixture.serveList(messages);
        await(inbox().refreshUnread());
    }
    QStringList postedTitles() const
    {
        QStringList titles;
        for (const FakeNotificationService::Call &call : m_service.calls)
            titles << call.title;
        return titles;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty(tst_inbox_notices_detail::kPrivateBusFlag))
            QSKIP("runs in the child that InboxNoticeTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void init()
    {
        m_fixture.setUp();
        m_service.calls.clear();
        m_service.capabilities.clear();
    }
    void cleanup() { m_fixture.tearDown(); }
    void cleanupTestCase() { FakeNotificationService::unregister(); }

    // The first refresh for a user announces the three newest unread messages, oldest of them first.
    void firstRefreshAnnouncesTheNewestThree()
    {
        refreshWith(tst_inbox_notices_detail::unreadMessages(1, 5));
        QCOMPARE(postedTitles(), (QStringList{u"Title 3"_s, u"Title 4"_s, u"Title 5"_s}));
        const FakeNotificationService::Call &first = m_service.calls.first();
        QCOMPARE(first.appName, u"Pelko"_s);
        QCOMPARE(first.body, u"Body 3"_s);
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.hints.value(u"desktop-entry"_s).toString(), u"pelko"_s);
        QCOMPARE(first.hints.value(u"x-pelko-identifier"_s).toString(), u"inbox|U1|3"_s);
        QVERIFY(!first.hints.contains(u"x-pelko-thread"_s));
        QCOMPARE(Settings::standard().intValue(m_watermark), std::optional<qint64>(5));

        // Nothing new: nothing announced.
        refreshWith(tst_inbox_notices_detail::unreadMessages(1, 5));
        QCOMPARE(m_service.calls.size(), 3);
    }

    // Past the mark, more than three new messages at once: only the three newest are announced.
    void onlyTheNewestThreePastTheMark()
    {
        Settings::standard().setInt(m_watermark, 10);
        QList<QJsonObject> messages = tst_inbox_notices_detail::unreadMessages(11, 15);
        messages << inboxMessageJson(9, false) << inboxMessageJson(16, true);
        refreshWith(messages);
        QCOMPARE(postedTitles(), (QStringList{u"Title 13"_s, u"Title 14"_s, u"Title 15"_s}));
        QCOMPARE(Settings::standard().intValue(m_watermark), std::optional<qint64>(15));
    }

    // Server text reaches a service that renders markup escaped, and any other as it is.
    void markupIsEscapedForServicesThatRenderIt_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("body-markup") << QStringList{u"body"_s, u"body-markup"_s} << u"&lt;b&gt;x&lt;/b&gt; &amp;"_s;
        QTest::newRow("plain") << QStringList{u"body"_s} << u"<b>x</b> &"_s;
    }
    void markupIsEscapedForServicesThatRenderIt()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        m_service.capabilities = capabilities;
        refreshWith({inboxMessageJson(1, false, u"2025-03-01T08:30:00Z"_s,
                                      QJsonObject{{u"title"_s, u"<i>T</i>"_s}, {u"body"_s, u"<b>x</b> &"_s}})});
        QCOMPARE(m_service.calls.size(), 1);
        QCOMPARE(m_service.calls.first().body, body);
        QCOMPARE(m_service.calls.first().title, u"<i>T</i>"_s);
    }

    // Without a notification service nothing is posted and the mark stays, so the messages are announced once a
    // service is there.
    void noServiceKeepsTheMark()
    {
        FakeNotificationService::unregister();
        Settings::standard().setInt(m_watermark, 2);
        refreshWith(tst_inbox_notices_detail::unreadMessages(1, 4));
        QCOMPARE(m_service.calls.size(), 0);
        QCOMPARE(Settings::standard().intValue(m_watermark), std::optional<qint64>(2));

        QVERIFY(m_service.registerOnSessionBus());
        refreshWith(tst_inbox_notices_detail::unreadMessages(1, 4));
        QCOMPARE(postedTitles(), (QStringList{u"Title 3"_s, u"Title 4"_s}));
    }
};

PELKO_TEST(InboxNoticeTest)
PELKO_TEST(InboxNotificationBusTest)
#include "tst_inbox_notices.moc"
