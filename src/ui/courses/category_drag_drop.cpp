// The receiving end of a drag: the drop, what it writes, and the toast that offers to take it back.
#include "ui/courses/category_drag.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

using namespace Qt::StringLiterals;

namespace pelko {

void CategoryDrag::drop(LibraryStore *context)
{
    if (!m_item)
        return;
    const std::optional<DropTarget> target = m_hovered;
    setHovered(std::nullopt);
    // A drag that ends before the previous one has been reset still finds that one's item, already landing or
    // flying back: its recording has been dealt with, and nothing of it may move again. The earlier reset ends
    // the ghost as planned.
    if (m_phase.kind != Phase::Kind::dragging)
        return;

    const auto frame = target ? m_targets.constFind(*target) : m_targets.cend();
    MeetingProject *project = fetchProject(m_item->projectID, context);
    if (!target || frame == m_targets.cend() || !project) {
        returnToStart();
        scheduleReset(kReturnReset);
        return;
    }
    land(*frame);
    scheduleReset(kLandingReset);

    const std::optional<QUuid> folder =
        target->kind == DropTarget::Kind::category ? std::optional(target->id) : std::nullopt;
    const std::optional<QUuid> previous = project->categoryID();
    if (previous == folder)
        return;
    project->setCategoryID(folder);
    project->setUpdatedAt(Clock::shared().now());
    // A failing save leaves the move in the context, where the next save takes it along.
    (void)context->save();

    const qint64 tick = m_bounce ? m_bounce->tick + 1 : 1;
    after(kBounceDelay, [this, target = *target, tick] { bump(target, tick); });

    const QString name = folderName(*target, context);
    const QString message = bilingualText(u"已移到"_s + name, LocalizedText(u"Moved to %@"_s, {name}));
    const QPointer<MeetingProject> moved(project);
    const QPointer<LibraryStore> store(context);
    SnackbarCenter::shared().show(message, [moved, previous, store] { restore(moved, previous, store); },
                                  kToastSeconds);
}

MeetingProject *CategoryDrag::fetchProject(const QUuid &id, LibraryStore *context)
{
    if (!context)
        return nullptr;
    return context->project(id);
}

QString CategoryDrag::folderName(const DropTarget &target, LibraryStore *context)
{
    if (target.kind == DropTarget::Kind::all)
        return appLocalized(u"所有录音（未分类）"_s);
    if (context) {
        if (const auto folders = context->fetchCategories()) {
            for (const CourseCategory *folder : *folders) {
                if (folder->id() == target.id)
                    return quotedName(*folder);
            }
        }
    }
    return appLocalized(u"分类"_s);
}

QString CategoryDrag::quotedName(const CourseCategory &category)
{
    const QString name = category.name();
    return bilingualText(u"「"_s + name + u"」"_s, LocalizedText(u"“%@”"_s, {name}));
}

void CategoryDrag::restore(MeetingProject *project, const std::optional<QUuid> &categoryID, LibraryStore *context)
{
    if (!CourseAutoFile::isLive(project, context))
        return;
    project->setCategoryID(categoryID);
    project->setUpdatedAt(Clock::shared().now());
    (void)context->save();
}

} // namespace pelko
