// A guest's work on the events page across a restart. A guest's library lives in memory only, and so do the
// timetable and the events made beside it: a calendar file read into a timetable, its course folders and two
// events with reminders, all made through the real pages of the main window, leave nothing in the settings file
// that a new launch (fresh stores on the same file) would read back, or overwrite later as if it were the whole
// list. Saving the timetable over the upload sheet shows its toast once, and neither it nor the folders' toast
// calls the work saved: it is kept until Pelko quits.
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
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
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_category_offer_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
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

} // namespace pelko::tst_guest_restart_detail

class GuestRestartTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>(m_folder.filePath(u"settings.json"_s)));
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }
    void cleanup()
    {
        using namespace pelko;
        // The shared stores of this process still hold the guest's work; the next test starts without it.
        TimetableStore::shared().deleteTimetable();
        for (const ManualEvent &event : QList<ManualEvent>(EventsState::shared().manual()))
            EventsState::shared().removeManualEvent(event.id);
        LibraryStore &guest = LibraryContainer::shared().guest();
        for (CourseCategory *category : guest.fetchCategories().value_or(QList<CourseCategory *>()))
            guest.remove(category);
        IncomingFiles::shared().setCalendarFiles({});
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    void guestWorkIsNotKeptForTheNextLaunch()
    {
        using namespace pelko;
        namespace d = tst_guest_restart_detail;
        {
            PelkoApp app;
            MainWindow *window = app.openMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(app.library().identity(), u"guest"_s);
            auto *root = qobject_cast<RootView *>(window->centralWidget());
            QVERIFY(root);
            app.router().navigate(Route::events());
            EventsView *view = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(root->page() && (view = root->page()->findChild<EventsView *>()),
                                     test::kHangLimitMs);

            // The calendar file handed to the program opens the upload sheet, which reads it into the editor.
            const QString path = m_folder.filePath(u"term.ics"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(d::weeklyCalendar());
            file.close();
            const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(path));
            QVERIFY(copy);
            IncomingFiles::shared().setCalendarFiles({*copy});
            QPointer<TimetableUploadSheet> upload;
            QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(),
                                     test::kHangLimitMs);
            TimetableEditorSheet *editor = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((editor = upload->pickers().editor()) && editor->isVisible(),
                                     test::kHangLimitMs);
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
            QVERIFY(TimetableStore::shared().timetable());
            QCOMPARE(TimetableStore::shared().timetable()->courses.size(), 2);
            QCoreApplication::processEvents();
            // One toast, in the window on top, not one more behind it; it does not call the timetable saved.
            QCOMPARE(d::visibleToasts(u"Timetable kept until Pelko quits"_s), 1);
            if (upload && upload->isVisible())
                QTest::keyClick(upload, Qt::Key_Escape);

            // The course folders the timetable offers.
            auto *offerHost = window->findChild<TimetableCategoryOfferHost *>();
            QVERIFY(offerHost);
            QTRY_VERIFY_WITH_TIMEOUT(offerHost->sheet(), test::kHangLimitMs);
            auto *offer = qobject_cast<TimetableCategoryOfferSheet *>(offerHost->sheet()->content());
            QVERIFY(offer);
            QTest::mouseClick(offer->createButton(), Qt::LeftButton);
            QTRY_COMPARE(d::visibleToasts(u"Created 2 categories, kept until Pelko quits"_s), 1);
            QCOMPARE(LibraryContainer::shared().guest().fetchCategories()->size(), 2);

            // Two events with reminders, through New Event.
            for (const QString &title : {u"Lab report"_s, u"Essay draft"_s}) {
                view->newEventMenu()->actions().first()->trigger();
                NewEventSheet *sheet = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((sheet = view->openSheet()) && sheet->isVisible(), test::kHangLimitMs);
                sheet->titleField()->setPlainText(title);
                sheet->dateEdit()->setDate(QDate::currentDate().addDays(3));
                sheet->setRemind(true);
                QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
                // The sheet goes once it has saved; the next one opens after it.
                QTRY_VERIFY_WITH_TIMEOUT(!view->openSheet(), test::kHangLimitMs);
            }
            QCOMPARE(EventsState::shared().manual().size(), 2);
            window->close();
        }

        // A new launch: the same settings file, read afresh.
        QCOMPARE(d::guestKeys(Settings::standard()), QStringList());
        const Settings next(m_folder.filePath(u"settings.json"_s));
        QCOMPARE(d::guestKeys(next), QStringList());
        Settings::setStandard(std::make_shared<Settings>(m_folder.filePath(u"settings.json"_s)));
        TimetableStore timetable;
        timetable.load(std::nullopt);
        QVERIFY(!timetable.timetable());
        EventsState events;
        events.load(std::nullopt);
        QVERIFY(events.manual().isEmpty());
    }
};

PELKO_TEST(GuestRestartTest)
#include "tst_guest_restart.moc"
