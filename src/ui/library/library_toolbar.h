#pragma once
// The library's two toolbar pieces. ToolbarDateButton is the day filter: a pill naming the chosen day (or "日期")
// that opens the month calendar, with a small clear button while a day is chosen. ToolbarLibraryTitle is the
// page title: the browsed folder's name and a capsule with the number of recordings that the folder, day and
// search text leave visible. Neither keeps filter state: the owner hands in the router's values and the live
// queries, and the date button asks for a new day through filterDateRequested. Main thread only.
#include "core/date.h"
#include "model/library_filter.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <set>

namespace pelko {

class CalendarPopover;
class CourseCategory;
class MeetingProject;
class SpringAnimation;
class StyledButton;

// "找到 %lld 条" while the search text (as typed) is not empty, else "共 %lld 条" without a day, else "筛选后 %lld 条".
QString resultCountText(qint64 count, const std::optional<Date> &day, const QString &query);

class ToolbarDateButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kLeadingInset = 14;
    static constexpr int kTrailingInset = 14;
    static constexpr int kTrailingInsetBeforeClear = 10;

    explicit ToolbarDateButton(QWidget *parent = nullptr);
    ~ToolbarDateButton() override;

    // The recordings not in the bin, newest first.
    void setProjects(const QList<MeetingProject *> &projects);
    void setLibraryFilter(const LibraryFilter &filter);
    const std::optional<Date> &filterDate() const { return m_filterDate; }
    void setFilterDate(const std::optional<Date> &day);

    // The recordings of the chosen folder, and the starts of the days they were made on: the calendar's marks
    // follow the folder only, never the chosen day or the search text.
    QList<MeetingProject *> folderProjects() const;
    std::set<Date> recordingDays() const;

    // The label's words: "日期" or the chosen day's label.
    QString labelText() const;
    int trailingInset() const { return m_filterDate ? kTrailingInsetBeforeClear : kTrailingInset; }
    bool showsChevron() const { return !m_filterDate; }
    StyledButton *labelButton() const { return m_label; }
    // Present only while a day is chosen.
    StyledButton *clearButton() const { return m_filterDate ? m_clear : nullptr; }

    // Opens the calendar below the button; picking a day closes it.
    void showPicker();
    bool pickerShown() const { return m_popup && m_popup->isVisible(); }
    CalendarPopover *picker() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user picked a day (or cleared it); the owner stores it, animated with the standard spring, and hands
    // it back through setFilterDate.
    void filterDateRequested(std::optional<pelko::Date> day);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void relayout();

    QList<MeetingProject *> m_projects;
    LibraryFilter m_filter = LibraryFilter::all();
    std::optional<Date> m_filterDate;
    StyledButton *m_label = nullptr;
    StyledButton *m_clear = nullptr;
    SpringAnimation *m_clearAnimation = nullptr;
    qreal m_clearAmount = 0;
    QPointer<QWidget> m_popup;
};

class ToolbarLibraryTitle : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kMaxTitleWidth = 260;
    static constexpr int kCountMilliseconds = 600;

    explicit ToolbarLibraryTitle(QWidget *parent = nullptr);
    ~ToolbarLibraryTitle() override;

    void setProjects(const QList<MeetingProject *> &projects);
    void setCategories(const QList<CourseCategory *> &categories);
    void setLibraryFilter(const LibraryFilter &filter);
    void setFilterDate(const std::optional<Date> &day);
    void setSearchQuery(const QString &query);

    // The folder's name, or "所有录音" for all and for a folder that no longer exists.
    QString titleText() const;
    // What the grid lists for the same values.
    qint64 count() const { return m_count; }
    // The number the capsule shows now: the count, or a step of its 0.6 s move toward it.
    qint64 shownCount() const { return m_shownCount; }
    QString countText() const;

    QSize sizeHint() const override;
    // The count's capsule with a first character of the title and its ellipsis: a row short of room shortens the
    // title, never the count.
    QSize minimumSizeHint() const override;
    // Where the title (elided to what the width leaves it) and the count's capsule are drawn.
    struct Parts {
        QString title;
        QRectF capsule;
        // The width the title may take.
        qreal titleRoom = 0;
    };
    Parts parts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void recount();
    qreal capsuleWidth() const;

    QList<MeetingProject *> m_projects;
    QList<CourseCategory *> m_categories;
    LibraryFilter m_filter = LibraryFilter::all();
    std::optional<Date> m_filterDate;
    QString m_query;
    qint64 m_count = 0;
    qint64 m_shownCount = 0;
    SpringAnimation *m_countAnimation = nullptr;
};

} // namespace pelko
