// A second `pelko` whose request is longer than the running one takes (three links of 100 KB each): the launch
// brings the window forward, says which links it did not open and ends with a failure, and the window is handed none
// of them. One such link alone fits, is handed over whole, and the launch ends as usual.
#include "app/app_delegate.h"
#include "app/pelko_app.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "platform/profile_lock.h"
#include "platform/single_instance.h"
#include "road_window.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

class HandOffTooLongInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::RoadWindow m_window;

private Q_SLOTS:
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    void aLaunchSaysWhatItCouldNotHandOver_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("taken");
        QTest::newRow("one link of 100 KB is handed over") << 1 << true;
        QTest::newRow("three links of 100 KB are too long") << 3 << false;
    }
    void aLaunchSaysWhatItCouldNotHandOver()
    {
        using namespace pelko;
        QFETCH(int, links);
        QFETCH(bool, taken);
        if (QTest::currentTestFailed())
            return;
        const QString folder = test::TestEnvironment::instance().current();
        // The user went through the onboarding on an earlier launch: a link handed over is followed at once.
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        // This process is the running Pelko: it holds the profile and listens where a launch looks.
        ProfileLock profile(appSupportFolder());
        QCOMPARE(profile.tryTake(), ProfileLock::Outcome::taken);
        const QString runtime = folder + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SingleInstance instance(runtime + u"/pelko-instance"_s);
        QVERIFY(instance.listen());
        AppDelegate &delegate = m_window.app->delegate();
        QList<SingleInstance::Request> received;
        instance.setAnswering([&delegate, &received](const SingleInstance::Request &request) {
            received.append(request);
            return delegate.handleLaunchRequest(request);
        });
        const Route::Kind before = m_window.router().currentRoute().kind();
        QVERIFY(before != Route::Kind::events);

        QStringList arguments;
        for (int i = 0; i < links; ++i)
            arguments.append(u"pelko://events?note%1="_s.arg(i) + QString(100 * 1024, QChar(u'a' + i)));
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PELKO_BINARY), arguments);
        QVERIFY(second.waitForStarted());
        const auto endSecond = qScopeGuard([&second] {
            if (second.state() != QProcess::NotRunning) {
                second.kill();
                second.waitForFinished();
            }
        });

        if (taken) {
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, test::kHangLimitMs);
            const QString said = QString::fromLocal8Bit(second.readAllStandardError());
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QVERIFY2(second.exitCode() == 0, qPrintable(said));
            QCOMPARE(received.size(), 1);
            QCOMPARE(received.first().arguments, arguments);
            return;
        }

        // The launch names each link, shortened, says why, and waits on its notice: it does not end as if the
        // window had taken them.
        QString said;
        const auto saysNotOpened = [&] {
            said += QString::fromLocal8Bit(second.readAllStandardError());
            return said.contains(u"weren’t opened: together they are too long"_s)
                   || said.contains(u"没有打开：它们合起来太长"_s);
        };
        QTRY_VERIFY_WITH_TIMEOUT(saysNotOpened() || second.state() == QProcess::NotRunning, test::kHangLimitMs);
        saysNotOpened();
        QVERIFY2(second.state() == QProcess::Running,
                 qPrintable(u"the launch ended with %1 without a word: "_s.arg(second.exitCode()) + said));
        QVERIFY2(saysNotOpened(), qPrintable(said));
        for (int i = 0; i < links; ++i)
            QVERIFY2(said.contains(u"pelko://events?note%1="_s.arg(i) + QString(8, QChar(u'a' + i))),
                     qPrintable(said.left(2000)));
        QVERIFY2(said.size() < 4000, "the links were named whole");
        // The window came forward and was handed none of the links.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, test::kHangLimitMs);
        QVERIFY(received.first().arguments.isEmpty());
        ::kill(pid_t(second.processId()), SIGTERM);
        QVERIFY(second.waitForFinished(test::kHangLimitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(m_window.router().currentRoute().kind(), before);
    }
};

PELKO_TEST(HandOffTooLongInWindowTest)
#include "tst_hand_off_too_long_in_window.moc"
