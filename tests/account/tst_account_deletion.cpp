/*
 * Drives the account store's device and deletion calls against a fake server, then checks the
 * returned errors, the session, the dialog, the practice files and the stored wipe plans. init()
 * empties the practice folder and wires a fresh NotingRunner, so each test starts with no recorded
 * runs. The store asks for the review side through a lambda over m_reviewUser and m_sets, which
 * lets a data row change them after wiring. Wipes depend on the manual clock: a test must advance
 * it before an empty or filled run list means anything.
 */
#include "account/account_store.h"
#include "account/local_wipe.h"
#include "account_store_fixture.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "processing/processing_coordinator.h"
#include "review/practice_vault.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_account_deletion_detail {

// The wipe runner of the tests: it only notes what it was asked.
class NotingRunner final : public LocalWipe::Runner
{
public:
    // Keeps a copy of the plan, but of the coordinator only its address, which the wipe test
    // compares with its own local object. The pointer must not be used after that test ends.
    void run(const LocalWipe::Plan &plan, AccountStore &, ProcessingCoordinator *coordinator) override
    {
        runs.append(plan);
        lastCoordinator = coordinator;
    }
    void reportLibraryUnreadable() override
    {
        // The call is counted and then passed on to the real notice, so this runner replaces the
        // wipe itself but not what the user is shown.
        ++reports;
        LocalWipe::presentLibraryUnreadable();
    }
    QList<LocalWipe::Plan> runs;
    ProcessingCoordinator *lastCoordinator = nullptr;
    int reports = 0;
};

// The values 0 to 4 travel through the test table as ints and are cast back, because the table's
// column is declared as int.
enum class DeviceCall { devices, signOutDevice, signOutOthers, deletionStatus, deletionCode };

// The route each call uses and a way to run it that gives only its error.
struct Call {
    // The fake server is asked for its routes and its recorded requests by this same pair.
    QByteArray method;
    QString path;
};

// The D-1 in the sign-out path has to stay the same as the id errorOf() passes to the store. With
// two different ids the request would miss the route the test has set up.
Call routeOf(DeviceCall call)
{
    switch (call) {
    case DeviceCall::devices: return {"GET", u"/v1/account/devices"_s};
    case DeviceCall::signOutDevice: return {"POST", u"/v1/account/devices/D-1/sign-out"_s};
    case DeviceCall::signOutOthers: return {"POST", u"/v1/account/devices/sign-out-others"_s};
    case DeviceCall::deletionStatus: return {"GET", u"/v1/me/deletion"_s};
    case DeviceCall::deletionCode: return {"POST", u"/v1/me/delete/start"_s};
    }
    // Reached only for a value outside the enum, and gives an empty method and path.
    return {};
}

// Brings two result shapes down to one: the fetch calls carry their result in reply.value, the
// others return an AccountDone directly. An empty optional means the call succeeded. The store is
// held by reference across the co_await, so it has to outlive the task.
QCoro::Task<std::optional<AccountError>> errorOf(AccountStore &store, DeviceCall call)
{
    switch (call) {
    case DeviceCall::devices: {
        const auto reply = co_await store.fetchDevices();
        // The error may be read only when the result is false. Wrapping it in std::optional gives
        // both branches a common type, since nullopt converts to it.
        co_return reply.value ? std::nullopt : std::optional(reply.value.error());
    }
    case DeviceCall::signOutDevice: {
        const AccountDone done = co_await store.signOutDevice(u"D-1"_s);
        co_return done ? std::nullopt : std::optional(done.error());
    }
    case DeviceCall::signOutOthers: {
        const AccountDone done = co_await store.signOutOtherDevices();
        co_return done ? std::nullopt : std::optional(done.error());
    }
    case DeviceCall::deletionStatus: {
        const auto reply = co_await store.fetchDeletionStatus();
        co_return reply.value ? std::nullopt : std::optional(reply.value.error());
    }
    case DeviceCall::deletionCode: {
        const AccountDone done = co_await store.startDeletionCode();
        co_return done ? std::nullopt : std::optional(done.error());
    }
    }
    co_return std::nullopt;
}

} // namespace tst_account_deletion_detail

// The device and deletion calls against the fake server, and the clean-up after a deletion with real practice
// files in the test's data folder and the manual clock.
class AccountDeletionTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;
    // Shared with the store's services, so the test can still read the record of what the store
    // handed over.
    std::shared_ptr<tst_account_deletion_detail::NotingRunner> m_runner;
    // The user the review store belongs to, or empty when it belongs to nobody. Deletion compares
    // this with the account being deleted.
    std::optional<QString> m_reviewUser;
    // These two sets are reported as the review store's own. m_otherSet below is left out of that
    // report, so its file has to survive each deletion.
    QList<QUuid> m_sets{QUuid::createUuid(), QUuid::createUuid()};
    QUuid m_otherSet = QUuid::createUuid();
    QString m_folder;

    // The lambda captures this and reads the members when the store calls it, not at wiring time.
    // That is why a test may set m_reviewUser after init() has run.
    void wire()
    {
        m_runner = std::make_shared<tst_account_deletion_detail::NotingRunner>();
        f.store->setDeletionServices(AccountStore::DeletionServices{
            .reviewStore = [this] { return AccountStore::DeletionServices::ReviewSide{m_reviewUser, m_sets}; },
            .removeSetPractice = &PracticeVault::removeLegacy,
            .removeAccountPractice = &PracticeVault::removeAccountFiles,
            .wipe = m_runner,
        });
    }
    // Builds the name of a set's practice file: the id without braces in upper case, then a
    // lower-case extension. An id {ab12…} becomes AB12….bin; the suffix is added after toUpper(),
    // so it keeps its case.
    static QString setFile(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper() + u".bin"_s; }
    // Writes five files: two for the reported sets, one for the other set, and one account file
    // each for U1 and U2. The tests compare names only, so the content is arbitrary.
    void writePracticeFiles()
    {
        QDir().mkpath(m_folder);
        const QStringList names{setFile(m_sets[0]), setFile(m_sets[1]), setFile(m_otherSet),
                                PracticeVault::fileName(u"U1"_s), PracticeVault::fileName(u"U2"_s)};
        for (const QString &name : names) {
            QFile file(m_folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("sealed");
        }
    }
    // Sorted by name, so that two listings of an unchanged folder compare equal.
    QStringList practiceFiles() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    // Gives an empty string when no dialog is up, so comparing with QString() checks that nothing
    // is shown.
    QString dialogTitle() const
    {
        const auto &dialog = DialogCenter::shared().current();
        return dialog ? dialog->title : QString();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        LibraryContainer::resetForTesting();
        m_folder = *PracticeVault::defaultFolder();
        // Files left by an earlier test would show up in practiceFiles() and upset the exact
        // comparisons.
        QDir(m_folder).removeRecursively();
        // Set back for each test and data row, because the practice test changes it to U2 or to
        // nobody.
        m_reviewUser = u"U1"_s;
        wire();
    }
    void cleanup()
    {
        f.tearDown();
        LibraryContainer::resetForTesting();
        // The unreadable-library test puts a folder in place of U1's store file. Left there, it
        // would keep a later test from opening that library.
        QDir(*LibraryContainer::accountFolder(u"U1"_s)).removeRecursively();
    }

    // No sign-in happens here, so the store has no token to send. The five calls answer
    // unauthorized by themselves, and the empty request list proves that the answer did not come
    // from the server.
    void signedOutSendsNothing()
    {
        using tst_account_deletion_detail::DeviceCall;
        for (DeviceCall call : {DeviceCall::devices, DeviceCall::signOutDevice, DeviceCall::signOutOthers,
                                DeviceCall::deletionStatus, DeviceCall::deletionCode}) {
            const auto error = await(tst_account_deletion_detail::errorOf(*f.store, call));
            QCOMPARE(error, AccountError(AccountError::unauthorized));
        }
        ProcessingCoordinator coordinator;
        // Deleting while signed out differs from the other calls: it reports success, again
        // without a request or a dialog.
        QVERIFY(await(f.store->deleteAccount(u"123456"_s, &coordinator)));
        QVERIFY(f.server->requests().isEmpty());
        QVERIFY(!DialogCenter::shared().current());
    }

    void refusedSessionEndsOnlyWhileUnchanged_data()
    {
        using tst_account_deletion_detail::DeviceCall;
        QTest::addColumn<int>("callIndex");
        QTest::addColumn<bool>("sessionChanged");
        const QList<std::pair<const char *, DeviceCall>> calls{
            {"devices", DeviceCall::devices},
            {"sign out a device", DeviceCall::signOutDevice},
            {"sign out others", DeviceCall::signOutOthers},
            {"deletion status", DeviceCall::deletionStatus},
            {"deletion code", DeviceCall::deletionCode}};
        // Five calls with two rows each make ten rows, such as "devices, same session" and
        // "devices, new session".
        for (const auto &[name, call] : calls) {
            QTest::addRow("%s, same session", name) << int(call) << false;
            QTest::addRow("%s, new session", name) << int(call) << true;
        }
    }
    void refusedSessionEndsOnlyWhileUnchanged()
    {
        QFETCH(int, callIndex);
        QFETCH(bool, sessionChanged);
        const auto call = tst_account_deletion_detail::DeviceCall(callIndex);
        const auto route = tst_account_deletion_detail::routeOf(call);
        f.signIn();
        // The 50 ms delay holds the 401 back long enough for the new session to be adopted while
        // the request is still under way.
        f.reply(route.method, route.path, 401, QJsonObject(), std::chrono::milliseconds(50));
        // A QCoro task starts running at once, so the request is on its way with tok-1 before
        // adoptSession() below brings in tok-2. Awaiting it here instead would leave no gap for
        // the change.
        QCoro::Task<std::optional<AccountError>> running = tst_account_deletion_detail::errorOf(*f.store, call);
        if (sessionChanged)
            f.store->adoptSession(makeSession(u"tok-2"_s, userJson(u"U1"_s)));
        // The caller gets the same error in both rows; only the effect on the session differs.
        QCOMPARE(await(std::move(running)), AccountError(AccountError::unauthorized));
        QCOMPARE(f.server->requests(route.method, route.path).first().header("authorization"),
                 QByteArray("Bearer tok-1"));
        // The refusal concerns tok-1. If that is still the session's token, the user is signed out
        // and told so; if tok-2 has taken its place, the late answer must leave the new session
        // alone and show nothing.
        QCOMPARE(f.store->isSignedIn(), sessionChanged);
        QCOMPARE(dialogTitle(), sessionChanged ? QString() : u"Please sign in again"_s);
    }

    void replacedSessionEnds()
    {
        f.signIn();
        // The status is the same 401 as in the test above. The header alone turns it into
        // sessionReplaced, with a dialog title of its own.
        f.server->route("GET", u"/v1/account/devices"_s,
                        FakeResponse::json(401, QJsonObject()).withHeader("X-Pelko-Auth-Error", "session_replaced"));
        const auto reply = await(f.store->fetchDevices());
        QCOMPARE(reply.value.error(), AccountError(AccountError::sessionReplaced));
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(dialogTitle(), u"Your account was signed in on another device"_s);
    }

    void deviceSignOutWithoutRouteSucceeds_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("405") << 405;
    }
    // A 404 or 405 on this call counts as done rather than as an error, and this device's own
    // session goes on.
    void deviceSignOutWithoutRouteSucceeds()
    {
        QFETCH(int, status);
        f.signIn();
        f.reply("POST", u"/v1/account/devices/D-1/sign-out"_s, status, QJsonObject());
        QVERIFY(await(f.store->signOutDevice(u"D-1"_s)));
        QVERIFY(f.store->isSignedIn());
    }

    void devicesComeInReplyOrder()
    {
        f.signIn();
        // D-2 is sent before D-1, so a list sorted by id would fail the comparisons below.
        const QJsonObject first{{u"id"_s, u"D-2"_s}, {u"device"_s, u"Mac"_s}, {u"current"_s, true}};
        const QJsonObject second{{u"id"_s, u"D-1"_s}, {u"device"_s, u"iPhone"_s}, {u"current"_s, false}};
        f.reply("GET", u"/v1/account/devices"_s, 200, QJsonObject{{u"devices"_s, QJsonArray{first, second}}});
        const auto reply = await(f.store->fetchDevices());
        QVERIFY(reply.value);
        QCOMPARE(reply.value->size(), 2);
        QCOMPARE(reply.value->at(0).id, u"D-2"_s);
        QCOMPARE(reply.value->at(1).id, u"D-1"_s);
    }

    // Having no deletion status is an answer, not an error, and it can arrive in two ways: as a
    // 404 or as a 200 whose body is a bare JSON null.
    void deletionStatusNone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        QTest::newRow("404") << 404 << QByteArray("{}") << false;
        QTest::newRow("JSON null") << 200 << QByteArray("null") << false;
        QTest::newRow("a status") << 200 << QByteArray(R"({"can_delete":true,"verify":"email"})") << true;
    }
    void deletionStatusNone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        f.signIn();
        // The body goes out as raw text because a bare null is not a JSON object, which is what
        // f.reply() is given elsewhere.
        f.server->route("GET", u"/v1/me/deletion"_s, FakeResponse::text(status, body, "application/json"));
        const auto reply = await(f.store->fetchDeletionStatus());
        // There are two layers to check: the outer value says that the call succeeded, the inner
        // optional whether there is a status.
        QVERIFY(reply.value);
        QCOMPARE(reply.value->has_value(), present);
    }

    // A 500 leaves the user signed in, while a 401 ends the session. Neither may touch the
    // practice files or leave a wipe behind, since the server has not confirmed the deletion.
    void failedDeletionCleansNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("500") << 500 << int(AccountError::serverUnavailable) << true;
        QTest::newRow("401") << 401 << int(AccountError::unauthorized) << false;
    }
    void failedDeletionCleansNothing()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(bool, signedIn);
        f.signIn();
        writePracticeFiles();
        const QStringList before = practiceFiles();
        f.reply("DELETE", u"/v1/me"_s, status, QJsonObject());
        ProcessingCoordinator coordinator;
        const AccountDone done = await(f.store->deleteAccount(std::nullopt, &coordinator));
        QCOMPARE(done.error().kind(), AccountError::Case(error));
        QCOMPARE(f.store->isSignedIn(), signedIn);
        QCOMPARE(practiceFiles(), before);
        // A refused sign-in on a deletion ends without a dialog.
        QVERIFY(!DialogCenter::shared().current());
        // Two seconds is past the 1.5 seconds by which a successful deletion has started its wipe,
        // so a wipe scheduled by mistake would be on record by now.
        f.clock->advance(std::chrono::seconds(2));
        QVERIFY(m_runner->runs.isEmpty());
        QVERIFY(LocalWipe::loadPending().isEmpty());
    }

    // Practice files go only when the review store's user is the deleted account, U1. With U2 or
    // nobody as its user, all five files stay, even though the server has deleted the account.
    void deletionRemovesPracticeOfTheDeletedAccountOnly_data()
    {
        QTest::addColumn<std::optional<QString>>("reviewUser");
        QTest::addColumn<bool>("removed");
        QTest::newRow("review store of the account") << std::optional(u"U1"_s) << true;
        QTest::newRow("review store of another account") << std::optional(u"U2"_s) << false;
        QTest::newRow("review store of nobody") << std::optional<QString>() << false;
    }
    void deletionRemovesPracticeOfTheDeletedAccountOnly()
    {
        QFETCH(std::optional<QString>, reviewUser);
        QFETCH(bool, removed);
        m_reviewUser = reviewUser;
        f.signIn();
        writePracticeFiles();
        const QStringList before = practiceFiles();
        f.reply("DELETE", u"/v1/me"_s, 204, QJsonObject());
        QVERIFY(await(f.store->deleteAccount(u"123456"_s, nullptr)));
        QVERIFY(!f.store->isSignedIn());
        // The code the user typed travels in the JSON body of the DELETE request.
        QCOMPARE(f.server->requests("DELETE", u"/v1/me"_s).first().json().toObject().value(u"code"_s).toString(),
                 u"123456"_s);
        // For U1 three of the five files go: both reported sets and U1's account file. U2's
        // account file and the other set's file remain.
        const QStringList expected = removed ? QStringList{PracticeVault::fileName(u"U2"_s), setFile(m_otherSet)}
                                             : before;
        QStringList sortedExpected = expected;
        // The set's name comes from a random id, so its place relative to the account file is not
        // known beforehand.
        sortedExpected.sort();
        QCOMPARE(practiceFiles(), sortedExpected);
        // Without a coordinator this device's content stays, and stays open to the signed-out user.
        f.clock->advance(std::chrono::seconds(2));
        QVERIFY(m_runner->runs.isEmpty());
        QVERIFY(LocalWipe::loadPending().isEmpty());
        QVERIFY(!DialogCenter::shared().current());
        // Signing out through a deletion without a wipe puts U1 on the list of kept accounts.
        QCOMPARE(Settings::standard().stringListValue(LibraryContainer::kKeptAccountsKey).value_or(QStringList()),
                 QStringList{u"U1"_s});
    }

    void unreadableLibraryShowsTheNotice()
    {
        // A folder where the store file belongs: the library cannot be opened.
        const QString folder = *LibraryContainer::accountFolder(u"U1"_s);
        QVERIFY(QDir().mkpath(folder + u"/Pelko.store"_s));
        // Qt Test fails the test if this message does not appear, so the line also checks that the
        // failure to open gets logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"the library could not be opened"_s));
        f.signIn();
        // Replaces the services from wire() with empty ones, so the NotingRunner plays no part and
        // the notice has to appear without it.
        f.store->setDeletionServices({});
        f.reply("DELETE", u"/v1/me"_s, 204, QJsonObject());
        ProcessingCoordinator coordinator;
        QVERIFY(await(f.store->deleteAccount(std::nullopt, &coordinator)));
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(dialogTitle(), u"Some content couldn’t be deleted"_s);
        QCOMPARE(DialogCenter::shared().current()->actions.size(), 1);
        // No plan may be stored when the library could not be read, although the account is
        // deleted and the user signed out.
        QVERIFY(LocalWipe::loadPending().isEmpty());
    }

    void readableLibraryIsWipedAfterTheSignOut()
    {
        f.signIn();
        // The library as the shell would have opened it for the signed-in user.
        LibraryStore &library = LibraryContainer::shared().container(u"U1"_s);
        // The wipe under test needs a library that was really opened on disk; one in memory would
        // not represent the signed-in user's stored content.
        QVERIFY(!library.isInMemory());
        // An earlier plan of the same user is replaced, another user's stays.
        LocalWipe::addPending(LocalWipe::Plan{u"U1"_s, {QUuid::createUuid()}});
        LocalWipe::addPending(LocalWipe::Plan{u"U9"_s});
        f.reply("DELETE", u"/v1/me"_s, 204, QJsonObject());
        ProcessingCoordinator coordinator;
        QVERIFY(await(f.store->deleteAccount(std::nullopt, &coordinator)));
        QVERIFY(!f.store->isSignedIn());
        const QList<LocalWipe::Plan> pending = LocalWipe::loadPending();
        // The list goes from U1, U9 to U9, U1: the old U1 plan is taken out and the new one is
        // added at the end.
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].userID, u"U9"_s);
        QCOMPARE(pending[1].userID, u"U1"_s);
        QVERIFY(pending[1].recordings.isEmpty());
        // The two steps add up to 1500 ms. Nothing has run at 1400 and the wipe has run at 1500,
        // which pins the delay to that last tenth of a second. The plan is already stored before
        // then.
        f.clock->advance(std::chrono::milliseconds(1400));
        QVERIFY(m_runner->runs.isEmpty());
        f.clock->advance(std::chrono::milliseconds(100));
        // Only U1's plan is run; the waiting plan of U9 is not picked up along with it.
        QCOMPARE(m_runner->runs, QList<LocalWipe::Plan>{pending[1]});
        QCOMPARE(m_runner->lastCoordinator, &coordinator);
        QVERIFY(!DialogCenter::shared().current());
        // Unlike a deletion without a coordinator, this one does not add the account to the kept
        // list, because its content is about to go.
        QVERIFY(!Settings::standard().contains(LibraryContainer::kKeptAccountsKey));
    }
};

PELKO_TEST(AccountDeletionTest)
#include "tst_account_deletion.moc"
