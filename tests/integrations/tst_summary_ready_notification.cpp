/*
 * Tests how the summary notice is worded, when it is posted and what a click on it returns. The
 * wording tests call plain functions; their class also starts the second class in a child process
 * with its own bus and turns the child's output into a skip, a pass or a failure. In the child,
 * notices travel through DesktopNotifications to m_service, a fake service that records the calls,
 * and its answer comes back as the posted signal. The other m_ fields play the application's state
 * and are read through the installed environment, so a test sets them before it posts.
 */
#include "core/app_language.h"
#include "integrations/summary_ready_notification.h"
#include "platform/desktop_notifications.h"
#include "support/fake_notification_service.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_summary_ready_notification_detail {

// Links the two classes: onAPrivateBus() passes this name to the runner, and initTestCase() skips
// the bus tests unless an environment variable of that name is set and not empty.
constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_NOTIFICATIONS";

} // namespace tst_summary_ready_notification_detail

class SummaryNotificationNameTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void name_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("course"); // null: none
        QTest::addColumn<QString>("name");
        QTest::newRow("course and padded title") << u"  Linear Algebra  "_s << u"Math"_s << u"Math · Linear Algebra"_s;
        QTest::newRow("title names the course") << u"ALGORITHMS week 3"_s << u"Algorithms"_s << u"ALGORITHMS week 3"_s;
        QTest::newRow("no title, no course") << QString() << QString() << QString();
        QTest::newRow("blank title, course") << u" \n"_s << u"Algorithms"_s << u"Algorithms"_s;
        // Cut after 31 characters, the last of which is a blank that goes too.
        QTest::newRow("title of 40") << u"abcdefghij"_s.repeated(3) + u" "_s + u"z"_s.repeated(9) << QString()
                                     << u"abcdefghij"_s.repeated(3) + u"…"_s;
        // 35 characters exceed the limit of 32: 31 are kept to leave room for the ellipsis, the
        // 31st is a blank and goes, and 30 letters plus the ellipsis remain.
        QTest::newRow("title of 35, 31st a blank") << u"a"_s.repeated(30) + u" bcde"_s << QString()
                                                   << u"a"_s.repeated(30) + u"…"_s;
        QTest::newRow("lines only") << u"\n\n"_s << u" \n "_s << QString();
        QTest::newRow("title of 32") << u"t"_s.repeated(32) << QString() << u"t"_s.repeated(32);
        // The course is clipped before the title is searched for it.
        QTest::newRow("course of 25") << u"Intro to Programming Languages"_s << u"Intro to Programming L"_s + u"xyz"_s
                                      << u"Intro to Programmin… · Intro to Programming Languages"_s;
        // At 21 characters the course is over its limit of 20 and becomes 19 plus an ellipsis. The
        // title holds that clipped form but not the full course, so this row fails if the search
        // uses the unclipped text.
        QTest::newRow("course of 21, clipped form in the title") << u"MATHEMATICAL ANALYS… week 2"_s
                                                                 << u"Mathematical Analysis"_s
                                                                 << u"MATHEMATICAL ANALYS… week 2"_s;
        // Letter case compared by full folding: ß and SS are the same word.
        QTest::newRow("folded case") << u"STRASSENBAU 1"_s << u"Straßenbau"_s << u"STRASSENBAU 1"_s;
        // Both parts are clipped on their own, so the joined name may pass 32 characters. The
        // title's 31st character is an x, so nothing is trimmed before the ellipsis, and inner
        // line breaks stay.
        QTest::newRow("long course, long lines") << u"x\n"_s.repeated(100) << u"y"_s.repeated(300)
                                                 << u"y"_s.repeated(19) + u"… · "_s + u"x\n"_s.repeated(15) + u"x…"_s;
    }
    void name()
    {
        QFETCH(QString, title);
        QFETCH(QString, course);
        QFETCH(QString, name);
        // A null course column becomes no course at all; the "lines only" row passes a present but
        // blank course, which must give the same result.
        QCOMPARE(summaryNotificationName(title, course.isNull() ? std::optional<QString>() : course), name);
    }

    // The limit includes the ellipsis: 25 characters at a limit of 20 become 19 plus the mark. In
    // the second check each accented letter is two UTF-16 units, so 40 units count as 20
    // characters and nothing is cut.
    void clipping()
    {
        QCOMPARE(clippedText(u"c"_s.repeated(25), 20), u"c"_s.repeated(19) + u"…"_s);
        // Counted as the reader sees them.
        QCOMPARE(clippedText(u"e\u0301"_s.repeated(20), 20), u"e\u0301"_s.repeated(20));
    }

    // The notification needs the desktop's bus: the class below runs in a child with a bus of its own, where the
    // test's service is the only notification service there is.
    void onAPrivateBus()
    {
        const QByteArray output = test::runClassOnPrivateBus(u"SummaryReadyNotificationBusTest"_s,
                                                             tst_summary_ready_notification_detail::kPrivateBusFlag);
        // This prefix has to be tested first, as it also starts with the '!' that marks a failure
        // below.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class SummaryReadyNotificationBusTest : public QObject
{
    Q_OBJECT

    // What the application tells the notice; each test sets its own.
    bool m_visible = true;
    std::optional<QUuid> m_opened;
    NotificationPermission m_permission = NotificationPermission::authorized;
    bool m_acceptsAsking = true;
    int m_asked = 0;

    // The callbacks capture this and read the fields when called, so a test can change a field
    // without installing the environment again. The object must outlive the installed environment,
    // which cleanupTestCase() therefore replaces.
    void useEnvironment()
    {
        SummaryNoticeEnvironment environment;
        environment.visible = [this] { return m_visible; };
        environment.openedRecordingID = [this] { return m_opened; };
        environment.permission = [this]() -> QCoro::Task<NotificationPermission> { co_return m_permission; };
        environment.ensureAuthorization = [this]() -> QCoro::Task<bool> {
            ++m_asked;
            co_return m_permission == NotificationPermission::authorized
                || (m_permission == NotificationPermission::notDetermined && m_acceptsAsking);
        };
        setSummaryNoticeEnvironment(std::move(environment));
    }
    // Posts a notice for `id` and, when one is expected, waits until the service has it; a sentinel notice for
    // another recording shows that nothing for `id` was queued before it.
    qsizetype postAndCount(const QUuid &id)
    {
        const qsizetype before = m_service.calls.size();
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        postSummaryReadyNotification(id, u"Week 3"_s, std::nullopt);
        const bool wasVisible = m_visible;
        const NotificationPermission permission = m_permission;
        // The sentinel has to get through whatever the test has set, so the fields are opened up
        // for it. The count holds only if the first post has already read its own values by now;
        // otherwise a notice expected to be held back would go out.
        m_visible = true;
        m_permission = NotificationPermission::authorized;
        m_opened.reset();
        const QUuid sentinel = QUuid::createUuid();
        postSummaryReadyNotification(sentinel, u"sentinel"_s, std::nullopt);
        m_visible = wasVisible;
        m_permission = permission;
        // Until this side has the answer too, so no later test sees it arrive.
        const auto sentinelPosted = [&] {
            return std::any_of(posted.cbegin(), posted.cend(), [&](const QList<QVariant> &arguments) {
                return arguments.value(0).toString() == summaryNotificationIdentifier(sentinel);
            });
        };
        // -1 matches no expected count, so a lost sentinel fails the test instead of passing as
        // zero notices.
        if (!QTest::qWaitFor(sentinelPosted, test::kHangLimitMs))
            return -1;
        // The last 1 is the sentinel: going from 0 calls to 2 means one notice for `id`.
        return m_service.calls.size() - before - 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the whole class. It comes before the registration, so an ordinary run
        // does not put the fake service on the user's session bus.
        if (qEnvironmentVariableIsEmpty(tst_summary_ready_notification_detail::kPrivateBusFlag))
            QSKIP("runs in the child that SummaryNotificationNameTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void init()
    {
        // The service stays registered for the whole class, so calls recorded by earlier tests
        // must go before sizes and indexes are checked.
        m_service.calls.clear();
        m_visible = true;
        m_opened.reset();
        m_permission = NotificationPermission::authorized;
        m_acceptsAsking = true;
        m_asked = 0;
        useEnvironment();
        AppLanguage::applyLive(AppLanguage::zhHans);
    }
    void cleanupTestCase()
    {
        setSummaryNoticeEnvironment({});
        AppLanguage::resetForTesting();
        test::FakeNotificationService::unregister();
    }

    void postsAndReplacesPerRecording()
    {
        const QUuid id = QUuid::createUuid();
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        postSummaryReadyNotification(id, u"Week 3"_s, u"Algorithms"_s);
        QVERIFY(posted.wait());
        QCOMPARE(m_service.calls.size(), 1);
        const auto first = m_service.calls[0];
        QCOMPARE(first.title, u"「Algorithms · Week 3」的总结好了"_s);
        QCOMPARE(first.body, u"点开查看"_s);
        QCOMPARE(first.replaces, 0u);
        // Spelled out rather than taken from summaryNotificationIdentifier(), so a change in the
        // format shows up here.
        const QString identifier = u"summary|"_s + id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(first.hints.value(u"x-pelko-identifier"_s).toString(), identifier);
        QCOMPARE(first.hints.value(u"x-pelko-thread"_s).toString(), u"summary"_s);
        QCOMPARE(first.hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
        QCOMPARE(first.actions.value(0), u"default"_s);
        QCOMPARE(posted[0][0].toString(), identifier);

        // A second summary of the same recording takes the first one's place; an unfiled one names no folder.
        AppLanguage::applyLive(AppLanguage::en);
        postSummaryReadyNotification(id, u"Week 3"_s, std::nullopt);
        QVERIFY(posted.wait());
        QCOMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls[1].title, u"“Week 3” summary is ready"_s);
        QCOMPARE(m_service.calls[1].body, u"Tap to view"_s);
        // posted keeps its earlier entries, so posted[0][1] is still the id the service gave the
        // first notice.
        QCOMPARE(m_service.calls[1].replaces, posted[0][1].toUInt());

        postSummaryReadyNotification(QUuid::createUuid(), QString(), std::nullopt);
        QVERIFY(posted.wait());
        QCOMPARE(m_service.calls[2].title, u"Your summary is ready"_s);
        QCOMPARE(m_service.calls[2].replaces, 0u);
    }

    void whenToPost_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("pageOpen");
        QTest::addColumn<NotificationPermission>("permission");
        QTest::addColumn<bool>("acceptsAsking");
        QTest::addColumn<int>("notices");
        QTest::addColumn<int>("asked");
        using P = NotificationPermission;
        // Being visible with this page open holds the notice back before permission is asked for;
        // the next two rows each change one of the two and get a notice.
        QTest::newRow("visible, its page open") << true << true << P::authorized << true << 0 << 0;
        QTest::newRow("visible, another page") << true << false << P::authorized << true << 1 << 1;
        QTest::newRow("hidden, its page open") << false << true << P::authorized << true << 1 << 1;
        // Nobody is asked while the application cannot be seen.
        QTest::newRow("undecided and hidden") << false << false << P::notDetermined << true << 0 << 0;
        QTest::newRow("undecided, visible, accepted") << true << false << P::notDetermined << true << 1 << 1;
        // The asking answers no, as after a refusal less than three days ago.
        QTest::newRow("undecided, visible, declined") << true << false << P::notDetermined << false << 0 << 1;
        QTest::newRow("denied") << true << false << P::denied << true << 0 << 1;
    }
    void whenToPost()
    {
        QFETCH(bool, visible);
        QFETCH(bool, pageOpen);
        QFETCH(NotificationPermission, permission);
        QFETCH(bool, acceptsAsking);
        QFETCH(int, notices);
        QFETCH(int, asked);
        const QUuid id = QUuid::createUuid();
        m_visible = visible;
        // A page is open in either case, so the false rows show that its id is compared, not just
        // that some page is open.
        m_opened = pageOpen ? std::optional(id) : std::optional(QUuid::createUuid());
        m_permission = permission;
        m_acceptsAsking = acceptsAsking;
        QCOMPARE(postAndCount(id), qsizetype(notices));
        // The sentinel asks once itself.
        QCOMPARE(m_asked - 1, asked);
    }

    // A click on the notice hands back its recording; a click on another one, or a button, does not.
    void clickHandsBackTheRecording()
    {
        const QUuid id = QUuid::createUuid();
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        postSummaryReadyNotification(id, u"Week 3"_s, std::nullopt);
        QVERIFY(posted.wait());
        const uint serviceID = posted[0][1].toUInt();
        QSignalSpy activated(&DesktopNotifications::shared(), &DesktopNotifications::activated);
        QVERIFY(test::FakeNotificationService::invokeAction(serviceID, u"other"_s));
        QVERIFY(test::FakeNotificationService::invokeAction(serviceID + 1000, u"default"_s));
        // The matching click goes last: once its signal arrives, the two before it have had their
        // turn, so a size of 1 shows they were ignored.
        QVERIFY(test::FakeNotificationService::invokeAction(serviceID, u"default"_s));
        QVERIFY(activated.wait());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated[0][0].toString(), summaryNotificationIdentifier(id));
        QCOMPARE(activated[0][1].toMap().value(u"projectID"_s).toString(), id.toString(QUuid::WithoutBraces).toUpper());
    }

private:
    test::FakeNotificationService m_service;
};

PELKO_TEST(SummaryNotificationNameTest)
PELKO_TEST(SummaryReadyNotificationBusTest)
#include "tst_summary_ready_notification.moc"
