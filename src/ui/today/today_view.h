#pragma once
// The Today page: what it holds from the moment the shell builds it for the today route (the live lists of
// recordings and course folders, the shared events store, the question, the picks and the page's own short
// conversation), the send path of a question, and the conversation list. Nothing of it is kept: leaving the route
// and coming back builds a new page from the starting values.
//
// A question goes out with the material the user picked (recordings, course folders, review sets) or, without a
// pick, the whole library at a glance; one ask is in flight at most. An answer that arrives after the signed-in
// user changed belongs to nobody and is dropped. Main thread.
#include "ai/chat_service.h"
#include "core/clock.h"
#include "core/date.h"
#include "ui/kit/adaptive_color.h"
#include "events/event_records.h"
#include "model/chat_turn.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;

namespace pelko {

class AccountStore;
class AppPromoRotator;
class AppRouter;
class AskCardFrame;
class AskField;
class AskInputRow;
class Calendar;
class EventHint;
class EventHintLine;
class SendFace;
class SpringAnimation;
class SymbolLabel;
class ChatFollowState;
class CourseCategory;
class EventsState;
class LibraryStore;
class MeetingProject;
class RecentOpened;
class ReviewStore;
class StyledButton;
class TodayConversation;
class TodayViewport;
class WeatherGlyph;
class WeatherStore;
struct ReviewSet;

// One titled block of the ask-scope picker's recordings list.
struct PickerGroup {
    QString title;
    QString icon;
    // Absent: the secondary text colour.
    std::optional<AdaptiveColor> color;
    QList<MeetingProject *> items;
    // The folder of a folder block.
    CourseCategory *category = nullptr;
};

// How a recording row of the picker stands: covered by its picked folder, picked one by one, free, or free but
// the single picks are full.
enum class PickState : quint8 { free, picked, covered, atLimit };

class TodayView : public QWidget
{
    Q_OBJECT
public:
    // Where the page's data comes from. Null stores read as empty: no library, signed out, no review sets.
    struct Sources {
        LibraryStore *context = nullptr;
        AppRouter *router = nullptr;
        AccountStore *account = nullptr;
        // The shared events store when none is given.
        EventsState *events = nullptr;
        // The current review store when none is given.
        ReviewStore *review = nullptr;
        // The class timetable as prompt lines; the shared timetable's when none is given.
        std::function<QStringList()> timetableLines;
        // The recently opened recordings; the shared list when none is given.
        RecentOpened *recent = nullptr;
        // Opens a recording's page, and the library.
        std::function<void(const QUuid &recording)> openRecording;
        std::function<void()> openLibrary;
        // Opens the events page.
        std::function<void()> showEvents;
        // Sets the find-in-page text of the page being shown.
        std::function<void(const QString &query)> setPageQuery;
        // The event hint line's store; the shared one when none is given.
        EventHint *hint = nullptr;
        // The weather beside the greeting; the shared store when none is given.
        WeatherStore *weather = nullptr;
    };

    static constexpr qsizetype kRecordingPickLimit = 5;
    static constexpr qsizetype kFolderPickLimit = 3;
    static constexpr qsizetype kReviewPickLimit = 3;
    // The Recent column's rows.
    static constexpr qsizetype kRecentRows = 3;
    // How much of an event's task the recording's page searches for, and after how long.
    static constexpr qsizetype kSummarySearchLength = 24;
    static constexpr Milliseconds kSummarySearchDelay{450};
    static constexpr int kColumnMaxWidth = 1180;
    static constexpr int kColumnSideMargin = 32;
    // Between Recent and Next 7 Days, side by side or one under the other.
    static constexpr int kListsSpacing = 22;

    explicit TodayView(Sources sources, qreal topInset = 0, QWidget *parent = nullptr);
    ~TodayView() override;

    // The recordings not in the bin, newest first, and the course folders by sort index; read again whenever the
    // library changes in a way that can move a record in, out or along them. After such a change, until the whole
    // list is back from its read on the pool, the recordings list holds those the page shows (see m_projects).
    const QList<MeetingProject *> &projects() const { return m_projects; }
    const QList<CourseCategory *> &categories() const { return m_categories; }
    EventsState &events() const { return *m_events; }

    const QString &question() const { return m_question; }
    void setQuestion(const QString &question);
    const QList<QUuid> &askIDs() const { return m_askIDs; }
    void setAskIDs(const QList<QUuid> &ids) { setPicks(&m_askIDs, ids); }
    const QList<QUuid> &askCategoryIDs() const { return m_askCategoryIDs; }
    void setAskCategoryIDs(const QList<QUuid> &ids) { setPicks(&m_askCategoryIDs, ids); }
    const QList<QUuid> &askReviewIDs() const { return m_askReviewIDs; }
    void setAskReviewIDs(const QList<QUuid> &ids) { setPicks(&m_askReviewIDs, ids); }
    int pickTab() const { return m_pickTab; }
    // The Recordings / Review switch: the only thing that changes pickTab.
    void setPickTab(int tab);
    const QList<ChatTurn> &freeTurns() const { return m_freeTurns; }
    bool chatOpen() const { return m_chatOpen; }
    void setChatOpen(bool open);
    bool pickerShown() const { return m_pickerShown; }
    bool sending() const { return m_sending; }
    ChatFollowState &follow() const { return *m_follow; }
    int recentFilter() const { return m_recentFilter; }
    void setRecentFilter(int filter);
    // The toolbar's search text, as typed.
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    RecentOpened &recent() const { return *m_recent; }
    bool focused() const { return m_focused; }
    TodayViewport &viewport() const { return *m_viewport; }
    double ringProgress() const { return m_ringProgress; }
    TodayConversation *conversation() const { return m_conversation; }

    // Not answering, and a question of more than white space and line breaks.
    bool canSend() const;

    // The ask card. A conversation exists once a question went out; it shows while the chat is open. The hint
    // line hides while the focused field holds any text and whenever there is a conversation. The header gives way
    // to the chips when recordings or folders are picked (review sets alone keep it).
    bool hasConversation() const;
    bool conversationVisible() const;
    bool hintHidden() const;
    bool headerShowsChips() const;
    QString askPlaceholder() const;
    QString chatToggleLabel() const;
    // Shows or hides the conversation; nothing else changes.
    void toggleChat();
    // The ring at its value for the conversation's visibility: set at once, or eased there.
    void ringTarget();
    void animateRing();
    AskCardFrame *askCard() const { return m_card; }
    AskField *askField() const { return m_field; }
    StyledButton *sendButton() const { return m_send; }
    StyledButton *chatToggle() const { return m_chatToggle; }
    AppPromoRotator *promoRotator() const { return m_rotator; }
    EventHintLine *hintLine() const { return m_hintLine; }
    // The area the picker's popover hangs under.
    QWidget *pickerAnchor() const { return m_headerArea; }

    // The header's date line: wide weekday, month and day in the in-app language's locale, upper case.
    static QString dateLineText(Date date);
    // Makes the date line's formatter on a worker thread (ICU takes a millisecond or two to build its pattern
    // generator), so that the first screen, made while it runs, finds it made.
    static void prepareDateLineInBackground();
    // The font of a recent recording's overview, whose four lines each card reserves room for whatever it holds.
    static QFont overviewFont();
    // Measures the overview's lines on a worker thread, for the same reason: the Chinese fallback that measure
    // loads takes milliseconds, and the first screen's cards ask for it. Called once the look is known.
    static void measureCardLinesInBackground();
    QLabel *dateLine() const { return m_dateLine; }
    QLabel *greeting() const { return m_greeting; }
    WeatherGlyph *weatherGlyph() const { return m_weatherGlyph; }

    // The Next 7 Days column: open events due before the end of the sixth day after today (overdue ones of any
    // age included), earliest first, narrowed by the search on task and recording title.
    QList<StudyEvent> upcomingEvents(const QList<StudyEvent> &openEvents) const;
    static QList<StudyEvent> upcomingEvents(const QList<StudyEvent> &openEvents, Date now, const Calendar &calendar,
                                            const QString &query);
    bool isOverdue(const StudyEvent &event) const;
    static bool isOverdue(const StudyEvent &event, Date now, const Calendar &calendar);
    // "今天 14:30（余 4 小时）", "Fri, Mar 6 12:00 PM (74h left)", "Today (overdue)".
    QString dueText(const StudyEvent &event) const;
    static QString dueText(const StudyEvent &event, Date now, const Calendar &calendar);
    // Flips the event's done mark in the events store.
    void toggleDone(const StudyEvent &event);
    // Opens the recording, and 0.45 s later searches its page for the first 24 characters of the task.
    void openSummary(const QUuid &recording, const StudyEvent &event);
    void openEventsPage() const;
    QWidget *makeUpcomingColumn(const QList<StudyEvent> &openEvents);
    QWidget *upcomingColumn() const;

    // The events of the recordings and the manual ones, less those marked done, in the events model's order.
    QList<StudyEvent> openEvents() const;
    // The same of a list of the events model.
    QList<StudyEvent> openEvents(QList<StudyEvent> events) const;
    // The picks that still resolve, in pick order; a pick whose item is gone adds nothing.
    QList<MeetingProject *> pickedRecordings() const;
    QList<CourseCategory *> pickedCategories() const;
    QList<ReviewSet> pickedReviewSets() const;

    // The Send action: sends unless an answer is pending or the question is blank.
    void submitQuestion(const QList<StudyEvent> &events);
    void send(const QList<StudyEvent> &events);
    ChatService::Context homeChatContext(const QList<StudyEvent> &events) const;
    // Forgets the conversation, the question and the picks (the signed-in user changed).
    void resetConversation();

    // The Recent column: the opened recordings that pass the filter, filled up with the newest, at most three,
    // then narrowed by the search.
    QList<MeetingProject *> recentRecordings(const QList<StudyEvent> &openEvents) const;
    // The search text with spaces and tabs trimmed (line breaks kept), lower-cased.
    static QString searchKey(const QString &query);
    // `key` (see searchKey) is in the lower-cased title or overview text.
    static bool matchesSearch(const MeetingProject &recording, const QString &key);
    // The decoded summary's overview, else the card text, else empty.
    static QString overviewText(const MeetingProject &recording);
    // The column's text when it lists nothing.
    QString recentEmptyText() const;
    // Builds the Recent column as things stand now.
    QWidget *makeRecentColumn(const QList<StudyEvent> &openEvents);

    // Through the sources' callbacks; nothing without them.
    void openRecording(const QUuid &recording) const;
    void openLibrary() const;
    // The Recent column and the chips row now on the page.
    QWidget *recentColumn() const;
    QWidget *pickedItemsRow() const;

    // The ask-scope picker.
    void togglePicker();
    // Recordings whose transcript data is present, in the order of projects.
    QList<MeetingProject *> askableRecordings() const;
    QList<PickerGroup> pickerGroups() const;
    // The review sets that hold material.
    QList<ReviewSet> offeredReviewSets() const;
    QString pickerTitle() const;
    PickState recordingPickState(const MeetingProject &recording) const;
    bool folderPicked(const QUuid &folder) const { return m_askCategoryIDs.contains(folder); }
    bool folderAtLimit(const QUuid &folder) const;
    bool reviewPicked(const QUuid &set) const { return m_askReviewIDs.contains(set); }
    bool reviewAtLimit(const QUuid &set) const;
    void toggleRecordingPick(bool selected, const MeetingProject &recording, bool atLimit);
    void toggleFolderPick(bool selected, const CourseCategory &folder, bool atLimit);
    void toggleReviewPick(bool selected, const QUuid &set, bool atLimit);
    void unpickFolder(const QUuid &folder);
    void unpickRecording(const QUuid &recording);
    void unpickReviewSet(const QUuid &set);
    // The popover's content, and the chips of what is picked.
    QWidget *makePickerContent();
    QWidget *makePickedItemsRow();
    // The popover while it is open.
    QWidget *pickerPopover() const { return m_popover; }
    StyledButton *pickerButton() const { return m_pickerButton; }
    // A folder's colour, or the theme's brand colour when its index gives none.
    static AdaptiveColor folderTint(const CourseCategory &folder);

    // A recording's date and, for a measured length, that length as durationText() gives it everywhere:
    // "3月4日 09:30 · 12 分钟" / "… · 24 sec".
    static QString recordingMetaLine(const MeetingProject &recording, Date now);

Q_SIGNALS:
    // The lists or a record on them changed.
    void projectsChanged();
    void questionChanged();
    void turnsChanged();
    void sendingChanged();
    // One of the three pick lists changed.
    void picksChanged();
    // The review sets the picker offers changed, none of them picked.
    void offeredReviewSetsChanged();
    void pickerShownChanged();
    // What the Recent column lists may have changed.
    void recentChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadQueries();
    // The fetches of reloadQueries(), without telling.
    void readQueries();
    // The whole list read on the pool, then taken.
    QCoro::Task<> readWholeInBackground();
    // Takes the whole list in place of the first frame's, and tells only when what the page shows changes.
    void takeWholeList(QList<MeetingProject *> whole);
    // Which events, recent recordings and picks the page shows of the recordings read: the whole read that follows
    // the first frame rebuilds the lists only where it changes these.
    QStringList shownOfProjects() const;
    // The recordings the page shows on its first frame, in the order of the whole list: the newest few, the recently
    // opened and picked ones, and every one with a summary (where the events come from).
    QList<MeetingProject *> firstFrameProjects() const;
    QWidget *makeAskCard();
    void refreshCard();
    // From the events model's list, done ones included.
    void refreshHintItems(const QList<StudyEvent> &events);
    void refreshHeader();
    void appendTurn(const ChatTurn &turn);
    void setSending(bool sending);
    std::optional<QString> userID() const;
    void userMayHaveChanged();
    void refreshThread();
    void reportViewport();
    // Recent and Next 7 Days side by side where both fit across the page, else one under the other.
    void arrangeLists();
    void setPicks(QList<QUuid> *list, const QList<QUuid> &value);
    void rebuildLists();
    void showPopover(bool shown);
    static QWidget *makePickerButtonFace();
    QCoro::Task<> ask(QString question, QList<ChatTurn> history, ChatService::Context context,
                      std::optional<QString> askedBy);

    Sources m_sources;
    QPointer<LibraryStore> m_context;
    QPointer<AccountStore> m_account;
    EventsState *m_events;
    QPointer<ReviewStore> m_review;
    // Every recording not in the bin, newest first; until the page has painted, and from a change of the library
    // until its whole read is back from the pool, only firstFrameProjects().
    QList<MeetingProject *> m_projects;
    bool m_wholeRead = false;
    // A read of the whole list is on its way back from the pool.
    bool m_readingWhole = false;
    QList<CourseCategory *> m_categories;

    QString m_question;
    QList<QUuid> m_askIDs;
    QList<QUuid> m_askCategoryIDs;
    QList<QUuid> m_askReviewIDs;
    int m_pickTab = 0;
    QList<ChatTurn> m_freeTurns;
    bool m_chatOpen = true;
    bool m_pickerShown = false;
    bool m_sending = false;
    ChatFollowState *m_follow;
    int m_recentFilter = 0;
    QString m_searchQuery;
    RecentOpened *m_recent;
    bool m_focused = false;
    TodayViewport *m_viewport;
    double m_ringProgress = 0;
    // The user the page last saw, to notice a change (not the first appearance).
    std::optional<QString> m_seenUser;

    QScrollArea *m_page;
    TodayConversation *m_conversation;
    StyledButton *m_pickerButton;
    QPointer<QWidget> m_popover;
    QVBoxLayout *m_chipsSlot;
    QVBoxLayout *m_recentSlot;
    QVBoxLayout *m_upcomingSlot;
    QBoxLayout *m_lists = nullptr;

    QLabel *m_dateLine = nullptr;
    QLabel *m_greeting = nullptr;
    WeatherGlyph *m_weatherGlyph = nullptr;
    AskCardFrame *m_card = nullptr;
    QWidget *m_headerArea = nullptr;
    QWidget *m_titleHeader = nullptr;
    QScrollArea *m_chipsScroll = nullptr;
    AppPromoRotator *m_rotator = nullptr;
    EventHintLine *m_hintLine = nullptr;
    StyledButton *m_chatToggle = nullptr;
    SymbolLabel *m_chatToggleLabel = nullptr;
    AskInputRow *m_inputRow = nullptr;
    AskField *m_field = nullptr;
    StyledButton *m_send = nullptr;
    SendFace *m_sendFace = nullptr;
    SpringAnimation *m_hintFade = nullptr;
    SpringAnimation *m_threadFade = nullptr;
    // The card has been on screen: from then on its changes animate.
    bool m_cardShown = false;
    bool m_lastConversationVisible = false;
    bool m_hintWasHidden = false;
};

} // namespace pelko
