#pragma once
// What the set list shows when it lists nothing: the kind symbol, a title, how to make a set, and the New Review
// Set button, which asks for a set in the filter's course.
#include "ui/review/review_view_context.h"

#include <QWidget>

class QLabel;

namespace pelko {

class StyledButton;

class ReviewSetsEmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewSetsEmptyState(const ReviewViewContext &context, QWidget *parent = nullptr);

    void setCategoryFilter(const QString &filter) { m_filter = filter; }
    StyledButton *newSetButton() const { return m_button; }

private:
    ReviewViewContext m_context;
    QString m_filter;
    StyledButton *m_button;
};

} // namespace pelko
