#include "ui/detail/project_detail_view.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "events/event_done_sync.h"
#include "library/library_store.h"
#include "model/document/chained_notes.h"
#include "model/meeting_project.h"
#include "platform/desktop_notifications.h"
#include "processing/processing_coordinator.h"
#include "sync/synced_summary.h"
#include "ui/chat/chrome_state.h"
#include "ui/chat/transcript_jump_bus.h"
#include "ui/detail/detail_tab_body.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/editable_title.h"
#include "ui/detail/export_actions.h"
#include "ui/detail/title_context_menu.h"
#include "ui/detail/title_layer_model.h"
#include "ui/kit/island_frame.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/transcript/page_search_query.h"
#include "ui/transcript/transcript_line_marks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/discard_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace pelko {

namespace project_detail_view_detail {

std::optional<QUuid> &visibleID()
{
    static std::optional<QUuid> id;
    return id;
}

// A number the way the editor key writes it: the shortest form that reads back, always with a decimal point.
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

} // namespace project_detail_view_detail

// --- Plain rules ---

QString ProjectDetailView::tabRaw(Tab tab)
{
    switch (tab) {
    case Tab::summary: return u"summary"_s;
    case Tab::transcript: return u"transcript"_s;
    case Tab::glossary: return u"glossary"_s;
    case Tab::review: return u"review"_s;
    }
    return {};
}

QString ProjectDetailView::tabTitle(Tab tab)
{
    switch (tab) {
    case Tab::summary: return appLocalized(u"总结"_s);
    case Tab::transcript: return appLocalized(u"转录"_s);
    case Tab::glossary: return appLocalized(u"术语"_s);
    case Tab::review: return bilingualText(u"复习"_s, u"Review");
    }
    return {};
}

ProjectDetailView::Prepared ProjectDetailView::Prepared::of(const MeetingProject &project)
{
    Prepared prepared;
    prepared.id = project.id();
    prepared.segments = project.transcript();
    prepared.summary = project.summary();
    prepared.doc = project.displayDocument(prepared.segments);
    prepared.summaryData = project.summaryData();
    prepared.transcriptData = project.transcriptData();
    prepared.docData = project.summaryDocData();
    prepared.styleRaw = project.summaryStyleRaw();
    return prepared;
}

bool ProjectDetailView::Prepared::matches(const MeetingProject &project) const
{
    return id == project.id() && styleRaw == project.summaryStyleRaw() && docData == project.summaryDocData()
        && summaryData == project.summaryData() && transcriptData == project.transcriptData();
}

std::optional<ProjectDetailView::Prepared> &ProjectDetailView::preparedCache()
{
    static std::optional<Prepared> cache;
    return cache;
}

std::optional<QUuid> ProjectDetailView::visibleDetailProjectID()
{
    return project_detail_view_detail::visibleID();
}

std::optional<qint64> ProjectDetailView::activeBlock(const QString &anchor)
{
    if (!anchor.startsWith(u"d-"_s))
        return std::nullopt;
    bool ok = false;
    const qint64 block = QStringView(anchor).mid(2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return block;
}

std::optional<qsizetype> ProjectDetailView::jumpTargetIndex(const QList<TranscriptSegment> &segments, double seconds)
{
    if (segments.isEmpty())
        return std::nullopt;
    const double x = seconds + 0.5;
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (segments.at(i).start.value_or(0) <= x)
            return i;
    }
    return 0;
}

int ProjectDetailView::steppedIndex(int index, int step, int count)
{
    if (count <= 0)
        return 0;
    return ((index + step) % count + count) % count;
}

// --- Construction ---

ProjectDetailView::ProjectDetailView(MeetingProject &project, Services services, qreal topInset, QWidget *parent)
    : QWidget(parent)
    , m_project(&project)
    , m_projectID(project.id())
    , m_services(std::move(services))
    , m_topInset(topInset)
    , m_layer(new TitleLayerModel(this))
{
    setObjectName(u"ProjectDetailView"_s);
    if (!m_services.removeDeliveredNotification)
        m_services.removeDeliveredNotification = [](const QString &id) { DesktopNotifications::shared().remove(id); };

    // The page is made far more often than it is shown: the decoded content of one recording is kept.
    std::optional<Prepared> &cache = preparedCache();
    if (!cache || cache->id != m_projectID)
        cache = Prepared::of(project);
    m_initial = cache;
    m_summary = cache->summary;
    m_segments = cache->segments;
    m_doc = cache->doc;
    m_docData = cache->docData;
    m_summaryData = cache->summaryData;
    m_transcriptData = cache->transcriptData;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The surface the hero transition reveals the recording's page on.
    m_content = new HeroReveal(m_projectID, this);
    m_content->setObjectName(u"DetailPageContent"_s);
    m_content->setMinimumWidth(420);
    m_content->installEventFilter(this);
    row->addWidget(m_content, 1);
    if (m_services.makeSidePanel) {
        m_sidePanel = m_services.makeSidePanel(project);
        if (m_sidePanel)
            row->addWidget(m_sidePanel, 0);
    }

    m_tabBar = new DetailTabBar(*this, m_content);
    // The bar is placed at the height it asks for; it asks for more once the play control joins its row.
    m_tabBar->installEventFilter(this);
    m_pinned = new PinnedBarContent(*m_layer, m_tabBar, m_content);
    m_tabBar->raise();
    m_titleBlock = new DetailTitleBlock(project, [this](const QString &title) { rename(title); });
    // The Export control ends both variants of the meta line; the compact one shows its icon alone.
    auto *exports = new ExportActions(*this, this);
    for (const bool compact : {false, true}) {
        QWidget *meta = m_titleBlock->findChild<QWidget *>(compact ? u"compactMeta"_s : u"wideMeta"_s);
        if (auto *row = meta ? qobject_cast<QHBoxLayout *>(meta->layout()) : nullptr)
            row->insertWidget(row->count() - 1, exports->makeButton(compact));
    }
    auto *titleMenu = new TitleContextMenu(*this, &TitleContextMenu::storeShares(), this);
    EditableTitle *title = m_titleBlock->title();
    title->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(title, &QWidget::customContextMenuRequested, this, [this, titleMenu, title](const QPoint &at) {
        QMenu *menu = titleMenu->buildMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(title->mapToGlobal(at));
    });
    m_titleOverlay = new TitleOverlay(*m_layer, m_titleBlock, m_content);
    // The body comes after the header in Tab order, as it does on the page: made after it (as a body made anew
    // later is), and under it.
    m_bodyStatus = project.statusRaw();
    m_body = new DetailTabBody(*this, m_content);
    m_body->lower();
    m_toastView = new DetailToast(m_content);

    connect(m_layer, &TitleLayerModel::geometryChanged, this, [this] {
        layoutLayers();
        if (m_body)
            m_body->layerChanged();
    });
    connect(&project, &StoredRecord::changed, this, &ProjectDetailView::dataChanged);
    // A time link clicked in this recording's chat; a request for another recording stays for its own page.
    connect(&TranscriptJumpBus::shared(), &TranscriptJumpBus::pendingChanged, this, [this] {
        if (!m_visible)
            return;
        if (const std::optional<TranscriptJumpBus::Request> request = TranscriptJumpBus::shared().take(m_projectID))
            handleTranscriptJump(request->projectID, request->seconds);
    });
    if (m_services.coordinator) {
        connect(m_services.coordinator, &ProcessingCoordinator::tasksChanged, this, [this] {
            // A summary editor that still stands (this recording's own run neither started nor ended) stays as it
            // is when another recording's run comes or goes: made anew it would lose the undo history of what was
            // typed, the caret and the keyboard focus.
            const bool editorStands = m_body && m_body->editor() && showsSummaryEditor();
            if (m_tab == Tab::summary && !editorStands)
                rebuildBody();
        });
    }
}

ProjectDetailView::~ProjectDetailView()
{
    // The summary editor is one of this page's children and goes after the page's own members, too late for its
    // save into the page: what it still holds is saved while the page is whole.
    savePendingEdits();
    if (m_visible)
        disappear();
}

MeetingProject *ProjectDetailView::project() const
{
    return m_project;
}

QWidget *ProjectDetailView::toastView() const
{
    return m_toastView;
}

// --- Appearance ---

void ProjectDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_visible)
        appear();
}

void ProjectDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_visible && !isVisible())
        disappear();
}

void ProjectDetailView::appear()
{
    m_visible = true;
    MeetingProject *project = m_project;
    if (!project)
        return;
    const bool active = m_services.recordingActive && m_services.recordingActive();
    if (m_services.player)
        m_services.player->load(*project, active);
    if (!m_initial || !m_initial->matches(*project))
        reloadContent();
    m_initial.reset();
    refreshMatches(false);
    if (m_services.coordinator && m_services.context)
        m_services.coordinator->fillOfflineTranslations(*project, *m_services.context);
    project_detail_view_detail::visibleID() = m_projectID;
    m_services.removeDeliveredNotification(u"summary|"_s + uuidText(m_projectID));
    if (m_tab == Tab::transcript && m_services.player)
        m_services.player->requestAudio(m_projectID);
    layoutLayers();
}

void ProjectDetailView::savePendingEdits()
{
    if (m_body && m_body->editor())
        m_body->editor()->coordinator().flush();
}

void ProjectDetailView::disappear()
{
    // Edits typed just before the page went (left, another recording opened, the window closed) are kept now, not
    // when the editor's own save would have come.
    savePendingEdits();
    m_visible = false;
    if (m_services.player)
        m_services.player->unload(m_projectID);
    std::optional<Prepared> &cache = preparedCache();
    if (cache && cache->id == m_projectID)
        cache.reset();
    if (project_detail_view_detail::visibleID() == m_projectID)
        project_detail_view_detail::visibleID().reset();
    ChromeState::shared().setLineHidden(false);
}

void ProjectDetailView::recordingActiveChanged(bool active)
{
    if (!m_services.player || !m_project)
        return;
    if (active)
        m_services.player->unload(m_projectID);
    m_services.player->load(*m_project, active);
}

void ProjectDetailView::dataChanged(int property)
{
    using P = MeetingProject::Property;
    switch (P(property)) {
    case P::summaryData:
    case P::transcriptData:
        // Off screen the page waits: its first appearance compares the stored bytes and reloads then.
        if (!m_visible)
            break;
        // Rebuilt, the body would take the summary editor down in the middle of the write, saving what is being
        // typed before the rest of the write lands.
        if (m_project->summaryData() == m_summaryData && m_project->transcriptData() == m_transcriptData)
            break;
        reloadContent();
        refreshMatches(false);
        break;
    case P::summaryDocData:
        if (!m_writingDoc && m_project->summaryDocData() != m_docData)
            takeStoredDocument();
        break;
    case P::title:
    case P::statusRaw:
    case P::durationSeconds:
        m_titleBlock->refresh();
        if (P(property) == P::statusRaw && m_tab == Tab::summary && m_project->statusRaw() != m_bodyStatus)
            rebuildBody();
        break;
    default:
        break;
    }
}

// --- Content ---

void ProjectDetailView::takeStoredDocument()
{
    const std::optional<SummaryDocument> base = m_doc;
    const std::optional<SummaryDocument> stored = m_project->displayDocument(m_segments);
    m_doc = stored;
    m_docData = m_project->summaryDocData();
    SummaryEditorView *editor = m_body ? m_body->editor() : nullptr;
    // Off the summary tab the next editor is made from m_doc.
    if (!editor || !stored)
        return;
    SummaryEditorView::Coordinator &coordinator = editor->coordinator();
    if (!coordinator.isDirty()) {
        coordinator.takeIncoming(stored->blocks, false);
    } else {
        // What is being typed is the later edit.
        SummaryDocument typed;
        typed.blocks = editor->textView()->currentDocument().blocks;
        typed.feedback = coordinator.feedback();
        const SummaryDocument merged = mergeSummaryEdits(base, typed, *stored);
        coordinator.takeIncoming(merged.blocks, !ChainedNotes::sameContent(merged.blocks, stored->blocks));
    }
    if (isSearching())
        refreshMatches(true);
}

void ProjectDetailView::reloadContent()
{
    if (!m_project)
        return;
    m_summary = m_project->summary();
    m_segments = m_project->transcript();
    m_doc = m_project->displayDocument(m_segments);
    m_docData = m_project->summaryDocData();
    m_summaryData = m_project->summaryData();
    m_transcriptData = m_project->transcriptData();
    rebuildBody();
    Q_EMIT contentChanged();
}

QString ProjectDetailView::editorKey() const
{
    const std::optional<Date> generated = m_project ? m_project->summaryGeneratedAt() : std::nullopt;
    const QString time =
        generated ? project_detail_view_detail::decimalText(generated->timeIntervalSince1970()) : u"0.0"_s;
    return uuidText(m_projectID) + u'-' + time + u'-' + QString::number(m_docReset);
}

bool ProjectDetailView::isProcessing() const
{
    return m_services.coordinator && m_services.coordinator->tasks().contains(m_projectID);
}

bool ProjectDetailView::showsSummaryEditor() const
{
    return m_doc && m_summary && m_project && m_project->status() == ProjectStatus::completed && !isProcessing();
}

void ProjectDetailView::setSummaryLoaderUp(bool up)
{
    if (m_summaryLoaderUp == up)
        return;
    m_summaryLoaderUp = up;
    if (m_tab == Tab::summary)
        rebuildBody();
}

QHash<qint64, TranslationSegment> ProjectDetailView::transcriptTranslations() const
{
    QHash<qint64, TranslationSegment> translations;
    if (!m_project || !m_project->translationEnabled())
        return translations;
    for (const TranslationSegment &segment : m_project->translations()) {
        translations.insert(segment.segmentID, segment);
    }
    return translations;
}

void ProjectDetailView::transcriptAskTip(QWidget *view, bool on, bool active)
{
    if (!on)
        return;
    FirstVisitTipModifier *tip = FirstVisitTipModifier::of(view);
    if (!tip) {
        tip = new FirstVisitTipModifier(
            view, FirstVisitTipID::selectAsk,
            bilingualText(u"选中不懂的一句，就能在 AI Chat 里问。"_s, u"Select a line you don’t get to ask about it in AI Chat."),
            true, Qt::AlignHCenter);
    }
    tip->setActive(active);
}

bool ProjectDetailView::playerHoldsAudio() const
{
    return m_services.player && m_services.player->holdsAudio(m_projectID);
}

void ProjectDetailView::playerChanged()
{
    if (m_tabBar)
        m_tabBar->refresh();
    layoutLayers();
}

void ProjectDetailView::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    // The title block comes back for every tab, and the new tab starts at its top.
    m_layer->resetCollapse();
    if (tab == Tab::transcript && m_services.player)
        m_services.player->requestAudio(m_projectID);
    rebuildBody();
    // Every tab gets a fresh body, which fades in over the old place.
    fadeInDetailWidget(m_body, easeInOutCurve(), 180);
    m_tabBar->refresh();
    Q_EMIT tabChanged();
}

void ProjectDetailView::rebuildBody()
{
    if (!m_content || !m_tabBar)
        return;
    discardWidget(m_body);
    m_bodyStatus = m_project ? m_project->statusRaw() : QString();
    m_body = new DetailTabBody(*this, m_content);
    m_body->lower();
    m_body->show();
    // A new body starts at its top and says so, as any scroll view reports its first position.
    m_layer->report(0);
    layoutLayers();
}

// --- Find in page ---

QString ProjectDetailView::pageQuery() const
{
    return m_services.pageQuery ? m_services.pageQuery() : QString();
}

bool ProjectDetailView::isSearching() const
{
    return !trimmedSearchQuery(pageQuery()).isEmpty();
}

std::optional<PageSearchMatch> ProjectDetailView::currentMatch() const
{
    if (m_matchIndex < 0 || m_matchIndex >= m_matches.size())
        return std::nullopt;
    return m_matches.at(m_matchIndex);
}

int ProjectDetailView::matchCount(Tab tab) const
{
    if (!isSearching() || tab == Tab::review)
        return 0;
    const auto matchTab = PageSearchMatch::Tab(int(tab));
    return int(std::count_if(m_matches.cbegin(), m_matches.cend(),
                             [matchTab](const PageSearchMatch &m) { return m.tab == matchTab; }));
}

void ProjectDetailView::refreshMatches(bool keepIndex)
{
    // Translations count only while shown, and only those of the recording's translation language.
    const QHash<qint64, TranslationSegment> translations =
        m_project && m_project->translationEnabled() ? shownTranslations(*m_project) : QHash<qint64, TranslationSegment>();
    std::optional<std::vector<DocBlock>> document;
    if (showsSummaryEditor())
        document = m_doc->blocks;
    m_matches = pageSearchMatches(pageQuery(), m_summary, m_segments, translations, document);
    if (keepIndex) {
        m_matchIndex = std::min(m_matchIndex, m_matches.isEmpty() ? 0 : int(m_matches.size()) - 1);
    } else {
        m_matchIndex = 0;
        goToCurrentMatch();
    }
    m_tabBar->refresh();
    if (m_body)
        m_body->followSearch();
    layoutLayers();
    Q_EMIT matchesChanged();
}

void ProjectDetailView::advanceMatch(int step)
{
    if (m_matches.isEmpty())
        return;
    m_matchIndex = steppedIndex(m_matchIndex, step, int(m_matches.size()));
    goToCurrentMatch();
    m_tabBar->refresh();
    Q_EMIT matchesChanged();
}

void ProjectDetailView::goToCurrentMatch()
{
    const std::optional<PageSearchMatch> match = currentMatch();
    if (!match)
        return;
    if (match->segmentID)
        m_scrollTarget = match->segmentID;
    ++m_scrollToken;
    const Tab tab = Tab(int(match->tab));
    if (tab != m_tab) {
        // The new tab's body is built with the token already moved and scrolls as it appears.
        setTab(tab);
    } else if (m_body) {
        m_body->scrollTokenChanged();
        m_body->scrollTargetChanged();
    }
    Q_EMIT scrollTokenChanged();
}

void ProjectDetailView::closeSearch()
{
    if (m_services.setPageQuery)
        m_services.setPageQuery(QString());
}

void ProjectDetailView::pageQueryChanged()
{
    refreshMatches(false);
}

void ProjectDetailView::pageSearchAdvanced()
{
    advanceMatch(1);
}

// --- Jumps ---

void ProjectDetailView::jumpToTranscript(qint64 segmentID)
{
    m_scrollTarget = segmentID;
    if (m_tab != Tab::transcript)
        setTab(Tab::transcript);
    else if (m_body)
        m_body->scrollTargetChanged();
}

bool ProjectDetailView::handleTranscriptJump(const QUuid &projectID, double seconds)
{
    if (projectID != m_projectID)
        return false;
    if (const std::optional<qsizetype> index = jumpTargetIndex(m_segments, seconds))
        jumpToTranscript(m_segments.at(*index).id);
    return true;
}

// --- Toast ---

void ProjectDetailView::showToast(const QString &text)
{
    setToast(text);
    // Every toast has its own timer; whichever runs out clears what is showing then.
    m_toastTimers.push_back(Clock::shared().callAfter(Milliseconds(1500), this, [this] { setToast(std::nullopt); }));
}

void ProjectDetailView::setToast(std::optional<QString> text)
{
    if (m_toast == text)
        return;
    m_toast = std::move(text);
    if (m_toast) {
        m_toastView->setText(*m_toast);
        m_toastView->place(m_content->rect());
        m_toastView->raise();
        m_toastView->enter();
    } else {
        m_toastView->leave();
    }
    Q_EMIT toastChanged();
}

// --- Saving ---

void ProjectDetailView::saveContext()
{
    // A failed save is not the user's to handle: the record keeps the change and the next save carries it.
    if (m_services.context)
        (void)m_services.context->save();
}

void ProjectDetailView::rename(const QString &title)
{
    if (!m_project)
        return;
    // A library that cannot be written would lose the new name at quit: the title stays as it was, and says why.
    if (m_services.context && m_services.context->isReadOnly()) {
        m_titleBlock->refresh();
        showToast(bilingualText(u"资料库只能查看，不能重命名"_s, u"The library is read-only, so this can’t be renamed"_s));
        return;
    }
    m_project->setTitle(title);
    m_project->setIsAutoTitle(false);
    m_project->refreshSearchText();
    m_project->setUpdatedAt(Clock::shared().now());
    saveContext();
    showToast(appLocalized(u"已重命名"_s));
}

void ProjectDetailView::saveSummaryDocument(const SummaryDocument &given)
{
    if (!m_project)
        return;
    const std::optional<SummaryDocument> old = m_project->displayDocument(m_segments);
    // The edit started from m_doc: a document stored since by another writer is merged with it, never written over.
    SummaryDocument document = given;
    if (m_project->summaryDocData() != m_docData && old)
        document = mergeSummaryEdits(m_doc, given, *old);
    m_writingDoc = true;
    m_project->setSummaryDocument(document);
    m_writingDoc = false;
    m_docData = m_project->summaryDocData();
    m_project->setUpdatedAt(Clock::shared().now());
    m_project->refreshSearchText();
    saveContext();
    if (m_services.context)
        syncTodoTogglesIntoEvents(old, document, *m_project, *m_services.context);
    m_doc = document;
    if (isSearching())
        refreshMatches(true);
}

std::optional<SummaryDocument> ProjectDetailView::aiOriginalDocument() const
{
    if (!m_project)
        return std::nullopt;
    const std::optional<MeetingSummary> summary = m_project->summary();
    if (!summary)
        return std::nullopt;
    return SummaryDocument::fromSummary(*summary, m_segments, m_project->summaryStyle());
}

void ProjectDetailView::restoreAIOriginal()
{
    if (!m_project)
        return;
    // Edits still waiting for their save go in first: saved when the editor goes away, they would undo the
    // restore.
    savePendingEdits();
    m_writingDoc = true;
    m_project->setSummaryDocData(std::nullopt);
    m_writingDoc = false;
    m_docData = std::nullopt;
    saveContext();
    m_doc = m_project->displayDocument(m_segments);
    ++m_docReset;
    rebuildBody();
    showToast(appLocalized(u"已恢复为 AI 生成的总结"_s));
}

void ProjectDetailView::startProcessing()
{
    if (m_services.coordinator && m_services.context && m_project)
        m_services.coordinator->start(*m_project, *m_services.context, false);
}

void ProjectDetailView::cancelProcessing()
{
    if (m_services.cancelProcessing && m_project)
        m_services.cancelProcessing(*m_project);
}

// --- Layout ---

void ProjectDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

bool ProjectDetailView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_content && event->type() == QEvent::Resize)
        || (watched == m_tabBar && event->type() == QEvent::LayoutRequest))
        layoutLayers();
    return QWidget::eventFilter(watched, event);
}

void ProjectDetailView::layoutLayers()
{
    if (m_layingOut || !m_content || !m_titleBlock || !m_tabBar)
        return;
    m_layingOut = true;
    const int width = m_content->width();
    // Measuring moves the layer, which asks for another pass; two settle it.
    for (int pass = 0; pass < 2; ++pass) {
        QLayout *titleLayout = m_titleBlock->layout();
        const int titleHeight = titleLayout && titleLayout->hasHeightForWidth()
                                    ? titleLayout->totalHeightForWidth(width)
                                    : m_titleBlock->sizeHint().height();
        m_layer->measureTitle(titleHeight);
        m_layer->measureBar(m_tabBar->sizeHint().height());
        m_layer->measureTabs(m_tabBar->tabRow()->sizeHint().height(), m_topInset);
    }
    if (m_body) {
        m_body->setGeometry(0, int(m_topInset), width, std::max(0, m_content->height() - int(m_topInset)));
        m_body->layerChanged();
    }
    m_pinned->place(m_topInset, width);
    m_titleOverlay->place(m_topInset, width);
    m_titleOverlay->raise();
    if (m_toast) {
        m_toastView->place(m_content->rect());
        m_toastView->raise();
    }
    m_layingOut = false;
}

} // namespace pelko
