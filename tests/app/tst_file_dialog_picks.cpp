// Files chosen in the program's file dialogs, inside the main window: the button a user clicks opens Qt's own file
// dialog (the one a desktop without a platform dialog gets), the test names a real file in it and presses Open (or
// Save), and the page takes the file (or writes it) as a user sees it.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "app/account_library.h"
#include "core/app_language.h"
#include "export/document_exporter.h"
#include "export/export_tools.h"
#include "file_dialog_steps.h"
#include "library/library_store.h"
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "model/route.h"
#include "model/transcript_segment.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "core/settings.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/not_regular_files.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "timetable/timetable_store.h"
#include "ui/detail/project_detail_view.h"
#include "ui/events/events_view.h"
#include "ui/inbox/feedback_screenshots.h"
#include "ui/inbox/feedback_view.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/sheet_parts.h"
#include "ui/timetable/timetable_class_summary_row.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_upload_sheet.h"
#include "ui/timetable/upload_pickers.h"
#include "ui/upload/upload_view.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko::tst_file_dialog_picks_detail {

using test::chooseInDialog;
using test::shownFileDialog;

// A click on `button`, which opens a menu, and a click on the menu's entry `text`, as a user picks it.
void clickMenuEntry(QWidget *button, const QString &text)
{
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) && menu->isVisible());
    QAction *entry = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            entry = action;
    }
    QVERIFY2(entry && entry->isVisible() && entry->isEnabled(), qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QTRY_VERIFY(!menu->isVisible());
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = test::TestEnvironment::instance().current() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// The page the window shows, when it is a `Page` or holds one.
template<typename Page>
Page *shownPage(const RootView &root)
{
    QWidget *page = root.page();
    if (!page)
        return nullptr;
    if (auto *own = qobject_cast<Page *>(page))
        return own;
    return page->findChild<Page *>();
}

} // namespace pelko::tst_file_dialog_picks_detail

class FileDialogPicksTest : public QObject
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
        // The file dialogs under test are the ones the program makes itself, not a stand-in.
        UploadPickers::setDefaultPicker(nullptr);
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // The Upload page's drop area opens the dialog; the file chosen there becomes the page's pending file, and Start
    // imports it into the library.
    void uploadPageTakesTheChosenFile()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::upload());
        UploadView *page = nullptr;
        QTRY_VERIFY((page = detail::shownPage<UploadView>(*root)));
        QWidget *area = page->findChild<QWidget *>(u"uploadDropArea"_s);
        QVERIFY(area);
        auto *choose = area->findChild<StyledButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(choose);
        QTRY_VERIFY(choose->isVisible());

        const QString path = detail::writeFile(u"week 3 notes.txt"_s, "The exam is announced near the end.\n");
        QTest::mouseClick(choose, Qt::LeftButton);
        // The dialog opens among the user's files, not in the folder the program was started from.
        QFileDialog *dialog = detail::shownFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
        detail::chooseInDialog(dialog, path);
        if (QTest::currentTestFailed())
            return;

        // The page takes the file as the dialog closes.
        QVERIFY(page->pending().has_value());
        QCOMPARE(page->pending()->url, QUrl::fromLocalFile(path));
        QWidget *block = page->findChild<QWidget *>(u"uploadPendingBlock"_s);
        QVERIFY(block && block->isVisible());
        bool named = false;
        for (QLabel *label : block->findChildren<QLabel *>())
            named = named || label->text() == u"week 3 notes.txt"_s;
        QVERIFY(named);
        QVERIFY(page->startButton()->isEnabled());
        QTest::mouseClick(page->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app.router().currentRoute().kind() == Route::Kind::detail, test::kHangLimitMs);
        const auto projects = app.library().store().fetchProjects();
        QVERIFY(projects);
        QCOMPARE(projects->size(), 1);
        QCOMPARE(projects->first()->sourceFileName(), u"week 3 notes.txt"_s);
        window->close();
    }

    // The Upload page with what is not a regular file: a named pipe dropped on the drop area, /dev/zero under a
    // recording's name chosen in the dialog. The page says only regular files are imported, and nothing opened the pipe.
    void uploadPageRefusesWhatIsNotARegularFile()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        // Each in a folder of its own: the dialog lists only the device's.
        const QString folder = test::TestEnvironment::instance().current();
        QVERIFY(QDir().mkpath(folder + u"/devices"_s) && QDir().mkpath(folder + u"/pipes"_s));
        const QString zero = folder + u"/devices/lecture.mp3"_s;
        QVERIFY(test::makeDeviceLink(zero, "/dev/zero"));
        const QString pipe = folder + u"/pipes/week 4.mp3"_s;
        QVERIFY(test::makePipe(pipe));
        // A reader left waiting on the pipe is let go, so this program can end.
        const auto release = qScopeGuard([pipe] { test::pipeHasReader(pipe); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::upload());
        UploadView *page = nullptr;
        QTRY_VERIFY((page = detail::shownPage<UploadView>(*root)));
        QWidget *area = page->findChild<QWidget *>(u"uploadDropArea"_s);
        QVERIFY(area);
        auto *choose = area->findChild<StyledButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(choose);
        QTRY_VERIFY(choose->isVisible());
        const QString refusal = UploadPolicy::Rejection::notRegularFile().description();
        const auto shown = [page, &refusal] {
            for (QLabel *label : page->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == refusal)
                    return true;
            }
            return false;
        };

        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(pipe)});
        const QPoint inside = area->rect().center();
        QDragEnterEvent enter(inside, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &enter);
        QDropEvent drop(QPointF(inside), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &drop);
        // The answer, or a worker waiting on the pipe instead.
        QTRY_VERIFY_WITH_TIMEOUT(page->errorMessage() || test::pipeHasReader(pipe), test::kHangLimitMs);
        QVERIFY2(!test::pipeHasReader(pipe), "the dropped pipe was opened for reading");
        QCOMPARE(page->errorMessage(), std::optional(refusal));
        QVERIFY(!page->pending());
        QVERIFY(shown());

        QTest::mouseClick(choose, Qt::LeftButton);
        detail::chooseInDialog(detail::shownFileDialog(), zero);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(page->errorMessage(), std::optional(refusal));
        QVERIFY(!page->pending());
        QVERIFY(shown());
        window->close();
    }

    // The feedback form's screenshot tile › Choose File…: the picture chosen in the dialog is attached, and its tile
    // shows in the strip.
    void feedbackTakesTheChosenScreenshot()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        const QString path = test::TestEnvironment::instance().current() + u"/notes lag.png"_s;
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        root->setFeedbackShown(true);
        FeedbackView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<FeedbackView *>()) && form->isVisible(), test::kHangLimitMs);
        FeedbackScreenshotSection *section = form->screenshotSection();
        QVERIFY(section->tiles().isEmpty());

        detail::clickMenuEntry(section->addTile(), u"Choose File…"_s);
        if (QTest::currentTestFailed())
            return;
        detail::chooseInDialog(detail::shownFileDialog(), path);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!form->loadingImages() && form->images().size() == 1, test::kHangLimitMs);
        QTRY_COMPARE(section->tiles().size(), 1);
        QVERIFY(section->tiles().first()->isVisible());
        QVERIFY2(!form->errorRow()->isVisible(), qPrintable(form->errorText()->text()));
        window->close();
    }

    // Events › Add Timetable or Exams › Files: the calendar file chosen in the dialog is read, and its classes come
    // up in the timetable editor for review.
    void timetableFilesTakeTheChosenFile()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        EventsView *events = nullptr;
        QTRY_VERIFY((events = detail::shownPage<EventsView>(*root)));
        detail::clickMenuEntry(events->findChild<QWidget *>(u"NewEventMenuButton"_s), u"Add Timetable or Exams"_s);
        if (QTest::currentTestFailed())
            return;
        TimetableUploadSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<TimetableUploadSheet *>()) && sheet->isVisible());
        StyledButton *files = sheet->row(TimetableUploadSheet::Kind::classes).files;
        QVERIFY(files && files->isVisible());

        const QString path = detail::writeFile(u"classes.ics"_s,
                                               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                                               "BEGIN:VEVENT\r\nUID:phys-1\r\nDTSTART:20270104T080000\r\n"
                                               "DTEND:20270104T093000\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n"
                                               "SUMMARY:Physics\r\nLOCATION:A1\r\nEND:VEVENT\r\n"
                                               "END:VCALENDAR\r\n");
        QTest::mouseClick(files, Qt::LeftButton);
        QFileDialog *dialog = detail::shownFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), QDir::home().absolutePath());
        detail::chooseInDialog(dialog, path);
        if (QTest::currentTestFailed())
            return;

        // The classes' row starts reading as the dialog closes; the editor follows once the file is read.
        QCOMPARE(sheet->center().running(), std::optional(TimetableUploadSheet::Kind::classes));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->pickers().editor() && sheet->pickers().editor()->isVisible(),
                                 test::kHangLimitMs);
        const Timetable &shown = sheet->pickers().editor()->model().t();
        QCOMPARE(shown.courses.size(), 1);
        QCOMPARE(shown.courses.first().title, u"Physics"_s);
        sheet->pickers().editor()->reject();
        sheet->reject();
        window->close();
    }

    // A calendar file whose weekly seminar has one meeting moved (RECURRENCE-ID, Dec 28 from 10:00 to 14:00): the
    // review lists the series without that week and the moved meeting in that week alone, so that Monday has one
    // seminar, at 14:00.
    void timetableFileWithAMovedMeeting()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::events());
        EventsView *events = nullptr;
        QTRY_VERIFY((events = detail::shownPage<EventsView>(*root)));
        detail::clickMenuEntry(events->findChild<QWidget *>(u"NewEventMenuButton"_s), u"Add Timetable or Exams"_s);
        if (QTest::currentTestFailed())
            return;
        TimetableUploadSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<TimetableUploadSheet *>()) && sheet->isVisible());
        StyledButton *files = sheet->row(TimetableUploadSheet::Kind::classes).files;
        QVERIFY(files && files->isVisible());

        // As a calendar program exports it: the series, then the moved meeting under the series' UID.
        const QString path = detail::writeFile(
            u"seminar.ics"_s,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
            "BEGIN:VEVENT\r\nUID:seminar-7@example.org\r\nDTSTART:20261207T100000\r\nDTEND:20261207T113000\r\n"
            "RRULE:FREQ=WEEKLY;COUNT=6\r\nSUMMARY:Seminar\r\nLOCATION:B2\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:seminar-7@example.org\r\nRECURRENCE-ID:20261228T100000\r\n"
            "DTSTART:20261228T140000\r\nDTEND:20261228T153000\r\nSUMMARY:Seminar\r\nLOCATION:B2\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
        QTest::mouseClick(files, Qt::LeftButton);
        detail::chooseInDialog(detail::shownFileDialog(), path);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(sheet->pickers().editor() && sheet->pickers().editor()->isVisible(),
                                 test::kHangLimitMs);
        TimetableEditorSheet *editor = sheet->pickers().editor();

        // What the review's rows say of each class: its name, time, place and weeks.
        QStringList rows;
        for (TimetableClassSummaryRow *row : editor->findChildren<TimetableClassSummaryRow *>()) {
            if (row->isVisible())
                rows.append(row->nameText() + u" · "_s + row->detailText());
        }
        rows.sort();
        QCOMPARE(rows, QStringList({u"Seminar · Monday 10:00 – 11:30 · B2 · Weeks 1-3, 5-6"_s,
                                    u"Seminar · Monday 14:00 – 15:30 · B2 · Weeks 4"_s}));
        editor->reject();
        sheet->reject();
        window->close();
    }

    // A recording's page › Export › Transcript › PDF: the file named in the save dialog is written whole, every page
    // of a long bilingual transcript with its text readable.
    void transcriptPdfIsWrittenWhereChosen()
    {
        using namespace pelko;
        namespace detail = tst_file_dialog_picks_detail;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        QList<TranscriptSegment> segments;
        for (int i = 0; i < 600; ++i) {
            segments.append({.id = i, .start = i * 6.0, .end = i * 6.0 + 5.0,
                             .text = i % 2 ? u"第 %1 段：细胞膜让水通过。"_s.arg(i)
                                           : u"Line %1: the membrane lets water through by osmosis."_s.arg(i)});
        }
        auto made = std::make_unique<MeetingProject>(u"Membranes"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        made->setTranscript(segments);
        const QUuid id = app.library().store().insert(std::move(made))->id();
        QVERIFY(app.library().store().save());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::detail(id));
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY((page = detail::shownPage<ProjectDetailView>(*root)));
        QAbstractButton *exportButton = nullptr;
        QTRY_VERIFY((exportButton = page->findChild<QAbstractButton *>(u"exportButton"_s)) && exportButton->isVisible());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *pdf = nullptr;
        bool inTranscript = false;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                inTranscript = action->text() == appLocalized(u"转录原文"_s);
            else if (inTranscript && !pdf && action->text() == DocumentExporter::formatTitle(DocumentExporter::Format::pdf))
                pdf = action;
        }
        QVERIFY(pdf && pdf->isEnabled());

        // The save dialog runs in a loop of its own once the entry is clicked.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Membranes transcript.pdf"_s);
        QTimer::singleShot(0, [path] {
            detail::chooseInDialog(detail::shownFileDialog(), path, QDialogButtonBox::Save);
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pdf).center());
        QTRY_VERIFY_WITH_TIMEOUT(page->toast().has_value(), test::kHangLimitMs);
        QCOMPARE(*page->toast(), appLocalized(CatalogueKey(u"已导出 %@"_s, {u"Membranes transcript.pdf"_s})));
        const QString info = QString::fromUtf8(test::runExportTool(u"pdfinfo"_s, {path}).output);
        const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
        QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() > 10, qPrintable(info));
        // A line wrapped on the page reads back with a break where it had a space.
        const QString text =
            QString::fromUtf8(test::runExportTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s}).output)
                .simplified();
        for (const int line : {0, 1, 300, 598, 599})
            QVERIFY2(text.contains(segments[line].text), qPrintable(segments[line].text));
        window->close();
    }
};

PELKO_TEST(FileDialogPicksTest)
#include "tst_file_dialog_picks.moc"
