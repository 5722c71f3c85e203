// A calendar file handed to the program that no calendar program wrote, as the user meets it on the Events page
// of the main window: holding no weekly rule, it is taken as an exam schedule, and its failure stands under the
// exams' card it was taken in by, not under the timetable's, and names the calendar file the user chose (it spoke
// of a photo). In Chinese the failure and its hint follow one
// another without a space. A guest who presses Photos is told that reading a photo needs an account, naming the
// sidebar's Sign In as the window shows it, and no picker opens for a photo that would be dropped. The upload's
// replace warning counts the stored timetable's classes as its editor lists them, one class as one. A class whose
// name and line are longer than the editor is wide has its closed row grow to hold them, and the editor scrolls no
// further than its list; closed from a field typed in, the class's row keeps the keyboard, not the timetable's name.
#include "app/main_window.h"
#include "calendar_handoff.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/timetable_class_card.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_timetable_failure_in_window_detail {

// A picker that counts the times it was opened and picks nothing.
class CountingPicker final : public UploadFilePicker
{
public:
    int opened = 0;
    void pickFiles(QWidget *, const QStringList &, std::function<void(QList<QUrl>)> done) override
    {
        ++opened;
        done({});
    }
};

// The Events page of `app`'s window, once it is shown.
EventsView *eventsPage(PelkoApp &app, MainWindow *window)
{
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    if (!root)
        return nullptr;
    app.router().navigate(Route::events());
    EventsView *view = nullptr;
    QTest::qWaitFor([&] { return root->page() && (view = root->page()->findChild<EventsView *>()); },
                    test::kHangLimitMs);
    return view;
}

// Triggers the entry of the page's New menu named `text`; false when the menu has none.
bool triggerNewMenuEntry(EventsView *view, const QString &text)
{
    for (QMenu *menu : view->findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return true;
            }
    return false;
}

} // namespace pelko::tst_timetable_failure_in_window_detail

class TimetableFailureInWindowTest : public QObject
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
        TimetableImportCenter::shared().clearFailure(TimetableImporter::Kind::classes);
        TimetableImportCenter::shared().clearFailure(TimetableImporter::Kind::exams);
        IncomingFiles::shared().setCalendarFiles({});
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        AppLanguage::applyLive(AppLanguage::en);
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    void unreadableCalendarFile_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English")
            << false
            << u"We couldn’t read this calendar file. Try another calendar file, or a photo or PDF of the timetable. "_s;
        QTest::newRow("Chinese") << true
                                 << u"这个日历文件没能读出来。请换一个日历文件，或者上传课表的照片或 PDF 再试。也"_s;
    }
    void unreadableCalendarFile()
    {
        using namespace pelko;
        using Kind = TimetableImporter::Kind;
        QFETCH(bool, chinese);
        QFETCH(QString, shown);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(root->page() && (view = root->page()->findChild<EventsView *>()),
                                 test::kHangLimitMs);

        // As a second launch hands it on: a copy in the incoming folder, published for the Events page.
        QPointer<TimetableUploadSheet> upload;
        test::handCalendarOn(view, m_folder.filePath(u"schedule.ics"_s),
                             "\x89garbage that no calendar program wrote\n\x01\x02 nothing here\n", upload);
        if (QTest::currentTestFailed())
            return;

        const TimetableImportCenter &center = TimetableImportCenter::shared();
        QTRY_VERIFY_WITH_TIMEOUT(center.failed().contains(Kind::classes) || center.failed().contains(Kind::exams),
                                 test::kHangLimitMs);
        QVERIFY2(!center.failed().contains(Kind::classes), qPrintable(center.failed().value(Kind::classes)));
        QTRY_VERIFY_WITH_TIMEOUT(upload->row(Kind::exams).failure->isVisible(), test::kHangLimitMs);
        // The failure, then its hint: after a space in English, straight after the full stop in Chinese.
        const QString failure = upload->row(Kind::exams).failureText->text();
        QVERIFY2(failure.startsWith(shown) && failure.size() > shown.size(), qPrintable(failure));
        QVERIFY(!upload->row(Kind::classes).failure->isVisible());
        upload->reject();
        window->close();
    }

    void guestIsToldBeforeChoosingAPhoto()
    {
        using namespace pelko;
        using Kind = TimetableImporter::Kind;
        namespace d = tst_timetable_failure_in_window_detail;
        auto picker = std::make_shared<d::CountingPicker>();
        UploadPickers::setDefaultPicker(picker);
        const auto restore = qScopeGuard([] { UploadPickers::setDefaultPicker(nullptr); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        EventsView *view = d::eventsPage(app, window);
        QVERIFY(view);
        QVERIFY(d::triggerNewMenuEntry(view, u"Add Timetable or Exams"_s));
        QPointer<TimetableUploadSheet> upload;
        QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(),
                                 test::kHangLimitMs);
        QAbstractButton *photos = upload->row(Kind::classes).photos;
        QVERIFY(photos && photos->isVisible());
        QTest::qWait(300);
        QTest::mouseClick(photos, Qt::LeftButton, {}, photos->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(upload->row(Kind::classes).failure->isVisible(), test::kHangLimitMs);
        QCOMPARE(picker->opened, 0);
        QCOMPARE(upload->row(Kind::classes).failureText->text(),
                 u"Reading a photo uses AI and needs a Pelko account: click Sign In at the bottom left of the "
                 u"window. You can also add them manually."_s);
        upload->reject();
        window->close();
    }

    void replaceWarningCountsTheClassesTheEditorLists()
    {
        using namespace pelko;
        namespace d = tst_timetable_failure_in_window_detail;
        // Six weekly meetings of four classes: two of them meet twice a week.
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.name = u"Fall"_s;
        timetable.termStart = Calendar::current().startOfDay(Date::now());
        timetable.termEnd = timetable.termStart.addingTimeInterval(100 * 86400.0);
        const auto meeting = [](const QString &title, int weekday) {
            TimetableCourse course;
            course.id = QUuid::createUuid();
            course.title = title;
            course.weekday = weekday;
            return course;
        };
        timetable.courses = {meeting(u"Biology"_s, 1), meeting(u"Biology"_s, 3), meeting(u"Chemistry"_s, 2),
                             meeting(u"Chemistry"_s, 4), meeting(u"History"_s, 1), meeting(u"Physics"_s, 5)};
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TimetableStore::shared().save(timetable);
        const auto drop = qScopeGuard([] { TimetableStore::shared().deleteTimetable(); });
        EventsView *view = d::eventsPage(app, window);
        QVERIFY(view);

        QVERIFY(d::triggerNewMenuEntry(view, u"Add Timetable or Exams"_s));
        QPointer<TimetableUploadSheet> upload;
        QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(),
                                 test::kHangLimitMs);
        QTRY_VERIFY(upload->replaceWarning()->isVisible());
        QCOMPARE(upload->replaceWarning()->text(), u"A new upload replaces your 4 classes"_s);
        upload->reject();
        QTRY_VERIFY(!view->importPresenter()->uploadSheet() || !view->importPresenter()->uploadSheet()->isVisible());

        QVERIFY(d::triggerNewMenuEntry(view, u"Edit Timetable"_s));
        QPointer<TimetableEditorSheet> editor;
        QTRY_VERIFY_WITH_TIMEOUT((editor = view->importPresenter()->editor()) && editor->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(editor->classesHeader()->text(), u"Classes (4)"_s);
        editor->reject();
        window->close();
    }

    void oneLongClassWrapsInAnEditorOfItsSize()
    {
        using namespace pelko;
        namespace d = tst_timetable_failure_in_window_detail;
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.name = u"Fall"_s;
        timetable.termStart = Calendar::current().startOfDay(Date::now());
        timetable.termEnd = timetable.termStart.addingTimeInterval(100 * 86400.0);
        TimetableCourse course;
        course.id = QUuid::createUuid();
        course.title = u"Introduction to Computational Neuroscience and Machine Learning for Biomedical Engineering"_s;
        course.location = u"Building 12, Lecture Hall Auditorium Maximus, North Campus"_s;
        course.weekday = 1;
        course.start = 480;
        course.end = 570;
        timetable.courses = {course};
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TimetableStore::shared().save(timetable);
        const auto drop = qScopeGuard([] { TimetableStore::shared().deleteTimetable(); });
        EventsView *view = d::eventsPage(app, window);
        QVERIFY(view);

        QVERIFY(d::triggerNewMenuEntry(view, u"Add Timetable or Exams"_s));
        QPointer<TimetableUploadSheet> upload;
        QTRY_VERIFY_WITH_TIMEOUT((upload = view->importPresenter()->uploadSheet()) && upload->isVisible(),
                                 test::kHangLimitMs);
        QTRY_VERIFY(upload->replaceWarning()->isVisible());
        QCOMPARE(upload->replaceWarning()->text(), u"A new upload replaces your 1 class"_s);
        upload->reject();
        QTRY_VERIFY(!view->importPresenter()->uploadSheet() || !view->importPresenter()->uploadSheet()->isVisible());

        QVERIFY(d::triggerNewMenuEntry(view, u"Edit Timetable"_s));
        QPointer<TimetableEditorSheet> editor;
        QTRY_VERIFY_WITH_TIMEOUT((editor = view->importPresenter()->editor()) && editor->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(editor->entries().size(), 1);
        auto *row = qobject_cast<TimetableClassSummaryRow *>(editor->entries()[0]);
        QVERIFY(row);
        QTRY_VERIFY(row->isVisible() && editor->deleteTimetableButton()->isVisible());
        // Wrapped: taller than a row of one line each, and as tall as its lines at the width it has.
        QVERIFY2(row->height() > row->minimumSizeHint().height(), qPrintable(QString::number(row->height())));
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
        // Under Delete Entire Timetable, the last thing listed, there is nothing left to scroll to.
        QScrollArea *scroll = editor->scrollArea();
        const QWidget *content = scroll->widget();
        const int listed = editor->deleteTimetableButton()->mapTo(content, QPoint(0, 0)).y()
                           + editor->deleteTimetableButton()->height() + content->layout()->contentsMargins().bottom();
        QVERIFY2(content->height() <= std::max(listed, scroll->viewport()->height()),
                 qPrintable(u"%1 tall for %2 listed"_s.arg(content->height()).arg(listed)));
        QVERIFY2(scroll->verticalScrollBar()->maximum() <= std::max(0, listed - scroll->viewport()->height()),
                 qPrintable(QString::number(scroll->verticalScrollBar()->maximum())));

        // Closing the class from a field typed in leaves the keyboard on its row, not on the timetable's name.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QPointer<TimetableClassCard> card;
        QTRY_VERIFY((card = editor->openCard()) && card->isVisible());
        QTest::mouseClick(card->locationField(), Qt::LeftButton);
        QTRY_VERIFY(card->locationField()->hasFocus());
        QTest::mouseClick(card->collapseButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor->openCard() && editor->entries().size() == 1 && editor->entries()[0]->isVisible());
        QTRY_VERIFY(!editor->listMoving());
        QVERIFY2(!editor->nameField()->hasFocus(), qPrintable(editor->nameField()->selectedText()));
        QVERIFY(editor->entries()[0]->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
        QCOMPARE(editor->nameField()->text(), u"Fall"_s);
        editor->reject();
        window->close();
    }
};

PELKO_TEST(TimetableFailureInWindowTest)
#include "tst_timetable_failure_in_window.moc"
