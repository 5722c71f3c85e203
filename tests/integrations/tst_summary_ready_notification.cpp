#include "core/app_language.h"
#include "integrations/summary_ready_notification.h"
#include "platform/desktop_notifications.h"
#include "support/fake_notification_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_summary_ready_notification_detail {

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
        QTest::newRow("course and padded title") << u"  Week 3  "_s << u"Algorithms"_s << u"Algorithms · Week 3"_s;
        QTest::newRow("title names the course") << u"ALGORITHMS week 3"_s << u"Algorithms"_s << u"ALGORITHMS week 3"_s;
        QTest::newRow("no title, no course") << QString() << QString() << QString();
        QTest::newRow("blank title, course") << u" \n"_s << u"Algorithms"_s << u"Algorithms"_s;
        // Cut after 31 characters, the last of which is a blank that goes too.
        QTest::newRow("title of 40") << u"abcdefghij"_s.repeated(3) + u" "_s + u"z"_s.repeated(9) << QString()
                                     << u"abcdefghij"_s.repeated(3) + u"…"_s;
        QTest::newRow("title of 32") << u"t"_s.repeated(32) << QString() << u"t"_s.repeated(32);
        // The course is clipped before the title is searched for it.
        QTest::newRow("course of 25") << u"Intro to Programming Languages"_s << u"Intro to Programming L"_s + u"xyz"_s
                                      << u"Intro to Programmin… · Intro to Programming Languages"_s;
    }
    void name()
    {
        QFETCH(QString, title);
        QFETCH(QString, course);
        QFETCH(QString, name);
        QCOMPARE(summaryNotificationName(title, course.isNull() ? std::optional<QString>() : course), name);
    }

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
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class SummaryReadyNotificationBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty(tst_summary_ready_notification_detail::kPrivateBusFlag))
            QSKIP("runs in the child that SummaryNotificationNameTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void init()
    {
        m_service.calls.clear();
        setRecordingOnScreenCheck({});
        AppLanguage::applyLive(AppLanguage::zhHans);
    }
    void cleanupTestCase()
    {
        setRecordingOnScreenCheck({});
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
        const QString identifier = u"summary|"_s + id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(first.hints.value(u"x-pelko-identifier"_s).toString(), identifier);
        QCOMPARE(first.hints.value(u"x-pelko-thread"_s).toString(), u"summary"_s);
        QCOMPARE(posted[0][0].toString(), identifier);

        // A second summary of the same recording takes the first one's place; an unfiled one names no folder.
        AppLanguage::applyLive(AppLanguage::en);
        postSummaryReadyNotification(id, u"Week 3"_s, std::nullopt);
        QVERIFY(posted.wait());
        QCOMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls[1].title, u"“Week 3” summary is ready"_s);
        QCOMPARE(m_service.calls[1].body, u"Tap to view"_s);
        QCOMPARE(m_service.calls[1].replaces, posted[0][1].toUInt());

        postSummaryReadyNotification(QUuid::createUuid(), QString(), std::nullopt);
        QVERIFY(posted.wait());
        QCOMPARE(m_service.calls[2].title, u"Your summary is ready"_s);
        QCOMPARE(m_service.calls[2].replaces, 0u);
    }

    void notWhileTheRecordingIsOnScreen()
    {
        const QUuid shown = QUuid::createUuid();
        setRecordingOnScreenCheck([shown](const QUuid &id) { return id == shown; });
        QSignalSpy posted(&DesktopNotifications::shared(), &DesktopNotifications::posted);
        postSummaryReadyNotification(shown, u"Week 3"_s, std::nullopt);
        postSummaryReadyNotification(QUuid::createUuid(), u"Week 4"_s, std::nullopt);
        QVERIFY(posted.wait());
        QTest::qWait(50);
        QCOMPARE(m_service.calls.size(), 1);
        QCOMPARE(m_service.calls[0].title, u"「Week 4」的总结好了"_s);
    }

private:
    test::FakeNotificationService m_service;
};

PELKO_TEST(SummaryNotificationNameTest)
PELKO_TEST(SummaryReadyNotificationBusTest)
#include "tst_summary_ready_notification.moc"
