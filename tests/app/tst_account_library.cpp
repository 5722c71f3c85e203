// The window's account library: which library is shown (and held during busy work), the order in which a library
// switch hands the account to the per-account services, the heartbeat's schedule, saves, coming to the front,
// the catch-up and the one-time dialog about a library that could not be opened.
#include "account/account_session.h"
#include "account/account_store.h"
#include "app/account_library.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/observable_flag.h"
#include "core/settings.h"
#include "dropped_holds.h"
#include "library/library_container.h"
#include "library/search_text_backfill.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "notices/web_updater.h"
#include "platform/keychain_store.h"
#include "support/animation_stepper.h"
#include "support/damaged_library.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_account_library_detail {

QString name(const std::optional<QString> &id)
{
    return id.value_or(u"guest"_s);
}

// Every call lands in `log`; the state the binding reads is plain fields.
class FakeBackend final : public AccountLibrary::Backend
{
public:
    QStringList log;
    bool recording = false; // starting, recording or stopping
    bool paused = false;
    bool jobs = false;
    bool hidden = false;
    bool visible = true;
    bool slowInbox = false;
    std::optional<Date> activity;
    std::optional<QString> fullySynced;
    std::function<QCoro::Task<>()> runner;
    std::function<bool()> backupStillCurrent;
    // Whether the window's pages have painted; they have unless a test says otherwise.
    ObservableFlag pagesShown;

    FakeBackend() { pagesShown.set(true); }

    bool recordingBusy() const override { return recording || paused; }
    bool recordingQuiet() const override { return !recording; }
    bool processing() const override { return jobs; }
    bool applicationHidden() const override { return hidden; }
    bool applicationVisible() const override { return visible; }
    QCoro::Task<> contentShown() override
    {
        if (!pagesShown.value())
            co_await qCoro(&pagesShown, &ObservableFlag::changed);
    }

    void resumeLocalWipes(AccountStore &) override { log << u"wipes"_s; }
    void loadEvents(const std::optional<QString> &id, LibraryStore &) override { log << u"events:"_s + name(id); }
    void syncAccountChanged(const std::optional<QString> &id) override { log << u"account:"_s + name(id); }
    void setSyncRunner(std::function<QCoro::Task<>()> installed) override
    {
        runner = std::move(installed);
        if (runner)
            log << u"runner"_s;
    }
    void loadTimetable(const std::optional<QString> &id) override { log << u"timetable:"_s + name(id); }
    void resumeTimetableImport() override { log << u"import"_s; }

    QCoro::Task<> syncNow(AccountStore &, LibraryStore &) override
    {
        log << u"sync"_s;
        co_return;
    }
    std::optional<Date> lastActivity() const override { return activity; }
    void setLastActivity(Date date) override { activity = date; }
    std::optional<QString> fullySyncedUser() const override { return fullySynced; }
    void scheduleSync() override { log << u"schedule"_s; }
    void noteSave(const LibrarySave &, LibraryStore &, bool idle) override { log << (idle ? u"save+run"_s : u"save"_s); }

    void resetInbox() override { log << u"resetInbox"_s; }
    QCoro::Task<> refreshInbox() override
    {
        log << u"inbox"_s;
        if (!slowInbox)
            co_return;
        // As the real inbox does, this one waits on its server.
        QCoro::Task<bool> waiting = Clock::shared().sleep(std::chrono::seconds(1));
        co_await std::move(waiting);
    }
    QCoro::Task<> carryOutPlanRefresh(AccountStore &) override
    {
        log << u"plan"_s;
        co_return;
    }
    QCoro::Task<> reconcileBin(LibraryStore &) override
    {
        log << u"bin"_s;
        co_return;
    }
    void retryShareLinkRevokes() override { log << u"revokes"_s; }
    void kickAudioBackup(LibraryStore &, std::function<bool()> stillCurrent) override
    {
        backupStillCurrent = std::move(stillCurrent);
        log << u"backup"_s;
    }
    QCoro::Task<> dedupeEvents(LibraryStore &, const QString &id) override
    {
        log << u"dedupe:"_s + id;
        co_return;
    }
    void resetTranslationRunners() override { log << u"resetRunners"_s; }

    QStringList take() { return std::exchange(log, {}); }
};

// What one heartbeat tick did, from its calls: I inbox then catch-up, C catch-up, S sync, . nothing.
QChar tickMark(const QStringList &calls)
{
    if (calls.contains(u"inbox"_s))
        return u'I';
    if (calls.contains(u"revokes"_s))
        return u'C';
    if (calls.contains(u"sync"_s))
        return u'S';
    return calls.isEmpty() ? u'.' : u'?';
}

void signIn(AccountStore &account, const QString &userID)
{
    QJsonObject user;
    user.insert(QStringLiteral("id"), userID);
    user.insert(QStringLiteral("providers"), QJsonArray());
    QJsonObject session;
    session.insert(QStringLiteral("session_token"), QString(QStringLiteral("t-") + userID));
    session.insert(QStringLiteral("user"), user);
    account.adoptSession(*AccountSession::fromJson(session, AccountDateRule::reply));
    QCOMPARE(account.user() ? account.user()->id : QString(), userID);
}

void signOut(AccountStore &account)
{
    account.signOut();
    QVERIFY(!account.isSignedIn());
}

} // namespace pelko::tst_account_library_detail

using pelko::AccountLibrary;

class AccountLibraryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::remove(KeychainStore::Key::accountSession);
        LibraryContainer::resetForTesting();
        AccountLibrary::resetForTesting();
        DialogCenter::shared().dismiss();
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_account = std::make_unique<AccountStore>(QUrl(u"https://api.example.invalid"_s));
    }
    void cleanup()
    {
        m_account.reset();
        pelko::Clock::setShared(nullptr);
    }

    void heartbeatSchedule_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("signedIn");
        // Ticks 0 to 24.
        QTest::addColumn<QString>("ticks");
        QTest::newRow("visible, quiet") << true << true << false << true << u"IS.CS.CS.CS.IS.CS.CS.CS.I"_s;
        QTest::newRow("recent activity") << true << true << true << true << u"ISSCSSCSSCSSISSCSSCSSCSSI"_s;
        QTest::newRow("occluded") << true << false << false << true << u"I...........I...........I"_s;
        QTest::newRow("occluded, recent activity") << true << false << true << true << u"I...........I...........I"_s;
        QTest::newRow("hidden or recording") << false << true << true << true << u"........................."_s;
        QTest::newRow("another account held") << true << true << true << false << u"I..C..C..C..I..C..C..C..I"_s;
    }
    void heartbeatSchedule()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, visible);
        QFETCH(bool, recent);
        QFETCH(bool, signedIn);
        QFETCH(QString, ticks);
        QString marks;
        for (qint64 tick = 0; tick < ticks.size(); ++tick) {
            switch (AccountLibrary::heartbeatWork(tick, quiet, visible, recent, signedIn)) {
            case AccountLibrary::HeartbeatWork::none: marks += u'.'; break;
            case AccountLibrary::HeartbeatWork::sync: marks += u'S'; break;
            case AccountLibrary::HeartbeatWork::catchUp: marks += u'C'; break;
            case AccountLibrary::HeartbeatWork::inboxThenCatchUp: marks += u'I'; break;
            }
        }
        QCOMPARE(marks, ticks);
    }

    // The running heartbeat on the manual clock, one tick every 5 seconds from the library's opening on.
    void heartbeatOnTheClock_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<QString>("ticks");
        QTest::newRow("visible, quiet") << false << true << false << false << false << u"IS.CS.CS.CS.I"_s;
        QTest::newRow("recent local activity") << false << true << false << false << true << u"ISSCSSCSSCSSI"_s;
        QTest::newRow("occluded") << false << false << false << false << true << u"I...........I"_s;
        QTest::newRow("hidden") << true << true << false << false << true << u"............."_s;
        QTest::newRow("recording") << false << true << true << false << true << u"............."_s;
        QTest::newRow("paused recording") << false << true << false << true << false << u"IS.CS.CS.CS.I"_s;
    }
    void heartbeatOnTheClock()
    {
        using namespace pelko;
        QFETCH(bool, hidden);
        QFETCH(bool, visible);
        QFETCH(bool, recording);
        QFETCH(bool, paused);
        QFETCH(bool, recent);
        QFETCH(QString, ticks);
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        backend.hidden = hidden;
        backend.visible = visible;
        backend.recording = recording;
        backend.paused = paused;
        // The ticks span 60 seconds: activity of now stays recent throughout, activity 121 seconds old never is.
        backend.activity = m_clock->now().addingTimeInterval(recent ? 0 : -121);
        AccountLibrary library(*m_account, backend);
        library.start();
        // After the switch of the per-account services (tested on its own) comes the first tick.
        // An account refresh asked for by the inbox is looked at on every tick that catches up, after the inbox.
        QString marks;
        QStringList calls = backend.take().mid(6);
        for (int tick = 0; tick < ticks.size(); ++tick) {
            if (tick > 0) {
                m_clock->advance(std::chrono::milliseconds(4999));
                QCOMPARE(backend.log, QStringList());
                m_clock->advance(std::chrono::milliseconds(1));
                calls = backend.take();
            }
            const QChar mark = tst_account_library_detail::tickMark(calls);
            marks += mark;
            const bool catchesUp = mark == u'I' || mark == u'C';
            QCOMPARE(calls.contains(u"plan"_s), catchesUp);
            if (catchesUp)
                QCOMPARE(calls.at(mark == u'I' ? 1 : 0), u"plan"_s);
        }
        QCOMPARE(marks, ticks);
    }

    // Signed out: the guest library, its services switched to the guest, and no heartbeat, sync or save report.
    void theGuestLibraryDoesNoBackgroundWork()
    {
        using namespace pelko;
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        QCOMPARE(library.identity(), u"guest"_s);
        QCOMPARE(&library.store(), &LibraryContainer::shared().guest());
        library.start();
        QCOMPARE(backend.take(), (QStringList{u"wipes"_s, u"events:guest"_s, u"account:guest"_s, u"runner"_s,
                                              u"timetable:guest"_s, u"import"_s}));
        library.store().insert(std::make_unique<MeetingProject>(u"note"_s, SourceKind::text));
        QVERIFY(library.store().save());
        m_clock->advance(std::chrono::minutes(2));
        QCOMPARE(backend.take(), QStringList());
        // The sync engine's run of a guest library catches up nothing.
        backend.runner();
        QCOMPARE(backend.take(), QStringList());
    }

    // Signed in, the services are switched in a fixed order and the first tick refreshes the inbox and catches up.
    void aSignedInLibrarySwitchesItsServicesInOrder()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        QCOMPARE(library.identity(), u"u1"_s);
        QVERIFY(!library.store().isInMemory());
        library.start();
        QCOMPARE(backend.take(), (QStringList{u"wipes"_s, u"events:u1"_s, u"account:u1"_s, u"runner"_s,
                                              u"timetable:u1"_s, u"import"_s, u"inbox"_s, u"plan"_s, u"sync"_s,
                                              u"revokes"_s,
                                              u"backup"_s, u"dedupe:u1"_s}));
        // Once fully synchronised, a catch-up reconciles the bin after its sync; the engine's runs catch up.
        backend.fullySynced = u"u1"_s;
        backend.runner();
        QCOMPARE(backend.take(),
                 (QStringList{u"sync"_s, u"bin"_s, u"revokes"_s, u"backup"_s, u"dedupe:u1"_s}));
        QVERIFY(backend.backupStillCurrent());
        tst_account_library_detail::signOut(*m_account);
        QVERIFY(!backend.backupStillCurrent());
    }

    // The per-account services switch at once; the first tick, which talks to the server, waits for the window's
    // pages to have painted, however long that takes.
    void theFirstTickWaitsForThePagesFirstFrame()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        backend.pagesShown.set(false);
        AccountLibrary library(*m_account, backend);
        library.start();
        QCOMPARE(backend.take(), (QStringList{u"wipes"_s, u"events:u1"_s, u"account:u1"_s, u"runner"_s,
                                              u"timetable:u1"_s, u"import"_s}));
        m_clock->advance(std::chrono::seconds(12));
        QCOMPARE(backend.take(), QStringList());
        backend.pagesShown.set(true);
        QTRY_VERIFY(!backend.log.isEmpty());
        QCOMPARE(backend.take(), (QStringList{u"inbox"_s, u"plan"_s, u"sync"_s, u"revokes"_s, u"backup"_s,
                                              u"dedupe:u1"_s}));
    }

    // A sign-in while the bin's purges run on the thread pool: the new library is shown only once they have ended,
    // and no dropped recording is left with its files or its record.
    void aLibrarySwitchWaitsForTheBinsPurges()
    {
        using namespace pelko;
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        const QList<QUuid> ids = test::dropHeldRecordings(300);
        std::optional<QStringList> left;
        connect(&library, &AccountLibrary::libraryChanged, this, [&] { left = test::heldStill(ids); });
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        QVERIFY(left);
        QCOMPARE(left->size(), 0);
    }

    // A library that goes while its heartbeat waits for the inbox does nothing more when the inbox answers.
    void aLibraryGoneDuringTheInboxRefreshStops()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        backend.slowInbox = true;
        auto library = std::make_unique<AccountLibrary>(*m_account, backend);
        library->start();
        QCOMPARE(backend.take().mid(6), QStringList{u"inbox"_s});
        library.reset();
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(backend.take(), QStringList());
    }

    // The search texts filled in for an older build's records are no edit of the user's to send: the backfill's
    // saves are not noted, while an edit of the user's that was still waiting for its save when a slice came is.
    void backfilledSearchTextsAreNoEdits()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        LibraryStore &store = library.store();
        QList<MeetingProject *> older;
        for (int i = 0; i < 3; ++i)
            older.append(store.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording)));
        QVERIFY(store.save());
        backend.take();

        SearchTextBackfill::owe(store, older);
        SearchTextBackfill::start(store);
        older.first()->setTitle(u"Renamed"_s);
        m_clock->advance(SearchTextBackfill::kStartDelay);
        QVERIFY(!SearchTextBackfill::isPending(store));
        QVERIFY(older.last()->searchText().contains(u"lecture 2"_s));
        QVERIFY(!store.hasChanges());
        QCOMPARE(backend.take(), QStringList{u"save+run"_s});
    }

    // Account changes during a recording or a processing job keep the library on screen until the work is over;
    // two changes hold the library shown before the first. The inbox is cleared at each change of account.
    void busyWorkHoldsTheLibrary()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        LibraryStore *first = &library.store();
        QSignalSpy changed(&library, &AccountLibrary::libraryChanged);
        backend.take();

        backend.recording = true;
        library.workStateChanged();
        QVERIFY(WebUpdater::shared().isBusy());
        tst_account_library_detail::signOut(*m_account);
        QCOMPARE(library.identity(), u"u1"_s);
        QVERIFY(library.isHolding());
        tst_account_library_detail::signIn(*m_account, u"u2"_s);
        QCOMPARE(library.identity(), u"u1"_s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(backend.take(), (QStringList{u"resetInbox"_s, u"resetInbox"_s}));

        // The recording stops, its processing starts: still busy, still held.
        backend.recording = false;
        backend.jobs = true;
        library.workStateChanged();
        QCOMPARE(library.identity(), u"u1"_s);
        // A save while busy is noted without a run.
        library.store().insert(std::make_unique<MeetingProject>(u"take"_s, SourceKind::recording));
        QVERIFY(library.store().save());
        QCOMPARE(backend.take(), QStringList{u"save"_s});

        backend.jobs = false;
        library.workStateChanged();
        QVERIFY(!WebUpdater::shared().isBusy());
        QVERIFY(!library.isHolding());
        QCOMPARE(library.identity(), u"u2"_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(&library.store() != first);
        const QStringList calls = backend.take();
        QCOMPARE(calls.mid(0, 5), (QStringList{u"schedule"_s, u"resetRunners"_s, u"wipes"_s, u"events:u2"_s,
                                               u"account:u2"_s}));
        // The old library's saves no longer count; the new one's do, with a run.
        first->insert(std::make_unique<MeetingProject>(u"late"_s, SourceKind::text));
        QVERIFY(first->save());
        library.store().insert(std::make_unique<MeetingProject>(u"new"_s, SourceKind::text));
        QVERIFY(library.store().save());
        QCOMPARE(backend.take(), QStringList{u"save+run"_s});

        // Idle, a sign-out switches at once; leaving an account resets the translation runners.
        tst_account_library_detail::signOut(*m_account);
        QCOMPARE(library.identity(), u"guest"_s);
        QCOMPARE(backend.take().mid(0, 3), (QStringList{u"resetInbox"_s, u"resetRunners"_s, u"wipes"_s}));
        // The old heartbeat ended with its library.
        m_clock->advance(std::chrono::minutes(1));
        QCOMPARE(backend.take(), QStringList());
    }

    // Back in front: the last activity is now, and unless busy the inbox is refreshed and the library catches up.
    void comingToTheFrontCatchesUp()
    {
        using namespace pelko;
        tst_account_library_detail::signIn(*m_account, u"u1"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.applicationBecameActive(); // before the content appeared: nothing
        QCOMPARE(backend.take(), QStringList());
        library.start();
        backend.take();
        library.applicationBecameActive(); // the window showing at launch: the first tick caught up already
        QCOMPARE(backend.take(), QStringList());
        m_clock->advance(std::chrono::seconds(2));
        library.applicationBecameActive();
        QCOMPARE(backend.activity, std::optional(m_clock->now()));
        QCOMPARE(backend.take(), (QStringList{u"inbox"_s, u"sync"_s, u"revokes"_s, u"backup"_s, u"dedupe:u1"_s,
                                              u"import"_s}));
        backend.paused = true;
        library.workStateChanged();
        library.applicationBecameActive();
        QCOMPARE(backend.take(), QStringList{u"import"_s});
    }

    // A library that could not be opened is reported once per process, however often the library changes.
    void theOpenFailureIsReportedOnce()
    {
        using namespace pelko;
        const QString storePath = appSupportFolder() + u"/Accounts/damaged/Pelko.store"_s;
        QVERIFY(QDir().mkpath(storePath));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_s));
        tst_account_library_detail::signIn(*m_account, u"damaged"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        QVERIFY(!DialogCenter::shared().current());
        library.start();
        QVERIFY(AccountLibrary::failureShown());
        const std::optional<DialogModel> dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title, u"Couldn’t open your library"_s);
        // A folder stands where the library file belongs: the message says so first, then what it means.
        const std::optional<LibraryStoreError> failure = LibraryContainer::openFailure();
        QVERIFY(failure && failure->kind == LibraryStoreError::Kind::isDirectory);
        QVERIFY(dialog->message.startsWith(failure->description()));
        QVERIFY(dialog->message.contains(u"Your data is still on this device"_s));
        QCOMPARE(dialog->width, 400.0);
        QCOMPARE(dialog->actions.size(), 1);
        QCOMPARE(dialog->actions.first().title, u"Close"_s);
        QCOMPARE(dialog->actions.first().kind, DialogAction::Kind::cancel);
        DialogCenter::shared().dismiss();

        tst_account_library_detail::signOut(*m_account);
        tst_account_library_detail::signIn(*m_account, u"u2"_s);
        QVERIFY(!DialogCenter::shared().current());
    }

    // A library file that cannot be used (here its table's definition is damaged) is named as damaged in the dialog,
    // not as a disk to clean up; the file stays as it was.
    void aDamagedLibraryIsNamedInTheDialog()
    {
        using namespace pelko;
        const QString storePath = appSupportFolder() + u"/Accounts/broken/Pelko.store"_s;
        QVERIFY(QDir().mkpath(QFileInfo(storePath).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(PELKO_SOURCE_DIR)
                                + u"/tests/fuzz/cases/library-store/library-schema-bitflip.sqlite"_s,
                            storePath));
        QVERIFY(QFile::setPermissions(storePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_s));
        tst_account_library_detail::signIn(*m_account, u"broken"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        const std::optional<DialogModel> dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        const std::optional<LibraryStoreError> failure = LibraryContainer::openFailure();
        QVERIFY(failure && failure->kind == LibraryStoreError::Kind::notALibrary);
        QVERIFY2(dialog->message.startsWith(u"The library file is damaged"_s), qPrintable(dialog->message));
        QVERIFY(dialog->message.contains(u"Your data is still on this device"_s));
        QVERIFY(!dialog->message.contains(u"free up some storage"_s, Qt::CaseInsensitive));
        DialogCenter::shared().dismiss();
        tst_account_library_detail::signOut(*m_account);
    }

    // A library found damaged as it opened (a page of its date index zeroed, which refused the whole library) is made
    // anew there; once the library's work starts the user is told it was damaged and, since every row could be read,
    // that nothing is missing. The library is the account's own file again, not a library in memory.
    void aLibraryMadeAnewAsItOpenedIsTold()
    {
        using namespace pelko;
        const QString storePath = appSupportFolder() + u"/Accounts/mended/Pelko.store"_s;
        QVERIFY(QDir().mkpath(QFileInfo(storePath).absolutePath()));
        QVERIFY(test::writeDamagedLibrary(u"library-createdAt-index-page14-zeroed"_s, storePath));
        tst_account_library_detail::signIn(*m_account, u"mended"_s);
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        QVERIFY(!LibraryContainer::storeFailed());
        QCOMPARE(library.store().filePath(), storePath);
        QCOMPARE(library.store().fetchProjects().value_or(QList<MeetingProject *>()).size(), 60);
        const std::optional<DialogModel> dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title, u"Your library file was damaged"_s);
        QVERIFY2(dialog->message.contains(u"all your recordings and folders are there"_s), qPrintable(dialog->message));
        QVERIFY2(dialog->message.contains(u"Pelko.damaged-"_s), qPrintable(dialog->message));
        DialogCenter::shared().dismiss();
        // Told once.
        tst_account_library_detail::signOut(*m_account);
        tst_account_library_detail::signIn(*m_account, u"mended"_s);
        QVERIFY(!DialogCenter::shared().current());
        tst_account_library_detail::signOut(*m_account);
    }

    // The dialog's card over the window, in both looks and both languages.
    void failurePictures_data() { pelko::kit_test::addLookAndLanguageRows(); }
    void failurePictures()
    {
        using namespace pelko;
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        QVERIFY(QDir().mkpath(appSupportFolder() + u"/Accounts/damaged/Pelko.store"_s));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_s));
        tst_account_library_detail::signIn(*m_account, u"damaged"_s);
        QWidget window;
        window.resize(900, 620);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogCenter::shared().setAlertPresenter({}); // no window is active offscreen; the card is under test
        tst_account_library_detail::FakeBackend backend;
        AccountLibrary library(*m_account, backend);
        library.start();
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        test::saveWidgetPng(&window, u"account_library-open-failure-"_s + look + (chinese ? u"-zh"_s : u"-en"_s));
        DialogCenter::shared().dismiss();
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
    std::unique_ptr<pelko::AccountStore> m_account;
};

PELKO_TEST(AccountLibraryTest)

#include "tst_account_library.moc"
