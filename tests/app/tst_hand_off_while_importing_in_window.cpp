// A second `pelko` with a file while the running window is busy with an import: the window imports a video through
// the cloud route (its upload waits on the fake server), its main thread is held for as long as the second launch
// runs (as the import's own work on it held it), and the second launch hands over a file URL whose name, spaces and
// Chinese characters, is percent-encoded, as the desktop passes it. The launch is taken at once and ends; the file
// reaches the window's Upload page under its own name.
#include "app/app_delegate.h"
#include "app/pelko_app.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "platform/keychain_store.h"
#include "platform/profile_lock.h"
#include "platform/single_instance.h"
#include "road_window.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "upload_page_steps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_hand_off_while_importing_in_window_detail {

// Whether the window's Upload page shows `name` as the file it is about to import.
bool uploadPageOffers(test::RoadWindow &window, const QString &name)
{
    UploadView *page = test::upload_page::shownUploadView(window);
    if (!page || !page->isVisible() || !page->pending() || page->pending()->name != name)
        return false;
    QWidget *block = page->findChild<QWidget *>(u"uploadPendingBlock"_s);
    if (!block || !block->isVisible())
        return false;
    const QList<QLabel *> labels = block->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(), [&name](const QLabel *label) { return label->text() == name; });
}

} // namespace pelko::tst_hand_off_while_importing_in_window_detail

class HandOffWhileImportingInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::RoadWindow m_window;

private Q_SLOTS:
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    void aFileHandedOverWhileAnImportRunsReachesTheWindow()
    {
        using namespace pelko;
        namespace d = tst_hand_off_while_importing_in_window_detail;
        if (QTest::currentTestFailed())
            return;
        const QString folder = test::TestEnvironment::instance().current();
        // The user went through the onboarding on an earlier launch: a file handed over is published at once.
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
        instance.setAnswering([&delegate](const SingleInstance::Request &request) {
            return delegate.handleLaunchRequest(request);
        });

        // A video imported through the cloud route, its upload held by the server: the import is under way.
        test::FakeServer &server = *m_window.server;
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        server.route("POST", test::upload_page::kTranscriptionsPath, test::FakeResponse::heldBy(held));
        const auto releaseUpload = qScopeGuard([held] { held->drop(); });
        QVERIFY(test::upload_page::useCloudRoute(server));
        const auto forgetKey = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey); });
        const QString sound = folder + u"/tone.wav"_s;
        QVERIFY(test::writeToneSteps(sound, {440}, 8));
        const QString video = folder + u"/week 2.mp4"_s;
        QVERIFY(test::writeVideo(video, 8, sound));
        test::upload_page::importThroughUploadPage(m_window, video);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, test::kHangLimitMs);

        const QString name = u"第三讲 Lecture notes.mp4"_s;
        QVERIFY(QFile::copy(video, folder + u'/' + name));
        const QString argument = QUrl::fromLocalFile(folder + u'/' + name).toString(QUrl::FullyEncoded);
        QVERIFY(argument.contains(u"%E7%AC%AC%E4%B8%89%E8%AE%B2%20Lecture%20notes.mp4"_s));

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PELKO_BINARY), {argument});
        QVERIFY(second.waitForStarted());
        const auto endSecond = qScopeGuard([&second] {
            if (second.state() != QProcess::NotRunning) {
                second.kill();
                second.waitForFinished();
            }
        });
        // The main thread serves no event until the launch has ended or given up (then it says Pelko is running).
        QString said;
        const QDeadlineTimer limit(test::kHangLimit);
        while (!second.waitForFinished(100) && !limit.hasExpired()) {
            said += QString::fromLocal8Bit(second.readAllStandardError());
            if (said.contains(u"Pelko is already running"_s) || said.contains(u"Pelko 已在运行"_s))
                break;
        }
        said += QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(second.state() == QProcess::NotRunning, qPrintable(u"the second launch did not end: "_s + said));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // Once the main thread comes back to its events, the file is shown on the Upload page, named as on disk.
        QTRY_VERIFY_WITH_TIMEOUT(d::uploadPageOffers(m_window, name), test::kHangLimitMs);
        QCOMPARE(m_window.router().currentRoute().kind(), Route::Kind::upload);
    }
};

PELKO_TEST(HandOffWhileImportingInWindowTest)
#include "tst_hand_off_while_importing_in_window.moc"
