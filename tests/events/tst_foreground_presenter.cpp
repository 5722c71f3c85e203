/*
 * Feeds notification payloads to the shared ForegroundPresenter and checks what it answers and in
 * which order it hands work on. A Steps recorder plugs into the presenter's hooks and the
 * project-open signal, so a whole reaction becomes one list of words to compare. The desktop path
 * needs a session bus, so ForegroundPresenterTest starts ForegroundPresenterBusTest in a child
 * process on a private one, where a fake service plays the desktop. Presenter and open request are
 * process-wide, so a recorder must be created before the call under test and puts both back when
 * it goes.
 */
#include "core/notification_open_request.h"
#include "events/foreground_presenter.h"
#include "platform/desktop_notifications.h"
#include "support/fake_notification_service.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::tst_foreground_presenter_detail {

// Names the environment variable that marks the child process. The bus class skips itself while it
// is empty, so an ordinary run never registers the fake service on the user's own bus.
constexpr auto kPrivateBusFlag = "PELKO_PRESENTER_PRIVATE_BUS";
// The ids are written in capitals because the recorder upper-cases what it logs, and the expected
// steps use these strings unchanged.
constexpr auto kRecording = "6B29FC40-CA47-1067-B31D-00DD010662DA";
constexpr auto kOther = "0A0B0C0D-1111-2222-3333-444455556666";

QVariantMap push(const QString &type, const QVariantMap &extra = {})
{
    // The extra entries land beside the type inside the inner map, not at the top level. The type
    // goes in last, so it wins over a "type" in extra.
    QVariantMap pelko = extra;
    pelko.insert(u"type"_s, type);
    return {{u"pelko"_s, pelko}};
}

// Records the presenter's hand-offs in the order they happen.
struct Steps {
    QStringList steps;
    QMetaObject::Connection opened;

    Steps()
    {
        NotificationOpenRequest::shared().setProjectID(std::nullopt);
        // The hooks capture this recorder, so it has to stay in place and alive for as long as the
        // presenter can call them.
        ForegroundPresenter::shared().setHooks({
            .scheduleSync = [this] { steps << u"sync"_s; },
            .resumePendingImport = [this] { steps << u"import"_s; },
            .showMainWindow = [this] { steps << u"window"_s; },
        });
        opened = QObject::connect(&NotificationOpenRequest::shared(), &NotificationOpenRequest::projectIDChanged,
                                  [this] {
                                      // A change to no id adds no step, so clearing the request
                                      // does not show up in the list.
                                      if (const auto id = NotificationOpenRequest::shared().projectID())
                                          steps << u"open "_s + id->toString(QUuid::WithoutBraces).toUpper();
                                  });
    }
    ~Steps()
    {
        // The connection has no receiver object that would end it, so it is cut by hand, before
        // the id reset below can call into a recorder that is going away.
        QObject::disconnect(opened);
        ForegroundPresenter::shared().setHooks({});
        NotificationOpenRequest::shared().setProjectID(std::nullopt);
    }
};

} // namespace pelko::tst_foreground_presenter_detail

class ForegroundPresenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrivingWhileInFront_data()
    {
        namespace d = tst_foreground_presenter_detail;
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<bool>("isPush");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("reminder") << QVariantMap() << false << true << QStringList();
        // The same payload as the next row, so the push flag alone decides between a banner and a
        // silent sync.
        QTest::newRow("local with a handled type") << d::push(u"summary_ready"_s) << false << true << QStringList();
        QTest::newRow("push summary_ready") << d::push(u"summary_ready"_s) << true << false << QStringList{u"sync"_s};
        QTest::newRow("push timetable_ready")
            << d::push(u"timetable_ready"_s) << true << false << QStringList{u"import"_s};
        QTest::newRow("push exams_ready") << d::push(u"exams_ready"_s) << true << false << QStringList{u"import"_s};
        QTest::newRow("push of another type") << d::push(u"inbox"_s) << true << true << QStringList();
        QTest::newRow("push type not text")
            << QVariantMap{{u"pelko"_s, QVariantMap{{u"type"_s, 3}}}} << true << true << QStringList();
        QTest::newRow("push without pelko") << QVariantMap{{u"type"_s, u"summary_ready"_s}} << true << true
                                            << QStringList();
    }
    // Local notifications always show; only a push of a handled type is silent and starts its work.
    void arrivingWhileInFront()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(bool, isPush);
        QFETCH(bool, shown);
        QFETCH(QStringList, steps);
        tst_foreground_presenter_detail::Steps record;
        // The steps are compared straight after the call, so the presenter has to run its hooks
        // before it returns.
        const auto presentation = ForegroundPresenter::shared().willPresent(userInfo, isPush);
        QCOMPARE(presentation, shown ? ForegroundPresenter::Presentation::bannerAndSound
                                     : ForegroundPresenter::Presentation::none);
        QCOMPARE(record.steps, steps);
    }

    void click_data()
    {
        namespace d = tst_foreground_presenter_detail;
        const QString recording = QString::fromLatin1(d::kRecording);
        const QString other = QString::fromLatin1(d::kOther);
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("reminder") << QVariantMap() << QStringList{u"window"_s};
        QTest::newRow("summary ready") << QVariantMap{{u"projectID"_s, recording}}
                                       << QStringList{u"open "_s + recording, u"window"_s};
        // The first group of a UUID is not a UUID: nothing is opened, yet the window still comes
        // forward.
        QTest::newRow("projectID not a UUID") << QVariantMap{{u"projectID"_s, u"6B29FC40"_s}}
                                              << QStringList{u"window"_s};
        QTest::newRow("projectID not text") << QVariantMap{{u"projectID"_s, 12}} << QStringList{u"window"_s};
        QTest::newRow("push summary_ready")
            << d::push(u"summary_ready"_s, {{u"recording_id"_s, other}})
            << QStringList{u"open "_s + other, u"window"_s};
        QTest::newRow("recording_id of another type is not read")
            << d::push(u"inbox"_s, {{u"recording_id"_s, other}}) << QStringList{u"window"_s};
        QTest::newRow("timetable_ready") << d::push(u"timetable_ready"_s) << QStringList{u"import"_s, u"window"_s};
        QVariantMap exams = d::push(u"exams_ready"_s);
        // The id goes in at the top level, beside the inner map. It takes precedence over the
        // type: the expected steps open the recording and contain no import.
        exams.insert(u"projectID"_s, recording);
        QTest::newRow("exams_ready with a recording") << exams << QStringList{u"open "_s + recording, u"window"_s};
    }
    // A click opens what it names, or resumes the import, always before the window comes forward.
    void click()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QStringList, steps);
        tst_foreground_presenter_detail::Steps record;
        ForegroundPresenter::shared().didReceive(userInfo);
        QCOMPARE(record.steps, steps);
    }

    void clickOnTheDesktop()
    {
        const QByteArray output = test::runClassOnPrivateBus(u"ForegroundPresenterBusTest"_s,
                                                             tst_foreground_presenter_detail::kPrivateBusFlag);
        // This check must come first, because "!needs" also starts with the "!" that marks a
        // failure below.
        if (output.startsWith("!needs"))
            QSKIP(output.constData());
        QVERIFY2(!output.startsWith('!'), output.constData());
    }
};

class ForegroundPresenterBusTest : public QObject
{
    Q_OBJECT
    test::FakeNotificationService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty(tst_foreground_presenter_detail::kPrivateBusFlag))
            QSKIP("runs in the child that ForegroundPresenterTest starts on a bus of its own");
        QVERIFY(m_service.registerOnSessionBus());
    }
    void cleanupTestCase() { test::FakeNotificationService::unregister(); }

    // The desktop's click on a summary notification opens its recording, then raises the window.
    void clickOpensTheRecording()
    {
        namespace d = tst_foreground_presenter_detail;
        const QString recording = QString::fromLatin1(d::kRecording);
        d::Steps record;
        // The second install must change nothing. Were the presenter connected twice, one click
        // would log open, window, open, window and the comparison below would fail.
        ForegroundPresenter::shared().installAsNotificationDelegate();
        ForegroundPresenter::shared().installAsNotificationDelegate();
        DesktopNotifications &desktop = DesktopNotifications::shared();
        QSignalSpy posted(&desktop, &DesktopNotifications::posted);
        QSignalSpy activated(&desktop, &DesktopNotifications::activated);
        desktop.post(DesktopNotification{u"summary|"_s + recording, u"Ready"_s, u"Tap"_s, QString(),
                                         {{u"projectID"_s, recording}}});
        QVERIFY(posted.wait(test::kHangLimitMs));
        // The click needs the id that the posted signal carries as its second argument, hence the
        // wait before it.
        m_service.click(posted.constFirst().at(1).toUInt());
        QVERIFY(activated.wait(test::kHangLimitMs));
        QCOMPARE(record.steps, (QStringList{u"open "_s + recording, u"window"_s}));
        // Another application's notification ids mean nothing to us.
        m_service.click(9999);
        // An ignored click gives no signal to wait for, so a further post serves as a marker: once
        // it is posted, the count must still be 1.
        desktop.post(DesktopNotification{u"other"_s, u"Other"_s, QString(), QString(), {}});
        QVERIFY(posted.wait(test::kHangLimitMs));
        QCOMPARE(activated.size(), 1);
    }
};

// The child is asked for the second class by its name as a string, so a rename has to change both
// places.
PELKO_TEST(ForegroundPresenterTest)
PELKO_TEST(ForegroundPresenterBusTest)

#include "tst_foreground_presenter.moc"
