#pragma once
// The course-and-chapters outline of a running recording: a course page (which course the recording is in) and a
// chapter page (the chapters of its course notes) side by side, one seen at a time, sliding between them. Picks go
// to the callbacks of the notes page; the outline itself keeps only which page is shown.
#include "model/document/chained_notes.h"

#include <QAbstractButton>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace pelko {

class CourseCategory;
class SpringAnimation;

// One chapter of a chapter list: a brand marker on the current chapter, the title and the date. The outline and
// the chapters popover draw it with their own measures.
class NotesChapterRow : public QAbstractButton
{
    Q_OBJECT
public:
    struct Measures {
        qreal height = 36;
        qreal padding = 16;
        qreal spacing = 10;
        qreal markerWidth = 3.5;
        qreal markerHeight = 15.12;
        qreal titleSize = 13.5;
        qreal dateSize = 12;
    };
    NotesChapterRow(ChainedNotes::Chapter chapter, Measures measures, QWidget *parent = nullptr);

    const ChainedNotes::Chapter &chapter() const { return m_chapter; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChainedNotes::Chapter m_chapter;
    Measures m_measures;
    bool m_current = false;
};

// A scrolling column of chapter rows that centres the current one on request.
class NotesChapterList : public QWidget
{
    Q_OBJECT
public:
    NotesChapterList(const std::vector<ChainedNotes::Chapter> &chapters, NotesChapterRow::Measures measures,
                     qreal verticalPadding, std::function<void(const ChainedNotes::Chapter &)> onChapter,
                     QWidget *parent = nullptr);
    void setCurrent(qint64 index);
    // Scrolls so that the current row is centred; leaves the list where it is when no row is current.
    void centreCurrent();
    QScrollArea *scrollArea() const { return m_scroll; }
    const QList<NotesChapterRow *> &rows() const { return m_rows; }

private:
    QScrollArea *m_scroll;
    QList<NotesChapterRow *> m_rows;
    qint64 m_current = -1;
};

class NotesOutlinePages : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageWidth = 300;
    static constexpr qreal kListCap = 380;

    struct Params {
        std::optional<QUuid> selected;
        std::vector<ChainedNotes::Chapter> chapters;
        qint64 visibleChapter = 0;
        std::function<void(const std::optional<QUuid> &)> onPick;
        std::function<void(const ChainedNotes::Chapter &)> onChapter;
        std::function<void()> dismiss;
        QList<CourseCategory *> categories;
        bool onChapters = false;
        qreal rowHeight = 36;
        qreal titleSize = 13.5;
        qreal smallSize = 12;
        qreal emptyNoteHeight = 60;
    };

    explicit NotesOutlinePages(Params params, QWidget *parent = nullptr);

    // Everything but the shown page, which stays the outline's own.
    void update(Params params);
    bool onChapters() const { return m_onChapters; }
    void setOnChapters(bool onChapters);

    static qreal courseListHeight(int courses, qreal rowHeight);
    static qreal chapterListHeight(int chapters, qreal rowHeight, qreal emptyNoteHeight);
    static qreal coursePageHeight(int courses, qreal rowHeight);
    static qreal chapterPageHeight(int chapters, qreal rowHeight, qreal emptyNoteHeight);
    // The height of the page shown now.
    qreal shownHeight() const;

    QWidget *coursePage() const { return m_coursePage; }
    QWidget *chapterPage() const { return m_chapterPage; }
    // The title of the chapter page: the course's name, or "Course".
    QString chapterPageTitle() const;
    QList<QAbstractButton *> courseRows() const { return m_courseRows; }
    QAbstractButton *backButton() const { return m_back; }
    NotesChapterList *chapterList() const { return m_chapterList; }

    QSize sizeHint() const override;

private:
    // `growing`: the height follows the new pages along the spring.
    void rebuild(bool growing = false);
    void buildCoursePage();
    void buildChapterPage();
    // Slides to the page shown and takes its height, along the spring when `animated` (and seen, and motion is on).
    void placePages(bool animated);
    void slidePages(bool animated);
    void fitHeight(bool animated);
    void setOffset(qreal offset);
    void setHeight(qreal height);
    bool moves(bool animated) const;

    Params m_params;
    bool m_onChapters;
    QWidget *m_row;
    QWidget *m_coursePage = nullptr;
    QWidget *m_chapterPage = nullptr;
    QList<QAbstractButton *> m_courseRows;
    QAbstractButton *m_back = nullptr;
    NotesChapterList *m_chapterList = nullptr;
    SpringAnimation *m_slide;
    // The height follows the pages: the popover grows or shrinks with them.
    SpringAnimation *m_grow;
    qreal m_offset = 0;
    qreal m_height = 0;
};

} // namespace pelko
