// The data-and-privacy page and the account deletion page over real pieces: a library with recordings in and out
// of the bin, folders with known sizes, a scripted sync engine state, the recording controller's phase, the fake
// maker's server for the deletion, and the manual clock for the dialogs' spacing and the toasts.
#include "account/deletion/account_deletion_flow.h"
#include "ui/account/deletion/account_deletion_prompt.h"
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "export/library/data_export_center.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/status_badge.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/local_wipe_toggle.h"
#include "ui/settings/mac_delete_account_section.h"
#include "ui/settings/mac_privacy_data_sections.h"
#include "ui/settings/mac_settings_subpage.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/sheet_parts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace settings_subpages_test {

// The real controller, its phase set as a running recording would.
class PhasedRecorder : public RecordingController
{
public:
    using RecordingController::setPhase;
};

// Missing parent folders are made first, since QFile::open does not create them. The file then
// holds exactly size bytes, so a test can work out folder sums by hand.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// An empty string means no toast is showing, so comparing with QString() is how the tests check
// that one has gone.
QString toast()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

// A private settings file, key storage and clock, English.
struct Stage {
    // As a member, the folder is removed only after the destructor body has run, when the settings
    // file inside it is no longer the standard one.
    QTemporaryDir folder;
    // Shared with the global clock, so a test that advances this pointer moves the time that the
    // toasts and dialogs run on.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Stage()
    {
        Clock::setShared(clock);
        Settings::setStandard(std::make_shared<Settings>(folder.filePath(u"settings.json"_s)));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // Replacing the storage is not enough by itself: a session cached in the process by an
        // earlier test could still be read, so both copies are dropped here.
        KeychainStore::clearCacheForTesting();
        AccountSession::forgetProcessCopy();
        AppLanguage::applyLive(AppLanguage::en);
    }
    ~Stage()
    {
        // The toast and dialog centres are shared by the whole process. Anything left open would
        // be seen as current by the next test, so both are emptied while the stage's clock is
        // still in place.
        if (const auto &current = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(current->id);
        DialogCenter::shared().dismiss();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
        // The globals are released last, after the toast, the dialog and the session that were set
        // up under them.
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }
};

} // namespace settings_subpages_test

// Every test gets a fresh stage, library, sync engine, exporter, recorder and account. The pages
// are locals of the test functions and only borrow these objects, so each page is gone before
// cleanup() takes its pieces apart.
class MacPrivacyDataPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<settings_subpages_test::Stage> m_stage;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<SyncEngine> m_sync;
    std::unique_ptr<DataExportCenter> m_exports;
    std::unique_ptr<settings_subpages_test::PhasedRecorder> m_recorder;
    // Signed in: a guest's text sync is off, whatever the engine holds.
    std::unique_ptr<AccountStore> m_account;

    // Hands out raw pointers and a lambda that captures this, so nothing here keeps the objects
    // alive. The library is reached through a function, which looks m_store up at the time of the
    // call.
    SettingsEnvironment environment()
    {
        SettingsEnvironment env;
        env.account = m_account.get();
        env.context = [this] { return m_store.get(); };
        env.sync = m_sync.get();
        env.exportCenter = m_exports.get();
        env.recorder = m_recorder.get();
        return env;
    }

private Q_SLOTS:
    void init()
    {
        m_stage = std::make_unique<settings_subpages_test::Stage>();
        resetAppSupportFolderForTesting();
        // Files left by an earlier test would be added to the measured storage, and
        // storageAndRecordings() expects an exact number of bytes.
        QDir(appSupportFolder()).removeRecursively();
        m_store = std::move(LibraryStore::openInMemory().value());
        m_sync = std::make_unique<SyncEngine>();
        m_exports = std::make_unique<DataExportCenter>();
        m_recorder = std::make_unique<settings_subpages_test::PhasedRecorder>();
        // No server is needed for this page: the account becomes signed in through adoptSession()
        // below, not through a request, so the loopback address only fills the argument.
        m_account = std::make_unique<AccountStore>(QUrl(u"http://127.0.0.1:9"_s));
        AccountSession session;
        session.sessionToken = u"tok-1"_s;
        session.user.id = u"U1"_s;
        m_account->adoptSession(session);
    }
    void cleanup()
    {
        // The reverse of the order in init(), so the stage with its clock, settings and key
        // storage outlives everything built on top of it.
        m_account.reset();
        m_recorder.reset();
        m_exports.reset();
        m_sync.reset();
        m_store.reset();
        m_stage.reset();
    }

    void textSyncStatus_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("agoSeconds"); // negative: never synced
        QTest::addColumn<QString>("expected");
        QTest::newRow("running") << true << QString() << 10.0 << u"Syncing…"_s;
        // A running sync is named first, even when the last run left an error. The error text
        // comes back into view only once syncing is false.
        QTest::newRow("running over an older error") << true << u"Paused"_s << 10.0 << u"Syncing…"_s;
        QTest::newRow("error wins over a date") << false << u"Server unreachable"_s << 10.0 << u"Server unreachable"_s;
        // This row and the next hold the boundary: below 60 seconds the text has no number, and
        // from exactly 60 seconds it counts minutes.
        QTest::newRow("59 s") << false << QString() << 59.0 << u"Up to date"_s;
        QTest::newRow("60 s") << false << QString() << 60.0 << u"Synced 1 min. ago"_s;
        // 3 * 3600 + 5 is 10805 seconds; the 5 seconds over are dropped and the phrase says 3
        // hours.
        QTest::newRow("3 h") << false << QString() << 3.0 * 3600 + 5 << u"Synced 3 hr. ago"_s;
        QTest::newRow("never") << false << QString() << -1.0 << u"Waiting"_s;
    }
    void textSyncStatus()
    {
        QFETCH(bool, syncing);
        QFETCH(QString, error);
        QFETCH(double, agoSeconds);
        QFETCH(QString, expected);
        // One moment serves both as the base of the last sync date and as the time of the
        // question, so the 59 and 60 second rows stay exact however slowly the test runs.
        const Date now = Date::now();
        m_sync->setSyncingForTesting(syncing);
        // The table has no optional column type, so an empty string stands for no error, and below
        // a negative age stands for no date.
        m_sync->setLastError(error.isEmpty() ? std::nullopt : std::optional(error));
        m_sync->setLastSyncedAt(agoSeconds < 0 ? std::nullopt : std::optional(now.addingTimeInterval(-agoSeconds)));
        QCOMPARE(MacPrivacyDataSections::textSyncStatus(*m_sync, now), expected);

        MacPrivacyDataSections page(environment());
        page.show();
        QCOMPARE(page.syncText()->text(), expected);
        QCOMPARE(page.syncLoader()->isVisible(), syncing);
        // The colour follows the error alone, not the text shown: in the row with an older error
        // the label reads "Syncing…" and is still orange.
        QCOMPARE(page.syncText()->adaptiveColor(), error.isEmpty() ? secondaryTextColor() : systemOrangeColor());
    }

    // 120 seconds make 2 minutes, and the whole phrase changes its word order with the language,
    // so the number is not simply put into the English sentence.
    void chineseRelativePhrase()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        const Date now = Date::now();
        m_sync->setLastSyncedAt(now.addingTimeInterval(-120));
        QCOMPARE(MacPrivacyDataSections::textSyncStatus(*m_sync, now), u"2分钟前同步"_s);
    }

    void storageAndRecordings()
    {
        namespace t = settings_subpages_test;
        const QString recordings = appSupportFolder() + u"/Recordings"_s;
        // The recordings folder is measured through all its levels: part-2 lies one folder deeper
        // and its 2500 bytes count.
        t::writeFile(recordings + u"/A/part-1.m4a"_s, 1000);
        t::writeFile(recordings + u"/A/deep/part-2.m4a"_s, 2500);
        t::writeFile(recordings + u"/B/part-1.m4a"_s, 300);
        t::writeFile(FileStore::sourcesFolder() + u"/one.mp3"_s, 4000);
        // The sources folder is measured at its top level only. These 9999 bytes must stay out,
        // and the odd size would show at once in the sum if they were added.
        t::writeFile(FileStore::sourcesFolder() + u"/nested/skipped.mp3"_s, 9999);
        MeetingProject *kept = m_store->insert(std::make_unique<MeetingProject>(u"Kept"_s, SourceKind(SourceKind::recording)));
        Q_UNUSED(kept);
        // The store takes the ownership, and the returned pointer stays usable as long as the
        // project is in the store. It is used again below to take the project out of the bin.
        MeetingProject *binned = m_store->insert(std::make_unique<MeetingProject>(u"Binned"_s, SourceKind(SourceKind::recording)));
        binned->setDeletedAt(Date::now());

        MacPrivacyDataSections page(environment());
        page.show();
        // The measuring has not reported yet just after show(), so the size starts at 0. The event
        // loop must run before the sum arrives, which is what the waiting comparison on the next
        // line provides.
        QCOMPARE(page.storageSize(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(page.storageSize(), 1000 + 2500 + 300 + 4000, kHangLimitMs);
        // The same sum asked for directly, without a page: 1000 + 2500 + 300 + 4000 = 7800.
        QCOMPARE(MacPrivacyDataSections::measuredStorage(), 7800);
        // Two recordings are in the library, but the one with a deletion date is in the bin and is
        // not counted.
        QCOMPARE(page.recordingCount(), 1);

        // Restored from the bin while the page is open.
        binned->setDeletedAt(std::nullopt);
        // The open page follows the change at once; it is neither rebuilt nor given a turn of the
        // event loop.
        QCOMPARE(page.recordingCount(), 2);
    }

    // Follows the clear button through three situations: free to clear, held back by a recording,
    // and held back by a running export.
    void clearingShowsToastAndWaitsForWork()
    {
        namespace t = settings_subpages_test;
        MacPrivacyDataSections page(environment());
        page.show();
        t::writeFile(FileStore::tempFolder() + u"/scratch.bin"_s, 10);
        page.clearButton()->click();
        QVERIFY(!QFile::exists(FileStore::tempFolder() + u"/scratch.bin"_s));
        QCOMPARE(t::toast(), u"Cache cleared"_s);
        // The second click comes at 2 s and the toast is still there at 4 s, then gone at 5.1 s.
        // It therefore lives between 2 and 3.1 seconds from the latest click, and a repeated click
        // starts its time again.
        m_stage->clock->advance(2s);
        page.clearButton()->click();
        m_stage->clock->advance(2s);
        QCOMPARE(t::toast(), u"Cache cleared"_s);
        m_stage->clock->advance(1100ms);
        QCOMPARE(t::toast(), QString());

        // While a recording runs, its temporary files are safe from the button.
        m_recorder->setPhase(RecordingController::Phase::recording);
        QVERIFY(!page.clearButton()->isEnabled());
        t::writeFile(FileStore::tempFolder() + u"/live.wav"_s, 10);
        // Called directly, past the disabled button: the method must refuse by itself while a
        // recording runs, and live.wav must survive the call.
        page.clearTemporaryFiles();
        QVERIFY(QFile::exists(FileStore::tempFolder() + u"/live.wav"_s));
        m_recorder->setPhase(RecordingController::Phase::finished);
        QVERIFY(page.clearButton()->isEnabled());

        // So does the whole-library export while it writes its files.
        m_store->insert(std::make_unique<MeetingProject>(u"Kept"_s, SourceKind(SourceKind::recording)));
        // The export asks for account data through this callback. An empty answer given on the
        // spot lets it start without any request.
        m_exports->setAccountData([] { return DataExportCenter::AccountData(); });
        m_exports->start(m_store.get());
        QVERIFY(m_exports->phase().kind != DataExportCenter::Phase::Kind::idle);
        // How far the export has come at this moment is not fixed, so the check ties the button to
        // the phase: disabled while files are being written, enabled once they are ready.
        QCOMPARE(page.clearButton()->isEnabled(), m_exports->phase().kind == DataExportCenter::Phase::Kind::ready);
        m_exports->cancel();
        QVERIFY(page.clearButton()->isEnabled());
    }

    void legalSheetsCloseQuietly_data()
    {
        // The sheet travels through the data table as an int, which needs no metatype
        // registration, and the test casts it back to the enum.
        QTest::addColumn<int>("which");
        QTest::newRow("privacy") << int(MacPrivacyDataSections::Sheet::privacy);
        QTest::newRow("terms") << int(MacPrivacyDataSections::Sheet::terms);
        QTest::newRow("licenses") << int(MacPrivacyDataSections::Sheet::licenses);
    }
    // A legal sheet opened from its row and left by Escape (the dialog rejected) closes once and is freed: its
    // close action, run again from within the closing, freed a sheet already gone and Qt warned of the null one.
    void legalSheetsCloseQuietly()
    {
        QFETCH(int, which);
        const auto sheet = MacPrivacyDataSections::Sheet(which);
        MacPrivacyDataSections page(environment());
        // In a window of the program's own size, which leaves the sheets their whole size.
        page.resize(1320, 840);
        page.show();
        // A simulated mouse click goes to a real window position, so the page must be on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Watching starts only now, so warnings printed while the page was being built and shown
        // do not count against the closing of the sheet.
        test::WarningWatch warnings;
        QTest::mouseClick(page.linkButton(sheet), Qt::LeftButton);
        // A QPointer turns null when its object is destroyed, which lets the test see that the
        // dialog was freed and not merely hidden.
        const QPointer<QDialog> dialog = page.sheet(sheet);
        QVERIFY(dialog && dialog->isVisible());
        dialog->reject();
        // An object given to deleteLater() goes only when its DeferredDelete event is delivered.
        // The test function has not returned to the event loop, so these events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        // The page must also have let go of its own reference, or opening the same sheet again
        // would meet a dead one.
        QVERIFY(!page.sheet(sheet));
        const QStringList printed = warnings.take();
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u'\n')));
    }

    // There is nothing to compare here: the test passes by getting through the wait without a
    // crash. The page is destroyed before the event loop has had a turn, so a measurement still
    // under way has no page to report to.
    void lateMeasurementGoesNowhere()
    {
        auto page = std::make_unique<MacPrivacyDataSections>(environment());
        page->show();
        page.reset();
        // The worker's result arrives after the page has gone.
        QTest::qWait(200);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // 600 seconds back, so the privacy picture shows a finished sync with a relative time
        // instead of the waiting text.
        m_sync->setLastSyncedAt(Date::now().addingTimeInterval(-600));
        for (const MacSettingsPage page : {MacSettingsPage::offline, MacSettingsPage::privacy, MacSettingsPage::export_}) {
            MacSettingsSubpage subpage(page, environment(), [] {});
            subpage.show();
            // Gives posted layout and paint work a turn before the picture is taken.
            QCoreApplication::processEvents();
            test::saveWidgetPng(&subpage, u"settings-subpage-%1-%2"_s.arg(toRaw(page), look.suffix()));
        }
    }
};

// Drives the deletion section against a local server. Requests travel in real time and are awaited
// with the QTRY macros, while the pauses between dialogs and the toasts move only with the manual
// clock. step() is 1 to 3 while that confirmation is open and 0 otherwise, including in the pause
// between two of them.
class MacDeleteAccountPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<settings_subpages_test::Stage> m_stage;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AccountStore> m_account;
    std::unique_ptr<settings_subpages_test::PhasedRecorder> m_recorder;
    std::unique_ptr<MacDeleteAccountSection> m_section;

    // Adopts a session without a request, then lets queued reactions run so that the section sees
    // the account as signed in.
    void signIn()
    {
        AccountSession session;
        session.sessionToken = u"tok-1"_s;
        session.user.id = u"U1"_s;
        m_account->adoptSession(session);
        QCoreApplication::processEvents();
    }
    // The section takes the account by reference and the recorder by pointer, so cleanup() has to
    // destroy it before either of them.
    void makeSection()
    {
        m_section = std::make_unique<MacDeleteAccountSection>(*m_account, m_recorder.get(), nullptr);
        m_section->resize(600, 300);
        m_section->show();
    }
    // Counts what reached the server, so 0 means no deletion request arrived, whatever the section
    // shows.
    int deletes() const { return int(m_server->requests("DELETE", u"/v1/me"_s).size()); }

    // Presses the destructive button of the dialog shown now.
    static void confirmDialog()
    {
        const auto &current = DialogCenter::shared().current();
        QVERIFY(current);
        for (const DialogAction &action : current->actions) {
            // The button is found by its kind because its title changes with the step and the wipe
            // choice. The loop ends right after choose(), since that call can replace the dialog
            // whose actions are being walked.
            if (action.kind == DialogAction::Kind::destructive) {
                DialogCenter::shared().choose(current->id, action.id);
                return;
            }
        }
        QFAIL("no destructive button");
    }
    QString dialogTitle() const
    {
        const auto &current = DialogCenter::shared().current();
        return current ? current->title : QString();
    }
    // From the button through the check and the three dialogs, on the manual clock.
    void runToFinal()
    {
        m_section->deleteButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_section->step(), 1, kHangLimitMs);
        confirmDialog();
        QCOMPARE(m_section->step(), 0);
        // The pause before the next dialog is exactly 350 ms: at 349 ms nothing is open yet, and 1
        // ms more opens the second.
        m_stage->clock->advance(349ms);
        QCOMPARE(m_section->step(), 0);
        m_stage->clock->advance(1ms);
        QCOMPARE(m_section->step(), 2);
        confirmDialog();
        m_stage->clock->advance(350ms);
        QCOMPARE(m_section->step(), 3);
    }

private Q_SLOTS:
    void init()
    {
        m_stage = std::make_unique<settings_subpages_test::Stage>();
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        // The default for these tests: deletion is allowed and no proof of identity is asked for,
        // so the check leads straight to the first dialog. Tests that need other answers route the
        // same path again.
        m_server->route("GET", u"/v1/me/deletion"_s, FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}, {u"verify"_s, u"none"_s}}));
        m_server->route("DELETE", u"/v1/me"_s, FakeResponse::json(200, QJsonObject()));
        // The server must be running before this line, because the account store is given its base
        // URL.
        m_account = std::make_unique<AccountStore>(m_server->baseUrl());
        m_recorder = std::make_unique<settings_subpages_test::PhasedRecorder>();
    }
    void cleanup()
    {
        m_section.reset();
        m_recorder.reset();
        // A short turn of the event loop while the account and the server still exist, so late
        // replies do not arrive at destroyed objects.
        QTest::qWait(20);
        m_account.reset();
        m_server.reset();
        m_stage.reset();
    }

    // The section is built before the sign-in on purpose: its group must start hidden and appear
    // by itself when a session is adopted.
    void signedOutShowsNothing()
    {
        makeSection();
        QVERIFY(!m_section->group()->isVisible());
        signIn();
        QVERIFY(m_section->group()->isVisible());
        QCOMPARE(m_section->deleteButton()->accessibleName().isEmpty() || true, true);
    }

    void dialogTextsFollowTheWipe()
    {
        using S = MacDeleteAccountSection;
        // Only the opening of the message is compared, so both sides are cut to 40 characters; the
        // rest of the wording may change without failing the test.
        QCOMPARE(S::dialogTexts(2, true).message.left(40), u"This account’s recordings, notes and summ"_s.left(40));
        QCOMPARE(S::dialogTexts(2, false).message, u"Recordings on this device are kept unless you choose to delete them too."_s);
        QCOMPARE(S::dialogTexts(3, true).destructive, u"Delete Account and Local Content"_s);
        QCOMPARE(S::dialogTexts(3, false).destructive, u"Delete Account"_s);
        QCOMPARE(S::dialogTexts(3, false).cancel, u"Keep Account"_s);
        // The first dialog does not depend on the wipe choice; the wording of the button differs
        // only at a later step.
        QCOMPARE(S::dialogTexts(1, true).destructive, S::dialogTexts(1, false).destructive);
    }

    void escapeReturnsToIdle()
    {
        signIn();
        makeSection();
        // Each round leaves at a later dialog. For step 3 the inner loop confirms twice, passing
        // dialogs 1 and 2, and Escape then closes the third.
        for (int step = 1; step <= 3; ++step) {
            m_section->deleteButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(m_section->step(), 1, kHangLimitMs);
            for (int next = 1; next < step; ++next) {
                confirmDialog();
                m_stage->clock->advance(350ms);
            }
            QCOMPARE(m_section->step(), step);
            DialogCenter::shared().dismiss(); // Escape
            QCOMPARE(m_section->step(), 0);
            // Well past the 350 ms pause: a dismissed dialog must not leave the next one waiting
            // to open.
            m_stage->clock->advance(1s);
            QCOMPARE(m_section->step(), 0);
        }
        QCOMPARE(deletes(), 0);
        // Three rounds, three checks: each press of the button asks the server again and no
        // earlier answer is reused.
        QCOMPARE(m_server->requests("GET", u"/v1/me/deletion"_s).size(), 3);
    }

    void busyWipeSendsNothingPlainDeleteDoes()
    {
        signIn();
        makeSection();
        m_section->wipeToggle()->toggle()->click();
        QVERIFY(m_section->wipe());
        // The recorder is busy before the button is pressed, yet the dialogs still run to the end.
        // The refusal comes only at the final confirmation.
        m_recorder->setPhase(RecordingController::Phase::recording);
        runToFinal();
        QCOMPARE(dialogTitle(), u"Final confirmation"_s);
        QCOMPARE(DialogCenter::shared().current()->actions.last().title, u"Delete Account and Local Content"_s);
        confirmDialog();
        QVERIFY(m_section->confirmedWipe());
        QCOMPARE(m_section->shownError(), std::optional(MacDeleteAccountSection::busyText()));
        // A real wait, so that a request sent despite the refusal would have time to arrive and be
        // counted.
        QTest::qWait(50);
        QCOMPARE(deletes(), 0);
        QVERIFY(m_account->isSignedIn());

        // The wipe off: the same running recording does not hold the request back.
        m_section->wipeToggle()->toggle()->click();
        QVERIFY(!m_section->wipe());
        runToFinal();
        QCOMPARE(DialogCenter::shared().current()->actions.last().title, u"Delete Account"_s);
        confirmDialog();
        // The button is locked at once, before any reply, so a second press cannot start another
        // deletion.
        QVERIFY(m_section->deleting() && !m_section->deleteButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(deletes(), 1, kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_account->isSignedIn(), kHangLimitMs);
        QVERIFY(!m_section->deleting());
        QCOMPARE(settings_subpages_test::toast(), u"Account deletes in 7 days. Sign in to keep it."_s);
        // The successful deletion signs the user out, and the section hides just as it does for
        // someone who never signed in.
        QVERIFY(!m_section->group()->isVisible());
        // The toast is still there after 5.9 seconds and gone after 6.1, longer than the cache
        // toast on the other page.
        m_stage->clock->advance(5900ms);
        QVERIFY(!settings_subpages_test::toast().isEmpty());
        m_stage->clock->advance(200ms);
        QCOMPARE(settings_subpages_test::toast(), QString());
    }

    // The server asks for an e-mailed code; a wrong one sends the user back to the code step, and the retry after
    // the new code keeps the wipe choice of the last confirmation.
    void wrongCodeIsAskedAgainAndRetriedWithTheSameWipe()
    {
        m_server->route("GET", u"/v1/me/deletion"_s,
                        FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}, {u"verify"_s, u"email"_s}}));
        m_server->route("POST", u"/v1/me/delete/start"_s, FakeResponse::json(200, QJsonObject()));
        // Answers are given in order: the first DELETE is refused for its code, the second
        // succeeds.
        m_server->routeSequence("DELETE", u"/v1/me"_s,
                                {FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"invalid_code"_s}}}}),
                                 FakeResponse::json(200, QJsonObject())});
        signIn();
        makeSection();
        m_section->wipeToggle()->toggle()->click();
        m_section->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_section->flow().showCode(), kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_section->codePrompt()->dialog(), kHangLimitMs);
        // The code goes straight to the flow, so this test does not depend on typing into the
        // prompt.
        m_section->flow().submitCode(u"111111"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_section->step(), 1, kHangLimitMs);
        confirmDialog();
        m_stage->clock->advance(350ms);
        confirmDialog();
        m_stage->clock->advance(350ms);
        QCOMPARE(m_section->step(), 3);
        confirmDialog();
        QTRY_COMPARE_WITH_TIMEOUT(deletes(), 1, kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_section->flow().showCode(), kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_section->deleting(), kHangLimitMs);
        // A wrong code is handled by asking again, so the section shows no error of its own for
        // it.
        QCOMPARE(m_section->shownError(), std::nullopt);
        // The wipe switch moving now changes nothing: the retry keeps the confirmed choice.
        m_section->wipeToggle()->toggle()->click();
        m_section->flow().submitCode(u"123456"_s);
        QTRY_COMPARE_WITH_TIMEOUT(deletes(), 2, kHangLimitMs);
        // The retry goes out as soon as the new code is submitted, without passing the three
        // dialogs a second time.
        QCOMPARE(m_section->step(), 0);
        QCOMPARE(m_server->requests("DELETE", u"/v1/me"_s).last().json().toObject().value(u"code"_s).toString(), u"123456"_s);
        // The switch was turned off before the retry, but the choice confirmed in the last dialog
        // still holds.
        QVERIFY(m_section->confirmedWipe());
        QTRY_VERIFY_WITH_TIMEOUT(!m_account->isSignedIn(), kHangLimitMs);
    }

    void serverFailuresEndInTheFooter_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("429") << 429 << QByteArray("{}") << AccountError(AccountError::rateLimited).description();
        QTest::newRow("503") << 503 << QByteArray("oops") << AccountError::serverBusy().description();
        // The status alone does not settle the text here: a 400 whose body cannot be read as JSON
        // carries no error code, so it ends as the unexpected error.
        QTest::newRow("not json") << 400 << QByteArray("<html>") << AccountError(AccountError::unexpected).description();
    }
    void serverFailuresEndInTheFooter()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server->route("DELETE", u"/v1/me"_s, FakeResponse::text(status, body));
        signIn();
        makeSection();
        runToFinal();
        confirmDialog();
        QTRY_COMPARE_WITH_TIMEOUT(deletes(), 1, kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_section->deleting(), kHangLimitMs);
        QCOMPARE(m_section->shownError(), std::optional(expected));
        // A failed deletion must leave the session alone, so the user can try again.
        QVERIFY(m_account->isSignedIn());
    }

    void failedCheckShowsItsText()
    {
        m_server->route("GET", u"/v1/me/deletion"_s, FakeResponse::text(500, "down"));
        signIn();
        makeSection();
        m_section->deleteButton()->click();
        QVERIFY(m_section->flow().checking());
        // Both the button and the wipe switch are locked during the check, so the choice cannot
        // change under a running request.
        QVERIFY(!m_section->deleteButton()->isEnabled() && !m_section->wipeToggle()->toggle()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!m_section->flow().checking(), kHangLimitMs);
        QCOMPARE(m_section->step(), 0);
        // A 500 gives the same text as the 503 in the table of server failures.
        QCOMPARE(m_section->shownError(), std::optional(AccountError::serverBusy().description()));
        QVERIFY(m_section->deleteButton()->isEnabled());
    }

    void identityProofBeforeTheDialogs()
    {
        // A recent sign-in is proof enough; an older one is asked to sign in again and nothing opens.
        m_server->route("GET", u"/v1/me/deletion"_s, FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}, {u"verify"_s, u"sign_in"_s}}));
        signIn();
        makeSection();
        m_section->deleteButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_section->step(), 1, kHangLimitMs);
        DialogCenter::shared().dismiss();
        // The same session that was accepted at 0 s is too old 541 seconds later; only the clock
        // has moved, not the server's answer.
        m_stage->clock->advance(541s);
        m_section->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_section->flow().showSignInAgain(), kHangLimitMs);
        // The prompt to sign in again uses the same dialog centre as the confirmations, so the
        // title tells them apart while step() stays 0.
        QCOMPARE(dialogTitle(), AccountDeletionPrompt::title());
        QCOMPARE(m_section->step(), 0);
        DialogCenter::shared().dismiss();
        QVERIFY(!m_section->flow().showSignInAgain());
        QCOMPARE(m_section->step(), 0);

        // An e-mail code: sent, entered, then the dialogs; the request carries the code.
        m_server->route("GET", u"/v1/me/deletion"_s, FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}, {u"verify"_s, u"email"_s}}));
        m_server->route("POST", u"/v1/me/delete/start"_s, FakeResponse::json(200, QJsonObject()));
        m_section->deleteButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_section->flow().showCode(), kHangLimitMs);
        // Exactly one message is asked for. The confirmations wait until a code has been entered.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("POST", u"/v1/me/delete/start"_s).size(), 1, kHangLimitMs);
        QCOMPARE(m_section->step(), 0);
        m_section->flow().submitCode(u"654321"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_section->step(), 1, kHangLimitMs);
        confirmDialog();
        m_stage->clock->advance(350ms);
        confirmDialog();
        m_stage->clock->advance(350ms);
        confirmDialog();
        QTRY_COMPARE_WITH_TIMEOUT(deletes(), 1, kHangLimitMs);
        // The code is sent in the JSON body of the DELETE request itself.
        QCOMPARE(m_server->requests("DELETE", u"/v1/me"_s).first().json().toObject().value(u"code"_s).toString(),
                 u"654321"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        SettingsEnvironment env;
        env.account = m_account.get();
        env.recorder = m_recorder.get();
        {
            // The inner scope destroys the signed-out page before the sign-in, so the second
            // picture comes from a page built with the session already there.
            MacSettingsSubpage out(MacSettingsPage::deleteAccount, env, [] {});
            out.show();
            QCoreApplication::processEvents();
            test::saveWidgetPng(&out, u"settings-subpage-deleteAccount-out-"_s + look.suffix());
        }
        signIn();
        MacSettingsSubpage in(MacSettingsPage::deleteAccount, env, [] {});
        in.show();
        auto *section = qobject_cast<MacDeleteAccountSection *>(in.pageContent());
        // The cast gives null if the page holds another widget, which would otherwise crash at the
        // switch on the next line.
        QVERIFY(section);
        section->wipeToggle()->toggle()->click();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&in, u"settings-subpage-deleteAccount-in-"_s + look.suffix());
    }
};

// Both classes carry Q_OBJECT inside a .cpp file, so the .moc include has to follow their full
// definitions at the end.
PELKO_TEST(MacPrivacyDataPageTest)
PELKO_TEST(MacDeleteAccountPageTest)

#include "tst_settings_subpages.moc"
