#include "ui/notes/notes_panel_content.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "live/notes/live_presence_model.h"
#include "live/notes/recording_notes_relay.h"
#include "model/document/chained_notes.h"
#include "model/meeting_project.h"
#include "notes/notes_write_back.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"
#include "ui/notes/notes_format_sheet.h"

#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_panel_content_detail {

constexpr int kNotesDocData = int(MeetingProject::Property::notesDocData);
constexpr int kCategoryID = int(MeetingProject::Property::categoryID);

bool isStored(const MeetingProject *recording)
{
    return recording && recording->context();
}

} // namespace notes_panel_content_detail

NotesLockCover::NotesLockCover(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    repaintOnColorChange(this);
}

void NotesLockCover::setDeviceName(const QString &name)
{
    m_deviceName = name;
    update();
}

QString NotesLockCover::text() const
{
    return bilingualPlainText(u"正在「%1」上编辑"_s, u"Being edited on “%1”"_s).arg(m_deviceName);
}

void NotesLockCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(14, FontWeight::semibold);
    const QString message = text();
    const qreal width = std::min<qreal>(this->width() - 32, QFontMetricsF(font).horizontalAdvance(message) + 40);
    const QRectF card(QPointF((this->width() - width) / 2, 140), QSizeF(width, 48));
    paintCardBackground(painter, card, 14);
    painter.setFont(font);
    painter.setPen(primaryTextColor().color());
    painter.drawText(card, Qt::AlignCenter, QFontMetricsF(font).elidedText(message, Qt::ElideRight, card.width() - 24));
}

NotesPanelContent::NotesPanelContent(MeetingProject &project, LibraryStore &context, ChatPanelState &state,
                                     RecordingNotesRelay *relay, QWidget *parent)
    : QWidget(parent)
    , m_project(&project)
    , m_projectID(project.id())
    , m_categoryID(project.categoryID())
    , m_context(&context)
    , m_state(state)
    , m_relay(relay)
    , m_presence(new LivePresenceModel(this))
    , m_frost(new HeaderFrost(1, this))
    , m_slot(new FormatSheetSlot(m_bridge, state, this))
    , m_cover(new NotesLockCover(this))
{
    setObjectName(u"NotesPanelContent"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_cover->hide();
    connect(m_presence, &LivePresenceModel::lockedByChanged, this, &NotesPanelContent::lockChanged);
    connect(m_presence, &LivePresenceModel::readyChanged, this, &NotesPanelContent::refreshEditor);
    connect(m_presence, &LivePresenceModel::focusTokenChanged, this, &NotesPanelContent::refreshEditor);
    connect(&state, &ChatPanelState::headerBottomChanged, this, &NotesPanelContent::relayout);
    connect(&state, &ChatPanelState::painterRequestChanged, this,
            [this] { m_bridge.perform(FormatAction::plain(FormatAction::Type::formatPainter)); });
    connect(&state, &ChatPanelState::modeChanged, this, [this] {
        if (m_state.mode() != ChatPanelState::Mode::chat)
            return;
        m_bridge.flush();
        m_state.setPainterArmed(false);
    });
    // Foreground is anything but hidden or suspended; the lock's loops rest in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        const bool foreground = appState != Qt::ApplicationHidden && appState != Qt::ApplicationSuspended;
        if (foreground == m_presence->foreground)
            return;
        m_presence->foreground = foreground;
        if (!foreground)
            m_presence->stopLoops();
        else if (m_presence->recordingID())
            m_presence->startLoops();
    });
    if (m_relay)
        connect(m_relay, &RecordingNotesRelay::modelChanged, this, [this] {
            // The notes became live or stopped being live.
            const bool live = m_relay->isLive(m_projectID);
            if (live && !m_presence->recordingID())
                m_presence->attach(uuidText(m_projectID));
            else if (!live && m_presence->recordingID())
                m_presence->detach();
        });
    if (m_relay)
        connect(m_relay, &RecordingNotesRelay::reloadsChanged, this, [this](const QUuid &recording) {
            for (const QPointer<MeetingProject> &shown : liveRecordings())
                if (shown->id() == recording) {
                    reloadChain(false);
                    ++m_replaceToken;
                    refreshEditor();
                    return;
                }
        });

    // Appear: the chain, the lock's callbacks, and the lock itself when the notes are live.
    reloadChain(true);
    wirePresence();
    attachIfLive();
    relayout();
}

NotesPanelContent::~NotesPanelContent()
{
    m_bridge.flush();
    m_presence->detach();
}

const SummaryDocument &NotesPanelContent::emptyDocument()
{
    static const SummaryDocument document = [] {
        SummaryDocument empty;
        empty.version = 1;
        DocBlock block;
        block.kind = DocBlock::Kind::text;
        block.runs = {DocRun{}};
        empty.blocks = {block};
        return empty;
    }();
    return document;
}

void NotesPanelContent::setTopInset(double inset)
{
    m_topInset = inset;
    relayout();
}

double NotesPanelContent::headerTop() const
{
    return std::max(m_topInset, m_state.headerBottom().value_or(m_topInset));
}

double NotesPanelContent::menuRowInset() const
{
    // Room for the chapter menu's button while it shows: the text starts at least 38 points below the inset.
    const bool menuShown = m_chain || (m_project && ChainedNotes::isRecording(*m_project));
    if (!menuShown)
        return 0;
    return std::max(0.0, m_topInset + 4 + 34 - (headerTop() + 8));
}

double NotesPanelContent::headerSolidFraction() const
{
    const double t = headerTop();
    return std::min(1.0, t > 1 ? m_topInset / t : m_topInset);
}

ChainedNotes::Recordings NotesPanelContent::liveRecordings() const
{
    ChainedNotes::Recordings result;
    const ChainedNotes::Recordings all = m_chain ? *m_chain : ChainedNotes::Recordings{m_project};
    for (const QPointer<MeetingProject> &recording : all)
        if (notes_panel_content_detail::isStored(recording))
            result.append(recording);
    return result;
}

std::vector<std::optional<QByteArray>> NotesPanelContent::storedNotesData() const
{
    std::vector<std::optional<QByteArray>> data;
    for (const QPointer<MeetingProject> &recording : liveRecordings())
        data.push_back(recording->notesDocData());
    return data;
}

bool NotesPanelContent::notesChangedElsewhere() const
{
    const ChainedNotes::Recordings shown = liveRecordings();
    const qsizetype expected = m_chain ? m_chain->size() : 1;
    if (shown.size() != expected)
        return true;
    return std::any_of(shown.cbegin(), shown.cend(),
                       [this](const QPointer<MeetingProject> &recording) { return m_base.hasChanged(recording); });
}

void NotesPanelContent::reloadChain(bool scrollToCurrent)
{
    if (!notes_panel_content_detail::isStored(m_project) || !m_context)
        return;
    std::optional<QList<QUuid>> before;
    if (m_chain) {
        before.emplace();
        for (const ChainedNotes::Chapter &chapter : m_chapters)
            before->append(chapter.id);
    }
    m_chain = ChainedNotes::chain(*m_project, *m_context);
    m_chainChecked = true;
    if (m_chain) {
        m_chapters = ChainedNotes::chapters(*m_chain);
        m_chainedDoc = ChainedNotes::joinedDocument(*m_chain);
        if (scrollToCurrent) {
            for (qsizetype i = 0; i < m_chain->size(); ++i) {
                if (m_chain->at(i) && m_chain->at(i)->id() == m_projectID) {
                    m_visibleChapter = int(i);
                    m_scrollOrigin = ChainedNotes::kHeadingOrigin - i;
                    ++m_scrollToken;
                    break;
                }
            }
        }
    } else {
        m_chapters.clear();
        m_chainedDoc.reset();
    }
    m_base.capture(m_chain ? *m_chain : ChainedNotes::Recordings{m_project});
    watchRecordings();
    refreshEditor();
}

void NotesPanelContent::watchRecordings()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_recordingWatches))
        disconnect(connection);
    m_recordingWatches.clear();
    for (const QPointer<MeetingProject> &recording : liveRecordings()) {
        MeetingProject *watched = recording;
        m_recordingWatches.append(connect(watched, &StoredRecord::changed, this, [this, watched](int property) {
            recordingChanged(watched, property);
        }));
        m_recordingWatches.append(connect(watched, &QObject::destroyed, this, [this] {
            // A recording of the chain is gone: reload without it once the deletion has finished.
            QTimer::singleShot(0, this, &NotesPanelContent::checkExternalChanges);
        }));
    }
}

void NotesPanelContent::recordingChanged(MeetingProject *recording, int property)
{
    if (property == notes_panel_content_detail::kNotesDocData) {
        // After the write that changed it has finished (it may be this page's own save).
        QTimer::singleShot(0, this, &NotesPanelContent::checkExternalChanges);
    } else if (property == notes_panel_content_detail::kCategoryID && recording == m_project
               && m_project->categoryID() != m_categoryID) {
        m_categoryID = m_project->categoryID();
        m_bridge.flush();
        reloadChain(true);
        ++m_reloadToken;
        refreshEditor();
    }
}

void NotesPanelContent::save(const SummaryDocument &document)
{
    if (!m_context || !notes_panel_content_detail::isStored(m_project))
        return;
    if (!m_chain) {
        if (ChainedNotes::saveRecordingNotes(document.version, document.blocks, document.feedback, m_project, &m_base,
                                             *m_context))
            showMergeNotice();
        return;
    }
    switch (ChainedNotes::save(document.blocks, *m_chain, &m_base, *m_context)) {
    case ChainedNotes::SaveOutcome::done:
        break;
    case ChainedNotes::SaveOutcome::rebuild:
        showMergeNotice();
        break;
    case ChainedNotes::SaveOutcome::headingsBroken: {
        // The headings go back where they belong and the user's text stays: show that document and store it,
        // rather than reloading the stored notes and losing what was typed since the last save.
        SnackbarCenter::shared().show(bilingualText(u"章节标题不能删除，已恢复"_s,
                                                    u"Chapter titles can’t be deleted, so it was restored"_s),
                                      {}, kNoticeSeconds);
        const SummaryDocument restored = ChainedNotes::restoringHeadings(document.blocks, *m_chain, &m_base);
        m_chainedDoc = restored;
        ++m_replaceToken;
        refreshEditor();
        if (ChainedNotes::save(restored.blocks, *m_chain, &m_base, *m_context) == ChainedNotes::SaveOutcome::rebuild)
            showMergeNotice();
        break;
    }
    }
}

void NotesPanelContent::showMergeNotice()
{
    SnackbarCenter::shared().show(bilingualText(u"已合并另一台设备的修改"_s, u"Merged changes from another device"_s),
                                  {}, kNoticeSeconds);
    if (isComposing()) {
        checkExternalChanges();
        return;
    }
    reloadChain(false);
    ++m_replaceToken;
    refreshEditor();
}

bool NotesPanelContent::isComposing() const
{
    return m_editor && m_editor->textView() && m_editor->textView()->isComposing();
}

void NotesPanelContent::checkExternalChanges()
{
    if (!notesChangedElsewhere())
        return;
    if (isComposing()) {
        // Each new trigger starts the wait afresh.
        m_reloadRetry = Clock::shared().callAfter(Milliseconds(kComposeRetryMs), this, [this] {
            m_reloadRetry.reset();
            checkExternalChanges();
        });
        return;
    }
    m_reloadRetry.reset();
    m_bridge.flush();
    if (notesChangedElsewhere()) {
        reloadChain(false);
        ++m_replaceToken;
        refreshEditor();
    }
}

void NotesPanelContent::wirePresence()
{
    const QPointer<NotesPanelContent> self(this);
    const QUuid recording = m_projectID;
    m_presence->flushEditor = [self] {
        if (self)
            self->m_bridge.flush();
    };
    m_presence->onLost = [self, recording] { return handOver(self, recording, false); };
    m_presence->onRelease = [self, recording] { return handOver(self, recording, true); };
    m_presence->onGained = [self, recording] { return takeBack(self, recording); };
    m_presence->onLateCheck = [self, recording] { return takeBack(self, recording); };
}

QCoro::Task<> NotesPanelContent::handOver(QPointer<NotesPanelContent> self, QUuid recording, bool release)
{
    if (!self)
        co_return;
    if (!release)
        self->m_handOverStarted = true;
    self->m_bridge.flush();
    RecordingNotesRelay *relay = self->m_relay;
    if (relay && relay->follows(recording)) {
        QCoro::Task<> push = relay->pushLocalNow();
        co_await std::move(push);
    } else if (!release && LivePresenceModel::syncNowAndWait) {
        QCoro::Task<> sync = LivePresenceModel::syncNowAndWait(8);
        co_await std::move(sync);
    }
    if (self && !release) {
        // Handed over: now the lock card may show.
        self->m_handingOver = false;
        self->m_handOverStarted = false;
        self->refreshCover();
    }
}

QCoro::Task<> NotesPanelContent::takeBack(QPointer<NotesPanelContent> self, QUuid recording)
{
    if (!self)
        co_return;
    const std::vector<std::optional<QByteArray>> before = self->storedNotesData();
    if (self->m_relay) {
        QCoro::Task<> pull = LivePresenceModel::pullLatest(recording, *self->m_relay);
        co_await std::move(pull);
    } else if (LivePresenceModel::syncNowAndWait) {
        QCoro::Task<> sync = LivePresenceModel::syncNowAndWait(8);
        co_await std::move(sync);
    }
    if (!self || self->m_projectID != recording)
        co_return;
    if (self->storedNotesData() != before) {
        self->reloadChain(false);
        ++self->m_replaceToken;
        self->refreshEditor();
    }
}

void NotesPanelContent::attachIfLive()
{
    if (m_relay && m_relay->isLive(m_projectID))
        m_presence->attach(uuidText(m_projectID));
}

void NotesPanelContent::lockChanged()
{
    if (m_presence->isLocked()) {
        closeFormatSheet();
        // The card waits until the text has been handed over, when a hand-over follows in this turn.
        m_handingOver = true;
        m_handOverStarted = false;
        QTimer::singleShot(0, this, [this] {
            if (!m_handOverStarted) {
                m_handingOver = false;
                refreshCover();
            }
        });
    } else {
        m_handingOver = false;
    }
    refreshEditor();
    refreshCover();
}

void NotesPanelContent::refreshCover()
{
    const bool locked = m_presence->isLocked() && !m_handingOver && m_editor;
    if (locked && m_presence->lockedBy())
        m_cover->setDeviceName(m_presence->lockedBy()->deviceName);
    if (m_editor) {
        if (locked && !m_editor->graphicsEffect()) {
            auto *blur = new QGraphicsBlurEffect(m_editor);
            blur->setBlurRadius(6);
            m_editor->setGraphicsEffect(blur);
        } else if (!locked && m_editor->graphicsEffect()) {
            m_editor->setGraphicsEffect(nullptr);
        }
    }
    m_cover->setVisible(locked);
    if (locked)
        m_cover->raise();
}

void NotesPanelContent::closeFormatSheet()
{
    if (m_state.formatSheetOpen())
        m_state.setFormatSheetOpen(false); // which also unpins it
}

void NotesPanelContent::refreshEditor()
{
    if (!m_chainChecked || !m_project)
        return;
    SummaryEditorView::Params params;
    const QString id = uuidText(m_projectID);
    params.docKey = (m_chain ? u"chained-"_s : u"notes-"_s) + id + u'-' + QString::number(m_reloadToken);
    if (m_chain)
        params.document = m_chainedDoc.value_or(emptyDocument());
    else
        params.document = m_project->notesDocument().value_or(emptyDocument());
    params.projectID = m_projectID;
    const double top = headerTop();
    const double menu = menuRowInset();
    params.topMargin = menu + top + 8;
    params.mode = DocEditorMode::notes;
    params.bridge = &m_bridge;
    params.notesTitle = m_project->displayTitle();
    params.bottomMargin = m_chain ? std::max(60.0, height() - top - 8 - menu - 40) : 60.0;
    if (!m_chain)
        params.placeholder = appLocalized(u"从这里开始写"_s);
    params.scrollOrigin = m_scrollOrigin;
    params.scrollToken = m_scrollToken;
    params.replaceToken = m_replaceToken;
    const QPointer<NotesPanelContent> self(this);
    params.onSave = [self](const SummaryDocument &document) {
        if (self)
            self->save(document);
    };
    if (m_chain)
        params.onVisibleChapter = [self](qint64 chapter) {
            if (self && self->m_visibleChapter != int(chapter))
                self->m_visibleChapter = int(chapter);
        };
    params.editable = m_presence->canEdit();
    params.focusEndToken = m_presence->focusToken();
    params.onType = [self] {
        if (self)
            self->m_presence->noteTyping();
    };
    if (!m_editor) {
        m_editor = new SummaryEditorView(params, this);
        m_editor->textView()->installEventFilter(this);
        m_editor->show();
        m_frost->raise();
        m_slot->raise();
        m_cover->raise();
        relayout();
    } else {
        m_editor->update(params);
    }
}

void NotesPanelContent::relayout()
{
    const double top = headerTop();
    if (m_editor)
        m_editor->setGeometry(rect());
    m_frost->setSolidUntil(headerSolidFraction());
    m_frost->setGeometry(0, 0, width(), int(std::lround(top)));
    const double maxHeight = std::max(160.0, height() - m_topInset - 6 - 12);
    m_slot->setMaxHeight(maxHeight);
    const int slotWidth = int(std::max(200.0, width() - 24.0));
    m_slot->setGeometry((width() - slotWidth) / 2, int(std::lround(m_topInset + 6)), slotWidth, int(maxHeight));
    m_cover->setGeometry(rect());
}

void NotesPanelContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    refreshEditor();
}

bool NotesPanelContent::closesOnEscape(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || !m_state.formatSheetOpen() || m_state.formatSheetPinned())
        return false;
    closeFormatSheet();
    return true;
}

void NotesPanelContent::keyPressEvent(QKeyEvent *event)
{
    if (!closesOnEscape(event))
        QWidget::keyPressEvent(event);
}

bool NotesPanelContent::eventFilter(QObject *watched, QEvent *event)
{
    // The editor sees Escape first; an open, unpinned sheet takes it.
    if (m_editor && watched == m_editor->textView() && event->type() == QEvent::KeyPress
        && closesOnEscape(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void NotesPanelContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frost->raise();
    m_slot->raise();
    m_cover->raise();
}

void NotesPanelContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_bridge.flush();
}

} // namespace pelko
