#pragma once
// The new-set sheet's picker: the search row, the course chips with Select All, the hint or the empty text, up to
// 120 lecture rows, and the footer with the generator's error line, the over-limit text, the make button and the
// language menu. It shows the sheet's state and hands every tap to it.
#include "ui/review/review_view_context.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace pelko {

class MeetingProject;
class NewReviewSetState;
class ReviewErrorText;
class FadeTransition;
class ReviewLanguageMenu;
class ReviewLectureRow;
class StyledButton;

class ReviewLecturePicker : public QWidget
{
    Q_OBJECT
public:
    ReviewLecturePicker(NewReviewSetState &state, const ReviewViewContext &context, QWidget *parent = nullptr);

    // Reads the state, the library and the generator again.
    void refresh();

    QLineEdit *searchField() const { return m_search; }
    StyledButton *clearButton() const { return m_clear; }
    // "All" first, then one per course; empty without courses.
    QList<StyledButton *> courseChips() const { return m_chips; }
    StyledButton *selectAllButton() const { return m_selectAll; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *emptyLabel() const { return m_empty; }
    // The rows on show, in order.
    QList<ReviewLectureRow *> rows() const { return m_shownRows; }
    ReviewLectureRow *row(const QUuid &projectID) const { return m_rows.value(projectID); }
    // Null without an error for the sheet's set id.
    ReviewErrorText *errorText() const { return m_error; }
    QLabel *overLimitLabel() const { return m_overLimit; }
    StyledButton *makeButton() const { return m_make; }
    // Null while nothing is picked.
    ReviewLanguageMenu *languageMenu() const { return m_language; }
    // The label shrinks to this share of its size before it is cut.
    static constexpr qreal kMakeLabelMinimumScale = 0.75;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildChips();
    void refreshRows(const QList<MeetingProject *> &visible);
    void refreshFooter();
    void refreshFooter(const QList<MeetingProject *> &picked);

    NewReviewSetState &m_state;
    ReviewViewContext m_context;
    QLineEdit *m_search;
    StyledButton *m_clear;
    QWidget *m_chipScroll = nullptr;
    QHBoxLayout *m_filterRow;
    QList<StyledButton *> m_chips;
    QStringList m_chipFilters;
    QStringList m_chipNames;
    StyledButton *m_selectAll;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_hint;
    QLabel *m_empty;
    QHash<QUuid, ReviewLectureRow *> m_rows;
    QList<ReviewLectureRow *> m_shownRows;
    QVBoxLayout *m_footer;
    ReviewErrorText *m_error = nullptr;
    QLabel *m_overLimit;
    StyledButton *m_make;
    QWidget *m_languageHost;
    ReviewLanguageMenu *m_language = nullptr;
    // The menu fading out after the last lecture was unpicked.
    QPointer<ReviewLanguageMenu> m_leavingLanguage;
    FadeTransition *m_languageFade = nullptr;
};

} // namespace pelko
