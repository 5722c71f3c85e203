/*
 * Keeps a badge's text and tint in step with its folder. The constructor sets both from the
 * category, and later changes of the record or the theme run sync. Records are held through
 * QPointer, so a deleted one reads as null.
 */
#include "ui/courses/category_badge.h"

#include "library/library_store.h"
#include "model/course_category.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

using namespace Qt::StringLiterals;

namespace pelko {

CategoryBadge::CategoryBadge(MeetingProject *project, CourseCategory *category,
                             const QList<CourseCategory *> &categories, LibraryStore *context, QWidget *parent)
    : PelkoBadge(category ? category->name() : QString(), u"folder.fill"_s, Style::tinted,
                 category ? tintFor(*category) : themeBrandColor(), parent)
    , m_project(project)
    , m_category(category)
    , m_context(context)
{
    setWidthLimit(kMaxWidth);
    for (CourseCategory *folder : categories)
        m_categories.append(folder);
    // The badge can be made without a category; it then has empty text and the brand colour.
    if (category)
        connect(category, &StoredRecord::changed, this, &CategoryBadge::sync);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, &CategoryBadge::sync);
}

QList<CourseCategory *> CategoryBadge::categories() const
{
    QList<CourseCategory *> folders;
    for (const QPointer<CourseCategory> &folder : m_categories) {
        // Folders deleted since construction are left out, so the list can be shorter than the one
        // passed in.
        if (folder)
            folders.append(folder);
    }
    return folders;
}

AdaptiveColor CategoryBadge::tintFor(const CourseCategory &category)
{
    return folderColor(category.colorIndex()).value_or(themeBrandColor());
}

void CategoryBadge::sync()
{
    // After the folder is deleted the badge keeps its last name and tint.
    if (!m_category)
        return;
    setText(m_category->name());
    setTint(tintFor(*m_category));
}

} // namespace pelko
