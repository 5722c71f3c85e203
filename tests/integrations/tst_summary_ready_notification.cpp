#include "core/app_language.h"
#include "integrations/summary_ready_notification.h"
#include "platform/desktop_notifications.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_summary_ready_notification_detail {

constexpr auto kPrivateBusFlag = "PELKO_TEST_PRIVATE_NOTIFICATIONS";

// The desktop's notification service as far as Notify goes: it remembers every call and answers with an id,
// the same id for a call that replaces an earlier notification.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        uint replaces = 0;
        QString title;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesID, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append(Call{replacesID, summary, body, hints});
        return replacesID != 0 ? replacesID : uint(100 + calls.size());
    }
};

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
        if (QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty())
            QSKIP("needs dbus-run-session");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tst_summary_ready_notification_detail::kPrivateBusFlag), u"1"_s);
        child.setProcessEnvironment(environment);
        child.start(u"dbus-run-session"_s, {u"--"_s, QCoreApplication::applicationFilePath(), u"-class"_s,
                                            u"SummaryReadyNotificationBusTest"_s});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains(" passed, 0 failed, 0 skipped") && !output.contains("Totals: 0 passed"),
                 output.constData());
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
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"notifications"_s);
        QVERIFY(peer.isConnected());
        QVERIFY(peer.registerObject(QString::fromLatin1(DesktopNotifications::kPath), &m_service,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(peer.registerService(QString::fromLatin1(DesktopNotifications::kService)));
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
        QDBusConnection::disconnectFromBus(u"notifications"_s);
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
    tst_summary_ready_notification_detail::FakeNotificationService m_service;
};

PELKO_TEST(SummaryNotificationNameTest)
PELKO_TEST(SummaryReadyNotificationBusTest)
#include "tst_summary_ready_notification.moc"
