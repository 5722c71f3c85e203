/*
 * Picks the open events due before the end of a seven-day span, orders and words them, and builds
 * the Today page column that shows them. The rules take the time, calendar and query as arguments;
 * shorter overloads fill in the shared clock, the current calendar and the page's own search text.
 * UpcomingColumn asks the page for the finished list once, in its constructor, and lays out either
 * an empty text or rows with an optional More button. Clicks go back to the page's action methods,
 * which change the events state or leave the page. Rows are snapshots, so a change or the passing
 * of time shows once the column is made again.
 */
#include "ui/today/today_upcoming.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/grapheme_text.h"
#include "events/events_state.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_view.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_upcoming_detail {

constexpr qreal kRowRadius = 14;
// Later than any real due date (1 January 4001): where an undated event sorts.
constexpr Date kDistantFuture = Date::fromReferenceSeconds(63113904000.0);

// A text and a symbol after it, drawn in one colour: the Events link and the More button's label.
class TextAndSymbol : public QWidget
{
public:
    // `symbolWidth` is the room the symbol takes in the layout, not always the size it is drawn
    // at: paintEvent draws no symbol smaller than 10.
    TextAndSymbol(const QString &text, const QString &symbol, qreal size, qreal symbolWidth, qreal gap,
                  AdaptiveColor color)
        : m_text(text), m_symbol(symbol), m_font(appFont(size, FontWeight::medium)), m_symbolWidth(symbolWidth),
          m_gap(gap), m_color(std::move(color))
    {
    }
    qreal contentWidth() const { return QFontMetricsF(m_font).horizontalAdvance(m_text) + m_gap + m_symbolWidth; }
    // The content is centred, so the 2 added here leave at least 1 free on each side. A symbol
    // drawn wider than its layout width needs that room.
    QSize sizeHint() const override { return QSize(int(std::ceil(contentWidth())) + 2, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_color.color();
        // Centring by the measured content keeps text and symbol together when the widget is wider
        // than its hint, as in the More capsule that spans the column.
        const qreal left = (width() - contentWidth()) / 2.0;
        const qreal textWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
        painter.setFont(m_font);
        painter.setPen(color);
        // The rectangle is 1 wider than the measured text so that rounding does not clip the last
        // glyph.
        painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        // A narrow symbol is drawn at 10 and shifted to stay centred on its slot. For the Events
        // link, width 8 gives side 10 and an offset of (8 - 10) / 2 = -1, so it reaches 1 past the
        // slot on both sides. The More button's 12 stays 12 with offset 0.
        const qreal side = std::max<qreal>(m_symbolWidth, 10);
        paintSymbol(painter, QRectF(left + textWidth + m_gap + (m_symbolWidth - side) / 2.0, (height() - side) / 2.0,
                                    side, side),
                    m_symbol, color);
    }

private:
    QString m_text;
    QString m_symbol;
    QFont m_font;
    qreal m_symbolWidth;
    qreal m_gap;
    AdaptiveColor m_color;
};

// The open button's face: a chevron in a circle of the panel fill.
class OpenFace : public QWidget
{
public:
    OpenFace() { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themePanelFill().color());
        painter.drawEllipse(QRectF(rect()));
        // Centred in the fixed 26 square: 7.5 + 11 + 7.5 = 26. A change to the fixed size needs
        // new numbers here.
        paintSymbol(painter, QRectF(7.5, 7.5, 11, 11), u"chevron.forward"_s, secondaryTextColor().color());
    }
};

// A call that outlives the page that asked for it: leaving the Today page for a recording destroys the page, and
// the recording's page still wants its search text.
class DetachedCall : public QObject
{
public:
    // The parent is the application, so no page or widget takes this object with it. The caller
    // keeps no pointer: the object frees itself after the callback, or goes with the application
    // if that ends first.
    DetachedCall(Milliseconds delay, std::function<void()> callback) : QObject(QCoreApplication::instance())
    {
        // The callback is moved into the lambda, and the lambda belongs to the call held in
        // m_call. Deletion therefore has to wait for the event loop: deleting the object at once
        // would destroy the scheduled call while its own function is still running.
        m_call = Clock::shared().callAfter(delay, this, [this, callback = std::move(callback)] {
            callback();
            deleteLater();
        });
    }

private:
    std::unique_ptr<ScheduledCall> m_call;
};

} // namespace today_upcoming_detail

// Sorts in place, earliest due first. The sort is stable, so events with the same due date, and
// all undated ones, keep the order they came in.
void upcomingEventOrder(QList<StudyEvent> &events)
{
    // Both sides of the comparison go through this one key, which keeps the ordering consistent
    // when one event has a date and the other has none: the undated one goes last.
    const auto key = [](const StudyEvent &event) { return event.due.value_or(today_upcoming_detail::kDistantFuture); };
    std::stable_sort(events.begin(), events.end(),
                     [&key](const StudyEvent &a, const StudyEvent &b) { return key(a) < key(b); });
}

// MARK: rules

QList<StudyEvent> TodayView::upcomingEvents(const QList<StudyEvent> &openEvents) const
{
    return upcomingEvents(openEvents, Clock::shared().now(), Calendar::current(), m_searchQuery);
}

QList<StudyEvent> TodayView::upcomingEvents(const QList<StudyEvent> &openEvents, Date now, const Calendar &calendar,
                                            const QString &query)
{
    // Calendar days, not 7 × 24 hours: a week with a clock change still ends at midnight.
    const Date end = calendar.addingDays(7, calendar.startOfDay(now)).value_or(now);
    QList<StudyEvent> list;
    for (const StudyEvent &event : openEvents) {
        // There is no lower bound, so overdue events stay in the list however old they are;
        // undated ones are left out. The end is exclusive and today counts as the first day: at
        // 15:00 on 10 June the end is 17 June 00:00, so 16 June 23:59 is in and 17 June 00:00 is
        // out.
        if (event.due && *event.due < end)
            list.append(event);
    }
    upcomingEventOrder(list);
    const QString key = searchKey(query);
    if (!key.isEmpty()) {
        // An event stays if either its task or its project title contains the key. Only the
        // event's texts are lowered here, so the key has to be in lower case already to match.
        list.removeIf([&key](const StudyEvent &event) {
            return !event.task.toLower().contains(key) && !event.projectTitle.toLower().contains(key);
        });
    }
    return list;
}

// An undated event is never overdue. With a time, the event is overdue from the first moment after
// it; without one, it has until the end of its day. At 15:00, an event due today at 14:00 is
// overdue, while one due today with no time is not until midnight.
bool TodayView::isOverdue(const StudyEvent &event, Date now, const Calendar &calendar)
{
    if (!event.due)
        return false;
    return event.hasTime ? *event.due < now : *event.due < calendar.startOfDay(now);
}

// Builds the text in up to three parts: the day, the time if the event has one, and a note on
// being overdue or on the hours left. One `now` serves all parts, so they cannot disagree with
// each other. An undated event gives an empty string.
QString TodayView::dueText(const StudyEvent &event, Date now, const Calendar &calendar)
{
    if (!event.due)
        return {};
    const Date due = *event.due;
    QString text = calendar.isDate(due, now) ? bilingualText(u"今天"_s, LocalizedText(u"Today"_s))
                                             : skeletonDateText(due, u"EEEMMMd"_s, now, calendar);
    if (event.hasTime)
        text += u' ' + skeletonDateText(due, u"jmm"_s, calendar);
    if (isOverdue(event, now, calendar)) {
        // The English text brings its own leading space; the full-width Chinese bracket follows
        // the date directly.
        text += bilingualText(u"（已过期）"_s, LocalizedText(u" (overdue)"_s));
    } else if (event.hasTime) {
        // Whole hours, rounded down, and not limited to today: 90 minutes gives "(1h left)", 59
        // minutes gives 0 and so no note, and three days gives "(72h left)". An event due exactly
        // now is not overdue and gets no note either.
        const qint64 hours = qint64(std::trunc(due.timeIntervalSince(now) / 3600.0));
        if (hours >= 1) {
            const QString count = QString::number(hours);
            text += bilingualText(u"（余 "_s + count + u" 小时）"_s, LocalizedText(u" (%@h left)"_s, {count}));
        }
    }
    return text;
}

bool TodayView::isOverdue(const StudyEvent &event) const
{
    return isOverdue(event, Clock::shared().now(), Calendar::current());
}

QString TodayView::dueText(const StudyEvent &event) const
{
    return dueText(event, Clock::shared().now(), Calendar::current());
}

// MARK: actions

void TodayView::toggleDone(const StudyEvent &event)
{
    // The state is read from the events at the moment of the call, not from the row, so the click
    // flips whatever holds now.
    const bool done = m_events->done().contains(event.id);
    withAnimation(pressSpring(), [this, &event, done] { m_events->setDone(event.id, !done); });
}

void TodayView::openSummary(const QUuid &recording, const StudyEvent &event)
{
    openRecording(recording);
    // The text alone is kept: a page opened in between still gets it.
    const QString words = graphemePrefix(event.task, kSummarySearchLength);
    std::function<void(const QString &)> setPageQuery = m_sources.setPageQuery;
    // Without this callback the recording still opens; only the search text is not passed on.
    if (!setPageQuery)
        return;
    // The lambda holds copies of the callback and the words, with no pointer to the page or
    // reference to the event, so it can run after both are gone.
    new today_upcoming_detail::DetachedCall(kSummarySearchDelay,
                                            [setPageQuery, words] { setPageQuery(words); });
}

void TodayView::openEventsPage() const
{
    if (m_sources.showEvents)
        m_sources.showEvents();
}

QWidget *TodayView::makeUpcomingColumn(const QList<StudyEvent> &openEvents)
{
    return new UpcomingColumn(*this, openEvents);
}

// MARK: column

UpcomingColumn::UpcomingColumn(TodayView &page, const QList<StudyEvent> &openEvents, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"TodayUpcomingColumn"_s);
    // With the width fixed, long tasks and titles wrap and make their row taller instead of
    // widening the column.
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    TodayView *view = &page;

    auto *headerBox = new QWidget;
    headerBox->setFixedHeight(30);
    auto *header = new QHBoxLayout(headerBox);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(makePlainTextLabel(bilingualText(u"未来 7 天"_s, LocalizedText(u"Next 7 Days"_s)), 20,
                                         FontWeight::bold, primaryTextColor()));
    header->addStretch(1);
    m_eventsLink = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_eventsLink->setObjectName(u"TodayEventsLink"_s);
    const QString linkTitle = appLocalized(CatalogueKey(u"Events"_s));
    // The words are drawn by the face, not held as the button's text: a screen reader reads them from here.
    m_eventsLink->setAccessibleName(linkTitle);
    auto *linkFace = new today_upcoming_detail::TextAndSymbol(linkTitle,
                                                              u"chevron.forward"_s, 12.5, 8, 3,
                                                              secondaryTextColor());
    m_eventsLink->setContent(linkFace);
    // The face works out its hint from font metrics alone, so the size is known before any layout
    // has run.
    m_eventsLink->setFixedSize(linkFace->sizeHint());
    connect(m_eventsLink, &QAbstractButton::clicked, view, [view] { view->openEventsPage(); });
    header->addWidget(m_eventsLink);
    header->addSpacing(30);
    column->addWidget(headerBox);

    // The filtered list is local to this constructor. Anything that a row's click needs later must
    // be copied out of it.
    const QList<StudyEvent> list = page.upcomingEvents(openEvents);
    if (list.isEmpty()) {
        auto *empty = new QWidget;
        empty->setMinimumHeight(300);
        auto *stack = new QVBoxLayout(empty);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        stack->addStretch(1);
        stack->addWidget(new TintedSymbol(u"checkmark.circle"_s, secondaryTextColor().withOpacity(0.55), 32), 0,
                         Qt::AlignHCenter);
        // The same test that decides whether upcomingEvents filters. With a search active, the
        // text speaks of no match even if the week was empty before filtering.
        const bool searching = !TodayView::searchKey(page.searchQuery()).isEmpty();
        m_empty = makePlainTextLabel(searching ? bilingualText(u"未来 7 天里没有找到"_s,
                                                               LocalizedText(u"Nothing in the next 7 days matches"_s))
                                               : bilingualText(u"7 天内没有要交的"_s,
                                                               LocalizedText(u"Nothing due in the next 7 days"_s)),
                                     14.5, FontWeight::medium, secondaryTextColor());
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setWordWrap(true);
        stack->addWidget(m_empty);
        stack->addStretch(1);
        column->addWidget(empty);
        return;
    }
    // The list is already sorted, so the rows shown are the earliest due, overdue ones first.
    for (qsizetype i = 0; i < std::min(kShownRows, list.size()); ++i)
        column->addWidget(new UpcomingRow(page, list.at(i)));
    if (list.size() > kShownRows) {
        // Counts only the events left out: three more than kShownRows gives "More (3)". With
        // kShownRows or fewer there is no button and m_more is left unset.
        const QString count = QString::number(list.size() - kShownRows);
        m_moreText = bilingualText(u"更多（"_s + count + u"）"_s, LocalizedText(u"More (%@)"_s, {count}));
        m_more = new StyledButton(std::make_unique<PlainBounceStyle>());
        m_more->setObjectName(u"TodayUpcomingMore"_s);
        // The words are drawn by the face, not held as the button's text: a screen reader reads them from here.
        m_more->setAccessibleName(m_moreText);
        // The whole capsule is the click area.
        auto *capsule = new PanelCapsule;
        auto *inCapsule = new QHBoxLayout(capsule);
        inCapsule->setContentsMargins(0, 0, 0, 0);
        inCapsule->addWidget(
            new today_upcoming_detail::TextAndSymbol(m_moreText, u"arrow.forward"_s, 13, 12, 4, themeBrandColor()));
        m_more->setContent(capsule);
        m_more->setFixedHeight(36);
        m_more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_more, &QAbstractButton::clicked, view, [view] { view->openEventsPage(); });
        column->addWidget(m_more);
    }
}

QList<UpcomingRow *> UpcomingColumn::rows() const
{
    // Read from the child widgets instead of a separate list. The rows come in the order they were
    // added, earliest due first; the result is empty when the empty text is shown.
    return findChildren<UpcomingRow *>();
}

// MARK: row

UpcomingRow::UpcomingRow(TodayView &page, const StudyEvent &event, QWidget *parent)
    : QWidget(parent), m_event(event), m_overdue(page.isOverdue(event))
{
    setObjectName(u"TodayUpcomingRow"_s);
    // The row can be squeezed but does not grow past its size hint, so spare height in the column
    // does not stretch the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    TodayView *view = &page;

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_doneBox = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_doneBox->setObjectName(u"TodayUpcomingDone"_s);
    m_doneBox->setContent(new TintedSymbol(u"square"_s, secondaryTextColor(), 17));
    m_doneBox->setFixedSize(20, 20);
    m_doneBox->setToolTip(bilingualText(u"标记为完成"_s, LocalizedText(u"Mark as done"_s)));
    // Queued: the change makes the column, and this row, again.
    connect(m_doneBox, &QAbstractButton::clicked, view, [view, event] { view->toggleDone(event); },
            Qt::QueuedConnection);
    top->addWidget(m_doneBox);

    // m_overdue was worked out once, when the row was made, so the colour and the due text do not
    // move on with the clock while this row stands.
    const AdaptiveColor dueColor = m_overdue ? dangerColor().withOpacity(0.8) : secondaryTextColor();
    auto *due = new QHBoxLayout;
    due->setSpacing(5);
    due->addWidget(new TintedSymbol(u"alarm"_s, dueColor, 12));
    TextLabel *dueText = makePlainTextLabel(page.dueText(event), 12.5, FontWeight::medium, dueColor);
    dueText->setTabularDigits(true);
    m_due = dueText;
    due->addWidget(m_due);
    top->addLayout(due);
    top->addStretch(1);
    top->addSpacing(4);
    // Only an event that belongs to a recording gets the open button; otherwise m_openButton is
    // left unset.
    if (event.projectID) {
        const QUuid recording = *event.projectID;
        m_openButton = new StyledButton(std::make_unique<PlainBounceStyle>());
        m_openButton->setObjectName(u"TodayUpcomingOpen"_s);
        m_openButton->setContent(new today_upcoming_detail::OpenFace);
        m_openButton->setFixedSize(26, 26);
        m_openButton->setToolTip(bilingualText(u"打开录音总结"_s, LocalizedText(u"Open the recording summary"_s)));
        // Queued because opening the recording takes away the page that holds this button, which
        // must not happen inside the button's own click handling. The lambda copies the event,
        // since the row may be gone when the call runs.
        connect(m_openButton, &QAbstractButton::clicked, view,
                [view, recording, event] { view->openSummary(recording, event); }, Qt::QueuedConnection);
        top->addWidget(m_openButton);
        top->addSpacing(7);
    }
    layout->addLayout(top);

    TextLabel *task = makePlainTextLabel(event.task, 14.5, FontWeight::semibold, primaryTextColor());
    task->setWordWrap(true);
    task->setExtraLineSpacing(2);
    layout->addWidget(task);
    // An event without a project title gets no source line, and m_source is left unset.
    if (!event.projectTitle.isEmpty()) {
        m_source = makePlainTextLabel(bilingualText(u"来源：《"_s + event.projectTitle + u"》"_s,
                                                    LocalizedText(u"From: %@"_s, {event.projectTitle})),
                                      12, FontWeight::regular, secondaryTextColor());
        m_source->setWordWrap(true);
        layout->addWidget(m_source);
    }
}

void UpcomingRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(painter, QRectF(rect()), today_upcoming_detail::kRowRadius);
}

} // namespace pelko
