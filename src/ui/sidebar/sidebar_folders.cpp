// The folder section's blocks: one folder row (its colour, name, count, chevron and menu) or its name field, and
// under it the recordings filed in the folder, each a row or its title field.
#include "ui/kit/plain_tool_tip.h"
#include "ui/sidebar/app_sidebar.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/courses/category_drag.h"
#include "ui/courses/category_draggable.h"
#include "ui/courses/category_drop_target_modifier.h"
#include "ui/courses/folder_color_picker.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/drag_helpers.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/theme_colors.h"
#include "ui/sidebar/sidebar_router.h"
#include "ui/sidebar/sidebar_row_label.h"
#include "ui/sidebar/support/inline_name_field.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sidebar_folders_detail {

// Upper case without braces, such as 3F2504E0-4F89-11D3-9A0C-0305E82C3301. makeRecordingRow names
// its row "recording-" plus this text and recordingRow searches for the same name. Object names
// compare case-sensitively, so both sides must build the name here.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Runs `onDoubleClick` on a double click and `onMenu` on a context-menu request of the watched widget.
class RowEvents : public QObject
{
public:
    // Parented to the row, so the filter lives as long as the row and needs no other owner. Either
    // callback may be empty; that event then passes through untouched, as with recording rows,
    // which have no double-click action.
    RowEvents(QWidget *row, std::function<void()> onDoubleClick, std::function<void(const QPoint &)> onMenu)
        : QObject(row), m_onDoubleClick(std::move(onDoubleClick)), m_onMenu(std::move(onMenu))
    {
        row->installEventFilter(this);
        row->setContextMenuPolicy(Qt::DefaultContextMenu);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The callback is posted, not run inside the event, because it schedules a rebuild of the
        // rows. The timer holds its own copy, and with this object as context the call is dropped
        // if the row is destroyed first.
        if (event->type() == QEvent::MouseButtonDblClick && m_onDoubleClick) {
            // The press-down action has already selected the folder; the second click starts the name edit.
            QTimer::singleShot(0, this, [call = m_onDoubleClick] { call(); });
            return false;
        }
        // Returning true ends the request here, so the row's own context-menu handling does not
        // run after the callback.
        if (event->type() == QEvent::ContextMenu && m_onMenu) {
            m_onMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onDoubleClick;
    std::function<void(const QPoint &)> m_onMenu;
};

// Hands back the action it was given, so it can wrap addAction in one expression and the caller
// can go on to use the result, as recordingMenu does to disable the entry.
QAction *destructive(QAction *action)
{
    // Menus have no destructive role here: the entry is drawn in the shared danger colour.
    action->setProperty("destructive", true);
    return action;
}

// The box a folder's list moves in while the folder opens or closes: `open` of the list's height shows, the list
// sliding down from under the folder row as it fades in, and back up as it fades out.
class FolderReveal : public QWidget
{
public:
    // The list is a plain child with no layout on the box itself, so place() alone decides where
    // it sits. A new box is shut until setOpen is called.
    explicit FolderReveal(QWidget *parent) : QWidget(parent), m_list(new QWidget(this))
    {
        auto *layout = new QVBoxLayout(m_list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The cast holds because the constructor gives the list a QVBoxLayout and nothing replaces it.
    // Adding a widget also moves it from its first parent, the sidebar's content, into the list.
    void add(QWidget *widget) { static_cast<QVBoxLayout *>(m_list->layout())->addWidget(widget); }

    // Height and opacity follow the same number, so they stay in step. A value past either end is
    // held to the range: 1.05 counts as 1, and the box never grows taller than its list.
    void setOpen(qreal open)
    {
        m_open = std::clamp(open, 0.0, 1.0);
        ShapeEffect::of(this)->setOpacity(m_open);
        place();
    }

protected:
    // A new width has to reach the list by hand. place() also fixes the height, which may resize
    // the box again, but the second pass works out the same height and so it ends there.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        // With a list 200 high and m_open at 0.25, the box is 50 high and the list starts at -150,
        // so its lowest 50 show. The list keeps its full height throughout; the box only clips it.
        const int full = m_list->layout()->sizeHint().height();
        const int shown = int(std::lround(full * m_open));
        setFixedHeight(shown);
        m_list->setGeometry(0, shown - full, width(), full);
    }

    QWidget *m_list;
    qreal m_open = 0;
};

} // namespace sidebar_folders_detail

// --- folder blocks ---

void AppSidebar::buildFolderBlock(CourseCategory &category, const QList<MeetingProject *> &filed,
                                  QList<QWidget *> &widgets)
{
    // Filled in by categoryRow and recordingsList below, then moved into m_folders, where
    // buildMoreRows, applyFolderMotion and the lookups by id find this folder's widgets.
    auto views = std::make_unique<FolderViews>();
    views->id = category.id();
    views->expanded = expandedIDs().contains(category.id());
    // An entry here means the folder is opening or closing right now. Without one, the block is
    // built at rest, fully open or fully shut.
    const auto motion = m_folderMotions.constFind(category.id());
    const std::optional<qreal> opening =
        motion != m_folderMotions.cend() ? std::optional<qreal>(motion->open) : std::nullopt;
    const CourseCategory *selected = selectedCategory();
    const bool isSelected = selected && selected->id() == category.id();

    QWidget *first = nullptr;
    // The name field stands in for the whole row, so a folder being renamed has no icon, chevron
    // or chevron label; that is why the label is tested before it is turned.
    if (m_renamingID == category.id()) {
        QPointer<CourseCategory> folder(&category);
        m_renameField = nameField(
            u"rename-"_s + sidebar_folders_detail::uuidText(category.id()), m_renameText, appLocalized(u"分类名称"_s),
            [this, folder] {
                // The folder can be gone by the time the field commits; the rename is then dropped
                // instead of written.
                if (folder)
                    commitRename(*folder);
                else
                    cancelRename();
            },
            [this] { cancelRename(); }, [this](const QString &text) { m_renameText = text; });
        first = m_renameField;
    } else {
        first = categoryRow(category, isSelected, folderCount(category.id()), views->expanded, *views);
    }
    // Replaces the 0 or 90 degrees categoryRow set from the expanded state, so a rebuild in the
    // middle of a motion does not make the chevron jump: 0.5 open gives 45 degrees.
    if (opening && views->chevronLabel)
        views->chevronLabel->setIconRotation(90 * *opening);
    first->setContentsMargins(0, 0, 0, 0);
    // The blocks stand 4 apart, like the navigation rows above them.
    auto *gap = new QWidget(m_content);
    gap->setFixedHeight(4);
    widgets.append(gap);
    widgets.append(first);
    if (opening) {
        // The list stays while it closes, and moves in its box until the folder comes to rest.
        auto *reveal = new sidebar_folders_detail::FolderReveal(m_content);
        // The rows are gathered in a list of their own because they belong inside the box; only
        // the box goes into the section's widgets. Passing true builds them even for a closing
        // folder, whose expanded state is already false.
        QList<QWidget *> list;
        recordingsList(category, filed, true, *views, list);
        for (QWidget *widget : std::as_const(list))
            reveal->add(widget);
        reveal->setOpen(*opening);
        views->reveal = reveal;
        widgets.append(reveal);
    } else {
        recordingsList(category, filed, views->expanded, *views, widgets);
    }
    m_folders.push_back(std::move(views));
}

// Builds one folder row: a container with the row button across it and the icon and chevron
// buttons on top. The container's direct child widgets must stay these three, in this order,
// because the resize filter below places them by index.
QWidget *AppSidebar::categoryRow(CourseCategory &category, bool selected, qsizetype count, bool expanded,
                                 FolderViews &views)
{
    // Callbacks hold a guarded pointer and test it when they run, since deleting a folder only
    // schedules the rebuild and this row can still get events before it is replaced.
    QPointer<CourseCategory> folder(&category);
    auto *container = new QWidget(m_content);
    container->setFixedHeight(40);

    auto *row = new SidebarRowButton(container);
    auto *label = new SidebarRowLabel;
    label->setTitle(category.name(), 15.5, selected ? FontWeight::semibold : FontWeight::regular);
    label->setCount(QString::number(count));
    // The trailing 32 keeps the count clear of the chevron, which takes 26 plus its 4 inset, 30 in
    // all.
    label->setPadding(10, 32);
    label->setForeground(selected ? themeBrandColor() : primaryTextColor());
    row->setContent(label);
    row->setSelected(selected);
    row->setToolTip(
        plainToolTip(appLocalized(CatalogueKey(u"只看「%@」；双击改名；可以把右边的录音拖到这里"_s, {category.name()}))));
    row->setAccessibleName(count == 1 ? appLocalized(CatalogueKey(u"分类 %@，1 条"_s, {category.name()}))
                                      : appLocalized(CatalogueKey(u"分类 %@，%lld 条"_s, {category.name(), QString::number(count)})));
    connect(row, &QAbstractButton::clicked, this, [this, folder] {
        if (folder)
            selectCategory(*folder);
    });
    new sidebar_folders_detail::RowEvents(
        row,
        [this, folder] {
            if (folder)
                beginRename(*folder);
        },
        [this, folder](const QPoint &at) {
            if (!folder)
                return;
            // A title field still open is committed by the click outside it before the menu shows.
            if (m_recordingField && !m_recordingField->isDone())
                m_recordingField->commit();
            // The menu belongs to the sidebar, so without delete-on-close each request would leave
            // one more menu behind. popup() returns at once, and the actions run later.
            QMenu *menu = categoryMenu(*folder, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        });
    new CategoryDropTargetModifier(row, DropTarget::category(category.id()), *m_env.drag);

    // The folder icon over the label's leading column.
    const std::optional<AdaptiveColor> paletteColor = folderColor(category.colorIndex());
    auto *icon = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), container);
    auto *iconLabel = new SidebarRowLabel;
    iconLabel->setPadding(0, 0);
    iconLabel->setIconColumn(30);
    iconLabel->setRowHeight(34);
    iconLabel->setSymbol(selected || category.colorIndex() ? u"folder.fill"_s : u"folder"_s, 16);
    // A palette colour wins over the selection: a selected folder with its own colour keeps it,
    // and the brand colour shows only where there is none.
    iconLabel->setIconColor(paletteColor ? *paletteColor : selected ? themeBrandColor() : primaryTextColor());
    icon->setContent(iconLabel);
    icon->setFixedSize(30, 34);
    icon->setToolTip(bilingualText(u"选文件夹颜色"_s, u"Choose folder color"_s));
    connect(icon, &QAbstractButton::clicked, this, [this, folder] {
        if (folder)
            openColorPicker(*folder);
    });

    auto *chevron = new SidebarRowButton(container);
    auto *chevronLabel = new SidebarRowLabel;
    chevronLabel->setPadding(3, 3);
    chevronLabel->setRowHeight(26);
    chevronLabel->setSymbol(u"chevron.right"_s, 10);
    chevronLabel->setIconColor(secondaryTextColor());
    chevronLabel->setIconRotation(expanded ? 90 : 0);
    chevron->setContent(chevronLabel);
    chevron->setFixedSize(26, 26);
    chevron->setToolTip(appLocalized(expanded ? u"收起"_s : u"展开这一类的录音"_s));
    chevron->setAccessibleName(appLocalized(CatalogueKey(expanded ? u"收起 %@"_s : u"展开 %@"_s, {category.name()})));
    // Opening and closing need only the id, so no pointer to the folder is held here.
    connect(chevron, &QAbstractButton::clicked, this, [this, id = category.id()] { toggleExpanded(id); });

    // The row fills the container; the icon sits 5 in from the leading edge, the chevron 4 in from the trailing one.
    struct Layout : QObject {
        using QObject::QObject;
        // In a container 240 wide and 40 high, the icon goes to (5, 3) and the chevron to (210,
        // 7). With any number of child widgets other than three nothing is placed. Returning false
        // lets the container handle the resize as usual.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize) {
                auto *box = static_cast<QWidget *>(watched);
                const QList<QWidget *> parts = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                if (parts.size() == 3) {
                    parts[0]->setGeometry(0, 0, box->width(), box->height());
                    parts[1]->move(5, (box->height() - 34) / 2);
                    parts[2]->move(box->width() - 4 - 26, (box->height() - 26) / 2);
                }
            }
            return false;
        }
    };
    container->installEventFilter(new Layout(container));
    // Both must lie above the row to get their own clicks. The order matters too: raise() moves a
    // widget to the end of its parent's children, so icon first and chevron second keeps the
    // indexes that the resize filter relies on.
    icon->raise();
    chevron->raise();

    views.row = row;
    views.icon = icon;
    views.chevron = chevron;
    views.chevronLabel = chevronLabel;
    return container;
}

void AppSidebar::selectCategory(const CourseCategory &category)
{
    showLibrary(LibraryFilter::category(category.id()));
}

// Makes no field itself: it sets the state, and the scheduled rebuild puts the field where the row
// was. Folder and recording renames share m_renameText, so starting one ends the other.
void AppSidebar::beginRename(const CourseCategory &category)
{
    m_renameText = category.name();
    m_renamingProjectID.reset();
    m_renamingID = category.id();
    scheduleRebuild();
}

void AppSidebar::openColorPicker(const CourseCategory &category)
{
    // Only one colour popover is open at a time.
    if (m_colorPopover)
        m_colorPopover->close();
    m_colorPickerFor = category.id();
    // The cast is needed because picking a colour writes to the folder, while this method takes it
    // as const.
    QPointer<CourseCategory> folder(const_cast<CourseCategory *>(&category));
    auto *popover = new FolderColorPopover(category.colorIndex(),
                                           [this, folder](std::optional<qint64> index) {
                                               if (folder)
                                                   pickColor(index, *folder);
                                           },
                                           this);
    // The size must be settled before the popover is placed, since its height centres it on the
    // icon. Beside an icon 30 by 34, a popover 120 high starts 34 to the right of the icon's left
    // edge and 43 above its top.
    popover->adjustSize();
    // Beside the icon, on its trailing side.
    if (StyledButton *icon = folderIconButton(category.id()))
        popover->move(icon->mapToGlobal(QPoint(icon->width() + 4, (icon->height() - popover->height()) / 2)));
    // The popover for folder A may be destroyed after one for folder B has opened. Comparing ids
    // keeps A's late signal from clearing B's mark.
    connect(popover, &QObject::destroyed, this, [this, id = category.id()] {
        if (m_colorPickerFor == id)
            m_colorPickerFor.reset();
    });
    m_colorPopover = popover;
    popover->show();
}

// The colour is saved first, then the popover is closed and the rows are rebuilt with the new
// icon. An empty index takes the folder's colour away.
void AppSidebar::pickColor(std::optional<qint64> index, CourseCategory &category)
{
    category.setColorIndex(index);
    save();
    m_colorPickerFor.reset();
    if (m_colorPopover)
        m_colorPopover->close();
    scheduleRebuild();
}

// Only builds the menu; the caller shows it and sees to its deletion. The folder is tested again
// when an entry is chosen, as it may go while the menu is open.
QMenu *AppSidebar::categoryMenu(CourseCategory &category, QWidget *parent)
{
    QPointer<CourseCategory> folder(&category);
    auto *menu = new QMenu(parent);
    menu->addAction(appLocalized(u"重命名"_s), this, [this, folder] {
        if (folder)
            beginRename(*folder);
    });
    sidebar_folders_detail::destructive(menu->addAction(appLocalized(u"删除分类"_s), this, [this, folder] {
        if (folder)
            deleteCategory(*folder);
    }));
    return menu;
}

// Deletes the folder but keeps its recordings, which only lose their folder id. The undo toast can
// put both back.
void AppSidebar::deleteCategory(CourseCategory &category)
{
    // Copied before anything changes. Once the folder is removed from the store, the filter check,
    // the message and the undo all read this copy and not the folder.
    DeletedCategory deleted{category.id(), category.name(), category.sortIndex(), category.createdAt(),
                            category.colorIndex(), {}};
    for (MeetingProject *project : recordings(category)) {
        project->setCategoryID(std::nullopt);
        deleted.filed.append(project);
    }
    // The recordings were unfiled above, so this one save covers both their change and the
    // folder's removal.
    if (m_env.context) {
        m_env.context->remove(&category);
        save();
    }
    // A library still filtered by the deleted folder would have nothing to match, so it goes back
    // to showing all recordings.
    if (m_env.router && m_env.router->libraryFilter() == LibraryFilter::category(deleted.id))
        m_env.router->setLibraryFilter(LibraryFilter::all());
    const QString message = bilingualText(u"已删除「%1」"_s.arg(deleted.name),
                                          LocalizedText(u"Deleted “%@”"_s, {deleted.name}));
    // The undo captures no sidebar, only the copy and a guarded store, so it still works if the
    // sidebar is destroyed while the toast is up.
    QPointer<LibraryStore> context(m_env.context);
    showUndoToast(message, [deleted, context] { restoreCategory(deleted, context); });
    scheduleRebuild();
}

// Makes a new folder object under the old id, so recordings that refer to that id find it again.
// Does nothing if the store is gone.
void AppSidebar::restoreCategory(const DeletedCategory &deleted, LibraryStore *context)
{
    if (!context)
        return;
    auto folder = std::make_unique<CourseCategory>(deleted.name, deleted.sortIndex);
    folder->setId(deleted.id);
    folder->setCreatedAt(deleted.createdAt);
    folder->setColorIndex(deleted.colorIndex);
    context->insert(std::move(folder));
    for (const QPointer<MeetingProject> &project : deleted.filed) {
        // Recordings deleted from the store since (or waiting to be) are skipped.
        if (!project || context->isRemoved(*project) || !context->project(project->id()))
            continue;
        project->setCategoryID(deleted.id);
    }
    (void)context->save();
}

void AppSidebar::showUndoToast(const QString &message, std::function<void()> undo)
{
    SnackbarCenter::shared().show(message, std::move(undo), kToastSeconds);
}

// --- recordings under a folder ---

void AppSidebar::recordingsList(CourseCategory &, const QList<MeetingProject *> &recordings, bool expanded,
                                FolderViews &views, QList<QWidget *> &widgets)
{
    // A shut folder gets no rows and nothing pending, so buildMoreRows passes over it.
    if (!expanded)
        return;
    auto *top = new QWidget(m_content);
    top->setFixedHeight(3); // 1 above the list and its own 2
    widgets.append(top);
    if (recordings.isEmpty()) {
        auto *empty = new SidebarRowLabel(m_content);
        empty->setIconColumn(0);
        // The 28 is the same indent the recording rows take from their box.
        empty->setPadding(28 + 12, 0);
        empty->setRowHeight(26);
        empty->setTitle(appLocalized(u"暂无录音"_s), 12, FontWeight::regular);
        empty->setForeground(secondaryTextColor().withOpacity(0.6));
        views.emptyLabel = empty;
        widgets.append(empty);
    }
    // Rows are made only for the first batch, and the rest wait in order in pending. If a batch
    // were 50, a folder of 120 would get 50 rows now and leave 70 for buildMoreRows.
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        if (i >= kRowBatch) {
            views.pending.append(recordings[i]);
            continue;
        }
        QWidget *row = makeRecordingRow(*recordings[i]);
        views.rows.append(row);
        widgets.append(row);
    }
    // Later batches go in right after the last row, so this spacer stays at the foot of the list.
    auto *bottom = new QWidget(m_content);
    bottom->setFixedHeight(2);
    widgets.append(bottom);
}

// Adds at most one batch to each folder whose last row is near the visible part, then posts itself
// again. It stops on the pass that adds nothing.
void AppSidebar::buildMoreRows()
{
    // Off screen nothing comes near the visible part; the first batch of each folder waits there.
    if (!isVisible())
        return;
    // Rows added by the pass before have no true position until the layout has run; the distance
    // test below would read stale geometry.
    m_content->layout()->activate();
    // Scrolled to 300 in a viewport 600 high, the visible bottom is 900. A folder gets more rows
    // while its last row ends at 1500 or above.
    const int visibleBottom = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height();
    bool built = false;
    for (const auto &folder : m_folders) {
        // A list moving in its box gets the rest of its rows once it has come to rest.
        if (folder->pending.isEmpty() || folder->rows.isEmpty() || !folder->rows.last() || folder->reveal)
            continue;
        QWidget *last = folder->rows.last();
        // Within a screen of the visible part: the next batch is made before it can be seen.
        if (last->geometry().bottom() > visibleBottom + m_scroll->viewport()->height())
            continue;
        // Rows inside a reveal box are not in this layout. indexOf would give -1 for them and the
        // batch would land at 0, the very top, which is another reason moving lists are skipped
        // above.
        int at = m_folderLayout->indexOf(last) + 1;
        const qsizetype count = std::min(kRowBatch, folder->pending.size());
        for (qsizetype i = 0; i < count; ++i) {
            // Taken off the list even when the recording is gone, so a deleted one uses up a place
            // in the batch but is not tried again.
            QPointer<MeetingProject> project = folder->pending.takeFirst();
            if (!project)
                continue;
            QWidget *row = makeRecordingRow(*project);
            m_folderLayout->insertWidget(at++, row);
            // A widget made after its parent was shown starts hidden, and a layout gives hidden
            // widgets no room.
            row->show();
            folder->rows.append(row);
            m_folderWidgets.append(row);
        }
        built = true;
    }
    // Going through the event loop between batches lets input and painting in, where a plain loop
    // would hold them up until every near row was made.
    if (built) {
        m_content->update();
        QTimer::singleShot(0, this, &AppSidebar::buildMoreRows);
    }
}

// Returns the title field for the recording being renamed, otherwise a box that holds the row and
// its indent. The caller puts either into the list in the same way.
QWidget *AppSidebar::makeRecordingRow(MeetingProject &project)
{
    QPointer<MeetingProject> recording(&project);
    // The field starts from m_renameText, which its last callback updates as the user types, so a
    // rebuild during the edit brings back the text typed so far.
    if (m_renamingProjectID == project.id()) {
        m_recordingField = nameField(
            u"recording-"_s + sidebar_folders_detail::uuidText(project.id()), m_renameText,
            appLocalized(u"录音名称"_s),
            [this, recording] {
                if (recording)
                    commitRecordingRename(*recording);
                else
                    cancelRecordingRename();
            },
            [this] { cancelRecordingRename(); }, [this](const QString &text) { m_renameText = text; });
        m_recordingField->setContentsMargins(28, 0, 4, 0);
        return m_recordingField;
    }
    const Route route = currentRoute();
    const bool selected = route.kind() == Route::Kind::detail && route.id() == project.id();
    auto *box = new QWidget(m_content);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(28, 0, 0, 0);
    auto *row = new SidebarRowButton;
    auto *label = new SidebarRowLabel;
    label->setIconColumn(0);
    label->setPadding(10, 8);
    label->setRowHeight(28);
    label->setTitle(project.displayTitle(), 12.5, selected ? FontWeight::medium : FontWeight::regular);
    label->setForeground(selected ? themeBrandColor() : primaryTextColor().withOpacity(0.78));
    row->setContent(label);
    row->setSelected(selected);
    row->setToolTip(plainToolTip(project.displayTitle()));
    row->setAccessibleName(project.displayTitle());
    // recordingRow finds the row by this name. The name is on the button, while the box around it
    // is what gets hidden.
    row->setObjectName(u"recording-"_s + sidebar_folders_detail::uuidText(project.id()));
    layout->addWidget(row);
    connect(row, &QAbstractButton::clicked, this, [this, recording] {
        if (recording)
            openRecording(*recording);
    });
    new sidebar_folders_detail::RowEvents(row, {}, [this, recording](const QPoint &at) {
        if (!recording)
            return;
        QMenu *menu = recordingMenu(*recording, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    new CategoryDraggable(row, &project, m_env.context, *m_env.drag);
    new SpringLoadedOpen(row, [this, recording] {
        if (!recording)
            return;
        // Read anew when the hover fires: the selected flag above dates from when the row was
        // built, and the recording may have been opened since.
        const Route shown = currentRoute();
        if (shown.kind() == Route::Kind::detail && shown.id() == recording->id())
            return;
        openRecording(*recording);
    });
    return box;
}

// Compares addresses, not ids, so it holds only for the very object the recorder is working on.
bool AppSidebar::isBeingRecorded(const MeetingProject &project) const
{
    return m_env.recorder && m_env.recorder->isActive() && m_env.recorder->project() == &project;
}

// The recording in progress opens in the workspace, and any other on its detail page.
void AppSidebar::openRecording(const MeetingProject &project)
{
    if (!m_env.router)
        return;
    m_env.router->navigate(isBeingRecorded(project) ? Route::workspace() : Route::detail(project.id()));
}

QMenu *AppSidebar::recordingMenu(MeetingProject &project, QWidget *parent)
{
    QPointer<MeetingProject> recording(&project);
    auto *menu = new QMenu(parent);
    menu->addAction(appLocalized(u"重命名"_s), this, [this, recording] {
        if (recording)
            beginRecordingRename(*recording);
    });
    const std::optional<QUuid> folderID = project.categoryID();
    // The entry to take a recording out of its folder needs the folder's name, so it is left out
    // for an unfiled recording and for one whose folder is not among the sidebar's categories.
    const auto folder = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                     [&](const CourseCategory *c) { return folderID && c->id() == *folderID; });
    if (folder != m_categories.cend()) {
        menu->addAction(appLocalized(CatalogueKey(u"从「%@」中移除"_s, {(*folder)->name()})), this, [this, recording] {
            if (recording)
                removeFromCategory(*recording);
        });
    }
    menu->addSeparator();
    QAction *remove = sidebar_folders_detail::destructive(menu->addAction(appLocalized(u"删除"_s), this, [this, recording] {
        if (recording)
            deleteRecording(*recording);
    }));
    // Decided when the menu is built: the recording in progress cannot be deleted from here.
    remove->setEnabled(!isBeingRecorded(project));
    return menu;
}

// The field starts from the stored title, while the row shows displayTitle().
void AppSidebar::beginRecordingRename(const MeetingProject &project)
{
    m_renamingID.reset();
    m_renameText = project.title();
    m_renamingProjectID = project.id();
    scheduleRebuild();
}

// The edit ends in every case, even when nothing is written. Typing "  Week 3 " stores "Week 3";
// if that is already the title, or only spaces were typed, the recording and its update time stay
// as they were.
void AppSidebar::commitRecordingRename(MeetingProject &project)
{
    const QString title = m_renameText.trimmed();
    m_renamingProjectID.reset();
    scheduleRebuild();
    if (title.isEmpty() || title == project.title())
        return;
    project.setTitle(title);
    // From here on the title counts as the user's own, not an automatic one.
    project.setIsAutoTitle(false);
    project.refreshSearchText();
    project.setUpdatedAt(now());
    save();
}

// The typed text may stay in m_renameText, because beginRename and beginRecordingRename each set
// it afresh.
void AppSidebar::cancelRecordingRename()
{
    m_renamingProjectID.reset();
    scheduleRebuild();
}

void AppSidebar::removeFromCategory(MeetingProject &project)
{
    // Kept for the undo, which writes this id back after the recording has lost it.
    const std::optional<QUuid> folderID = project.categoryID();
    if (!folderID)
        return;
    // The general word for a folder stands in when the id matches none of the sidebar's
    // categories.
    QString name = appLocalized(u"分类"_s);
    for (const CourseCategory *category : std::as_const(m_categories))
        if (category->id() == *folderID)
            name = category->name();
    project.setCategoryID(std::nullopt);
    project.setUpdatedAt(now());
    save();
    QPointer<MeetingProject> recording(&project);
    QPointer<LibraryStore> context(m_env.context);
    showUndoToast(appLocalized(CatalogueKey(u"已从「%@」中移除"_s, {name})), [recording, context, folderID] {
        if (!recording)
            return;
        recording->setCategoryID(folderID);
        if (context)
            (void)context->save();
    });
    scheduleRebuild();
}

// Leaves the recording's detail page before it goes to the bin, so that page is not left showing
// it. Without a coordinator or a store nothing is moved.
void AppSidebar::deleteRecording(MeetingProject &project)
{
    const Route route = currentRoute();
    if (route.kind() == Route::Kind::detail && route.id() == project.id() && m_env.router)
        m_env.router->navigate(Route::home());
    if (m_env.coordinator && m_env.context)
        m_env.coordinator->moveToBin({&project}, *m_env.context);
}

// --- the views ---

SidebarRowButton *AppSidebar::folderRow(const QUuid &id) const
{
    // Null when no folder block in the present build has this id.
    for (const auto &folder : m_folders)
        if (folder->id == id)
            return folder->row;
    return nullptr;
}

StyledButton *AppSidebar::folderIconButton(const QUuid &id) const
{
    for (const auto &folder : m_folders)
        if (folder->id == id)
            return folder->icon;
    return nullptr;
}

StyledButton *AppSidebar::folderChevron(const QUuid &id) const
{
    for (const auto &folder : m_folders)
        if (folder->id == id)
            return folder->chevron;
    return nullptr;
}

// Set only for an open or moving folder with no recordings.
QWidget *AppSidebar::folderEmptyLabel(const QUuid &id) const
{
    for (const auto &folder : m_folders)
        if (folder->id == id)
            return folder->emptyLabel;
    return nullptr;
}

// The box exists only in a block built while the folder was in motion; at rest the rows lie
// directly in the section.
QWidget *AppSidebar::folderListReveal(const QUuid &id) const
{
    for (const auto &folder : m_folders)
        if (folder->id == id)
            return folder->reveal;
    return nullptr;
}

// Moves the widgets already built to the motion's current value, without a rebuild: at 0.3 the
// chevron stands at 27 degrees and three tenths of the list shows.
void AppSidebar::applyFolderMotion(const QUuid &id)
{
    const auto motion = m_folderMotions.constFind(id);
    if (motion == m_folderMotions.cend())
        return;
    for (const auto &folder : m_folders) {
        if (folder->id != id)
            continue;
        if (folder->chevronLabel)
            folder->chevronLabel->setIconRotation(90 * motion->open);
        // A block built at rest has no box to move. The rebuild finds the motion entry and makes
        // one, and later calls then take the first branch.
        if (folder->reveal)
            static_cast<sidebar_folders_detail::FolderReveal *>(folder->reveal.data())->setOpen(motion->open);
        else
            scheduleRebuild();
    }
    m_content->update();
}

// Tests whether the box itself was hidden, not whether it is visible on screen, so rows are found
// even while the sidebar is not shown. A recording whose title is being edited has no row in the
// present build.
SidebarRowButton *AppSidebar::recordingRow(const QUuid &id) const
{
    // Rows of an earlier build wait hidden for their deletion.
    const QString name = u"recording-"_s + sidebar_folders_detail::uuidText(id);
    for (SidebarRowButton *row : m_content->findChildren<SidebarRowButton *>(name))
        if (row->parentWidget() && !row->parentWidget()->isHidden())
            return row;
    return nullptr;
}

InlineNameField *AppSidebar::recordingField() const
{
    return m_recordingField;
}

} // namespace pelko
