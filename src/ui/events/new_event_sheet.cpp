/*
 * Builds the sheet that creates or edits an event and keeps its state in members, apart from the
 * title, place and notes, which live in their fields. A control's change goes to a setter, the
 * setter stores the value and calls sync(), and sync() writes the whole state back to the
 * controls. m_syncing marks those writes, so the signals they cause are not taken for edits. The
 * constructor has to run build() before prepare(), which fills the fields from an existing event,
 * a suggested one or defaults. save() turns the state into a ManualEvent, hands it to the handler
 * and closes the sheet.
 */
#include "ui/events/new_event_sheet.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "events/event_days.h"
#include "events/local_reminders.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "ui/events/events_card_background.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/date_time_fields.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/recording/recording_fades.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace new_event_sheet_detail {

// The sheet's fields, as high as they are up to what the window leaves the sheet; past that they scroll, so the
// sheet and its buttons stay inside a small window whatever the reminder's rows add.
class FormScroll : public QScrollArea
{
public:
    // The horizontal bar is off and the body is resized to the viewport, so the fields adapt to
    // the width and scroll only up and down.
    explicit FormScroll(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
    }
    void setBody(QWidget *body)
    {
        body->setAutoFillBackground(false);
        setWidget(body);
        body->installEventFilter(this);
    }
    // `most` is negative when the header, buttons and margins alone exceed the room; it is then
    // held at 0. The new hint takes effect through updateGeometry().
    void setMostHeight(int most)
    {
        m_most = std::max(most, 0);
        updateGeometry();
    }
    // Fields wanting 500 with at most 400 allowed give a hint of 400, and the rest scrolls.
    QSize sizeHint() const override
    {
        const QSize wanted = widget() ? widget()->sizeHint() : QSize();
        return {wanted.width(), std::min(wanted.height(), m_most)};
    }
    // The same as the hint, so the layout can't squeeze the fields below the height worked out for
    // them.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The fields changed what they need (a reminder's rows shown): the sheet is sized again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // No limit until the room for the sheet is known.
    int m_most = QWIDGETSIZE_MAX;
};


// A row a toggle brings in fades in along the toggle spring (at once with reduce motion or unseen); a row it takes
// away goes at once, so the card closes up without a gap.
void revealRow(QWidget *row, bool shown)
{
    // The fade is made on the first call and kept as a child of the row, so later calls reuse it.
    // Looking only at direct children keeps a fade deeper inside the row from being taken for the
    // row's own.
    auto *fade = row->findChild<FadeTransition *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fade) {
        fade = new FadeTransition(row);
        fade->setSpring(standardSpring());
    }
    fade->setShown(shown);
    if (!shown)
        fade->settle();
}

constexpr qreal kRowPadding = 16;
constexpr int kRowHeight = 52;
constexpr qreal kBodySize = 13;

// A card of the form: a rounded rectangle in the panel fill.
class FormCard : public QWidget
{
public:
    explicit FormCard(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    // The cast holds because the constructor installs a QVBoxLayout and the card keeps it.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintPanelCard(this, 16);
    }
};

// A hairline between the rows of a card, inset past the row symbols.
class RowDivider : public QWidget
{
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // 48 is where a row's text starts: 16 padding, 22 for the symbol and 10 spacing.
        painter.fillRect(QRectF(48, 0, width() - 48, 1), primaryTextColor().withOpacity(0.07).color());
    }
};

// The course's dot: the brand colour with a course chosen, else a faint secondary.
class CourseDot : public QWidget
{
public:
    // The dot asks `chosen` on each paint and keeps no copy, so whoever changes the answer must
    // also call update(), as sync() does. Its width of 22 matches the row symbols and keeps the
    // rows aligned.
    CourseDot(std::function<bool()> chosen, QWidget *parent) : QWidget(parent), m_chosen(std::move(chosen))
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_chosen() ? themeBrandColor().color() : secondaryTextColor().withOpacity(0.5).color());
        painter.drawEllipse(QRectF(6, 6, 10, 10));
    }

private:
    std::function<bool()> m_chosen;
};

// "No Date": secondary text on a faint capsule, 34 high.
class NoDateStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{kBodySize, FontWeight::regular}; }
    qreal horizontalPadding() const override { return 12; }
    std::optional<qreal> height() const override { return 34; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryTextColor().withOpacity(0.06).color());
        // A radius of half the height makes the ends round whatever the width.
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }
};

// The two buttons at the bottom: 38-high capsules, Cancel on the hover fill, Add in the brand colour.
class SheetCapsuleStyle : public ButtonStyle
{
public:
    explicit SheetCapsuleStyle(bool primary) : m_primary(primary) {}
    std::optional<TextStyle> textStyle() const override
    {
        return TextStyle{14, m_primary ? FontWeight::semibold : FontWeight::medium};
    }
    std::optional<qreal> height() const override { return 38; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return m_primary ? themeOnBrandColor().color() : primaryTextColor().color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.setPen(Qt::NoPen);
        // Only the main button shows that it is disabled, by fading to 0.4; Cancel looks the same
        // in both states.
        if (m_primary)
            painter.setBrush(themeBrandColor().withOpacity(state.enabled ? 1.0 : 0.4).color());
        else
            painter.setBrush(themePanelHoverFill().color());
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }

private:
    bool m_primary;
};

// Plain fields and pickers drawn on the card: clear base, the theme's text colours.
void stylePlainInput(QWidget *input, qreal size, FontWeight weight)
{
    // Run once now and again on every colour change, because a palette holds fixed colours and
    // would keep those of the old appearance. With the input as context the connection ends when
    // the input goes.
    const auto apply = [input, size, weight] {
        input->setFont(appFont(size, weight));
        QPalette palette = input->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, primaryTextColor().color());
        palette.setColor(QPalette::WindowText, primaryTextColor().color());
        palette.setColor(QPalette::ButtonText, primaryTextColor().color());
        palette.setColor(QPalette::PlaceholderText, secondaryTextColor().withOpacity(0.7).color());
        input->setPalette(palette);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, input, apply);
}

// Makes a row and hands back both the widget and, through `layout`, the line its contents go into.
// The caller adds the widget to a card.
QWidget *row(QWidget *parent, int spacing, QHBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    widget->setMinimumHeight(kRowHeight);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(int(kRowPadding), 0, int(kRowPadding), 0);
    line->setSpacing(spacing);
    *layout = line;
    return widget;
}

TintedSymbol *rowSymbol(const QString &name, const AdaptiveColor &color, qreal size, QWidget *parent)
{
    auto *symbol = new TintedSymbol(name, color, size, parent);
    symbol->setFixedWidth(22);
    return symbol;
}

// Returns the local time on that day, or an invalid value if neither the time nor a replacement
// exists, so callers check isValid().
QDateTime localDateTime(QDate day, int hour, int minute)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime wanted(day, QTime(hour, minute), zone);
    // Where the clock jumps from 2:00 to 3:00, a wanted 2:30 that comes out invalid goes on to the
    // search below and becomes 3:00.
    if (wanted.isValid())
        return wanted;
    // A time the clock skips on the day of a spring change reads as the first moment after the skip, the change
    // itself: a time typed into that hour is kept as near as the clock allows, not dropped.
    const QTimeZone::OffsetData change = zone.nextTransition(QDateTime(day.addDays(-1), QTime(12, 0), zone));
    if (change.atUtc.isValid()) {
        const QDateTime after = change.atUtc.toTimeZone(zone);
        // The next change may lie months ahead; it counts only if it falls on this day and ends
        // after the wanted time.
        if (after.date() == day && after.time() > QTime(hour, minute))
            return after;
    }
    return wanted;
}

} // namespace new_event_sheet_detail

// Minutes before the event, from 0 (at its time) to 1440 (a day), 2880 (two days) and 10080 (a
// week). sync() copies the list before adding to it, so this shared one stays as it is.
const QList<qint64> &NewEventSheet::leadChoices()
{
    static const QList<qint64> choices{0, 5, 15, 30, 60, 120, 1440, 2880, 10080};
    return choices;
}

NewEventSheet::NewEventSheet(Date initialDate, std::optional<ManualEvent> existing, std::optional<StudyEvent> prefill,
                             LibraryStore *library, SaveHandler onSave, QWidget *parent)
    : QDialog(parent), m_initialDate(initialDate), m_existing(std::move(existing)), m_prefill(std::move(prefill)),
      m_library(library), m_onSave(std::move(onSave))
{
    setWindowModality(Qt::WindowModal);
    setObjectName(u"NewEventSheet"_s);
    const QDateTime now = Clock::shared().now().toDateTime().toLocalTime();
    // Valid values for the members while build() runs; prepare() replaces all three.
    m_day = now.date();
    m_start = Clock::shared().now();
    m_end = m_start;
    // The controls must exist before prepare(), which writes the texts straight into them. Filling
    // the title already triggers a sync() with the state half set; the one at the end puts every
    // control right.
    build();
    if (m_library) {
        connect(m_library, &LibraryStore::contentsChanged, this, &NewEventSheet::reloadCourses);
        connect(m_library, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int) {
            // Edits are reported for other kinds of record too; only a course can change the names
            // or the order in the menu.
            if (dynamic_cast<CourseCategory *>(record))
                reloadCourses();
        });
    }
    prepare();
    reloadCourses();
    sync();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    SheetFit::attach(this, [this](QSize room) {
        // What the header, the buttons and the margins take; the fields have the rest.
        const QMargins margins = layout()->contentsMargins();
        // Two spacings, one above the fields and one below. With a header of 21, buttons of 38,
        // margins of 48 and spacings of 36 the chrome is 143, so a room of 600 leaves 457 for the
        // fields.
        const int chrome = margins.top() + margins.bottom() + m_header->sizeHint().height()
                           + m_add->sizeHint().height() + 2 * layout()->spacing();
        m_formScroll->setMostHeight(room.height() - chrome);
    });
}

// Without the hide() the fields would lose the focus only while the base class deletes its
// children, when this class's members are already gone and the editingFinished handlers would
// still reach for them.
NewEventSheet::~NewEventSheet()
{
    // Hidden while whole: a field losing the keyboard reports what was typed into it to this sheet.
    hide();
}

void NewEventSheet::build()
{
    namespace d = new_event_sheet_detail;
    setFixedWidth(int(kWidth));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);
    // The sheet takes the size its layout asks for, so it grows and shrinks when rows appear or go
    // and can't be resized by hand.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    m_header = makePlainTextLabel(QString(), 17, FontWeight::semibold, primaryTextColor(), this);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setFixedWidth(int(kWidth) - 48);
    stack->addWidget(m_header);

    m_formScroll = new d::FormScroll(this);
    // Made without a parent; the scroll area takes ownership in setBody().
    auto *body = new QWidget;
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    m_formScroll->setBody(body);
    stack->addWidget(m_formScroll);

    // Title.
    auto *titleCard = new d::FormCard(this);
    titleCard->setMinimumHeight(96);
    m_titleField = new QPlainTextEdit(titleCard);
    m_titleField->setFrameShape(QFrame::NoFrame);
    // Fields that show no label of their own are named for a screen reader, which gives a placeholder only as the
    // description.
    m_titleField->setPlaceholderText(bilingualText(u"事件名称，例如：期中考试"_s, u"Event name, e.g. Midterm exam"));
    m_titleField->setAccessibleName(m_titleField->placeholderText());
    m_titleField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves to the next field; otherwise it would be typed into the title.
    m_titleField->setTabChangesFocus(true);
    m_titleField->viewport()->setAutoFillBackground(false);
    m_titleField->document()->setDocumentMargin(0);
    m_titleField->installEventFilter(this);
    d::stylePlainInput(m_titleField, 22, FontWeight::bold);
    const auto fitTitle = [this] {
        // One to three lines: the field grows with its text.
        const QFontMetricsF metrics(m_titleField->font());
        // For a plain text edit the document's height is a number of lines, not pixels. An empty
        // title counts as one line, and a title of five lines shows three and scrolls.
        const int lines = std::clamp(int(m_titleField->document()->size().height()), 1, 3);
        m_titleField->setFixedHeight(int(std::ceil(lines * metrics.lineSpacing())) + 4);
    };
    fitTitle();
    // Besides the height, the title decides whether Add is enabled, so each change goes through
    // sync().
    connect(m_titleField->document(), &QTextDocument::contentsChanged, this, [this, fitTitle] {
        fitTitle();
        sync();
    });
    titleCard->column()->setContentsMargins(16, 16, 16, 16);
    titleCard->column()->addWidget(m_titleField);
    titleCard->column()->addStretch(1);
    form->addWidget(titleCard);

    // Date and times.
    auto *dateCard = new d::FormCard(this);
    QHBoxLayout *dateLine = nullptr;
    QWidget *dateRow = d::row(dateCard, 10, &dateLine);
    dateLine->addWidget(d::rowSymbol(u"calendar"_s, secondaryTextColor(), 15, dateRow));
    m_dateEdit = new DateField(dateRow);
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(AppLanguage::current() == AppLanguage::zhHans ? u"yyyy年M月d日"_s
                                                                                : u"MMM d, yyyy"_s);
    m_dateEdit->setAccessibleName(bilingualText(u"日期"_s, u"Date"));
    d::stylePlainInput(m_dateEdit, d::kBodySize, FontWeight::regular);
    // sync() sets the date as well, which emits the same signal; only a change made outside those
    // writes is an edit.
    connect(m_dateEdit, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (!m_syncing)
            setDay(date);
    });
    // While typing, the field in use is left alone. Once the entry is finished all three are
    // written again, so the field shows the value the sheet really kept.
    connect(m_dateEdit, &QAbstractSpinBox::editingFinished, this, [this] { showDateAndTimes(nullptr); });
    dateLine->addWidget(m_dateEdit);
    m_noDate = new StyledButton(std::make_unique<d::NoDateStyle>(), bilingualText(u"未定日期"_s, u"No Date"), dateRow);
    connect(m_noDate, &StyledButton::clicked, this, [this] { setHasDate(true); });
    dateLine->addWidget(m_noDate);
    dateLine->addStretch(1);
    dateLine->addSpacing(4);
    m_allDayBox = new QWidget(dateRow);
    auto *allDayLine = new QHBoxLayout(m_allDayBox);
    allDayLine->setContentsMargins(0, 0, 0, 0);
    allDayLine->setSpacing(8);
    allDayLine->addWidget(makePlainTextLabel(bilingualText(u"全天"_s, u"All-day"), d::kBodySize,
                                             FontWeight::regular, primaryTextColor(), m_allDayBox));
    m_allDaySwitch = new ElasticSwitch(QString(), m_allDayBox);
    m_allDaySwitch->setAccessibleName(bilingualText(u"全天"_s, u"All-day"));
    connect(m_allDaySwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_syncing)
            setAllDay(on);
    });
    allDayLine->addWidget(m_allDaySwitch);
    dateLine->addWidget(m_allDayBox);
    dateCard->column()->addWidget(dateRow);
    m_timeDivider = new d::RowDivider(dateCard);
    dateCard->column()->addWidget(m_timeDivider);
    QHBoxLayout *timeLine = nullptr;
    m_timeRow = d::row(dateCard, 8, &timeLine);
    timeLine->addWidget(d::rowSymbol(u"clock"_s, secondaryTextColor(), 15, m_timeRow));
    m_startEdit = new TimeField(m_timeRow);
    m_endEdit = new TimeField(m_timeRow);
    m_startEdit->setAccessibleName(bilingualText(u"开始时间"_s, u"Start time"));
    m_endEdit->setAccessibleName(bilingualText(u"结束时间"_s, u"End time"));
    for (QTimeEdit *edit : {m_startEdit, m_endEdit}) {
        edit->setDisplayFormat(u"HH:mm"_s);
        d::stylePlainInput(edit, d::kBodySize, FontWeight::regular);
    }
    connect(m_startEdit, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!m_syncing)
            setStartTime(time);
    });
    connect(m_endEdit, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!m_syncing)
            setEndTime(time);
    });
    // A finished entry may differ from what was typed, for example an end moved to the minimum
    // span, and this shows the result.
    for (QTimeEdit *edit : {m_startEdit, m_endEdit})
        connect(edit, &QAbstractSpinBox::editingFinished, this, [this] { showDateAndTimes(nullptr); });
    timeLine->addWidget(m_startEdit);
    timeLine->addWidget(makePlainTextLabel(u"–"_s, d::kBodySize, FontWeight::regular, secondaryTextColor(), m_timeRow));
    timeLine->addWidget(m_endEdit);
    timeLine->addStretch(1);
    dateCard->column()->addWidget(m_timeRow);
    form->addWidget(dateCard);

    // Location and notes.
    const auto fieldCard = [this, form](const QString &symbol, const QString &placeholder) {
        // The row pairs a symbol with a field that takes the remaining width. The placeholder also
        // serves as the accessible name, since the row has no label.
        auto *card = new d::FormCard(this);
        QHBoxLayout *line = nullptr;
        QWidget *fieldRow = d::row(card, 10, &line);
        line->addWidget(d::rowSymbol(symbol, secondaryTextColor(), 14, fieldRow));
        auto *field = new QLineEdit(fieldRow);
        field->setFrame(false);
        field->setPlaceholderText(placeholder);
        field->setAccessibleName(placeholder);
        d::stylePlainInput(field, d::kBodySize, FontWeight::regular);
        line->addWidget(field, 1);
        card->column()->addWidget(fieldRow);
        form->addWidget(card);
        return field;
    };
    m_location = fieldCard(u"mappin.and.ellipse"_s, bilingualText(u"添加地点"_s, u"Add Location"));
    m_notes = fieldCard(u"text.alignleft"_s, bilingualText(u"添加备注或链接"_s, u"Add Notes or URL"));

    // Course.
    auto *courseCard = new d::FormCard(this);
    QHBoxLayout *courseLine = nullptr;
    QWidget *courseRow = d::row(courseCard, 10, &courseLine);
    m_courseDot = new d::CourseDot([this] { return m_categoryID.has_value(); }, courseRow);
    courseLine->addWidget(m_courseDot);
    m_course = new QComboBox(courseRow);
    m_course->setFrame(false);
    m_course->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Named as what it picks, and so is the list it opens, which takes the keys while it is up.
    m_course->setAccessibleName(bilingualText(u"课程"_s, u"Course"_s));
    m_course->view()->setAccessibleName(m_course->accessibleName());
    d::stylePlainInput(m_course, d::kBodySize, FontWeight::regular);
    // activated comes only from the user's choice, not from the refill in sync(), so this needs no
    // m_syncing check; the lead menu works the same way.
    connect(m_course, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_course->itemData(index);
        // The "All" entry carries an empty value, which stands for no course.
        setCategoryID(value.isValid() && !value.isNull() ? std::optional<QUuid>(value.toUuid()) : std::nullopt);
    });
    courseLine->addWidget(m_course);
    courseLine->addStretch(1);
    courseCard->column()->addWidget(courseRow);
    form->addWidget(courseCard);

    // Reminder.
    auto *remindCard = new d::FormCard(this);
    QHBoxLayout *remindLine = nullptr;
    QWidget *remindRow = d::row(remindCard, 10, &remindLine);
    remindLine->addWidget(d::rowSymbol(u"bell.fill"_s, AdaptiveColor::fromValues(0xFF9500, 0xFF9F0A), 14, remindRow));
    remindLine->addWidget(makePlainTextLabel(bilingualText(u"提醒"_s, u"Reminder"), d::kBodySize, FontWeight::regular,
                                             primaryTextColor(), remindRow));
    remindLine->addStretch(1);
    m_remindSwitch = new ElasticSwitch(QString(), remindRow);
    m_remindSwitch->setAccessibleName(bilingualText(u"提醒"_s, u"Reminder"));
    connect(m_remindSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_syncing)
            setRemind(on);
    });
    remindLine->addWidget(m_remindSwitch);
    remindCard->column()->addWidget(remindRow);
    m_leadDivider = new d::RowDivider(remindCard);
    remindCard->column()->addWidget(m_leadDivider);
    QHBoxLayout *leadLine = nullptr;
    m_leadRow = d::row(remindCard, 10, &leadLine);
    leadLine->addWidget(d::rowSymbol(u"alarm.fill"_s, AdaptiveColor::fromValues(0xAF52DE, 0xBF5AF2), 14, m_leadRow));
    leadLine->addWidget(makePlainTextLabel(bilingualText(u"提前"_s, u"Alert"), d::kBodySize, FontWeight::regular,
                                           primaryTextColor(), m_leadRow));
    leadLine->addStretch(1);
    m_leadMenu = new QComboBox(m_leadRow);
    m_leadMenu->setFrame(false);
    m_leadMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_leadMenu->setAccessibleName(bilingualText(u"提前提醒"_s, u"Alert"_s));
    m_leadMenu->view()->setAccessibleName(m_leadMenu->accessibleName());
    d::stylePlainInput(m_leadMenu, d::kBodySize, FontWeight::regular);
    connect(m_leadMenu, &QComboBox::activated, this,
            [this](int index) { setLead(m_leadMenu->itemData(index).toLongLong()); });
    leadLine->addWidget(m_leadMenu);
    remindCard->column()->addWidget(m_leadRow);
    m_allDayNote = makePlainTextLabel(
        bilingualText(u"全天事件在当天早上 9 点按「提前」时间提醒。"_s,
                      u"All-day events remind at 9:00 AM that day, minus the alert time."),
        12, FontWeight::regular, secondaryTextColor(), remindCard);
    m_allDayNote->setWordWrap(true);
    m_allDayNote->setContentsMargins(16, 0, 16, 10);
    remindCard->column()->addWidget(m_allDayNote);
    form->addWidget(remindCard);

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new StyledButton(std::make_unique<d::SheetCapsuleStyle>(false), bilingualText(u"取消"_s, u"Cancel"), this);
    m_add = new StyledButton(std::make_unique<d::SheetCapsuleStyle>(true), bilingualText(u"添加"_s, u"Add"), this);
    for (StyledButton *button : {m_cancel, m_add}) {
        // Both buttons expand with the same stretch, so they share the width evenly whatever their
        // texts.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    connect(m_cancel, &StyledButton::clicked, this, &QDialog::reject);
    connect(m_add, &StyledButton::clicked, this, &NewEventSheet::save);
    stack->addLayout(buttons);
}

// Puts the local hour and minute of `moment` on another day and drops the seconds: 14:30:20
// becomes 14:30:00 there. If the time can't be read 9:00 is used, and if it can't be placed, the
// start of the day.
Date NewEventSheet::timeOnDay(Date moment, QDate day)
{
    const QTime time = moment.toDateTime().toLocalTime().time();
    const QDateTime combined = new_event_sheet_detail::localDateTime(day, time.isValid() ? time.hour() : 9,
                                                                     time.isValid() ? time.minute() : 0);
    if (!combined.isValid())
        return Date::fromDateTime(QDateTime(day.startOfDay()));
    return Date::fromDateTime(combined);
}

Date NewEventSheet::nineOnDay(QDate day)
{
    const QDateTime nine = new_event_sheet_detail::localDateTime(day, 9, 0);
    return nine.isValid() ? Date::fromDateTime(nine) : Date::fromDateTime(day.startOfDay());
}

// Fills the state in order of precedence: an existing event, then a suggested one, then a blank
// sheet. Each starts from 9:00 to 10:00 on the initial day, so fields the source doesn't set still
// hold usable values.
void NewEventSheet::prepare()
{
    const QDateTime initial = m_initialDate.toDateTime().toLocalTime();
    m_day = initial.date();
    const QDateTime nine = new_event_sheet_detail::localDateTime(m_day, 9, 0);
    m_start = nine.isValid() ? Date::fromDateTime(nine) : m_initialDate;
    m_end = m_start.addingTimeInterval(3600);
    if (m_existing) {
        const ManualEvent &event = *m_existing;
        m_titleField->setPlainText(event.title);
        m_day = event.dueDate().toDateTime().toLocalTime().date();
        m_allDay = !event.hasTime;
        m_hasDate = !event.undated;
        // An all-day event has no clock time to offer, so the 9:00 to 10:00 default stays ready
        // for when all-day is switched off. Its date may differ from m_day, as buildEvent() takes
        // only the clock time.
        if (event.hasTime) {
            m_start = event.date;
            // An event stored without an end is shown as lasting one hour.
            m_end = event.endDate.value_or(event.date.addingTimeInterval(3600));
        }
        m_location->setText(event.location);
        m_notes->setText(event.notes);
        m_categoryID = event.categoryID;
        m_remind = event.remind;
        // buildEvent() stores a lead of 0 when the reminder is off, so that value is not taken
        // over as if it had been chosen.
        if (event.remind)
            m_lead = event.leadMinutes;
        return;
    }
    if (m_prefill) {
        const StudyEvent &row = *m_prefill;
        m_titleField->setPlainText(row.task);
        // Without a due date the initial day is kept underneath, and the sheet opens on "No Date".
        m_day = row.due.value_or(m_initialDate).toDateTime().toLocalTime().date();
        m_hasDate = row.due.has_value();
        m_allDay = false;
        m_location->setText(row.location.value_or(QString()));
        m_notes->setText(row.notes.value_or(QString()));
        m_remind = row.remind;
        return;
    }
    // Reached only by a blank sheet: the title gets the keyboard when the sheet is first shown,
    // while a filled one opens without moving the focus there.
    m_titleFocused = true;
}

void NewEventSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_prepared is set after the first show, so hiding the sheet and showing it again doesn't
    // take the focus from another field.
    if (m_titleFocused && !m_prepared) {
        m_titleField->setFocus(Qt::OtherFocusReason);
        activateWindow();
    }
    m_prepared = true;
}

QString NewEventSheet::title() const
{
    return m_titleField->toPlainText();
}

// A title of spaces alone counts as empty, in line with the trimming in buildEvent().
bool NewEventSheet::canSave() const
{
    return !title().trimmed().isEmpty();
}

QString NewEventSheet::headerText() const
{
    return isEditing() ? bilingualText(u"编辑事件"_s, u"Edit Event") : bilingualText(u"新建事件"_s, u"New Event");
}

// An id that isn't among the loaded courses, for instance after a failed fetch, reads as "All";
// m_categoryID itself is left as it is.
QString NewEventSheet::courseLabel() const
{
    if (m_categoryID) {
        for (const auto &course : m_courses) {
            if (course.first == *m_categoryID)
                return course.second;
        }
    }
    return bilingualText(u"全部"_s, u"All");
}

// Only the day changes. m_start and m_end keep their own dates, and buildEvent() moves their clock
// times to this day.
void NewEventSheet::setDay(QDate day)
{
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    sync();
}

void NewEventSheet::setAllDay(bool allDay)
{
    m_allDay = allDay;
    sync();
}

void NewEventSheet::setHasDate(bool hasDate)
{
    m_hasDate = hasDate;
    sync();
}

// Moving the start keeps the length: 9:00 to 10:30 moved to 14:00 becomes 14:00 to 15:30. A length
// below the minimum span is raised to it.
void NewEventSheet::setStartTime(QTime time)
{
    const QDate startDay = m_start.toDateTime().toLocalTime().date();
    const QDateTime moved = new_event_sheet_detail::localDateTime(startDay, time.hour(), time.minute());
    if (!moved.isValid())
        return;
    // The length is measured from the old start, which the next line overwrites.
    const Date oldStart = m_start;
    m_start = Date::fromDateTime(moved);
    m_end = m_start.addingTimeInterval(std::max(m_end.timeIntervalSince(oldStart), double(kMinimumSpanSeconds)));
    sync();
}

void NewEventSheet::setEndTime(QTime time)
{
    QDate day = m_start.toDateTime().toLocalTime().date();
    QDateTime candidate = new_event_sheet_detail::localDateTime(day, time.hour(), time.minute());
    if (!candidate.isValid())
        return;
    // An end before the start is the same time on the next day: a class past midnight.
    if (Date::fromDateTime(candidate) < m_start)
        candidate = new_event_sheet_detail::localDateTime(day.addDays(1), time.hour(), time.minute());
    // An end equal to the start isn't before it, so it stays on the same day and is pushed out to
    // the minimum span. With a start of 22:00, an end of 1:00 lands on the next day, three hours
    // later.
    m_end = std::max(Date::fromDateTime(candidate), m_start.addingTimeInterval(kMinimumSpanSeconds));
    sync();
}

void NewEventSheet::setCategoryID(const std::optional<QUuid> &id)
{
    m_categoryID = id;
    sync();
}

void NewEventSheet::setRemind(bool remind)
{
    // m_lead is kept while the reminder is off, so switching it on again brings back the same
    // choice.
    m_remind = remind;
    sync();
}

void NewEventSheet::setLead(qint64 minutes)
{
    m_lead = minutes;
    sync();
}

// Keeps copies of the ids and names and no pointers to the records, so the list doesn't depend on
// how long those live. No library, or a failed fetch, leaves the list empty and the menu with
// "All" alone.
void NewEventSheet::reloadCourses()
{
    m_courses.clear();
    if (m_library) {
        QList<CourseCategory *> folders = m_library->fetchCategories().value_or(QList<CourseCategory *>());
        // Stable, so courses with the same index keep the order they were fetched in.
        std::stable_sort(folders.begin(), folders.end(), [](const CourseCategory *a, const CourseCategory *b) {
            return a->sortIndex() < b->sortIndex();
        });
        for (const CourseCategory *folder : folders)
            m_courses.append({folder->id(), folder->name()});
    }
    sync();
}

// Writes the whole state to the controls. Setting a switch, a date or a time emits its change
// signal, and the guard makes those handlers skip their setters; a call that arrives during the
// writes returns at once.
void NewEventSheet::sync()
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_header->setText(headerText());
    m_add->setEnabled(canSave());

    m_dateEdit->setVisible(m_hasDate);
    m_noDate->setVisible(!m_hasDate);
    m_allDayBox->setVisible(m_hasDate);
    m_allDaySwitch->setChecked(m_allDay);
    const bool showTimes = m_hasDate && !m_allDay;
    new_event_sheet_detail::revealRow(m_timeDivider, showTimes);
    new_event_sheet_detail::revealRow(m_timeRow, showTimes);
    // The focused field is passed over, so a half-typed time isn't overwritten, while the others
    // follow: typing a new start moves the end at once.
    showDateAndTimes(QApplication::focusWidget());

    // The menu is rebuilt every time, so a renamed, added or removed course shows up. Index 0 is
    // "All" and stays chosen if no course matches.
    m_course->clear();
    m_course->addItem(bilingualText(u"全部"_s, u"All"), QVariant());
    int courseIndex = 0;
    for (const auto &course : m_courses) {
        m_course->addItem(course.second, course.first);
        if (m_categoryID && course.first == *m_categoryID)
            courseIndex = int(m_course->count() - 1);
    }
    m_course->setCurrentIndex(courseIndex);
    m_courseDot->update();

    m_remindSwitch->setChecked(m_remind);
    new_event_sheet_detail::revealRow(m_leadDivider, m_remind);
    new_event_sheet_detail::revealRow(m_leadRow, m_remind);
    // A copy, since a lead from elsewhere may be added: a stored 45 is offered after the nine
    // usual ones.
    QList<qint64> leads = leadChoices();
    // A lead stored outside the choices stays offered until another is chosen.
    if (!leads.contains(m_lead))
        leads.append(m_lead);
    m_leadMenu->clear();
    for (qint64 lead : leads)
        m_leadMenu->addItem(eventLeadLabel(lead), lead);
    // The lead is found in any case, because it was added above if it was missing.
    m_leadMenu->setCurrentIndex(int(leads.indexOf(m_lead)));
    // The note about 9:00 matters only for an all-day event with a reminder, which is the case
    // buildEvent() puts at that hour.
    new_event_sheet_detail::revealRow(m_allDayNote, m_remind && m_allDay);
    m_syncing = false;
    update();
}

// Shows the kept day and times in the three fields except the one in `typing`; null writes them
// all.
void NewEventSheet::showDateAndTimes(const QWidget *typing)
{
    // The earlier value is restored instead of false, because sync() calls this halfway through:
    // clearing the flag would make its later writes to the switches look like edits.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    if (m_dateEdit != typing)
        m_dateEdit->setDate(m_day);
    if (m_startEdit != typing)
        m_startEdit->setTime(m_start.toDateTime().toLocalTime().time());
    if (m_endEdit != typing)
        m_endEdit->setTime(m_end.toDateTime().toLocalTime().time());
    m_syncing = wasSyncing;
}

// Puts the parts together without changing the sheet. The event's moment depends on all-day and
// reminder; a timed event takes the clock time of m_start on m_day.
ManualEvent NewEventSheet::buildEvent() const
{
    Date moment;
    // The lead counts back from the event's moment, so an all-day event with a reminder sits at
    // 9:00: a lead of 60 means 8:00. Without a reminder it sits at the start of the day.
    if (m_allDay && m_remind)
        moment = nineOnDay(m_day);
    else if (m_allDay)
        moment = Date::fromDateTime(m_day.startOfDay());
    else
        moment = timeOnDay(m_start, m_day);

    ManualEvent event;
    // An edited event keeps its id, so the receiver can match it to the stored one; a new event
    // gets a fresh id.
    event.id = m_existing ? m_existing->id : QUuid::createUuid();
    event.title = title().trimmed();
    event.date = moment;
    event.hasTime = !m_allDay;
    event.notes = m_notes->text().trimmed();
    // An undated event has no moment to count back from, so its reminder is off whatever the
    // switch says.
    event.remind = m_remind && m_hasDate;
    event.leadMinutes = m_remind ? m_lead : 0;
    if (!m_allDay) {
        // Only the clock time is taken, so the next day has to be worked out again: 22:00 to 1:00
        // on the 10th first gives 1:00 on the 10th, which is before the start, and becomes 1:00 on
        // the 11th.
        Date end = timeOnDay(m_end, m_day);
        // The span crosses midnight: its end lies on the next day.
        if (m_end > m_start && end <= moment)
            end = timeOnDay(m_end, m_day.addDays(1));
        event.endDate = end;
    }
    event.location = m_location->text().trimmed();
    event.categoryID = m_categoryID;
    event.undated = !m_hasDate;
    // Editing keeps the link to the project the event came from; a suggested event brings its own.
    if (m_existing && m_existing->sourceProjectID)
        event.sourceProjectID = m_existing->sourceProjectID;
    else if (m_prefill)
        event.sourceProjectID = m_prefill->projectID;
    if (m_existing)
        event.sourceTitle = m_existing->sourceTitle;
    else if (m_prefill)
        event.sourceTitle = m_prefill->projectTitle;
    // The day is also stored as text in the system's time zone, and only for a dated all-day
    // event.
    if (m_allDay && m_hasDate)
        event.day = dayString(moment, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return event;
}

void NewEventSheet::save()
{
    // The disabled Add button isn't enough, since Return reaches this method directly.
    if (!canSave())
        return;
    const ManualEvent event = buildEvent();
    // The handler gets the event while the sheet is still open; closing comes after it returns.
    if (m_onSave)
        m_onSave(event);
    accept();
}

void NewEventSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return saves from any field that lets the key through. With an empty title save() does
        // nothing and the key is still used up. Other keys, such as Escape to cancel, keep the
        // dialog's own handling.
        save();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NewEventSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the title adds the event rather than breaking the line.
    if (watched == m_titleField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            save();
            // Reported as handled even if nothing could be saved, so Return doesn't start a new
            // line in an empty title either.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewEventSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeWindowBackground().color());
}

} // namespace pelko
