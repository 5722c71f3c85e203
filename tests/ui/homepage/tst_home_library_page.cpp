// The library page's card, banner and grid on a real library file: what a card shows and where a click goes in
// each state against the recorder, the search marks, rename and move, the interrupted banner, and the grid's
// filters, empty states, columns and filing runs; with pictures of each.
#include "core/dialog_center.h"
#include "core/start_up_workers.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "live/handoff/live_ui.h"
#include "live/live_relay_fixture.h"
#include "live/watcher/live_watcher.h"
#include "model/course_category.h"
#include "model/document/summary_document.h"
#include "recording/recording_fixture.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/homepage/home_library_fixture.h"
#include "ui/homepage/card_text.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"
#include "ui/homepage/recording_hover_preview.h"
#include "ui/kit/app_font.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/status_badge.h"
#include "ui/homepage/suggested_category_chip.h"
#include "courses/course_auto_file.h"
#include "core/date_formatters.h"
#include "core/calendar.h"
#include "platform/reduce_motion.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QSet>
#include <QScrollBar>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_home_library_page_detail {

// The recorder in the states the library reads, without capture.
class HeldRecorder : public test::RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setElapsed;
    using RecordingController::setPhase;
    using RecordingController::setProject;
    using RecordingController::setSegments;
};

struct Page {
    home_test::Library library;
    std::shared_ptr<test::ScriptedEngineFactory> factory = std::make_shared<test::ScriptedEngineFactory>();
    HeldRecorder recorder{RecordingController::Services{
        .makeCaptureSource = [] { return std::make_unique<test::FakeAudioInput>(); },
        .isAppVisible = [] { return true; },
        .engineFactory = factory,
    }};
    QStringList navigation;
    LiveWatcher *watcher = nullptr;
    LiveRelay *relay = nullptr;

    HomeEnvironment environment()
    {
        HomeEnvironment env;
        env.context = library.store.get();
        env.recorder = &recorder;
        env.watcher = watcher;
        env.relay = relay;
        env.openWorkspace = [this] { navigation.append(u"workspace"_s); };
        env.openDetail = [this](const QUuid &id) { navigation.append(u"detail:"_s + id.toString(QUuid::WithoutBraces)); };
        env.openUpload = [this](bool paste) { navigation.append(paste ? u"upload:paste"_s : u"upload"_s); };
        return env;
    }
    // What the page is made from, with a filing run that does nothing.
    HomeView::Sources sources()
    {
        HomeView::Sources made;
        made.environment = environment();
        made.scanLibrary = [](const QList<MeetingProject *> &, LibraryStore &) {};
        return made;
    }
    std::unique_ptr<RecordingCard> card(MeetingProject *project, const QString &highlight = {},
                                        const QList<CourseCategory *> &categories = {})
    {
        return std::make_unique<RecordingCard>(project, highlight, categories, CourseSuggestionSlot::Counts{},
                                               environment());
    }
    MeetingProject *withStatus(const QString &title, const QString &status)
    {
        MeetingProject *project = library.recording(title);
        project->setStatusRaw(status);
        return project;
    }
    CourseCategory *folder(const QString &name, qint64 index = 0)
    {
        CourseCategory *made = library.store->insert(std::make_unique<CourseCategory>(name, index));
        (void)library.store->save();
        return made;
    }
    void holdRecording(MeetingProject *project, RecordingController::Phase phase)
    {
        recorder.setProject(project);
        recorder.setPhase(phase);
    }
};

// Another device of the account as this one's watcher hears of it: the fake server answers its long poll. Made
// before the page, so the page's clock and settings are the ones in use.
struct OtherDevice {
    test::LiveRelayFixture f;
    std::unique_ptr<LiveWatcher> watcher;
    std::shared_ptr<test::HeldReply> poll;

    OtherDevice()
    {
        f.setUp();
        watcher = std::make_unique<LiveWatcher>(*f.relay);
        poll = f.hold("GET", u"/v1/live/active"_s);
        watcher->restart();
        f.settle();
    }
    ~OtherDevice()
    {
        watcher.reset();
        poll.reset();
        f.tearDown();
    }
    Q_DISABLE_COPY_MOVE(OtherDevice)

    void watchFrom(Page &page)
    {
        page.watcher = watcher.get();
        page.relay = f.relay.get();
    }
    // The other device records `recording` (or has it paused), as the next answer of the long poll says.
    LiveSession records(const QString &status, const QUuid &recording)
    {
        QJsonObject json = test::LiveRelayFixture::session(u"S-other"_s, recording.toString(QUuid::WithoutBraces));
        json.insert(u"status"_s, status);
        poll->release(test::FakeResponse::json(200, QJsonObject{{u"state"_s, u"st-1"_s}, {u"session"_s, json}}));
        const LiveSession session = *LiveSession::fromJson(json);
        f.settle();
        return session;
    }
};

QStringList marked(const QString &text, const QString &query)
{
    QStringList runs;
    for (const HighlightRange &range : RecordingCard::highlighted(text, query))
        runs.append(text.mid(range.start, range.length));
    return runs;
}

} // namespace tst_home_library_page_detail

class HomeLibraryPageTest : public QObject
{
    Q_OBJECT
    using Page = tst_home_library_page_detail::Page;

private Q_SLOTS:
    void cardAgainstTheRecorder()
    {
        Page page;
        MeetingProject *done = page.library.recording(u"Algebra"_s, home_test::Library::summary(u"Groups\nand rings"_s));
        auto completed = page.card(done);
        QVERIFY(!completed->badgeStatus());
        QCOMPARE(completed->bodyText(), u"Groups and rings"_s);
        completed->setHovering(true);
        test::stepAnimations(completed.get(), 2000);
        QVERIFY(completed->hoverActions()->isVisibleTo(completed.get()));
        QCOMPARE(completed->hoverAmount(), 1.0);
        completed->setHovering(false);
        test::stepAnimations(completed.get(), 2000);
        QVERIFY(!completed->hoverActions()->isVisibleTo(completed.get()));

        // The recording this device records: whatever its stored status says.
        MeetingProject *live = page.withStatus(u"Live"_s, u"interrupted"_s);
        live->setTermsCount(3); // extras it would show were it not recording
        page.holdRecording(live, RecordingController::Phase::recording);
        page.recorder.setSegments({home_test::Library::line(1, 0, u"first"_s), home_test::Library::line(2, 4, u"last words"_s)});
        page.recorder.setElapsed(65);
        auto card = page.card(live);
        QVERIFY(card->isLiveHere());
        card->setHovering(true); // no hover actions while it records
        test::stepAnimations(card.get(), 2000);
        QVERIFY(!card->hoverActions()->isVisibleTo(card.get()));
        QCOMPARE(*card->badgeStatus(), ProjectStatus(ProjectStatus::recording));
        QCOMPARE(card->bodyText(), u"Recording · last words"_s);
        QVERIFY(card->metaLine().endsWith(durationText(65)));
        QVERIFY(!card->extrasView());
        QMenu *menu = card->makeMenu(card.get());
        QVERIFY(!menu->actions().last()->isEnabled()); // Delete
        page.recorder.setPhase(RecordingController::Phase::paused);
        QCOMPARE(*card->badgeStatus(), ProjectStatus(ProjectStatus::paused));
        card->handleTap();
        QCOMPARE(page.navigation, QStringList{u"workspace"_s});
        QCOMPARE(card->tapTick(), 1);
    }

    void openRules()
    {
        Page page;
        MeetingProject *interrupted = page.withStatus(u"Cut off"_s, u"interrupted"_s);
        // Another recording runs: the detail page, nothing adopted.
        MeetingProject *other = page.withStatus(u"Running"_s, u"recording"_s);
        page.holdRecording(other, RecordingController::Phase::recording);
        page.card(interrupted)->open();
        QCOMPARE(page.navigation.last(), u"detail:"_s + interrupted->id().toString(QUuid::WithoutBraces));
        QVERIFY(page.recorder.project() == other);
        // The recorder idle: adopted as the paused recording, then the workspace.
        page.recorder.setPhase(RecordingController::Phase::idle);
        page.recorder.setProject(nullptr);
        page.card(interrupted)->open();
        QCOMPARE(page.navigation.last(), u"workspace"_s);
        QVERIFY(page.recorder.project() == interrupted);
        // A handed-off recording without a live session elsewhere opens its detail page.
        MeetingProject *handed = page.withStatus(u"Handed"_s, u"handedOff"_s);
        page.card(handed)->open();
        QCOMPARE(page.navigation.last(), u"detail:"_s + handed->id().toString(QUuid::WithoutBraces));
    }

    void bodyAndMetaByState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cardText");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("body");
        QTest::newRow("failed with card text") << u"failed"_s << u"Kept text"_s << u"boom"_s << u"Kept text"_s;
        QTest::newRow("failed") << u"failed"_s << QString() << u"boom"_s << u"处理失败：boom"_s;
        QTest::newRow("unknown status reads as imported") << u"???"_s << QString() << QString() << u"暂无摘要"_s;
    }
    void bodyAndMetaByState()
    {
        QFETCH(QString, status);
        QFETCH(QString, cardText);
        QFETCH(QString, error);
        QFETCH(QString, body);
        Page page;
        AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *project = page.withStatus(u"X"_s, status);
        if (!cardText.isEmpty())
            project->setCardSummary(cardText);
        if (!error.isEmpty())
            project->setErrorMessage(error);
        QCOMPARE(page.card(project)->bodyText(), body);
    }

    void metaLineOfImports()
    {
        Page page;
        MeetingProject *pdf = page.library.store->insert(std::make_unique<MeetingProject>(u"Slides"_s, SourceKind(SourceKind::pdf)));
        MeetingProject *recorded = page.library.recording(u"Talk"_s);
        auto pdfCard = page.card(pdf);
        QCOMPARE(pdfCard->metaLine(), dateTimeLine(pdf->createdAt(), page.library.clock->now(), Calendar::current())
                                          + u" · PDF"_s);
        QCOMPARE(page.card(recorded)->metaLine(),
                 dateTimeLine(recorded->createdAt(), page.library.clock->now(), Calendar::current()));
        pdf->setSourceKindRaw(u"nonsense"_s);
        QVERIFY(page.card(pdf)->metaLine().endsWith(SourceKind(SourceKind::text).title()));
    }

    void searchMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("case") << u"Algebra Alpha"_s << u"al"_s << QStringList{u"Al"_s, u"Al"_s};
        QTest::newRow("accents") << u"Résumé"_s << u"resume"_s << QStringList{u"Résumé"_s};
        QTest::newRow("decomposed accents") << u"Re\u0301sume\u0301 x"_s << u"résumé"_s << QStringList{u"Re\u0301sume\u0301"_s};
        QTest::newRow("spaces only") << u"Algebra"_s << u"   "_s << QStringList{};
        QTest::newRow("no overlap") << u"aaaa"_s << u"aa"_s << QStringList{u"aa"_s, u"aa"_s};
        QTest::newRow("trimmed query") << u"Abc abd"_s << u" ab "_s << QStringList{u"Ab"_s, u"ab"_s};
    }
    void searchMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, runs);
        QCOMPARE(tst_home_library_page_detail::marked(text, query), runs);
        // A card's text is drawn as written, markup and runs of spaces included, the marks on its own letters.
        const QString written = u"<b>"_s + text + u"</b>  &amp;"_s;
        CardText shown({19, FontWeight::semibold}, primaryTextColor(), 1);
        shown.resize(4000, 30);
        shown.setText(written, RecordingCard::highlighted(written, query));
        QCOMPARE(shown.shownText(), written);
        QStringList shownRuns;
        for (const HighlightRange &range : shown.shownMarks())
            shownRuns.append(written.mid(range.start, range.length));
        QCOMPARE(shownRuns, runs);
    }

    void cardTextCutAtTheTail()
    {
        // Four lines at most: the rest is cut with an ellipsis, and marks past the cut are dropped.
        const QString text = QStringList(40, u"entropy and heat"_s).join(u' ') + u" needle"_s;
        CardText body({RecordingCard::kBodySize, FontWeight::regular}, secondaryTextColor(), RecordingCard::kBodyLines,
                      RecordingCard::kBodyLineSpacing);
        body.resize(300, body.sizeHint().height());
        body.setText(text, RecordingCard::highlighted(text, u"needle"_s) + RecordingCard::highlighted(text, u"heat"_s));
        QVERIFY(body.shownText().endsWith(u"…"_s));
        QVERIFY(body.shownText().size() < text.size());
        QVERIFY(!body.shownMarks().isEmpty());
        for (const HighlightRange &range : body.shownMarks()) {
            QVERIFY(range.start + range.length < body.shownText().size());
            QCOMPARE(text.mid(range.start, range.length), u"heat"_s);
        }
    }

    void renameAndMove()
    {
        Page page;
        MeetingProject *project = page.library.recording(u"Old"_s);
        project->setIsAutoTitle(true);
        auto card = page.card(project);
        card->startRename();
        QCOMPARE(card->renameText(), u"Old"_s);
        card->setRenameText(u"   "_s);
        card->commitRename();
        QCOMPARE(project->title(), u"Old"_s);
        card->setRenameText(u"  New title  "_s);
        card->commitRename();
        QCOMPARE(project->title(), u"New title"_s);
        QVERIFY(!project->isAutoTitle());
        QVERIFY(project->searchText().contains(u"new title"_s, Qt::CaseInsensitive));

        CourseCategory *folder = page.folder(u"Maths"_s);
        project->setCategoryID(folder->id());
        project->setSuggestedCategoryID(QUuid::createUuid());
        const Date before = project->updatedAt();
        page.library.clock->advance(std::chrono::minutes(5));
        card->moveTo(folder->id());
        QVERIFY(!project->suggestedCategoryID());
        QCOMPARE(project->updatedAt(), before);
        card->moveTo(std::nullopt);
        QVERIFY(!project->categoryID());
        QVERIFY(project->updatedAt() > before);

        // No folders: "不分类" and the hint, no divider.
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto bare = page.card(project);
        QMenu *menu = bare->makeMenu(bare.get());
        QMenu *move = menu->actions().at(2)->menu();
        QStringList entries;
        for (QAction *action : move->actions())
            entries.append(action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(entries, (QStringList{u"不分类"_s, u"在左侧「分类」旁点 + 新建"_s}));
        folder->setName(u"Maths & Stats"_s);
        auto filed = page.card(project, {}, {folder});
        QMenu *full = filed->makeMenu(filed.get());
        QCOMPARE(full->actions().at(2)->menu()->actions().size(), 3);
        QCOMPARE(full->actions().at(2)->menu()->actions().last()->text(), u"Maths && Stats"_s); // shown as written
    }

    // A save that fails after a rename, a move or a dismissed suggestion is let go: the change stays in memory.
    void failedSaveKeepsTheChange()
    {
        Page page;
        const QUuid id = page.library.recording(u"Old"_s)->id();
        CourseCategory *folder = page.folder(u"Maths"_s);
        auto readOnly = std::move(*LibraryStore::open(page.library.store->filePath(), LibraryStore::Access::readOnly));
        MeetingProject *project = readOnly->project(id);
        QVERIFY(project);
        project->setSuggestedCategoryID(QUuid::createUuid());
        HomeEnvironment env = page.environment();
        env.context = readOnly.get();
        RecordingCard card(project, {}, {}, CourseSuggestionSlot::Counts{}, env);
        card.startRename();
        card.setRenameText(u"New"_s);
        card.commitRename();
        card.moveTo(folder->id());
        card.dismissSuggestion();
        QVERIFY(!readOnly->save());
        QCOMPARE(project->title(), u"New"_s);
        QCOMPARE(project->categoryID(), std::optional(folder->id()));
        QVERIFY(!project->suggestedCategoryID());
        QVERIFY(readOnly->hasChanges());
    }

    // Renaming from the title: a double-click opens the editor (which takes the focus a turn later) without
    // opening the card; Return and a loss of focus commit, Escape cancels.
    void renameFromTheTitle_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Return commits") << int(Qt::Key_Return) << u"New"_s;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << u"Old"_s;
        QTest::newRow("focus loss commits") << 0 << u"New"_s;
    }
    void renameFromTheTitle()
    {
        QFETCH(int, key);
        QFETCH(QString, title);
        Page page;
        MeetingProject *project = page.library.recording(u"Old"_s);
        auto card = page.card(project);
        card->resize(440, RecordingCard::preferredHeight());
        card->show();
        QVERIFY(QTest::qWaitForWindowActive(card.get()));
        // A double-click as the window system delivers it: a click, then the second press and its release.
        QTest::mouseClick(card->titleView(), Qt::LeftButton);
        QTest::mouseDClick(card->titleView(), Qt::LeftButton);
        QTest::mouseRelease(card->titleView(), Qt::LeftButton);
        QVERIFY(card->renaming());
        QTRY_VERIFY(card->renameField()->hasFocus());
        card->renameField()->selectAll();
        QTest::keyClicks(card->renameField(), u"New"_s);
        if (key)
            QTest::keyClick(card->renameField(), Qt::Key(key));
        else
            card->renameField()->clearFocus();
        QVERIFY(!card->renaming());
        QCOMPARE(project->title(), title);
        QCOMPARE(card->tapTick(), 0);
        QVERIFY(page.navigation.isEmpty());
        // A single click on the title opens the card once no second click has followed.
        QTest::mouseClick(card->titleView(), Qt::LeftButton);
        QTRY_COMPARE(page.navigation.size(), 1);
        QCOMPARE(card->tapTick(), 1);
    }

    void acceptAndDismissSuggestion()
    {
        Page page;
        MeetingProject *project = page.library.recording(u"Lecture"_s);
        CourseCategory *folder = page.folder(u"Physics"_s);
        project->setCategoryID(QUuid::createUuid()); // names no folder: the suggestion shows
        project->setSuggestedCategoryID(folder->id());
        auto card = page.card(project, {}, {folder});
        QVERIFY(qobject_cast<SuggestedCategoryChip *>(card->folderSlot()));
        card->acceptSuggestion(folder);
        QCOMPARE(project->categoryID(), std::optional(folder->id()));
        QCOMPARE(CourseAutoFile::suggestState(project->id()).filedInto, std::optional(folder->id()));

        MeetingProject *second = page.library.recording(u"Other"_s);
        second->setSuggestedCategoryID(QUuid::createUuid()); // names no folder: the course slot
        auto other = page.card(second, {}, {folder});
        QVERIFY(qobject_cast<CourseSuggestionSlot *>(other->folderSlot()));
        other->dismissSuggestion();
        QVERIFY(!second->suggestedCategoryID());
        QVERIFY(CourseAutoFile::suggestState(second->id()).dismissed);
    }

    void banner()
    {
        Page page;
        AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *project = page.withStatus(u"Cut"_s, u"interrupted"_s);
        project->setDurationSeconds(59);
        project->setTranscript({home_test::Library::line(1, 0, u"Today we look at how cells divide."_s),
                                home_test::Library::line(2, 4, u"First the chromosomes are copied."_s),
                                home_test::Library::line(3, 8, u"Then the cell splits in two."_s)});
        QVERIFY(InterruptedBanner::detailText(*project).startsWith(u"已保存 00:59 的录音和 3 段转录"_s));
        project->setDurationSeconds(7322);
        QVERIFY(InterruptedBanner::detailText(*project).contains(u"2:02:02"_s));

        InterruptedBanner banner(project, page.environment());
        QVERIFY(banner.endButton()->isEnabled());
        MeetingProject *other = page.withStatus(u"Running"_s, u"recording"_s);
        page.holdRecording(other, RecordingController::Phase::recording);
        QVERIFY(!banner.endButton()->isEnabled());
        QVERIFY(!banner.continueButton()->isEnabled());
        page.holdRecording(nullptr, RecordingController::Phase::idle);
        QVERIFY(banner.continueButton()->isEnabled());

        banner.endAndSummarize();
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QCOMPARE(project->statusMessage(), std::optional(u"正在生成 AI 总结…"_s));
        QCOMPARE(page.navigation.last(), u"detail:"_s + project->id().toString(QUuid::WithoutBraces));
    }

    // Another device records: a card of the recording it continues opens its viewer; the banner's "继续录音" marks
    // such a recording handed off, and asks before recording here while the other device records something else.
    void anotherDeviceRecords()
    {
        tst_home_library_page_detail::OtherDevice other;
        Page page;
        other.watchFrom(page);
        AppLanguage::applyLive(AppLanguage::zhHans);
        DialogCenter::shared().setAlertPresenter({});
        MeetingProject *handed = page.withStatus(u"Handed"_s, u"handedOff"_s);
        const LiveSession live = other.records(u"recording"_s, handed->id());
        page.card(handed)->open();
        QCOMPARE(LiveUI::shared().presented(), std::optional(live));
        QVERIFY(page.navigation.isEmpty());
        LiveUI::shared().setPresented(std::nullopt);

        // The other device continues this very recording: handed off, no question, nowhere to go.
        MeetingProject *cut = page.withStatus(u"Cut"_s, u"interrupted"_s);
        other.records(u"recording"_s, cut->id());
        InterruptedBanner(cut, page.environment()).continueRecording();
        QCOMPARE(cut->statusRaw(), u"handedOff"_s);
        QVERIFY(!DialogCenter::shared().current());
        QVERIFY(page.navigation.isEmpty());

        // It records something else: the question, and "取消" leaves everything as it was.
        MeetingProject *second = page.withStatus(u"Second"_s, u"interrupted"_s);
        const LiveSession elsewhere = other.records(u"recording"_s, QUuid::createUuid());
        InterruptedBanner banner(second, page.environment());
        banner.continueRecording();
        const std::optional<DialogModel> asked = DialogCenter::shared().current();
        QVERIFY(asked);
        QCOMPARE(asked->title, liveSessionTitle(elsewhere));
        QCOMPARE(asked->width, InterruptedBanner::kDialogWidth);
        QStringList actions;
        for (const DialogAction &action : asked->actions)
            actions.append(action.title);
        QCOMPARE(actions, (QStringList{u"取消"_s, u"仍在这台继续"_s}));
        DialogCenter::shared().choose(asked->id, asked->actions.first().id);
        QVERIFY(!DialogCenter::shared().current());
        QCOMPARE(second->statusRaw(), u"interrupted"_s);
        QVERIFY(page.navigation.isEmpty());
        QVERIFY(!page.recorder.project());
    }

    void gridStates()
    {
        Page page;
        HomeView::Sources sources;
        sources.environment = page.environment();
        EventsState events;
        sources.events = &events;
        QStringList runs;
        sources.scanLibrary = [&](const QList<MeetingProject *> &list, LibraryStore &) {
            runs.append(QString::number(list.size()));
        };
        std::optional<LibraryFilter> filterSet;
        sources.setLibraryFilter = [&](const LibraryFilter &filter) { filterSet = filter; };
        HomeView view(std::move(sources));
        QCOMPARE(view.content(), HomeView::Content::emptyLibrary);
        view.setSearchQuery(u"zzz"_s);
        QCOMPARE(view.content(), HomeView::Content::emptyLibrary);
        QVERIFY(view.chipLabels().isEmpty());
        QCOMPARE(view.messageTexts().first(), u"Nothing here yet"_s);
        view.setSearchQuery({});

        CourseCategory *folder = page.folder(u"Chem"_s);
        MeetingProject *recent = page.library.recording(u"Recent"_s);
        recent->setCreatedAt(page.library.clock->now().addingTimeInterval(-(6 * 86400 + 23 * 3600)));
        MeetingSummary withTodo = home_test::Library::summary(u"o"_s, {}, {u"Read ch. 3"_s});
        withTodo.actionItems.first().important = true;
        withTodo.actionItems.first().dueDate = u"2026-05-20"_s;
        MeetingProject *old = page.library.recording(u"Old"_s, withTodo);
        old->setCreatedAt(page.library.clock->now().addingTimeInterval(-8 * 86400));
        view.reload();
        QCOMPARE(view.content(), HomeView::Content::grid);
        QCOMPARE(HomeView::lastSevenDays(view.filteredList()), QList<MeetingProject *>{recent});
        QCOMPARE(view.withOpenTodos(view.filteredList()), QList<MeetingProject *>{old});
        for (const StudyEvent &event : events.studyEvents(view.filteredList()))
            events.setDone(event.id, true);
        QVERIFY(view.withOpenTodos(view.filteredList()).isEmpty());
        view.setGridFilter(2);
        QCOMPARE(view.chipLabels().size(), 3);
        QVERIFY(view.chipLabels().last().endsWith(u"(0)"_s));
        QCOMPARE(view.messageTexts(), QStringList{u"No recordings with to-dos"_s});
        view.setGridFilter(0);
        QCOMPARE(view.chipLabels().size(), 2);

        // An empty folder wins over a day or a search.
        view.setLibraryFilter(LibraryFilter::category(folder->id()));
        view.setSearchQuery(u"nothing"_s);
        QCOMPARE(view.content(), HomeView::Content::emptyFolder);
        QVERIFY(view.messageTexts().first().contains(u"Chem"_s));
        view.setSearchQuery({});
        view.setFilterDate(Calendar::current().startOfDay(page.library.clock->now()));
        QCOMPARE(view.content(), HomeView::Content::emptyFolder);
        view.setFilterDate(std::nullopt);
        view.setSearchQuery(u"nothing"_s);
        view.setLibraryFilter(LibraryFilter::all());
        QCOMPARE(view.content(), HomeView::Content::noResults);
        view.setSearchQuery({});

        // The folder the filter names goes away: the filter falls back to all.
        view.setLibraryFilter(LibraryFilter::category(folder->id()));
        page.library.store->remove(folder);
        (void)page.library.store->save();
        view.reload();
        QVERIFY(view.libraryFilter().isAll());
        QVERIFY(filterSet && filterSet->isAll());

        // One filing run per new key.
        QTRY_VERIFY(!runs.isEmpty());
        const qsizetype before = runs.size();
        page.library.recording(u"New"_s);
        view.reload();
        QCOMPARE(view.lastAutoFileKey(), u"3-3"_s);
        QTRY_COMPARE(runs.size(), before + 1);
        view.reload();
        QTest::qWait(10);
        QCOMPARE(runs.size(), before + 1);
        // A recording saved without anyone asking for a reload: the page follows the library, and files it too.
        page.library.recording(u"Later"_s);
        QTRY_COMPARE(view.lastAutoFileKey(), u"4-4"_s);
        QTRY_COMPARE(runs.size(), before + 2);
        QCOMPARE(runs.last(), u"4"_s);
    }

    void columnsAndBanners()
    {
        QCOMPARE(HomeView::nextTwoColumns(true, 900), true);
        bool two = true;
        QList<std::pair<qreal, bool>> steps{{900, true}, {600, false}, {635, false}, {660, true}, {625, true}};
        for (const auto &[width, expected] : steps) {
            two = HomeView::nextTwoColumns(two, width);
            QCOMPARE(two, expected);
        }

        Page page;
        MeetingProject *held = page.withStatus(u"Held"_s, u"interrupted"_s);
        MeetingProject *free = page.withStatus(u"Free"_s, u"interrupted"_s);
        page.recorder.setProject(held);
        HomeView view(page.sources());
        QCOMPARE(view.interruptedProjects(), QList<MeetingProject *>{free});
        QCOMPARE(view.banners().size(), 1);
        // A status changed between two keystrokes shows at the next one.
        free->setStatusRaw(u"completed"_s);
        view.setSearchQuery(u"F"_s);
        QVERIFY(view.banners().isEmpty());
        view.setSearchQuery({});

        // On the page, the same steps of the grid's own width: two cards side by side, or one above the other.
        view.show();
        for (const auto &[width, expected] : steps) {
            view.resize(int(width) + 2 * HomeView::kSideMargin, 1400);
            const auto sideBySide = [&view] {
                const QList<RecordingCard *> cards = view.builtCards();
                return cards.size() == 2 && cards[0]->y() == cards[1]->y();
            };
            QTRY_VERIFY2(view.twoColumns() == expected && sideBySide() == expected, qPrintable(QString::number(width)));
        }
        // A page first laid out at 630 points shows two.
        HomeView first(page.sources());
        first.resize(630 + 2 * HomeView::kSideMargin, 1400);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTRY_VERIFY(first.builtCards().size() == 2 && first.builtCards()[0]->y() == first.builtCards()[1]->y());
        QVERIFY(first.twoColumns());

        // Two columns fit the page's height; one column does not, and the scroll bar that comes narrows the grid:
        // the cards follow its width.
        view.resize(660 + 2 * HomeView::kSideMargin, 420);
        QTRY_VERIFY(view.twoColumns());
        QVERIFY(!view.scrollArea()->verticalScrollBar()->isVisible());
        view.resize(600 + 2 * HomeView::kSideMargin, 420);
        QTRY_VERIFY(view.scrollArea()->verticalScrollBar()->isVisible());
        QTRY_VERIFY(view.builtCards().first()->geometry().right() < view.builtCards().first()->parentWidget()->width());
    }

    // Cards on show glide to their new places when the search or the number of recordings changes; a folder
    // filter moves them at once.
    void cardMotion()
    {
        Page page;
        CourseCategory *folder = page.folder(u"Bio"_s);
        QList<MeetingProject *> made;
        for (const QString &title : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s}) {
            made.append(page.library.recording(title));
            made.last()->setCreatedAt(page.library.clock->now().addingTimeInterval(-60.0 * made.size()));
        }
        HomeView view(page.sources());
        view.resize(1000, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.builtCards().size(), 3);
        const auto at = [&view](MeetingProject *project) {
            for (RecordingCard *card : view.builtCards())
                if (card->project() == project)
                    return card->pos();
            return QPoint(-1, -1);
        };
        const QPoint first = at(made[0]), second = at(made[1]), third = at(made[2]);

        view.setSearchQuery(u"gamma"_s);
        QCOMPARE(at(made[2]), third);
        test::stepAnimations(&view, 2000);
        QCOMPARE(at(made[2]), first);
        view.setSearchQuery({});
        test::stepAnimations(&view, 2000);
        QCOMPARE(at(made[2]), third);

        // A newer recording: the others move along, eased.
        page.library.recording(u"Delta"_s)->setCreatedAt(page.library.clock->now());
        view.reload();
        QCOMPARE(at(made[0]), first);
        test::stepAnimations(&view, 2000);
        QCOMPARE(at(made[0]), second);

        made[2]->setCategoryID(folder->id());
        view.reload();
        view.setLibraryFilter(LibraryFilter::category(folder->id()));
        QCOMPARE(at(made[2]), first);
    }

    void pageMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // Under the search spring and the eased changes of the library, a card that leaves fades out where it stood, one
    // that comes fades in before it takes clicks, a content that replaces another cross-fades with it and a new
    // banner fades in; a quick-filter chip dips while pressed. With reduce motion every change shows at once.
    void pageMotion()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        Page page;
        MeetingProject *alpha = page.library.recording(u"Alpha"_s);
        MeetingProject *beta = page.library.recording(u"Beta"_s);
        beta->setCreatedAt(page.library.clock->now().addingTimeInterval(-60));
        HomeView view(page.sources());
        view.resize(1000, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.builtCards().size(), 2);
        test::stepAnimations(&view, 2000);
        const auto cardOf = [&view](MeetingProject *project) -> RecordingCard * {
            for (RecordingCard *card : view.builtCards())
                if (card->project() == project)
                    return card;
            return nullptr;
        };
        RecordingCard *alphaCard = cardOf(alpha);
        QVERIFY(alphaCard);
        const auto pictures = [&view] {
            QList<FadingPicture *> shown;
            for (FadingPicture *picture : view.findChildren<FadingPicture *>())
                if (picture->isVisible())
                    shown.append(picture);
            return shown;
        };
        const auto between = [](qreal value) { return value > 0.05 && value < 0.95; };
        // Steps a little way in and looks at every picture; then to the end, where none is left.
        const auto midway = [&](int milliseconds, const char *what) {
            if (reduceMotion) {
                QVERIFY2(pictures().isEmpty(), what);
                return;
            }
            test::stepAnimations(&view, milliseconds);
            QVERIFY2(!pictures().isEmpty(), what);
            for (FadingPicture *picture : pictures())
                QVERIFY2(between(picture->opacity()), qPrintable(QString::number(picture->opacity()) + u' ' + what));
        };
        const auto atEnd = [&] {
            test::stepAnimations(&view, 2000);
            QVERIFY(pictures().isEmpty());
        };

        // A search that leaves Alpha out: its card goes at once, its picture fades out where it stood.
        const QRect alphaPlace = alphaCard->geometry();
        view.setSearchQuery(u"beta"_s);
        QVERIFY(!alphaCard->isVisible());
        if (!reduceMotion)
            QCOMPARE(pictures().size(), 1);
        midway(80, "leaving card");
        if (!reduceMotion)
            QCOMPARE(pictures().first()->geometry(), alphaPlace);
        atEnd();

        // Back again: its picture fades in, the card itself shows once the picture is whole.
        view.setSearchQuery({});
        QCOMPARE(alphaCard->isVisible(), reduceMotion);
        QVERIFY(view.builtCards().contains(alphaCard));
        midway(80, "coming card");
        atEnd();
        QVERIFY(alphaCard->isVisible());
        QCOMPARE(alphaCard->geometry(), alphaPlace);

        // Nothing found: the grid's picture fades out as the message fades in; and back.
        view.setSearchQuery(u"zzz"_s);
        QCOMPARE(view.content(), HomeView::Content::noResults);
        midway(80, "grid to message");
        if (!reduceMotion) {
            QCOMPARE(pictures().size(), 2);
            test::saveWidgetPng(&view, u"home_page-grid_to_message-midway"_s);
        }
        atEnd();
        view.setSearchQuery({});
        QCOMPARE(view.content(), HomeView::Content::grid);
        // The grid comes in once the cards of its first screen are drawn, a few turns on; the message stays till then.
        if (!reduceMotion) {
            QVERIFY(pictures().isEmpty());
            QVERIFY(!view.messageTexts().isEmpty());
            QTRY_VERIFY(!pictures().isEmpty());
        }
        midway(80, "message to grid");
        atEnd();
        QVERIFY(alphaCard->isVisible());

        // A new interrupted recording: the number of recordings changes (eased) and its banner fades in.
        MeetingProject *cut = page.withStatus(u"Cut"_s, u"interrupted"_s);
        view.reload();
        QCOMPARE(view.banners().size(), 1);
        QCOMPARE(view.banners().first()->isVisible(), reduceMotion);
        midway(100, "new banner");
        atEnd();
        QVERIFY(view.banners().first()->isVisible());
        // Into the bin: the banner goes, its picture fading out in a place of its size that closes once it is gone.
        const QRect bannerPlace = view.banners().first()->geometry();
        QWidget *bannerBox = view.banners().first()->parentWidget();
        cut->setDeletedAt(page.library.clock->now());
        view.reload();
        QVERIFY(view.banners().isEmpty());
        midway(100, "leaving banner");
        if (!reduceMotion)
            QVERIFY(std::ranges::any_of(pictures(), [&](FadingPicture *p) { return p->geometry() == bannerPlace; }));
        atEnd();
        QTRY_COMPARE(bannerBox->height(), 0);
        QVERIFY(alphaCard->isVisible());

        // A quick-filter chip dips while held and springs back on release; not with reduce motion.
        QAbstractButton *chip = nullptr;
        for (QAbstractButton *button : view.findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text() == view.chipLabels().first())
                chip = button;
        QVERIFY(chip);
        QTest::mousePress(chip, Qt::LeftButton);
        test::stepAnimations(&view, 60);
        QCOMPARE(ShapeEffect::of(chip)->scale() < 0.99, !reduceMotion);
        QTest::mouseRelease(chip, Qt::LeftButton);
        test::stepAnimations(&view, 2000);
        QCOMPARE(ShapeEffect::of(chip)->scale(), 1.0);
    }

    void lazyCards()
    {
        Page page;
        for (int i = 0; i < 300; ++i)
            page.library.recording(u"R"_s + QString::number(i))->setCreatedAt(page.library.clock->now().addingTimeInterval(-i * 3600));
        HomeView view(page.sources());
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const qsizetype built = view.builtCards().size();
        QVERIFY(built > 0);
        QVERIFY(built < 60);
        QVERIFY(!view.dayHeaders().isEmpty());
        // A redraw of the library places the same cards again, so a rename in progress survives it.
        RecordingCard *first = view.builtCards().first();
        first->startRename();
        view.reload();
        QVERIFY(view.builtCards().contains(first));
        QVERIFY(first->renaming());
        first->cancelRename();
        // A keystroke of search lays the same cards out again, marked.
        view.setSearchQuery(u"R1"_s);
        QVERIFY(!view.builtCards().isEmpty());
        QVERIFY(view.builtCards().size() < 60);
        view.scrollArea()->verticalScrollBar()->setValue(view.scrollArea()->verticalScrollBar()->maximum());
        QVERIFY(view.builtCards().size() > built);
        // Only matches keep a card on show, and the chip counts them: R1, R10…R19, R100…R199.
        QVERIFY2(view.chipLabels().first().endsWith(u"(111)"_s), qPrintable(view.chipLabels().first()));
        for (RecordingCard *card : view.builtCards())
            QVERIFY(card->project()->displayTitle().contains(u"R1"_s));
        view.setSearchQuery(u"R2"_s);
        QVERIFY(view.chipLabels().first().endsWith(u"(111)"_s));
        for (RecordingCard *card : view.builtCards())
            QVERIFY(card->project()->displayTitle().contains(u"R2"_s));
        view.setSearchQuery({});
        QVERIFY(view.chipLabels().first().endsWith(u"(300)"_s));
        QVERIFY(view.builtCards().contains(first));
        // A keystroke that keeps the same recordings still shows a date changed in between: a day of its own.
        const qsizetype days = view.dayHeaders().size();
        first->project()->setCreatedAt(page.library.clock->now().addingTimeInterval(-40 * 86400));
        view.setSearchQuery(u" "_s);
        QCOMPARE(view.dayHeaders().size(), days + 1);
    }

    // The cards reserve room for their lines by a sample of both scripts, whose Chinese glyph brings the fallback
    // font's shaping: each of their texts asks in turn, and the sample is laid out once for each font, not again at
    // every card or every change of font.
    void cardsLayTheirSampleOutOncePerFont()
    {
        Page page;
        for (int i = 0; i < 40; ++i)
            page.library.recording(u"R"_s + QString::number(i))->setCreatedAt(page.library.clock->now().addingTimeInterval(-i * 3600));
        const int before = CardText::sampleLayouts();
        HomeView view(page.sources());
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollArea()->verticalScrollBar()->setValue(view.scrollArea()->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const qsizetype cards = view.builtCards().size();
        QVERIFY2(cards >= 8, qPrintable(QString::number(cards)));
        // The title's, the line's and the text's.
        QVERIFY2(CardText::sampleLayouts() - before <= 3, qPrintable(QString::number(CardText::sampleLayouts() - before)));
    }

    // A height measured ahead on a start-up worker is the one a layout here gives, and the cards' asking for it
    // then lays nothing out again.
    void aHeightMeasuredAheadIsTheOneAskedFor()
    {
        // A size no card asks for, so that nothing before has measured it.
        const QFont font = appFont(23.5, FontWeight::bold);
        const int before = CardText::sampleLayouts();
        CardText::measureAhead(font, 3, 2);
        awaitStartUpWork();
        QCOMPARE(CardText::sampleLayouts() - before, 1);
        const int height = CardText::reservedHeight(font, 3, 2);
        QCOMPARE(CardText::sampleLayouts() - before, 1);
        QTextLayout sample(u"国Ag"_s, font);
        sample.beginLayout();
        QTextLine line = sample.createLine();
        line.setLineWidth(1e6);
        sample.endLayout();
        QCOMPARE(height, int(std::ceil(3 * line.height() + 2 * 2)));
        QCOMPARE(CardText::reservedHeight(font, 3, 2), height);
        QCOMPARE(CardText::sampleLayouts() - before, 1);
    }

    // A first sync fills an empty library shown on screen with thousands of recordings at once: the cards fade in
    // through a picture of what can be seen, not of the whole page (some hundred thousand pixels tall, gigabytes of
    // picture), also once the page has taken its new height; and after the fade every day and card is there.
    void firstSyncFadesInWhatIsSeen()
    {
        if (ReduceMotion::shared().isOn())
            QSKIP("nothing fades with reduce motion on");
        Page page;
        HomeView view(page.sources());
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.content(), HomeView::Content::emptyLibrary);
        const int count = 4000;
        const Date now = page.library.clock->now();
        {
            LibraryStore::HeldWrites held(*page.library.store);
            for (int i = 0; i < count; ++i) {
                MeetingProject *project = page.library.store->insert(
                    std::make_unique<MeetingProject>(u"R"_s + QString::number(i), SourceKind(SourceKind::recording)));
                project->setStatusRaw(u"completed"_s);
                project->setCreatedAt(now.addingTimeInterval(-900.0 * i));
            }
        }
        QVERIFY(page.library.store->save());
        QTRY_COMPARE(view.projects().size(), count);
        QCOMPARE(view.content(), HomeView::Content::grid);
        const auto seenPictures = [&view] {
            QList<FadingPicture *> shown;
            for (FadingPicture *picture : view.findChildren<FadingPicture *>())
                if (picture->isVisible())
                    shown.append(picture);
            return shown;
        };
        // The grid comes in once the cards of its first screen are drawn; the page's new height follows from the
        // layout's next turn.
        QTRY_VERIFY(!seenPictures().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(view.scrollArea()->widget()->height() > 100 * view.scrollArea()->viewport()->height());
        // A few steps of the fade.
        for (int step = 0; step < 3; ++step) {
            test::stepAnimations(&view, 20);
            QVERIFY(!seenPictures().isEmpty());
            const int seen = view.scrollArea()->viewport()->height();
            for (FadingPicture *picture : seenPictures()) {
                QVERIFY2(picture->picture().height() <= std::ceil(seen * view.devicePixelRatioF()),
                         qPrintable(QString::number(picture->picture().height())));
                QVERIFY(picture->height() <= seen);
            }
        }
        test::stepAnimations(&view, 2000);
        QVERIFY(seenPictures().isEmpty());
        QVERIFY(view.chipLabels().first().endsWith(u"(4000)"_s));
        QSet<QDate> days;
        for (MeetingProject *project : view.projects())
            days.insert(project->createdAt().toDateTime().toLocalTime().date());
        QCOMPARE(view.dayHeaders().size(), days.size());
        QVERIFY(!view.builtCards().isEmpty() && view.builtCards().size() < 60);
    }

    // A library of thousands: the page holds cards only for what can show, scrolling to the end shows the oldest
    // recording under the last day, and the folder suggestions are counted from those stored, as they change.
    void largeLibrary()
    {
        Page page;
        const int count = 5000;
        const Date now = page.library.clock->now();
        QList<MeetingProject *> made;
        for (int i = 0; i < count; ++i) {
            MeetingProject *project = page.library.store->insert(
                std::make_unique<MeetingProject>(u"R"_s + QString::number(i), SourceKind(SourceKind::recording)));
            project->setStatusRaw(u"completed"_s);
            project->setCreatedAt(now.addingTimeInterval(-600.0 * i));
            made.append(project);
        }
        QVERIFY(page.library.store->save());
        for (int i : {10, 20, 30, 40})
            CourseAutoFile::setSuggestedCourse(u"Physics"_s, made[i]->id());
        CourseAutoFile::SuggestState dismissed;
        dismissed.dismissed = true;
        CourseAutoFile::setSuggestState(dismissed, made[30]->id());
        made[40]->setCategoryID(page.folder(u"Filed"_s)->id());

        HomeView view(page.sources());
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.projects().size(), count);
        QVERIFY(view.chipLabels().first().endsWith(u"(5000)"_s));
        QSet<QDate> days;
        for (MeetingProject *project : std::as_const(made))
            days.insert(project->createdAt().toDateTime().toLocalTime().date());
        QCOMPARE(view.dayHeaders().size(), days.size());
        const qsizetype atTop = view.findChildren<RecordingCard *>().size();
        QVERIFY2(atTop > 0 && atTop < 60, qPrintable(QString::number(atTop)));

        QScrollBar *bar = view.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QWidget *viewport = view.scrollArea()->viewport();
        const auto lastOnShow = [&] {
            for (RecordingCard *card : view.builtCards()) {
                const QRect seen(card->mapTo(viewport, QPoint(0, 0)), card->size());
                if (card->project() == made.last() && viewport->rect().contains(seen))
                    return true;
            }
            return false;
        };
        QVERIFY(lastOnShow());
        QVERIFY2(view.findChildren<RecordingCard *>().size() < 2 * atTop + 20,
                 qPrintable(QString::number(view.findChildren<RecordingCard *>().size())));

        // Two waiting (one was dismissed, one is filed); one more written, then one taken back.
        using Counts = CourseSuggestionSlot::Counts;
        QCOMPARE(view.suggestionCounts(), (Counts{{u"Physics"_s, 2}}));
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, made[4999]->id());
        CourseAutoFile::setSuggestedCourse(u"Chemistry"_s, made[50]->id());
        QCOMPARE(view.suggestionCounts(), (Counts{{u"Physics"_s, 3}, {u"Chemistry"_s, 1}}));
        CourseAutoFile::setSuggestedCourse(std::nullopt, made[10]->id());
        CourseAutoFile::setSuggestedCourse(QString(), made[50]->id());
        QCOMPARE(view.suggestionCounts(), (Counts{{u"Physics"_s, 2}}));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        Page page;
        const kit_test::RowLook look;
        const QString suffix = u"-"_s + look.suffix();
        MeetingProject *done = page.library.recording(
            u"Linear Algebra: eigenvalues"_s,
            home_test::Library::summary(u"Eigenvalues describe how a matrix stretches space; the lecture works "
                                        u"through diagonalisation and its uses in differential equations, with three "
                                        u"worked examples, and ends on the spectral theorem for symmetric matrices "
                                        u"and what it says about quadratic forms."_s),
            {}, 3725);
        done->setNotesDocument(SummaryDocument::canonical(
            SummaryDocument::paragraphBlocks(u"Ask about the exam"_s, DocBlock::Kind::text)));
        done->setTermsCount(6);
        done->setAskedCount(2);
        MeetingProject *failed = page.withStatus(u"Broken upload"_s, u"failed"_s);
        failed->setErrorMessage(u"The file could not be read"_s);
        MeetingProject *cut = page.withStatus(u"Chemistry lab"_s, u"interrupted"_s);
        cut->setDurationSeconds(1503);
        MeetingProject *live = page.withStatus(u"Seminar"_s, u"recording"_s);

        auto completed = page.card(done, u"alg"_s);
        completed->resize(440, RecordingCard::preferredHeight());
        completed->setHovering(true);
        test::stepAnimations(completed.get(), 2000);
        QVERIFY(completed->extrasView());
        test::saveWidgetPng(completed.get(), u"home-card-completed"_s + suffix);
        auto broken = page.card(failed);
        broken->resize(440, RecordingCard::preferredHeight());
        test::saveWidgetPng(broken.get(), u"home-card-failed"_s + suffix);
        page.holdRecording(live, RecordingController::Phase::recording);
        page.recorder.setSegments({home_test::Library::line(1, 0, u"so the next topic is entropy"_s)});
        page.recorder.setElapsed(312);
        auto running = page.card(live);
        running->resize(440, RecordingCard::preferredHeight());
        test::saveWidgetPng(running.get(), u"home-card-live"_s + suffix);
        page.holdRecording(nullptr, RecordingController::Phase::idle);
        InterruptedBanner banner(cut, page.environment());
        banner.resize(760, banner.sizeHint().height());
        test::saveWidgetPng(&banner, u"home-banner"_s + suffix);

        HomeView view(page.sources());
        for (const int width : {1000, 560}) {
            view.resize(width, 900);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTRY_COMPARE(view.twoColumns(), width > 640);
            QTest::qWait(20); // the new layout settles
            test::saveWidgetPng(&view, u"home-page-"_s + QString::number(width) + suffix);
        }
    }
};

PELKO_TEST(HomeLibraryPageTest)
#include "tst_home_library_page.moc"
