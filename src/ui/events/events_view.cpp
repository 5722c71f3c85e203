/*
 * Builds the events page: a header with the new-event menu, a month calendar with the timetable
 * card, and the list of events below. Store signals queue scheduleRefresh(), refresh() recomputes
 * m_lists from the library and the EventsState, and rebuildList() replaces the rows. Cards keep
 * copies of their events and pass clicks to the page, which changes the stores; the signals of
 * those stores lead back to refresh(). Opened units, the chosen day and the "show all" keys belong
 * to the page because rows don't survive a rebuild. Rows beyond the first few are placeholders
 * that buildNearRows() fills.
 */
#include "ui/events/events_view.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "events/events_state.h"
#include "events/google_calendar_store.h"
#include "import/incoming_files.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/color_theme.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "onboarding/first_visit_tips.h"
#include "platform/reduce_motion.h"
#include "timetable/timetable_store.h"
#include "ui/events/calendar_sync_button.h"
#include "ui/events/events_card_background.h"
#include "ui/events/month_calendar.h"
#include "ui/events/new_event_sheet.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/status_badge.h"
#include "ui/today/app_clock.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/kit/visibility_fade.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/timetable/timetable_courses_card.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_import_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizePolicy>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace events_view_detail {

// The page's margin at either side, and the widest its content grows.
constexpr int kPageMargin = 30;
// The 1400 points include the margins, which lie outside the content: 1400 - 2 * 30 = 1340 for the
// content itself.
constexpr int kContentWidest = 1400 - 2 * kPageMargin;

const AdaptiveColor &tertiaryColor()
{
    // The last number is the alpha out of 255: about 26% black and 25% white.
    static const AdaptiveColor color(QColor(0, 0, 0, 66), QColor(255, 255, 255, 64));
    return color;
}

// A symbol and a text side by side, the text as plain text on one line unless `lines` allows more.
QWidget *symbolLabel(const QString &symbol, const QString &text, qreal size, const AdaptiveColor &color,
                     QLabel **textOut, QWidget *parent, bool wrap = false, qreal lineSpacing = 0)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // Aligned to the top so the symbol stays beside the first line when the text takes several.
    layout->addWidget(new TintedSymbol(symbol, color, size, row), 0, Qt::AlignTop);
    TextLabel *label = makePlainTextLabel(text, size, FontWeight::regular, color, row);
    label->setWordWrap(wrap);
    label->setExtraLineSpacing(lineSpacing);
    layout->addWidget(label, 1);
    // `textOut` may be null. The label it receives belongs to the row, so the pointer is good for
    // as long as the row lives.
    if (textOut)
        *textOut = label;
    return row;
}

// The due date as the card and the unit header show it.
QString dueText(const StudyEvent &event)
{
    // Without a due date the text is empty. The time is added only when the event has one, so a
    // whole-day date isn't shown with a clock time.
    if (!event.due)
        return {};
    return skeletonDateText(*event.due, event.hasTime ? u"EEEMMMdjmm"_s : u"EEEMMMd"_s, Clock::shared().now(),
                            Calendar::current());
}

// At most `lines` lines of `text` as the label's font lays them out, the last one ending in an ellipsis when more
// follows. A line break of the text starts a new line: an exam's notes put its kind on a line of its own.
QString cutToLines(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    QStringList out;
    const QStringList paragraphs = text.split(u'\n');
    // Every paragraph starts a new line, and both loops stop once `lines` lines have been
    // collected.
    for (qsizetype p = 0; p < paragraphs.size() && out.size() < lines; ++p) {
        QString rest = paragraphs.at(p);
        const bool moreParagraphs = p + 1 < paragraphs.size();
        while (out.size() < lines) {
            const bool lastLine = out.size() == lines - 1;
            if (metrics.horizontalAdvance(rest) <= width) {
                // The last allowed line fits but more paragraphs follow, so it gets an ellipsis to
                // say so: "Exam", "Room 5", "Bring ID" cut to two lines gives "Exam" and "Room
                // 5…". elidedText() shortens the line again if the added character no longer fits.
                out.append(lastLine && moreParagraphs ? metrics.elidedText(rest + u'\u2026', Qt::ElideRight, width)
                                                      : rest);
                break;
            }
            if (lastLine) {
                out.append(metrics.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            // Shrinks to three quarters until the piece fits, then grows by single characters to
            // the longest that does. With 100 characters and room for 60 the cut goes 100, 75, 56
            // and then up to 60. It stays at 1 or more, so each turn takes something off `rest`.
            int cut = int(rest.size());
            while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > width)
                cut = cut * 3 / 4;
            while (cut < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= width)
                ++cut;
            // Breaks at the last space if there is one. A space at position 0 doesn't count, as it
            // would give an empty line, and text without spaces, such as Chinese, is cut between
            // characters.
            const qsizetype space = rest.left(cut).lastIndexOf(u' ');
            if (space > 0)
                cut = int(space);
            out.append(rest.left(cut));
            // Trimming drops the space the line was broken at, so the next line doesn't begin with
            // it.
            rest = rest.mid(cut).trimmed();
        }
    }
    return out.join(u'\n');
}

class PanelCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { paintPanelCard(this, radius); }

public:
    // Read at each paint, so it can be set after construction, as the calendar card does with 20.
    // Changing it on a card already drawn needs an update().
    qreal radius = 14;
};

// The corner radius is half the height, so a square widget becomes a circle, as in the 64-point
// badge of the empty state.
class Capsule : public QWidget
{
public:
    Capsule(AdaptiveColor fill, QWidget *parent) : QWidget(parent), m_fill(std::move(fill)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill.color());
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    AdaptiveColor m_fill;
};

// The height is fixed and the width follows the content plus the padding. Callers fill the pill
// through `*layoutOut`, which is written without a check and must not be null. A pill made with a
// null parent has to be handed to a button or a layout.
Capsule *capsule(const AdaptiveColor &fill, int height, int padding, QWidget *parent, QHBoxLayout **layoutOut)
{
    auto *pill = new Capsule(fill, parent);
    pill->setFixedHeight(height);
    auto *layout = new QHBoxLayout(pill);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(6);
    *layoutOut = layout;
    return pill;
}

// A row of the list that is made only when the page first scrolls near it; until then it is empty space of the
// height a row usually has. Being painted is what tells it that it is in sight: `seen` asks the page to build the
// rows near the visible part.
class WaitingRow : public QWidget
{
public:
    // Until a row is built this stands in for its height, so the scroll range of a long list is an
    // estimate that changes as rows are made.
    static constexpr int kEstimatedHeight = 120;

    WaitingRow(std::function<QWidget *()> make, std::function<void()> seen)
        : m_make(std::move(make))
        , m_seen(std::move(seen))
    {
        setObjectName(u"WaitingRow"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(kEstimatedHeight);
    }
    // The maker doubles as the state: it is empty once the row has been built.
    bool isBuilt() const { return !m_make; }
    void build()
    {
        if (!m_make)
            return;
        // Taken out and cleared before it runs, so a nested build() returns at once and the row
        // can't be made twice. The explicit null is needed because a moved-from std::function has
        // no defined content.
        const std::function<QWidget *()> make = std::move(m_make);
        m_make = nullptr;
        // setFixedHeight() set both limits to 120. Both are released before the content goes in,
        // or the real row would be squeezed into the estimate.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        QWidget *content = make();
        layout()->addWidget(content);
        // A child added to a parent that is already visible stays hidden until it is shown.
        content->show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A paint event is no place to add children, so this just reports that the row is in
        // sight; the page builds it in a later turn of the event loop.
        if (m_make && m_seen)
            m_seen();
    }

private:
    std::function<QWidget *()> m_make;
    std::function<void()> m_seen;
};

StyledButton *plainButton(QWidget *content, QWidget *parent)
{
    // The title is empty, so callers whose content is a bare symbol set an accessible name
    // themselves.
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent);
    button->setContent(content);
    return button;
}

// An event's card as assistive technologies see it: a button named by the event's task, whose press opens it
// for editing as a click, Return or Space does. Its link and its done box stay inside it.
class EventCardAccessible final : public QAccessibleWidget
{
public:
    explicit EventCardAccessible(EventCard *card) : QAccessibleWidget(card, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Ignores other action names and a disabled card, then takes the same way as a click:
        // open().
        if (name == pressAction() && widget()->isEnabled())
            static_cast<EventCard *>(widget())->open();
    }
};

// Qt asks the installed factories for interfaces by class name, for objects of many kinds. Null
// passes on whatever isn't an event card, and the name check is what justifies the cast.
QAccessibleInterface *eventCardFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(EventCard::staticMetaObject.className()) && object->isWidgetType())
        return new EventCardAccessible(static_cast<EventCard *>(object));
    return nullptr;
}

} // namespace events_view_detail

QString eventGroupTitle(EventGroup group)
{
    switch (group) {
    case EventGroup::new_: return bilingualText(u"新事项"_s, u"New Events");
    case EventGroup::overdue: return bilingualText(u"已逾期"_s, u"Overdue");
    case EventGroup::today: return bilingualText(u"今天"_s, u"Today");
    case EventGroup::week: return bilingualText(u"接下来 7 天"_s, u"Next 7 Days");
    case EventGroup::later: return bilingualText(u"以后"_s, u"Later");
    }
    return {};
}

AdaptiveColor eventGroupTint(EventGroup group)
{
    switch (group) {
    case EventGroup::overdue: return systemRedColor();
    case EventGroup::today: return systemOrangeColor();
    // Later events take a softened form of the theme's brand colour, mixed with white by 0.25 and
    // 0.15 for its two variants. One theme has a fixed pair of colours instead.
    case EventGroup::later: {
        const ColorTheme &theme = ThemeStore::shared().current();
        if (theme.id == u"PelkoBlue"_s)
            return AdaptiveColor::fromValues(0x7AAEE6, 0x8DB6E6);
        return AdaptiveColor::fromValues(mixColor(theme.brandL, 0xFFFFFF, 0.25), mixColor(theme.brandD, 0xFFFFFF, 0.15));
    }
    // These two groups share the plain brand colour returned below.
    case EventGroup::new_:
    case EventGroup::week: break;
    }
    return themeBrandColor();
}

// ---- EventCard ----

EventCard::EventCard(EventsView &page, const StudyEvent &event, bool done, bool showsSource, QWidget *parent)
    : QFrame(parent)
    , m_page(page)
    , m_event(event)
    , m_done(done)
{
    namespace d = events_view_detail;
    // The initialiser of a function-local static runs once, so the factory is installed with the
    // first card and not again for each later one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(events_view_detail::eventCardFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(u"EventCard"_s);
    setCursor(Qt::PointingHandCursor);
    // The card opens for editing on a click, and so by the keyboard: a Tab stop of its own (before its link and
    // its box) that Return and Space open; the Menu key opens its menu.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(event.task);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 17, 18, 17);
    row->setSpacing(12);
    auto *content = new QVBoxLayout;
    content->setSpacing(8);
    row->addLayout(content, 1);

    auto *dueLine = new QHBoxLayout;
    dueLine->setSpacing(8);
    if (event.due) {
        // The grouping function of the list decides this too, so the red date agrees with the
        // section the event is put in.
        const bool overdue = eventGroup(event, Clock::shared().now()) == EventGroup::overdue;
        const AdaptiveColor color = overdue ? systemRedColor().withOpacity(0.8) : secondaryTextColor();
        dueLine->addWidget(d::symbolLabel(u"calendar"_s, d::dueText(event), 13.5, color, &m_date, this));
        m_date->setProperty("overdue", overdue);
    }
    if (event.remind)
        dueLine->addWidget(new TintedSymbol(u"bell"_s, secondaryTextColor(), 13.5, this));
    // The wording of a deadline stands in where no date is known. An event with both shows just
    // the date.
    if (!event.due && event.deadlineText)
        dueLine->addWidget(
            d::symbolLabel(u"clock"_s, *event.deadlineText, 13.5, secondaryTextColor(), &m_deadline, this));
    dueLine->addStretch(1);
    content->addLayout(dueLine);

    TextLabel *task = makePlainTextLabel(event.task, 17, FontWeight::medium,
                                         done ? secondaryTextColor() : primaryTextColor(), this);
    task->setWordWrap(true);
    task->setExtraLineSpacing(2);
    m_task = task;
    if (done) {
        // The label's font is copied, changed and set back, which keeps the size and weight given
        // above.
        QFont font = m_task->font();
        font.setStrikeOut(true);
        m_task->setFont(font);
    }
    content->addWidget(m_task);

    if (event.notes && !event.notes->isEmpty()) {
        content->addWidget(
            d::symbolLabel(u"text.alignleft"_s, *event.notes, 13.5, secondaryTextColor(), &m_notes, this, true, 2));
        // The label itself holds the shortened text. Keeping the whole notes here lets cutNotes()
        // start from them each time, so a card that grows wider gets its words back.
        m_notes->setProperty("fullText", *event.notes);
        // The line breaks come from cutToLines(), so the label must not wrap the text a second
        // time.
        m_notes->setWordWrap(false);
        // The lines are cut for the width the row gives the label, which it learns only when the card's layout
        // first runs (after the card's own resize): the label's resizes cut them again. Its size hint, the cut
        // text, must not hold the row to the width of an earlier cut.
        m_notes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_notes->installEventFilter(this);
        cutNotes();
    }
    if (event.location && !event.location->isEmpty())
        content->addWidget(d::symbolLabel(u"mappin.and.ellipse"_s, *event.location, 13.5, secondaryTextColor(),
                                          nullptr, this));
    // The link is left out inside a recording's unit, whose header already carries it.
    if (showsSource && event.projectID && !event.projectTitle.isEmpty()) {
        auto *link = d::plainButton(
            d::symbolLabel(u"waveform"_s, event.projectTitle, 13, themeBrandColor(), nullptr, nullptr), this);
        const QUuid recording = *event.projectID;
        connect(link, &StyledButton::clicked, this, [this, recording] { m_page.openRecording(recording, m_event); });
        m_source = link;
        content->addWidget(link, 0, Qt::AlignLeft);
    }

    auto *box = new TintedSymbol(done ? u"checkmark.square.fill"_s : u"square"_s,
                                 done ? themeBrandColor() : secondaryTextColor(), 24, nullptr);
    m_checkbox = d::plainButton(box, this);
    // A bare symbol gives the button no size of its own.
    m_checkbox->setFixedSize(box->size());
    // The name tells what a press will do, not the present state: a done event offers "Mark as not
    // done".
    m_checkbox->setAccessibleName(done ? bilingualText(u"标记为未完成"_s, u"Mark as not done")
                                       : bilingualText(u"标记为完成"_s, u"Mark as done"));
    m_checkbox->setProperty("symbol", done ? u"checkmark.square.fill"_s : u"square"_s);
    // Nothing on the card changes here. The store's signal leads to a refresh, which makes new
    // cards with the new state.
    connect(m_checkbox, &StyledButton::clicked, this, [this] { m_page.toggleDone(m_event); });
    row->addSpacing(8);
    row->addWidget(m_checkbox, 0, Qt::AlignVCenter);
}

void EventCard::paintEvent(QPaintEvent *)
{
    paintPanelCard(this, 14);
}

void EventCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The label may still have its old width at this point; the event filter cuts again when the
    // label itself is resized.
    cutNotes();
}

bool EventCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_notes && event->type() == QEvent::Resize)
        cutNotes();
    // The resize is only observed and goes on to the label as usual.
    return QFrame::eventFilter(watched, event);
}

void EventCard::cutNotes()
{
    if (!m_notes)
        return;
    // Notes stop at two lines at the width they are given.
    const QString cut = events_view_detail::cutToLines(m_notes->property("fullText").toString(), m_notes->font(),
                                                       std::max(120, m_notes->width()), 2);
    // Setting the text asks for a new layout, which may resize the label and lead back here.
    // Leaving an unchanged text alone ends that circle. The lower bound of 120 points above keeps
    // a label without its real width yet from being cut to a few letters.
    if (cut != m_notes->text())
        m_notes->setText(cut);
}

void EventCard::open()
{
    m_page.editEvent(m_event);
}

void EventCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Opens on release and only inside the card, so a press can be called off by dragging away
    // from it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

void EventCard::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The Enter key of the number pad carries the keypad modifier, which is masked out here. With
    // Ctrl, Shift or another modifier held the key goes on to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

void EventCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = m_page.rowMenu(m_event, this);
    // The menu is a child of the card and deletes itself on closing. popup() returns at once, so
    // this handler doesn't wait for the choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- RecordingUnitCard ----

RecordingUnitCard::RecordingUnitCard(EventsView &page, const EventUnit &unit, EventGroup section, bool singleLine,
                                     QWidget *parent)
    : QWidget(parent)
{
    namespace d = events_view_detail;
    // Needs a unit with at least one event and a recording, since both are read without a check.
    // makeUnitCell() and makeSection() pass on units with a projectID only.
    const StudyEvent &first = unit.events.first();
    const QUuid recording = *unit.projectID;
    // The key joins the section and the recording, so the same recording can be open in one
    // section and closed in another.
    const QString key = unitKey(section, recording);
    m_expanded = page.expandedGroups().contains(key);
    // The counts come from the visible list and the set of done events, not from `unit.events`, so
    // the total on the badge can be larger than the number of cards in the unit.
    const auto [doneCount, total] = recordingUnitCounts(page.lists().visible, page.events().done(), recording,
                                                        section, page.lists().newRecordingIDs, Clock::shared().now());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *card = new d::PanelCard(this);
    card->setCursor(Qt::PointingHandCursor);
    m_header = card;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 17, 18, 17);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    row->addLayout(texts, 1);
    // The first event speaks for the whole unit: its date is the one shown, and it alone decides
    // whether the date is red.
    const bool overdue = first.due && eventGroup(first, Clock::shared().now()) == EventGroup::overdue;
    texts->addWidget(d::symbolLabel(u"calendar"_s,
                                    first.due ? d::dueText(first) : bilingualText(u"未定日期"_s, u"No Date"), 13.5,
                                    overdue ? systemRedColor().withOpacity(0.8) : secondaryTextColor(), nullptr,
                                    card));
    const QString title = page.unitTitle(recording, first.projectTitle);
    QLabel *titleLabel = makePlainTextLabel(title, 17, FontWeight::medium, primaryTextColor(), card);
    titleLabel->setWordWrap(!singleLine);
    texts->addWidget(titleLabel);
    const QString recordingTitle =
        first.projectTitle.isEmpty() ? bilingualText(u"录音"_s, u"Recording") : first.projectTitle;
    auto *link = d::plainButton(
        d::symbolLabel(u"waveform"_s, recordingTitle, 13, themeBrandColor(), nullptr, nullptr), card);
    link->setAccessibleName(
        bilingualText(u"打开录音 "_s + first.projectTitle, LocalizedText(u"Open recording %@"_s, {first.projectTitle})));
    // `first` refers into `unit`, which may be gone by the time of a click. Capturing it by value
    // copies the event itself, not the reference.
    connect(link, &StyledButton::clicked, this, [&page, recording, first] { page.openRecording(recording, first); });
    texts->addWidget(link, 0, Qt::AlignLeft);
    row->addSpacing(8);

    const AdaptiveColor badgeColor = doneCount > 0 ? themeBrandColor() : secondaryTextColor();
    QHBoxLayout *badgeLayout = nullptr;
    auto *badge = d::capsule(badgeColor.withOpacity(0.12), 26, 10, card, &badgeLayout);
    TextLabel *badgeText = makePlainTextLabel(QString::number(doneCount) + u'/' + QString::number(total), 13,
                                              FontWeight::semibold, badgeColor, badge);
    badgeText->setTabularDigits(true);
    m_badge = badgeText;
    badgeLayout->addWidget(m_badge);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addWidget(new TintedSymbol(m_expanded ? u"chevron.down"_s : u"chevron.right"_s, d::tertiaryColor(), 13,
                                    card),
                   0, Qt::AlignVCenter);

    card->setAccessibleName(bilingualText(
        title + u"，"_s + QString::number(unit.events.size()) + u" 个待办，已完成 "_s + QString::number(doneCount)
            + u'/' + QString::number(total),
        LocalizedText(u"%@, %@ to-dos, %@ of %@ done"_s,
                      {first.projectTitle, QString::number(unit.events.size()), QString::number(doneCount),
                       QString::number(total)})));
    card->setAccessibleDescription(m_expanded ? bilingualText(u"收起"_s, u"Collapse")
                                              : bilingualText(u"展开"_s, u"Expand"));
    // The header has no click handler of its own. The page filters its events and finds out from
    // the properties below which unit to toggle and which recording to open.
    card->installEventFilter(&page);
    card->setProperty("unitKey", key);
    card->setProperty("unitRecording", recording);
    card->setProperty("unitTask", first.task);
    column->addWidget(card);

    if (m_expanded) {
        auto *body = new QWidget(this);
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(14, 0, 0, 0);
        bodyLayout->setSpacing(10);
        // Opening a unit makes all its cards at once. They are made as not done and without a
        // source link.
        for (const StudyEvent &event : unit.events) {
            auto *eventCard = new EventCard(page, event, false, false, body);
            m_cards.append(eventCard);
            bodyLayout->addWidget(eventCard);
        }
        column->addWidget(body);
    }
}

// ---- EventsView ----

EventsView::EventsView(Sources sources, const QString &searchText, OpenHandler onOpen, QWidget *parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_events(sources.events ? sources.events : &EventsState::shared())
    , m_timetable(sources.timetable ? sources.timetable : &TimetableStore::shared())
    , m_searchText(searchText)
    , m_onOpen(std::move(onOpen))
    , m_importer(new TimetableImportState(this))
{
    setObjectName(u"EventsView"_s);
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    // The first-time build of the header and the calendar reads m_today and m_month, so both are
    // set before it.
    m_today = calendar.startOfDay(now);
    // Going back by the day of the month less one gives the first: on the 17th, 1 - 17 = -16 days.
    m_month = calendar.startOfDay(calendar.addingDays(1 - calendar.dayOfMonth(now), now).value_or(now));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is the sign that more follows below the fold (the Completed section under an empty list).
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);

    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(events_view_detail::kPageMargin, 24, events_view_detail::kPageMargin, 32);
    auto *content = new QWidget(page);
    content->setMaximumWidth(events_view_detail::kContentWidest);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    centre->addWidget(content);
    buildHeader(column);
    buildCalendarRow(column);
    m_list = new QWidget(content);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(24);
    column->addWidget(m_list);
    column->addStretch(1);
    m_scroll->setWidget(page);
    // Scrolling brings placeholder rows closer, so each move of the bar checks which ones to
    // build.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EventsView::buildNearRows);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_presenter = new TimetableImportPresenter(*m_importer, true, this);

    if (m_events) {
        // One loop can connect these because the signals share a type. They may fire several at a
        // time; scheduleRefresh() merges them.
        for (auto signal : {&EventsState::doneChanged, &EventsState::manualChanged, &EventsState::hiddenChanged,
                            &EventsState::scanningChanged, &EventsState::userIDChanged})
            connect(m_events, signal, this, &EventsView::scheduleRefresh);
    }
    // On this page only the new-event menu is rebuilt for a timetable change, as its last entry
    // depends on whether a timetable exists. The courses card was given the store itself.
    if (m_timetable)
        connect(m_timetable, &TimetableStore::timetableChanged, this, &EventsView::rebuildNewEventMenu);
    if (sources.library) {
        connect(sources.library, &LibraryStore::contentsChanged, this, &EventsView::scheduleRefresh);
        connect(sources.library, &LibraryStore::recordEdited, this, &EventsView::scheduleRefresh);
    }
    connect(&IncomingFiles::shared(), &IncomingFiles::calendarFilesChanged, this, &EventsView::takeCalendarFiles);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, &EventsView::scheduleRefresh);
    // The application clock wakes on every minute, a clock set and a wake from sleep: the page's "today" turns
    // with the day.
    connect(&AppClock::shared(), &AppClock::nowChanged, this, &EventsView::followToday);
    AppClock::shared().start();
    // A timer of the page's own, set for midnight, besides the application clock. Both end in
    // followToday(), which does nothing unless the day has changed.
    scheduleDayTurn();
    refresh();
    // Files that arrived before this page existed have already sent their signal, so they are
    // asked for once here.
    takeCalendarFiles();
}

void EventsView::scheduleDayTurn()
{
    // The next midnight by the wall clock, a moment after it so that the new day has begun.
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    const Date next = calendar.addingDays(1, calendar.startOfDay(now)).value_or(now.addingTimeInterval(86400));
    // Rounded up to whole milliseconds plus half a second: at 23:59:30.2 there are 29,800 ms left,
    // which gives a delay of 30,300. The minimum of one second keeps the timer from firing in a
    // tight loop when midnight is very close.
    const auto delay = Milliseconds(std::max<qint64>(1000, qint64(std::ceil(next.timeIntervalSince(now) * 1000)) + 500));
    m_dayTurn = Clock::shared().callAfter(delay, this, [this] {
        followToday();
        // Each run sets up the next, since the call is made for one midnight only.
        scheduleDayTurn();
    });
}

void EventsView::followToday()
{
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    const Date today = calendar.startOfDay(now);
    // Called far more often than the day turns, so the usual case leaves here without a rebuild.
    if (today == m_today)
        return;
    // Kept because m_today is overwritten next and the month test below needs the old day. On the
    // turn from 31 January to 1 February a calendar showing January moves on, while one turned to
    // May stays.
    const Date oldToday = m_today;
    m_today = today;
    m_dateLabel->setText(skeletonDateText(today, u"MMMMEEEEd"_s, calendar));
    // The month of the old today gives way to the new one; a month the user turned to stays.
    if (calendar.year(m_month) == calendar.year(oldToday) && calendar.month(m_month) == calendar.month(oldToday))
        m_calendar->setMonth(calendar.startOfDay(calendar.addingDays(1 - calendar.dayOfMonth(now), now).value_or(now)));
    m_calendar->update();
    // A day chosen by the user outlasts midnight, and the courses card keeps showing it.
    if (!m_selectedDay)
        m_courses->setDate(today);
    // What is overdue, due today or due this week is measured from the present time, so the lists
    // are recomputed even though no event changed.
    refresh();
}

EventsView::~EventsView() = default;

bool EventsView::isAdding() const
{
    // The sheet deletes itself on closing and the guarded pointer then turns null, so no separate
    // flag is needed.
    return !m_addSheet.isNull();
}

NewEventSheet *EventsView::openSheet() const
{
    // The sheet for a new event comes first, then the one for an edit; null when neither is open.
    return m_addSheet ? m_addSheet.data() : m_editSheet.data();
}

void EventsView::buildHeader(QVBoxLayout *column)
{
    namespace d = events_view_detail;
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *titleBlock = new QWidget(header);
    auto *titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(3);
    QLabel *title = makePlainTextLabel(appLocalized(u"Events"_s), 28, FontWeight::bold, primaryTextColor(), titleBlock);
    title->setObjectName(u"EventsTitle"_s);
    titleColumn->addWidget(title);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    m_dateLabel = makePlainTextLabel(skeletonDateText(m_today, u"MMMMEEEEd"_s, Calendar::current()), 13,
                                     FontWeight::regular, secondaryTextColor(), titleBlock);
    m_dateLabel->setObjectName(u"EventsDate"_s);
    dateRow->addWidget(m_dateLabel);
    QHBoxLayout *todayLayout = nullptr;
    auto *today = d::capsule(themeBrandColor().withOpacity(0.12), 20, 8, titleBlock, &todayLayout);
    todayLayout->addWidget(
        makePlainTextLabel(bilingualText(u"今天"_s, u"Today"), 11.5, FontWeight::semibold, themeBrandColor(), today));
    dateRow->addWidget(today);
    dateRow->addStretch(1);
    titleColumn->addLayout(dateRow);
    row->addWidget(titleBlock);
    auto *autoTip = new FirstVisitTipModifier(
        titleBlock, FirstVisitTipID::eventsAuto,
        bilingualText(u"总结里的日期会自动存到这里。"_s, u"Dates from your summaries are saved here automatically."),
        true, Qt::AlignLeading);
    autoTip->setActive(true);
    row->addStretch(1);

    row->addWidget(new CalendarSyncButton(GoogleCalendarStore::shared(), m_events, nullptr, header));

    auto *label = new QWidget;
    QHBoxLayout *labelLayout = nullptr;
    auto *pill = d::capsule(themeBrandColor(), 34, 16, label, &labelLayout);
    labelLayout->addWidget(new TintedSymbol(u"plus"_s, themeOnBrandColor(), 12.5, pill));
    labelLayout->addWidget(makePlainTextLabel(bilingualText(u"新建事件"_s, u"New Event"), 13, FontWeight::semibold,
                                              themeOnBrandColor(), pill));
    labelLayout->addWidget(new TintedSymbol(u"chevron.down"_s, themeOnBrandColor(), 9.5, pill));
    auto *wrap = new QHBoxLayout(label);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(pill);
    auto *menuButton = d::plainButton(label, header);
    menuButton->setObjectName(u"NewEventMenuButton"_s);
    m_newMenu = new QMenu(menuButton);
    rebuildNewEventMenu();
    connect(menuButton, &StyledButton::clicked, this, [this, menuButton] {
        // The right edges of menu and button are lined up, 4 points below the button: a button of
        // 120 points and a menu of 200 give x = -80. The width is asked for at the click because
        // the entries may have been rebuilt since.
        m_newMenu->popup(menuButton->mapToGlobal(QPoint(menuButton->width() - m_newMenu->sizeHint().width(),
                                                        menuButton->height() + 4)));
    });
    auto *tip = new FirstVisitTipModifier(
        menuButton, FirstVisitTipID::events,
        bilingualText(u"点这里新建事件、导入课表；录音里提到的截止日期也会自动加进来。"_s,
                      u"Tap here to add an event or import your timetable. Deadlines mentioned in your recordings "
                      u"are added automatically."),
        true, Qt::AlignTrailing);
    tip->setActive(true);
    row->addWidget(menuButton, 0, Qt::AlignVCenter);
    column->addWidget(header);
}

void EventsView::rebuildNewEventMenu()
{
    // clear() also deletes the actions the menu owns, and their connections with them, so a
    // rebuild leaves nothing of the previous entries.
    m_newMenu->clear();
    m_newMenu->addAction(symbolIcon(u"plus"_s), bilingualText(u"新建事件"_s, u"New Event"), this,
                         &EventsView::startAdding);
    m_newMenu->addSeparator();
    m_newMenu->addAction(symbolIcon(u"square.and.arrow.up"_s),
                         bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"), this,
                         [this] { m_importer->setShowImport(true); });
    if (m_timetable && m_timetable->timetable()) {
        m_newMenu->addAction(symbolIcon(u"pencil"_s), bilingualText(u"编辑课表"_s, u"Edit Timetable"), this, [this] {
            // Any earlier focus is dropped before the draft is set.
            m_importer->setFocus(std::nullopt);
            // The timetable is read at the click, not when the menu was built, so the draft starts
            // from the current one.
            if (m_timetable)
                m_importer->setDraft(m_timetable->timetable());
        });
    } else {
        m_newMenu->addAction(symbolIcon(u"square.and.pencil"_s),
                             bilingualText(u"手动添加课程"_s, u"Add Classes Manually"), this,
                             [this] { m_importer->addClassesManually(); });
    }
}

void EventsView::buildCalendarRow(QVBoxLayout *column)
{
    namespace d = events_view_detail;
    // A plain QBoxLayout, because measure() switches its direction between side by side and
    // stacked.
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(24);
    m_calendarRow = row;
    auto *card = new d::PanelCard(this);
    card->radius = 20;
    m_calendarCard = card;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(10);
    m_calendar = new MonthCalendar(m_month, m_selectedDay, card);
    cardColumn->addWidget(m_calendar);
    // The lists don't depend on the month in view, so turning the calendar just records it and
    // needs no refresh.
    connect(m_calendar, &MonthCalendar::monthChanged, this, [this](Date month) { m_month = month; });
    connect(m_calendar, &MonthCalendar::selectedChanged, this, [this] { chooseDay(m_calendar->selected()); });

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    struct Tile {
        QString symbol;
        AdaptiveColor color;
        QString label;
    };
    // The order matters: m_statCounts is filled in it, and refresh() writes the overdue, week and
    // list numbers by index.
    const Tile specs[] = {
        {u"exclamationmark.circle.fill"_s, systemRedColor(), bilingualText(u"已逾期"_s, u"Overdue")},
        {u"clock.fill"_s, systemOrangeColor(), bilingualText(u"7 天内"_s, u"This Week")},
        {u"checklist"_s, themeBrandColor(), bilingualText(u"清单"_s, u"List")},
    };
    for (const Tile &spec : specs) {
        auto *tile = new d::PanelCard(card);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(10, 7, 10, 7);
        tileColumn->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(new TintedSymbol(spec.symbol, spec.color, 17, tile));
        TextLabel *count = makePlainTextLabel(u"0"_s, 20, FontWeight::bold, primaryTextColor(), tile);
        count->setTabularDigits(true);
        m_statCounts.append(count);
        top->addWidget(count);
        top->addStretch(1);
        tileColumn->addLayout(top);
        tileColumn->addWidget(makePlainTextLabel(spec.label, 11, FontWeight::medium, secondaryTextColor(), tile));
        // The tiles show numbers only; mouse events pass through them to what lies beneath.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        tiles->addWidget(tile, 1);
    }
    cardColumn->addLayout(tiles);
    // The page watches the card's layout and size so that the courses card beside it can follow
    // its height.
    card->installEventFilter(this);
    row->addWidget(card, 0, Qt::AlignTop);

    m_courses = new TimetableCoursesCard(*m_importer, Clock::shared().now(), TimetableCardSources{m_timetable, nullptr}, this);
    row->addWidget(m_courses, 1, Qt::AlignTop);
    column->addLayout(row);
    // Called last, since it uses the row, the card, the calendar and the courses card made above
    // without checking them.
    measure();
}

void EventsView::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    refresh();
}

void EventsView::setSelectedDay(const std::optional<Date> &day)
{
    // Also ends the round trip with the calendar: setSelected() may report the day back through
    // chooseDay(), and by then m_selectedDay already holds it.
    if (day == m_selectedDay)
        return;
    m_selectedDay = day;
    if (m_calendar->selected() != day)
        m_calendar->setSelected(day);
    // Without a chosen day the courses card goes back to today.
    m_courses->setDate(day.value_or(Clock::shared().now()));
    refresh();
}

void EventsView::chooseDay(const std::optional<Date> &day)
{
    // The calendar tells of the day it is given, which comes back here: the outer choice keeps its motion.
    const bool outer = m_listMotion;
    m_listMotion = true;
    // The rebuild runs inside this call, so the flag covers exactly the rebuild the choice causes.
    // Refreshes that come later from a store replace the rows without a fade.
    setSelectedDay(day);
    m_listMotion = outer;
}

void EventsView::setShowDone(bool show)
{
    m_showDone = show;
    refresh();
}

void EventsView::showAll(const QString &key)
{
    // The rebuild finds the key and leaves out both the cut and the button. As the key stays in
    // the set, later refreshes don't shorten the section again.
    m_showAllSections.insert(key);
    refresh();
}

void EventsView::toggleUnit(const QString &key)
{
    // remove() returns false when the key wasn't there, which means the unit was closed and is to
    // be opened.
    if (!m_expandedGroups.remove(key))
        m_expandedGroups.insert(key);
    refresh();
}

void EventsView::startAdding()
{
    // One sheet at a time: another click while it is open does nothing.
    if (m_addSheet)
        return;
    auto *sheet = new NewEventSheet(m_selectedDay.value_or(Clock::shared().now()), std::nullopt, std::nullopt,
                                    m_sources.library,
                                    [this](const ManualEvent &event) {
                                        if (m_events)
                                            m_events->addManualEvent(event);
                                    },
                                    this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Kept as a guarded pointer: once the closed sheet has deleted itself it reads as null and a
    // new one may open.
    m_addSheet = sheet;
    sheet->open();
}

void EventsView::editEvent(const StudyEvent &event)
{
    if (m_editSheet)
        return;
    // Copied, like the capture for saving below, because `event` may belong to a card that a
    // refresh replaces while the sheet is open.
    m_editingEvent = event;
    std::optional<ManualEvent> existing;
    // For an event the user made, the stored record is fetched. For one found in a recording
    // `existing` stays empty and the sheet has just the event itself.
    if (event.manualID && m_events)
        existing = m_events->manualEvent(*event.manualID);
    auto *sheet = new NewEventSheet(event.due.value_or(Clock::shared().now()), existing, event, m_sources.library,
                                    [this, event](const ManualEvent &edited) { saveEdit(edited, event); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to the sheet's destruction, so the edited event is forgotten after a save as well as
    // after a cancel.
    connect(sheet, &QObject::destroyed, this, [this] { m_editingEvent.reset(); });
    m_editSheet = sheet;
    sheet->open();
}

void EventsView::toggleDone(const StudyEvent &event)
{
    // The present state is asked of the store, not of the card that was clicked, so a card drawn
    // before the last change still flips the real value.
    if (m_events)
        m_events->setDone(event.id, !m_events->done().contains(event.id));
}

void EventsView::deleteEvent(const StudyEvent &event)
{
    if (m_events)
        m_events->deleteRow(event);
}

void EventsView::openRecording(const QUuid &recording, const StudyEvent &event)
{
    // The recording is opened with the task's text, which lets the handler know which event it was
    // reached from.
    if (m_onOpen)
        m_onOpen(recording, event.task);
}

void EventsView::saveEdit(const ManualEvent &edited, const StudyEvent &original)
{
    if (!m_events)
        return;
    // An event made by hand is updated in place.
    if (original.isManual()) {
        m_events->updateManualEvent(edited);
        return;
    }
    // An event that came from a recording isn't changed itself: the edited version is added as a
    // manual event, and the keys matesOf() gives for the original are hidden so they aren't listed
    // beside it. The signals of these calls end in one refresh.
    m_events->addManualEvent(edited);
    for (const QString &key : m_events->matesOf(original.id))
        m_events->hide(key, true);
}

QMenu *EventsView::rowMenu(const StudyEvent &event, QWidget *parent)
{
    // The caller shows the menu and arranges for its deletion. The actions hold copies of the
    // event, so they don't depend on the card's own copy.
    auto *menu = new QMenu(parent);
    menu->addAction(symbolIcon(u"pencil"_s), bilingualText(u"编辑"_s, u"Edit"), this,
                    [this, event] { editEvent(event); });
    if (event.projectID) {
        const QUuid recording = *event.projectID;
        menu->addAction(symbolIcon(u"waveform"_s), bilingualText(u"打开录音"_s, u"Open Recording"), this,
                        [this, recording, event] { openRecording(recording, event); });
    }
    menu->addAction(symbolIcon(u"trash"_s), bilingualText(u"删除"_s, u"Delete"), this,
                    [this, event] { deleteEvent(event); });
    return menu;
}

QString EventsView::unitTitle(const QUuid &recording, const QString &recordingTitle) const
{
    // The course name comes first, then the recording's own title, then a general word. A
    // recording without a category, or with one that wasn't fetched, gives no course name and
    // falls through to the next.
    const auto info = m_recordingInfo.constFind(recording);
    if (info != m_recordingInfo.cend() && info->second) {
        const QString course = m_courseNames.value(*info->second);
        if (!course.isEmpty())
            return course;
    }
    if (!recordingTitle.isEmpty())
        return recordingTitle;
    return bilingualText(u"录音"_s, u"Recording");
}

void EventsView::scheduleRefresh()
{
    // Several changes in one turn of the event loop, such as an event added and its original
    // hidden, cost one rebuild.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime has cleared the flag and done the work, so the
        // waiting timer has nothing left to do.
        if (m_refreshQueued)
            refresh();
    });
}

void EventsView::refresh()
{
    m_refreshQueued = false;
    QList<MeetingProject *> projects;
    m_recordings.clear();
    m_recordingInfo.clear();
    m_courseNames.clear();
    // Without a library the maps stay empty and the page still lists what the EventsState gives
    // for no projects. A failed fetch is treated the same way, as an empty list.
    if (m_sources.library) {
        projects = m_sources.library->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>());
        for (CourseCategory *category :
             m_sources.library->fetchCategories().value_or(QList<CourseCategory *>()))
            m_courseNames.insert(category->id(), category->name());
    }
    // Ids, dates and titles are copied out, so the page's own members don't hold on to the
    // library's objects after this function.
    for (MeetingProject *project : std::as_const(projects)) {
        m_recordings.append({project->id(), project->createdAt()});
        m_recordingInfo.insert(project->id(), {project->displayTitle(), project->categoryID()});
    }
    const QList<StudyEvent> rows = m_events ? m_events->studyEvents(projects) : QList<StudyEvent>();
    // The search text, the chosen day and the present time all go in here, so a change to any of
    // them needs a full refresh() and not just rebuildList().
    m_lists = buildEventsPageLists(rows, m_events ? m_events->done() : QSet<QString>(), m_recordings, m_searchText,
                                   m_selectedDay, Clock::shared().now(), Calendar::current());
    m_calendar->setMarked(m_lists.markedDays);
    // In the order in which buildCalendarRow() made the tiles.
    const int counts[] = {m_lists.stats.overdue, m_lists.stats.week, m_lists.stats.list};
    for (int i = 0; i < 3; ++i)
        m_statCounts[i]->setText(QString::number(counts[i]));
    // Comes last: the cards read m_lists, and the titles of units read the recording and course
    // maps filled above.
    rebuildList();
}

void EventsView::rebuildList()
{
    // The rows go: the keyboard in the list stays there, on the card it was on, else on the one that took its
    // place, instead of falling through to whatever follows the list in the window.
    const std::optional<ListFocus> focus = listFocus();
    // The allowance of rows made at once starts afresh with each rebuild.
    m_rowsMade = 0;
    // The old placeholders are about to go, so buildNearRows() must not find them any more.
    m_waitingRows.clear();
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The click that asked for this build may still be running inside the old rows.
            widget->hide();
            // Deletion waits for the event loop, but the widget leaves m_list now. Otherwise the
            // search for cards in restoreListFocus() would still find the old ones.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it doesn't delete the widget it held.
        delete item;
    }
    if (m_events && m_events->scanning())
        m_listLayout->addWidget(makeScanBanner());
    if (!m_selectedDay) {
        // Asks about pending events alone, so the message can stand above a Completed section.
        if (m_lists.pending.isEmpty()) {
            m_listLayout->addWidget(makeEmptyState(
                bilingualText(u"没有待办事项"_s, u"You're all caught up"),
                bilingualText(u"录音总结里有截止时间的事项（作业、考试、报名……）会自动出现在这里，也可以自己新建事件并设置提醒。"_s,
                              u"Deadlines from your recording summaries — assignments, exams, sign-ups — show up "
                              u"here automatically. You can also add your own events with reminders.")));
        }
        for (const EventSection &section : std::as_const(m_lists.sections))
            m_listLayout->addWidget(makeSection(section));
        if (!m_lists.completed.isEmpty())
            m_listLayout->addWidget(makeCompleted());
    } else {
        m_listLayout->addWidget(makeDayHeader(*m_selectedDay));
        if (m_lists.dayEvents.isEmpty()) {
            m_listLayout->addWidget(
                makeEmptyState(bilingualText(u"这一天没有事项"_s, u"Nothing on this day"),
                               bilingualText(u"可以给这一天新建一个事件，并设置提醒。"_s,
                                             u"You can add an event for this day and set a reminder.")));
        } else {
            auto *rows = new QWidget(m_list);
            auto *layout = new QVBoxLayout(rows);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            for (const auto &pair : pairUp(m_lists.dayEvents)) {
                // The pair is captured by value: the row may be made much later, when m_lists has
                // been replaced. The cards start without a parent and get one when the row's
                // layout takes them.
                layout->addWidget(listRow([this, pair] {
                    return makePairRow(new EventCard(*this, pair.first, false, true),
                                       pair.second ? new EventCard(*this, *pair.second, false, true) : nullptr,
                                       false);
                }));
            }
            m_listLayout->addWidget(rows);
        }
    }
    // Rows fade in only after a choice of day, on a visible page and with reduced motion off;
    // other rebuilds swap them at once, so background changes don't make the list flicker.
    const bool fades = m_listMotion && isVisible() && !ReduceMotion::shared().isOn();
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (QWidget *widget = m_listLayout->itemAt(i)->widget()) {
            if (fades)
                showFading(widget, standardSpring());
            else
                widget->show();
        }
    }
    // The new rows are shown by now, so their layout requests can be worked off before anything is
    // drawn.
    settleLayout();
    // The rows are made after the sidebar: Tab goes from the page's top down through the list before it leaves.
    keepTabOrderAsBuilt(this);
    // Last of all, since the card to focus must exist, be shown and have its place in the Tab
    // order.
    if (focus)
        restoreListFocus(*focus);
}

std::optional<EventsView::ListFocus> EventsView::listFocus() const
{
    QWidget *focused = QApplication::focusWidget();
    // Focus elsewhere gives none, and then the rebuild doesn't pull the keyboard into the list.
    if (!focused || !m_list->isAncestorOf(focused))
        return std::nullopt;
    const QList<EventCard *> cards = m_list->findChildren<EventCard *>();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EventCard *card = cards.at(i);
        // The card counts as focused when its link or its box has the keyboard. The index is its
        // place among the cards built so far.
        if (card == focused || card->isAncestorOf(focused))
            return ListFocus{card->event().id, i, card->checkbox() == focused};
    }
    // The focus is in the list but on no card, for example on a "Show All" button. The empty id
    // matches nothing, so the first card is used.
    return ListFocus{QString(), 0, false};
}

void EventsView::restoreListFocus(const ListFocus &focus)
{
    QList<EventCard *> cards;
    for (EventCard *card : m_list->findChildren<EventCard *>()) {
        // Asks whether the card would be visible if the page were, so this also works while the
        // page itself is hidden.
        if (card->isVisibleTo(this))
            cards.append(card);
    }
    EventCard *target = nullptr;
    for (EventCard *card : std::as_const(cards)) {
        if (!focus.event.isEmpty() && card->event().id == focus.event)
            target = card;
    }
    // The event is gone from the list, say because it was just marked done. The card now at its
    // index takes over, or the last one: index 4 with four cards left gives min(4, 3) = 3.
    if (!target && !cards.isEmpty())
        target = cards.at(std::min(focus.index, cards.size() - 1));
    // No cards at all, as in the empty state, so the first control in the list gets the keyboard.
    if (!target) {
        focusFirstControl(m_list);
        return;
    }
    // Back to the box if the keyboard was there, so several events can be ticked off in a row
    // without leaving the keys.
    if (focus.onCheckbox && target->checkbox())
        target->checkbox()->setFocus(Qt::TabFocusReason);
    else
        target->setFocus(Qt::TabFocusReason);
}

void EventsView::settleLayout()
{
    // A layout hears of a child's new size one turn of the event loop after the child's own layout ran, so a grown
    // row (an opened unit) would be drawn over the rows below it for as many turns as there are levels between it
    // and the page. The waiting layout requests run now instead, a pass per level, so the list is drawn laid out.
    if (!isVisible())
        return;
    // A null receiver delivers the pending layout requests of all widgets in the thread, not only
    // this page's. One pass can post requests for the next level up, hence the loop.
    for (int pass = 0; pass < kLayoutLevels; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QWidget *EventsView::makePairRow(QWidget *left, QWidget *right, bool raised)
{
    auto *row = new QWidget;
    row->setObjectName(u"EventPairRow"_s);
    row->setProperty("raised", raised);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // A raised row (one with an open unit) lets each cell keep its own height; otherwise both are as tall as the
    // taller.
    const Qt::Alignment align = raised ? Qt::AlignTop : Qt::Alignment();
    layout->addWidget(left, 1, align);
    if (right) {
        layout->addWidget(right, 1, align);
    } else {
        // An empty widget takes the other half, so a lone last card is as wide as the ones above
        // it.
        auto *filler = new QWidget(row);
        filler->setObjectName(u"EventPairFiller"_s);
        layout->addWidget(filler, 1);
    }
    return row;
}

QWidget *EventsView::makeUnitCell(const EventUnit &unit, EventGroup section)
{
    // This test is what lets RecordingUnitCard read the projectID without checking it. Units
    // without one are shown as a single card for their first event.
    if (unit.projectID)
        return new RecordingUnitCard(*this, unit, section, false);
    return new EventCard(*this, unit.events.first(), false, true);
}

QWidget *EventsView::makeSection(const EventSection &section)
{
    namespace d = events_view_detail;
    // Indexed by the group's number, so the order must follow EventGroup and each group needs an
    // entry.
    static const QString symbols[] = {u"sparkles"_s, u"exclamationmark.circle.fill"_s, u"star.circle.fill"_s,
                                      u"calendar"_s, u"calendar.badge.clock"_s};
    // The same key marks the section as fully shown, both here and in showAll().
    const QString key = sectionKey(section.group);
    const AdaptiveColor tint = eventGroupTint(section.group);
    auto *box = new QWidget(m_list);
    box->setObjectName(u"EventSection"_s);
    box->setProperty("section", int(section.group));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QHBoxLayout *headerLayout = nullptr;
    auto *header = d::capsule(tint.withOpacity(0.13), 30, 12, box, &headerLayout);
    headerLayout->addWidget(new TintedSymbol(symbols[int(section.group)], tint, 14, header));
    headerLayout->addWidget(makePlainTextLabel(eventGroupTitle(section.group), 15.5, FontWeight::bold, tint, header));
    TextLabel *count =
        makePlainTextLabel(QString::number(section.eventCount), 14, FontWeight::semibold, tint.withOpacity(0.75), header);
    count->setTabularDigits(true);
    count->setObjectName(u"SectionCount"_s);
    headerLayout->addWidget(count);
    column->addWidget(header, 0, Qt::AlignLeft);

    // The limit counts units, so a recording with many events uses up one place, while the header
    // shows the number of events. A section of exactly the limit isn't cut.
    const bool cut = section.units.size() > kSectionUnitLimit && !m_showAllSections.contains(key);
    const QList<EventUnit> shown = cut ? section.units.mid(0, kSectionUnitLimit) : section.units;
    QList<EventUnit> singles;
    QList<EventUnit> groups;
    // Sorts the units into two lists; within each they keep their order.
    for (const EventUnit &unit : shown)
        (unit.projectID ? groups : singles).append(unit);
    // With both kinds present the single events go to the left column and the recordings to the
    // right, each at its own height, so opening a unit moves only the column it is in. With one
    // kind the cards are laid out in pairs, row by row.
    if (!singles.isEmpty() && !groups.isEmpty()) {
        auto *columns = new QWidget(box);
        columns->setObjectName(u"EventColumns"_s);
        auto *split = new QHBoxLayout(columns);
        split->setContentsMargins(0, 0, 0, 0);
        split->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(12);
        for (const EventUnit &unit : std::as_const(singles))
            left->addWidget(listRow([this, unit] { return new EventCard(*this, unit.events.first(), false, true); }));
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        right->setSpacing(12);
        for (const EventUnit &unit : std::as_const(groups)) {
            // The group is copied into the capture because `section` is a reference to a list that
            // the next refresh replaces, possibly before this row is built.
            right->addWidget(listRow(
                [this, unit, group = section.group] { return new RecordingUnitCard(*this, unit, group, true); }));
        }
        right->addStretch(1);
        split->addLayout(left, 1);
        split->addLayout(right, 1);
        column->addWidget(columns);
    } else {
        for (const auto &pair : pairUp(shown)) {
            const auto expanded = [&](const EventUnit &unit) {
                return unit.projectID && m_expandedGroups.contains(unitKey(section.group, *unit.projectID));
            };
            // If either unit of the pair is open the cells align to the top. Otherwise the closed
            // neighbour would be stretched to the height of the open one.
            const bool raised = expanded(pair.first) || (pair.second && expanded(*pair.second));
            // `raised` is fixed now though the row may be made later. It can't go stale, since
            // opening or closing a unit rebuilds the list.
            column->addWidget(listRow([this, pair, raised, group = section.group] {
                return makePairRow(makeUnitCell(pair.first, group),
                                   pair.second ? makeUnitCell(*pair.second, group) : nullptr, raised);
            }));
        }
    }
    if (cut) {
        QHBoxLayout *buttonLayout = nullptr;
        // Made without a parent because the button below takes the pill as its content.
        auto *pill = d::capsule(tint.withOpacity(0.10), 30, 14, nullptr, &buttonLayout);
        buttonLayout->addWidget(makePlainTextLabel(
            bilingualText(u"显示全部 "_s + QString::number(section.units.size()) + u" 项"_s,
                          LocalizedText(u"Show All %@"_s, {QString::number(section.units.size())})),
            13, FontWeight::semibold, tint, pill));
        auto *button = d::plainButton(pill, box);
        button->setObjectName(u"ShowAllButton"_s);
        // The key is copied, as the section it came from doesn't outlive the build.
        connect(button, &StyledButton::clicked, this, [this, key] { showAll(key); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return box;
}

// Used for every row of cards. The first kEagerRows of a rebuild are made at once; later ones
// become placeholders that keep the maker until the page scrolls near them, so a long list doesn't
// create all its cards up front.
QWidget *EventsView::listRow(std::function<QWidget *()> make)
{
    if (m_rowsMade < kEagerRows) {
        ++m_rowsMade;
        return make();
    }
    auto *row = new events_view_detail::WaitingRow(std::move(make), [this] {
        // Many placeholders can be painted in one go, and each reports itself; the flag turns that
        // into one pass.
        if (m_nearRowsQueued)
            return;
        m_nearRowsQueued = true;
        // Deferred because the call comes from a paint event.
        QTimer::singleShot(0, this, &EventsView::buildNearRows);
    });
    m_waitingRows.append(row);
    return row;
}

int EventsView::waitingRows() const
{
    int count = 0;
    // Placeholders deleted in the meantime read as null and aren't counted.
    for (const QPointer<QWidget> &row : m_waitingRows)
        count += row ? 1 : 0;
    return count;
}

void EventsView::buildNearRows()
{
    m_nearRowsQueued = false;
    QWidget *viewport = m_scroll->viewport();
    // A screen above and below the visible part.
    const int reach = std::max(viewport->height(), 400);
    QList<QPointer<QWidget>> waiting;
    for (const QPointer<QWidget> &row : std::as_const(m_waitingRows)) {
        if (!row)
            continue;
        // Measured from the top of the viewport, so a row above the visible part is negative. With
        // a viewport of 800 the reach is 800 too: a row at 1500 is built and one at 1700 waits,
        // while a 120-point row at -850 ends at -730 and is still built.
        const int top = row->mapTo(viewport, QPoint(0, 0)).y();
        // The cast holds because listRow() puts nothing but WaitingRow objects into this list. A
        // hidden row, as on a hidden page, stays waiting.
        if (row->isVisible() && top < viewport->height() + reach && top + row->height() > -reach)
            static_cast<events_view_detail::WaitingRow *>(row.data())->build();
        else
            waiting.append(row);
    }
    // A shorter list means something was built or had gone. The layout is then settled before the
    // next paint, and the new cards are put into the Tab order, which they would otherwise join at
    // the end.
    const bool built = waiting.size() < m_waitingRows.size();
    m_waitingRows = waiting;
    if (built) {
        settleLayout();
        keepTabOrderAsBuilt(this);
    }
}

QWidget *EventsView::makeDayHeader(Date day)
{
    namespace d = events_view_detail;
    auto *header = new QWidget(m_list);
    header->setObjectName(u"DayHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const Calendar calendar = Calendar::current();
    const Date now = Clock::shared().now();
    // Today gets the label made for it; any other day is written as a date with its weekday.
    const QString text = calendar.isDate(day, now) ? dayLabel(day, now, calendar) : dateWeekdayText(day, now, calendar);
    QLabel *title = makePlainTextLabel(text, 19, FontWeight::semibold, primaryTextColor(), header);
    title->setObjectName(u"DayTitle"_s);
    row->addWidget(title);
    auto *clear = d::plainButton(new TintedSymbol(u"xmark.circle.fill"_s, d::tertiaryColor(), 20, nullptr), header);
    clear->setFixedSize(30, 30);
    clear->setAccessibleName(bilingualText(u"显示全部日期"_s, u"Show All Dates"));
    // Rebuilds the list and so removes this very button during its own click; rebuildList() hides
    // it and leaves the deletion to the event loop.
    connect(clear, &StyledButton::clicked, this, [this] { chooseDay(std::nullopt); });
    row->addWidget(clear);
    row->addStretch(1);
    return header;
}

QWidget *EventsView::makeEmptyState(const QString &title, const QString &message)
{
    namespace d = events_view_detail;
    auto *box = new QWidget(m_list);
    box->setObjectName(u"EventsEmptyState"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 22, 0, 22);
    column->setSpacing(12);
    auto *badge = new d::Capsule(themeBrandColor().withOpacity(0.10), box);
    badge->setFixedSize(64, 64);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->addWidget(new TintedSymbol(u"calendar.badge.checkmark"_s, themeBrandColor(), 30, badge), 0,
                           Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *titleLabel = makePlainTextLabel(title, 17, FontWeight::semibold, primaryTextColor(), box);
    titleLabel->setObjectName(u"EmptyTitle"_s);
    column->addWidget(titleLabel, 0, Qt::AlignHCenter);
    QLabel *messageLabel = makePlainTextLabel(message, 13, FontWeight::regular, secondaryTextColor(), box);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setObjectName(u"EmptyMessage"_s);
    messageLabel->setMaximumWidth(380);
    // Centred by stretches rather than by an alignment: an aligned label is set at its own guess of a width while
    // its height is measured at the column's, and the wrapped lines below the first ones are cut off.
    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addStretch(1);
    // The stretch of 1000 against 1 and 1 gives the label nearly all the width up to its limit of
    // 380. In a column of 500 points the two sides share the remaining 120.
    messageRow->addWidget(messageLabel, 1000);
    messageRow->addStretch(1);
    column->addLayout(messageRow);
    QHBoxLayout *buttonLayout = nullptr;
    // Made without a parent, as plainButton() takes it as content below.
    auto *pill = d::capsule(themeBrandColor().withOpacity(0.12), 36, 16, nullptr, &buttonLayout);
    const AdaptiveColor onTint = themeBrandOnItsTint();
    buttonLayout->addWidget(new TintedSymbol(u"plus"_s, onTint, 14, pill));
    buttonLayout->addWidget(
        makePlainTextLabel(bilingualText(u"新建事件"_s, u"New Event"), 14, FontWeight::semibold, onTint, pill));
    auto *button = d::plainButton(pill, box);
    connect(button, &StyledButton::clicked, this, &EventsView::startAdding);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

QWidget *EventsView::makeScanBanner()
{
    auto *banner = new QWidget(m_list);
    banner->setObjectName(u"ScanBanner"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new PelkoLoader(20, banner));
    row->addWidget(makePlainTextLabel(bilingualText(u"AI 正在检查录音里的作业、考试和截止日期…"_s,
                                                    u"AI is checking your recordings for assignments, exams and "
                                                    u"deadlines…"),
                                      13, FontWeight::regular, secondaryTextColor(), banner));
    row->addStretch(1);
    return banner;
}

QWidget *EventsView::makeCompleted()
{
    namespace d = events_view_detail;
    auto *box = new QWidget(m_list);
    box->setObjectName(u"CompletedSection"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *label = new QWidget;
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(6);
    labelRow->addWidget(
        new TintedSymbol(m_showDone ? u"chevron.down"_s : u"chevron.right"_s, secondaryTextColor(), 10, label));
    labelRow->addWidget(
        makePlainTextLabel(bilingualText(u"已完成"_s, u"Completed"), 13, FontWeight::semibold, secondaryTextColor(), label));
    labelRow->addWidget(makePlainTextLabel(QString::number(m_lists.completed.size()), 12, FontWeight::regular,
                                           d::tertiaryColor(), label));
    auto *header = d::plainButton(label, box);
    header->setObjectName(u"CompletedHeader"_s);
    // Reads m_showDone at the click and flips it; the rebuild that follows makes the arrow and the
    // rows for the new state.
    connect(header, &StyledButton::clicked, this, [this] { setShowDone(!m_showDone); });
    column->addWidget(header, 0, Qt::AlignLeft);
    // While the section is closed no cards are made for it, however many events are done.
    if (!m_showDone)
        return box;
    // The word "done" serves as this section's key in m_showAllSections and must be the same as
    // the one passed to showAll() below.
    const bool cut = m_lists.completed.size() > kCompletedLimit && !m_showAllSections.contains(u"done"_s);
    const QList<StudyEvent> shown = cut ? m_lists.completed.mid(0, kCompletedLimit) : m_lists.completed;
    for (const auto &pair : pairUp(shown)) {
        column->addWidget(listRow([this, pair] {
            // Both cards are made as done, with the struck-out task and the filled box, and with
            // their source link.
            return makePairRow(new EventCard(*this, pair.first, true, true),
                               pair.second ? new EventCard(*this, *pair.second, true, true) : nullptr, false);
        }));
    }
    if (cut) {
        QHBoxLayout *buttonLayout = nullptr;
        auto *pill = d::capsule(primaryTextColor().withOpacity(0.06), 30, 14, nullptr, &buttonLayout);
        // The full count, not the number left out by the cut.
        const QString n = QString::number(m_lists.completed.size());
        buttonLayout->addWidget(makePlainTextLabel(
            bilingualText(u"显示全部 "_s + n + u" 项"_s, LocalizedText(u"Show All %@"_s, {n})), 13,
            FontWeight::semibold, secondaryTextColor(), pill));
        auto *button = d::plainButton(pill, box);
        button->setObjectName(u"ShowAllButton"_s);
        connect(button, &StyledButton::clicked, this, [this] { showAll(u"done"_s); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return box;
}

// Works out the sizes of the upper row from the width of the scroll area: the calendar's column,
// the size of its cells, whether the courses card fits beside it, and the common height. It runs
// once while the page is built and again on every resize.
void EventsView::measure()
{
    if (m_scroll) {
        // Before the first layout there may be no width. m_pageWidth then keeps its earlier value,
        // so the calendar still gets a usable size.
        const qreal width = m_scroll->width() > 0 ? clampedPageWidth(m_scroll->width()) : 0;
        // Changes of less than a point are ignored, which keeps rounding from causing needless new
        // sizes.
        if (width > 0 && std::abs(width - m_pageWidth) >= 1)
            m_pageWidth = width;
    }
    const qreal column = calendarColumnWidth(m_pageWidth);
    m_calendarCard->setFixedWidth(int(std::lround(column)));
    // The page is laid out for 970 points and more; a narrower one (the smallest window, a small screen) would
    // leave the timetable card beside the calendar too narrow for a class's name, so it goes below the calendar.
    if (m_scroll && m_scroll->width() > 0) {
        // The scroll area has no frame nor scroll bars, so its width is its page's, known before its own layout ran.
        const int row = std::min(m_scroll->width() - 2 * events_view_detail::kPageMargin,
                                 events_view_detail::kContentWidest);
        // What is left for the courses card decides. At 1000 points the row is 940 wide, and a
        // calendar column of 380 with the gap of 24 leaves 536 to compare with the least width.
        // From 1400 points on the row stays at 1340.
        const bool beside = row - int(std::lround(column)) - m_calendarRow->spacing() >= kCoursesBesideLeastWidth;
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_calendarRow->direction() != direction)
            m_calendarRow->setDirection(direction);
    }
    // The cell size comes before the height is asked for, because the card's size hint depends on
    // it.
    m_calendar->setCell(calendarCellSize(column));
    const qreal height = m_calendarCard->sizeHint().height();
    if (height > 0 && std::abs(height - m_calendarCardHeight) >= 1)
        m_calendarCardHeight = std::round(height);
    // Both cards get the same height, so they end on one line when they stand side by side.
    m_courses->setFixedHeight(int(m_calendarCardHeight));
}

void EventsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure();
}

bool EventsView::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // measure() works from the size hint; here the card's real height after its layout corrects
    // it. The threshold of one point ends the exchange once the two heights agree.
    if (widget == m_calendarCard && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        const qreal height = m_calendarCard->height();
        if (height > 0 && std::abs(height - m_calendarCardHeight) >= 1) {
            m_calendarCardHeight = std::round(height);
            m_courses->setFixedHeight(int(m_calendarCardHeight));
        }
        // The card still handles the event itself.
        return false;
    }
    // The property marks the header of a recording unit; no other test for its type is needed.
    if (widget && widget->property("unitKey").isValid()) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QString key = widget->property("unitKey").toString();
            // Toggling rebuilds the list and removes the header whose event is being handled, so
            // it waits for the next turn of the event loop. The key is copied because the header
            // may be gone by then.
            QTimer::singleShot(0, this, [this, key] { toggleUnit(key); });
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            const QUuid recording = widget->property("unitRecording").toUuid();
            const QString task = widget->property("unitTask").toString();
            // A unit stands for several events, so its menu offers the recording and none of the
            // edit and delete actions of a single event's menu.
            auto *menu = new QMenu(widget);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(symbolIcon(u"waveform"_s), bilingualText(u"打开录音"_s, u"Open Recording"), this,
                            [this, recording, task] {
                                if (m_onOpen)
                                    m_onOpen(recording, task);
                            });
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EventsView::takeCalendarFiles()
{
    // Opens the import when calendar files are waiting. If it is already showing, a further file
    // doesn't open it again.
    if (!IncomingFiles::shared().calendarFiles().isEmpty() && !m_importer->showImport())
        m_importer->setShowImport(true);
}

} // namespace pelko
