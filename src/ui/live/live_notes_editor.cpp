/*
 * Keeps one block editor in step with the feed and the library by rebuilding its whole parameter
 * set in refresh, and takes the edits back through save. Both ask chain for the earlier
 * recordings: with none, the feed's document is shown and stored as it is, otherwise the chapters
 * are joined for showing and split again on saving. The base captured from those recordings goes
 * into each split save as what the chapters last held.
 */
#include "ui/live/live_notes_editor.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "live/feed/live_feed.h"
#include "live/notes/live_notes_model.h"
#include "model/meeting_project.h"
#include "notes/notes_write_back.h"
#include "ui/editor/summary_editor_view.h"

#include <QDateTime>
#include <QShowEvent>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_notes_editor_detail {

// The session's start as the cut-off of earlier recordings: ISO 8601 with fractional seconds, then without; else
// now.
Date cutOff(const std::optional<QString> &startedAt)
{
    if (startedAt) {
        for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
            const QDateTime parsed = QDateTime::fromString(*startedAt, format);
            if (parsed.isValid())
                return Date::fromDateTime(parsed);
        }
    }
    return Date::now();
}

// Text that is no UUID parses to the null one and counts as absent, so a malformed category leads
// to plain notes rather than a chain.
std::optional<QUuid> uuidOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(*text);
    return uuid.isNull() ? std::nullopt : std::optional(uuid);
}

} // namespace live_notes_editor_detail

LiveNotesEditor::LiveNotesEditor(LiveFeed &feed, LibraryStore *library, NotesEditorBridge *bridge, QWidget *parent)
    : QWidget(parent), m_feed(feed), m_library(library), m_bridge(bridge)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Queued for the event loop, so a signal raised while the editor is saving does not update
    // that editor inside its own call. With the pane as context, a refresh still queued when the
    // pane goes is dropped.
    const auto later = [this] { QTimer::singleShot(0, this, [this] { refresh(); }); };
    connect(&m_feed, &LiveFeed::sessionChanged, this, later);
    connect(&m_feed, &LiveFeed::notesDocChanged, this, later);
    // A new revision is handed to the editor at once, as its replace token, and only then is the
    // base captured again.
    connect(&m_feed.notes(), &LiveNotesModel::revisionChanged, this, [this] {
        refresh();
        captureBase();
    });
    if (m_library) {
        connect(m_library, &LibraryStore::contentsChanged, this, later);
        connect(m_library, &LibraryStore::recordEdited, this, later);
    }
    refresh();
}

LiveNotesEditor::~LiveNotesEditor()
{
    // The editor saves what it still holds as it goes: that save needs this pane whole, so the editor goes first
    // rather than with the children, after this pane's members.
    delete m_editor;
    m_editor = nullptr;
}

void LiveNotesEditor::setEditable(bool editable)
{
    if (std::exchange(m_editable, editable) != editable)
        refresh();
}

void LiveNotesEditor::setFocusEndToken(int token)
{
    if (std::exchange(m_focusEndToken, token) != token)
        refresh();
}

void LiveNotesEditor::setOnType(std::function<void()> onType)
{
    // Functions can't be compared, so unlike the setters above this one refreshes on each call.
    m_onType = std::move(onType);
    refresh();
}

// Worked out on each call rather than kept, so refresh, docKey and save see the library as it is
// at that moment. The library pointer empties itself when the store is destroyed, and the notes
// are plain from then on.
ChainedNotes::Recordings LiveNotesEditor::chain() const
{
    namespace detail = live_notes_editor_detail;
    const LiveSession &session = m_feed.session();
    const std::optional<QUuid> category = detail::uuidOf(session.categoryID);
    if (!category || !m_library)
        return {};
    return ChainedNotes::earlierRecordings(*category, detail::cutOff(session.startedAt), session.recordingID,
                                           *m_library);
}

QString LiveNotesEditor::liveChapterTitle() const
{
    const QString title = m_feed.session().title.value_or(QString()).trimmed();
    return title.isEmpty() ? bilingualText(u"这节课"_s, u"This class"_s) : title;
}

// Names the document the editor holds. Session s1 in category c1 with two earlier recordings gives
// "chained-live-s1-c1-2-0", and "chained-live-s1-c1-2-1" once titles had to be restored; without
// earlier recordings it is "live-notes-s1". A recording joining or leaving the chain therefore
// changes the key.
QString LiveNotesEditor::docKey() const
{
    const qsizetype earlier = chain().size();
    if (earlier == 0)
        return u"live-notes-"_s + m_feed.sessionID();
    return u"chained-live-%1-%2-%3-%4"_s.arg(m_feed.sessionID(), m_feed.session().categoryID.value_or(QString()))
        .arg(earlier)
        .arg(m_reload);
}

void LiveNotesEditor::refresh()
{
    const ChainedNotes::Recordings recordings = chain();
    const bool chained = !recordings.isEmpty();
    SummaryEditorView::Params params;
    if (chained) {
        std::vector<ChainedNotes::Part> parts;
        for (qsizetype i = 0; i < recordings.size(); ++i) {
            // An entry may be null: its chapter then has a title and no document, and the chapters
            // still line up with the recordings.
            const MeetingProject *recording = recordings[i];
            parts.push_back({ChainedNotes::chapterTitle(i, recording),
                             recording ? recording->notesDocument() : std::nullopt});
        }
        parts.push_back({liveChapterTitle(), m_feed.notesDoc()});
        params.document = ChainedNotes::joinedDocument(parts);
        // The live chapter is the last part, so its index equals the number of recordings: with
        // three earlier ones it is 3, and the origin is kHeadingOrigin - 3.
        params.scrollOrigin = ChainedNotes::kHeadingOrigin - qint64(recordings.size());
        params.scrollToken = 1;
    } else {
        params.document = m_feed.notesDoc();
        params.placeholder = appLocalized(u"从这里开始写"_s);
    }
    params.docKey = docKey();
    const QUuid project = QUuid::fromString(m_feed.session().recordingID.value_or(QString()));
    // The fallback is made once per pane, so the project id stays the same from one refresh to the
    // next.
    params.projectID = project.isNull() ? m_fallbackProject : project;
    params.topMargin = kTopMargin;
    params.bottomMargin = kBottomMargin;
    params.onSave = [this](const SummaryDocument &document) { save(document); };
    params.onJump = [](qint64) {};
    params.mode = DocEditorMode::notes;
    params.bridge = m_bridge;
    params.editable = m_editable;
    params.focusEndToken = m_focusEndToken;
    params.replaceToken = m_feed.notes().revision();
    params.onType = m_onType;

    // Compared and stored before the parameters are moved into the editor, as they can't be relied
    // on afterwards.
    const bool keyChanged = params.docKey != m_lastKey;
    m_lastKey = params.docKey;
    if (!m_editor) {
        m_editor = new SummaryEditorView(std::move(params), this);
        layout()->addWidget(m_editor);
    } else {
        m_editor->update(std::move(params));
    }
    // The constructor's refresh comes before the pane is shown; the base for that one is left to
    // showEvent.
    if (keyChanged && m_shownOnce)
        captureBase();
}

void LiveNotesEditor::captureBase()
{
    m_base.capture(chain());
}

void LiveNotesEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show captures. Hiding and showing the pane again keeps the base that edits
    // were started from.
    if (!std::exchange(m_shownOnce, true))
        captureBase();
}

void LiveNotesEditor::save(const SummaryDocument &document)
{
    const ChainedNotes::Recordings recordings = chain();
    // The document goes into the feed before the put is scheduled, here and in the chained cases
    // below.
    if (recordings.isEmpty() || !m_library) {
        m_feed.setNotesDoc(document);
        m_feed.notes().schedulePut(false, kPutDelaySeconds);
        return;
    }
    // Yields the live chapter's own document, or nothing when the chapters can't be told apart.
    std::optional<SummaryDocument> live = ChainedNotes::saveWithCurrent(document.blocks, recordings, &m_base,
                                                                        *m_library);
    if (live) {
        m_feed.setNotesDoc(*live);
        m_feed.notes().schedulePut(false, kPutDelaySeconds);
        return;
    }
    // A chapter title went missing, so the chapters can't be told apart as they are. Rather than dropping what was
    // typed since the last save, the titles are put back where the text best matches what each chapter last held
    // (the captured base, and the live notes last saved) and that is saved; the reload then shows the titles again
    // around the user's text.
    const SummaryDocument restored = ChainedNotes::restoringHeadings(
        document.blocks, recordings, &m_base, ChainedNotes::Part{liveChapterTitle(), m_feed.notesDoc()});
    live = ChainedNotes::saveWithCurrent(restored.blocks, recordings, &m_base, *m_library);
    if (live) {
        m_feed.setNotesDoc(*live);
        m_feed.notes().schedulePut(false, kPutDelaySeconds);
    }
    SnackbarCenter::shared().show(
        bilingualText(u"章节标题不能删除，已恢复"_s, u"Chapter titles can’t be deleted, so it was restored"_s), {},
        kRestoredToastSeconds);
    // The count is part of the chained key, so the coming refresh sees a new key and captures the
    // base again. That refresh is queued because save runs inside the editor's own callback.
    ++m_reload;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

} // namespace pelko
