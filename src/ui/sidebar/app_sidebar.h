#pragma once
// The main window's left column: the product name, the four navigation rows, the course folders with the
// recordings filed in them, and, pinned below the scrolling part, the bottom area (one slot for the recording
// card or the other device's captions row, then the account area). It reads the router, the library's folders and
// recordings, the recorder and the live watcher, and changes the library only by editing its records and saving.
// Rows are rebuilt from the state on the next turn of the event loop after anything they show changes.
#include "model/library_filter.h"
#include "model/route.h"
#include "core/date.h"
#include "core/next_turn_call.h"
#include "ui/courses/folder_color_picker.h"
#include "ui/sidebar/support/inline_name_field.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace pelko {

class CategoryDrag;
class CourseCategory;
class IconKickAnimation;
class LibraryStore;
class LiveWatcher;
class MeetingProject;
class ProcessingCoordinator;
class RecordingController;
class Settings;
class SidebarRouter;
class SidebarRowButton;
class SidebarRowLabel;
class SpringAnimation;
class StyledButton;
struct LiveSession;

// What the sidebar works with. Null stores do nothing; the watcher, the drag, the settings and the back-fill
// default to the process's own.
struct SidebarEnvironment {
    LibraryStore *context = nullptr;
    SidebarRouter *router = nullptr;
    RecordingController *recorder = nullptr;
    ProcessingCoordinator *coordinator = nullptr;
    LiveWatcher *watcher = nullptr;
    CategoryDrag *drag = nullptr;
    Settings *settings = nullptr;
    // Offers a folder just created or renamed to the AI back-fill.
    std::function<void(CourseCategory &, LibraryStore &)> backfill;
    // Resumes a paused recording by way of the resume-here confirmation; the recording card's resume button.
    std::function<void()> resumeHere;
    // The bottom area's occupants; each call makes a new widget. Empty: the recording card and the captions row
    // over this environment, and no account area.
    std::function<QWidget *()> makeRecordingCard;
    std::function<QWidget *(const LiveSession &)> makeCaptionsRow;
    std::function<QWidget *()> makeAccountArea;
};

class AppSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kExpandedKey = "ui.expandedCategories";
    // A folder name keeps at most this many characters as the user sees them.
    static constexpr qsizetype kFolderNameLimit = 40;
    // Rows under a folder are made in batches of this many as they come near the visible part.
    static constexpr qsizetype kRowBatch = 50;
    static constexpr double kToastSeconds = 6;
    // The scrolling list's side padding.
    static constexpr qreal kContentPadding = 10;

    // What the bottom slot holds.
    enum class BottomSlot { none, recordingCard, captionsRow };

    AppSidebar(SidebarEnvironment environment, qreal fullscreenToolbarHeight = 0, QWidget *parent = nullptr);
    ~AppSidebar() override;

    // --- structure and navigation ---
    Route currentRoute() const;
    QSet<QUuid> expandedIDs() const;
    void saveExpanded(const QSet<QUuid> &ids);
    void toggleExpanded(const QUuid &categoryID);
    // Expands the folder of the recording whose page shows; never collapses.
    void revealSelection();
    void showLibrary(const LibraryFilter &filter);
    // The folder's recordings not in the bin, newest first.
    QList<MeetingProject *> recordings(const CourseCategory &category) const;
    // The same of every open folder at once (shown open or moving), by folder id, in one walk over the recordings.
    QHash<QUuid, QList<MeetingProject *>> recordingsByFolder() const;
    CourseCategory *selectedCategory() const;
    const QList<CourseCategory *> &categories() const { return m_categories; }
    // The recordings not in the bin that are filed in a folder shown open or moving, newest first.
    const QList<MeetingProject *> &filedProjects() const { return m_projects; }
    // How many recordings not in the bin are filed in the folder.
    qsizetype folderCount(const QUuid &categoryID) const { return m_folderCounts.value(categoryID); }
    // How many recordings are not in the bin.
    qsizetype projectCount() const { return m_projectCount; }
    // The numbers the sidebar shows (all recordings, each folder's), counted ahead on the store's pool while the
    // window paints its first frame, for the sidebar the pages then make (LibraryStore::countProjectsAhead).
    static void countAhead(LibraryStore &context);

    // The day part's clock and sky, handed in by the shell's clock and weather.
    void setNow(Date now);
    void setSkyClear(bool clear);
    // 0 dawn ... 6 late night, by the hour of the current calendar.
    static int dayPart(Date date);
    static QString homeSymbol(int dayPart, bool skyClear);
    static BottomSlot bottomSlotFor(bool recorderActive, const Route &route,
                                    const std::optional<QString> &otherStatus);
    BottomSlot bottomSlot() const { return m_slot; }

    qreal homeSpin() const { return m_homeSpin; }
    int libraryTaps() const { return m_libraryTaps; }
    int eventsTaps() const { return m_eventsTaps; }

    // --- new folders and folder names ---
    // Newlines become spaces, the ends are trimmed, then the first kFolderNameLimit characters are kept.
    static QString cleanFolderName(const QString &text);
    void beginNewCategory();
    void cancelNewCategory();
    void commitNewCategory();
    void commitRename(CourseCategory &category);
    void cancelRename();
    bool isCreating() const { return m_creating; }
    QString newCategoryName() const { return m_newCategoryName; }
    void setNewCategoryName(const QString &name) { m_newCategoryName = name; }
    std::optional<QUuid> renamingID() const { return m_renamingID; }
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString &text) { m_renameText = text; }

    // --- folder rows ---
    void selectCategory(const CourseCategory &category);
    void beginRename(const CourseCategory &category);
    void pickColor(std::optional<qint64> index, CourseCategory &category);
    void openColorPicker(const CourseCategory &category);
    std::optional<QUuid> colorPickerFor() const { return m_colorPickerFor; }
    // The context menu; the caller shows and deletes it.
    QMenu *categoryMenu(CourseCategory &category, QWidget *parent = nullptr);
    void deleteCategory(CourseCategory &category);

    // What a folder's deletion keeps for its undo.
    struct DeletedCategory {
        QUuid id;
        QString name;
        qint64 sortIndex = 0;
        Date createdAt;
        std::optional<qint64> colorIndex;
        QList<QPointer<MeetingProject>> filed;
    };
    // The deleted folder back with its id, name, order, creation date and colour, and its recordings refiled.
    static void restoreCategory(const DeletedCategory &deleted, LibraryStore *context);
    // The toast with an Undo that every sidebar edit shows.
    static void showUndoToast(const QString &message, std::function<void()> undo);

    // --- recordings under a folder ---
    void openRecording(const MeetingProject &project);
    bool isBeingRecorded(const MeetingProject &project) const;
    QMenu *recordingMenu(MeetingProject &project, QWidget *parent = nullptr);
    void beginRecordingRename(const MeetingProject &project);
    void commitRecordingRename(MeetingProject &project);
    void cancelRecordingRename();
    std::optional<QUuid> renamingProjectID() const { return m_renamingProjectID; }
    void removeFromCategory(MeetingProject &project);
    void deleteRecording(MeetingProject &project);

    // --- the views, as now built ---
    // Rebuilds at once what a change has scheduled.
    void flush();
    SidebarRowButton *homeRow() const { return m_homeRow; }
    SidebarRowButton *libraryRow() const { return m_libraryRow; }
    SidebarRowButton *reviewRow() const { return m_reviewRow; }
    SidebarRowButton *eventsRow() const { return m_eventsRow; }
    SidebarRowLabel *homeLabel() const { return m_homeLabel; }
    SidebarRowLabel *libraryLabel() const { return m_libraryLabel; }
    IconKickAnimation *libraryKick() const { return m_libraryKick; }
    IconKickAnimation *eventsKick() const { return m_eventsKick; }
    StyledButton *newFolderButton() const { return m_newFolderButton; }
    InlineNameField *newFolderField() const { return m_newFolderField; }
    InlineNameField *renameField() const { return m_renameField; }
    SidebarRowButton *folderRow(const QUuid &id) const;
    StyledButton *folderIconButton(const QUuid &id) const;
    StyledButton *folderChevron(const QUuid &id) const;
    // "暂无录音" under an expanded folder without recordings.
    QWidget *folderEmptyLabel(const QUuid &id) const;
    // The box a folder's list grows or shrinks in (clipping it as it slides from under the row and fades) while
    // the folder opens or closes; null otherwise.
    QWidget *folderListReveal(const QUuid &id) const;
    InlineNameField *recordingField() const;
    SidebarRowButton *recordingRow(const QUuid &id) const;
    FolderColorPopover *colorPopover() const { return m_colorPopover; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The bottom area's widgets, top to bottom.
    QList<QWidget *> bottomWidgets() const;

Q_SIGNALS:
    // After every rebuild of the rows.
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Content;
    struct FolderViews {
        QUuid id;
        QPointer<SidebarRowButton> row;
        QPointer<StyledButton> icon;
        QPointer<StyledButton> chevron;
        QPointer<QWidget> emptyLabel;
        // The rows under the folder, made so far, and the recordings still to come.
        QList<QPointer<QWidget>> rows;
        QList<QPointer<MeetingProject>> pending;
        bool expanded = false;
        QPointer<SidebarRowLabel> chevronLabel;
        // While the folder opens or closes: the clipping box its list moves in.
        QPointer<QWidget> reveal;
    };
    // A folder opening or closing: how far open it is (0 closed ... 1 open) along its spring.
    struct FolderMotion {
        SpringAnimation *animation = nullptr;
        qreal open = 0;
    };

    void reload();
    void scheduleRebuild();
    // Starts the folder's list and chevron moving to open or closed; off screen or with reduce motion the next
    // rebuild shows the new state at once.
    void moveFolder(const QUuid &id, bool opening);
    void applyFolderMotion(const QUuid &id);
    void rebuild();
    void routeChanged();
    void buildNavigationRows(QVBoxLayout *layout);
    void syncNavigationRows();
    void buildFolderHeader(QVBoxLayout *layout);
    void buildFolderBlock(CourseCategory &category, const QList<MeetingProject *> &filed, QList<QWidget *> &widgets);
    QWidget *categoryRow(CourseCategory &category, bool selected, qsizetype count, bool expanded, FolderViews &views);
    void recordingsList(CourseCategory &category, const QList<MeetingProject *> &recordings, bool expanded,
                        FolderViews &views, QList<QWidget *> &widgets);
    QWidget *makeRecordingRow(MeetingProject &project);
    // Makes the next batch of rows of folders whose last row has come near the visible part.
    void buildMoreRows();
    void rebuildBottom();
    QWidget *makeCaptionsRow(const LiveSession &session);
    void homeClicked();
    void libraryClicked();
    void eventsClicked();
    void save();
    Date now() const;
    InlineNameField *nameField(const QString &identity, const QString &text, const QString &placeholder,
                               std::function<void()> onCommit, std::function<void()> onCancel,
                               std::function<void(const QString &)> onEdit);

    SidebarEnvironment m_env;
    qreal m_fullscreenToolbarHeight;
    QList<CourseCategory *> m_categories;
    // Only those of the folders whose lists show (open or moving): of the others the rows show only their number,
    // which the store counts without reading a row. A library of ten thousand recordings takes a second to read
    // whole, and the start would wait for it.
    QList<MeetingProject *> m_projects;
    QHash<QUuid, qsizetype> m_folderCounts;
    qsizetype m_projectCount = 0;

    bool m_creating = false;
    QUuid m_creationToken = QUuid::createUuid();
    QString m_newCategoryName;
    std::optional<QUuid> m_renamingID;
    QString m_renameText;
    std::optional<QUuid> m_renamingProjectID;
    std::optional<QUuid> m_colorPickerFor;
    qreal m_homeSpin = 0;
    int m_libraryTaps = 0;
    int m_eventsTaps = 0;
    std::optional<Date> m_now;
    bool m_skyClear = false;
    Route m_lastRoute = Route::today();
    BottomSlot m_slot = BottomSlot::none;
    std::optional<QString> m_slotSession;

    NextTurnCall m_rebuild{this, [this] { rebuild(); }};
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_folderLayout;
    QWidget *m_bottom;
    QVBoxLayout *m_bottomLayout;
    QPointer<QWidget> m_slotWidget;
    QPointer<QWidget> m_accountArea;
    SidebarRowButton *m_homeRow = nullptr;
    SidebarRowButton *m_libraryRow = nullptr;
    SidebarRowButton *m_reviewRow = nullptr;
    SidebarRowButton *m_eventsRow = nullptr;
    SidebarRowLabel *m_homeLabel = nullptr;
    SidebarRowLabel *m_libraryLabel = nullptr;
    SidebarRowLabel *m_reviewLabel = nullptr;
    SidebarRowLabel *m_eventsLabel = nullptr;
    IconKickAnimation *m_libraryKick = nullptr;
    IconKickAnimation *m_eventsKick = nullptr;
    SpringAnimation *m_spinAnimation = nullptr;
    StyledButton *m_newFolderButton = nullptr;
    QPointer<InlineNameField> m_newFolderField;
    QPointer<InlineNameField> m_renameField;
    QPointer<InlineNameField> m_recordingField;
    QPointer<FolderColorPopover> m_colorPopover;
    // Name fields kept across rebuilds by their identity, so a rebuild never ends an edit.
    QHash<QString, QPointer<InlineNameField>> m_fields;
    std::vector<std::unique_ptr<FolderViews>> m_folders;
    QHash<QUuid, FolderMotion> m_folderMotions;
    QList<QPointer<QWidget>> m_folderWidgets;
};

} // namespace pelko
