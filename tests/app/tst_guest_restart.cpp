// Work on the events page across a restart of the program, guest and signed in. A first launch, a process of its
// own, makes everything through the real pages of the main window: for the guest, a calendar file read into a
// timetable, its course folders and two events with reminders; signed in, three events with reminders, one of them
// deleted again from its card's menu. Saving the timetable over the upload sheet shows its toast once, and neither
// it nor the folders' toast calls the guest's work saved: it is kept until Pelko quits. The sidebar's Language then
// asks to restart in the words of both languages, saying what the restart keeps, and its Restart starts the
// program again and quits this one. The second launch, another process on the same folders, shows the signed-in
// events that were kept and none of the guest's, and when the reminders' minute comes only those of events it shows
// ring: not the deleted event's, nor any of the guest's.
#include "app/main_window.h"
#include "calendar_handoff.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/dialog_center.h"
#include "platform/local_notification_center.h"
#include "support/gateway_replies.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/elastic_switch.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/language_picker_sheet.h"
#include "ui/sidebar/account/menu_row.h"
#include "core/snackbar_center.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "import/incoming_files.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "model/route.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_category_offer_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_guest_restart_detail {

// Two weekly classes of a term that runs from next Monday, as a calendar program exports them.
QByteArray weeklyCalendar()
{
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(8 - today.dayOfWeek());
    const QByteArray day = monday.toString(u"yyyyMMdd"_s).toLatin1();
    const auto event = [](const QByteArray &title, const QByteArray &start, const QByteArray &end) -> QByteArray {
        return "BEGIN:VEVENT\r\nSUMMARY:" + title + "\r\nDTSTART:" + start + "\r\nDTEND:" + end
               + "\r\nRRULE:FREQ=WEEKLY;COUNT=16\r\nEND:VEVENT\r\n";
    };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event("Physics", day + "T080000", day + "T094000")
           + event("Optics", day + "T100000", day + "T114000") + "END:VCALENDAR\r\n";
}

// The toasts on screen with `message`, in every window.
int visibleToasts(const QString &message)
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (SnackbarToast *toast : window->findChildren<SnackbarToast *>()) {
            // A sheet is a child of the window below it: its toasts count under its own window only.
            if (toast->window() == window && toast->isVisible() && toast->isEnabled() && toast->message() == message)
                ++count;
        }
    }
    return count;
}

// The settings keys the guest's timetable and events were kept under.
QStringList guestKeys(const Settings &settings)
{
    QStringList found;
    for (const QString &key : settings.keys()) {
        if (key.endsWith(u".guest"_s) && (key.startsWith(u"timetable."_s) || key.startsWith(u"events."_s)))
            found << key;
    }
    return found;
}

// The launches share their folders through these; a launch that finds them empty was not started by the test.
const char *const kFolderVariable = "PELKO_RESTART_FOLDER";
const char *const kAccountVariable = "PELKO_RESTART_ACCOUNT";
// The second launch: the reminders' minutes, from the first and last (reference seconds).
const char *const kFirstFireVariable = "PELKO_RESTART_FIRST_FIRE";
const char *const kLastFireVariable = "PELKO_RESTART_LAST_FIRE";
const QByteArray kRelaunchLine = "relaunch ";
const QByteArray kReminderLine = "reminder ";
const QString kUser = u"restart-user"_s;
const QString kChosen = u"zh-Hans"_s;
// Each launch's limit: two of them stay inside the five minutes a test function is given.
constexpr int kLaunchLimitMs = 130'000;

// This process's folders and settings are those of the shared profile, as every launch of one installation has.
void useFolder(const QString &folder)
{
    const auto use = [&folder](const char *variable, const QString &sub) {
        const QString path = folder + u'/' + sub;
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    use("XDG_DATA_HOME", u"data"_s);
    use("XDG_CONFIG_HOME", u"config"_s);
    use("XDG_CACHE_HOME", u"cache"_s);
    resetAppSupportFolderForTesting();
    // The program's own settings file in that profile, read as a launch reads it.
    Settings::setStandard(nullptr);
}

bool signedIn()
{
    return qgetenv(kAccountVariable) == "signedIn";
}

// The key storage of a test process lives in memory: each launch finds the account's session where the keychain
// would have kept it.
void keepSession(test::FakeServer &server)
{
    const QJsonObject user{{u"id"_s, kUser}, {u"email"_s, u"ana@example.com"_s}, {u"providers"_s, QJsonArray{u"email"_s}}};
    server.route("GET", u"/v1/me"_s, test::FakeResponse::json(200, user));
    const QJsonObject session{{u"session_token"_s, u"tok-restart"_s}, {u"user"_s, user}};
    QVERIFY(KeychainStore::save(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)),
                                KeychainStore::Key::accountSession));
}

// The maker's server of one launch: `server` started and set as the program's, and the account's session kept
// when the launch is a signed-in one (none when a guest's).
void serveTheLaunch(test::FakeServer &server)
{
    QVERIFY(server.start());
    test::routeUnpromptedGatewayReplies(server);
    qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
    if (signedIn())
        keepSession(server);
    else
        KeychainStore::remove(KeychainStore::Key::accountSession);
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

EventsView *openEvents(PelkoApp &app, RootView *root)
{
    app.router().navigate(Route::events());
    EventsView *view = nullptr;
    if (!QTest::qWaitFor([&] { return root->page() && (view = root->page()->findChild<EventsView *>()) && view->isVisible(); },
                         test::kHangLimitMs))
        return nullptr;
    return view;
}

// The cards the events page shows, by title.
QStringList shownEvents(EventsView *view)
{
    QStringList titles;
    for (EventCard *card : view->findChildren<EventCard *>()) {
        if (card->isVisible())
            titles << card->taskLabel()->text();
    }
    titles.sort();
    return titles;
}

EventCard *cardOf(EventsView *view, const QString &title)
{
    for (EventCard *card : view->findChildren<EventCard *>()) {
        if (card->isVisible() && card->taskLabel()->text() == title)
            return card;
    }
    return nullptr;
}

// New Event › Event, as a user makes one: the title typed, the month of the date stepped on by one with the arrow
// key, the reminder switched on, Save. The first reminder of a profile asks for notifications: Continue.
void makeEvent(MainWindow *window, EventsView *view, const QString &title)
{
    QMenu *menu = view->newEventMenu();
    QVERIFY(menu);
    click(view->findChild<QAbstractButton *>(u"NewEventMenuButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), test::kHangLimitMs);
    QAction *entry = menu->actions().first();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    NewEventSheet *sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sheet = view->openSheet()) && sheet->isVisible(), test::kHangLimitMs);
    // The offscreen platform has no window manager to bring the clicked sheet forward.
    if (QApplication::activeWindow() != sheet->window()) {
        sheet->window()->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == sheet->window(), test::kHangLimitMs);
    }
    QTest::mouseClick(sheet->titleField()->viewport(), Qt::LeftButton, {}, sheet->titleField()->viewport()->rect().center());
    QCOMPARE(QApplication::focusWidget(), sheet->titleField());
    QTest::keyClicks(sheet->titleField(), title);
    // Next year typed over the year, the date's last part: a click on it selects it.
    const QDate shown = sheet->dateEdit()->date();
    QLineEdit *line = sheet->dateEdit()->findChild<QLineEdit *>();
    QVERIFY(line);
    const qsizetype year = line->text().lastIndexOf(QString::number(shown.year()));
    QVERIFY(year > 0);
    const int y = line->height() / 2;
    int x = 0;
    while (x < line->width() && line->cursorPositionAt(QPoint(x, y)) <= year)
        ++x;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, y));
    QCOMPARE(QApplication::focusWidget(), sheet->dateEdit());
    QTest::keyClicks(QApplication::focusWidget(), QString::number(shown.year() + 1));
    QCOMPARE(sheet->dateEdit()->date(), shown.addYears(1));
    click(sheet->remindSwitch());
    QTRY_VERIFY_WITH_TIMEOUT(sheet->remind(), test::kHangLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->addButton()->isEnabled(), test::kHangLimitMs);
    click(sheet->addButton());
    auto *primer = window->findChild<PermissionPrimerHost *>();
    QTRY_VERIFY_WITH_TIMEOUT(!view->openSheet() || (primer && primer->card() && primer->card()->isVisible()),
                             test::kHangLimitMs);
    if (primer && primer->card() && primer->card()->isVisible()) {
        click(primer->card()->continueButton());
        QTRY_VERIFY_WITH_TIMEOUT(!view->openSheet(), test::kHangLimitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(cardOf(view, title), test::kHangLimitMs);
}

// Delete from the card's menu, opened with a right-click as the window system delivers it.
void deleteEvent(EventsView *view, const QString &title)
{
    EventCard *card = cardOf(view, title);
    QVERIFY(card);
    const QPoint at = card->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, card->mapToGlobal(at));
    QApplication::sendEvent(card, &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) && menu->isVisible(),
                             test::kHangLimitMs);
    QAction *remove = nullptr;
    for (QAction *action : menu->actions())
        remove = action->text() == u"Delete"_s ? action : remove;
    QVERIFY(remove);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    QTRY_VERIFY_WITH_TIMEOUT(!cardOf(view, title), test::kHangLimitMs);
}

// The manual events' reminders waiting in the notification centre, by event title.
QMap<QString, Date> pendingReminders()
{
    QMap<QString, Date> found;
    for (const ManualEvent &event : EventsState::shared().manual()) {
        for (const LocalNotificationRequest &request : LocalNotificationCenter::shared().pendingRequests()) {
            if (request.identifier.compare(event.id.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) == 0
                && request.fire.date())
                found.insert(event.title, *request.fire.date());
        }
    }
    return found;
}

// The guest's calendar file through the upload sheet into a timetable, and the course folders it offers.
void makeTimetable(MainWindow *window, EventsView *view, const QString &folder)
{
    QPointer<TimetableUploadSheet> upload;
    test::handCalendarOn(view, folder + u"/term.ics"_s, weeklyCalendar(), upload);
    if (QTest::currentTestFailed())
        return;
    TimetableEditorSheet *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = upload->pickers().editor()) && editor->isVisible(), test::kHangLimitMs);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QVERIFY(TimetableStore::shared().timetable());
    QCOMPARE(TimetableStore::shared().timetable()->courses.size(), 2);
    QCoreApplication::processEvents();
    // One toast, in the window on top, not one more behind it; it does not call the timetable saved.
    QCOMPARE(visibleToasts(u"Timetable kept until Pelko quits"_s), 1);
    if (upload && upload->isVisible())
        QTest::keyClick(upload, Qt::Key_Escape);

    auto *offerHost = window->findChild<TimetableCategoryOfferHost *>();
    QVERIFY(offerHost);
    QTRY_VERIFY_WITH_TIMEOUT(offerHost->sheet(), test::kHangLimitMs);
    auto *offer = qobject_cast<TimetableCategoryOfferSheet *>(offerHost->sheet()->content());
    QVERIFY(offer);
    QTest::mouseClick(offer->createButton(), Qt::LeftButton);
    QTRY_COMPARE(visibleToasts(u"Created 2 categories, kept until Pelko quits"_s), 1);
    QCOMPARE(LibraryContainer::shared().guest().fetchCategories()->size(), 2);
    if (const auto &toast = SnackbarCenter::shared().current())
        SnackbarCenter::shared().dismiss(toast->id);
}

// The account menu's Language, the chosen language's row and OK, as a user picks it.
void pickLanguage(MainWindow *window, const QString &code)
{
    auto *area = window->findChild<AccountArea *>();
    QVERIFY(area && area->chevron());
    click(area->chevron());
    QTRY_VERIFY_WITH_TIMEOUT(area->card() && area->card()->languageRow()->isVisible(), test::kHangLimitMs);
    QTest::qWaitFor([&] { return !area->card() || area->card()->languageRow()->isEnabled(); }, 1000);
    click(area->card()->languageRow());
    LanguagePickerSheet *sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!sheet && top->isVisible())
                sheet = top->findChild<LanguagePickerSheet *>();
        }
        return sheet && sheet->isVisible();
    }(), test::kHangLimitMs);
    QAbstractButton *row = nullptr;
    for (QAbstractButton *shown : sheet->rows())
        row = shown->objectName() == code ? shown : row;
    QVERIFY(row);
    click(row);
    QCOMPARE(sheet->draft(), code);
    click(sheet->okButton());
}

} // namespace pelko::tst_guest_restart_detail

class GuestRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first launch's part: run by restartKeepsOnlyWhatItShows, on its folders.
    void firstLaunch()
    {
        using namespace pelko;
        namespace d = tst_guest_restart_detail;
        if (qEnvironmentVariableIsEmpty(d::kFolderVariable))
            QSKIP("runs as the first launch of restartKeepsOnlyWhatItShows");
        const QString folder = qEnvironmentVariable(d::kFolderVariable);
        d::useFolder(folder);
        // A profile past its first days: English chosen, the onboarding and the coach marks seen.
        Settings &settings = Settings::standard();
        settings.setString(u"app.language"_s, u"en"_s);
        settings.setBool(u"ui.languageChosen"_s, true);
        settings.setBool(QString::fromLatin1(kOnboardingDoneKey), true);
        for (int id = 0; id <= int(FirstVisitTipID::appearance); ++id)
            settings.setBool(FirstVisitTips::seenKey(FirstVisitTipID(id)), true);
        test::FakeServer server;
        d::serveTheLaunch(server);
        if (QTest::currentTestFailed())
            return;
        PelkoApp::runStartUpSteps();

        // The relaunch starts the program again with what it was started with, and says which instance it replaces.
        QStringList started;
        {
            PelkoApp app;
            app.setProcessStarter([&started](const QString &program, const QStringList &arguments) {
                started = QStringList{program} + arguments;
                return true;
            });
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(app.library().identity(), d::signedIn() ? d::kUser : u"guest"_s);
            auto *root = qobject_cast<RootView *>(window->centralWidget());
            QVERIFY(root);
            EventsView *view = d::openEvents(app, root);
            QVERIFY(view);

            if (!d::signedIn()) {
                d::makeTimetable(window, view, folder);
                if (QTest::currentTestFailed())
                    return;
            }
            const QStringList titles = d::signedIn() ? QStringList{u"Lab report"_s, u"Essay draft"_s, u"Reading list"_s}
                                                     : QStringList{u"Lab report"_s, u"Essay draft"_s};
            for (const QString &title : titles) {
                d::makeEvent(window, view, title);
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(EventsState::shared().manual().size(), titles.size());
            // Every event's reminder waits for its minute.
            QTRY_COMPARE_WITH_TIMEOUT(d::pendingReminders().size(), titles.size(), test::kHangLimitMs);
            const QMap<QString, Date> reminders = d::pendingReminders();
            for (const Date &fire : reminders)
                std::printf("%s%.0f\n", d::kReminderLine.constData(), fire.timeIntervalSinceReferenceDate());
            if (d::signedIn()) {
                d::deleteEvent(view, u"Essay draft"_s);
                if (QTest::currentTestFailed())
                    return;
            }

            d::pickLanguage(window, d::kChosen);
            if (QTest::currentTestFailed())
                return;
            // Asked in English and in the language chosen, which the restart keeps or not by who is signed in.
            auto *host = root->findChild<DialogHost *>();
            QTRY_VERIFY_WITH_TIMEOUT(host && host->card() && host->card()->isVisible(), test::kHangLimitMs);
            QVERIFY(DialogCenter::shared().current());
            const QString name = AppLanguage::fromRaw(d::kChosen)->nativeName();
            QCOMPARE(DialogCenter::shared().current()->title, u"Restart to switch the language?\n需要重启才能切换语言，确定吗？"_s);
            QCOMPARE(DialogCenter::shared().current()->message,
                     d::signedIn() ? u"Pelko will reopen in %1. Your recordings and edits are saved.\n\n"
                                     u"Pelko 会重新打开，界面切换为%1。录音和修改都已保存。"_s.arg(name)
                                   : u"Pelko will reopen in %1. What you made without signing in is not kept.\n\n"
                                     u"Pelko 会重新打开，界面切换为%1。没有登录时做的内容不会保留。"_s.arg(name));
            QStringList labels;
            for (QLabel *label : host->card()->findChildren<QLabel *>())
                labels << label->text();
            QVERIFY2(labels.contains(DialogCenter::shared().current()->title)
                         || labels.join(u'\n').contains(u"Restart to switch the language?"_s),
                     qPrintable(labels.join(u" | "_s)));
            QAbstractButton *restart = nullptr;
            for (QAbstractButton *button : host->card()->findChildren<QAbstractButton *>())
                restart = button->isVisible() && button->text() == u"Restart / 确定"_s ? button : restart;
            QVERIFY(restart);

            // Restart, under the program's own event loop, which its quit ends.
            QTimer::singleShot(0, restart, [restart] { QTest::mouseClick(restart, Qt::LeftButton, {}, restart->rect().center()); });
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
            guard.start(test::kHangLimitMs);
            QCOMPARE(QCoreApplication::exec(), 0);
            QCOMPARE(Settings::standard().stringValue(u"app.language"_s), std::optional(d::kChosen));
            QVERIFY(!started.isEmpty());
            // The quit closed the window, as it does in the program.
            QVERIFY(!app.mainWindow() || !app.mainWindow()->isVisible());
        }
        std::printf("%s%s\n", d::kRelaunchLine.constData(), qPrintable(started.join(u' ')));
        std::fflush(stdout);
        qunsetenv(kAPIBaseURLVariable);
    }

    // The second launch's part: the instance the relaunch started, on the same folders.
    void secondLaunch()
    {
        using namespace pelko;
        namespace d = tst_guest_restart_detail;
        if (qEnvironmentVariableIsEmpty(d::kFolderVariable) || qEnvironmentVariableIsEmpty(d::kFirstFireVariable))
            QSKIP("runs as the second launch of restartKeepsOnlyWhatItShows");
        d::useFolder(qEnvironmentVariable(d::kFolderVariable));
        // Nothing of the guest's work was written for a later launch to read back.
        QCOMPARE(d::guestKeys(Settings::standard()), QStringList());
        const double first = qEnvironmentVariable(d::kFirstFireVariable).toDouble();
        const double last = qEnvironmentVariable(d::kLastFireVariable).toDouble();
        // The program comes up a minute before the first reminder is due.
        const auto clock = std::make_shared<ManualClock>(Date::fromReferenceSeconds(first - 60));
        Clock::setShared(clock);
        test::FakeServer server;
        d::serveTheLaunch(server);
        if (QTest::currentTestFailed())
            return;
        PelkoApp::runStartUpSteps();
        QCOMPARE(AppLanguage::current().toRaw(), d::kChosen);
        QStringList rang;
        connect(&LocalNotificationCenter::shared(), &LocalNotificationCenter::fired, this,
                [&rang](const QString &identifier) { rang << identifier.toLower(); });
        {
            PelkoApp app;
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            auto *root = qobject_cast<RootView *>(window->centralWidget());
            QVERIFY(root);
            EventsView *view = d::openEvents(app, root);
            QVERIFY(view);
            const QStringList kept = d::signedIn() ? QStringList{u"Lab report"_s, u"Reading list"_s} : QStringList();
            // The page's rows, once it has built them all.
            QTRY_VERIFY_WITH_TIMEOUT(view->waitingRows() == 0 && !view->findChildren<EventCard *>().isEmpty()
                                         == !kept.isEmpty(),
                                     d::kLaunchLimitMs / 4);
            QCOMPARE(d::shownEvents(view), kept);
            if (!d::signedIn()) {
                QVERIFY(!TimetableStore::shared().timetable());
                QVERIFY(app.library().store().fetchCategories().value_or(QList<CourseCategory *>()).isEmpty());
            }
            QStringList ids;
            for (const ManualEvent &event : EventsState::shared().manual())
                ids << event.id.toString(QUuid::WithoutBraces).toLower();

            // Past the last reminder's minute, ten seconds at a time.
            while (clock->now().timeIntervalSinceReferenceDate() < last + 120) {
                clock->advance(std::chrono::seconds(10));
                QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
            rang.sort();
            ids.sort();
            // Each event shown rings once; nothing rings for one that is not shown.
            QCOMPARE(rang, ids);
            QCOMPARE(ids.size(), kept.size());
            window->close();
        }
        qunsetenv(kAPIBaseURLVariable);
    }

    void restartKeepsOnlyWhatItShows_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("guest") << u"guest"_s;
        QTest::newRow("signed in") << u"signedIn"_s;
    }
    void restartKeepsOnlyWhatItShows()
    {
        using namespace pelko;
        namespace d = tst_guest_restart_detail;
        QFETCH(QString, account);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto run = [&](const QString &function, const QList<std::pair<QString, QString>> &variables,
                             QByteArray &output) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(d::kFolderVariable), folder.path());
            environment.insert(QString::fromLatin1(d::kAccountVariable), account);
            for (const auto &[name, value] : variables)
                environment.insert(name, value);
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"GuestRestartTest"_s, function});
            QVERIFY(child.waitForStarted());
            // Both launches within the test function's own time limit; a launch stuck on a wait is ended and shows
            // how far it came.
            const bool finished = child.waitForFinished(d::kLaunchLimitMs);
            if (!finished) {
                child.kill();
                child.waitForFinished();
            }
            output = child.readAllStandardOutput();
            const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            // The launch's whole report: a failure message holds only its start.
            if (!passed)
                std::fprintf(stderr, "%s\n%s\n", output.constData(), child.readAllStandardError().constData());
            QVERIFY2(finished, qPrintable(u"%1 did not end:\n"_s.arg(function) + QString::fromLocal8Bit(output)));
            QVERIFY2(passed, qPrintable(u"%1 failed (its report is above)"_s.arg(function)));
        };
        QByteArray output;
        run(u"firstLaunch"_s, {}, output);
        if (QTest::currentTestFailed())
            return;
        QList<double> fires;
        QString relaunch;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith(d::kReminderLine))
                fires << line.mid(d::kReminderLine.size()).toDouble();
            if (line.startsWith(d::kRelaunchLine))
                relaunch = QString::fromLocal8Bit(line.mid(d::kRelaunchLine.size()));
        }
        QCOMPARE(fires.size(), account == u"guest"_s ? 2 : 3);
        // The program itself, with its own arguments and the instance it waits for.
        const QStringList words = relaunch.split(u' ');
        QVERIFY2(words.size() >= 2 && words.first() == QCoreApplication::applicationFilePath()
                     && words.last().startsWith(QLatin1StringView(kAfterExitArgument)),
                 qPrintable(relaunch));
        std::sort(fires.begin(), fires.end());
        QByteArray second;
        run(u"secondLaunch"_s,
            {{QString::fromLatin1(d::kFirstFireVariable), QString::number(fires.first(), 'f', 0)},
             {QString::fromLatin1(d::kLastFireVariable), QString::number(fires.last(), 'f', 0)}},
            second);
    }
};

PELKO_TEST(GuestRestartTest)
#include "tst_guest_restart.moc"
