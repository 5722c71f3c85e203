/*
 * Shows the notes of one recording in an editor or, when ChainedNotes::chain finds a chain, the
 * joined notes of several recordings as one document. Stored notes go through reloadChain into
 * refreshEditor, which hands the editor its complete parameters; typed text comes back through
 * onSave into save. m_base is captured at each reload and is what stored notes are compared with
 * to notice changes made elsewhere. The reload, replace and scroll counters mark new requests to
 * the editor, so they must be raised before refreshEditor is called. A handover of the lock, a
 * course change and an outside change flush m_bridge before going on. The corner button opens a
 * popover over the same m_chapters list.
 */
#include "ui/notes/notes_panel_content.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "live/notes/live_presence_model.h"
#include "live/notes/recording_notes_relay.h"
#include "model/course_category.h"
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
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/live/notes_edit_lock.h"
#include "ui/notes/notes_category_menu.h"
#include "ui/notes/notes_format_sheet.h"
#include "ui/notes/notes_outline_pages.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QEnterEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_panel_content_detail {

// Kept as ints because StoredRecord::changed reports the changed property as an int, and
// recordingChanged compares the two directly.
constexpr int kNotesDocData = int(MeetingProject::Property::notesDocData);
constexpr int kCategoryID = int(MeetingProject::Property::categoryID);

// A null pointer counts as not stored, so a QPointer cleared by the deletion of its recording can
// be passed in directly.
bool isStored(const MeetingProject *recording)
{
    return recording && recording->context();
}

constexpr qreal kMenuButtonSide = 32;
constexpr qreal kMenuButtonPadding = 9.75;
constexpr qreal kChapterRowHeight = 36;
constexpr qreal kPopoverGap = 1;
// The popover's arrow, pointing up at the button it hangs from.
constexpr qreal kArrowHeight = 7;
constexpr qreal kArrowHalfWidth = 9;

// The round corner button with the three-line symbol; quieter while the running recording has no course.
class ChapterMenuButton : public QAbstractButton
{
public:
    explicit ChapterMenuButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(int(kMenuButtonSide), int(kMenuButtonSide));
        setCursor(Qt::PointingHandCursor);
        repaintOnColorChange(this);
    }
    void setQuiet(bool quiet)
    {
        m_quiet = quiet;
        update();
    }
    bool isQuiet() const { return m_quiet; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset keeps the outline inside the widget: a side of 32 gives a circle
        // from 0.5 to 31.5, so the pen is not cut off at the edge.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hairlineColor().color(), 0.5));
        painter.setBrush(underMouse() ? themePanelHoverFill().color() : themePanelFill().color());
        painter.drawEllipse(circle);
        const qreal side = 15;
        paintSymbol(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), u"line.3.horizontal"_s,
                    (m_quiet ? secondaryTextColor() : primaryTextColor()).color());
    }
    // The fill is chosen from underMouse() while painting, so entering and leaving each have to
    // ask for a repaint to make the hover colour follow the pointer.
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool m_quiet = false;
};

// A popover below the corner button: a card that closes on a click outside it and then reports being closed.
class ChapterPopover : public QWidget
{
public:
    ChapterPopover(QWidget *content, std::function<void()> onClosed, QWidget *parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          m_onClosed(std::move(onClosed))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(this);
        // The extra top margin leaves room for the arrow. The card is painted from 9 at the top
        // and 2 at the other sides, while the content starts at 13 and 6, so it sits 4 inside the
        // card all round. A change here has to be matched in paintEvent.
        layout->setContentsMargins(6, 6 + int(kArrowHeight), 6, 6);
        // Ties the popover's size to the size hint of its content, so the window grows and shrinks
        // with the outline while it is open.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // The layout reparents the content to this popover, which therefore owns it and deletes it
        // along with itself.
        layout->addWidget(content);
        repaintOnColorChange(this);
    }
    void closeQuietly()
    {
        // Cleared before close(), because closing leads to hideEvent, which would otherwise report
        // a close that the page itself asked for.
        m_onClosed = nullptr;
        close();
    }
    // Where the arrow's tip stands, across the popover: above the middle of the button.
    void setArrowX(qreal x)
    {
        m_arrowX = x;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card leaves the top strip to the arrow. Further down, the arrow's middle is kept at
        // least radius + kArrowHalfWidth = 21 from the card's sides, clear of the round corners: a
        // popover 312 wide has its card from 2 to 310, so x stays within 23 and 289. The std::max
        // there keeps the upper bound from falling below the lower one on a narrow card, which
        // std::clamp does not allow.
        const QRectF card = QRectF(rect()).adjusted(2, 2 + kArrowHeight, -2, -2);
        constexpr qreal radius = 12;
        paintCardBackground(painter, card, radius, themeSurfaceColor());
        // The arrow is part of the card: its fill covers the card's edge under it, its sides carry the edge on.
        const qreal x = std::clamp(m_arrowX.value_or(card.center().x()), card.left() + radius + kArrowHalfWidth,
                                   std::max(card.left() + radius + kArrowHalfWidth,
                                            card.right() - radius - kArrowHalfWidth));
        const ColorScheme scheme = Appearance::currentColorScheme();
        const QPointF tip(x, card.top() - kArrowHeight + 0.5);
        QPainterPath arrow(QPointF(x - kArrowHalfWidth, card.top() + 1));
        arrow.lineTo(tip);
        arrow.lineTo(x + kArrowHalfWidth, card.top() + 1);
        arrow.closeSubpath();
        painter.fillPath(arrow, themeSurfaceColor().resolved(scheme));
        // Left open on purpose: only the two slanted sides are stroked, so no line is drawn across
        // the arrow's base where it joins the card.
        QPainterPath sides(QPointF(x - kArrowHalfWidth - 0.5, card.top() + 0.5));
        sides.lineTo(tip);
        sides.lineTo(x + kArrowHalfWidth + 0.5, card.top() + 0.5);
        painter.setPen(QPen(ThemeStore::shared().cardStrokeColor().resolved(scheme), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(sides);
    }
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        // The callback is taken out of the member before it runs, so it is reported at most once,
        // even if the popover is hidden again.
        if (const std::function<void()> closed = std::exchange(m_onClosed, nullptr))
            closed();
    }

private:
    std::function<void()> m_onClosed;
    std::optional<qreal> m_arrowX;
};

} // namespace notes_panel_content_detail

// The order at the end matters: the chain is loaded first, because refreshEditor does nothing
// until m_chainChecked is set, and the presence callbacks are wired before attachIfLive can attach
// the lock. The relay may be null; the notes then never attach to the lock here.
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
{
    setObjectName(u"NotesPanelContent"_s);
    // No stop of its own (a screen reader would meet a nameless filler): its controls and its editor take the
    // focus, and the Escape they leave comes up here.
    setFocusPolicy(Qt::NoFocus);
    connect(m_presence, &LivePresenceModel::lockedByChanged, this, &NotesPanelContent::lockChanged);
    connect(m_presence, &LivePresenceModel::readyChanged, this, &NotesPanelContent::refreshEditor);
    connect(m_presence, &LivePresenceModel::focusTokenChanged, this, &NotesPanelContent::refreshEditor);
    connect(&state, &ChatPanelState::headerBottomChanged, this, &NotesPanelContent::relayout);
    connect(&state, &ChatPanelState::painterRequestChanged, this,
            [this] { m_bridge.perform(FormatAction::plain(FormatAction::Type::formatPainter)); });
    connect(&state, &ChatPanelState::modeChanged, this, [this] {
        if (m_state.mode() != ChatPanelState::Mode::chat)
            return;
        // Entering chat mode saves what is pending and disarms the format painter, so that it is
        // not still armed when the notes come back.
        m_bridge.flush();
        m_state.setPainterArmed(false);
    });
    // Foreground is anything but hidden or suspended; the lock's loops rest in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        const bool foreground = appState != Qt::ApplicationHidden && appState != Qt::ApplicationSuspended;
        // An application state can change without crossing the foreground line, for example from
        // active to inactive. Returning here keeps the loops from being started or stopped twice.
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
            // Attaches or detaches only on a real change: modelChanged can arrive while the lock
            // already matches the relay, and recordingID() tells whether it is attached.
            if (live && !m_presence->recordingID())
                m_presence->attach(uuidText(m_projectID));
            else if (!live && m_presence->recordingID())
                m_presence->detach();
        });
    if (m_relay)
        connect(m_relay, &RecordingNotesRelay::reloadsChanged, this, [this](const QUuid &recording) {
            // A reload of any recording in the chain matters, not just of the page's own. The
            // return after the first match also ends the loop once reloadChain has replaced the
            // chain.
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

// Flushed while the members are still alive, since the save it can set off uses the chain, the
// base and the library. Only then is the lock given up.
NotesPanelContent::~NotesPanelContent()
{
    m_bridge.flush();
    m_presence->detach();
}

// Stands in where a recording has no notes yet. It holds one text block with one empty run rather
// than no blocks at all, and is built once and shared by all pages.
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

// The lower of the two edges wins: with an inset of 50, a header bottom of 90 gives 90, while a
// header bottom of 30, or none, gives 50.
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
    // refreshEditor adds this to headerTop() + 8. With an inset of 50 and no header below it, this
    // gives 50 + 38 - 58 = 30 and the text starts at 30 + 50 + 8 = 88, which is 38 below the
    // inset. With a header bottom of 90 the sum is negative, so 0 is returned and the text starts
    // at 98.
    return std::max(0.0, m_topInset + 4 + 34 - (headerTop() + 8));
}

// The share of the frost's height that stays solid: an inset of 50 under a header bottom of 80
// gives 0.625. A header top of 1 or less is not divided by, and the result never exceeds 1.
double NotesPanelContent::headerSolidFraction() const
{
    const double t = headerTop();
    return std::min(1.0, t > 1 ? m_topInset / t : m_topInset);
}

// Without a chain the page's own recording stands as a list of one, so callers need no separate
// case. Deleted recordings and those without a context are dropped, so the result can be shorter
// than the chain, or empty.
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

// A shorter list than the one loaded means that a recording has gone, which counts as a change
// too. For the rest, m_base decides whether the stored notes differ from what was captured.
bool NotesPanelContent::notesChangedElsewhere() const
{
    const ChainedNotes::Recordings shown = liveRecordings();
    const qsizetype expected = m_chain ? m_chain->size() : 1;
    if (shown.size() != expected)
        return true;
    return std::any_of(shown.cbegin(), shown.cend(),
                       [this](const QPointer<MeetingProject> &recording) { return m_base.hasChanged(recording); });
}

// Rebuilds all that derives from the stored notes: chain, chapters, joined document, base and
// watches. It does not flush, so callers with typed text to keep flush first. To have the text of
// an open editor replaced, they also raise m_replaceToken or m_reloadToken afterwards and refresh
// again.
void NotesPanelContent::reloadChain(bool scrollToCurrent)
{
    if (!notes_panel_content_detail::isStored(m_project) || !m_context)
        return;
    // The chapter ids from before the reload, kept to see whether the list has changed; it stays
    // empty when there was no chain.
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
                    // Headings are addressed by counting down from kHeadingOrigin: chapter 0 is
                    // the origin itself and chapter 2 is the origin minus 2. goToChapter uses the
                    // same rule.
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
    QList<QUuid> after;
    for (const ChainedNotes::Chapter &chapter : m_chapters)
        after.append(chapter.id);
    // A picked chapter is remembered by its index, which means something only within the same
    // list. If chapter 1 of four disappears, a remembered 2 would point at a different chapter, so
    // the pick is dropped whenever the ids or their order change.
    if (before.value_or(QList<QUuid>()) != after)
        m_menuPicked.reset();
    // Must follow the new chain: the base has to describe exactly the recordings now shown, or
    // notesChangedElsewhere would compare against the previous ones.
    m_base.capture(m_chain ? *m_chain : ChainedNotes::Recordings{m_project});
    watchRecordings();
    refreshEditor();
}

// The old connections are dropped first, since recordings often stay in the chain across reloads
// and would otherwise report each change several times. Only stored recordings are watched.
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

// Changed notes of any watched recording lead to a check, but a changed course counts only for the
// page's own recording, and only when it differs from the one last seen.
void NotesPanelContent::recordingChanged(MeetingProject *recording, int property)
{
    if (property == notes_panel_content_detail::kNotesDocData) {
        // After the write that changed it has finished (it may be this page's own save).
        QTimer::singleShot(0, this, &NotesPanelContent::checkExternalChanges);
    } else if (property == notes_panel_content_detail::kCategoryID && recording == m_project
               && m_project->categoryID() != m_categoryID) {
        m_categoryID = m_project->categoryID();
        // Flushed before the reload, so that pending text is saved into the chain it was typed in
        // rather than split over the chapters of the new course.
        m_bridge.flush();
        reloadChain(true);
        // The reload token is part of the document key, so after a course change the editor
        // receives a new key and not just new content under the old one.
        ++m_reloadToken;
        refreshEditor();
        // An open outline takes the new course and its chapters.
        if (NotesOutlinePages *outline = outlinePages(); outline && m_project)
            outline->update(outlineParams());
    }
}

// Without a chain the whole document goes to the one recording. With one, ChainedNotes::save takes
// the joined blocks and its outcome decides what the editor must show next. Both paths are given
// m_base to tell the user's edits from changes made elsewhere.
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

// While an input method is composing, the text must not be replaced under it, so the reload is
// left to checkExternalChanges, which waits and tries again.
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

// Runs after any change of the stored notes, including the page's own saves, and ends at once when
// they match the base.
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
    // Asked again because the flush may have saved and merged the pending text, which can already
    // have settled the difference; a second reload would then replace the text for nothing.
    if (notesChangedElsewhere()) {
        reloadChain(false);
        ++m_replaceToken;
        refreshEditor();
    }
}

void NotesPanelContent::wirePresence()
{
    // The callbacks hold a guarded pointer rather than this, as the tasks they start can still be
    // waiting when the page is destroyed.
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

// Saves the typed text, then passes it on: through the relay when it follows this recording,
// otherwise by a sync, which is skipped on a voluntary release. The relay is copied to a local and
// self is not touched after a wait, since the page may be gone by then.
QCoro::Task<> NotesPanelContent::handOver(QPointer<NotesPanelContent> self, QUuid recording, bool release)
{
    if (!self)
        co_return;
    self->m_bridge.flush();
    RecordingNotesRelay *relay = self->m_relay;
    if (relay && relay->follows(recording)) {
        QCoro::Task<> push = relay->pushLocalNow();
        co_await std::move(push);
    } else if (!release && LivePresenceModel::syncNowAndWait) {
        QCoro::Task<> sync = LivePresenceModel::syncNowAndWait(8);
        co_await std::move(sync);
    }
}

// Fetches the latest notes once the lock is gained. The parameters are taken by value because a
// coroutine outlives the call that started it, and references could dangle across the wait.
QCoro::Task<> NotesPanelContent::takeBack(QPointer<NotesPanelContent> self, QUuid recording)
{
    if (!self)
        co_return;
    // Recorded before the fetch, so that the editor's text is replaced only if the fetch really
    // brought something different. A changed number of recordings counts as a difference too.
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
    // The lock around the editor blurs it and shows the card; the page closes its sheet and stops editing.
    if (m_presence->isLocked())
        closeFormatSheet();
    refreshEditor();
}

// A running recording comes first, chained or not, because its menu also offers the choice of
// course. A finished one has a menu only when there are chapters to list.
NotesPanelContent::MenuKind NotesPanelContent::menuKind() const
{
    if (m_project && ChainedNotes::isRecording(*m_project))
        return MenuKind::courseAndChapters;
    return m_chain ? MenuKind::chapters : MenuKind::none;
}

void NotesPanelContent::refreshMenuButton()
{
    const MenuKind kind = menuKind();
    if (kind == MenuKind::none) {
        // The popover hangs from the button and is closed before the button is deleted;
        // setChaptersShown refuses to open one without it.
        setChaptersShown(false);
        delete m_menuButton;
        m_menuButton = nullptr;
        return;
    }
    if (!m_menuButton) {
        m_menuButton = new notes_panel_content_detail::ChapterMenuButton(this);
        connect(m_menuButton, &QAbstractButton::clicked, this, [this] { setChaptersShown(!m_chaptersShown); });
        m_menuButton->show();
        relayout();
    }
    const bool course = kind == MenuKind::courseAndChapters;
    const QString label = course ? bilingualText(u"课程和章节"_s, u"Course and Chapters"_s)
                                 : bilingualText(u"章节"_s, u"Chapters"_s);
    m_menuButton->setToolTip(label);
    m_menuButton->setAccessibleName(label);
    static_cast<notes_panel_content_detail::ChapterMenuButton *>(m_menuButton)
        ->setQuiet(course && !m_project->categoryID());
    // The edit lock fills the whole page and is created after the first widgets, so the button is
    // lifted above it at every refresh to stay visible.
    m_menuButton->raise();
}

QList<CourseCategory *> NotesPanelContent::categories() const
{
    if (!m_context)
        return {};
    return m_context->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
        .value_or(QList<CourseCategory *>());
}

// The user's pick wins, then the page's own recording, then the last chapter, and 0 for an empty
// list. With chapters 0 to 2 and the own recording at 2, picking 1 gives 1, and dropping the pick
// gives 2 again.
qint64 NotesPanelContent::currentChapter() const
{
    const auto has = [this](const auto &matches) {
        return std::find_if(m_chapters.cbegin(), m_chapters.cend(), matches);
    };
    if (m_menuPicked) {
        if (auto found = has([this](const ChainedNotes::Chapter &c) { return c.index == *m_menuPicked; });
            found != m_chapters.cend())
            return found->index;
    }
    if (auto own = has([this](const ChainedNotes::Chapter &c) { return c.id == m_projectID; }); own != m_chapters.cend())
        return own->index;
    return m_chapters.empty() ? 0 : m_chapters.back().index;
}

void NotesPanelContent::goToChapter(qint64 index)
{
    m_visibleChapter = int(index);
    m_scrollOrigin = ChainedNotes::kHeadingOrigin - index;
    // Raised even when the origin stays the same, so that picking the same chapter twice still
    // counts as a new request to scroll.
    ++m_scrollToken;
    refreshEditor();
}

// Needs a live m_project; both callers have checked it. The callbacks outlive this call, so they
// go through the guarded pointer.
NotesOutlinePages::Params NotesPanelContent::outlineParams()
{
    const QPointer<NotesPanelContent> self(this);
    NotesOutlinePages::Params params;
    params.selected = m_project->categoryID();
    params.chapters = m_chapters;
    params.visibleChapter = currentChapter();
    params.categories = categories();
    params.onPick = [self](const std::optional<QUuid> &course) {
        if (self && self->m_project)
            assignRecordingCourse(*self->m_project, course, self->categories());
    };
    params.onChapter = [self](const ChainedNotes::Chapter &chapter) {
        if (!self)
            return;
        self->m_menuPicked = chapter.index;
        self->goToChapter(chapter.index);
    };
    params.dismiss = [self] {
        // Closing waits for the event loop, so that the outline's own handler finishes before its
        // popover goes away.
        if (self)
            QTimer::singleShot(0, self, [self] { self->setChaptersShown(false); });
    };
    // Opens on the chapters when a course is set and on the courses otherwise. It matters only for
    // a new outline, since an update keeps the page being shown.
    params.onChapters = m_project->categoryID().has_value();
    return params;
}

QWidget *NotesPanelContent::makePopoverContent()
{
    const QPointer<NotesPanelContent> self(this);
    if (menuKind() == MenuKind::courseAndChapters)
        return new NotesOutlinePages(outlineParams());
    NotesChapterRow::Measures measures;
    measures.padding = 12;
    measures.spacing = 8;
    measures.markerWidth = 3;
    measures.markerHeight = 16;
    auto *list = new NotesChapterList(m_chapters, measures, 6, [self](const ChainedNotes::Chapter &chapter) {
        if (!self)
            return;
        QTimer::singleShot(0, self, [self] { self->setChaptersShown(false); });
        self->goToChapter(chapter.index);
    });
    // Twelve is the vertical padding of 6 above and below the rows. Five chapters give 5 * 36 + 12
    // = 192, while eleven would give 408 and are capped at 380, beyond which the list scrolls.
    const qreal rows = qreal(m_chapters.size()) * notes_panel_content_detail::kChapterRowHeight + 12;
    list->setFixedSize(NotesOutlinePages::kPageWidth, int(std::lround(std::min(NotesOutlinePages::kListCap, rows))));
    list->setCurrent(m_visibleChapter);
    return list;
}

// m_chaptersShown and m_popover change together. The popover can be closed from two sides: by this
// page, quietly, or by a click outside it, which reports back through the callback below.
void NotesPanelContent::setChaptersShown(bool shown)
{
    if (!m_menuButton)
        shown = false;
    if (shown == m_chaptersShown && bool(m_popover) == shown)
        return;
    m_chaptersShown = shown;
    if (!shown) {
        if (m_popover) {
            auto *popover = static_cast<notes_panel_content_detail::ChapterPopover *>(m_popover.data());
            // Let go of before closing, so that nothing run by the close finds the old popover
            // through m_popover.
            m_popover = nullptr;
            popover->closeQuietly();
            popover->deleteLater();
        }
        return;
    }
    const QPointer<NotesPanelContent> self(this);
    auto *popover = new notes_panel_content_detail::ChapterPopover(makePopoverContent(), [self] {
        // This runs inside the popover's own hideEvent, so it is deleted later and not on the
        // spot.
        if (self && self->m_chaptersShown) {
            self->m_chaptersShown = false;
            if (self->m_popover)
                self->m_popover->deleteLater();
            self->m_popover = nullptr;
        }
    }, this);
    m_popover = popover;
    popover->adjustSize();
    // Below the button, centred on it, kept on the screen.
    const QPoint anchor = m_menuButton->mapToGlobal(QPoint(m_menuButton->width() / 2, m_menuButton->height()));
    QPoint at(anchor.x() - popover->width() / 2, anchor.y() + int(notes_panel_content_detail::kPopoverGap));
    if (QScreen *screen = m_menuButton->screen()) {
        const QRect area = screen->availableGeometry();
        // Kept within the screen, with the arrow still aimed at the button. On an area from 0 to
        // 1919, a popover 312 wide under a button centred at 1890 moves from 1734 to 1607, and its
        // arrow stands at 1890 - 1607 = 283. The std::max keeps the bounds in order when the
        // popover is wider than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
    }
    popover->move(at);
    popover->setArrowX(anchor.x() - at.x());
    popover->show();
    // Done after show(), when the list has its final size to centre the row in.
    if (auto *list = qobject_cast<NotesChapterList *>(chapterList()))
        list->centreCurrent();
}

NotesOutlinePages *NotesPanelContent::outlinePages() const
{
    return m_popover ? m_popover->findChild<NotesOutlinePages *>() : nullptr;
}

NotesChapterList *NotesPanelContent::chapterList() const
{
    return m_popover ? m_popover->findChild<NotesChapterList *>() : nullptr;
}

void NotesPanelContent::closeFormatSheet()
{
    if (m_state.formatSheetOpen())
        m_state.setFormatSheetOpen(false); // which also unpins it
}

// The one place where the editor's parameters are put together, called after every change of state
// that the editor must follow. It returns early until reloadChain has run once, so a recording
// that is not stored gets no editor.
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
    // A chain gets a tall space after its text, so that even a short last chapter can scroll up to
    // the top. With a height of 800, a top of 50 and a menu inset of 30 this is 800 - 50 - 8 - 30
    // - 40 = 672, and never less than 60.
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
            if (self && self->m_visibleChapter != int(chapter)) {
                self->m_visibleChapter = int(chapter);
                // An open chapters list moves its marker along.
                if (NotesChapterList *list = self->chapterList(); list && self->menuKind() == MenuKind::chapters)
                    list->setCurrent(chapter);
            }
        };
    // A library that cannot be written keeps nothing typed: the notes are shown, not edited.
    params.editable = m_presence->canEdit() && !(m_context && m_context->isReadOnly());
    params.focusEndToken = m_presence->focusToken();
    params.onType = [self] {
        if (self)
            self->m_presence->noteTyping();
    };
    if (!m_editor) {
        // The editor is created on the first refresh and only updated afterwards, so the event
        // filter is installed once. Frost and sheet slot are raised because the new lock, which
        // holds the editor, would cover them.
        m_editor = new SummaryEditorView(params);
        m_editor->textView()->installEventFilter(this);
        m_lock = new NotesEditLock(*m_presence, m_editor, this);
        m_lock->show();
        m_frost->raise();
        m_slot->raise();
        relayout();
    } else {
        m_editor->update(params);
    }
    refreshMenuButton();
}

// Places everything that hangs from the top inset or the page's size. The lock, the button and the
// editor may not exist yet, so the first two are checked and the editor is left to its lock.
void NotesPanelContent::relayout()
{
    const double top = headerTop();
    if (m_lock)
        m_lock->setGeometry(rect());
    m_frost->setSolidUntil(headerSolidFraction());
    if (m_menuButton)
        m_menuButton->move(int(std::lround(width() - notes_panel_content_detail::kMenuButtonPadding
                                           - notes_panel_content_detail::kMenuButtonSide)),
                           int(std::lround(m_topInset + 4 + notes_panel_content_detail::kMenuButtonPadding)));
    m_frost->setGeometry(0, 0, width(), int(std::lround(top)));
    const double maxHeight = std::max(160.0, height() - m_topInset - 6 - 12);
    m_slot->setMaxHeight(maxHeight);
    // Leaves 12 on each side but never goes below 200: a page 400 wide gives a slot of 376 at x =
    // 12.
    const int slotWidth = int(std::max(200.0, width() - 24.0));
    m_slot->setGeometry((width() - slotWidth) / 2, int(std::lround(m_topInset + 6)), slotWidth, int(maxHeight));
}

void NotesPanelContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    // The editor's margins are worked out from the page's height, so a resize has to pass them on
    // again.
    refreshEditor();
}

// Returns true only when it has closed the sheet, which tells both callers to swallow the key. A
// pinned sheet stays open and Escape goes on to its usual handling.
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
}

// A spontaneous hide comes from the window system, such as minimizing, and leaves the editing as
// it is. When the application itself hides the page, pending text is saved.
void NotesPanelContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_bridge.flush();
}

} // namespace pelko
