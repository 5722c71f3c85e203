/*
 * Offers to create library folders for the courses of a timetable, and can take them back again.
 * prepare() builds one row per course folder name, marks those the library already has, and shows
 * the offer after a delay if at least one is new. The rows can then be ticked and unticked until
 * create() inserts the chosen folders, or withdraw() drops them. After create(), a toast can undo
 * the insertion while a delayed backfill waits to run on the new folders; both share one flag, so
 * an undo stops a backfill that has not begun. Delayed work holds its objects through QPointer and
 * checks them after the wait.
 */
#include "ui/timetable/timetable_category_offer.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "courses/category_suggester.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "timetable/course_keys.h"
#include "ui/kit/folder_palette.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace pelko {

using namespace Qt::Literals::StringLiterals;

namespace timetable_category_offer_detail {

// Every folder of the library; a library that cannot be read counts as having none.
QList<CourseCategory *> allFolders(LibraryStore *context)
{
    if (!context)
        return {};
    return context->fetchCategories().value_or(QList<CourseCategory *>());
}

// Names are compared in lower case, so a folder "Physics" also counts as existing for a course
// named "physics". Callers must lower the name they look up as well.
QSet<QString> lowerNames(const QList<CourseCategory *> &folders)
{
    QSet<QString> names;
    for (const CourseCategory *folder : folders)
        names.insert(folder->name().toLower());
    return names;
}

// `kept`: the folders are in a library kept in memory only (a guest's), so they last until Pelko quits.
QString createdMessage(qsizetype count, bool kept)
{
    if (kept) {
        if (count == 1)
            return bilingualText(u"已建 1 个分类，保留到退出 Pelko"_s, u"Created 1 category, kept until Pelko quits"_s);
        const QString number = QString::number(count);
        return bilingualText(u"已建 "_s + number + u" 个分类，保留到退出 Pelko"_s,
                             LocalizedText(u"Created %@ categories, kept until Pelko quits"_s, {number}));
    }
    if (count == 1)
        return bilingualText(u"已建 1 个分类"_s, u"Created 1 category"_s);
    const QString number = QString::number(count);
    return bilingualText(u"已建 "_s + number + u" 个分类"_s, LocalizedText(u"Created %@ categories"_s, {number}));
}

} // namespace timetable_category_offer_detail

TimetableCategoryOffer &TimetableCategoryOffer::shared()
{
    // Allocated once on first use and never deleted, so it has no destruction order to respect at
    // exit.
    static auto *offer = new TimetableCategoryOffer;
    return *offer;
}

// The random source and the backfill are held as callables. The random one returns a value from 0
// up to but not including its bound.
TimetableCategoryOffer::TimetableCategoryOffer(QObject *parent)
    : QObject(parent)
    , m_random([](qint64 bound) { return qint64(QRandomGenerator::global()->bounded(int(bound))); })
    , m_backfill([](CourseCategory &folder, LibraryStore &context) {
        runDetached(CategorySuggester::backfill(folder, context));
    })
{
}

TimetableCategoryOffer::~TimetableCategoryOffer() = default;

int TimetableCategoryOffer::selectedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const Row &row) { return row.checked && !row.exists; }));
}

void TimetableCategoryOffer::setRows(const QList<Row> &rows)
{
    // Signals go out only on a real change, so setting equal rows again is silent.
    if (m_rows == rows)
        return;
    m_rows = rows;
    Q_EMIT rowsChanged();
}

void TimetableCategoryOffer::setShowing(bool showing)
{
    if (m_isShowing == showing)
        return;
    m_isShowing = showing;
    Q_EMIT isShowingChanged(showing);
}

void TimetableCategoryOffer::prepare(const QList<TimetableCourse> &courses, LibraryStore *context)
{
    namespace detail = timetable_category_offer_detail;
    const QSet<QString> existing = detail::lowerNames(detail::allFolders(context));
    QList<Row> rows;
    for (const CourseFolderName &pair : courseFolderNames(courses)) {
        Row row;
        row.id = QUuid::createUuid();
        row.name = pair.name;
        row.title = pair.title;
        row.exists = existing.contains(pair.name.toLower());
        row.checked = !row.exists;
        const qint64 position = rows.size();
        // The position is read before the append, so it counts from 0: the first
        // kFolderPaletteSize rows get distinct colours in order, and later ones a random one. Rows
        // that already exist use up a position too.
        row.color = position < kFolderPaletteSize ? position : m_random(kFolderPaletteSize);
        rows.append(row);
    }
    setRows(rows);
    // With no courses, or only folders that exist already, there is nothing to offer, so the rows
    // are cleared and no delay starts.
    if (std::none_of(rows.cbegin(), rows.cend(), [](const Row &row) { return !row.exists; })) {
        setRows({});
        return;
    }
    runDetached(showLater(QPointer(this)));
}

QCoro::Task<> TimetableCategoryOffer::showLater(QPointer<TimetableCategoryOffer> offer)
{
    QCoro::Task<bool> wait = Clock::shared().sleepContinuous(kShowDelay);
    co_await std::move(wait);
    // Withdrawn meanwhile: the rows are gone and nothing shows.
    if (offer && !offer->m_rows.isEmpty())
        offer->setShowing(true);
}

void TimetableCategoryOffer::setAllChecked(bool checked)
{
    // Edits a copy, because setRows() compares against m_rows: changed in place, the rows would
    // look equal and rowsChanged would not be emitted.
    QList<Row> rows = m_rows;
    for (Row &row : rows) {
        if (!row.exists)
            row.checked = checked;
    }
    setRows(rows);
}

void TimetableCategoryOffer::toggle(const QUuid &rowID)
{
    QList<Row> rows = m_rows;
    for (Row &row : rows) {
        if (row.id == rowID && !row.exists)
            row.checked = !row.checked;
    }
    setRows(rows);
}

void TimetableCategoryOffer::create(LibraryStore *context)
{
    namespace detail = timetable_category_offer_detail;
    // The chosen rows are copied out first, since withdraw() empties m_rows.
    QList<Row> taken;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.checked && !row.exists)
            taken.append(row);
    }
    withdraw();
    if (taken.isEmpty() || !context)
        return;

    const QList<CourseCategory *> folders = detail::allFolders(context);
    // A folder made by hand while the sheet was open has taken the name.
    const QSet<QString> existing = detail::lowerNames(folders);
    // New folders go after the highest sort index: with indices 0, 1 and 4 the first gets 5, and
    // in an empty library it gets 0. A skipped name uses up no index.
    qint64 next = -1;
    for (const CourseCategory *folder : folders)
        next = std::max(next, folder->sortIndex());
    ++next;
    QList<QUuid> ids;
    for (const Row &row : std::as_const(taken)) {
        if (existing.contains(row.name.toLower()))
            continue;
        auto folder = std::make_unique<CourseCategory>(row.name, next++);
        folder->setColorIndex(row.color);
        ids.append(context->insert(std::move(folder))->id());
    }
    if (ids.isEmpty())
        return;
    (void)context->save();

    // Shared by the toast's undo and the pending backfill, and kept alive by whichever lasts
    // longer.
    auto undone = std::make_shared<bool>(false);
    QPointer<TimetableCategoryOffer> offer(this);
    QPointer<LibraryStore> library(context);
    // The count is of folders really inserted, which can be lower than the number ticked.
    SnackbarCenter::shared().show(detail::createdMessage(ids.size(), context->isInMemory()),
                                  [offer, library, ids, undone] {
                                      if (offer)
                                          offer->undoCreate(ids, library, undone);
                                  },
                                  kToastSeconds);
    runDetached(backfillLater(offer, library, ids, undone));
}

// The parameters are taken by value so that they live in the coroutine across the wait, after
// create() has returned.
QCoro::Task<> TimetableCategoryOffer::backfillLater(QPointer<TimetableCategoryOffer> offer,
                                                    QPointer<LibraryStore> context, QList<QUuid> ids,
                                                    std::shared_ptr<bool> undone)
{
    QCoro::Task<bool> wait = Clock::shared().sleepContinuous(kBackfillDelay);
    co_await std::move(wait);
    if (*undone || !offer || !context)
        co_return;
    // Only folders that still exist: one deleted by hand meanwhile is not backfilled.
    for (CourseCategory *folder : timetable_category_offer_detail::allFolders(context)) {
        if (ids.contains(folder->id()))
            offer->m_backfill(*folder, *context);
    }
}

void TimetableCategoryOffer::withdraw()
{
    // Clearing the rows also stops a showLater() still waiting, as it shows nothing when they are
    // empty.
    setShowing(false);
    setRows({});
}

void TimetableCategoryOffer::undoCreate(const QList<QUuid> &ids, LibraryStore *context,
                                        const std::shared_ptr<bool> &undone)
{
    // Set before the library check, so the backfill is called off even if the library is gone.
    if (undone)
        *undone = true;
    if (!context)
        return;
    for (CourseCategory *folder : timetable_category_offer_detail::allFolders(context)) {
        if (ids.contains(folder->id()))
            context->remove(folder);
    }
    // Projects may have been filed under, or had suggested, one of these folders since; both
    // references are cleared so that none keeps the id of a removed folder.
    for (MeetingProject *project : context->fetchProjects().value_or(QList<MeetingProject *>())) {
        if (project->categoryID() && ids.contains(*project->categoryID()))
            project->setCategoryID(std::nullopt);
        if (project->suggestedCategoryID() && ids.contains(*project->suggestedCategoryID()))
            project->setSuggestedCategoryID(std::nullopt);
    }
    (void)context->save();
}

} // namespace pelko
