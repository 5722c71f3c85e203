// The library's search as the user meets it in the application's main window: a subtitle file imported and
// processed by the application's coordinator (its summary written by the fake gateway), then words typed into the toolbar's search field after
// Ctrl+K. A word that stands anywhere in what the recording's page shows finds its card: the title, every kind of
// block of the summary (overview, key points, the sections' explanations and examples, decisions, to-dos, timeline),
// glossary terms, and every line of the transcript, not just the first.
#include "road_window.h"
#include "app/interrupted_processing_repair.h"
#include "app/toolbar_search.h"
#include "library/file_store.h"
#include "onboarding/permission_primer.h"
#include "library/library_container.h"
#include "library/search_text_backfill.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace pelko::tst_library_search_in_window_detail {

// Three cues; the words sought in the transcript are on the later ones. The card shows its summary, not these.
constexpr auto kSubtitles = "1\n00:00:01,000 --> 00:00:04,000\nWelcome back to the course.\n\n"
                            "2\n00:00:05,000 --> 00:00:09,000\nToday we look at cells and their walls.\n\n"
                            "3\n00:00:10,000 --> 00:00:14,000\nThe membrane lets water through by diffusion.\n";

QJsonObject summaryReply()
{
    const QJsonObject keyPoint{{u"text"_s, u"A chemical gradient drives the flow."_s}};
    const QJsonObject section{{u"title"_s, u"Transport"_s},
                              {u"keyPoints"_s, QJsonArray{keyPoint}},
                              {u"explanations"_s, QJsonArray{u"Plants keep their chloroplasts near the light."_s}},
                              {u"examples"_s, QJsonArray{u"Leaves reflect green light."_s}}};
    const QJsonObject decision{{u"text"_s, u"Chapter three is required reading."_s}, {u"sources"_s, QJsonArray{0}}};
    const QJsonObject todo{{u"task"_s, u"Hand in the lab sheet"_s}, {u"sources"_s, QJsonArray{0}}};
    const QJsonObject step{{u"title"_s, u"Quiz on vacuoles"_s}, {u"startSegment"_s, 0}};
    const QJsonObject term{{u"english"_s, u"Osmosis"_s}, {u"chinese"_s, u"渗透"_s}, {u"explanation"_s, u"Water moving."_s}};
    return QJsonObject{{u"overview"_s, u"The teacher announced the midterm date."_s},
                       {u"cardSummary"_s, u"Cells and transport"_s},
                       {u"sections"_s, QJsonArray{section}},
                       {u"decisions"_s, QJsonArray{decision}},
                       {u"actionItems"_s, QJsonArray{todo}},
                       {u"timeline"_s, QJsonArray{step}},
                       {u"terms"_s, QJsonArray{term}}};
}

// Typed as a user types it: Latin letters as key presses, Chinese committed by the input method.
void type(QLineEdit *field, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(field, &commit);
    }
}

// Home shown in the window and the toolbar's search field given the keys with Ctrl+K, as a user starts a search;
// nulls where the window did not get there.
struct SearchStart {
    HomeView *home = nullptr;
    QLineEdit *field = nullptr;
};
SearchStart searchFromHome(test::RoadWindow &road)
{
    road.router().navigate(Route::home());
    road.settle();
    SearchStart start;
    start.home = road.page()->findChild<HomeView *>();
    if (!start.home)
        start.home = qobject_cast<HomeView *>(road.page());
    road.window()->activateWindow();
    if (!start.home || !QTest::qWaitForWindowActive(road.window()))
        return start;
    // The summary that finished asks whether it may notify; its question holds the keyboard until answered.
    if (PermissionPrimer::shared().pending()) {
        PermissionPrimer::shared().answer(false);
        road.settle();
    }
    QLineEdit *field = road.row()->search()->field();
    QTest::keyClick(road.window(), Qt::Key_K, Qt::ControlModifier);
    start.field = field->hasFocus() ? field : nullptr;
    return start;
}

// The recordings whose cards Home shows.
QList<MeetingProject *> shownCards(const HomeView *home)
{
    QList<MeetingProject *> cards;
    for (RecordingCard *card : home->builtCards())
        if (card->isVisible())
            cards << card->project();
    return cards;
}

} // namespace pelko::tst_library_search_in_window_detail

class LibrarySearchInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedWordFindsTheCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("title") << u"biology"_s << true;
        QTest::newRow("overview of the summary") << u"announced"_s << true;
        QTest::newRow("key point") << u"Chemical"_s << true;
        QTest::newRow("section explanation") << u"chloroplasts"_s << true;
        QTest::newRow("section example") << u"reflect"_s << true;
        QTest::newRow("decision") << u"Chapter three is required"_s << true;
        QTest::newRow("to-do") << u"lab sheet"_s << true;
        QTest::newRow("timeline") << u"vacuoles"_s << true;
        QTest::newRow("glossary term") << u"osmosis"_s << true;
        QTest::newRow("glossary term in Chinese, two characters") << u"渗透"_s << true;
        QTest::newRow("last transcript line") << u"diffusion"_s << true;
        QTest::newRow("second transcript line, with a space") << u"their walls"_s << true;
        QTest::newRow("nowhere") << u"photosynthesis"_s << false;
    }
    void typedWordFindsTheCard()
    {
        using namespace pelko;
        namespace d = tst_library_search_in_window_detail;
        QFETCH(QString, typed);
        QFETCH(bool, found);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        road.server->route("POST", test::RoadWindow::kSummaryJobsPath,
                            test::chatReply(QString::fromUtf8(QJsonDocument(d::summaryReply()).toJson(QJsonDocument::Compact)),
                                            1200, 300));

        // The import as the upload page makes it: the file copied into the library, a record, the run started.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile subtitles(dir.filePath(u"week3.srt"_s));
        QVERIFY(subtitles.open(QIODevice::WriteOnly));
        subtitles.write(d::kSubtitles);
        subtitles.close();
        const auto copied = FileStore::importFile(subtitles.fileName());
        QVERIFY(copied.has_value());
        auto made = std::make_unique<MeetingProject>(u"Biology week 3"_s, SourceKind::subtitle);
        made->setIsAutoTitle(false);
        made->setSourceFileName(u"week3.srt"_s);
        made->setSourceFileSize(copied->size);
        made->setStoredFileName(copied->storedName);
        made->refreshSearchText();
        MeetingProject *project = road.store().insert(std::move(made));
        QVERIFY(road.store().save());
        road.app->coordinator().start(*project, road.store(), false);
        QVERIFY(road.runUntil([&] { return project->statusRaw() == u"completed"_s; }));
        QVERIFY(!project->transcript().isEmpty());
        QVERIFY(project->summary());

        const d::SearchStart search = d::searchFromHome(road);
        QVERIFY(search.home && search.field);
        HomeView *home = search.home;
        d::type(search.field, typed);
        road.settle();
        QCOMPARE(road.router().searchQuery(), typed);

        const QList<MeetingProject *> shown = d::shownCards(home);
        if (found) {
            QCOMPARE(home->content(), HomeView::Content::grid);
            QCOMPARE(shown, QList<MeetingProject *>{project});
        } else {
            QCOMPARE(home->content(), HomeView::Content::noResults);
            QVERIFY(shown.isEmpty());
            QCOMPARE(home->messageTexts().value(0), u"Nothing found for “%1”"_s.arg(typed));
        }
        road.tearDown();
        AppLanguage::resetForTesting();
    }

    // A library an older build kept has no search texts: the start paints the pages before it fills them in, and a
    // word of a transcript typed at once still finds its recording; the backfill then ends with the text saved.
    void olderLibraryIsSearchableAsSoonAsThePagesShow()
    {
        using namespace pelko;
        namespace d = tst_library_search_in_window_detail;
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QUuid oldID;
        {
            test::TestEnvironment::instance().freshFolders(u"older"_s);
            qputenv("XDG_DATA_HOME", data.path().toUtf8());
            resetAppSupportFolderForTesting();
            LibraryContainer::resetForTesting();
            LibraryStore &older = LibraryContainer::shared().container(test::RoadWindow::kUserID);
            for (int i = 0; i < 3 * SearchTextBackfill::kSliceSize; ++i)
                older.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::audio));
            auto made = std::make_unique<MeetingProject>(u"Biology week 1"_s, SourceKind::recording);
            made->setIsAutoTitle(false);
            made->setStatusRaw(u"completed"_s);
            // The word sought is on the second line: the first is the card's text, which the search reads as well.
            made->setTranscript({{0, 0.0, 3.0, std::nullopt, u"Good morning, everyone."_s, std::nullopt, false},
                                 {1, 3.0, 6.0, std::nullopt, u"Mitochondria make the energy."_s, std::nullopt, false}});
            oldID = older.insert(std::move(made))->id();
            QVERIFY(older.save());
            LibraryContainer::resetForTesting();
        }
        // As in a new process: the start-up sweep runs for this window's library.
        InterruptedProcessingRepair::resetForTesting();
        test::RoadWindow road;
        road.dataFolder = data.path().toUtf8();
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        MeetingProject *old = road.store().project(oldID);
        QVERIFY(old);
        // The pages are up, the sweep that follows their first frame has run, and the texts are still owed: the
        // sweep did not fill them in.
        QTRY_VERIFY(InterruptedProcessingRepair::checked());
        QCOMPARE(old->searchText(), QString());
        QVERIFY(SearchTextBackfill::isPending(road.store()));
        const d::SearchStart search = d::searchFromHome(road);
        QVERIFY(search.home && search.field);
        HomeView *home = search.home;
        QTest::keyClicks(search.field, u"mitochondria"_s);
        road.settle();
        QCOMPARE(road.router().searchQuery(), u"mitochondria"_s);
        const auto shown = [home] { return d::shownCards(home); };
        // The end of the backfill is announced as one change on the next turn: the grid may be laid out again.
        QTRY_COMPARE(shown(), QList<MeetingProject *>{old});
        QCOMPARE(home->content(), HomeView::Content::grid);

        // The rest is filled in and saved, and the search still shows the same card.
        QVERIFY(road.runUntil([&] { return !SearchTextBackfill::isPending(road.store()); }, 60));
        road.settle();
        QVERIFY(old->searchText().contains(u"mitochondria"_s));
        const auto lectures = road.store().fetchProjects();
        QVERIFY(lectures);
        for (const MeetingProject *project : *lectures)
            QVERIFY2(!project->searchText().isEmpty(), qPrintable(project->title()));
        QVERIFY(!road.store().hasChanges());
        QTRY_COMPARE(shown(), QList<MeetingProject *>{old});
        road.tearDown();
        AppLanguage::resetForTesting();
    }

    // Text written into the field through assistive technology (its editable-text and value interfaces, as AT-SPI's
    // editable text reaches Qt) searches as typed text does, and so does clearing it there.
    void textSetThroughAccessibilitySearches_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("inserted") << u"insert"_s;
        QTest::newRow("replaced") << u"replace"_s;
        QTest::newRow("value set") << u"value"_s;
    }
    void textSetThroughAccessibilitySearches()
    {
        using namespace pelko;
        QFETCH(QString, how);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        AppLanguage::applyLive(AppLanguage::en);
        for (const QString &title : {u"Biology week 3"_s, u"Chemistry week 1"_s}) {
            auto made = std::make_unique<MeetingProject>(title, SourceKind::subtitle);
            made->setIsAutoTitle(false);
            made->setStatusRaw(u"completed"_s);
            made->refreshSearchText();
            road.store().insert(std::move(made));
        }
        QVERIFY(road.store().save());
        road.router().navigate(Route::home());
        road.settle();
        auto *home = road.page()->findChild<HomeView *>();
        if (!home)
            home = qobject_cast<HomeView *>(road.page());
        QVERIFY(home);
        QLineEdit *field = road.row()->search()->field();
        if (how == u"replace"_s)
            field->setText(QString()); // what is there is replaced, whatever it is
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        const auto write = [&](const QString &text) {
            if (how == u"value"_s) {
                accessible->setText(QAccessible::Value, text);
                return;
            }
            QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
            QVERIFY(editable);
            const int length = accessible->textInterface()->characterCount();
            if (how == u"insert"_s && length == 0)
                editable->insertText(0, text);
            else
                editable->replaceText(0, length, text);
        };
        write(u"biology"_s);
        road.settle();
        QCOMPARE(road.router().searchQuery(), u"biology"_s);
        QStringList shown;
        for (RecordingCard *card : home->builtCards())
            if (card->isVisible())
                shown << card->project()->title();
        QCOMPARE(shown, QStringList{u"Biology week 3"_s});

        write(QString());
        road.settle();
        QCOMPARE(road.router().searchQuery(), QString());
        AppLanguage::resetForTesting();
    }
};

PELKO_TEST(LibrarySearchInWindowTest)

#include "tst_library_search_in_window.moc"
