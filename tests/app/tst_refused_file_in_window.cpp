// A file the import does not take, handed to the running Pelko (`pelko song.ogg`, or opened with it from the
// desktop): the window's toast says it is refused, with a warning mark, not the check mark of work done.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/profile_claim.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/snackbar_host.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// Hands files the import refuses to a running PelkoApp with its main window open, and reads the
// toast that appears there. A file request goes in through handleLaunchRequest, as the arguments
// and the folder they are relative to, and the answer is looked for among the SnackbarHost
// children of the window. The last test instead shows a toast directly through SnackbarCenter, to
// set the check mark of work done against the warning mark. The centre, clock, settings and
// language are shared by the whole process, so init resets what an earlier row could leave behind.
class RefusedFileInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row, not just once per test function, so every file name
    // starts from the same state.
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        OnboardingState::shared().setShowing(false);
        WhatsNewState::shared().isShowing.set(false);
        // The waits below accept whichever toast they find first. One left over from the row
        // before would end the wait early and be compared with the wrong message.
        if (const auto &item = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(item->id);
    }
    // Runs after a failed row too, so the manual clock does not stay installed for tests that
    // follow in the same process.
    void cleanup() { pelko::Clock::setShared(nullptr); }

    void refusalShowsAWarningMark_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an Ogg file") << u"song.ogg"_s;
        QTest::newRow("a FLAC file") << u"concert.flac"_s;
        QTest::newRow("a WebM video") << u"talk.webm"_s;
    }
    void refusalShowsAWarningMark()
    {
        using namespace pelko;
        QFETCH(QString, name);
        // The message is compared with English text further down, so the language is set before
        // the application and its window are built.
        AppLanguage::applyLive(AppLanguage::en);
        const QString folder = test::TestEnvironment::instance().current();
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The same plain text is written in each row; only the file name differs.
        file.write("not imported");
        // Closing flushes the buffered bytes, so the file is complete on disk before the request
        // names it.
        file.close();

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(window);
        app.delegate().handleLaunchRequest({{name}, folder});

        SnackbarHost *host = nullptr;
        // The wait keeps the event loop running between its checks. On a timeout the macro returns
        // from the test, so host is not null below.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (SnackbarHost *candidate : window->findChildren<SnackbarHost *>())
                                         if (candidate->toast())
                                             host = candidate;
                                     return host != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        SnackbarToast *toast = host->toast();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->message(), u"This file format isn't supported."_s);
        QCOMPARE(toast->symbolName(), u"exclamationmark.circle.fill"_s);
        window->close();
    }

    // Files named on the command line that cannot be taken are said by name: one that is not there (a relative
    // path from the launch's folder), and one whose name begins with a dash after a bare "--", which is a file,
    // not an option.
    void namedFilesAreNeverDroppedSilently_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("message");
        // An empty second column means that no file is written, so the name in the request leads
        // nowhere.
        QTest::newRow("a missing file") << QStringList{u"missing-lecture.wav"_s} << QString()
                                        << pelko::IncomingFiles::missingText(u"missing-lecture.wav"_s);
        QTest::newRow("a missing file after --") << QStringList{u"--"_s, u"-dash-lecture.wav"_s} << QString()
                                                 << pelko::IncomingFiles::missingText(u"-dash-lecture.wav"_s);
        // Here the file does exist: "-dash-song.ogg" is written to the folder first, so the
        // expected toast is about its format, where the row above, with no file, expects the
        // missing text.
        QTest::newRow("a dash-named file after --") << QStringList{u"--"_s, u"-dash-song.ogg"_s} << u"-dash-song.ogg"_s
                                                    << u"This file format isn't supported."_s;
    }
    void namedFilesAreNeverDroppedSilently()
    {
        using namespace pelko;
        QFETCH(QStringList, arguments);
        QFETCH(QString, existing);
        QFETCH(QString, message);
        AppLanguage::applyLive(AppLanguage::en);
        const QString folder = test::TestEnvironment::instance().current();
        if (!existing.isEmpty()) {
            // The file is closed by its destructor at the end of this block, before the request is
            // handled.
            QFile file(folder + u'/' + existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not imported");
        }
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(window);
        app.delegate().handleLaunchRequest({arguments, folder});
        SnackbarToast *toast = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (SnackbarHost *candidate : window->findChildren<SnackbarHost *>())
                                         if (candidate->toast())
                                             toast = candidate->toast();
                                     return toast != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->message(), message);
        QCOMPARE(toast->symbolName(), u"exclamationmark.circle.fill"_s);
        // The already-running message of a launch that could not hand over names the same file.
        QCOMPARE(ProfileClaim::openedItems({arguments, folder}).size(), 1);
        window->close();
    }

    // Work done keeps its check mark.
    void confirmationKeepsTheCheckMark()
    {
        using namespace pelko;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(window);
        SnackbarCenter::shared().show(u"Saved"_s, {}, 4);
        SnackbarToast *toast = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (SnackbarHost *candidate : window->findChildren<SnackbarHost *>())
                                         if (candidate->toast())
                                             toast = candidate->toast();
                                     return toast != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        // Only the mark is compared, not the text, so this test does not set the language.
        QCOMPARE(toast->symbolName(), u"checkmark.circle.fill"_s);
        window->close();
    }

private:
    // Replaced by a new clock in each init, so no row inherits the time of another.
    std::shared_ptr<pelko::ManualClock> m_clock;
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
PELKO_TEST(RefusedFileInWindowTest)
#include "tst_refused_file_in_window.moc"
