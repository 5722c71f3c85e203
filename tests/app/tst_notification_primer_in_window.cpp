// The notifications primer in the main window. Its "Not Now" holds for three days on every road that would ask
// again: an event saved with a reminder, exams added from a calendar file, a timetable imported with a class alert,
// a summary that finishes while the user is elsewhere, and a new launch; once the three days are over, the next of
// them asks again. And on a desktop with no notification service running, "Continue" says that reminders cannot
// appear for now, and the primer is not offered again, in this run or the next.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "events/local_reminders.h"
#include "import/incoming_files.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/permission_primer.h"
#include "platform/api_base_url.h"
#include "platform/desktop_notifications.h"
#include "platform/keychain_store.h"
#include "platform/local_notification_center.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/task_result.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "timetable/timetable_store.h"
#include "ui/detail/detail_tab_body.h"
#include "ui/detail/project_detail_view.h"
#include "ui/events/events_view.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/permission_primer_card.h"
#include "ui/onboarding/permission_primer_host.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_category_offer_sheet.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_notification_primer_in_window_detail {

constexpr auto kUser = "primer-user";

// A calendar file as a calendar program exports it: two weekly classes of a term that starts next Monday, or, not
// `weekly`, two exams in two weeks.
QByteArray calendarFile(bool weekly)
{
    const QDate today = QDate::currentDate();
    const QDate first = weekly ? today.addDays(8 - today.dayOfWeek()) : today.addDays(14);
    const auto day = [&](int offset) -> QByteArray { return first.addDays(offset).toString(u"yyyyMMdd"_s).toLatin1(); };
    const auto event = [weekly](const QByteArray &title, const QByteArray &date, const char *from,
                                const char *to) -> QByteArray {
        return "BEGIN:VEVENT\r\nSUMMARY:" + title + "\r\nDTSTART:" + date + from + "\r\nDTEND:" + date + to
               + (weekly ? "\r\nRRULE:FREQ=WEEKLY;COUNT=16" : "") + "\r\nEND:VEVENT\r\n";
    };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event(weekly ? "Physics" : "Physics exam", day(0), "T080000", "T094000")
           + event(weekly ? "Optics" : "Optics exam", day(1), "T100000", "T114000") + "END:VCALENDAR\r\n";
}

// A press and a release in the middle of `widget`, as the window system delivers them.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace pelko::tst_notification_primer_in_window_detail

class NotificationPrimerInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // Signed in, on the manual clock. The first question comes with a new event's reminder and the user says "Not
    // Now". Then, within three days, every other road that wants to notify goes on without the question; once the
    // three days are over, an event saved asks again.
    void notNowHoldsOnEveryRoadUntilThePauseEnds()
    {
        using namespace pelko;
        namespace d = tst_notification_primer_in_window_detail;
        QVERIFY2(LocalNotificationCenter::shared().authorization() == NotificationAuthorization::notDetermined,
                 "an earlier test of this program agreed to notifications already");
        const QString folder = test::TestEnvironment::instance().current();
        const QString settingsFile = folder + u"/primer-settings.json"_s;
        Settings::setStandard(std::make_shared<Settings>(settingsFile));
        // A profile past its onboarding, as a user who works with events has.
        Settings::standard().setBool(QString::fromLatin1(kOnboardingDoneKey), true);
        const auto clock = std::make_shared<ManualClock>(Date::now());
        Clock::setShared(clock);
        const QString user = QString::fromLatin1(d::kUser);
        QVERIFY(KeychainStore::save(
            u"{\"session_token\":\"tok\",\"user\":{\"id\":\"%1\",\"providers\":[]}}"_s.arg(user),
            KeychainStore::Key::accountSession));
        const auto restore = qScopeGuard([] {
            TimetableStore::shared().deleteTimetable();
            for (const ManualEvent &event : QList<ManualEvent>(EventsState::shared().manual()))
                EventsState::shared().removeManualEvent(event.id);
            IncomingFiles::shared().setCalendarFiles({});
            if (PermissionPrimer::shared().pending())
                PermissionPrimer::shared().answer(false);
            KeychainStore::remove(KeychainStore::Key::accountSession);
            Clock::setShared(nullptr);
        });
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, user}, {u"providers"_s, QJsonArray()}}));
        const QJsonObject summary{{u"overview"_s, u"Light bends at the boundary."_s},
                                  {u"cardSummary"_s, u"Refraction"_s}};
        for (const QString &path : {u"/v1/summaries/jobs"_s, u"/v1/summaries/completions"_s})
            m_server->route("POST", path,
                            test::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))));
        test::routeUnpromptedGatewayReplies(*m_server);

        // A recording whose summary was left out: its page offers to make one.
        LibraryStore &library = LibraryContainer::shared().container(user);
        MeetingProject *made = library.insert(std::make_unique<MeetingProject>(u"Optics"_s, SourceKind::recording));
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        made->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 5.0,
                                               .text = u"Light bends where it enters the glass."_s}});
        made->setSummarySkipReason(u"The recording was too short."_s);
        QVERIFY(library.save());
        const QUuid recording = made->id();

        // The roads on which the question came back within the three days.
        QStringList askedAgain;
        PermissionPrimerHost *host = nullptr;
        const auto asked = [&host] {
            return PermissionPrimer::shared().pending() == PermissionKind::notifications && host && host->card()
                   && host->card()->isVisible();
        };
        const auto road = [&](const QString &name) {
            QCoreApplication::processEvents();
            if (!PermissionPrimer::shared().pending())
                return;
            askedAgain << name;
            QTRY_VERIFY(asked());
            d::click(host->card()->notNowButton());
        };
        const auto openEvents = [](PelkoApp &app, MainWindow *window) -> EventsView * {
            app.router().navigate(Route::events());
            EventsView *view = nullptr;
            [&] { QTRY_VERIFY_WITH_TIMEOUT((view = window->findChild<EventsView *>()) && view->isVisible(),
                                           test::kHangLimitMs); }();
            return view;
        };
        // The event's card clicked, its title typed anew, Save.
        const auto editEvent = [](EventsView *view, const QString &from, const QString &to) {
            EventCard *card = nullptr;
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(([&] {
                    for (EventCard *each : view->findChildren<EventCard *>()) {
                        if (each->isVisible() && each->event().task == from)
                            card = each;
                    }
                    return card != nullptr;
                }()), test::kHangLimitMs);
            }();
            if (!card)
                return;
            d::click(card);
            NewEventSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = view->openSheet()) && sheet->isVisible() && sheet->isEditing());
            sheet->titleField()->setFocus(Qt::MouseFocusReason);
            sheet->titleField()->selectAll();
            QTest::keyClicks(sheet->titleField(), to);
            d::click(sheet->addButton());
            QTRY_VERIFY_WITH_TIMEOUT(!view->openSheet(), test::kHangLimitMs);
            QVERIFY(std::ranges::any_of(EventsState::shared().manual(),
                                        [&](const ManualEvent &event) { return event.title == to; }));
        };
        // The calendar file handed to the program, as the desktop hands one over; the events page takes it.
        const auto handIn = [&folder](const QString &name, const QByteArray &bytes) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(file.fileName()));
            QVERIFY(copy);
            IncomingFiles::shared().setCalendarFiles({*copy});
        };

        {
            PelkoApp::runStartUpSteps();
            PelkoApp app;
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QApplication::setActiveWindow(window);
            host = window->findChild<PermissionPrimerHost *>();
            QVERIFY(host);
            EventsView *view = openEvents(app, window);
            QVERIFY(view);

            // A new event with a reminder asks first; "Not Now".
            view->newEventMenu()->actions().first()->trigger();
            NewEventSheet *sheet = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((sheet = view->openSheet()) && sheet->isVisible(), test::kHangLimitMs);
            sheet->titleField()->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(sheet->titleField(), u"Lab report"_s);
            sheet->dateEdit()->setDate(QDate::currentDate().addDays(10));
            d::click(sheet->remindSwitch());
            QVERIFY(sheet->remind());
            QTRY_VERIFY(sheet->addButton()->isEnabled());
            d::click(sheet->addButton());
            QTRY_VERIFY_WITH_TIMEOUT(!view->openSheet(), test::kHangLimitMs);
            QCOMPARE(EventsState::shared().manual().size(), 1);
            QVERIFY(EventsState::shared().manual().first().remind);
            QTRY_VERIFY_WITH_TIMEOUT(asked(), test::kHangLimitMs);
            d::click(host->card()->notNowButton());
            QCOMPARE(PermissionPrimer::shared().pending(), std::nullopt);
            const Date declinedAt = clock->now();

            // The event edited: its reminder is scheduled anew.
            editEvent(view, u"Lab report"_s, u"Lab report 2"_s);
            road(u"event edited"_s);

            // Exams added from a calendar file.
            handIn(u"exams.ics"_s, d::calendarFile(false));
            QPointer<TimetableUploadSheet> upload;
            QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(),
                                     test::kHangLimitMs);
            ExamReviewSheet *exams = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((exams = upload->pickers().examReview()) && exams->isVisible(),
                                     test::kHangLimitMs);
            d::click(exams->addToEventsButton());
            QTRY_COMPARE_WITH_TIMEOUT(EventsState::shared().manual().size(), 3, test::kHangLimitMs);
            road(u"exams added"_s);

            // A timetable imported from a calendar file, with an alert before one class.
            handIn(u"term.ics"_s, d::calendarFile(true));
            TimetableEditorSheet *editor = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible()
                                         && (editor = upload->pickers().editor()) && editor->isVisible(),
                                     test::kHangLimitMs);
            if (!editor->openCard()) {
                TimetableClassSummaryRow *row = editor->findChild<TimetableClassSummaryRow *>();
                QVERIFY(row);
                d::click(row);
            }
            QTRY_VERIFY(editor->openCard());
            for (QAction *action : editor->openCard()->alertMenu()->actions()) {
                if (action->text() == u"10 min before"_s)
                    action->trigger();
            }
            d::click(editor->saveButton());
            QTRY_VERIFY_WITH_TIMEOUT(TimetableStore::shared().timetable(), test::kHangLimitMs);
            QVERIFY(std::ranges::any_of(TimetableStore::shared().timetable()->courses,
                                        [](const TimetableCourse &course) { return course.alert == 10; }));
            road(u"timetable imported"_s);
            if (upload && upload->isVisible())
                QTest::keyClick(upload, Qt::Key_Escape);
            // The course folders the timetable may offer are declined.
            auto *offerHost = window->findChild<TimetableCategoryOfferHost *>();
            QVERIFY(offerHost);
            if (offerHost->sheet())
                d::click(qobject_cast<TimetableCategoryOfferSheet *>(offerHost->sheet()->content())->notNowButton());

            // A summary made from the recording's page finishes while the user is on the events page.
            app.router().navigate(Route::detail(recording));
            ProjectDetailView *detail = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((detail = window->findChild<ProjectDetailView *>()) && detail->isVisible()
                                         && detail->body() && detail->body()->createSummaryButton()
                                         && detail->body()->createSummaryButton()->isVisible(),
                                     test::kHangLimitMs);
            d::click(detail->body()->createSummaryButton());
            app.router().navigate(Route::events());
            QTRY_VERIFY_WITH_TIMEOUT(library.project(recording) && library.project(recording)->summary(),
                                     test::kHangLimitMs);
            road(u"summary finished"_s);
            QCOMPARE(clock->now(), declinedAt);
            window->close();
        }

        // A new launch on the same profile within the three days: its stores are read afresh and every reminder
        // is scheduled again.
        Settings::setStandard(std::make_shared<Settings>(settingsFile));
        EventsState::shared().load(std::nullopt);
        {
            PelkoApp::runStartUpSteps();
            PelkoApp app;
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QApplication::setActiveWindow(window);
            host = window->findChild<PermissionPrimerHost *>();
            QVERIFY(host);
            QTRY_VERIFY_WITH_TIMEOUT(EventsState::shared().userID() == user
                                         && EventsState::shared().manual().size() == 3,
                                     test::kHangLimitMs);
            road(u"launch"_s);
            QVERIFY2(askedAgain.isEmpty(), qPrintable(u"asked again within the pause: "_s + askedAgain.join(u", "_s)));

            // Three days after the "Not Now": the next event saved asks again.
            const std::optional<double> declined =
                Settings::standard().doubleValue(primerDeclinedKey(PermissionKind::notifications));
            QVERIFY(declined);
            clock->setWallTime(Date::fromReferenceSeconds(*declined + PermissionPrimer::kDeclineQuietSeconds));
            EventsView *view = openEvents(app, window);
            QVERIFY(view);
            editEvent(view, u"Lab report 2"_s, u"Lab report 3"_s);
            QTRY_VERIFY_WITH_TIMEOUT(asked(), test::kHangLimitMs);
            test::saveWidgetPng(window, u"notification-primer-after-the-pause"_s);
            d::click(host->card()->notNowButton());
            QCOMPARE(PermissionPrimer::shared().pending(), std::nullopt);
            window->close();
        }
    }

    // A summary asks to notify (the primer respects a recent "Not Now"); the user clicks Continue. No service
    // answers on the session bus: a toast says so. The next ask, and a later launch, go on without the primer.
    void continueIsKeptAndSaidWithoutAService()
    {
        using namespace pelko;
        QVERIFY2(LocalNotificationCenter::shared().authorization() == NotificationAuthorization::notDetermined,
                 "an earlier test of this program agreed to notifications already");
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *host = window->findChild<PermissionPrimerHost *>();
        QVERIFY(host);

        auto first = std::make_shared<std::optional<bool>>();
        QCoro::Task<> asking = test::keepResult(LocalReminders::shared().ensureNotificationAuthorization(), first);
        QTRY_VERIFY_WITH_TIMEOUT(host->card() && host->card()->isVisible(), test::kHangLimitMs);
        test::saveWidgetPng(window, u"notification-primer"_s);
        StyledButton *next = host->card()->continueButton();
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), test::kHangLimitMs);
        QCOMPARE(*first, std::optional(true));
        QTRY_VERIFY_WITH_TIMEOUT(SnackbarCenter::shared().current().has_value(), test::kHangLimitMs);
        QVERIFY2(SnackbarCenter::shared().current()->message.contains(u"no notification service"_s),
                 qPrintable(SnackbarCenter::shared().current()->message));
        test::saveWidgetPng(window, u"notification-primer-no-service-toast"_s);

        // A later summary: no primer.
        auto second = std::make_shared<std::optional<bool>>();
        QCoro::Task<> again = test::keepResult(LocalReminders::shared().ensureNotificationAuthorization(), second);
        QTRY_VERIFY_WITH_TIMEOUT(second->has_value(), test::kHangLimitMs);
        QCOMPARE(*second, std::optional(true));
        QCOMPARE(PermissionPrimer::shared().pending(), std::nullopt);
        QVERIFY(!host->card());

        // A later launch reads the agreement back.
        LocalNotificationCenter later(appSupportFolder(), nullptr, DesktopNotifications::shared());
        QCOMPARE(later.authorization(), NotificationAuthorization::authorized);
        window->close();
    }
};

PELKO_TEST(NotificationPrimerInWindowTest)

#include "tst_notification_primer_in_window.moc"
