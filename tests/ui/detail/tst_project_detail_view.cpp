// The recording's page over a real library: the prepared cache, the appearance wiring, find in page, jumps,
// renaming, the summary tab's forms, saving and restoring the document, and pictures of the page.
#include "detail_fixture.h"

#include "core/app_language.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "support/test_registry.h"
#include "ui/transcript/transcript_view.h"
#include "support/animation_stepper.h"
#include "support/widget_snapshot.h"
#include "ui/chat/transcript_jump_bus.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/detail_tab_body.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/editable_title.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_scroll_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/detail/title_layer_model.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/first_visit_tip.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;
using detail_test::Fixture;
using Tab = ProjectDetailView::Tab;

// Most tests set up the Fixture first, with its content, query and player, then make the page and
// show it, because showing is what loads the data, runs the search and wires the player. Delays
// run on the fixture's clock, which tests move by hand, and animations are stepped explicitly.
// Data changed behind the page's back needs the matching notice, such as playerChanged or
// pageQueryChanged.
class ProjectDetailViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    // The language is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    void cleanup() { AppLanguage::resetForTesting(); }

    void constructionUsesTheCacheAndFirstAppearanceReloads()
    {
        Fixture f(Fixture::Content::summary);
        auto first = f.page();
        // The stored summary changes after the first page was made. The second page still shows
        // the old overview, which proves that it was built from the prepared cache and not from
        // the project.
        f.project->setSummaryData(QByteArray(R"({"overview":"Changed"})"));
        auto second = f.page();
        QCOMPARE(second->summary()->overview, u"A lecture on thermodynamics."_s);
        QCOMPARE(first->summary()->overview, u"A lecture on thermodynamics."_s);
        // The first appearance replaces the cached content with a fresh read, so stale text lasts
        // no longer than the time before the page shows. Hiding then drops the cache.
        second->show();
        QCOMPARE(second->summary()->overview, u"Changed"_s);
        QVERIFY(!second->holdsInitial());
        second->hide();
        QVERIFY(!ProjectDetailView::preparedCache());
    }

    void disappearingLeavesAnotherRecordingsCache()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        // The cache has a single slot shared by all pages. A random id makes it look as if another
        // recording had been prepared while this page was open, and hiding the page must leave
        // that entry in place.
        ProjectDetailView::preparedCache() = ProjectDetailView::Prepared{};
        ProjectDetailView::preparedCache()->id = QUuid::createUuid();
        page->hide();
        QVERIFY(ProjectDetailView::preparedCache());
    }

    void appearanceWiresThePage()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        QCOMPARE(f.player.calls, QStringList{u"load"_s});
        // Opening a recording also takes away its "summary" notification, named by the kind and
        // the recording's id.
        QCOMPARE(f.removedNotifications, QStringList{u"summary|"_s + uuidText(f.project->id())});
        QCOMPARE(ProjectDetailView::visibleDetailProjectID(), f.project->id());
        // A recording starts while the page is open, then stops.
        f.player.calls.clear();
        // The earlier calls were cleared, so the list below holds just what the start and the stop
        // caused. The order matters: the player lets go before it loads while recording is active,
        // and loads normally once recording ends.
        page->recordingActiveChanged(true);
        page->recordingActiveChanged(false);
        QCOMPARE(f.player.calls, (QStringList{u"unload"_s, u"load-active"_s, u"load"_s}));
        page->hide();
        QVERIFY(!ProjectDetailView::visibleDetailProjectID());
        QCOMPARE(f.player.calls.last(), u"unload"_s);
    }

    void blankQueryIsNoSearch()
    {
        Fixture f;
        // Three blanks count as no query at all: no matches, no search bar and no number on any
        // tab.
        f.query = u"   "_s;
        auto page = f.page();
        page->show();
        QVERIFY(!page->isSearching());
        QVERIFY(page->matches().isEmpty());
        QVERIFY(page->tabBar()->searchBar()->isHidden());
        for (Tab tab : ProjectDetailView::kAllTabs)
            QCOMPARE(page->tabBar()->button(int(tab))->matchCount(), 0);
    }

    void stepsWrapAroundAndReviewHasNoBadge()
    {
        Fixture f(Fixture::Content::transcript);
        f.query = u"ENTROPY"_s;
        auto page = f.page();
        page->show();
        QCOMPARE(page->matches().size(), 3);
        QCOMPARE(page->tab(), Tab::transcript);
        QCOMPARE(page->scrollTarget(), std::optional<qint64>(0));
        // Stepping back from index 0 wraps to 2, the last of three matches, and stepping forward
        // from 2 wraps to 0.
        page->advanceMatch(-1);
        QCOMPARE(page->matchIndex(), 2);
        QCOMPARE(page->scrollTarget(), std::optional<qint64>(2));
        page->pageSearchAdvanced();
        QCOMPARE(page->matchIndex(), 0);
        QCOMPARE(page->matchCount(Tab::transcript), 3);
        QCOMPARE(page->matchCount(Tab::review), 0);
        // The index counts from 0 and the label from 1, so index 0 of three matches reads 1/3.
        QCOMPARE(page->tabBar()->searchBar()->countText(), u"1/3"_s);
        // The test itself tells the page that the query changed after the search was closed; the
        // matches are gone after that call.
        page->closeSearch();
        page->pageQueryChanged();
        QVERIFY(page->matches().isEmpty());
    }

    // The Review tab holds the pane the app hands in, made for this recording.
    void reviewTabHoldsTheHandedInPane()
    {
        Fixture f;
        ProjectDetailView::Services services = f.services();
        QList<QUuid> madeFor;
        // The callback notes which recording it was asked for. The list stays empty after the page
        // shows and gets one entry when the Review tab opens, so the pane is made on demand.
        services.makeReviewPane = [&madeFor](MeetingProject &project) -> QWidget * {
            madeFor.append(project.id());
            auto *pane = new QLabel(u"pane"_s);
            pane->setObjectName(u"ReviewPaneStandIn"_s);
            return pane;
        };
        // The page is built directly because the services were changed first; they are moved in,
        // so the local copy is not used again.
        ProjectDetailView page(*f.project, std::move(services), 52);
        page.resize(900, 640);
        page.show();
        QVERIFY(madeFor.isEmpty());
        page.setTab(Tab::review);
        QCOMPARE(madeFor, QList<QUuid>{f.project->id()});
        QVERIFY(page.findChild<QLabel *>(u"ReviewPaneStandIn"_s));
    }

    void anEditThatRemovesMatchesClampsWithoutScrolling()
    {
        Fixture f;
        f.query = u"order"_s;
        auto page = f.page();
        page->show();
        QVERIFY(page->showsSummaryEditor());
        const qsizetype before = page->matches().size();
        QVERIFY(before >= 2);
        // Stepping back from the first match lands on the last one, the index most certain to fall
        // out of range once matches disappear.
        page->advanceMatch(-1);
        const int token = page->scrollToken();
        SummaryDocument edited = *page->doc();
        // Every block loses its text but the blocks themselves stay, so the matches inside the
        // summary go while matches in other tabs can remain.
        for (DocBlock &block : edited.blocks)
            block.runs = {DocRun{u"nothing here"_s}};
        page->saveSummaryDocument(edited);
        // The index falls back to the last remaining match, or to 0 when none is left: with three
        // matches left it would be 2.
        QCOMPARE(page->matchIndex(), int(page->matches().size()) - 1 < 0 ? 0 : int(page->matches().size()) - 1);
        // The token stands for a request to scroll. It must not change here, or the page would
        // jump away while someone is typing.
        QCOMPARE(page->scrollToken(), token);
        QVERIFY(page->matches().size() < before);
    }

    void tickingAToDoMarksItsEvent()
    {
        // Fresh settings and a loaded account keep the marks of this test apart from other tests;
        // both are put back further down.
        Settings::setStandard(std::make_shared<Settings>());
        EventsState::shared().load(u"U1"_s);
        Fixture f(Fixture::Content::summary);
        MeetingSummary summary = *f.project->summary();
        summary.actionItems = {ActionItem{.task = u"Read chapter 4"_s, .important = true, .dueDate = u"2025-03-14"_s}};
        f.project->setSummary(summary);
        auto page = f.page();
        page->show();
        SummaryDocument edited = *page->doc();
        // The document was built from the summary, so the action item appears as a to-do block.
        // Finding it by kind avoids relying on its position.
        const auto todo = std::find_if(edited.blocks.begin(), edited.blocks.end(),
                                       [](const DocBlock &block) { return block.kind == DocBlockKind::todo; });
        QVERIFY(todo != edited.blocks.end());
        todo->checked = true;
        page->saveSummaryDocument(edited);
        // The event's key is made from the recording's id and the task text, so the text here must
        // equal the one in the action item.
        const QString key = aiEventKey(f.project->id(), u"Read chapter 4"_s);
        // The result is read first and checked last. A failing QVERIFY returns at once, and the
        // shared events and settings would then stay changed for later tests.
        const bool marked = EventsState::shared().done().contains(key);
        EventsState::shared().load(std::nullopt);
        Settings::setStandard(nullptr);
        QVERIFY(marked);
    }

    void jumpTargets_data()
    {
        QTest::addColumn<QList<double>>("starts");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("expected");
        // The target is the last line that starts no later than half a second after the requested
        // time: 10.2 + 0.5 = 10.7 reaches the line at 10.5, index 2, while 7.0 + 0.5 = 7.5 stays
        // with the line at 5. A time before the first line gives the first line, and an empty
        // transcript gives no index.
        QTest::newRow("half a second of tolerance") << QList<double>{0, 5, 10.5} << 10.2 << 2;
        QTest::newRow("before the first line") << QList<double>{5, 8} << 3.0 << 0;
        QTest::newRow("between lines") << QList<double>{0, 5, 10.5} << 7.0 << 1;
        QTest::newRow("no lines") << QList<double>{} << 3.0 << -1;
    }

    void jumpTargets()
    {
        QFETCH(QList<double>, starts);
        QFETCH(double, seconds);
        QFETCH(int, expected);
        QList<TranscriptSegment> segments;
        for (double start : starts)
            segments.append(TranscriptSegment{segments.size(), start, std::nullopt, std::nullopt, u"x"_s});
        const std::optional<qsizetype> index = ProjectDetailView::jumpTargetIndex(segments, seconds);
        // No index is written as -1 so that the table can hold it as a plain int.
        QCOMPARE(index ? int(*index) : -1, expected);
    }

    void jumpsConsumeOnlyTheirRecording()
    {
        Fixture f(Fixture::Content::transcript);
        auto page = f.page();
        page->show();
        // A request for another recording is refused and changes nothing, not even the tab; the
        // return value tells the sender whether the request was used.
        QVERIFY(!page->handleTranscriptJump(QUuid::createUuid(), 10.2));
        QCOMPARE(page->tab(), Tab::summary);
        QVERIFY(page->handleTranscriptJump(f.project->id(), 10.2));
        QCOMPARE(page->tab(), Tab::transcript);
        QCOMPARE(page->scrollTarget(), std::optional<qint64>(2));
        // The tab is the transcript view: it runs the jump once laid out, then the page can ask for it again.
        QCoreApplication::processEvents();
        TranscriptView *transcript = page->body()->transcript();
        QVERIFY(transcript);
        QCOMPARE(transcript->segments(), page->segments());
        // The transcript needs this short delay after layout before it scrolls and marks the line.
        // The page then clears its own target, which is why the same jump can be asked for again
        // below.
        f.clock->advance(Milliseconds(150));
        QCOMPARE(transcript->marks().highlighted(), std::optional<qint64>(2));
        QCOMPARE(page->scrollTarget(), std::nullopt);
        QVERIFY(page->handleTranscriptJump(f.project->id(), 10.2));
        QCOMPARE(transcript->scrollTarget(), std::optional<qint64>(2));

        // Through the shared bus: another recording's request stays, this one's is taken.
        TranscriptJumpBus &bus = TranscriptJumpBus::shared();
        // The bus answers within the call: a request that the open page takes is no longer pending
        // when request() returns, while one for an unknown recording stays for whoever opens it.
        bus.request(QUuid::createUuid(), 0);
        QVERIFY(bus.pending());
        bus.request(f.project->id(), 0);
        QVERIFY(!bus.pending());
        QCOMPARE(page->scrollTarget(), std::optional<qint64>(0));
    }

    void activeBlocks_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("block");
        // A block anchor is "d-" followed by a whole number, so "d-12" gives block 12. Missing
        // digits, fractions, letters and the anchors of other tabs give no block, written here as
        // -1.
        QTest::newRow("d-12") << u"d-12"_s << 12;
        QTest::newRow("d- alone") << u"d-"_s << -1;
        QTest::newRow("not an integer") << u"d-1.5"_s << -1;
        QTest::newRow("letters") << u"d-x"_s << -1;
        QTest::newRow("summary anchor") << u"s-sec1"_s << -1;
    }

    void activeBlocks()
    {
        QFETCH(QString, anchor);
        QFETCH(int, block);
        const std::optional<qint64> active = ProjectDetailView::activeBlock(anchor);
        QCOMPARE(active ? int(*active) : -1, block);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("saved");
        // An empty second column means that nothing is saved. In the first row the outer blanks go
        // and the inner line break becomes a space, which leaves "New title"; a blank or unchanged
        // draft is dropped.
        QTest::newRow("trimmed, break made a space") << u"  New\ntitle \n"_s << u"New title"_s;
        QTest::newRow("spaces only") << u"   "_s << QString();
        QTest::newRow("unchanged") << u"Thermodynamics"_s << QString();
    }

    void titles()
    {
        QFETCH(QString, draft);
        QFETCH(QString, saved);
        Fixture f;
        auto page = f.page();
        page->show();
        const Date before = f.project->updatedAt();
        // Time moves on before the edit, so a needless save would show up as a later updatedAt.
        f.clock->advance(Milliseconds(5000));
        EditableTitle *title = page->titleBlock()->title();
        title->beginEditing();
        QVERIFY(title->isEditing());
        title->setDraft(draft);
        title->commit();
        QVERIFY(!title->isEditing());
        if (saved.isEmpty()) {
            QCOMPARE(f.project->title(), u"Thermodynamics"_s);
            QVERIFY(!page->toast());
            QCOMPARE(f.project->updatedAt(), before);
            return;
        }
        QCOMPARE(f.project->title(), saved);
        // A title typed by hand ends the automatic one.
        QVERIFY(!f.project->isAutoTitle());
        QCOMPARE(page->toast(), std::optional<QString>(u"已重命名"_s));
        QCOMPARE(title->title(), saved);
        // The toast started with the commit and lasts 1500 milliseconds, so it is gone after
        // exactly that step.
        f.clock->advance(Milliseconds(1500));
        QVERIFY(!page->toast());
    }

    void returnSavesAndEscapeRestores()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        EditableTitle *title = page->titleBlock()->title();
        // The keys go to the inner text field, because that is where Return and Escape arrive in
        // real use. Neither key may be taken as text: Return saves the draft and Escape puts the
        // old title back into it.
        auto *field = title->findChild<QPlainTextEdit *>();
        QVERIFY(field);
        title->beginEditing();
        title->setDraft(u"Draft"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!title->isEditing());
        QCOMPARE(title->draft(), u"Thermodynamics"_s);
        QCOMPARE(f.project->title(), u"Thermodynamics"_s);
        title->beginEditing();
        title->setDraft(u"Entropy"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.project->title(), u"Entropy"_s);
    }

    void transcriptBarPiecesFollowTabAndPlayer()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        DetailTabBar *bar = page->tabBar();
        // The ask tip sits on the transcript tab alone and is armed only while that tab shows.
        QVERIFY(!FirstVisitTipModifier::of(bar->button(int(Tab::summary))));
        FirstVisitTipModifier *tip = FirstVisitTipModifier::of(bar->button(int(Tab::transcript)));
        QCOMPARE(tip->id(), FirstVisitTipID::selectAsk);
        QVERIFY(!tip->isActive());
        // Nothing is made for a page whose transcript is never opened.
        QVERIFY(!bar->playControl());
        QVERIFY(!bar->transcriptTools());
        // The pieces are made on the first visit to the transcript tab. Leaving the tab hides them
        // without removing them, so later checks ask for visibility instead of existence.
        page->setTab(Tab::transcript);
        QVERIFY(!bar->playControl()); // the player does not hold this recording
        QVERIFY(bar->transcriptTools()->isVisibleTo(bar));
        QVERIFY(tip->isActive());
        f.player.holds = true;
        page->playerChanged();
        QVERIFY(bar->playControl()->isVisibleTo(bar));
        page->setTab(Tab::summary);
        QVERIFY(!bar->playControl()->isVisibleTo(bar));
        QVERIFY(!bar->transcriptTools()->isVisibleTo(bar));
        page->setTab(Tab::transcript);
        f.player.holds = false;
        // Losing the recording hides the play control alone; the transcript tools depend on the
        // tab and stay.
        page->playerChanged();
        QVERIFY(!bar->playControl()->isVisibleTo(bar));
        QVERIFY(bar->transcriptTools()->isVisibleTo(bar));
    }

    void transcriptToolsCompactWhenNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("full");
        QTest::newRow("wide") << 1100 << true;
        QTest::newRow("narrow") << 560 << false;
    }

    void transcriptToolsCompactWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, full);
        Fixture f;
        // The player holds the recording, so the play control takes up room in the bar as well.
        f.player.holds = true;
        auto page = f.page();
        page->resize(width, 640);
        page->show();
        page->setTab(Tab::transcript);
        QCoreApplication::processEvents();
        QWidget *tools = page->tabBar()->transcriptTools();
        // Exactly one of the two versions shows at each width. isVisibleTo asks about the version
        // itself, relative to its parent, and not about the window around it.
        QCOMPARE(tools->findChild<QWidget *>(u"FullTools"_s)->isVisibleTo(tools), full);
        QCOMPARE(tools->findChild<QWidget *>(u"CompactTools"_s)->isVisibleTo(tools), !full);
    }

    void indicatorStartsBelowTheBar()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        page->setTab(Tab::summary);
        QCoreApplication::processEvents();
        // The summary editor's own scroll bar keeps clear of the bar as well.
        EditorScrollView *editor = page->body()->editor()->scrollView();
        QVERIFY(editor->verticalScrollBar()->isVisible());
        // The bar lies over the top of the scrolling content, so a scroll bar starting at 0 would
        // have its upper end covered. Positions are mapped to the editor because the scroll bar
        // may sit inside another widget.
        QCOMPARE(editor->verticalScrollBar()->mapTo(editor, QPoint(0, 0)).y(), int(page->layer().barHeight()));
        // QRect::bottom() is the last row inside the rectangle, so a scroll bar that reaches the
        // lower edge ends at the parent's height minus 1.
        QCOMPARE(editor->verticalScrollBar()->geometry().bottom(),
                 editor->verticalScrollBar()->parentWidget()->height() - 1);

        page->setTab(Tab::glossary);
        QCoreApplication::processEvents();
        DetailScrollColumn *column = page->body()->column();
        QCOMPARE(column->indicatorTopMargin(), int(page->layer().barHeight()));
        QCOMPARE(column->indicator()->y(), int(page->layer().barHeight()));
        // It drives the same scroll position as the area.
        column->indicator()->setValue(column->indicator()->maximum());
        QCOMPARE(column->verticalScrollBar()->value(), column->indicator()->maximum());
    }

    void titleComesBackAlongTheSpring()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        // Reporting a scroll of 80 points collapses the title by that much; the switch to another
        // tab then calls for the full title again.
        page->layer().report(80);
        const qreal top = page->titleBlock()->y();
        page->setTab(Tab::transcript);
        // The model is back at once; the drawn title follows on the spring.
        QCOMPARE(page->layer().collapse(), 0);
        QCOMPARE(page->layer().shownCollapse(), 80);
        // Sixty milliseconds catch the spring on its way, strictly between 80 and 0. A title that
        // jumped to either end would fail here.
        test::stepAnimations(page.get(), 60);
        const qreal midway = page->layer().shownCollapse();
        QVERIFY(midway > 0 && midway < 80);
        test::stepAnimations(page.get(), 1000);
        QCOMPARE(page->layer().shownCollapse(), 0);
        // With the title open again its block sits lower than it did while collapsed.
        QVERIFY(page->titleBlock()->y() > top);
    }

    void eachToastTimerClearsWhatShows()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        page->showToast(u"one"_s);
        // The first toast's timer runs out at 1500 milliseconds. The second toast appears at 1000
        // and goes at 1500 as well, after half a second, because a timer clears whatever shows
        // when it fires.
        f.clock->advance(Milliseconds(1000));
        page->showToast(u"two"_s);
        QVERIFY(page->toastView()->isVisible());
        f.clock->advance(Milliseconds(500));
        QVERIFY(!page->toast());
        // It fades out, then goes.
        QTRY_VERIFY(!page->toastView()->isVisible());
    }

    void halfCollapsedTitleLetsClicksThrough()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        QCoreApplication::processEvents();
        auto *overlay = page->findChild<QWidget *>(u"TitleOverlay"_s);
        QVERIFY(overlay);
        // childAt gives the deepest widget that would receive the mouse and skips those set to let
        // clicks through. Walking up the parents tells whether that widget belongs to the overlay.
        const auto insideOverlay = [&](const QPoint &at) {
            for (QWidget *w = page->childAt(at); w; w = w->parentWidget()) {
                if (w == overlay)
                    return true;
            }
            return false;
        };
        const QPoint bottomEdge = overlay->geometry().bottomLeft() + QPoint(60, -4);
        QVERIFY(insideOverlay(bottomEdge));
        // The change lies between these two steps: at 0.4 of the title's height the overlay still
        // takes the click, at 0.6 it no longer does. The point is worked out anew each time
        // because the overlay's geometry can change as it collapses.
        page->layer().report(page->layer().height() * 0.4);
        QVERIFY(insideOverlay(overlay->geometry().bottomLeft() + QPoint(60, -4)));
        page->layer().report(page->layer().height() * 0.6);
        QVERIFY(!insideOverlay(overlay->geometry().bottomLeft() + QPoint(60, -4)));
    }

    void summaryTabForms()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        QCOMPARE(page->body()->summaryForm(), std::optional(DetailTabBody::SummaryForm::editor));
        QVERIFY(page->body()->mindMap());
        // A running job swaps the editor for a stack of rows in the same call, without waiting for
        // the event loop. The mind map is present in both forms.
        f.coordinator.run(f.project->id());
        QCOMPARE(page->body()->summaryForm(), std::optional(DetailTabBody::SummaryForm::stack));
        QVERIFY(page->body()->processingView());
        QVERIFY(page->body()->mindMap());
        QVERIFY(page->body()->column()->rowWithAnchor(u"s-overview"_s));
        // In the stack the processing panel comes first, above the summary text it is working on.
        QVERIFY(page->body()->processingView()->y() < page->body()->column()->rowWithAnchor(u"s-overview"_s)->y());
    }

    void emptyAndSkippedSummaries()
    {
        Fixture f(Fixture::Content::none);
        // A skipped summary still offers the button to create one, but here it is disabled. The
        // second page has a transcript, no summary and no skip reason, and shows a plain note
        // instead.
        f.project->setSummarySkipReason(u"Too short"_s);
        auto page = f.page();
        page->show();
        QVERIFY(page->body()->createSummaryButton());
        QVERIFY(!page->body()->createSummaryButton()->isEnabled());

        Fixture g(Fixture::Content::transcript);
        auto plain = g.page();
        plain->show();
        QCOMPARE(plain->body()->note(), u"还没有总结。"_s);
    }

    void glossaryMatchScrollsOnlyTheGlossary()
    {
        Fixture f(Fixture::Content::summary);
        f.query = u"enthalpy"_s;
        auto page = f.page();
        page->show();
        QCOMPARE(page->tab(), Tab::glossary);
        // The match opens its tab at once, but the scroll waits for kMatchScrollDelayMs, so the
        // count is still 0 here and becomes 1 after the delay.
        QCOMPARE(page->body()->matchScrolls(), 0);
        f.clock->advance(Milliseconds(DetailTabBody::kMatchScrollDelayMs));
        QCOMPARE(page->body()->matchScrolls(), 1);
        QCOMPARE(page->body()->lastScrolledAnchor(), u"g-0"_s);
        page->setTab(Tab::summary);
        f.clock->advance(Milliseconds(200));
        // Changing the tab starts the count again, and the summary must not scroll for a match
        // that lies in the glossary.
        QCOMPARE(page->body()->matchScrolls(), 0);
    }

    void restoringTheAIOriginal()
    {
        Fixture f;
        SummaryDocument edited = *f.project->displayDocument();
        // Cutting the document to its first block stands for an edit by hand, and saving it gives
        // the project a document of its own that the restore has to remove.
        edited.blocks.resize(1);
        f.project->setSummaryDocument(edited);
        (void)f.store->save();
        const Date updated = f.project->updatedAt();
        auto page = f.page();
        page->show();
        const QString key = page->editorKey();
        f.clock->advance(Milliseconds(3000));
        page->restoreAIOriginal();
        // Restoring deletes the stored document instead of writing the AI text into it, so the
        // page shows what the summary yields.
        QVERIFY(!f.project->summaryDocData());
        QCOMPARE(SummaryDocument::canonicalJSON(page->doc()->blocks),
                 SummaryDocument::canonicalJSON(page->aiOriginalDocument()->blocks));
        QCOMPARE(page->doc()->blocks.size(), page->aiOriginalDocument()->blocks.size());
        QCOMPARE(page->docReset(), 1);
        // The reset gives the editor a new key, and the editor must carry it too; with the old key
        // it could not tell the restored document from the edited one.
        QVERIFY(page->editorKey() != key);
        QCOMPARE(page->body()->editor()->params().docKey, page->editorKey());
        QCOMPARE(page->toast(), std::optional<QString>(u"已恢复为 AI 生成的总结"_s));
        // The clock moved three seconds before the restore, so equal times prove that restoring
        // does not count as an update of the recording.
        QCOMPARE(f.project->updatedAt(), updated);
    }

    void summaryEditsReachTheProject()
    {
        Fixture f;
        auto page = f.page();
        page->show();
        page->setTab(Tab::summary);
        SummaryEditorView *editor = page->body()->editor();
        QVERIFY(editor);
        DocTextView *text = editor->textView();
        const QString first = f.project->displayDocument()->blocks.front().plainText();
        QTextCursor cursor = text->textCursor();
        // The cursor goes to the very start so that the typed text lands in front of the first
        // block's text, which the comparison below expects.
        cursor.setPosition(0);
        text->setTextCursor(cursor);
        QTest::keyClicks(text, u"Note "_s);
        // Edits are saved 600 milliseconds after typing. At 599 the project still has the old
        // text, and one more millisecond brings the new one.
        f.clock->advance(Milliseconds(599));
        QCOMPARE(f.project->displayDocument()->blocks.front().plainText(), first);
        f.clock->advance(Milliseconds(1));
        QCOMPARE(f.project->displayDocument()->blocks.front().plainText(), u"Note "_s + first);
        QVERIFY(f.project->summaryDocData());

        // A restore with edits still waiting keeps the AI text: the edits go in first, not over it.
        QTest::keyClicks(text, u"more "_s);
        page->restoreAIOriginal();
        QVERIFY(!f.project->summaryDocData());
        // This is longer than the 600 milliseconds of the save delay, so a save still waiting from
        // the typed text would have written a document by now.
        f.clock->advance(Milliseconds(1000));
        QVERIFY(!f.project->summaryDocData());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        Fixture f;
        f.query = u"entropy"_s;
        auto page = f.page();
        // The page fills its own background so that the picture does not depend on a window behind
        // it.
        page->setAutoFillBackground(true);
        page->show();
        page->setTab(Tab::summary);
        // The first match took the page through the transcript and back: let the fades end.
        test::stepAnimations(page.get(), 400);
        QCoreApplication::processEvents();
        test::saveWidgetPng(page.get(), u"detail-rest-"_s + look.suffix());
        QScrollBar *bar = page->body()->editor()->scrollView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        // The picture is meant to show the title fully pinned, and this confirms that scrolling to
        // the end got it there.
        QCOMPARE(page->layer().pinProgress(), 1);
        test::saveWidgetPng(page.get(), u"detail-scrolled-"_s + look.suffix());
        f.coordinator.run(f.project->id());
        QCoreApplication::processEvents();
        test::saveWidgetPng(page.get(), u"detail-processing-"_s + look.suffix());
        // The player holds the recording before the tab changes, so no separate playerChanged call
        // is made for the bar in this picture.
        f.player.holds = true;
        page->setTab(Tab::transcript);
        test::stepAnimations(page.get(), 400);
        QCoreApplication::processEvents();
        test::saveWidgetPng(page.get(), u"detail-transcript-"_s + look.suffix());
    }
};

PELKO_TEST(ProjectDetailViewTest)
#include "tst_project_detail_view.moc"
