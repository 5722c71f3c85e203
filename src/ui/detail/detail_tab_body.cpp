/*
 * Fills one tab of a recording's page and keeps it in step with the page afterwards. The
 * constructor reads the tab and runs the matching build method, which puts an editor, a scroll
 * column, a transcript view or a review pane into the layout; only then can the search state and
 * the indicator margin be applied. Later updates reach whichever of the editor, column and
 * transcript exist, through guarded pointers that are null for the rest. User actions run the
 * other way, as callbacks holding the page's address, so the page has to outlive this widget.
 */
#include "ui/detail/detail_tab_body.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "processing/summary_skip_reason.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/glossary_table.h"
#include "ui/detail/processing_status_view.h"
#include "ui/detail/project_detail_view.h"
#include "ui/detail/summary_content_view.h"
#include "ui/detail/title_layer_model.h"
#include "ui/editor/doc_footer_container.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/editor_scroll_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/editor/summary_mind_map.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/page_search_match.h"
#include "ui/transcript/transcript_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace detail_tab_body_detail {

// The label has no parent until the caller adds it to a layout. Its colour is written into the
// palette once, at creation.
QLabel *secondaryLabel(const QString &text, qreal size, FontWeight weight = FontWeight::regular)
{
    auto *label = new TextLabel(text);
    label->setWordWrap(true);
    applyAppFont(label, size, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    return label;
}

// The steps during which the stack goes on past a visible loader; see buildSummaryStack.
bool isWorkingStep(ProjectStatus status)
{
    return status == ProjectStatus::extracting || status == ProjectStatus::transcribing
        || status == ProjectStatus::analyzing;
}

} // namespace detail_tab_body_detail

DetailTabBody::DetailTabBody(ProjectDetailView &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(u"DetailTabBody-"_s + ProjectDetailView::tabRaw(page.tab()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (page.tab()) {
    case ProjectDetailView::Tab::summary:
        buildSummary();
        break;
    case ProjectDetailView::Tab::transcript:
        buildTranscript();
        break;
    case ProjectDetailView::Tab::glossary:
        buildGlossary();
        break;
    case ProjectDetailView::Tab::review:
        buildReview();
        break;
    }
    // The widgets just built know nothing of a search already under way, so the state is applied
    // here once. It must follow the build, since it acts only on widgets that exist.
    followSearch();
    placeIndicators();
    // A match that is current when the tab is built is scrolled to, as on a new token.
    if (page.tab() == ProjectDetailView::Tab::summary || page.tab() == ProjectDetailView::Tab::glossary)
        scheduleMatchScroll();
    // The line to show is scrolled to once the new list has been laid out.
    if (page.tab() == ProjectDetailView::Tab::transcript)
        QMetaObject::invokeMethod(this, &DetailTabBody::scrollTargetChanged, Qt::QueuedConnection);
}

// Defined here because the header only forward declares ScheduledCall, and destroying the unique
// pointers to it needs the full type.
DetailTabBody::~DetailTabBody() = default;

// These getters are out of line for the same reason: turning a QPointer into a plain pointer needs
// the widget's full type, which the header does not include.
SummaryEditorView *DetailTabBody::editor() const { return m_editor; }
DetailScrollColumn *DetailTabBody::column() const { return m_column; }
TranscriptView *DetailTabBody::transcript() const { return m_transcript; }
StyledButton *DetailTabBody::createSummaryButton() const { return m_createSummary; }

// The sum is truncated, not each part: heights of 120.6 and 44.6 give 165, not 164.
int DetailTabBody::topMargin() const
{
    const TitleLayerModel &layer = m_page.layer();
    return int(layer.height() + layer.barHeight());
}

// Sets m_column, which addNote and addSkipNotice append to, so a build method calls this before
// either of them.
DetailScrollColumn *DetailTabBody::makeColumn(int spacing)
{
    auto *column = new DetailScrollColumn(m_page.layer().sink(), spacing, this);
    column->setTopMargin(topMargin());
    layout()->addWidget(column);
    m_column = column;
    return column;
}

void DetailTabBody::buildSummary()
{
    // The editor waits until the loader is gone; until then the stack is built, which shows the
    // loader in its processing view.
    if (m_page.showsSummaryEditor() && !m_page.summaryLoaderUp()) {
        m_summaryForm = SummaryForm::editor;
        MeetingProject &project = *m_page.project();
        SummaryEditorView::Params params;
        params.docKey = m_page.editorKey();
        // Without a stored document the editor starts from an empty one.
        params.document = m_page.doc().value_or(SummaryDocument());
        params.projectID = project.id();
        // The same height as topMargin, but kept fractional and with 22 more above the first
        // block. layerChanged repeats this sum, so the two have to change together.
        params.topMargin = m_page.layer().height() + m_page.layer().barHeight() + 22;
        params.bottomMargin = 80;
        params.onSave = [page = &m_page](const SummaryDocument &doc) { page->saveSummaryDocument(doc); };
        // A library that cannot be written keeps nothing typed: the summary is shown, not edited.
        params.editable = !(m_page.services().context && m_page.services().context->isReadOnly());
        params.onJump = [page = &m_page](qint64 segment) { page->jumpToTranscript(segment); };
        params.aiOriginal = [page = &m_page] { return page->aiOriginalDocument(); };
        if (const std::optional<MeetingSummary> summary = project.summary()) {
            params.footerKey = DocFooterKey{project.title(), *summary};
            // Title and summary are captured by value, so the map can be made whenever the editor
            // calls for it and matches the key set above.
            params.footer = [page = &m_page, title = project.title(), summary = *summary]() -> QWidget * {
                auto *map = new SummaryMindMap(title, summary, false,
                                               [page](qint64 segment) { page->jumpToTranscript(segment); });
                map->setObjectName(u"SummaryMindMap"_s);
                return map;
            };
        }
        params.scrollSink = m_page.layer().sink();
        params.query = m_page.isSearching() ? m_page.pageQuery() : QString();
        m_editor = new SummaryEditorView(std::move(params), this);
        layout()->addWidget(m_editor);
        // The container is asked for the footer it holds at this moment; m_mindMap is a guarded
        // pointer and turns null if that widget is deleted.
        if (DocFooterContainer *container = m_editor->footerContainer())
            m_mindMap = container->footer();
        return;
    }
    m_summaryForm = SummaryForm::stack;
    buildSummaryStack();
}

void DetailTabBody::buildSummaryStack()
{
    namespace detail = detail_tab_body_detail;
    MeetingProject &project = *m_page.project();
    // Made before the first case is decided, because each branch below adds its rows to it.
    DetailScrollColumn *column = makeColumn(18);
    const ProjectStatus status = project.status();
    const bool processing = m_page.isProcessing();
    const ProjectDetailView::Services &services = m_page.services();
    // Without a makeWaysOn service an interrupted recording falls through to the processing view
    // below.
    if (status == ProjectStatus::interrupted && !processing && !m_page.summaryLoaderUp() && services.makeWaysOn) {
        // Nothing is being processed: the recording waits to be continued or ended.
        if (QWidget *ways = services.makeWaysOn(project))
            column->addRow(ways);
        return;
    }
    // A completed recording gets this view too while it is processed again or its loader is still
    // up.
    if (status != ProjectStatus::completed || processing || m_page.summaryLoaderUp()) {
        ProcessingStatusView::Actions actions;
        actions.onStart = [page = &m_page] { page->startProcessing(); };
        actions.onCancel = [page = &m_page] { page->cancelProcessing(); };
        // The service is looked up when the action runs, and nothing happens if it is unset. The
        // way home below differs: it is set only if the service exists now.
        actions.onOpenSettings = [page = &m_page] {
            if (page->services().open)
                page->services().open(ProjectDetailView::Destination::settings);
        };
        if (m_page.services().open)
            actions.onGoHome = [page = &m_page] { page->services().open(ProjectDetailView::Destination::home); };
        m_processing = new ProcessingStatusView(project, processing, m_page.summaryLoaderUp(), std::move(actions),
                                                m_page.services().context);
        column->addRow(m_processing);
    }
    const std::optional<MeetingSummary> &summary = m_page.summary();
    // For example, a completed recording whose loader is still up stops here even if its summary
    // is ready. While extracting, transcribing or analyzing, the stack goes on to what follows.
    if (m_page.summaryLoaderUp() && !processing && !detail::isWorkingStep(status))
        return; // the loader plays its closing animation
    if (!summary) {
        // A skip reason takes precedence over the plain note. With neither a reason nor a
        // completed status nothing is added, and the processing view stands alone.
        if (project.summarySkipReason())
            addSkipNotice();
        else if (status == ProjectStatus::completed)
            addNote(appLocalized(u"还没有总结。"_s), 15);
        return;
    }
    // Summary jumps name a line by its position in the transcript; the transcript scrolls by line id.
    auto jump = [page = &m_page](qint64 position) {
        page->jumpToTranscript(transcriptLineId(page->segments(), position));
    };
    // A stored style that is not recognised falls back to the standard one.
    const SummaryStyle style = SummaryStyle::fromRaw(project.summaryStyleRaw()).value_or(SummaryStyle::standard);
    column->addRow(new SummaryContentView(*summary, m_page.segments(), style, jump));
    auto *map = new SummaryMindMap(project.title(), *summary, false, jump);
    map->setObjectName(u"SummaryMindMap"_s);
    // Comes on top of the column's own spacing of 18, setting the map apart from the summary.
    column->column()->addSpacing(16);
    column->addRow(map);
    m_mindMap = map;
}

// Appends to m_column, so it can run only after makeColumn.
void DetailTabBody::addSkipNotice()
{
    namespace detail = detail_tab_body_detail;
    auto *notice = new QWidget;
    notice->setObjectName(u"skipNotice"_s);
    auto *layout = new QVBoxLayout(notice);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *heading = new TextLabel(appLocalized(u"没有生成 AI 总结"_s));
    applyAppFont(heading, 15, FontWeight::semibold);
    layout->addWidget(heading);
    layout->addWidget(detail::secondaryLabel(summary_skip_reason::shown(m_page.project()->summarySkipReason().value_or(QString())), 14));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_createSummary = new StyledButton(std::make_unique<PrimaryButtonStyle>(),
                                       bilingualText(u"生成 AI 总结"_s, u"Create AI Summary"));
    m_createSummary->setSymbolName(u"sparkles"_s);
    // Decided once, when the notice is built: without transcript lines, or during processing, the
    // button starts out disabled.
    m_createSummary->setEnabled(!m_page.segments().isEmpty() && !m_page.isProcessing());
    connect(m_createSummary, &QAbstractButton::clicked, this, [this] { m_page.startProcessing(); });
    auto *transcript = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"查看转录原文"_s));
    connect(transcript, &QAbstractButton::clicked, this,
            [this] { m_page.setTab(ProjectDetailView::Tab::transcript); });
    buttons->addWidget(m_createSummary);
    buttons->addWidget(transcript);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_column->addRow(notice);
}

void DetailTabBody::addNote(const QString &text, qreal size)
{
    // Kept beside the label so that note() can report it without searching the widgets.
    m_note = text;
    auto *label = detail_tab_body_detail::secondaryLabel(text, size);
    label->setObjectName(u"note"_s);
    m_column->addRow(label);
}

void DetailTabBody::buildTranscript()
{
    MeetingProject &project = *m_page.project();
    const ProjectDetailView::Services &services = m_page.services();
    auto *view = new TranscriptView(project, services.transcriptPlayer, this);
    view->setObjectName(u"TranscriptView"_s);
    view->setTopMargin(topMargin());
    view->setSegments(m_page.segments());
    view->detailScrollSink = m_page.layer().sink();
    // Holds the context pointer, not the page; without a context a save request does nothing.
    view->saveProject = [context = services.context] {
        if (context)
            (void)context->save(); // the change stays on the recording in memory either way
    };
    if (services.retranslate)
        view->retranslate = [retranslate = services.retranslate, project = QPointer<MeetingProject>(&project)](
                                const QList<TranscriptSegment> &lines) {
            if (project)
                retranslate(*project, lines);
        };
    // The jump has run: the page forgets its target so that the same line can be asked for again.
    connect(view, &TranscriptView::scrollTargetChanged, this, [this](std::optional<qint64> line) {
        if (!line)
            m_page.clearScrollTarget();
    });
    layout()->addWidget(view);
    m_transcript = view;
}

void DetailTabBody::buildGlossary()
{
    DetailScrollColumn *column = makeColumn(8);
    const std::optional<MeetingSummary> &summary = m_page.summary();
    // A summary without terms is treated like a missing one, except for the wording of the note
    // below.
    if (summary && !summary->terms.isEmpty()) {
        // One term is named in the singular.
        const QString count = summary->terms.size() == 1
            ? bilingualText(u"共 1 个术语 · 解释是这次内容里的意思，不是通用词典释义"_s,
                            u"1 term · Explanations give the meaning in this session, not a general dictionary definition"_s)
            : appLocalized(CatalogueKey(u"共 %lld 个术语 · 解释是这次内容里的意思，不是通用词典释义"_s,
                                        {QString::number(summary->terms.size())}));
        column->addRow(detail_tab_body_detail::secondaryLabel(count, 13));
        column->addRow(new GlossaryTable(summary->terms));
        return;
    }
    // Two different empty states: a summary that named no terms, and no summary yet.
    addNote(summary ? appLocalized(u"没有识别到需要解释的专业术语。"_s)
                    : appLocalized(u"生成总结后会在这里列出重要术语（English / 中文 / 解释）。"_s),
            15);
}

void DetailTabBody::buildReview()
{
    // The pane fills the tab under the title block; its set body scrolls on its own.
    const int top = int(m_page.layer().barHeight() + 4 + m_page.layer().height());
    MeetingProject *project = m_page.project();
    if (m_page.services().makeReviewPane && project) {
        QWidget *pane = m_page.services().makeReviewPane(*project);
        // Inset from the page's sides and bottom, so the pane's last line (an error under the start view) does
        // not sit on the page's edge.
        layout()->setContentsMargins(16, top, 16, 30);
        layout()->addWidget(pane);
        return;
    }
    DetailScrollColumn *column = makeColumn(8);
    // Replaces the margin makeColumn has just set, so the empty pane starts where a real one
    // would.
    column->setTopMargin(top);
    auto *pane = new QWidget;
    pane->setObjectName(u"LectureReviewPane"_s);
    pane->setMinimumHeight(120);
    column->addRow(pane);
}

void DetailTabBody::followSearch()
{
    // Outside a search the query is empty, which clears the highlights left from the last one.
    const QString query = m_page.isSearching() ? m_page.pageQuery() : QString();
    const std::optional<PageSearchMatch> match = m_page.currentMatch();
    const QString active = match ? match->anchor : QString();
    if (m_editor) {
        // Works on a copy of the editor's current parameters, so that everything but the three
        // search fields is handed back as it was.
        SummaryEditorView::Params params = m_editor->params();
        params.query = query;
        params.activeBlock = ProjectDetailView::activeBlock(active);
        params.focusToken = m_page.scrollToken();
        m_editor->update(std::move(params));
    }
    if (m_column)
        m_column->setHighlight(query, active);
    if (m_transcript)
        m_transcript->setSearch(query, match ? std::optional<QString>(active) : std::nullopt);
}

// The highlight is moved at once, while the scroll follows after the delay.
void DetailTabBody::scrollTokenChanged()
{
    followSearch();
    scheduleMatchScroll();
}

void DetailTabBody::scheduleMatchScroll()
{
    const std::optional<PageSearchMatch> match = m_page.currentMatch();
    // An editor is left out because followSearch hands it the block and the focus token instead.
    // The transcript has no column and gets its match through setSearch.
    if (!match || !m_column || m_editor)
        return;
    // A match on another tab has no row here, so nothing is scheduled for it.
    const bool mine = (match->tab == PageSearchMatch::Tab::summary && m_page.tab() == ProjectDetailView::Tab::summary)
                   || (match->tab == PageSearchMatch::Tab::glossary && m_page.tab() == ProjectDetailView::Tab::glossary);
    if (!mine)
        return;
    // Each change scrolls on its own; none cancels an earlier one.
    m_pendingScrolls.push_back(Clock::shared().callAfter(
        Milliseconds(kMatchScrollDelayMs), this, [this, anchor = match->anchor] {
            ++m_matchScrolls;
            m_lastScrolledAnchor = anchor;
            if (m_column)
                m_column->scrollToAnchor(anchor);
        }));
}

void DetailTabBody::scrollTargetChanged()
{
    // The constructor calls this through the event queue, so the target may have been cleared by
    // the time it runs.
    if (m_page.tab() != ProjectDetailView::Tab::transcript || !m_transcript || !m_page.scrollTarget())
        return;
    m_lastScrolledAnchor = transcriptLineAnchor(*m_page.scrollTarget());
    m_transcript->setScrollTarget(m_page.scrollTarget());
}

void DetailTabBody::placeIndicators()
{
    // Only the bar's height counts here, without the title block, so this margin is smaller than
    // the content's.
    const int top = int(m_page.layer().barHeight());
    // The search covers nested widgets, so a column inside a pane supplied by a service gets the
    // margin as well.
    for (DetailScrollColumn *column : findChildren<DetailScrollColumn *>())
        column->setIndicatorTopMargin(top);
    if (m_editor)
        m_editor->scrollView()->setScrollBarTopMargin(top);
}

void DetailTabBody::layerChanged()
{
    placeIndicators();
    // The review tab is left out because its column was given a different margin, with the extra
    // 4, which topMargin would overwrite.
    if (m_column && m_page.tab() != ProjectDetailView::Tab::review)
        m_column->setTopMargin(topMargin());
    if (m_transcript)
        m_transcript->setTopMargin(topMargin());
    if (m_editor) {
        SummaryEditorView::Params params = m_editor->params();
        params.topMargin = m_page.layer().height() + m_page.layer().barHeight() + 22;
        m_editor->update(std::move(params));
    }
}

} // namespace pelko
