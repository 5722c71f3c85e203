#pragma once
// The library page: every recording not in the bin as cards in one or two columns, grouped by day, newest first.
// It applies the folder, day and search filters the shell keeps (handed in through the setters), adds its own
// quick filter (all, last seven days, with open to-dos), shows a banner per interrupted recording and the sync
// line above the cards, and says why when nothing is listed. While shown it keeps automatic course filing current.
// Cards are made only as they come near the visible part of the page, so a large library opens as fast as a small
// one. Main thread.
#include "ui/courses/course_suggestion_slot.h"
#include "ui/homepage/home_environment.h"

#include "core/calendar.h"
#include "core/date.h"
#include "core/next_turn_call.h"
#include "model/library_filter.h"
#include "ui/kit/spring.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace pelko {

class CourseCategory;
class EventsState;
class HomeGridView;
class InterruptedBanner;
class MeetingProject;
class RecordingCard;
class ToolbarDateButton;

// How the page changes when it is drawn again: at once, or along a spring or a timing curve. Cards already on show
// glide to their new places, cards that come fade in and cards that go fade out where they stood; so do banners and
// a content that replaces another.
struct GridMotion {
    std::optional<Spring> spring;
    QEasingCurve curve;
    Milliseconds duration{0};

    static GridMotion along(const Spring &spring) { return {spring, {}, {}}; }
    static GridMotion timed(const QEasingCurve &curve, Milliseconds duration) { return {std::nullopt, curve, duration}; }
    bool moves() const { return spring || duration.count() > 0; }
    // Gives an animation this motion's spring or curve.
    void setUp(SpringAnimation &animation) const;
};

// The start of the day of each date asked for and the header text of each day: grouping thousands of recordings
// by day asks ICU once per day they fall on, not once per recording or per creation date. Forgets everything when asked
// in another calendar or time zone, and the texts when today changes.
class DayCache
{
public:
    // A day: from its start up to the next day's.
    struct Day {
        Date start;
        Date next;
        bool holds(Date date) const { return start <= date && date < next; }
    };

    Date startOfDay(Date date, const Calendar &calendar);
    // The day holding `date`; the calendar is asked only for a day not seen before.
    Day day(Date date, const Calendar &calendar);
    QString label(Date day, Date now, const Calendar &calendar);

private:
    void use(const Calendar &calendar);

    std::optional<Calendar> m_calendar;
    // The days seen, by their starts.
    std::map<Date, Date> m_days;
    std::optional<Date> m_now;
    std::optional<Date> m_nowDay;
    std::optional<Date> m_today;
    QHash<double, QString> m_labels;
};

class HomeView : public QWidget
{
    Q_OBJECT
public:
    enum class Content { emptyLibrary, emptyFolder, grid, noResults };
    static constexpr qreal kTwoColumnsKeep = 620;
    static constexpr qreal kTwoColumnsEnter = 640;
    static constexpr int kSideMargin = 32;

    struct Sources {
        HomeEnvironment environment;
        // The shared events store when none is given.
        EventsState *events = nullptr;
        // The automatic course filing run; CourseAutoFile::scanLibrary when none is given.
        std::function<void(const QList<MeetingProject *> &, LibraryStore &)> scanLibrary;
        // The shell stores a new folder filter (the page resets it when its folder disappears) or a picked day.
        std::function<void(const LibraryFilter &)> setLibraryFilter;
        std::function<void(const std::optional<Date> &)> setFilterDate;
        // True while nobody is signed in and an account's recordings wait on this device for its next sign-in:
        // the empty library says they are kept.
        std::function<bool()> accountRecordingsHidden;
    };

    explicit HomeView(Sources sources, qreal topInset = 0, QWidget *parent = nullptr);
    ~HomeView() override;

    // The shell's filters.
    void setLibraryFilter(const LibraryFilter &filter);
    void setFilterDate(const std::optional<Date> &day);
    void setSearchQuery(const QString &query);
    const LibraryFilter &libraryFilter() const { return m_libraryFilter; }

    // The queries and what is derived from them.
    const QList<MeetingProject *> &projects() const { return m_projects; }
    const QList<CourseCategory *> &categories() const { return m_categories; }
    CourseCategory *selectedCategory() const;
    QString libraryTitle() const;
    QList<MeetingProject *> interruptedProjects() const;
    QList<MeetingProject *> folderList() const;
    QList<MeetingProject *> filteredList() const;
    // `newestFirst`: the list is in the library's order, newest first, and found by halving instead of by reading
    // the date of every recording.
    static QList<MeetingProject *> lastSevenDays(const QList<MeetingProject *> &list, bool newestFirst = false);
    QList<MeetingProject *> withOpenTodos(const QList<MeetingProject *> &list) const;
    QList<MeetingProject *> shownList() const;
    CourseSuggestionSlot::Counts suggestionCounts() const;
    QString autoFileKey() const;
    Content content() const;

    int gridFilter() const { return m_gridFilter; }
    void setGridFilter(int filter);
    bool twoColumns() const { return m_twoColumns; }
    // The column rule with its hysteresis: two columns stay down to kTwoColumnsKeep and come back at
    // kTwoColumnsEnter.
    static bool nextTwoColumns(bool current, qreal width);
    // The grid block's width changed.
    void gridWidthChanged(qreal width);

    // Reads the queries again and redraws now (the page does this itself, coalesced, when the library changes).
    void reload();
    // Redraws from the lists it holds.
    void rebuild();

    // What is on show, for those that look at the page.
    const QList<InterruptedBanner *> &banners() const { return m_banners; }
    // The quick-filter chips' labels, in order; empty outside the grid.
    QStringList chipLabels() const;
    // The message texts of an empty or no-result page.
    QStringList messageTexts() const;
    // The day headers and the cards made so far.
    QStringList dayHeaders() const;
    QList<RecordingCard *> builtCards() const;
    // A whole read of the library is out: the page shows the lists it had until it is back.
    bool isReadingLists() const { return m_readingLists; }
    // How many slices the lists read on the pool were looked over in so far (see readListsInBackground), and how
    // many recordings one slice holds.
    int factSlices() const { return m_factSlices; }
    static constexpr qsizetype kFactsSlice = 2048;
    // The key of the last automatic filing run started.
    const QString &lastAutoFileKey() const { return m_lastAutoFileKey; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    qreal gridWidth() const;
    void scheduleReload();
    QList<MeetingProject *> openTodosOf(const QList<MeetingProject *> &list) const;
    // The lists read again and the page redrawn, the filing key left to the caller.
    void reloadLists();
    // What a change of the library asks for: the whole list is read on the pool, the page showing what it showed
    // until it is back, and the filing key looked at once it is taken.
    void reloadListsInBackground();
    QCoro::Task<> readListsInBackground();
    // The page made from a whole list of projects, the folders read here.
    void takeLists(QList<MeetingProject *> projects);
    // Records the store let go of since the lists were read leave them (and the cards and the page) at once: the
    // store deletes them on a turn after it announces the change, and a list still waiting for its read holds them.
    void dropRemoved();
    void scheduleAutoFile();
    void rebuildBanners(const GridMotion &motion);
    void rebuildMain(const GridMotion &motion);
    // A grid that comes under a motion in place of another content (the first recordings of a library, the end of
    // a search without results) is made on the next turn, its first screen of cards drawn once over the turns after
    // (the first card a process draws takes about a frame by itself), and only then cross-fades with the content it
    // replaces, which stays on show meanwhile: no one turn does all of it.
    void startEntrance(const GridMotion &motion);
    void stepEntrance();
    void finishEntrance();
    // Drops a grid still on its way in, leaving what is on show as it was; the motion it was to come by, if one
    // was waiting. A change of the library drops it at once, so none of its cards is made for or drawn of a
    // recording that was removed meanwhile.
    std::optional<GridMotion> cancelEntrance();
    QWidget *makeEmptyLibrary();
    QWidget *makeEmptyFolder(const CourseCategory &folder);
    QWidget *makeNoResults();
    QWidget *makeGridBlock(const QList<MeetingProject *> &filtered);
    // A search keystroke keeps the grid block: the chips' counts change in place and the cards are laid out again.
    // False when the block must be made anew (other chips, nothing to show).
    bool updateGridBlock(const QList<MeetingProject *> &filtered, const GridMotion &motion);
    struct ChipState {
        int value = 0;
        QString label;
    };
    QList<ChipState> chipStates(const QList<MeetingProject *> &filtered, qsizetype recent, qsizetype todos) const;
    QList<MeetingProject *> shownOf(const QList<MeetingProject *> &filtered, const QList<MeetingProject *> &recent,
                                    const QList<MeetingProject *> &todos) const;
    Content contentFor(const QList<MeetingProject *> &folder, const QList<MeetingProject *> &filtered) const;
    ToolbarDateButton *makeDateButton(QWidget *parent);

    Sources m_sources;
    EventsState *m_events;
    LibraryFilter m_libraryFilter = LibraryFilter::all();
    std::optional<Date> m_filterDate;
    QString m_searchQuery;
    QList<MeetingProject *> m_projects;
    QList<CourseCategory *> m_categories;
    QList<QUuid> m_categoryIDs;
    bool m_loaded = false;
    // A whole read of the library is out on the pool.
    bool m_readingLists = false;
    // The store's removals the lists were last looked over for.
    quint64 m_removalsSeen = 0;
    // The library changed since projects() was read (a recording written, many at once): a date may have changed,
    // so the list may be out of order until the reload that follows.
    bool m_projectsEdited = false;
    int m_gridFilter = 0;
    bool m_twoColumns = true;
    // A reload after a change of the library reads the lists and redraws; the filing key, a look at every
    // recording, waits for the next turn.
    NextTurnCall m_reload{this, [this] { reloadListsInBackground(); }};
    NextTurnCall m_autoFileCheck{this, [this] { scheduleAutoFile(); }};
    // How the next redraw moves the cards on show: the day and the number of recordings ease in and out, the
    // search springs; the folder and the quick filter move nothing.
    std::optional<GridMotion> m_motion;
    QString m_lastAutoFileKey;
    int m_autoFileGeneration = 0;

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_bannerBox;
    QVBoxLayout *m_bannerLayout;
    QWidget *m_main = nullptr;
    QList<InterruptedBanner *> m_banners;
    QList<QWidget *> m_chips;
    // Which quick filter each chip selects.
    QList<int> m_chipValues;
    // The quick filter selected when the chips were made.
    int m_chipsSelected = -1;
    QPointer<ToolbarDateButton> m_dateButton;
    std::optional<CourseSuggestionSlot::Counts> m_suggestionCounts;
    DayCache m_days;
    // The last answer of withOpenTodos.
    struct TodoMemo {
        QList<MeetingProject *> list;
        Date today;
        QList<MeetingProject *> open;
    };
    mutable std::optional<TodoMemo> m_todoMemo;
    // What the page reads of every recording of its list: the interrupted ones (the banners, the recorder's own
    // among them) and how many are in no folder (the filing key). Kept for the list it was read of, and forgotten
    // at every change the store announces: a keystroke or a filter reads no state at all.
    struct ListFacts {
        QList<MeetingProject *> projects;
        QList<MeetingProject *> interrupted;
        qsizetype unfiled = 0;
        // Adds what the recordings from `from` to `to` of `projects` hold.
        void readOf(qsizetype from, qsizetype to);
    };
    const ListFacts &listFacts() const;
    mutable std::optional<ListFacts> m_listFacts;
    int m_factSlices = 0;
    QStringList m_messages;
    HomeGridView *m_grid = nullptr;
    // Cards outlive a redraw, so a keystroke of search reuses them.
    QHash<MeetingProject *, QPointer<RecordingCard>> m_cards;
    QList<MeetingProject *> m_shown;
    // What the page says of the content on show, kept while a grid is on its way in and given back if it is dropped.
    struct ShownBlock {
        QList<QWidget *> chips;
        QList<int> chipValues;
        int chipsSelected = -1;
        QPointer<ToolbarDateButton> dateButton;
        QStringList messages;
        HomeGridView *grid = nullptr;
        QList<MeetingProject *> shown;
    };
    struct Entrance {
        GridMotion motion;
        // The block on its way in, made on the turn after the redraw; none before.
        QPointer<QWidget> block;
        ShownBlock replaced;
        // The cards of its first screen still to be drawn once.
        QList<QPointer<RecordingCard>> toDraw;
        bool drawn = false;
    };
    std::optional<Entrance> m_entrance;
    // Each step of the entrance, the making of the block first, waits for a turn of the event loop of its own
    // (a timer's, not a posted call's, which runs in the same pass as the redraw that asked for it).
    QTimer *m_entranceStep = nullptr;
};

// The day sections and their cards, laid out by hand so only cards near the visible part are made.
class HomeGridView : public QWidget
{
    Q_OBJECT
public:
    using CardMaker = std::function<RecordingCard *(MeetingProject *)>;

    // `days` (kept by the caller, may be none) keeps the days and their texts across redraws.
    HomeGridView(QScrollArea *scroll, CardMaker maker, DayCache *days = nullptr, QWidget *parent = nullptr);

    // `shown` newest first (see setNewestFirst) or in any order.
    void setContent(const QList<MeetingProject *> &shown, bool twoColumns, qreal width,
                    const GridMotion &motion = {});
    // Whether the lists set are newest first, as the library lists its recordings: the days are then found by
    // halving the list, not by reading the date of every recording.
    void setNewestFirst(bool newestFirst) { m_newestFirst = newestFirst; }
    QStringList headers() const;
    // Makes and places the cards near the visible part; cards already on show glide to new places by `motion`.
    void materialize(const GridMotion &motion = {});
    // Makes and places the cards of the first two screens, wherever the page is scrolled.
    void materializeTop();
    int cardHeight() const;
    // The cards placed so far, in the order of the list.
    QList<RecordingCard *> placedCards() const;

Q_SIGNALS:
    // The width the grid was given by the page's layout.
    void widthChanged(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Slot {
        QRect rect;
        MeetingProject *project = nullptr;
    };
    // One day's cards: `count` recordings of the list from `first` on, their first row at `top`.
    struct Run {
        qsizetype first = 0;
        qsizetype count = 0;
        int top = 0;
        // The last line of the day's last row.
        int bottom(int columns, int card) const;
    };
    static constexpr int kSpacing = 18;
    struct Header {
        QRect rect;
        QString text;
    };

    // What the page was last laid out with, to lay it out again in the other look. Laying out reads the dates of a
    // few recordings per day, so every redraw does it anew rather than compare the recordings against the last.
    struct LastContent {
        QList<MeetingProject *> shown;
        int columns = 0;
        qreal width = 0;
    };

    // The days, headers and height for `shown`.
    void layOut(const QList<MeetingProject *> &shown, int columns, qreal width, int headerHeight, int card,
                const Calendar &calendar, Date now);
    QRect topArea() const;
    QRect slotRect(const Run &run, qsizetype index) const;
    void place(const QRect &visible, const GridMotion &motion = {});
    // The part of the view seen through the scroll area now; only there do cards fade as they come and go.
    QRect seenArea() const;
    void glide(RecordingCard *card, const QPoint &to, const GridMotion &motion);

    QScrollArea *m_scroll;
    CardMaker m_maker;
    DayCache *m_days;
    // The recordings in the order laid out, the days and the measures their cards are placed by.
    QList<MeetingProject *> m_items;
    std::vector<Run> m_runs;
    int m_columns = 1;
    int m_cardWidth = 10;
    int m_card = 0;
    QList<Header> m_headers;
    QList<QPointer<RecordingCard>> m_placed;
    // The cards gliding to new places, each by an animation of its own (a child of the card).
    QHash<RecordingCard *, QPointer<SpringAnimation>> m_moves;
    std::optional<LastContent> m_laidOut;
    bool m_layingOut = false;
    bool m_newestFirst = false;
};

} // namespace pelko
