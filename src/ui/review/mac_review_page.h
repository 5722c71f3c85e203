#pragma once
// The Review page of the sidebar: the title with the New Review Set button, a row of course chips that narrows the
// list to one course, and the set list, at most 1,100 points wide and centred. The course filter lives only as long
// as the page: each visit starts with all courses.
#include "ui/review/review_view_context.h"

#include <QList>
#include <QScrollArea>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;

namespace pelko {

class CourseCategory;
class ReviewSetsList;
class StyledButton;

class MacReviewPage : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;

    explicit MacReviewPage(const ReviewViewContext &context, QWidget *parent = nullptr);

    QString category() const { return m_category; }
    // A chip's action: the filter, empty for all courses.
    void chooseCategory(const QString &category);

    StyledButton *newSetButton() const { return m_newSet; }
    // Null without courses.
    QWidget *chipRow() const { return m_chipRow; }
    // "All" first, then one per course in course order.
    QList<StyledButton *> chips() const { return m_chips; }
    // The chip shown as chosen; null when none is (a filter naming a deleted course).
    StyledButton *chosenChip() const;
    ReviewSetsList *list() const { return m_list; }

    // Reads the courses and recordings from the library again.
    void reloadLibrary();

private:
    void rebuildChips();
    void restyleChips();

    ReviewViewContext m_context;
    QString m_category;
    QList<CourseCategory *> m_categories;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    StyledButton *m_newSet;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QList<StyledButton *> m_chips;
    // The filter each chip stands for, in the order of m_chips.
    QStringList m_chipFilters;
    QList<std::optional<qint64>> m_chipColors;
    ReviewSetsList *m_list;
};

} // namespace pelko
