// The calendar sync controls against the fake maker's server and the calendar file store in a temporary folder:
// the file card's switch on and off with its toast and Undo, opening the calendar file, the Google column's
// states, connecting and disconnecting, and when the button asks for the Google status.
#include "account/account_fixture.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/calendar_sync.h"
#include "events/events_state.h"
#include "events/google_calendar_store.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "platform/browser_opener.h"
#include "platform/ics_calendar_store.h"
#include "support/desktop_links.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/events/calendar_sync_button.h"
#include "ui/events/calendar_sync_card.h"
#include "ui/events/google_calendar_column.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QImage>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace pelko;
using namespace pelko::test;

namespace tst_calendar_sync_panel_detail {

// Stands in for the system browser: it keeps the addresses and reports success, so the connect
// flow carries on without a real browser starting.
class RecordingBrowser final : public BrowserOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Plays the desktop's handler for files.
class FileOpener : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process and names its slot as a string, so renaming
    // open without changing this text would still compile.
    FileOpener() { pelko::test::DesktopLinks::setHandler(u"file"_s, this, "open"); }
    // Must run before the object is gone, or the registration would still point to it.
    ~FileOpener() override { pelko::test::DesktopLinks::unsetHandler(u"file"_s); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// Bodies for the "google" part of a status reply; routeStatus wraps them in the outer object.
const QByteArray kConnected = R"({"available":true,"connected":true,"email":"ada@example.com"})";
const QByteArray kConnectedNoMail = R"({"available":true,"connected":true})";
const QByteArray kNotConnected = R"({"available":true,"connected":false})";
const QByteArray kUnavailable = R"({"available":false,"connected":false})";
// Not connected, yet carrying a status word: the column has to offer signing in again although its
// switch is off.
const QByteArray kReauth = R"({"available":true,"connected":false,"status":"reauth_needed"})";
// Still connected, but the last sync failed, so the switch and the dot must disagree.
const QByteArray kFailed = R"({"available":true,"connected":true,"email":"ada@example.com","status":"error"})";
// A word the column does not know, with markup in it; it must neither count as a failure nor
// appear in the subtitle.
const QByteArray kOddWord = R"({"available":true,"connected":true,"status":"<b>paused</b>"})";
const QByteArray kMarkupMail = R"({"available":true,"connected":true,"email":"<b>ada</b>@example.com"})";

// Swaps the process-wide services (browser, calendar store, primer, language) for controlled ones
// and puts them back at the end. Each test builds its own on the stack. It starts signed out with
// export off and one event that has a reminder; tests that need an account call signIn first.
struct Fixture {
    // A fixed zone keeps the local times used below, such as 9:00 on 4 May, the same on every
    // machine.
    Fixture() : zone(u"Europe/Berlin"_s)
    {
        // Comes first, as the Google store further down needs the address of the fake server.
        account.setUp();
        AppLanguage::applyLive(AppLanguage::en);
        browser = std::make_shared<RecordingBrowser>();
        // The fixture keeps its own pointer as well, so a test can read which addresses were
        // opened.
        BrowserOpener::setShared(browser);
        files = std::make_unique<IcsCalendarStore>(folder.filePath(u"Calendars"_s));
        // The store is handed over as a plain pointer and stays owned by the fixture, so it has to
        // be taken out again before it is destroyed.
        CalendarSync::setStore(files.get());
        CalendarSync::resetForTesting();
        onboarding = std::make_unique<OnboardingState>(QStringList());
        primer = std::make_unique<PermissionPrimer>(*onboarding);
        CalendarSync::setPrimer(primer.get());
        google = std::make_unique<GoogleCalendarStore>(CalendarAPI(account.server->baseUrl().toString()));
        events = std::make_unique<EventsState>();
        // Counters replace the real reminder calls, so nothing is scheduled on the machine and a
        // test can tell how often the reminders were set again.
        events->setReminderHooks({[this](const ManualEvent &) { ++scheduled; }, [this](const QString &) { ++withdrawn; }});
        ManualEvent exam;
        exam.id = QUuid::createUuid();
        exam.title = u"Exam"_s;
        exam.date = Date::fromDateTime(QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::LocalTime));
        exam.hasTime = true;
        // The reminder is what makes this event visible to the scheduled counter.
        exam.remind = true;
        exam.leadMinutes = 30;
        events->load(u"U1"_s);
        events->addManualEvent(exam);
        // Adding the event may already have called the hooks. Clearing both counters here means
        // later values count only what the test itself caused.
        scheduled = 0;
        withdrawn = 0;
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
    }
    // Takes things down in the order of their use: the toast, then the window with its views, then
    // the state those views refer to. The shared pointers are cleared before the objects behind
    // them are destroyed.
    ~Fixture()
    {
        // The snackbar center outlives the fixture, so a toast left here would still be current in
        // the next test.
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        // Deletes the cards and columns the tests created with this window as parent, while the
        // stores they refer to still exist.
        window.reset();
        events.reset();
        // A status refresh the button started may still wait for its reply (the application's store lives for the
        // whole process, so its requests never outlive it): this store is left alive for it to land in.
        (void)google.release();
        CalendarSync::setStore(nullptr);
        CalendarSync::setPrimer(nullptr);
        CalendarSync::resetForTesting();
        primer.reset();
        onboarding.reset();
        files.reset();
        BrowserOpener::setShared(nullptr);
        AppLanguage::resetForTesting();
        account.tearDown();
    }
    static void signIn()
    {
        // Writes a session for the same user id the events were loaded under. Call it before a
        // status is loaded, since the Google calls need an account.
        KeychainStore::save(u"{\"user\":{\"id\":\"U1\"},\"session_token\":\"tok-1\"}"_s,
                            KeychainStore::Key::accountSession);
    }
    // Replaces what the server answers from now on, without asking for it. kNotConnected, for
    // example, goes out as {"google":{"available":true,"connected":false}}. The parameter hides
    // the member of the same name.
    void routeStatus(const QByteArray &google)
    {
        account.server->route("GET", QString::fromLatin1(CalendarAPI::kStatusPath),
                              FakeResponse::text(200, "{\"google\":" + google + "}", "application/json"));
    }
    // Returns once the reply has been taken in, so a view built afterwards starts from this status
    // and an open one has already been told. Here google is the store again.
    void loadStatus(const QByteArray &status)
    {
        routeStatus(status);
        await(google->refresh());
    }
    // Waits for the detached tasks the views started.
    static void settle()
    {
        // Runs the event loop a fixed number of times without waiting for the clock. That suits
        // tasks which need only a few turns; for replies over the network the tests use the QTRY
        // macros instead.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Counts what reached the fake server, so it also proves that a request was not sent.
    int requestCount(const char *method, const char *path) const
    {
        return int(account.server->requests(method, QString::fromLatin1(path)).size());
    }

    // As the first member it is set up before all the others and restored after them.
    TimeZoneOverride zone;
    AccountFixture account;
    QTemporaryDir folder;
    std::shared_ptr<RecordingBrowser> browser;
    std::unique_ptr<IcsCalendarStore> files;
    std::unique_ptr<OnboardingState> onboarding;
    std::unique_ptr<PermissionPrimer> primer;
    std::unique_ptr<GoogleCalendarStore> google;
    std::unique_ptr<EventsState> events;
    std::unique_ptr<QWidget> window;
    int scheduled = 0;
    int withdrawn = 0;
};

} // namespace tst_calendar_sync_panel_detail

class CalendarSyncCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void turningOnShowsTheLoaderUntilEnabled()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        // The window owns the card; it is deleted with the fixture unless a test deletes it
        // earlier.
        auto *card = new CalendarSyncCard(u"Calendar"_s, u"calendar"_s, f.events.get(), f.window.get());
        f.window->show();
        QVERIFY(!CalendarSyncCard::on());
        QVERIFY(!card->dot()->isVisible());
        QCOMPARE(card->subtitle(), u"Put Events in your calendar; changes on any device stay in sync"_s);
        QVERIFY(!card->openButton()->isVisible());

        // The file store grants access at once: the loader shows for the length of the call, no primer at all.
        card->toggle()->click();
        // No event has been processed since the click, so the busy phase must have begun and ended
        // within it.
        QVERIFY(!card->busy());
        d::Fixture::settle();
        QVERIFY(CalendarSyncCard::on());
        QVERIFY(!card->loader()->isVisible());
        QVERIFY(card->toggle()->isVisible());
        QVERIFY(card->toggle()->isChecked());
        QCOMPARE(card->dot()->tone(), std::optional(SyncStatusDot::Tone::synced));
        QCOMPARE(card->dot()->accessibleName(), u"Synced"_s);
        QCOMPARE(card->subtitle(), u"Events appear in the “Pelko” calendar"_s);
        QCOMPARE(card->subtitleLabel()->text(), card->subtitle());
        QVERIFY(!card->denied());
        // The counter stood at zero, so turning export on has set the reminder of the one event
        // again, exactly once.
        QCOMPARE(f.scheduled, 1);
        QVERIFY(card->openButton()->isVisible());
        // Access was granted without a question, so the user must not be left with one to answer.
        QCOMPARE(f.primer->pending(), std::nullopt);
    }

    // A store that asks first keeps the card busy until the answer; a refusal leaves export off and says why.
    void refusedAccessEndsOff()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        InMemoryCalendarStore asking;
        // Without full access, enabling has to go through the primer, which keeps the card waiting
        // for as long as the test wants.
        asking.setFullEventAccess(false);
        CalendarSync::setStore(&asking);
        auto *card = new CalendarSyncCard(u"Calendar"_s, u"calendar"_s, f.events.get(), f.window.get());
        f.window->show();
        card->toggle()->click();
        // Unlike with the file store, the click returns while the question is still open; loader
        // and switch trade places until it is answered.
        QVERIFY(card->busy());
        QVERIFY(card->loader()->isVisible());
        QVERIFY(!card->toggle()->isVisible());
        QCOMPARE(f.primer->pending(), std::optional(PermissionKind::calendar));
        // The answer resumes the waiting task through the event loop, hence the settle before the
        // checks.
        f.primer->answer(false);
        d::Fixture::settle();
        QVERIFY(!card->busy());
        QVERIFY(card->denied());
        QVERIFY(!CalendarSyncCard::on());
        QVERIFY(!card->toggle()->isChecked());
        QCOMPARE(card->subtitle(), u"Pelko can’t access Calendar. Allow it in Settings"_s);
        // The refusal is told in the card's subtitle, so no toast may appear as well.
        QVERIFY(!SnackbarCenter::shared().current());
        // The asking store is destroyed before the fixture, so the shared pointer has to leave it
        // first.
        CalendarSync::setStore(f.files.get());
    }

    void turningOffRemovesEventsWithUndo()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        // Turns export on without the card, so the card built later has to pick up a state it did
        // not cause.
        await(CalendarSync::enableEventsSync());
        CalendarSync::Spec spec;
        // The event is written straight into the calendar, to have something there that turning
        // off must remove.
        spec.key = u"manual|X"_s;
        spec.title = u"Exam"_s;
        spec.start = Date::fromDateTime(QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::LocalTime));
        // One hour, so the entry runs from 9:00 to 10:00.
        spec.end = spec.start.addingTimeInterval(3600);
        CalendarSync::sync({spec}, CalendarSync::Target::events);
        const std::optional<QString> path = CalendarSyncCard::eventsCalendarFile();
        QVERIFY(path);
        QFile written(*path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("Exam"));
        // Closed so that the second open further down reads the file as it is then.
        written.close();

        auto *card = new CalendarSyncCard(u"Calendar"_s, u"calendar"_s, f.events.get(), f.window.get());
        f.window->show();
        QVERIFY(card->toggle()->isChecked());
        // The path is already filled in for an existing calendar, before anyone presses the open
        // button.
        QCOMPARE(card->fileLabel()->text(), *path);
        card->toggle()->click();
        // Turning off needs no answer from anyone, so everything is done when the click returns
        // and no settle is needed.
        QVERIFY(!CalendarSyncCard::on());
        QVERIFY(!card->toggle()->isChecked());
        QVERIFY(!card->dot()->isVisible());
        QCOMPARE(f.scheduled, 1);
        // The calendar itself must survive, as the result is dereferenced here; only its events
        // are gone.
        QVERIFY(CalendarSync::managedEvents(*CalendarSync::existingCalendar(CalendarSync::Target::events)).isEmpty());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file on disk has to agree with the store, because calendar programs read the file.
        QVERIFY(!written.readAll().contains("Exam"));
        written.close();

        // A copy, not a reference: its undo is called further down, after the toast has left the
        // screen.
        const std::optional<SnackbarCenter::Item> toast = SnackbarCenter::shared().current();
        QVERIFY(toast);
        QCOMPARE(toast->message, u"Sync off. Calendar events removed"_s);
        QVERIFY(toast->undo);
        // The clock is the fixture's, so no real time passes. At 5900 ms the toast is still there
        // and at 6100 ms it is gone, which places its end between the two.
        f.account.clock->advance(std::chrono::milliseconds(5900));
        QVERIFY(SnackbarCenter::shared().current());
        f.account.clock->advance(std::chrono::milliseconds(200));
        QVERIFY(!SnackbarCenter::shared().current());

        // Undo turns it on again through the same path, loader included.
        toast->undo();
        d::Fixture::settle();
        QVERIFY(CalendarSyncCard::on());
        QVERIFY(card->toggle()->isChecked());
        // One count up to the moment export was off and a second one after Undo: the reminders
        // were set again.
        QCOMPARE(f.scheduled, 2);
    }

    void undoAfterThePanelClosed()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        await(CalendarSync::enableEventsSync());
        auto *card = new CalendarSyncCard(u"Calendar"_s, u"calendar"_s, f.events.get(), f.window.get());
        f.window->show();
        // Has the same effect as clicking the switch, toast included.
        card->setOn(false);
        const std::optional<SnackbarCenter::Item> toast = SnackbarCenter::shared().current();
        QVERIFY(toast);
        // The toast outlives the card, so its undo must not depend on the card still being there.
        delete card;
        // Goes through the center this time, the way a press on the toast's button would.
        SnackbarCenter::shared().undo();
        d::Fixture::settle();
        QVERIFY(CalendarSyncCard::on());
        QCOMPARE(f.scheduled, 2);
    }

    void openInCalendarOpensTheEventsFile()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::FileOpener opener;
        await(CalendarSync::enableEventsSync());
        auto *card = new CalendarSyncCard(u"Calendar"_s, u"calendar"_s, f.events.get(), f.window.get());
        f.window->show();
        // Enabling export alone does not bring up the path; it appears after the file has been
        // opened.
        QVERIFY(!card->fileLabel()->isVisible());
        QTest::mouseClick(card->openButton(), Qt::LeftButton);
        const std::optional<QString> path = CalendarSyncCard::eventsCalendarFile();
        QVERIFY(path);
        // Whoever handles the link gets nothing but the path, so the file has to be on disk by
        // then.
        QVERIFY(QFile::exists(*path));
        // Comparing the whole list also rules out a second opening.
        QCOMPARE(opener.urls, QList<QUrl>({QUrl::fromLocalFile(*path)}));
        QVERIFY(card->fileLabel()->isVisible());
        QCOMPARE(card->fileLabel()->text(), *path);
        // Lets the user copy the path by hand when no program opens the file.
        QVERIFY(card->fileLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void dotNames()
    {
        // The dot tells its state by colour alone, so each tone needs words for screen readers.
        QCOMPARE(SyncStatusDot::accessibleLabel(SyncStatusDot::Tone::synced), u"Synced"_s);
        QCOMPARE(SyncStatusDot::accessibleLabel(SyncStatusDot::Tone::notSynced), u"Not synced"_s);
        QCOMPARE(SyncStatusDot::accessibleLabel(SyncStatusDot::Tone::syncing), u"Syncing"_s);
    }
};

class GoogleCalendarColumnTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signedOutIsDisabled()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        auto *column = new GoogleCalendarColumn(*f.google, nullptr, f.window.get());
        f.window->show();
        QVERIFY(!column->toggle()->isEnabled());
        QCOMPARE(column->subtitle(), u"Sign in to Pelko to connect"_s);
        // Called directly because the disabled switch cannot be clicked: the guard has to sit in
        // the action as well, not just in the control.
        column->reconnect();
        d::Fixture::settle();
        // Being signed out is found before anything is sent.
        QCOMPARE(f.requestCount("POST", CalendarAPI::kConnectPath), 0);
    }

    void states_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("dot"); // -1 none, else the tone
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("reauth");
        QTest::addColumn<bool>("failure");
        // The general text, which stands in whenever there is no e-mail address to show.
        const QString server = u"Synced by the server, even when your computer is off"_s;
        QTest::newRow("not connected") << tst_calendar_sync_panel_detail::kNotConnected << false << -1 << server
                                       << false << false;
        QTest::newRow("connected") << tst_calendar_sync_panel_detail::kConnected << true
                                   << int(SyncStatusDot::Tone::synced) << u"ada@example.com"_s << false << false;
        QTest::newRow("connected without e-mail")
            << tst_calendar_sync_panel_detail::kConnectedNoMail << true << int(SyncStatusDot::Tone::synced) << server
            << false << false;
        // Shows that dot and switch are independent: off, yet with a dot that says not synced and
        // a row for signing in again.
        QTest::newRow("reauth while not connected")
            << tst_calendar_sync_panel_detail::kReauth << false << int(SyncStatusDot::Tone::notSynced) << server
            << true << false;
        // A failed sync does not undo the connection, so switch and address stay while the dot and
        // the failure text report the trouble.
        QTest::newRow("last sync failed") << tst_calendar_sync_panel_detail::kFailed << true
                                          << int(SyncStatusDot::Tone::notSynced) << u"ada@example.com"_s << false
                                          << true;
        // Falls back to synced; the word itself is shown nowhere.
        QTest::newRow("unknown status word") << tst_calendar_sync_panel_detail::kOddWord << true
                                             << int(SyncStatusDot::Tone::synced) << server << false << false;
        // The tags must arrive in the subtitle letter for letter.
        QTest::newRow("e-mail with markup") << tst_calendar_sync_panel_detail::kMarkupMail << true
                                            << int(SyncStatusDot::Tone::synced) << u"<b>ada</b>@example.com"_s
                                            << false << false;
    }
    void states()
    {
        namespace d = tst_calendar_sync_panel_detail;
        QFETCH(QByteArray, status);
        QFETCH(bool, on);
        QFETCH(int, dot);
        QFETCH(QString, subtitle);
        QFETCH(bool, reauth);
        QFETCH(bool, failure);
        d::Fixture f;
        // Has to come before the status is loaded and the column is built; without an account the
        // switch would be disabled.
        d::Fixture::signIn();
        f.loadStatus(status);
        auto *column = new GoogleCalendarColumn(*f.google, nullptr, f.window.get());
        f.window->show();
        QVERIFY(column->toggle()->isEnabled());
        QCOMPARE(column->toggle()->isChecked(), on);
        QCOMPARE(column->isOn(), on);
        QCOMPARE(column->dot()->isVisible(), dot >= 0);
        // With no dot there may be no tone, so the value is read only for rows that expect one.
        if (dot >= 0)
            QCOMPARE(int(*column->dot()->tone()), dot);
        QCOMPARE(column->subtitle(), subtitle);
        QCOMPARE(column->reauthRow()->isVisible(), reauth);
        QCOMPARE(column->failureLabel()->isVisible(), failure);
        // This label is for a request that went wrong. A failed sync reported by the server has
        // its own label, checked above.
        QVERIFY(!column->errorLabel()->isVisible());
        // What the server says is shown as it is, never read as markup.
        QCOMPARE(column->subtitleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(column->errorLabel()->textFormat(), Qt::PlainText);
    }

    void librarySyncColoursTheDot()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::Fixture::signIn();
        f.loadStatus(d::kConnected);
        // Passing an engine lets the state of the library sync into the dot; the other column
        // tests pass null.
        SyncEngine engine;
        auto *column = new GoogleCalendarColumn(*f.google, &engine, f.window.get());
        f.window->show();
        QCOMPARE(column->dot()->tone(), std::optional(SyncStatusDot::Tone::synced));
        // The Google status is untouched from here on, so each change of tone comes from the
        // engine alone.
        engine.setSyncingForTesting(true);
        QCOMPARE(column->dot()->tone(), std::optional(SyncStatusDot::Tone::syncing));
        QCOMPARE(column->dot()->accessibleName(), u"Syncing"_s);
        // Ends the sync first, so the next tone can come only from the error.
        engine.setSyncingForTesting(false);
        engine.setLastError(u"offline"_s);
        QCOMPARE(column->dot()->tone(), std::optional(SyncStatusDot::Tone::notSynced));
        QCOMPARE(column->dot()->accessibleName(), u"Not synced"_s);
    }

    void connectingThroughTheBrowser()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::Fixture::signIn();
        f.loadStatus(d::kNotConnected);
        auto *column = new GoogleCalendarColumn(*f.google, nullptr, f.window.get());
        f.window->show();

        // Another host: nothing opens, the error shows and the switch falls back to off.
        f.account.server->route("POST", QString::fromLatin1(CalendarAPI::kConnectPath),
                                FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://evil.example/o"_s}}));
        column->toggle()->click();
        // Waiting for not busy alone could pass before the request has begun; the error text shows
        // that the reply has come in.
        QTRY_VERIFY(!f.google->busy() && f.google->errorText());
        QVERIFY(f.browser->opened.isEmpty());
        QVERIFY(column->errorLabel()->isVisible());
        // The view adds no wording of its own to what the store reports.
        QCOMPARE(column->errorLabel()->text(), *f.google->errorText());
        // The click had checked the switch; since no connection came of it, the column has to take
        // that back.
        QVERIFY(!column->toggle()->isChecked());

        // The new reply takes the place of the one above, so the second click gets an address that
        // may be opened.
        f.account.server->route("POST", QString::fromLatin1(CalendarAPI::kConnectPath),
                                FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://accounts.google.com/o"_s}}));
        column->toggle()->click();
        QTRY_VERIFY(f.google->waitingForBrowser() && !f.google->busy());
        QCOMPARE(f.browser->opened.size(), 1);
        // Shown as on although the server has not confirmed anything yet: the switch stands for
        // the attempt, and the subtitle tells what is still to be done.
        QVERIFY(column->toggle()->isChecked());
        QCOMPARE(column->subtitle(), u"Allow access in the browser, then come back"_s);
        QVERIFY(!column->errorLabel()->isVisible());

        // Off while only waiting for the browser: nothing, and the switch shows on again.
        column->toggle()->click();
        // The click unchecks the button first, so the column has to check it again.
        QVERIFY(column->toggle()->isChecked());
        // There is no connection to end yet, so there is nothing to ask about.
        QVERIFY(!column->confirmation());
    }

    void disconnectConfirmation()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::Fixture::signIn();
        f.loadStatus(d::kConnected);
        auto *column = new GoogleCalendarColumn(*f.google, nullptr, f.window.get());
        f.window->show();
        // In place before the first click, so a request sent too early would be answered and then
        // show up in the count.
        f.account.server->route("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath),
                                FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));

        column->toggle()->click();
        // The click returns while the question is still open, so the box can be examined and its
        // buttons pressed from here.
        QMessageBox *box = column->confirmation();
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // Two of the three are looked up by their text below, so their order does not matter.
        QCOMPARE(box->buttons().size(), 3);
        QPushButton *cancel = nullptr;
        QPushButton *deleting = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Cancel"_s)
                cancel = qobject_cast<QPushButton *>(button);
            if (button->text() == u"Disconnect and Delete Pelko Calendar"_s)
                deleting = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(cancel && deleting);
        cancel->click();
        d::Fixture::settle();
        // The click had unchecked the switch; cancelling has to restore it as well as send
        // nothing.
        QVERIFY(column->toggle()->isChecked());
        QCOMPARE(f.requestCount("POST", CalendarAPI::kDisconnectPath), 0);

        column->toggle()->click();
        // The second click asks anew, so the box and its button are fetched again rather than
        // reused from the cancelled question.
        box = column->confirmation();
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Disconnect and Delete Pelko Calendar"_s)
                deleting = qobject_cast<QPushButton *>(button);
        }
        // Changed before the button is pressed, so a status request that follows the disconnect
        // already reads not connected.
        f.routeStatus(d::kNotConnected);
        deleting->click();
        QTRY_COMPARE(f.requestCount("POST", CalendarAPI::kDisconnectPath), 1);
        // Waits for the new status itself, as the old one would still say connected.
        QTRY_VERIFY(!f.google->busy() && f.google->status() && !f.google->status()->connected);
        // The body is what carries the user's choice to delete the calendar along with the
        // connection.
        QCOMPARE(f.account.server->requests("POST", QString::fromLatin1(CalendarAPI::kDisconnectPath)).value(0).json(),
                 QJsonValue(QJsonObject{{u"delete_calendar"_s, true}}));
        QVERIFY(!column->toggle()->isChecked());
        QVERIFY(!column->dot()->isVisible());
        QVERIFY(!column->errorLabel()->isVisible());
    }
};

class CalendarSyncButtonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refreshesWhenShownAndWhenActiveAgain()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::Fixture::signIn();
        f.routeStatus(d::kConnected);
        auto *button = new CalendarSyncButton(*f.google, f.events.get(), nullptr, f.window.get());
        // Building the button costs no request; the first one waits until it is shown.
        QCOMPARE(button->refreshCount(), 0);
        f.window->show();
        // Showing may ask more than once, so the test sets a lower bound here and takes the real
        // count as its starting point below.
        QVERIFY(button->refreshCount() >= 1);
        QTRY_VERIFY(f.requestCount("GET", CalendarAPI::kStatusPath) >= 1);
        QCOMPARE(button->pill()->text(), u"Sync to Calendar"_s);
        QCOMPARE(button->pill()->accessibleName(), u"Sync to Calendar"_s);

        // Emitted by hand, so the test does not depend on the desktop really moving the focus.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        // Read after going inactive, so whatever that step did is already included and the next
        // difference belongs to becoming active.
        const int shown = button->refreshCount();
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(button->refreshCount(), shown + 1);
        // Staying active asks nothing more.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(button->refreshCount(), shown + 1);
        // Each refresh has sent exactly one request: if showing took 1, the server has seen 2 by
        // now.
        QTRY_COMPARE(f.requestCount("GET", CalendarAPI::kStatusPath), shown + 1);
    }

    void unavailableGoogleHidesTheColumn()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        d::Fixture::signIn();
        f.routeStatus(d::kUnavailable);
        auto *button = new CalendarSyncButton(*f.google, f.events.get(), nullptr, f.window.get());
        f.window->show();
        // The panel is opened only once the answer is in, so the hidden column is the result of
        // that answer.
        QTRY_VERIFY(f.google->status().has_value());
        QTest::mouseClick(button->pill(), Qt::LeftButton);
        QVERIFY(button->isPanelShown());
        CalendarSyncPanel *panel = button->panel();
        QCOMPARE(panel->width(), CalendarSyncPanel::kWidth);
        // The file card does not depend on Google and stays, and so does the note.
        QVERIFY(panel->card()->isVisible());
        QVERIFY(panel->note()->isVisible());
        QVERIFY(!panel->googleColumn()->isVisible());
        f.loadStatus(d::kConnected);
        // The open panel has to follow a new status; it is not closed and opened again in between.
        QVERIFY(panel->googleColumn()->isVisible());
        button->togglePanel();
        QVERIFY(!button->isPanelShown());
    }
};

class CalendarSyncPanelPicturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The popover opened from its pill needs no window translucency to look right: a desktop that does not
    // compose windows shows every see-through pixel black, and drew a square black frame around it. Inside its
    // rounded shape every pixel is opaque, and the shape cuts the corners off the window.
    void popoverIsOpaqueInsideItsShape_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void popoverIsOpaqueInsideItsShape()
    {
        namespace d = tst_calendar_sync_panel_detail;
        QFETCH(QString, look);
        kit_test::useLook(look);
        // The look is process-wide. The guard resets it even when a check fails, and being
        // declared before the fixture it runs after the widgets are gone.
        const auto restore = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        d::Fixture f;
        auto *button = new CalendarSyncButton(*f.google, f.events.get(), nullptr, f.window.get());
        f.window->show();
        QTest::mouseClick(button->pill(), Qt::LeftButton);
        QVERIFY(button->isPanelShown());
        CalendarSyncPanel *panel = button->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Without this attribute the rounded look has to come from the mask, which is tested next.
        QVERIFY(!panel->testAttribute(Qt::WA_TranslucentBackground));
        const QRegion shape = panel->mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(panel->width() - 1, panel->height() - 1)));
        // The middle of the top edge belongs to the shape, so only the corners are cut and not a
        // whole margin.
        QVERIFY(shape.contains(QPoint(panel->width() / 2, 0)));
        const QImage picture = panel->grab().toImage();
        picture.save(test::artifactsFolder() + u"/calendar-sync-popover-"_s + look + u".png"_s);
        // The mask counts in widget pixels and the picture in device pixels. At a ratio of 2, the
        // point 10,5 is looked up at 20,10.
        const qreal dpr = picture.devicePixelRatio();
        // Read after the look was set, so it is the surface of this row's look.
        const QColor surface = themeSurfaceColor().color();
        for (int y = 0; y < panel->height(); ++y) {
            for (int x = 0; x < panel->width(); ++x) {
                // Pixels outside the shape are not part of the window on screen, so their alpha
                // does not matter.
                if (!shape.contains(QPoint(x, y)))
                    continue;
                const QColor pixel = picture.pixelColor(QPoint(x, y) * dpr);
                QVERIFY2(pixel.alpha() == 255, qPrintable(u"see-through at %1,%2"_s.arg(x).arg(y)));
            }
        }
        // Its edge is the hairline over the surface, not black.
        const QColor edge = picture.pixelColor(QPoint(panel->width() / 2, 0) * dpr);
        // Lightness runs from 0 to 1. On a surface near 1, a black edge would be off by almost 1,
        // while a thin line tinted over the surface stays below 0.3.
        QVERIFY2(std::abs(edge.lightnessF() - surface.lightnessF()) < 0.3,
                 qPrintable(u"edge %1 on surface %2"_s.arg(edge.name(), surface.name())));
        button->togglePanel();
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_calendar_sync_panel_detail;
        d::Fixture f;
        const kit_test::RowLook look;
        // Builds a fresh panel for each picture and returns it still alive. The caller deletes it,
        // at once for a plain picture or later when it wants to go on using it.
        const auto shoot = [&f, &look](const QString &name) {
            auto *panel = new CalendarSyncPanel(*f.google, f.events.get(), nullptr, f.window.get());
            panel->adjustSize();
            panel->show();
            // Lets the layout and the first paint happen before the picture is taken.
            QCoreApplication::processEvents();
            test::saveWidgetPng(panel, u"calendar-sync-panel-"_s + name + u'-' + look.suffix());
            return panel;
        };
        f.window->show();
        // Export off, signed out.
        delete shoot(u"off-signed-out"_s);
        // From here on the account stays signed in, so the steps build on one another and their
        // order matters.
        d::Fixture::signIn();
        f.loadStatus(d::kNotConnected);
        delete shoot(u"off-not-connected"_s);
        // Export on, Google connected.
        await(CalendarSync::enableEventsSync());
        f.loadStatus(d::kConnected);
        // Called for its effect, as the result is dropped: the events calendar gets created, and
        // the commit writes it, so the card has a file to refer to.
        CalendarSync::targetCalendar(CalendarSync::Target::events);
        CalendarSync::store().commit();
        delete shoot(u"on-connected"_s);
        f.loadStatus(d::kReauth);
        delete shoot(u"on-reauth"_s);
        f.loadStatus(d::kFailed);
        delete shoot(u"on-failed"_s);
        // A failing status request keeps the last status and shows its text.
        f.account.server->route("GET", QString::fromLatin1(CalendarAPI::kStatusPath),
                                FakeResponse::json(503, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"down"_s}}}}));
        // The last good status was the failed one, so this picture shows the request's error on
        // top of it.
        await(f.google->refresh());
        delete shoot(u"on-error-text"_s);
        f.account.server->route("POST", QString::fromLatin1(CalendarAPI::kConnectPath),
                                FakeResponse::json(200, QJsonObject{{u"url"_s, u"https://accounts.google.com/o"_s}}));
        // Also replaces the 503 reply from the step before, which would otherwise answer this
        // request.
        f.loadStatus(d::kNotConnected);
        // Gets as far as opening the recorded browser and leaves the store waiting for it.
        await(f.google->connect());
        // Export turning on (busy) while waiting for the browser.
        CalendarSync::disableEventsSync();
        InMemoryCalendarStore asking;
        // Turning export on will now stop at the primer's question, which holds the busy state
        // still for the picture.
        asking.setFullEventAccess(false);
        CalendarSync::setStore(&asking);
        // Taken before export is turned on; the panel is kept because the busy state is set up on
        // it next.
        CalendarSyncPanel *panel = shoot(u"busy-waiting"_s);
        panel->card()->setOn(true);
        QVERIFY(panel->card()->busy());
        // The loader's mark comes in over its first frames.
        f.account.clock->advance(std::chrono::milliseconds(700));
        QCoreApplication::processEvents();
        QVERIFY(panel->card()->loader()->isVisible());
        // Uses the same name as the picture shoot has just saved, so the busy one takes its place.
        QVERIFY(!test::saveWidgetPng(panel, u"calendar-sync-panel-busy-waiting-"_s + look.suffix()).isEmpty());
        // Ends the open question while the card still exists, so no task is left waiting when the
        // panel is deleted.
        f.primer->answer(false);
        d::Fixture::settle();
        delete panel;
        // The asking store goes out of scope before the fixture does, so the fixture's own store
        // is put back first.
        CalendarSync::setStore(f.files.get());
    }
};

// Every test class needs its own line here to be run. The classes use Q_OBJECT inside a source
// file, so the moc output has to be included after their definitions.
PELKO_TEST(CalendarSyncCardTest)
PELKO_TEST(GoogleCalendarColumnTest)
PELKO_TEST(CalendarSyncButtonTest)
PELKO_TEST(CalendarSyncPanelPicturesTest)
#include "tst_calendar_sync_panel.moc"
