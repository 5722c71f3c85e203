#pragma once
// The events page: a header (title, today's date, the calendar sync button and the New Event menu), a row with the
// month calendar, three counts and the day's classes, and the event list in sections (new, overdue, today, next 7
// days, later), or one day's events while a day is picked, followed by the Completed section. Every list comes
// from the events store through buildEventsPageLists; the page keeps no copy of events and changes them only
// through the store. Its own state (shown month, picked day, open sections and units) lives as long as the page.
// Texts from recordings, other devices and the user are shown as plain text. Main thread only.
#include "core/date.h"
#include "events/events_page_lists.h"
#include "events/events_state.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;

namespace pelko {

class AdaptiveColor;
class CalendarSyncButton;
class LibraryStore;
class MonthCalendar;
class NewEventSheet;
class ScheduledCall;
class StyledButton;
class TimetableCoursesCard;
class TimetableImportPresenter;
class TimetableImportState;
class TimetableStore;
class EventsView;

QString eventGroupTitle(EventGroup group);
AdaptiveColor eventGroupTint(EventGroup group);

// One event: its due line, task, notes (two lines at most), place and source recording, with the done checkbox.
class EventCard : public QFrame
{
    Q_OBJECT
public:
    EventCard(EventsView &page, const StudyEvent &event, bool done, bool showsSource, QWidget *parent = nullptr);
    const StudyEvent &event() const { return m_event; }
    bool isDone() const { return m_done; }
    StyledButton *checkbox() const { return m_checkbox; }
    QLabel *taskLabel() const { return m_task; }
    // The due line's date label, or null without a due date; the clock label of an undated deadline, or null.
    QLabel *dateLabel() const { return m_date; }
    QLabel *deadlineLabel() const { return m_deadline; }
    QLabel *notesLabel() const { return m_notes; }
    QWidget *sourceLink() const { return m_source; }
    // Opens the event for editing, as a click on the card does.
    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cutNotes();

    EventsView &m_page;
    StudyEvent m_event;
    bool m_done;
    StyledButton *m_checkbox = nullptr;
    QLabel *m_task = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_deadline = nullptr;
    QLabel *m_notes = nullptr;
    QWidget *m_source = nullptr;
};

// The collapsible card of one recording's events in a section.
class RecordingUnitCard : public QWidget
{
    Q_OBJECT
public:
    RecordingUnitCard(EventsView &page, const EventUnit &unit, EventGroup section, bool singleLine,
                      QWidget *parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    QWidget *header() const { return m_header; }
    QLabel *badge() const { return m_badge; }
    QList<EventCard *> cards() const { return m_cards; }

private:
    bool m_expanded;
    QWidget *m_header;
    QLabel *m_badge;
    QList<EventCard *> m_cards;
};

class EventsView : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const QUuid &recording, const QString &text)>;

    struct Sources {
        LibraryStore *library = nullptr;
        // Empty members take the shared instances.
        EventsState *events = nullptr;
        TimetableStore *timetable = nullptr;
    };

    EventsView(Sources sources, const QString &searchText, OpenHandler onOpen, QWidget *parent = nullptr);
    ~EventsView() override;

    EventsState &events() const { return *m_events; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    // The lists of the last build.
    const EventsPageLists &lists() const { return m_lists; }
    Date month() const { return m_month; }
    const std::optional<Date> &selectedDay() const { return m_selectedDay; }
    void setSelectedDay(const std::optional<Date> &day);
    // A day picked in the calendar, or the day view closed, by the user: the list that replaces the shown one fades
    // in along the toggle spring (at once with reduce motion on or unseen).
    void chooseDay(const std::optional<Date> &day);
    bool showDone() const { return m_showDone; }
    void setShowDone(bool show);
    const QSet<QString> &showAllSections() const { return m_showAllSections; }
    void showAll(const QString &key);
    const QSet<QString> &expandedGroups() const { return m_expandedGroups; }
    void toggleUnit(const QString &key);
    qreal pageWidth() const { return m_pageWidth; }
    qreal calendarCardHeight() const { return m_calendarCardHeight; }
    // The timetable card sits beside the calendar card where the page leaves it this much room, else below it: the
    // room for the times, the "In Class" badge and a title of about twenty characters in a day's class row.
    static constexpr int kCoursesBesideLeastWidth = 380;
    bool isAdding() const;
    const std::optional<StudyEvent> &editingEvent() const { return m_editingEvent; }
    TimetableImportState &courseImporter() const { return *m_importer; }

    // Actions of the cards and the list.
    void startAdding();
    void editEvent(const StudyEvent &event);
    void toggleDone(const StudyEvent &event);
    void deleteEvent(const StudyEvent &event);
    void openRecording(const QUuid &recording, const StudyEvent &event);
    // A manual event replaces itself; a found event becomes a manual copy and is hidden with its group mates.
    void saveEdit(const ManualEvent &edited, const StudyEvent &original);
    // The card's context menu: Edit, Open Recording (with a recording), Delete.
    QMenu *rowMenu(const StudyEvent &event, QWidget *parent);
    // The New Event menu of the header.
    QMenu *newEventMenu() const { return m_newMenu; }
    // The title of a recording unit: the recording's course, else its title, else "Recording".
    QString unitTitle(const QUuid &recording, const QString &recordingTitle) const;

    // Parts of the page.
    QScrollArea *scrollArea() const { return m_scroll; }
    MonthCalendar *monthCalendar() const { return m_calendar; }
    TimetableCoursesCard *coursesCard() const { return m_courses; }
    QWidget *listArea() const { return m_list; }
    QList<QLabel *> statCounts() const { return m_statCounts; }
    NewEventSheet *openSheet() const;
    TimetableImportPresenter *importPresenter() const { return m_presenter; }

    // Rebuilds the lists and the list area now.
    void refresh();
    // Builds the rows of the list that have come within a screen of the visible part; the first kEagerRows rows of a
    // build are made at once, later ones wait as empty space of a row's usual height.
    static constexpr int kEagerRows = 30;
    // More than the levels of layouts between a card and the page.
    static constexpr int kLayoutLevels = 16;
    void buildNearRows();
    // Rows still waiting to be built.
    int waitingRows() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the keyboard was in the list before a build: on the card of `event` (its box when `onCheckbox`), the
    // `index`th card of the list; an empty event for another control of the list.
    struct ListFocus {
        QString event;
        qsizetype index = 0;
        bool onCheckbox = false;
    };
    std::optional<ListFocus> listFocus() const;
    void restoreListFocus(const ListFocus &focus);
    // Turns the page's "today" (its date line, the calendar's today, the lists' groups) when the day has changed.
    void followToday();
    // Calls followToday() just after the next midnight, and again after each.
    void scheduleDayTurn();
    void buildHeader(QVBoxLayout *column);
    void buildCalendarRow(QVBoxLayout *column);
    void scheduleRefresh();
    void rebuildList();
    void settleLayout();
    void rebuildNewEventMenu();
    void measure();
    void takeCalendarFiles();
    QWidget *makeSection(const EventSection &section);
    QWidget *makeUnitCell(const EventUnit &unit, EventGroup section);
    QWidget *makePairRow(QWidget *left, QWidget *right, bool raised);
    QWidget *makeDayHeader(Date day);
    QWidget *makeEmptyState(const QString &title, const QString &message);
    QWidget *makeScanBanner();
    QWidget *makeCompleted();
    QWidget *listRow(std::function<QWidget *()> make);

    Sources m_sources;
    QPointer<EventsState> m_events;
    QPointer<TimetableStore> m_timetable;
    QString m_searchText;
    OpenHandler m_onOpen;
    EventsPageLists m_lists;
    QList<RecordingStamp> m_recordings;
    QHash<QUuid, QPair<QString, std::optional<QUuid>>> m_recordingInfo;
    QHash<QUuid, QString> m_courseNames;
    Date m_month;
    // The start of the day the page shows as today.
    Date m_today;
    QLabel *m_dateLabel = nullptr;
    std::unique_ptr<ScheduledCall> m_dayTurn;
    std::optional<Date> m_selectedDay;
    std::optional<StudyEvent> m_editingEvent;
    bool m_showDone = false;
    QSet<QString> m_showAllSections;
    QSet<QString> m_expandedGroups;
    qreal m_calendarCardHeight = 330;
    qreal m_pageWidth = 0;
    bool m_refreshQueued = false;
    bool m_nearRowsQueued = false;
    int m_rowsMade = 0;
    QList<QPointer<QWidget>> m_waitingRows;

    TimetableImportState *m_importer;
    TimetableImportPresenter *m_presenter = nullptr;
    QScrollArea *m_scroll = nullptr;
    QBoxLayout *m_calendarRow = nullptr;
    QWidget *m_calendarCard = nullptr;
    MonthCalendar *m_calendar = nullptr;
    TimetableCoursesCard *m_courses = nullptr;
    QList<QLabel *> m_statCounts;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    // The list being built comes in along the toggle spring.
    bool m_listMotion = false;
    QMenu *m_newMenu = nullptr;
    QPointer<NewEventSheet> m_addSheet;
    QPointer<NewEventSheet> m_editSheet;
};

} // namespace pelko
