#pragma once
// The today's-classes card: the account's term timetable one day at a time, as a small deck of day cards. The
// front card holds the shown day's classes, the next day's card peeks out at the trailing edge with a summary
// (where the deck is wide enough for one), and the previous day's card waits hidden behind the front one.
// Chevrons, a click on the peeking card and a two-finger trackpad swipe over the deck move between days; the deck
// also follows the caller's date. Without a timetable the card offers the upload instead.
//
// Days come from the ICU calendar of the process's time zone, fixed when the card is made, so a move lands on
// the right date across a clock change. Mouse drags do not switch days: the chevrons and the peeking card do that
// with a mouse, and `lastSwipe` stays in the distant past. Motion delays and the once-a-minute refresh run on the
// Clock.
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date.h"
#include "timetable/timetable.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QPainter;
class QStackedLayout;

namespace pelko {

class SpringAnimation;
class StyledButton;
class TimetableCardHeader;
class TimetableDayCard;
class TimetableImportCenter;
class TimetableImportState;
class TimetableNoTimetableContents;
class TimetableStore;

// Where a day card sits in the deck.
struct DeckSlot {
    qreal x = 0;
    qreal width = 0;
    qreal scale = 1;
    qreal opacity = 1;
    qreal z = 0;
    bool operator==(const DeckSlot &) const = default;
};

// Where the card reads the timetable and the running import; empty members take the shared instances.
struct TimetableCardSources {
    TimetableStore *store = nullptr;
    TimetableImportCenter *imports = nullptr;
};

class TimetableCoursesCard : public QWidget
{
    Q_OBJECT
public:
    // The day-change spring and the rising card's timing.
    static constexpr double kSpringResponse = 0.55;
    static constexpr double kSpringDamping = 0.9;
    static constexpr Milliseconds kRisingDelay{200};
    static constexpr Milliseconds kRisingClear{320};
    // The least width of the peeking card: its padding, the day, and a class chip's marker, time and a few letters.
    static constexpr double kPeekLeastWidth = 90;

    // Where swipe areas are registered; the app shell hands in the trackpad monitor's, which sits above the views.
    struct SwipeTargets {
        std::function<void(const QUuid &id, const QRectF &frame, std::function<void(bool back)> swipe)> set;
        std::function<void(const QUuid &id)> remove;
    };
    static void setSwipeTargets(SwipeTargets targets);

    TimetableCoursesCard(TimetableImportState &importer, Date date, TimetableCardSources sources = {},
                         QWidget *parent = nullptr);
    ~TimetableCoursesCard() override;

    Date date() const { return m_date; }
    // The caller's day: a new day moves the deck there; another time of the same day changes nothing.
    void setDate(Date date);
    TimetableImportState &importer() const { return m_importer; }

    Date day() const { return m_day; }
    bool forward() const { return m_forward; }
    const std::optional<Date> &rising() const { return m_rising; }
    bool cardsReady() const { return m_cardsReady; }
    QSize deckSize() const { return m_deckSize; }
    const Calendar &cal() const { return m_cal; }
    QUuid swipeID() const { return m_swipeID; }
    Date lastSwipe() const { return m_lastSwipe; }

    void goTo(Date day);
    void step(int days);
    static DeckSlot slot(int offset, qreal width);
    qint64 dayOffset(Date date) const;

    void goToToday();
    void openUpload();
    void editTimetable(const Timetable &timetable);
    void editClass(const TimetableCourse &course, const Timetable &timetable);

    TimetableCardHeader *header() const { return m_header; }
    TimetableNoTimetableContents *noTimetableContents() const { return m_empty; }
    QWidget *deckArea() const { return m_deckArea; }
    // The cards at rest or on their way in, by date; leaving cards are not among them.
    QList<TimetableDayCard *> dayCards() const;
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }
    // Puts every running move at `elapsed` into its motion and holds it there (pictures of a card mid-move).
    void holdMotion(Milliseconds elapsed);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Placement {
        QRectF rect;
        qreal opacity = 1;
    };
    struct Entry {
        QPointer<TimetableDayCard> card;
        Date date;
        bool leaving = false;
        Placement from;
        Placement to;
        SpringAnimation *motion = nullptr;
        std::unique_ptr<ScheduledCall> delay;
    };

    static SwipeTargets &swipeTargets();
    const std::optional<Timetable> &timetable() const;
    void timetableChanged();
    void refreshHeader();
    void deckResized();
    void makeCardsReady();
    void rebuildCards();
    void dropMotion(Entry &entry);
    void dropCards();
    void layoutDeck(bool animated);
    Placement restingPlacement(int offset) const;
    Placement edgePlacement(int offset, int edge, qreal scale) const;
    void place(Entry &entry, qreal progress);
    void startMotion(Entry &entry, const Placement &to, Milliseconds delay);
    void stackCards();
    qreal stackingOrder(const Entry &entry) const;
    void paintCardShadows(QPainter &painter) const;
    TimetableDayCard *makeCard(Date date, int offset);
    void placeChevrons();
    void updateSwipeTarget();
    void removeSwipeTarget();
    void scheduleMinute();
    void minuteTick();

    TimetableImportState &m_importer;
    TimetableStore &m_store;
    TimetableImportCenter &m_imports;
    Date m_date;
    Calendar m_cal;
    Date m_day;
    bool m_forward = false;
    std::optional<Date> m_rising;
    bool m_cardsReady = false;
    bool m_readyQueued = false;
    QSize m_deckSize;
    QUuid m_swipeID = QUuid::createUuid();
    Date m_lastSwipe = Date::distantPast();
    std::optional<QRectF> m_registeredFrame;

    QStackedLayout *m_pages;
    QWidget *m_emptyPage;
    QWidget *m_deckPage;
    TimetableNoTimetableContents *m_empty;
    TimetableCardHeader *m_header;
    QWidget *m_deckArea;
    StyledButton *m_previous;
    StyledButton *m_next;
    std::list<Entry> m_entries;
    std::unique_ptr<ScheduledCall> m_risingClear;
    std::unique_ptr<ScheduledCall> m_minute;
};

} // namespace pelko
