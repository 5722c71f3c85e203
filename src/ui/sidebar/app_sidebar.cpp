/*
 * Builds the main window's side column and keeps it in step with the library, the route, the
 * recorder and the live watcher. The navigation rows are made once and restyled, whereas the
 * folder list is thrown away and built anew by rebuild(). Nearly every change signal leads to
 * scheduleRebuild(); the rebuild then reads the store through reload(), remakes the folder widgets
 * and settles the slot above the account area. Clicks travel the other way, to the router, the
 * settings or the store, and come back as such signals. Which folders are open lives in the
 * settings, not in a member, while folders still moving are held in m_folderMotions. Code that
 * looks folders up in m_categories relies on a reload() having filled it.
 */
#include "ui/sidebar/app_sidebar.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/settings.h"
#include "courses/category_suggester.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "live/handoff/live_ui.h"
#include "live/watcher/live_watcher.h"
#include "model/course_category.h"
#include "model/day_phase.h"
#include "model/meeting_project.h"
#include "platform/reduce_motion.h"
#include "recording/recording_controller.h"
#include "ui/courses/category_drag.h"
#include "ui/courses/category_drop_target_modifier.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/sidebar/live_captions_row.h"
#include "ui/sidebar/sidebar_recording_card.h"
#include "ui/sidebar/sidebar_router.h"
#include "ui/sidebar/sidebar_row_label.h"
#include "ui/sidebar/support/inline_name_field.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// The scrolling column's content: it paints the guide line beside each expanded folder's recordings.
class AppSidebar::Content : public QWidget
{
public:
    explicit Content(AppSidebar *sidebar) : QWidget(nullptr), m_sidebar(sidebar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryTextColor().withOpacity(0.13).color());
        for (const auto &folder : m_sidebar->m_folders) {
            // A folder contributes the rows that exist at this moment, or its empty label; rows
            // not built yet do not lengthen the line.
            QList<QWidget *> shown;
            for (const auto &row : folder->rows)
                if (row)
                    shown.append(row);
            if (folder->emptyLabel)
                shown.append(folder->emptyLabel);
            // A closing folder is no longer expanded but still has its reveal box, so its line
            // goes on being drawn until the box is gone.
            if ((!folder->expanded && !folder->reveal) || shown.isEmpty())
                continue;
            // The list begins 2 points above its first row and ends 2 below its last; the line stops 3 short of
            // either end, under the centre of the folder icon.
            int top = INT_MAX;
            int bottom = INT_MIN;
            for (QWidget *row : shown) {
                // Rows may sit inside a folder's moving box, so their position is mapped into this
                // widget and not read from geometry().
                const QRect place(row->mapTo(this, QPoint(0, 0)), row->size());
                top = std::min(top, place.top());
                // QRect::bottom() is the last pixel inside the rectangle, one less than top plus
                // height, hence the added 1.
                bottom = std::max(bottom, place.bottom() + 1);
            }
            // Half the line's width of 1.5 is 0.75, so its centre falls 20 points right of the
            // content padding.
            const qreal x = m_sidebar->kContentPadding + 19.25;
            // With rows from 100 to 164 the list spans 98 to 166, and the line runs from 101 to
            // 163: a height of 64 + 4 - 6 = 62.
            const QRectF line(x, top - 2 + 3, 1.5, std::max<qreal>(0, bottom - top + 4 - 6));
            // A list on its way in or out shows its line only inside its box, fading with it.
            painter.save();
            if (folder->reveal) {
                painter.setClipRect(folder->reveal->geometry());
                painter.setOpacity(ShapeEffect::of(folder->reveal)->opacity());
            }
            painter.drawRoundedRect(line, 0.75, 0.75);
            painter.restore();
        }
    }

private:
    AppSidebar *m_sidebar;
};

namespace app_sidebar_detail {

AdaptiveColor brand()
{
    return themeBrandColor();
}

// Makes a row and its label together and hands the label out through the reference, since the
// caller restyles it later while the row owns the clicks.
SidebarRowButton *navigationRow(QWidget *parent, SidebarRowLabel *&label)
{
    auto *row = new SidebarRowButton(parent);
    label = new SidebarRowLabel;
    row->setContent(label);
    return row;
}

// The one spelling of an id used for the stored list of open folders and for the keys of the name
// fields; two spellings of one id would not match as keys.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace app_sidebar_detail

AppSidebar::AppSidebar(SidebarEnvironment environment, qreal fullscreenToolbarHeight, QWidget *parent)
    : QWidget(parent), m_env(std::move(environment)), m_fullscreenToolbarHeight(fullscreenToolbarHeight)
{
    // The fallbacks come before any building, because the code below dereferences the watcher, the
    // drag and the settings unchecked. The context, the router and the recorder may stay null and
    // are tested wherever they are used.
    if (!m_env.watcher)
        m_env.watcher = &LiveWatcher::shared();
    if (!m_env.drag)
        m_env.drag = &CategoryDrag::shared();
    if (!m_env.settings)
        m_env.settings = &Settings::standard();
    if (!m_env.backfill)
        m_env.backfill = [](CourseCategory &folder, LibraryStore &context) {
            // Runs detached: creating or renaming a folder does not wait for the suggester to
            // finish.
            runDetached(CategorySuggester::backfill(folder, context));
        };

    auto *island = new SidebarIsland(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(island);
    auto *column = new QWidget;
    island->setContent(column);
    auto *layout = new QVBoxLayout(column);
    const TitlebarClearance clearance{.minimum = m_fullscreenToolbarHeight};
    // Nothing of the window's chrome reaches into the content here, so the name keeps clear of the island's
    // rounded top by itself.
    layout->setContentsMargins(0, int(std::max<qreal>(clearance.topPadding(), SidebarIsland::kInset + 8)), 0, 0);
    layout->setSpacing(0);

    // The product name; painted, so it is not read out.
    auto *header = new SidebarRowLabel;
    header->setIconColumn(0);
    header->setTitle(appLocalized(u"Pelko"_s), 25, FontWeight::bold);
    header->setForeground(secondaryTextColor());
    header->setPadding(20, 0);
    header->setRowHeight(30);
    header->setContentsMargins(0, 0, 0, 0);
    auto *headerBox = new QWidget;
    auto *headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(0, 0, 0, 4);
    headerLayout->addWidget(header);
    layout->addWidget(headerBox);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows are the Tab stops, and a row Tab reaches is scrolled into view; the list around them is not a stop
    // of its own (it has nothing to name it by and nothing to do with the keys).
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new Content(this);
    m_content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(int(kContentPadding), 4, int(kContentPadding), 12);
    contentLayout->setSpacing(4);
    // The navigation rows and the folder header take m_content as their parent, so it has to exist
    // before these two calls.
    buildNavigationRows(contentLayout);
    buildFolderHeader(contentLayout);
    m_folderLayout = new QVBoxLayout;
    m_folderLayout->setContentsMargins(0, 0, 0, 0);
    m_folderLayout->setSpacing(0);
    contentLayout->addLayout(m_folderLayout);
    contentLayout->addStretch(1);
    // Sized before it is set, so that the area does not lay the list out at its size hint: the folders are not
    // read yet, and the area sizes it to its viewport anyway.
    m_content->resize(m_scroll->viewport()->size());
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);
    // Folder rows are built lazily; scrolling is one of the moments at which more of them may be
    // needed, next to showing, resizing and every rebuild.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &AppSidebar::buildMoreRows);

    m_bottom = new QWidget;
    m_bottomLayout = new QVBoxLayout(m_bottom);
    m_bottomLayout->setContentsMargins(10, 8, 10, 20);
    m_bottomLayout->setSpacing(8);
    layout->addWidget(m_bottom);
    // Without a factory an empty widget stands in, so the bottom layout has its account area
    // either way and the slot widget can be inserted above it.
    m_accountArea = m_env.makeAccountArea ? m_env.makeAccountArea() : new QWidget;
    m_bottomLayout->addWidget(m_accountArea);

    if (m_env.context) {
        connect(m_env.context, &LibraryStore::contentsChanged, this, &AppSidebar::scheduleRebuild);
        connect(m_env.context, &LibraryStore::recordEdited, this, [this](StoredRecord *, int) { scheduleRebuild(); });
    }
    if (m_env.router) {
        // Noted before the signal is connected, so that routeChanged() can tell a real change from
        // a signal that repeats the present route.
        m_lastRoute = m_env.router->currentRoute();
        connect(m_env.router, &SidebarRouter::currentRouteChanged, this, &AppSidebar::routeChanged);
        connect(m_env.router, &SidebarRouter::libraryFilterChanged, this, &AppSidebar::scheduleRebuild);
    }
    if (m_env.recorder) {
        connect(m_env.recorder, &RecordingController::phaseChanged, this, &AppSidebar::scheduleRebuild);
        connect(m_env.recorder, &RecordingController::projectChanged, this, &AppSidebar::scheduleRebuild);
    }
    connect(m_env.watcher, &LiveWatcher::otherChanged, this, &AppSidebar::scheduleRebuild);
    connect(m_env.watcher, &LiveWatcher::shownIDChanged, this, &AppSidebar::scheduleRebuild);
    connect(m_env.settings, &Settings::valueChanged, this, [this](const QString &key) {
        // Other settings change for reasons of their own; reacting to each would reread the store
        // for nothing.
        if (key == QLatin1String(kExpandedKey))
            scheduleRebuild();
    });

    // Run directly and not scheduled: revealSelection() looks the folder up in m_categories, which
    // is empty until this first reload.
    rebuild();
    // The column has appeared.
    revealSelection();
}

AppSidebar::~AppSidebar() = default;

// --- state ---

Route AppSidebar::currentRoute() const
{
    // Without a router the sidebar behaves as if the today page were open, so the Home row shows
    // as selected.
    return m_env.router ? m_env.router->currentRoute() : Route::today();
}

QSet<QUuid> AppSidebar::expandedIDs() const
{
    QSet<QUuid> ids;
    // An unset value gives an empty set, and pieces that do not parse as an id are passed over, so
    // a damaged entry closes that folder and leaves the others open.
    const QString raw = m_env.settings->stringValue(QLatin1String(kExpandedKey)).value_or(QString());
    for (const QString &piece : raw.split(u',', Qt::SkipEmptyParts)) {
        const QUuid id = QUuid::fromString(piece);
        if (!id.isNull())
            ids.insert(id);
    }
    return ids;
}

void AppSidebar::saveExpanded(const QSet<QUuid> &ids)
{
    QStringList pieces;
    for (const QUuid &id : ids)
        pieces.append(app_sidebar_detail::uuidText(id));
    // A QSet has no fixed order; sorting makes the same set of folders give the same stored text.
    pieces.sort();
    m_env.settings->setString(QLatin1String(kExpandedKey), pieces.join(u','));
    scheduleRebuild();
}

void AppSidebar::toggleExpanded(const QUuid &categoryID)
{
    QSet<QUuid> ids = expandedIDs();
    // remove() answers whether the id was there: if it was, the folder was open and is now
    // closing; if not, it is opening and goes in.
    const bool opening = !ids.remove(categoryID);
    if (opening)
        ids.insert(categoryID);
    // The motion is entered before the set is saved. A reload then still finds a closing folder in
    // m_folderMotions and reads its recordings, without which there would be nothing to show while
    // it closes.
    moveFolder(categoryID, opening);
    saveExpanded(ids);
}

// Starts, redirects or drops the motion of one folder. It does not touch the stored set, so
// callers follow it with saveExpanded(), which also brings the rebuild.
void AppSidebar::moveFolder(const QUuid &id, bool opening)
{
    const qreal target = opening ? 1 : 0;
    auto found = m_folderMotions.find(id);
    if (!isVisible() || ReduceMotion::shared().isOn()) {
        if (found != m_folderMotions.end()) {
            // stop() does not emit finished(), so the clean-up that handler would do is done here
            // by hand.
            found->animation->stop();
            found->animation->deleteLater();
            m_folderMotions.erase(found);
        }
        return;
    }
    if (found == m_folderMotions.end()) {
        auto *animation = new SpringAnimation(this);
        animation->setSpring(standardSpring());
        connect(animation, &QVariantAnimation::valueChanged, this, [this, id](const QVariant &value) {
            // Looked up by id on every step and not kept as a pointer, since the hash may move its
            // entries or have dropped this one.
            auto motion = m_folderMotions.find(id);
            if (motion == m_folderMotions.end())
                return;
            motion->open = value.toReal();
            applyFolderMotion(id);
        });
        // Once it has come to rest the list is built as any other: lazily, and only when open.
        connect(animation, &QAbstractAnimation::finished, this, [this, id, animation] {
            // Removed ahead of the rebuild, so that a folder that has closed no longer counts as
            // moving and its recordings are not read again.
            m_folderMotions.remove(id);
            // The animation is still emitting this signal, so its deletion is left to the event
            // loop.
            animation->deleteLater();
            scheduleRebuild();
        });
        // A new motion starts from the opposite end: 0 when opening, 1 when closing.
        found = m_folderMotions.insert(id, FolderMotion{animation, 1 - target});
    }
    // Begins where the folder stands: one clicked again while 0.3 open turns back from 0.3 instead
    // of jumping to an end.
    found->animation->animate(found->open, target);
}

// Opens the folder of the recording on the detail page. Recordings that are deleted, unfiled or
// unknown to the store change nothing.
void AppSidebar::revealSelection()
{
    const Route route = currentRoute();
    if (route.kind() != Route::Kind::detail || !route.id())
        return;
    const MeetingProject *project = m_env.context ? m_env.context->project(*route.id()) : nullptr;
    if (!project || project->deletedAt())
        return;
    const std::optional<QUuid> folder = project->categoryID();
    if (!folder)
        return;
    // An id that matches no listed folder is not added, which would leave an entry in the settings
    // that stands for nothing on show.
    if (std::none_of(m_categories.cbegin(), m_categories.cend(),
                     [&](const CourseCategory *c) { return c->id() == *folder; }))
        return;
    QSet<QUuid> ids = expandedIDs();
    // A folder already open is left alone: no new motion and no write to the settings.
    if (ids.contains(*folder))
        return;
    ids.insert(*folder);
    moveFolder(*folder, true);
    saveExpanded(ids);
}

void AppSidebar::showLibrary(const LibraryFilter &filter)
{
    if (!m_env.router)
        return;
    // The filter is set before the route, so whoever answers the route change already finds the
    // new filter.
    m_env.router->setLibraryFilter(filter);
    m_env.router->navigate(Route::home());
}

QList<MeetingProject *> AppSidebar::recordings(const CourseCategory &category) const
{
    if (!m_env.context)
        return {};
    // Of a folder whose list does not show, the recordings are not at hand: the store is asked.
    RecordQuery filed = activeProjectsQuery();
    filed.filter = filed.filter
                   && RecordFilter::where(MeetingProject::Property::categoryID, RecordFilter::Op::equal, category.id());
    // A failed fetch is treated like an empty folder.
    return m_env.context->fetchProjects(filed).value_or(QList<MeetingProject *>());
}

QHash<QUuid, QList<MeetingProject *>> AppSidebar::recordingsByFolder() const
{
    QHash<QUuid, QList<MeetingProject *>> filed;
    for (MeetingProject *project : m_projects) {
        // Unfiled recordings are skipped. Within a folder the recordings keep the order of
        // m_projects, since each is appended as the walk meets it.
        if (const std::optional<QUuid> folder = project->categoryID())
            filed[*folder].append(project);
    }
    return filed;
}

CourseCategory *AppSidebar::selectedCategory() const
{
    if (!m_env.router || currentRoute().kind() != Route::Kind::home)
        return nullptr;
    const std::optional<QUuid> id = m_env.router->libraryFilter().categoryID();
    if (!id)
        return nullptr;
    // The filter may name a folder that is no longer listed; the answer is then null, as with no
    // folder selected.
    for (CourseCategory *category : m_categories)
        if (category->id() == *id)
            return category;
    return nullptr;
}

void AppSidebar::setNow(Date now)
{
    m_now = now;
    syncNavigationRows();
}

void AppSidebar::setSkyClear(bool clear)
{
    m_skyClear = clear;
    syncNavigationRows();
}

Date AppSidebar::now() const
{
    // A time given through setNow() takes precedence over the shared clock from then on.
    return m_now.value_or(Clock::shared().now());
}

int AppSidebar::dayPart(Date date)
{
    return int(dayPhase(Calendar::current().minuteOfDay(date) / 60));
}

// Picks the Home symbol for a day phase given as its number. Phases 0 and 4 share the small sun
// and 1 to 3 the full one; the sky matters from 5 on, where a clear one shows stars in both cases
// and any other tells 5 from the rest.
QString AppSidebar::homeSymbol(int dayPart, bool skyClear)
{
    switch (dayPart) {
    case 0:
    case 4: return u"sun.min.fill"_s;
    case 1:
    case 2:
    case 3: return u"sun.max.fill"_s;
    case 5: return skyClear ? u"moon.stars.fill"_s : u"moon.fill"_s;
    default: return skyClear ? u"moon.stars.fill"_s : u"moon.zzz.fill"_s;
    }
}

AppSidebar::BottomSlot AppSidebar::bottomSlotFor(bool recorderActive, const Route &route,
                                                 const std::optional<QString> &otherStatus)
{
    // This application's own recording wins over another session. On the workspace page the slot
    // stays empty, even when another session is recording; on any other page the card shows.
    if (recorderActive)
        return route.kind() == Route::Kind::workspace ? BottomSlot::none : BottomSlot::recordingCard;
    // Compared to the exact word: any other status, or no session at all, leaves the slot empty.
    if (otherStatus == u"recording"_s)
        return BottomSlot::captionsRow;
    return BottomSlot::none;
}

void AppSidebar::save()
{
    // A failed save keeps the change in the store's memory; the next successful save writes it.
    if (m_env.context)
        (void)m_env.context->save();
}

// --- building ---

namespace app_sidebar_detail {

// Shared by reload() and countAhead(), so the counts prepared ahead are asked for with the same
// filter later.
RecordFilter inFolder(const CourseCategory &category)
{
    return activeProjectsPredicate()
           && RecordFilter::where(MeetingProject::Property::categoryID, RecordFilter::Op::equal, category.id());
}

} // namespace app_sidebar_detail

void AppSidebar::countAhead(LibraryStore &context)
{
    const QList<CourseCategory *> categories =
        context.fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
            .value_or(QList<CourseCategory *>());
    // The list mirrors what reload() counts: the total first, then one filter per folder. A count
    // added there without one here would not be prepared.
    QList<RecordFilter> filters{activeProjectsPredicate()};
    for (const CourseCategory *category : categories)
        filters.append(app_sidebar_detail::inFolder(*category));
    context.countProjectsAhead(filters);
}

void AppSidebar::reload()
{
    // Emptied before the store is asked, so without a store, or after a failed fetch, nothing of
    // the previous state lingers.
    m_categories.clear();
    m_projects.clear();
    m_folderCounts.clear();
    m_projectCount = 0;
    if (!m_env.context)
        return;
    m_categories = m_env.context
                       ->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                       .value_or(QList<CourseCategory *>());
    m_projectCount = m_env.context->countProjects(activeProjectsPredicate()).value_or(0);
    if (m_categories.isEmpty())
        return;
    // Each folder's number is counted by the store's index of the filed recordings; only the lists that show are
    // read.
    const QSet<QUuid> expanded = expandedIDs();
    std::optional<RecordFilter> shown;
    for (const CourseCategory *category : std::as_const(m_categories)) {
        m_folderCounts.insert(category->id(),
                              m_env.context->countProjects(app_sidebar_detail::inFolder(*category)).value_or(0));
        // Moving folders are read as well as open ones, because a closing folder is already out of
        // the stored set while its rows still show.
        if (expanded.contains(category->id()) || m_folderMotions.contains(category->id())) {
            const RecordFilter inFolder =
                RecordFilter::where(MeetingProject::Property::categoryID, RecordFilter::Op::equal, category->id());
            // The folders are joined with "or" into one filter, so two open folders A and B cost a
            // single fetch for (A or B) and active, not two.
            shown = shown ? *shown || inFolder : inFolder;
        }
    }
    if (!shown)
        return;
    RecordQuery filed = activeProjectsQuery();
    filed.filter = filed.filter && *shown;
    m_projects = m_env.context->fetchProjects(filed).value_or(QList<MeetingProject *>());
}

void AppSidebar::scheduleRebuild()
{
    m_rebuild.schedule();
}

void AppSidebar::flush()
{
    // Carries out a waiting rebuild at once, for callers that need the widgets current; with none
    // waiting it costs nothing.
    if (m_rebuild.pending())
        rebuild();
}

void AppSidebar::routeChanged()
{
    const Route route = currentRoute();
    if (route == m_lastRoute)
        return;
    m_lastRoute = route;
    // Reloaded at once and not left to the scheduled rebuild: a folder created just before the
    // navigation must be in m_categories for revealSelection() to find it.
    reload();
    revealSelection();
    scheduleRebuild();
}

void AppSidebar::rebuild()
{
    // This run covers whatever was scheduled, so the pending one is called off.
    m_rebuild.cancel();
    reload();
    syncNavigationRows();

    // Fields that still stand keep their widget (and their focus and text); every other widget goes.
    QSet<QString> liveFields;
    if (m_creating)
        liveFields.insert(u"new-"_s + m_creationToken.toString());
    if (m_renamingID)
        liveFields.insert(u"rename-"_s + app_sidebar_detail::uuidText(*m_renamingID));
    if (m_renamingProjectID)
        liveFields.insert(u"recording-"_s + app_sidebar_detail::uuidText(*m_renamingProjectID));
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        // A null pointer means the field was destroyed elsewhere; its entry goes too, so the loops
        // below can use every remaining field unchecked.
        if (!it.value() || !liveFields.contains(it.key())) {
            if (it.value()) {
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = m_fields.erase(it);
        } else {
            ++it;
        }
    }
    // Deleting a layout item leaves its widget alive; the widgets themselves are sorted out in the
    // next two loops.
    while (QLayoutItem *item = m_folderLayout->takeAt(0))
        delete item;
    QSet<QWidget *> kept;
    for (const QPointer<InlineNameField> &field : std::as_const(m_fields)) {
        kept.insert(field.data());
        // A field in a folder's moving box leaves it before the box goes.
        if (field->parentWidget() != m_content)
            field->setParent(m_content);
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_folderWidgets)) {
        if (!widget || kept.contains(widget.data()))
            continue;
        // Hidden at once but deleted from the event loop, so the old list does not show beside the
        // new one and a widget in the middle of a signal is not destroyed under it.
        widget->hide();
        widget->deleteLater();
    }
    m_folderWidgets.clear();
    m_folders.clear();

    QList<QWidget *> widgets;
    m_newFolderField = nullptr;
    if (m_creating) {
        // The callbacks carry the token of the creation they belong to. When a second new folder
        // has been started meanwhile, a late commit or cancel from the first field no longer
        // matches and is ignored.
        m_newFolderField = nameField(
            u"new-"_s + m_creationToken.toString(), m_newCategoryName, appLocalized(u"分类名称"_s),
            [this, token = m_creationToken] {
                if (token == m_creationToken)
                    commitNewCategory();
            },
            [this, token = m_creationToken] {
                if (token == m_creationToken)
                    cancelNewCategory();
            },
            [this](const QString &text) { m_newCategoryName = text; });
        widgets.append(m_newFolderField);
    }
    m_renameField = nullptr;
    m_recordingField = nullptr;
    // One walk over the recordings for all the folders, not one per folder; none without folders.
    const QHash<QUuid, QList<MeetingProject *>> filed =
        m_categories.isEmpty() ? QHash<QUuid, QList<MeetingProject *>>() : recordingsByFolder();
    // A folder whose list was not read has no entry in `filed` and is given an empty list; its
    // number comes from m_folderCounts instead.
    for (CourseCategory *category : std::as_const(m_categories))
        buildFolderBlock(*category, filed.value(category->id()), widgets);
    for (QWidget *widget : std::as_const(widgets)) {
        m_folderLayout->addWidget(widget);
        widget->show();
        m_folderWidgets.append(widget);
    }
    rebuildBottom();
    m_content->update();
    // Left to the next turn of the event loop, so that the widgets just added can be laid out
    // first.
    QTimer::singleShot(0, this, &AppSidebar::buildMoreRows);
    Q_EMIT rebuilt();
}

InlineNameField *AppSidebar::nameField(const QString &identity, const QString &text, const QString &placeholder,
                                       std::function<void()> onCommit, std::function<void()> onCancel,
                                       std::function<void(const QString &)> onEdit)
{
    // A field that still stands is returned as it is, and the text, the placeholder and the
    // callbacks passed in are dropped. That is why the key holds the creation token: a new
    // creation must get a field with callbacks of its own.
    if (InlineNameField *kept = m_fields.value(identity))
        return kept;
    auto *field = new InlineNameField(text, placeholder, std::move(onCommit), std::move(onCancel), m_content);
    connect(field, &InlineNameField::textEdited, this, std::move(onEdit));
    m_fields.insert(identity, field);
    return field;
}

void AppSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &AppSidebar::buildMoreRows);
}

void AppSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &AppSidebar::buildMoreRows);
}

void AppSidebar::rebuildBottom()
{
    const bool active = m_env.recorder && m_env.recorder->isActive();
    const std::optional<LiveSession> &other = m_env.watcher->other();
    const std::optional<QString> status = other ? std::optional<QString>(other->status) : std::nullopt;
    const BottomSlot slot = bottomSlotFor(active, currentRoute(), status);
    // The session id counts for the captions row alone, so a change of the other session replaces
    // that row but leaves a recording card in place.
    const std::optional<QString> session = slot == BottomSlot::captionsRow ? std::optional(other->id) : std::nullopt;
    // Nothing to do when the slot and the session are the same and a widget exists exactly if the
    // slot calls for one. For a recording card without a widget the last test reads false == true,
    // so the card is built.
    if (slot == m_slot && session == m_slotSession && (slot == BottomSlot::none) == !m_slotWidget)
        return;
    m_slot = slot;
    m_slotSession = session;
    if (m_slotWidget) {
        m_slotWidget->hide();
        m_slotWidget->deleteLater();
    }
    m_slotWidget = nullptr;
    // This slot arises from an active recorder, so the recorder is not null here; likewise the
    // captions row implies that `other` holds a session.
    if (slot == BottomSlot::recordingCard)
        m_slotWidget = m_env.makeRecordingCard ? m_env.makeRecordingCard()
                                               : new SidebarRecordingCard(*m_env.recorder, m_env.coordinator,
                                                                          m_env.context, m_env.router,
                                                                          m_env.resumeHere);
    else if (slot == BottomSlot::captionsRow)
        m_slotWidget = m_env.makeCaptionsRow ? m_env.makeCaptionsRow(*other) : makeCaptionsRow(*other);
    if (!m_slotWidget)
        return;
    // Index 0 puts it above the account area, which was added first and stays last.
    m_bottomLayout->insertWidget(0, m_slotWidget);
    if (slot == BottomSlot::recordingCard) {
        // The card comes in fading and rising the last 8 points into place.
        auto *fade = new QGraphicsOpacityEffect(m_slotWidget);
        fade->setOpacity(0);
        m_slotWidget->setGraphicsEffect(fade);
        auto *entrance = new SpringAnimation(m_slotWidget);
        entrance->setSpring(standardSpring());
        QPointer<QWidget> card = m_slotWidget;
        // At 0.25 the card has an opacity of 0.25 and a top margin of 6. A spring can run past 1,
        // so the opacity is clamped.
        connect(entrance, &QVariantAnimation::valueChanged, fade, [fade, card](const QVariant &value) {
            const qreal shown = value.toReal();
            fade->setOpacity(std::clamp<qreal>(shown, 0, 1));
            if (card)
                card->setContentsMargins(0, int(std::lround(8 * (1 - shown))), 0, 0);
        });
        // Once at rest the card is painted directly again. Taking the effect off deletes it, and
        // with it end the two connections that have it as their context.
        connect(entrance, &QAbstractAnimation::finished, fade, [card] {
            if (card)
                card->setGraphicsEffect(nullptr);
        });
        entrance->animate(0.0, 1.0);
    }
}

QWidget *AppSidebar::makeCaptionsRow(const LiveSession &session)
{
    LiveWatcher *watcher = m_env.watcher;
    auto *row = new LiveCaptionsRow(session, watcher->clock(), LiveUI::shared());
    // The row follows its session's title, status and clock; another session gets a row of its own.
    connect(watcher, &LiveWatcher::otherChanged, row, [row, watcher] {
        // A different session is not written into this row: rebuildBottom() replaces the row then,
        // because the id belongs to the slot's identity.
        if (const std::optional<LiveSession> &other = watcher->other(); other && other->id == row->session().id)
            row->setSession(*other);
    });
    connect(watcher, &LiveWatcher::clockChanged, row, [row, watcher] { row->setClock(watcher->clock()); });
    return row;
}

QList<QWidget *> AppSidebar::bottomWidgets() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_bottomLayout->count(); ++i)
        if (QWidget *widget = m_bottomLayout->itemAt(i)->widget(); widget && !widget->isHidden())
            widgets.append(widget);
    return widgets;
}

// --- navigation rows ---

void AppSidebar::buildNavigationRows(QVBoxLayout *layout)
{
    m_homeRow = app_sidebar_detail::navigationRow(m_content, m_homeLabel);
    m_homeRow->setToolTip(bilingualText(u"今天：最近学习、临近待办，围绕录音提问"_s,
                                        u"Today: recent study, upcoming to-dos, and ask about a recording"_s));
    connect(m_homeRow, &QAbstractButton::clicked, this, &AppSidebar::homeClicked);
    m_spinAnimation = new SpringAnimation(this);
    m_spinAnimation->setSpring(Spring::fromResponse(0.7, 0.62));
    // The label is turned by the animation's values alone; homeClicked() sets where the turn ends.
    connect(m_spinAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_homeLabel->setIconRotation(value.toReal()); });

    m_libraryRow = app_sidebar_detail::navigationRow(m_content, m_libraryLabel);
    m_libraryRow->setToolTip(appLocalized(u"显示所有录音；把录音拖到这里会移出分类"_s));
    connect(m_libraryRow, &QAbstractButton::clicked, this, &AppSidebar::libraryClicked);
    new CategoryDropTargetModifier(m_libraryRow, DropTarget::all(), *m_env.drag);
    // The kick plays on a click and feeds the label's icon; selection and navigation do not depend
    // on it.
    m_libraryKick = new IconKickAnimation(IconKickAnimation::trayBounce(), this);
    connect(m_libraryKick, &IconKickAnimation::valueChanged, m_libraryLabel, &SidebarRowLabel::setKick);

    m_reviewRow = app_sidebar_detail::navigationRow(m_content, m_reviewLabel);
    m_reviewRow->setToolTip(bilingualText(u"记忆卡片和小测验"_s, u"Flashcards and quizzes"_s));
    connect(m_reviewRow, &QAbstractButton::clicked, this, [this] {
        if (m_env.router)
            m_env.router->navigate(Route::review());
    });

    m_eventsRow = app_sidebar_detail::navigationRow(m_content, m_eventsLabel);
    m_eventsRow->setToolTip(appLocalized(u"日历和重要的待办事项（来自 AI 总结）"_s));
    connect(m_eventsRow, &QAbstractButton::clicked, this, &AppSidebar::eventsClicked);
    m_eventsKick = new IconKickAnimation(IconKickAnimation::calendarWiggle(), this);
    connect(m_eventsKick, &IconKickAnimation::valueChanged, m_eventsLabel, &SidebarRowLabel::setKick);

    // The order of this list is the order of the rows on screen.
    for (SidebarRowButton *row : {m_homeRow, m_libraryRow, m_reviewRow, m_eventsRow})
        layout->addWidget(row);
}

// Brings the four rows in line with the route, the time and the number of recordings. It creates
// nothing, so it can run on its own when the time or the sky changes, without a rebuild.
void AppSidebar::syncNavigationRows()
{
    const Route route = currentRoute();
    const bool home = route.kind() == Route::Kind::today;
    // The library page filtered to one folder leaves this row unselected; it stands for the
    // unfiltered library.
    const bool library = route.kind() == Route::Kind::home && m_env.router
                         && m_env.router->libraryFilter() == LibraryFilter::all();
    // An opened review set belongs to the review page, so the row stays selected there.
    const bool review = route.kind() == Route::Kind::review || route.kind() == Route::Kind::reviewSet;
    const bool events = route.kind() == Route::Kind::events;
    const auto style = [](SidebarRowButton *row, SidebarRowLabel *label, bool selected) {
        row->setSelected(selected);
        label->setForeground(selected ? app_sidebar_detail::brand() : primaryTextColor());
    };

    const int part = dayPart(now());
    m_homeLabel->setSymbol(homeSymbol(part, m_skyClear), 16);
    m_homeLabel->setTitle(bilingualText(u"主页"_s, u"Home"_s), 15.5, home ? FontWeight::semibold : FontWeight::regular);
    const auto colors = dayPhaseSymbolGradient(DayPhase(part));
    // The gradient of the day phase marks the selected row; otherwise it is cleared and the plain
    // icon colour set next applies.
    m_homeLabel->setIconGradient(home ? std::optional(std::pair(colors[0], colors[1])) : std::nullopt);
    m_homeLabel->setIconColor(primaryTextColor());
    // A row answers to the title it shows; its tooltip, the longer text, is its description.
    m_homeRow->setAccessibleName(m_homeLabel->title());
    style(m_homeRow, m_homeLabel, home);

    m_libraryLabel->setSymbol(library ? u"tray.full.fill"_s : u"tray.full"_s, 16);
    m_libraryLabel->setTitle(appLocalized(u"所有录音"_s), 15.5, library ? FontWeight::semibold : FontWeight::regular);
    const QString count = QString::number(m_projectCount);
    m_libraryLabel->setCount(count);
    // The row shows a bare number, so the spoken name puts it in a sentence; the count is passed
    // in as text already formatted.
    m_libraryRow->setAccessibleName(appLocalized(CatalogueKey(u"所有录音，共 %lld 条"_s, {count})));
    style(m_libraryRow, m_libraryLabel, library);

    m_reviewLabel->setSymbol(u"rectangle.on.rectangle.angled"_s, 15);
    m_reviewLabel->setTitle(bilingualText(u"复习"_s, u"Review"_s), 15.5, review ? FontWeight::semibold : FontWeight::regular);
    m_reviewRow->setAccessibleName(m_reviewLabel->title());
    style(m_reviewRow, m_reviewLabel, review);

    m_eventsLabel->setSymbol(u"calendar"_s, 16);
    m_eventsLabel->setTitle(appLocalized(u"Events"_s), 15.5, events ? FontWeight::semibold : FontWeight::regular);
    m_eventsRow->setAccessibleName(m_eventsLabel->title());
    style(m_eventsRow, m_eventsLabel, events);
}

void AppSidebar::homeClicked()
{
    const qreal from = m_homeSpin;
    // m_homeSpin is the final angle and grows by a full turn per click, while the turn starts from
    // the angle now shown. A first click runs from 0 to 360; a second one at 200 runs from 200 to
    // 720, so quick clicks add up.
    m_homeSpin += 360;
    m_spinAnimation->animate(m_homeLabel->iconRotation() == from ? from : m_homeLabel->iconRotation(), m_homeSpin);
    if (m_env.router)
        m_env.router->navigate(Route::today());
}

void AppSidebar::libraryClicked()
{
    ++m_libraryTaps;
    m_libraryKick->play();
    showLibrary(LibraryFilter::all());
}

void AppSidebar::eventsClicked()
{
    ++m_eventsTaps;
    m_eventsKick->play();
    if (m_env.router)
        m_env.router->navigate(Route::events());
}

// --- the folder section's header, new folders and names ---

void AppSidebar::buildFolderHeader(QVBoxLayout *layout)
{
    auto *header = new QWidget(m_content);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 18, 2, 4);
    row->setSpacing(6);
    auto *title = new SidebarRowLabel;
    title->setIconColumn(0);
    title->setPadding(0, 0);
    title->setRowHeight(24);
    title->setTitle(appLocalized(u"分类"_s), 13.5, FontWeight::semibold);
    title->setForeground(secondaryTextColor());
    row->addWidget(title, 1);
    auto *plus = new SidebarRowButton;
    auto *plusLabel = new SidebarRowLabel;
    plusLabel->setPadding(3, 3);
    plusLabel->setRowHeight(24);
    plusLabel->setSymbol(u"plus"_s, 12);
    plusLabel->setForeground(secondaryTextColor());
    plus->setContent(plusLabel);
    plus->setFixedSize(26, 24);
    plus->setToolTip(appLocalized(u"新建分类"_s));
    // The button shows just a symbol, so its name has to be given explicitly.
    plus->setAccessibleName(appLocalized(u"新建分类"_s));
    connect(plus, &QAbstractButton::clicked, this, &AppSidebar::beginNewCategory);
    row->addWidget(plus);
    m_newFolderButton = plus;
    layout->addWidget(header);
}

QString AppSidebar::cleanFolderName(const QString &text)
{
    QString name = text;
    name.replace(u'\n', u' ');
    // Trimmed before it is cut, so leading blanks do not use up the limit, and cut by whole
    // graphemes, so an emoji made of several code points is not split. "  Maths\nII " becomes
    // "Maths II".
    return graphemePrefix(name.trimmed(), kFolderNameLimit);
}

void AppSidebar::beginNewCategory()
{
    // A name still being typed is committed, not lost. This has to come before the state is set
    // below, since committing clears m_creating.
    if (m_creating)
        commitNewCategory();
    m_newCategoryName.clear();
    // A fresh token gives the next field a new key and cuts off the callbacks of the previous one.
    m_creationToken = QUuid::createUuid();
    m_creating = true;
    scheduleRebuild();
}

void AppSidebar::cancelNewCategory()
{
    m_creating = false;
    scheduleRebuild();
}

void AppSidebar::commitNewCategory()
{
    // A commit can arrive more than once for one field; after the first, m_creating is false and
    // the rest do nothing, so no second folder appears.
    if (!m_creating)
        return;
    // While the field is unfinished its own text is the latest, and it takes precedence over the
    // copy gathered from the edits.
    if (m_newFolderField && !m_newFolderField->isDone())
        m_newCategoryName = m_newFolderField->text();
    const QString name = cleanFolderName(m_newCategoryName);
    m_newCategoryName.clear();
    // The creation ends before the name is judged, so an empty name simply closes the field.
    m_creating = false;
    scheduleRebuild();
    if (name.isEmpty())
        return;
    for (CourseCategory *category : std::as_const(m_categories)) {
        // No locale: "I" and "ı" do not meet in a Turkish setting.
        if (QString::compare(category->name(), name, Qt::CaseInsensitive) == 0) {
            // A name already in use opens that folder instead of making a second one: typing
            // "maths" leads to an existing "Maths".
            showLibrary(LibraryFilter::category(category->id()));
            return;
        }
    }
    if (!m_env.context)
        return;
    qint64 sortIndex = 0;
    if (!m_categories.isEmpty()) {
        qint64 largest = m_categories.first()->sortIndex();
        for (const CourseCategory *category : std::as_const(m_categories))
            largest = std::max(largest, category->sortIndex());
        // One past the largest index puts the folder last even when there are gaps: 0, 1 and 5
        // give 6. The first folder of all gets 0.
        sortIndex = largest + 1;
    }
    // The store takes ownership; the pointer it returns is used from here on.
    CourseCategory *created = m_env.context->insert(std::make_unique<CourseCategory>(name, sortIndex));
    save();
    m_env.backfill(*created, *m_env.context);
    showLibrary(LibraryFilter::category(created->id()));
}

void AppSidebar::commitRename(CourseCategory &category)
{
    const QString name = cleanFolderName(m_renameText);
    // Renaming ends whatever the text turns out to be; an empty or unchanged name leaves the
    // folder as it was, without a save.
    m_renamingID.reset();
    scheduleRebuild();
    if (name.isEmpty() || name == category.name())
        return;
    category.setName(name);
    save();
    // The backfill is asked for again because the folder now goes by another name.
    if (m_env.context)
        m_env.backfill(category, *m_env.context);
}

void AppSidebar::cancelRename()
{
    // Dropping the id is enough: the next rebuild no longer lists the field's key as live and
    // removes the field with its text.
    m_renamingID.reset();
    scheduleRebuild();
}

} // namespace pelko
