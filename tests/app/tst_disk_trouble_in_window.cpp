// A disk that cannot take what the program writes, in the main window: a full disk under a summary being edited,
// a library on a read-only disk, an export to a full disk, and a file where the library's folder should be.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/app_router.h"
#include "app/account_library.h"
#include "app/root_view.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "model/route.h"
#include "support/private_disk.h"
#include "support/hang_limit.h"
#include "signed_in_sync_fixture.h"
#include "window_fixture_steps.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"
#include "support/test_registry.h"
#include "ui/detail/editable_title.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/dialog_host.h"
#include "ui/onboarding/permission_primer_host.h"
#include "onboarding/permission_primer.h"
#include "core/app_paths.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "library/library_container.h"
#include "export/library/data_export_center.h"
#include "ui/settings/data_export_section.h"
#include "ui/kit/styled_button.h"
#include "window_roads.h"
#include "core/snackbar_center.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStorageInfo>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <memory>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko::tst_disk_trouble_in_window_detail {

constexpr auto kOverview = u"The teacher announced the midterm date.";
constexpr auto kTyped = u" Bring a calculator.";

MeetingProject *addSummarised(LibraryStore &store, const QString &title)
{
    auto made = std::make_unique<MeetingProject>(title, SourceKind::subtitle);
    made->setIsAutoTitle(false);
    made->setStatusRaw(u"completed"_s);
    made->setProgress(1.0);
    MeetingSummary summary;
    summary.overview = QString::fromUtf16(kOverview);
    made->setSummary(summary);
    return store.insert(std::move(made));
}

// Fills the disk `path` is on to the last byte, with the file at `path`.
bool fillDisk(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    for (qint64 chunk = 1 << 20; chunk > 0; chunk /= 2) {
        const QByteArray bytes(chunk, 'x');
        while (filler.write(bytes) == chunk && filler.flush()) {
        }
    }
    return true;
}

// The stored summary document's text, blocks joined by new lines; empty without a document.
QString storedText(const MeetingProject &project)
{
    const std::optional<SummaryDocument> document = project.summaryDocument();
    QStringList lines;
    if (document) {
        for (const DocBlock &block : document->blocks)
            lines.append(block.plainText());
    }
    return lines.join(u'\n');
}

// Whether the server was sent `method` on `path` (a prefix), from the `from`-th request on.
bool sent(const test::FakeServer &server, const QByteArray &method, const QString &path, qsizetype from = 0)
{
    const QList<test::RecordedRequest> requests = server.requests();
    return std::any_of(requests.begin() + std::min(from, requests.size()), requests.end(),
                       [&](const test::RecordedRequest &request) {
                           return request.method == method && request.path.startsWith(path);
                       });
}

// The toast the window shows now, if any.
SnackbarToast *shownToast(QWidget &window)
{
    for (SnackbarToast *toast : window.findChildren<SnackbarToast *>()) {
        if (toast->isVisible() && SnackbarCenter::shared().current())
            return toast;
    }
    return nullptr;
}

} // namespace pelko::tst_disk_trouble_in_window_detail

class DiskTroubleInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::SignedInSyncFixture f;

private Q_SLOTS:
    void cleanup()
    {
        pelko::test::window_fixture::dismissSharedNotices();
        f.tearDown();
    }

    // A summary edited while the disk is full: the library cannot write it, the window says so (a warning, not the
    // success mark), what was typed stays on screen and in the recording through the sync runs that follow, even
    // with the sync's own bookkeeping lost to the full disk, and once space is freed it is saved and the warning
    // goes.
    void typedSummaryOutlivesAFullDisk()
    {
        using namespace pelko;
        namespace d = tst_disk_trouble_in_window_detail;
        if (!test::onPrivateDisk(48))
            return;
        QVERIFY(f.setUp(u"this-device"_s));
        test::window_fixture::markEveryTipSeen();
        auto app = std::make_unique<PelkoApp>();
        QPointer<MainWindow> window = app->openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LibraryStore &store = app->library().store();
        QVERIFY(!store.isInMemory());
        MeetingProject *project = d::addSummarised(store, u"Biology week 3"_s);
        const QUuid id = project->id();
        QVERIFY(store.save());
        // The disk fills up.
        const QString filler = test::privateDiskPath() + u"/filler"_s;
        QVERIFY(d::fillDisk(filler));
        // The recording reaches the server, and this device agrees with it.
        const QString uploaded = u"/v1/sync/items/recording/"_s + uuidText(id);
        QVERIFY(test::window_fixture::runUntil(*f.clock, [&] { return d::sent(*f.server, "PUT", uploaded); }, 120));
        QTRY_VERIFY_WITH_TIMEOUT(!SyncEngine::shared().isSyncing(), test::kHangLimitMs);

        app->router().navigate(Route::detail(id));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        QPointer<DocTextView> view;
        QTRY_VERIFY((view = root->page() ? root->page()->findChild<DocTextView *>() : nullptr) && view->isVisible());
        const QString overview = QString::fromUtf16(d::kOverview);
        const int sentence = int(view->document()->toPlainText().indexOf(overview));
        QVERIFY(sentence >= 0);
        QTextCursor end(view->document());
        end.setPosition(sentence + int(overview.size()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(end).center());

        // The user types on, a word a second, until the library can no longer take the saves (the log it writes
        // into grows with every save now that it cannot be emptied into the full file).
        QString typed;
        for (int word = 0; word < 200 && (word == 0 || !d::shownToast(*window)); ++word) {
            const QString next = word == 0 ? QString::fromUtf16(d::kTyped) : u" Again."_s;
            QTest::keyClicks(view, next);
            typed += next;
            test::window_fixture::settle(*f.clock, 1.0);
        }
        const QString wanted = overview + typed;
        SnackbarToast *toast = d::shownToast(*window);
        QVERIFY2(toast, "nothing in the window says the summary is not saved");
        QVERIFY2(toast->message().contains(u"The disk is full"_s), qPrintable(toast->message()));
        QCOMPARE(toast->symbolName(), u"exclamationmark.circle.fill"_s);
        QVERIFY(store.saveFailure() && store.saveFailure()->kind == LibraryStoreError::Kind::diskFull);

        // The sync runs of the next half minute: what was typed stays on the page and in the recording.
        const qsizetype asked = f.server->requests().size();
        for (int step = 0; step < 6; ++step) {
            f.clock->advance(std::chrono::milliseconds(5000));
            QTest::qWait(5);
            QTRY_VERIFY_WITH_TIMEOUT(!SyncEngine::shared().isSyncing(), test::kHangLimitMs);
        }
        QVERIFY2(d::sent(*f.server, "GET", u"/v1/sync/"_s, asked), "no sync run came");
        view = root->page() ? root->page()->findChild<DocTextView *>() : nullptr;
        QVERIFY(view);
        QVERIFY2(view->document()->toPlainText().contains(wanted), qPrintable(view->document()->toPlainText()));
        QCOMPARE(store.project(id), project);
        QVERIFY2(d::storedText(*project).contains(wanted), qPrintable(d::storedText(*project)));
        QVERIFY(d::shownToast(*window));

        // Space comes back while the user does nothing more and the server is out of reach (no sync run writes
        // anything either): the library saves by itself, the warning goes, and the file holds the typed words.
        f.service->failingSessions.insert(u"this-device"_s);
        QVERIFY(QFile::remove(filler));
        QVERIFY(test::window_fixture::runUntil(
            *f.clock, [&] { return !store.saveFailure() && !store.hasChanges() && !d::shownToast(*window); }, 60));
        auto reread = LibraryStore::open(store.filePath(), LibraryStore::Access::readOnly);
        QVERIFY(reread);
        MeetingProject *kept = (*reread)->project(id);
        QVERIFY(kept);
        QVERIFY2(d::storedText(*kept).contains(wanted), qPrintable(d::storedText(*kept)));
        reread->reset();
        window->close();
        app.reset();
    }

    // A file where the account's library folder should be: the dialog says what is wrong and stays in front of the
    // notification primer that comes after it.
    void fileWhereTheLibraryFolderShouldBe()
    {
        using namespace pelko;
        QVERIFY(f.setUp(u"this-device"_s));
        test::window_fixture::markEveryTipSeen();
        LibraryContainer::resetForTesting();
        AccountLibrary::resetForTesting();
        const QString folder = appSupportFolder() + u"/Accounts/"_s + LibraryContainer::folderName(f.user);
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"could not be opened; working in memory"_s));
        auto app = std::make_unique<PelkoApp>();
        QPointer<MainWindow> window = app->openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, u"Couldn’t open your library"_s);
        QVERIFY2(dialog.message.startsWith(u"There is a file where the folder that holds the library should be."_s),
                 qPrintable(dialog.message));
        QVERIFY(!dialog.message.contains(u"missing"_s));

        // A reminder asks for notifications now: its card waits behind the dialog.
        runDetached([]() -> QCoro::Task<> { co_await PermissionPrimer::shared().ask(PermissionKind::notifications); }());
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        auto *primer = root->findChild<PermissionPrimerHost *>();
        QVERIFY(primer);
        QTRY_VERIFY(primer->card() && primer->card()->isVisible());
        DialogHost *dialogs = nullptr;
        for (DialogHost *host : root->findChildren<DialogHost *>()) {
            if (host->isVisible())
                dialogs = host;
        }
        QVERIFY(dialogs);
        const QPoint middle = primer->card()->geometry().center();
        QWidget *top = root->childAt(primer->mapTo(root, middle));
        QVERIFY2(top && (top == dialogs || dialogs->isAncestorOf(top)),
                 top ? top->metaObject()->className() : "nothing");
        QVERIFY(!primer->card()->hasFocus());

        DialogCenter::shared().dismiss();
        PermissionPrimer::shared().answer(false);
        window->close();
        app.reset();
        LibraryContainer::resetForTesting();
        AccountLibrary::resetForTesting();
    }

    // A library on a disk that is read-only at start: the window says so and why, and the summary cannot be typed
    // into.
    void readOnlyLibrarySaysSoAndTakesNoTyping()
    {
        using namespace pelko;
        namespace d = tst_disk_trouble_in_window_detail;
        if (!test::onPrivateDisk(48))
            return;
        QVERIFY(f.setUp(u"this-device"_s));
        test::window_fixture::markEveryTipSeen();
        LibraryContainer::resetForTesting();
        AccountLibrary::resetForTesting();
        const QString path = *LibraryContainer::accountFolder(f.user) + u"/Pelko.store"_s;
        QUuid id;
        {
            auto made = LibraryStore::open(path);
            QVERIFY(made);
            id = d::addSummarised(**made, u"Biology week 3"_s)->id();
            QVERIFY((*made)->save());
        }
        QVERIFY(test::remountPrivateDiskReadOnly());

        QTest::ignoreMessage(QtWarningMsg, "the library is on a read-only disk; it opens read-only");
        auto app = std::make_unique<PelkoApp>();
        QPointer<MainWindow> window = app->openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        const DialogModel dialog = *DialogCenter::shared().current();
        QCOMPARE(dialog.title, u"Your library is read-only"_s);
        QVERIFY2(dialog.message.contains(u"can’t be written to"_s), qPrintable(dialog.message));
        DialogCenter::shared().dismiss();

        app->router().navigate(Route::detail(id));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        QPointer<DocTextView> view;
        QTRY_VERIFY((view = root->page() ? root->page()->findChild<DocTextView *>() : nullptr) && view->isVisible());
        const QString before = view->document()->toPlainText();
        QVERIFY(before.contains(QString::fromUtf16(d::kOverview)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect().center());
        QTest::keyClicks(view, QString::fromUtf16(d::kTyped));
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->document()->toPlainText(), before);

        // A new name typed into the title is refused with a word, not kept until the program ends.
        auto *page = root->page()->findChild<ProjectDetailView *>();
        QVERIFY(page);
        auto *title = page->findChild<EditableTitle *>();
        QVERIFY(title);
        title->beginEditing();
        title->setDraft(u"Biology week 4"_s);
        title->commit();
        QCOMPARE(page->project()->title(), u"Biology week 3"_s);
        QCOMPARE(title->title(), u"Biology week 3"_s);
        QCOMPARE(page->toast(), std::optional(u"The library is read-only, so this can’t be renamed"_s));
        window->close();
        app.reset();
        LibraryContainer::resetForTesting();
        AccountLibrary::resetForTesting();
    }

    // Settings › Export › Export All Data, saved to a disk that is full: the toast says the disk is full, beside a
    // warning mark, not an input/output error beside the success check mark.
    void exportToAFullDiskSaysTheDiskIsFull()
    {
        using namespace pelko;
        namespace d = tst_disk_trouble_in_window_detail;
        if (!test::onPrivateDisk(48))
            return;
        // The chosen place is another, small disk, full to the last byte.
        const QString small = test::privateDiskPath() + u"/stick"_s;
        QVERIFY(QDir().mkpath(small));
        QProcess mount;
        mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"pelko-stick"_s, small});
        QVERIFY(mount.waitForFinished(test::kHangLimitMs) && mount.exitCode() == 0);
        // Some room is left, less than the archive needs: the copy starts and is cut short.
        QVERIFY(d::fillDisk(small + u"/filler"_s));
        QVERIFY(QFile::resize(small + u"/filler"_s, QFileInfo(small + u"/filler"_s).size() - 16 * 1024));

        test::window_fixture::markEveryTipSeen();
        auto app = std::make_unique<PelkoApp>();
        QPointer<MainWindow> window = app->openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A recording whose transcript makes the archive larger than the room left.
        {
            LibraryStore &store = app->library().store();
            MeetingProject *project = d::addSummarised(store, u"Biology week 3"_s);
            QList<TranscriptSegment> lines;
            for (int line = 0; line < 400; ++line)
                lines.append(TranscriptSegment{.id = line, .start = double(line), .end = line + 1.0,
                                               .text = QUuid::createUuid().toString() + QUuid::createUuid().toString()});
            project->setTranscript(lines);
            QVERIFY(store.save());
        }
        QDialog *subpage = test::openSettingsSubpage(app->router(), window, u"export"_s);
        QVERIFY(subpage);
        DataExportSection *section = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((section = subpage->findChild<DataExportSection *>())
                                     && section->exportButton()->isVisible(),
                                 test::kHangLimitMs);
        QTest::mouseClick(section->exportButton(), Qt::LeftButton, {}, section->exportButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(DataExportCenter::shared().phase().kind == DataExportCenter::Phase::Kind::ready
                                     && section->saveDialog(),
                                 test::kHangLimitMs);
        QFileDialog *save = section->saveDialog();
        save->setDirectory(small);
        auto *field = save->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(field);
        field->setText(u"Pelko Export.zip"_s);
        QTRY_COMPARE(save->selectedFiles().value(0), small + u"/Pelko Export.zip"_s);
        QSignalSpy saved(section, &DataExportSection::saveFinished);
        static_cast<QDialog *>(save)->done(QDialog::Accepted);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, test::kHangLimitMs);

        SnackbarToast *toast = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (QWidget *top : QApplication::topLevelWidgets()) {
                                         if (top->isVisible() && (toast = d::shownToast(*top)))
                                             return true;
                                     }
                                     return false;
                                 }()),
                                 test::kHangLimitMs);
        QVERIFY2(toast->message().startsWith(u"Export failed: the disk you chose is full."_s),
                 qPrintable(toast->message()));
        QCOMPARE(toast->symbolName(), u"exclamationmark.circle.fill"_s);
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{u"filler"_s});

        subpage->close();
        window->close();
        app.reset();
    }
};

PELKO_TEST(DiskTroubleInWindowTest)
#include "tst_disk_trouble_in_window.moc"
