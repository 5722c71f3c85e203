#pragma once
// The notes page of a recording's side panel: the block editor in notes mode under the frosted header band,
// holding either the recording's own notes or, with chained course notes, one document with a chapter per
// recording of the course. Every edit is saved back into the recordings; notes changed elsewhere (a sync, another
// device's live notes) are merged or reloaded, never while an input method composes; and the page joins the
// single-editor lock of live notes, so that only one device edits a recording's notes at a time.
#include "model/document/notes_base.h"
#include "model/document/summary_document.h"
#include "notes/course_chain.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/notes/notes_outline_pages.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class ChatPanelState;
class CourseCategory;
class FormatSheetSlot;
class HeaderFrost;
class LibraryStore;
class LivePresenceModel;
class MeetingProject;
class NotesChapterList;
class NotesEditLock;
class RecordingNotesRelay;
class ScheduledCall;
class SummaryEditorView;

class NotesPanelContent : public QWidget
{
    Q_OBJECT
public:
    // How long the page's notices stay, and how often a reload waits for an input method to finish.
    static constexpr double kNoticeSeconds = 3;
    static constexpr int kComposeRetryMs = 400;

    // `relay` follows live notes; none where the page never joins live notes (the tests).
    NotesPanelContent(MeetingProject &project, LibraryStore &context, ChatPanelState &state,
                      RecordingNotesRelay *relay = nullptr, QWidget *parent = nullptr);
    ~NotesPanelContent() override;

    // The document shown while there is none yet: one empty text paragraph.
    static const SummaryDocument &emptyDocument();

    // The height the window toolbar covers above the panel.
    void setTopInset(double inset);

    void reloadChain(bool scrollToCurrent);
    void save(const SummaryDocument &document);
    void showMergeNotice();
    void checkExternalChanges();
    void wirePresence();
    bool notesChangedElsewhere() const;
    ChainedNotes::Recordings liveRecordings() const;
    std::vector<std::optional<QByteArray>> storedNotesData() const;
    double menuRowInset() const;
    double headerSolidFraction() const;

    // What the page holds, for the host and its tests.
    MeetingProject *project() const { return m_project; }
    const std::optional<ChainedNotes::Recordings> &chain() const { return m_chain; }
    const std::vector<ChainedNotes::Chapter> &chapters() const { return m_chapters; }
    int visibleChapter() const { return m_visibleChapter; }
    // None until the chain has been looked at.
    SummaryEditorView *editor() const { return m_editor; }
    NotesEditorBridge &bridge() { return m_bridge; }
    LivePresenceModel &presence() const { return *m_presence; }
    FormatSheetSlot *formatSlot() const { return m_slot; }
    // The corner button over the page: course and chapters while the recording runs here, else chapters for
    // chained notes, else none.
    enum class MenuKind { none, courseAndChapters, chapters };
    MenuKind menuKind() const;
    QAbstractButton *chapterMenuButton() const { return m_menuButton; }
    // Opens or closes the popover of the corner button.
    void setChaptersShown(bool shown);
    bool chaptersShown() const { return m_chaptersShown; }
    // The popover while it is open, and its content (the outline or the chapter list).
    QWidget *chapterPopover() const { return m_popover; }
    NotesOutlinePages *outlinePages() const;
    NotesChapterList *chapterList() const;
    // The chapter marked in the course-and-chapters outline: the last one picked there, else the running
    // recording's own, else the last, else 0.
    qint64 currentChapter() const;
    // Scrolls the editor to chapter `index`'s heading.
    void goToChapter(qint64 index);
    std::optional<qint64> menuPicked() const { return m_menuPicked; }

    // The lock around the editor; none until the editor exists.
    NotesEditLock *editLock() const { return m_lock; }
    bool isWaitingForComposition() const { return m_reloadRetry != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshEditor();
    void relayout();
    double headerTop() const;
    bool isComposing() const;
    void watchRecordings();
    void recordingChanged(MeetingProject *recording, int property);
    void lockChanged();
    void closeFormatSheet();
    void refreshMenuButton();
    QList<CourseCategory *> categories() const;
    QWidget *makePopoverContent();
    NotesOutlinePages::Params outlineParams();
    void attachIfLive();
    bool closesOnEscape(const QKeyEvent *event);

    static QCoro::Task<> handOver(QPointer<NotesPanelContent> self, QUuid recording, bool release);
    static QCoro::Task<> takeBack(QPointer<NotesPanelContent> self, QUuid recording);

    QPointer<MeetingProject> m_project;
    QUuid m_projectID;
    std::optional<QUuid> m_categoryID;
    QPointer<LibraryStore> m_context;
    ChatPanelState &m_state;
    QPointer<RecordingNotesRelay> m_relay;
    NotesEditorBridge m_bridge;
    LivePresenceModel *m_presence;
    std::optional<ChainedNotes::Recordings> m_chain;
    std::vector<ChainedNotes::Chapter> m_chapters;
    std::optional<SummaryDocument> m_chainedDoc;
    std::optional<qint64> m_scrollOrigin;
    int m_scrollToken = 0;
    NotesBase m_base;
    std::unique_ptr<ScheduledCall> m_reloadRetry;
    int m_visibleChapter = 0;
    int m_reloadToken = 0;
    int m_replaceToken = 0;
    bool m_chainChecked = false;
    double m_topInset = 0;
    QList<QMetaObject::Connection> m_recordingWatches;
    SummaryEditorView *m_editor = nullptr;
    HeaderFrost *m_frost;
    FormatSheetSlot *m_slot;
    NotesEditLock *m_lock = nullptr;
    QAbstractButton *m_menuButton = nullptr;
    QPointer<QWidget> m_popover;
    bool m_chaptersShown = false;
    std::optional<qint64> m_menuPicked;
};

} // namespace pelko
