#pragma once
// The notes pane of the live viewer: the followed session's shared notes in the block editor, handed to the feed on
// every save. When the live recording is filed in a course with earlier recordings, it shows the course's chained
// notes instead: one chapter per earlier recording, oldest first, then the live chapter; edits are split back by
// chapter, the earlier ones into their recordings, the live one into the feed. The pane is evaluated anew whenever
// the session, the notes' revision or any recording of the library changes. Main thread.
#include "model/document/notes_base.h"
#include "notes/course_chain.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class LibraryStore;
class LiveFeed;
class NotesEditorBridge;
class SummaryEditorView;

class LiveNotesEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPutDelaySeconds = 1.0;
    static constexpr double kRestoredToastSeconds = 3.0;
    static constexpr qreal kTopMargin = 8;
    static constexpr qreal kBottomMargin = 80;

    // `library` is the signed-in user's store (none: never chained). `feed` outlives the pane: the editor's last
    // save, as the pane goes, lands in it.
    LiveNotesEditor(LiveFeed &feed, LibraryStore *library, NotesEditorBridge *bridge, QWidget *parent = nullptr);
    ~LiveNotesEditor() override;

    void setEditable(bool editable);
    void setFocusEndToken(int token);
    void setOnType(std::function<void()> onType);

    // The earlier recordings of the session's course, oldest first (empty: plain notes).
    ChainedNotes::Recordings chain() const;
    // The live chapter's title: the session's title, or "This class".
    QString liveChapterTitle() const;
    QString docKey() const;
    int reloadCount() const { return m_reload; }
    const NotesBase &base() const { return m_base; }
    SummaryEditorView *editor() const { return m_editor; }

    // What the editor hands over after its debounce.
    void save(const SummaryDocument &document);
    // Builds the editor's parameters from the present state and hands them over.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void captureBase();

    LiveFeed &m_feed;
    QPointer<LibraryStore> m_library;
    NotesEditorBridge *m_bridge;
    SummaryEditorView *m_editor = nullptr;
    bool m_editable = true;
    int m_focusEndToken = 0;
    std::function<void()> m_onType;
    int m_reload = 0;
    NotesBase m_base;
    QString m_lastKey;
    int m_lastRevision = 0;
    bool m_shownOnce = false;
    // The editor's project id when the session names no recording.
    QUuid m_fallbackProject = QUuid::createUuid();
};

} // namespace pelko
