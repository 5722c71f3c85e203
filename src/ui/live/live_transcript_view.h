#pragma once
// The viewer in which this device follows a recording that runs on another device of the same user: a header with
// the device, the title, the live status (or why it ended), the offer to record here and a close button; a switch
// between the captions and the shared notes, on the captions page a second switch between original, translation
// and both; and the chosen page. It owns the session's feed and the notes' editing lock, and moves to the other
// device's next session when one starts while it is open. Texts from the other device are shown as plain text.
#include "core/clock.h"
#include "live/wire/live_wire.h"
#include "ui/live/live_caption_list.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QStackedWidget;

namespace pelko {

class LibraryStore;
class LiveDeviceGlyph;
class LiveFeed;
class LiveNotesEditor;
class LivePresenceModel;
class LiveSegmented;
class LiveStatusText;
class LiveWatcher;
class NotesEditLock;
class NotesEditorBridge;
class StyledButton;

class LiveTranscriptView : public QDialog
{
    Q_OBJECT
public:
    using Mode = LiveTranscriptMode;
    static constexpr int kMinimumWidth = 520;
    static constexpr int kMinimumHeight = 560;
    static constexpr int kIdealWidth = 640;
    static constexpr int kIdealHeight = 720;

    // `library` is the signed-in user's store; `watcher` the one that reports the other device's sessions (none:
    // the process-wide one).
    LiveTranscriptView(const LiveSession &session, LibraryStore *library, QWidget *parent = nullptr,
                       LiveWatcher *watcher = nullptr, Clock &clock = Clock::shared());
    ~LiveTranscriptView() override;

    LiveFeed &feed() const { return *m_feed; }
    LivePresenceModel &presence() const { return *m_presence; }
    int tab() const { return m_tab; }
    void setTab(int tab);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The header's texts as shown, and which form it takes.
    QString titleText() const;
    QString statusText() const;
    bool wideHeader() const { return m_wide; }
    // The width the wide header form asks for now.
    int wideHeaderWidth() const { return m_wideNeeds; }
    bool recordHereOffered() const;
    bool modeSwitchShown() const;
    QString lastEditorText() const;

    LiveCaptionList *captions() const { return m_captions; }
    LiveNotesEditor *notesEditor() const { return m_notesEditor; }
    NotesEditLock *notesLock() const { return m_lock; }
    StyledButton *recordHereButton() const { return m_recordHere; }
    StyledButton *closeButton() const { return m_close; }
    LiveSegmented *pageSwitch() const { return m_pages; }
    LiveSegmented *modeSwitch() const { return m_modes; }
    QWidget *titleColumn() const { return m_titleColumn; }
    StyledButton *coursePicker() const { return m_course; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildHeader();
    QWidget *buildNotesPage();
    void attachFeed();
    void refreshHeader();
    void refreshNotesPage();
    void updateHeaderForm();
    void updateLock();
    void wirePresence();
    // The last exchange of the feed's notes model; keeps the feed alive until it has run.
    static void closeNotes(std::shared_ptr<LiveFeed> feed);
    // Once: the editor's pending edits saved, the notes' final send started, the lock released, the feed stopped.
    void closeSession();
    void followWatcher();
    void visibilityChanged(bool visible);
    void pickCourse();

    LibraryStore *m_library;
    LiveWatcher *m_watcher;
    Clock &m_clock;
    std::shared_ptr<LiveFeed> m_feed;
    std::unique_ptr<LivePresenceModel> m_presence;
    NotesEditorBridge *m_bridge;
    Mode m_mode = Mode::both;
    int m_tab = 0;
    bool m_wide = true;
    int m_wideNeeds = 0;
    bool m_started = false;
    bool m_closed = false;
    QString m_lastStatus;
    QString m_lastOtherID;
    QList<QMetaObject::Connection> m_feedConnections;

    LiveDeviceGlyph *m_glyph = nullptr;
    QWidget *m_titleColumn = nullptr;
    QLabel *m_title = nullptr;
    LiveStatusText *m_status = nullptr;
    QLabel *m_endBanner = nullptr;
    StyledButton *m_recordHere = nullptr;
    StyledButton *m_close = nullptr;
    LiveSegmented *m_pages = nullptr;
    LiveSegmented *m_modes = nullptr;
    QStackedWidget *m_stack = nullptr;
    LiveCaptionList *m_captions = nullptr;
    QStackedWidget *m_notesStack = nullptr;
    QLabel *m_lastEditor = nullptr;
    QLabel *m_endedNote = nullptr;
    StyledButton *m_course = nullptr;
    QWidget *m_editorHolder = nullptr;
    LiveNotesEditor *m_notesEditor = nullptr;
    NotesEditLock *m_lock = nullptr;
};

} // namespace pelko
