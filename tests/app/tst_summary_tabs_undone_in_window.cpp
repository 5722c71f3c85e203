// Tabs typed at the start of a recording's summary (its first heading, the caret put there by a click) in the main
// window of a signed-in device, then all taken back with Ctrl+Z and Edit › Undo: the editor and the stored summary end
// as they began, and Redo brings the tabs back. A typed tab's format is set right after it as a step of its own; once
// that step was undone, the same correction came straight back as a new step, so Undo never reached the first tab.
// Between the first tab and the others the page's recording comes back from the server after the editor's own save,
// or another recording's processing starts and ends: neither takes the editor, its history or the keyboard away.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "processing/processing_coordinator.h"
#include "signed_in_sync_fixture.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_summary_tabs_undone_in_window_detail {

constexpr auto kOverview = u"Water crosses a membrane by osmosis.";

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

// What comes between the first tab and the others.
enum class Between : quint8 { nothing, sync, otherProcessing };

} // namespace pelko::tst_summary_tabs_undone_in_window_detail

class SummaryTabsUndoneInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::SignedInSyncFixture f;

    // The clock moves on by `by`; a sync it started is let run to its end.
    void advance(pelko::Milliseconds by)
    {
        f.clock->advance(by);
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!pelko::SyncEngine::shared().isSyncing(), pelko::test::kHangLimitMs);
    }

    // Requests of this device to upload the recording `id`.
    qsizetype uploads(const QUuid &id) const
    {
        const QString path = u"/v1/sync/items/recording/"_s + pelko::uuidText(id);
        qsizetype count = 0;
        for (const pelko::test::RecordedRequest &request : f.server->requests())
            count += request.method == "PUT" && request.path == path;
        return count;
    }

    // One key to the focused widget, as the keyboard sends it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key, modifiers);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(f.setUp(u"tok-tabs"_s));
        f.service->stampsUploads = true;
    }
    void cleanup() { f.tearDown(); }

    void everyTabIsTakenBack_data()
    {
        using Between = pelko::tst_summary_tabs_undone_in_window_detail::Between;
        QTest::addColumn<int>("between");
        QTest::newRow("nothing") << int(Between::nothing);
        QTest::newRow("a sync brings the recording back") << int(Between::sync);
        QTest::newRow("another recording's processing") << int(Between::otherProcessing);
    }
    void everyTabIsTakenBack()
    {
        using namespace pelko;
        namespace d = tst_summary_tabs_undone_in_window_detail;
        QFETCH(int, between);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        LibraryStore &store = f.library();
        auto made = std::make_unique<MeetingProject>(u"Cell biology lecture"_s, SourceKind::subtitle);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        MeetingSummary summary;
        summary.overview = QString::fromUtf16(d::kOverview);
        made->setSummary(summary);
        MeetingProject *project = store.insert(std::move(made));
        QVERIFY(store.save());
        const QUuid id = project->id();
        // The recording is on the server before the page opens.
        for (int step = 0; step < 12 && uploads(id) == 0; ++step)
            advance(Milliseconds(5000));
        QVERIFY(uploads(id) > 0);

        app.router().navigate(Route::detail(id));
        DocTextView *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = window->findChild<ProjectDetailView *>()
                                      ? window->findChild<ProjectDetailView *>()->findChild<DocTextView *>()
                                      : nullptr)
                                     && editor->isVisible(),
                                 test::kHangLimitMs);
        const QPointer<DocTextView> typedInto = editor;
        const QString original = editor->document()->toPlainText();
        QVERIFY2(original.startsWith(u"Overview\n"_s), qPrintable(original));
        // The caret at the start of the first heading, by a click there.
        editor->setFocus(Qt::MouseFocusReason);
        QTextCursor start(editor->document());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect(start).center());
        QCOMPARE(editor->textCursor().position(), 0);
        QCOMPARE(QApplication::focusWidget(), editor);

        // One tab, left long enough to be saved.
        press(Qt::Key_Tab);

        advance(Milliseconds(600));
        QCOMPARE(d::storedText(*project), u"\t"_s + original);

        switch (d::Between(between)) {
        case d::Between::nothing:
            break;
        case d::Between::sync: {
            // The save goes up and the recording comes back down as the server stamped it.
            const qsizetype before = uploads(id);
            for (int step = 0; step < 12 && uploads(id) == before; ++step)
                advance(Milliseconds(5000));
            QVERIFY(uploads(id) > before);
            advance(Milliseconds(5000));
            break;
        }
        case d::Between::otherProcessing: {
            auto other = std::make_unique<MeetingProject>(u"Chemistry week 1"_s, SourceKind::subtitle);
            MeetingProject *second = store.insert(std::move(other));
            QVERIFY(store.save());
            QSignalSpy tasks(&app.coordinator(), &ProcessingCoordinator::tasksChanged);
            app.coordinator().start(*second, store, false);
            // Its run began and, with nothing to process, ended.
            QTRY_VERIFY_WITH_TIMEOUT(tasks.size() >= 2 && !app.coordinator().tasks().contains(second->id()),
                                     test::kHangLimitMs);
            break;
        }
        }
        // The page still holds the editor the user typed into, with the keyboard in it.
        QVERIFY(typedInto);
        QCOMPARE(QApplication::focusWidget(), typedInto.data());

        // Three more, then Ctrl+Z six times and Edit › Undo, as the user did.
        for (int tab = 0; tab < 3; ++tab)
            press(Qt::Key_Tab);
        QCOMPARE(typedInto->document()->toPlainText(), u"\t\t\t\t"_s + original);
        for (int undo = 0; undo < 6; ++undo)
            press(Qt::Key_Z, Qt::ControlModifier);
        QMenu *edit = window->menuBar()->findChild<QMenu *>(u"editMenu"_s);
        QVERIFY(edit);
        Q_EMIT edit->aboutToShow();
        QAction *undo = nullptr;
        for (QAction *action : edit->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Undo))
                undo = action;
        QVERIFY(undo);
        if (undo->isEnabled())
            undo->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(typedInto->document()->toPlainText(), original);
        advance(Milliseconds(600));
        QCOMPARE(d::storedText(*project), original);

        // Nothing the undo did was written over the history: Redo goes forward to the four tabs again.
        for (int redo = 0; redo < 6; ++redo)
            press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(typedInto->document()->toPlainText(), u"\t\t\t\t"_s + original);
        window->close();
    }
};

PELKO_TEST(SummaryTabsUndoneInWindowTest)
#include "tst_summary_tabs_undone_in_window.moc"
