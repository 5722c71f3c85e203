// Words typed into a recording's summary and left at once, before the editor's own save has come: the window
// closed, the page left for Home, another recording opened, the program ended. The page goes without a fault, and
// the recording in the library holds the typed words as soon as the page is left.
#include "app/account_library.h"
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "model/stored_record.h"
#include "platform/api_base_url.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"

#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_summary_edit_kept_detail {

constexpr auto kOverview = u"The teacher announced the midterm date.";
constexpr auto kTyped = u" Bring a calculator.";

// How the user leaves the page right after typing.
enum class Leave : quint8 { closeWindow, goHome, openOther, quit };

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

} // namespace pelko::tst_summary_edit_kept_detail

class SummaryEditKeptTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void typedWordsOutliveLeaving_data()
    {
        using Leave = pelko::tst_summary_edit_kept_detail::Leave;
        QTest::addColumn<int>("leave");
        QTest::newRow("window closed") << int(Leave::closeWindow);
        QTest::newRow("Home opened") << int(Leave::goHome);
        QTest::newRow("another recording opened") << int(Leave::openOther);
        QTest::newRow("program ended") << int(Leave::quit);
    }
    void typedWordsOutliveLeaving()
    {
        using namespace pelko;
        namespace d = tst_summary_edit_kept_detail;
        QFETCH(int, leave);
        auto app = std::make_unique<PelkoApp>();
        QPointer<MainWindow> window = app->openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        LibraryStore &store = app->library().store();
        MeetingProject *project = d::addSummarised(store, u"Biology week 3"_s);
        MeetingProject *other = d::addSummarised(store, u"Chemistry week 1"_s);
        const QUuid id = project->id();
        QVERIFY(store.save());

        app->router().navigate(Route::detail(id));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        DocTextView *view = nullptr;
        QTRY_VERIFY((view = root->page() ? root->page()->findChild<DocTextView *>() : nullptr) && view->isVisible());
        const QPointer<ProjectDetailView> page = root->page()->findChild<ProjectDetailView *>();
        QVERIFY(page);
        const int sentence = int(view->document()->toPlainText().indexOf(QString::fromUtf16(d::kOverview)));
        QVERIFY(sentence >= 0);
        // A click just after the sentence's last letter puts the caret there; the words typed follow it.
        QTextCursor end(view->document());
        end.setPosition(sentence + int(QString::fromUtf16(d::kOverview).size()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(end).center());
        QCOMPARE(view->textCursor().position(), end.position());
        QTest::keyClicks(view, QString::fromUtf16(d::kTyped));
        const QString wanted = QString::fromUtf16(d::kOverview) + QString::fromUtf16(d::kTyped);
        QVERIFY(view->document()->toPlainText().contains(wanted));
        QVERIFY(!d::storedText(*project).contains(wanted));

        // The text the recording held each time it changed, read as it changes: an ended program takes the
        // library with it.
        QStringList stored;
        connect(project, &StoredRecord::changed, project,
                [&stored, project] { stored.append(d::storedText(*project)); });
        switch (d::Leave(leave)) {
        case d::Leave::closeWindow:
            window->close();
            break;
        case d::Leave::goHome:
            app->router().navigate(Route::home());
            break;
        case d::Leave::openOther:
            app->router().navigate(Route::detail(other->id()));
            break;
        case d::Leave::quit:
            app.reset();
            break;
        }
        QVERIFY2(!stored.isEmpty() && stored.last().contains(wanted), qPrintable(stored.join(u" | "_s)));
        QTRY_VERIFY(!page);
        if (!app)
            return;
        QCOMPARE(store.project(id), project);
        QVERIFY2(d::storedText(*project).contains(wanted), qPrintable(d::storedText(*project)));
        if (window)
            window->close();
        QTRY_VERIFY(!window);
    }
};

PELKO_TEST(SummaryEditKeptTest)
#include "tst_summary_edit_kept.moc"
