/*
 * Builds and runs a month calendar of 42 day buttons, whose cells are painted from state worked
 * out afresh on each refresh(). The free functions turn a Date into the month's first instant and
 * a grid position into a Date; cellLook() compares those dates with the selected day, the current
 * time and the set of recording days. refresh() then hands the results to the DayCell inside each
 * button. Stepping, picking today and showing the widget change m_month first and refresh
 * afterwards, since the title and the cells are derived from it. A pick goes out through m_onPick
 * and leaves m_selected as it was.
 */
#include "ui/library/calendar_popover.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "core/bilingual_text.h"
#include "core/localized_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_popover_detail {

// Applied on both sides, this is the 36 in kWidth: 340 less 36 leaves 304, which is seven cells of
// 40 and six gaps of 4.
constexpr int kInset = 18;
constexpr qreal kCellRadius = 11;
constexpr qreal kDot = 5;

// An identifier Qt does not know falls back to the system zone, so the conversions below still get
// a usable zone.
QTimeZone zoneOf(const Calendar &calendar)
{
    const QTimeZone zone(calendar.timeZoneIdentifier().toUtf8());
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

// The calendar day is read in the calendar's own zone, since one instant can fall on two different
// days in two zones.
QDate localDate(Date date, const Calendar &calendar)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(date.timeIntervalSince1970() * 1000.0), zoneOf(calendar)).date();
}

// The day number and its dot over the cell's fill, coloured by the cell's state.
class DayCell : public QWidget
{
public:
    explicit DayCell(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(CalendarPopover::kCell, CalendarPopover::kCell);
        // Clicks have to reach the StyledButton around the cell; its clicked signal is what picks
        // the day.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Hides QWidget::show() for callers holding a DayCell pointer: this one only stores what to
    // paint and does not change visibility.
    void show(int day, CalendarPopover::CellLook look)
    {
        m_number = appLocalized(CatalogueKey(u"%lld"_s, {QString::number(day)}));
        m_look = look;
        update();
    }
    // The month's fade-in after a step to another month: each cell draws itself at this opacity, since a
    // graphics effect over the grid would paint the cells' buttons, which draw their content themselves, inside
    // another painter.
    void setFade(qreal fade)
    {
        if (qFuzzyCompare(fade, m_fade))
            return;
        m_fade = fade;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_fade);
        const QRectF bounds = QRectF(rect());
        painter.setPen(Qt::NoPen);
        // Chosen wins over today when both hold, so the current day loses its soft tint once it is
        // the selected one.
        if (m_look.chosen || m_look.today) {
            painter.setBrush(m_look.chosen ? themeBrandColor().color() : themeSoftTint().color());
            painter.drawRoundedRect(bounds, kCellRadius, kCellRadius);
        }
        QColor text;
        // The order matters for days outside the shown month: today in a neighbouring month keeps
        // its tinted fill and semibold font but gets the faded text, while a chosen day there
        // looks as it does inside the month.
        if (m_look.chosen)
            text = themeOnBrandColor().color();
        else if (!m_look.inMonth)
            text = secondaryTextColor().withOpacity(0.55).color();
        else if (m_look.today)
            text = themeBrandColor().color();
        else
            text = primaryTextColor().color();
        const QFont font = appFont(15, m_look.today || m_look.chosen ? FontWeight::semibold : FontWeight::regular);
        const QFontMetricsF metrics(font);
        const qreal spacing = 3;
        // Room for the dot is counted whether or not it is drawn, so numbers with and without a
        // dot sit on the same line.
        const qreal height = metrics.height() + spacing + kDot;
        const qreal top = (bounds.height() - height) / 2;
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(QRectF(0, top, bounds.width(), metrics.height()), Qt::AlignCenter, m_number);
        if (m_look.hasRecordings) {
            painter.setPen(Qt::NoPen);
            // On a chosen cell the fill is already the brand colour, so the dot takes the on-brand
            // colour to stay visible.
            painter.setBrush(m_look.chosen ? themeOnBrandColor().color() : themeBrandColor().color());
            painter.drawEllipse(QRectF((bounds.width() - kDot) / 2, top + metrics.height() + spacing, kDot, kDot));
        }
    }

private:
    QString m_number;
    CalendarPopover::CellLook m_look;
    qreal m_fade = 1.0;
};

// The today button's capsule: the brand colour at 12 %.
class TodayCapsuleStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 12; }
    std::optional<qreal> height() const override { return 28; }
    // The button state is ignored, so the text colour is the same whatever state the button is in.
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(0.12).color());
        // Half the height as radius makes the ends full half circles: 14 at the height of 28 given
        // above.
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }
};

// The new button belongs to `parent`, which must not be null if nobody else is to delete it.
StyledButton *arrowButton(const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<IconButtonStyle>(34), QString(), parent);
    button->setSymbolName(symbol);
    button->setToolTip(tip);
    return button;
}

} // namespace calendar_popover_detail

// Only the year and month of the local day are kept: any instant of 17 March leads to 1 March. The
// result is empty when Qt cannot form that first day.
std::optional<Date> startOfMonth(Date date, const Calendar &calendar)
{
    namespace d = calendar_popover_detail;
    const QDate local = d::localDate(date, calendar);
    const QDate first(local.year(), local.month(), 1);
    if (!first.isValid())
        return std::nullopt;
    // Noon of the first always exists; its start of day is the month's first instant even where midnight is
    // skipped by a clock change.
    return calendar.startOfDay(Date::fromDateTime(QDateTime(first, QTime(12, 0), d::zoneOf(calendar))));
}

Date calendarGridDate(Date month, int row, int column, const Calendar &calendar)
{
    // Weekdays count from 1 for Sunday. For a month starting on a Wednesday the value is 4, so the
    // grid starts 1 - 4 = -3 days away, on the Sunday before; row 1, column 2 is then 7 + 2 = 9
    // days after that Sunday, the 7th of the month. If a step cannot be computed, the date it
    // started from is used.
    const int weekday = calendar.weekday(month);
    const Date first = calendar.addingDays(1 - weekday, month).value_or(month);
    return calendar.addingDays(7 * row + column, first).value_or(first);
}

// m_month is computed from m_cal, so m_cal has to stay declared before it in the class. build()
// has to run before refresh(), which writes into the title and the buttons that build() creates.
CalendarPopover::CalendarPopover(std::optional<Date> selected, std::set<Date> recordingDays, PickAction onPick,
                                 QWidget *parent)
    : QWidget(parent), m_selected(selected), m_recordingDays(std::move(recordingDays)), m_onPick(std::move(onPick)),
      m_cal(Calendar::current()), m_month(startOfCurrentMonth(m_cal)), m_weekdays(weekdaySymbols())
{
    build();
    refresh();
}

CalendarPopover::~CalendarPopover() = default;

// English and Simplified Chinese use fixed lists; other languages take ICU's narrow standalone
// names. The order has to stay Sunday first, because the headings stand over grid columns that
// start on Sunday.
QStringList CalendarPopover::weekdaySymbols()
{
    const AppLanguage language = AppLanguage::current();
    if (language == AppLanguage::en)
        return {u"Su"_s, u"Mo"_s, u"Tu"_s, u"We"_s, u"Th"_s, u"Fr"_s, u"Sa"_s};
    if (language == AppLanguage::zhHans)
        return {u"日"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(language.toRaw().toUtf8().constData());
    const icu::DateFormatSymbols symbols(locale, status);
    int32_t count = 0;
    // The array belongs to `symbols`, so the names are copied into `result` while that object is
    // alive. On an ICU error the pointer is null and the loop below does not run.
    const icu::UnicodeString *names =
        U_SUCCESS(status) ? symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                                                icu::DateFormatSymbols::NARROW)
                          : nullptr;
    QStringList result;
    // ICU's list leaves index 0 empty and runs Sunday (1) to Saturday (7).
    for (int32_t i = 1; names && i < count; ++i)
        result.append(fromIcuText(names[i]));
    // A failed lookup, or a list of another length, falls back to English initials, so there is
    // one heading for each of the seven columns.
    if (result.size() != 7)
        return {u"S"_s, u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s};
    return result;
}

Date CalendarPopover::startOfCurrentMonth(const Calendar &calendar)
{
    const Date now = Clock::shared().now();
    return startOfMonth(now, calendar).value_or(now);
}

void CalendarPopover::build()
{
    namespace d = calendar_popover_detail;
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(d::kInset, d::kInset, d::kInset, d::kInset);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_title = makePlainTextLabel(QString(), 18, FontWeight::semibold, primaryTextColor(), this);
    header->addWidget(m_title);
    m_today = new StyledButton(std::make_unique<d::TodayCapsuleStyle>(),
                               appLocalized(CatalogueKey(u"今天"_s)), this);
    m_today->setToolTip(appLocalized(CatalogueKey(u"选中今天"_s)));
    connect(m_today, &StyledButton::clicked, this, &CalendarPopover::selectToday);
    header->addWidget(m_today);
    header->addStretch(1);
    m_previous = d::arrowButton(u"chevron.up"_s, appLocalized(CatalogueKey(u"上个月"_s)), this);
    connect(m_previous, &StyledButton::clicked, this, [this] { stepMonth(-1); });
    header->addWidget(m_previous);
    m_next = d::arrowButton(u"chevron.down"_s, appLocalized(CatalogueKey(u"下个月"_s)), this);
    connect(m_next, &StyledButton::clicked, this, [this] { stepMonth(1); });
    header->addWidget(m_next);
    column->addLayout(header);
    column->addSpacing(16);

    auto *weekdayRow = new QHBoxLayout;
    weekdayRow->setSpacing(4);
    // Stretches on both sides, with the same cell width and gap of 4 as the day rows, keep each
    // heading centred over its column.
    weekdayRow->addStretch(1);
    for (const QString &name : m_weekdays) {
        QLabel *label = makePlainTextLabel(name, 14, FontWeight::regular, secondaryTextColor(), this);
        label->setFixedWidth(kCell);
        label->setAlignment(Qt::AlignCenter);
        weekdayRow->addWidget(label);
        m_weekdayLabels.append(label);
    }
    weekdayRow->addStretch(1);
    column->addLayout(weekdayRow);
    column->addSpacing(8);

    m_grid = new QWidget(this);
    auto *rows = new QVBoxLayout(m_grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (int r = 0; r < kRows; ++r) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addStretch(1);
        for (int c = 0; c < 7; ++c) {
            auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), m_grid);
            button->setContent(new d::DayCell(button));
            button->setFixedSize(kCell, kCell);
            // The row and column are captured, not a date: date() reads m_month at the moment of
            // the click, so the connection stays right after the month has changed.
            connect(button, &StyledButton::clicked, this, [this, r, c] {
                if (m_onPick)
                    m_onPick(date(r, c));
            });
            row->addWidget(button);
            // Appended row by row, so the button at row r, column c has index r * 7 + c (row 2,
            // column 3 is 17). dayButton() and refresh() count on this order.
            m_days.append(button);
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    column->addWidget(m_grid);

    m_monthAnimation = new SpringAnimation(this);
    m_monthAnimation->setTimingCurve(easeInOutCurve(), Milliseconds(150));
    connect(m_monthAnimation, &SpringAnimation::valueChanged, this,
            [this](const QVariant &value) { setGridFade(value.toReal()); });
    // Sets full opacity explicitly at the end, so the grid does not depend on the animation's last
    // value being exactly 1.
    connect(m_monthAnimation, &SpringAnimation::finished, this, [this] { setGridFade(1.0); });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { update(); });
}

CalendarPopover::CellLook CalendarPopover::cellLook(int row, int column) const
{
    namespace d = calendar_popover_detail;
    const Date day = date(row, column);
    const QDate local = d::localDate(day, m_cal);
    const QDate shown = d::localDate(m_month, m_cal);
    CellLook look;
    look.inMonth = local.year() == shown.year() && local.month() == shown.month();
    // Compared by day, so the selected Date may be any instant of its day.
    look.chosen = m_selected && m_cal.isDate(day, *m_selected);
    look.today = m_cal.isDate(day, Clock::shared().now());
    // The set holds starts of days, so the cell's date is reduced to its start before the lookup;
    // any other instant of the day would not be found.
    look.hasRecordings = m_recordingDays.contains(m_cal.startOfDay(day));
    return look;
}

QString CalendarPopover::monthTitle() const
{
    return cachedDateFormatter(m_cal, u"yyyy年M月"_s, u"MMMM yyyy"_s).string(m_month);
}

void CalendarPopover::refresh()
{
    namespace d = calendar_popover_detail;
    m_title->setText(monthTitle());
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 7; ++c) {
            StyledButton *button = m_days.at(r * 7 + c);
            const CellLook look = cellLook(r, c);
            // The cast relies on build() having given each button a DayCell as its content.
            static_cast<d::DayCell *>(button->content())->show(d::localDate(date(r, c), m_cal).day(), look);
            button->setToolTip(look.hasRecordings ? appLocalized(CatalogueKey(u"这一天有录音"_s)) : QString());
            // The cell paints only the day's number; the whole date is what it is announced by.
            button->setAccessibleName(
                cachedDateFormatter(m_cal, u"yyyy年M月d日 EEEE"_s, u"EEEE, MMMM d, yyyy"_s).string(date(r, c)));
        }
    }
}

// An empty result from the calendar leaves the month and the cells as they are. Otherwise the
// cells get their new numbers before the fade starts, so it is the new month that fades in; a
// hidden popover changes without animation.
void CalendarPopover::stepMonth(int months)
{
    const std::optional<Date> moved = m_cal.addingMonths(months, m_month);
    if (!moved)
        return;
    m_month = *moved;
    refresh();
    if (isVisible())
        m_monthAnimation->animate(0.0, 1.0);
}

void CalendarPopover::setGridFade(qreal fade)
{
    // as_const keeps the loop from detaching the shared list, which would copy it on an animation
    // frame.
    for (StyledButton *button : std::as_const(m_days))
        static_cast<calendar_popover_detail::DayCell *>(button->content())->setFade(fade);
}

// The month is shown first and the pick reported last, as the callback may close the popover. It
// receives the current instant, not the start of the day, and an empty callback is skipped because
// calling one throws.
void CalendarPopover::selectToday()
{
    if (const std::optional<Date> month = startOfMonth(Clock::shared().now(), m_cal)) {
        m_month = *month;
        refresh();
    }
    if (m_onPick)
        m_onPick(Clock::shared().now());
}

void CalendarPopover::showEvent(QShowEvent *event)
{
    // Each showing returns to the selected day's month, even if the user had stepped away from it.
    // Without a selected day the month last set stays, which at first is the current one.
    if (m_selected) {
        if (const std::optional<Date> month = startOfMonth(*m_selected, m_cal)) {
            m_month = *month;
            refresh();
        }
    }
    QWidget::showEvent(event);
}

void CalendarPopover::changeEvent(QEvent *event)
{
    // refresh() looks up the title, the tooltips and the accessible names again, so they follow
    // the new language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace pelko
