#pragma once
// The folder badge of a filed recording's card: the folder's name beside a folder symbol, tinted with the folder's
// colour, or with the theme's brand colour for a folder without one. It follows the folder's name and colour and
// the colour theme while it lives.
#include "library/library_store.h"
#include "ui/onboarding/pelko_badge.h"

#include <QList>
#include <QPointer>

namespace pelko {


class CategoryBadge : public PelkoBadge
{
    Q_OBJECT
public:
    // A badge asks for no more than this; longer folder names are elided.
    static constexpr qreal kMaxWidth = 200;

    // Only `category` decides what is drawn; the others are the card's, kept for what the badge's host offers.
    CategoryBadge(MeetingProject *project, CourseCategory *category, const QList<CourseCategory *> &categories,
                  LibraryStore *context, QWidget *parent = nullptr);

    MeetingProject *project() const { return m_project; }
    CourseCategory *category() const { return m_category; }
    QList<CourseCategory *> categories() const;
    LibraryStore *modelContext() const { return m_context; }

    // The folder's colour, else the current theme's brand colour.
    static AdaptiveColor tintFor(const CourseCategory &category);

private:
    void sync();

    QPointer<MeetingProject> m_project;
    QPointer<CourseCategory> m_category;
    QList<QPointer<CourseCategory>> m_categories;
    QPointer<LibraryStore> m_context;
};

} // namespace pelko
