/*
 * Shows a timetable as a deck of three day cards, the day before, the chosen day and the day
 * after, or an empty page with an upload button when there is none. Chevrons, swipes, card clicks
 * and setDate all lead to goTo, which notes the direction and has layoutDeck move the cards.
 * layoutDeck matches the wanted days against m_entries: it reuses cards that stay, makes missing
 * ones and sends the rest out at an edge. Springs and delayed starts hold pointers to the entries,
 * so an entry goes only after its motion is cut off or finished. No card is made until the deck
 * has a size and makeCardsReady has run.
 */
#include "ui/timetable/timetable_courses_card.h"

#include "core/bilingual_text.h"
#include "model/color_theme.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/timetable/timetable_capsule_style.h"
#include "ui/timetable/timetable_card_header.h"
#include "ui/timetable/timetable_day_card.h"
#include "ui/timetable/timetable_import_state.h"

#include <QEvent>
#include <QPainter>
#include <QSizePolicy>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_courses_card_detail {

const Spring &daySpring()
{
    static const Spring spring = Spring::fromResponse(TimetableCoursesCard::kSpringResponse,
                                                      TimetableCoursesCard::kSpringDamping);
    return spring;
}

// The anchor stays where it is while the rest of the rectangle closes in on it: an anchor on the
// right edge keeps that edge in place.
QRectF scaledAbout(const QRectF &rect, const QPointF &anchor, qreal scale)
{
    return QRectF(anchor + (rect.topLeft() - anchor) * scale, rect.size() * scale);
}

StyledButton *chevron(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(
        std::make_unique<TimetableCapsuleStyle>(TimetableCapsuleStyle::Look{
            {13, FontWeight::bold}, [] { return timetableColor(primaryTextColor()); },
            [] { return timetableColor(themeSurfaceColor(), 0.92); }, 0, 30, 30.0,
            [] { return timetableColor(primaryTextColor(), 0.08); }}),
        QString(), parent);
    button->setSymbolName(symbol);
    button->setAccessibleName(name);
    return button;
}

// The area the day cards lie in: it paints their shadows under them.
class DeckArea : public QWidget
{
public:
    // A parent paints before its children, so shadows drawn here lie under the cards without each
    // card needing a margin for its own.
    DeckArea(std::function<void(QPainter &)> paintShadows, QWidget *parent)
        : QWidget(parent), m_paintShadows(std::move(paintShadows))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paintShadows(painter);
    }

private:
    std::function<void(QPainter &)> m_paintShadows;
};

} // namespace timetable_courses_card_detail

void TimetableCoursesCard::setSwipeTargets(SwipeTargets targets)
{
    swipeTargets() = std::move(targets);
}

// One set of targets for all the cards, made on first use. A card hands over its frame only when
// that frame changes, so the targets are best set before a card is shown.
TimetableCoursesCard::SwipeTargets &TimetableCoursesCard::swipeTargets()
{
    static SwipeTargets targets;
    return targets;
}

// Takes the sources given or, without them, the shared store and import centre. m_day is computed
// from m_cal, so m_cal has to be declared before it.
TimetableCoursesCard::TimetableCoursesCard(TimetableImportState &importer, Date date, TimetableCardSources sources,
                                           QWidget *parent)
    : QWidget(parent),
      m_importer(importer),
      m_store(sources.store ? *sources.store : TimetableStore::shared()),
      m_imports(sources.imports ? *sources.imports : TimetableImportCenter::shared()),
      m_date(date),
      m_cal(Calendar::current()),
      m_day(m_cal.startOfDay(date)),
      m_pages(new QStackedLayout(this)),
      m_emptyPage(new QWidget(this)),
      m_deckPage(new QWidget(this))
{
    using namespace timetable_courses_card_detail;
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(16, 16, 16, 16);
    m_empty = new TimetableNoTimetableContents(m_emptyPage);
    emptyColumn->addWidget(m_empty);
    connect(m_empty, &TimetableNoTimetableContents::uploadClicked, this, &TimetableCoursesCard::openUpload);

    auto *deckColumn = new QVBoxLayout(m_deckPage);
    deckColumn->setContentsMargins(12, 11, 12, 10);
    deckColumn->setSpacing(8);
    m_header = new TimetableCardHeader(m_deckPage);
    deckColumn->addWidget(m_header);
    m_deckArea = new DeckArea([this](QPainter &painter) { paintCardShadows(painter); }, m_deckPage);
    m_deckArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    deckColumn->addWidget(m_deckArea, 1);
    // The deck area has no class of its own to handle resizing, moving and showing; eventFilter
    // does it here.
    m_deckArea->installEventFilter(this);
    connect(m_header, &TimetableCardHeader::backToTodayClicked, this, &TimetableCoursesCard::goToToday);
    connect(m_header, &TimetableCardHeader::addChosen, this, &TimetableCoursesCard::openUpload);
    // The timetable is looked up when the entry is chosen, not captured, so the editor opens on
    // the one stored at that moment.
    connect(m_header, &TimetableCardHeader::editTimetableChosen, this, [this] {
        if (const std::optional<Timetable> &stored = timetable())
            editTimetable(*stored);
    });

    m_previous = chevron(u"chevron.backward"_s, bilingualText(u"前一天"_s, u"Previous Day"_s), m_deckPage);
    m_next = chevron(u"chevron.forward"_s, bilingualText(u"后一天"_s, u"Next Day"_s), m_deckPage);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });

    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_deckPage);
    connect(&m_store, &TimetableStore::timetableChanged, this, &TimetableCoursesCard::timetableChanged);
    connect(&m_imports, &TimetableImportCenter::runningChanged, this, [this] {
        m_empty->setImportingClasses(m_imports.running() == TimetableImportCenter::Kind::classes);
    });
    m_empty->setImportingClasses(m_imports.running() == TimetableImportCenter::Kind::classes);
    repaintOnColorChange(this);
    timetableChanged();
    scheduleMinute();
}

// Members are destroyed before the child widgets, so the motions are cut off from their entries
// here, while both still exist.
TimetableCoursesCard::~TimetableCoursesCard()
{
    dropCards();
    removeSwipeTarget();
}

// A new time within the same day leaves the deck where the user has moved it; only a change of day
// brings it along.
void TimetableCoursesCard::setDate(Date date)
{
    const Date oldStart = m_cal.startOfDay(m_date);
    m_date = date;
    const Date newStart = m_cal.startOfDay(date);
    if (newStart != oldStart)
        goTo(newStart);
}

const std::optional<Timetable> &TimetableCoursesCard::timetable() const
{
    return m_store.timetable();
}

// Direction and rising day are set before layoutDeck, which reads them to pick the edges, the
// delay and the stacking. Going back, the target day is marked as rising; going forward clears the
// mark.
void TimetableCoursesCard::goTo(Date day)
{
    if (day == m_day)
        return;
    m_forward = day > m_day;
    m_rising = m_forward ? std::nullopt : std::optional<Date>(day);
    m_day = day;
    if (!m_forward) {
        m_risingClear = Clock::shared().callAfter(kRisingClear, this, [this, day] {
            // A later move may have marked another day by now; that mark stays.
            if (m_rising == day)
                m_rising.reset();
        });
    }
    refreshHeader();
    layoutDeck(true);
}

// A day the calendar cannot reach falls back to m_day, for which goTo does nothing.
void TimetableCoursesCard::step(int days)
{
    goTo(m_cal.addingDays(days, m_day).value_or(m_day));
}

// Gives left edge, width, scale, opacity and stacking height for a day `offset` days from the
// front one. In a deck 800 wide, b is 16 and p is min(192, 170) = 170. If that is enough to peek,
// the front card is 800 - 16 - 170 - 8 = 606 wide and spans 16 to 622, and the next day starts at
// 630, a gap of 8.
DeckSlot TimetableCoursesCard::slot(int offset, qreal width)
{
    const bool wide = width >= 420;
    const qreal b = wide ? 16 : 12;
    const qreal p = std::min(width * (wide ? 0.24 : 0.22), 170.0);
    // Narrower than its summary needs (the day and a class chip with its time), the next day's card does not peek:
    // it waits hidden behind the front one, as the day before does, and the front card takes the room.
    const bool peeks = p >= kPeekLeastWidth;
    const qreal f = std::max(peeks ? width - b - p - 8 : width - 2 * b, 120.0);
    if (!peeks && offset >= 1)
        return {b, f, offset == 1 ? 0.94 : 0.84, 0, offset == 1 ? 9.0 : 6.0};
    if (offset == 0)
        return {b, f, 1, 1, 10};
    // Fully opaque but at the front card's own position, smaller and lower in the stack, so the
    // front card covers it at rest.
    if (offset == -1)
        return {b, f, 0.95, 1, 8};
    if (offset == -2)
        return {b - 14, f, 0.86, 0, 7};
    if (offset <= -3)
        return {b - 18, f, 0.78, 0, 6};
    if (offset == 1)
        return {width - p, p, 0.94, 1, 9};
    return {width - 0.6 * p, p, 0.84, 0, 6};
}

// Negative for days before the front one. It is measured from m_day, so the same card's offset
// changes with each move.
qint64 TimetableCoursesCard::dayOffset(Date date) const
{
    return m_cal.dayNumber(date) - m_cal.dayNumber(m_day);
}

void TimetableCoursesCard::goToToday()
{
    goTo(m_cal.startOfDay(Clock::shared().now()));
}

void TimetableCoursesCard::openUpload()
{
    m_importer.setShowImport(true);
}

// The focus is cleared before the draft is set, so a class chosen earlier through editClass is not
// carried into editing the whole timetable.
void TimetableCoursesCard::editTimetable(const Timetable &timetable)
{
    m_importer.setFocus(std::nullopt);
    m_importer.setDraft(timetable);
}

void TimetableCoursesCard::editClass(const TimetableCourse &course, const Timetable &timetable)
{
    m_importer.setFocus(course.id);
    m_importer.setDraft(timetable);
}

// Cards on their way out are left out, though they may still be visible.
QList<TimetableDayCard *> TimetableCoursesCard::dayCards() const
{
    QList<TimetableDayCard *> cards;
    for (const Entry &entry : m_entries) {
        if (!entry.leaving && entry.card)
            cards.append(entry.card);
    }
    return cards;
}

// Freezes the running motions at one point in time. A motion still waiting for its delay is not
// running and is passed over.
void TimetableCoursesCard::holdMotion(Milliseconds elapsed)
{
    for (Entry &entry : m_entries) {
        if (!entry.motion || entry.motion->state() != QAbstractAnimation::Running)
            continue;
        entry.motion->pause();
        entry.motion->setCurrentTime(int(elapsed.count()));
    }
}

// Also run by the constructor, so the right page shows from the start. Cards are given their
// timetable when made, hence a changed one means new cards rather than updated ones.
void TimetableCoursesCard::timetableChanged()
{
    const bool has = timetable().has_value();
    m_pages->setCurrentWidget(has ? m_deckPage : m_emptyPage);
    // The card is as narrow as the page it shows allows: the hidden page's least width (the deck's header) does not
    // hold the shown one wider than its row leaves it.
    for (QWidget *page : {m_emptyPage, m_deckPage}) {
        QSizePolicy policy = page->sizePolicy();
        policy.setHorizontalPolicy(page == m_pages->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        page->setSizePolicy(policy);
    }
    if (!has) {
        // No deck without a timetable: its cards and its swipe area go.
        dropCards();
        removeSwipeTarget();
        return;
    }
    refreshHeader();
    rebuildCards();
    updateSwipeTarget();
}

void TimetableCoursesCard::refreshHeader()
{
    const std::optional<Timetable> &stored = timetable();
    if (!stored)
        return;
    const Date now = Clock::shared().now();
    m_header->refresh(m_day, m_cal.isDate(m_day, now), *stored, now, m_cal);
}

// deckResized comes first, so the cards are laid out for the new size before the chevrons are
// raised above them. The event is passed on, not consumed.
bool TimetableCoursesCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_deckArea) {
        if (event->type() == QEvent::Resize)
            deckResized();
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
            placeChevrons();
            updateSwipeTarget();
        }
        if (event->type() == QEvent::Hide)
            removeSwipeTarget();
    }
    return QWidget::eventFilter(watched, event);
}

void TimetableCoursesCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateSwipeTarget();
}

void TimetableCoursesCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    removeSwipeTarget();
}

// When the whole card moves, the deck area keeps its place in its parent and gets no move event,
// yet its frame in the window has changed.
void TimetableCoursesCard::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateSwipeTarget();
}

void TimetableCoursesCard::deckResized()
{
    const QSize size = m_deckArea->size();
    if (size == m_deckSize)
        return;
    // Noted even without a timetable, so layoutDeck knows the size once one arrives.
    m_deckSize = size;
    if (m_deckSize.width() <= 0 || m_deckSize.height() <= 0 || !timetable())
        return;
    // Several resizes may come before the queued call runs; the flag keeps it to one, and the
    // cards are then placed for the latest size.
    if (!m_cardsReady && !m_readyQueued) {
        // The first cards come one turn after the deck has a size, placed without motion.
        m_readyQueued = true;
        QMetaObject::invokeMethod(this, &TimetableCoursesCard::makeCardsReady, Qt::QueuedConnection);
        return;
    }
    layoutDeck(false);
}

void TimetableCoursesCard::makeCardsReady()
{
    if (m_cardsReady)
        return;
    m_cardsReady = true;
    rebuildCards();
}

void TimetableCoursesCard::rebuildCards()
{
    dropCards();
    layoutDeck(false);
}

void TimetableCoursesCard::dropMotion(Entry &entry)
{
    // The motion's slots point at the entry: they go before it does.
    if (entry.motion) {
        // Disconnected before it is stopped, so that no signal from stopping reaches the finished
        // handler, which would erase the entry while a caller is looping over m_entries.
        entry.motion->disconnect();
        entry.motion->stop();
        entry.motion = nullptr;
    }
    // The delayed start goes too: its callback uses self->motion, which is null from here on.
    entry.delay.reset();
    if (entry.card) {
        // Hidden at once, since deleteLater waits for the event loop; the wait also lets a card be
        // dropped from within one of its own signals.
        entry.card->hide();
        entry.card->deleteLater();
    }
}

void TimetableCoursesCard::dropCards()
{
    for (Entry &entry : m_entries)
        dropMotion(entry);
    m_entries.clear();
}

// Needs a stored timetable, which it dereferences unchecked; layoutDeck makes sure of one first.
TimetableDayCard *TimetableCoursesCard::makeCard(Date date, int offset)
{
    auto *card = new TimetableDayCard(date, *timetable(), m_cal, m_deckArea);
    connect(card, &TimetableDayCard::clicked, this, [this, card] {
        // Worked out at the click, because a card outlives moves of m_day: one made as the next
        // day may be the front card by now, and a click on it then goes nowhere.
        const qint64 offset = dayOffset(card->date());
        if (offset != 0)
            step(int(offset));
    });
    connect(card, &TimetableDayCard::classClicked, this, [this](const TimetableCourse &course) {
        if (const std::optional<Timetable> &stored = timetable())
            editClass(course, *stored);
    });
    card->setOffset(offset);
    card->setNow(Clock::shared().now());
    card->show();
    return card;
}

// The day before shrinks toward its left edge, the front card about its centre, the day after
// toward its right edge. A next day 170 wide in a deck 800 by 200, scaled 0.94, keeps its right
// edge at 800, starts at 640.2 and is 188 high from 6 down.
TimetableCoursesCard::Placement TimetableCoursesCard::restingPlacement(int offset) const
{
    using namespace timetable_courses_card_detail;
    const qreal width = m_deckSize.width();
    const qreal height = m_deckSize.height();
    const DeckSlot s = slot(offset, width);
    const QRectF frame(s.x, 0, s.width, height);
    const QPointF anchor = offset < 0 ? QPointF(frame.left(), frame.center().y())
        : offset == 0               ? frame.center()
                                    : QPointF(frame.right(), frame.center().y());
    return {scaledAbout(frame, anchor, s.scale), s.opacity};
}

// Where a card comes in from or goes out to: its resting place, scaled once more and moved by the
// distance between two slots. In an 800 wide deck with a 170 wide peek, slot 2 starts at 698 and
// slot 1 at 630, so the next day comes in from 68 further right.
TimetableCoursesCard::Placement TimetableCoursesCard::edgePlacement(int offset, int edge, qreal scale) const
{
    using namespace timetable_courses_card_detail;
    const Placement own = restingPlacement(offset);
    const qreal shift = slot(edge, m_deckSize.width()).x - slot(offset, m_deckSize.width()).x;
    // Scaled about its centre, then shifted; transparent, since it is smaller than at rest.
    return {scaledAbout(own.rect, own.rect.center(), scale).translated(shift, 0), scale < 1 ? 0.0 : 1.0};
}

// Brings m_entries in line with the three days around m_day: first the cards that leave, then
// those that stay or come, then the stacking. Without `animated` each card is put at its end place
// at once.
void TimetableCoursesCard::layoutDeck(bool animated)
{
    if (!m_cardsReady || !timetable() || m_deckSize.width() <= 0 || m_deckSize.height() <= 0)
        return;
    QList<Date> days;
    for (int offset = -1; offset <= 1; ++offset) {
        if (const std::optional<Date> date = m_cal.addingDays(offset, m_day))
            days.append(*date);
    }
    // Cards whose day left the three go out at the far edge.
    for (Entry &entry : m_entries) {
        if (entry.leaving || days.contains(entry.date))
            continue;
        entry.leaving = true;
        // Slots beyond -3 and 2 look the same as those two, so a far jump is clamped to them.
        const int offset = int(std::clamp<qint64>(dayOffset(entry.date), -3, 2));
        if (!animated || !entry.card) {
            dropMotion(entry);
            continue;
        }
        // Going forward the days slide toward the left, so old cards leave there and new ones
        // enter at the right; going back it is the reverse.
        const Placement end = m_forward ? edgePlacement(offset, -3, 0.78) : edgePlacement(offset, 2, 0.84);
        startMotion(entry, end, Milliseconds(0));
    }
    // An entry that has a motion stays until it finishes; one without would never be erased by the
    // finished handler.
    m_entries.remove_if([](const Entry &entry) { return entry.leaving && !entry.motion; });

    for (const Date date : days) {
        const int offset = int(dayOffset(date));
        const Placement rest = restingPlacement(offset);
        // A leaving card is not taken back: if its day returns meanwhile, the day gets a new card
        // and the old one finishes its way out.
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [date](const Entry &entry) { return !entry.leaving && entry.date == date; });
        if (it == m_entries.end()) {
            Entry entry;
            entry.date = date;
            entry.card = makeCard(date, offset);
            m_entries.push_back(std::move(entry));
            it = std::prev(m_entries.end());
            if (!animated) {
                it->from = it->to = rest;
                place(*it, 1);
                continue;
            }
            it->from = m_forward ? edgePlacement(offset, 2, 0.84) : edgePlacement(offset, -3, 0.78);
            // Puts the card at its starting edge first, because startMotion takes the starting
            // point from the card's geometry, not from it->from.
            place(*it, 0);
            startMotion(*it, rest, Milliseconds(0));
            continue;
        }
        it->card->setOffset(offset);
        if (!animated) {
            // A pending or running motion would otherwise go on writing over the position set
            // below.
            it->delay.reset();
            if (it->motion)
                it->motion->stop();
            it->from = it->to = rest;
            place(*it, 1);
            continue;
        }
        // Only a card already in the deck waits; a rising day reached by a longer jump is new and
        // starts at once above.
        startMotion(*it, rest, m_rising == date ? kRisingDelay : Milliseconds(0));
    }
    // Comes last, since a newly made card lies on top of its siblings until it is sorted in.
    stackCards();
}

// Sets position, size and opacity between from and to: x from 10 to 30 at 0.25 is 15. Progress is
// not clamped, so a spring that runs past 1 carries the card past its end place for a moment.
void TimetableCoursesCard::place(Entry &entry, qreal progress)
{
    if (!entry.card)
        return;
    const QRectF rect(entry.from.rect.topLeft() + (entry.to.rect.topLeft() - entry.from.rect.topLeft()) * progress,
                      QSizeF(entry.from.rect.width() + (entry.to.rect.width() - entry.from.rect.width()) * progress,
                             entry.from.rect.height()
                                 + (entry.to.rect.height() - entry.from.rect.height()) * progress));
    entry.card->setGeometry(rect.toRect());
    entry.card->setFaceOpacity(entry.from.opacity + (entry.to.opacity - entry.from.opacity) * progress);
    // The shadows belong to the deck area, so it is repainted whenever a card moves.
    m_deckArea->update();
}

void TimetableCoursesCard::paintCardShadows(QPainter &painter) const
{
    // Back to front, as the cards lie; the front card casts the deeper shadow.
    QList<const Entry *> order;
    for (const Entry &entry : m_entries) {
        if (entry.card && entry.card->isVisible())
            order.append(&entry);
    }
    // The same key and the same stable sort as in stackCards, so shadows and cards agree on the
    // order even for equal heights.
    std::stable_sort(order.begin(), order.end(), [this](const Entry *a, const Entry *b) {
        return stackingOrder(*a) < stackingOrder(*b);
    });
    for (const Entry *entry : order) {
        const bool front = dayOffset(entry->date) == 0;
        QColor color(Qt::black);
        // Scaled by the card's own opacity, so a shadow fades together with its card.
        color.setAlphaF(float((front ? 0.12 : 0.05) * entry->card->faceOpacity()));
        paintShadow(painter, QRectF(entry->card->geometry()), 16, color, front ? 12 : 5,
                    front ? QPointF(0, 4) : QPointF(0, 2));
    }
}

// 8.5 lies between the day before at 8 and a peeking next day at 9. Going back, the old front card
// thus slides off above the rising day instead of vanishing under it.
qreal TimetableCoursesCard::stackingOrder(const Entry &entry) const
{
    const int offset = int(std::clamp<qint64>(dayOffset(entry.date), -3, 2));
    return m_rising == entry.date && !entry.leaving ? 8.5 : slot(offset, m_deckSize.width()).z;
}

void TimetableCoursesCard::startMotion(Entry &entry, const Placement &to, Milliseconds delay)
{
    using namespace timetable_courses_card_detail;
    if (!entry.card)
        return;
    // A move that interrupts another starts from where the card is now.
    entry.from = {QRectF(entry.card->geometry()), entry.card->faceOpacity()};
    entry.to = to;
    entry.delay.reset();
    // An entry keeps one motion for its life, connected once; later moves only change from and to,
    // which place reads at each step.
    if (!entry.motion) {
        entry.motion = new SpringAnimation(entry.card);
        entry.motion->setSpring(daySpring());
        // Kept by the slots for as long as the motion lives, so m_entries must not move its
        // entries in memory when others are added or erased.
        Entry *self = &entry;
        connect(entry.motion, &QVariantAnimation::valueChanged, entry.card,
                [this, self](const QVariant &value) { place(*self, value.toReal()); });
        connect(entry.motion, &QAbstractAnimation::finished, entry.card, [this, self] {
            if (!self->leaving)
                return;
            if (self->card)
                self->card->deleteLater();
            // Erases the entry `self` points at, so nothing may use it after this line.
            m_entries.remove_if([self](const Entry &entry) { return &entry == self; });
        });
    }
    entry.motion->stop();
    if (delay.count() == 0) {
        entry.motion->animate(0.0, 1.0);
        return;
    }
    Entry *self = &entry;
    // Until the delay is over the card rests at its present place.
    entry.delay = Clock::shared().callAfter(delay, entry.card, [self] { self->motion->animate(0.0, 1.0); });
}

// Raising from lowest to highest leaves the highest on top.
void TimetableCoursesCard::stackCards()
{
    QList<std::pair<qreal, TimetableDayCard *>> order;
    for (const Entry &entry : m_entries) {
        if (entry.card)
            order.append({stackingOrder(entry), entry.card});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[z, card] : order)
        card->raise();
}

// Each button reaches 12 past the deck, which is the page's side margin. With the deck at 12 and
// 376 wide, the buttons span 0 to 30 and 370 to 400. QRect::right() is the last pixel inside,
// hence the + 1.
void TimetableCoursesCard::placeChevrons()
{
    const QRect area = m_deckArea->geometry();
    const int top = area.center().y() - 15;
    m_previous->setGeometry(area.left() - 12, top, 30, 30);
    m_next->setGeometry(area.right() + 1 + 12 - 30, top, 30, 30);
    m_previous->raise();
    m_next->raise();
}

// The frame is in window coordinates and is handed over only when it differs from the last one, so
// this can be called on any event that might have moved the deck.
void TimetableCoursesCard::updateSwipeTarget()
{
    if (!timetable() || !m_deckArea->isVisible() || m_deckArea->width() <= 0 || m_deckArea->height() <= 0)
        return;
    const QRectF frame(QPointF(m_deckArea->mapTo(m_deckArea->window(), QPoint(0, 0))), QSizeF(m_deckArea->size()));
    if (m_registeredFrame == frame)
        return;
    m_registeredFrame = frame;
    if (swipeTargets().set) {
        // The callback may be kept longer than the card lives, so it holds a QPointer and does
        // nothing once the card is gone.
        swipeTargets().set(m_swipeID, frame, [card = QPointer<TimetableCoursesCard>(this)](bool back) {
            if (card)
                card->step(back ? -1 : 1);
        });
    }
}

// Does nothing unless a frame is registered, so hiding, losing the timetable and destruction may
// all call it in turn.
void TimetableCoursesCard::removeSwipeTarget()
{
    if (!m_registeredFrame)
        return;
    m_registeredFrame.reset();
    if (swipeTargets().remove)
        swipeTargets().remove(m_swipeID);
}

void TimetableCoursesCard::scheduleMinute()
{
    // Aligned to the start of the next minute, so the clock and the class under way change on the minute.
    const double seconds = Clock::shared().now().timeIntervalSince1970();
    const double intoMinute = seconds - std::floor(seconds / 60) * 60;
    // At 42.5 seconds into a minute the wait is 17500 ms. Rounding up keeps the tick from coming
    // just before the minute, and the least of 1 ms keeps it from being immediate.
    const auto delay = Milliseconds(std::max<qint64>(1, qint64(std::ceil((60 - intoMinute) * 1000))));
    m_minute = Clock::shared().callAfter(delay, this, [this] { minuteTick(); });
}

// Leaving cards get the new time too. The next wait is worked out from the clock again, so a late
// tick does not push back the ones after it.
void TimetableCoursesCard::minuteTick()
{
    const Date now = Clock::shared().now();
    for (const Entry &entry : m_entries) {
        if (entry.card)
            entry.card->setNow(now);
    }
    refreshHeader();
    scheduleMinute();
}

void TimetableCoursesCard::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const ColorPair panel = ThemeStore::shared().current().tinted(0xF4F5F7, 0x26272B);
    painter.fillPath(continuousRoundedRect(bounds, 20), dynamicColor(panel).resolved(scheme));
    if (timetable()) {
        painter.setPen(QPen(ThemeStore::shared().cardStrokeColor().resolved(scheme), 1));
        // Inset by half the pen's width, with the radius reduced to match, so the 1 wide line lies
        // wholly inside the card's edge.
        painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 19.5));
    }
}

} // namespace pelko
