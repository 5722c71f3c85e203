/*
 * Supplies the painted widgets, the factory functions and the day and time conversions that
 * timetable sheets are put together from. Painted widgets ask for their colours at each paint and
 * only need a repaint when Appearance reports new colours, while standard Qt widgets carry a small
 * function that writes font or palette again on that signal. Factories give the new widget to the
 * parent passed in, and several hand further widgets back through reference parameters that the
 * caller must keep. The day conversions are a pair in the system time zone, so a day turned into a
 * Date and back stays the same day.
 */
#include "ui/timetable/timetable_editor_widgets.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/date_time_fields.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include "core/app_language.h"

#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimeEdit>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace pelko {

TimetableDayChip::TimetableDayChip(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(26);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

// The text in the semibold font it is painted with, rounded up, plus 12. A text 20.3 wide asks for
// 33.
QSize TimetableDayChip::sizeHint() const
{
    return QSize(qCeil(QFontMetricsF(appFont(12, FontWeight::semibold)).horizontalAdvance(text())) + 12, 26);
}

// Lets a row squeeze the chips well below their texts; paintEvent() then shrinks the font to fit.
QSize TimetableDayChip::minimumSizeHint() const
{
    return QSize(24, 26);
}

void TimetableDayChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, isChecked() ? themeBrandColor().color()
                                          : secondaryTextColor().withOpacity(0.12).color());
    QFont font = appFont(12, FontWeight::semibold);
    // Shrinks to 0.7 of its size before it would be cut.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text());
    const qreal room = bounds.width() - 6;
    // In a chip 24 wide the room is 18, so a text 24 wide is set at 0.75 of its size. One 30 wide
    // would need 0.6, is held at 0.7 and may still be cut. The second test keeps an empty text
    // from dividing by zero when the room is negative.
    if (natural > room && natural > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(0.7, room / natural));
    painter.setFont(font);
    painter.setPen(isChecked() ? QColor(Qt::white) : primaryTextColor().color());
    PaintedText::drawLine(painter, bounds.adjusted(3, 0, -3, 0), Qt::AlignCenter, text());
}

// Takes a function rather than a colour, so each paint asks for the current one and a change of
// appearance needs no more than an update().
TimetablePanel::TimetablePanel(std::function<QColor()> fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
{
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TimetablePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A radius of 0 gives a plain rectangle, which is how the same panel serves as a one pixel
    // divider.
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_fill());
}

TimetableSymbolView::TimetableSymbolView(const QString &name, qreal side, qreal symbolSize,
                                         std::function<QColor()> color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_symbolSize(symbolSize)
    , m_color(std::move(color))
{
    setFixedSize(qCeil(side), qCeil(side));
    // Presses go through to the widget underneath, so a symbol never blocks the control it
    // decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TimetableSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal half = m_symbolSize / 2;
    // A square of the symbol's size round the centre. With a side and a symbol size of 16 the half
    // is 8 and the square fills the widget from 0 to 16.
    paintSymbol(painter, QRectF(centre.x() - half, centre.y() - half, m_symbolSize, m_symbolSize),
                m_name, m_color());
}

QColor timetableOrange(qreal alpha)
{
    QColor orange(0xFF, 0x95, 0x00);
    orange.setAlphaF(float(alpha));
    return orange;
}

std::optional<TextStyle> TimetableFooterStyle::textStyle() const
{
    return TextStyle{14, m_primary ? FontWeight::semibold : FontWeight::medium};
}

std::optional<QColor> TimetableFooterStyle::foreground(const ButtonState &) const
{
    return m_primary ? QColor(Qt::white) : primaryTextColor().color();
}

void TimetableFooterStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, m_primary ? themeBrandColor().color() : themePanelHoverFill().color());
}

StyledButton *makeTimetableTextButton(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                                      QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), text, parent);
    // The colour is captured as an AdaptiveColor and resolved at each run, so the same function
    // serves the first set-up and every later change of appearance.
    const auto apply = [button, size, weight, color] {
        button->setFont(appFont(size, weight));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color.color());
        palette.setColor(QPalette::WindowText, color.color());
        button->setPalette(palette);
    };
    apply();
    // With the button as context the connection ends when the button is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, button, apply);
    return button;
}

QLineEdit *makeTimetableField(const QString &placeholder, qreal size, FontWeight weight, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    // The placeholder goes once something is typed; the field keeps its name.
    field->setAccessibleName(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    const auto apply = [field, size, weight] {
        field->setFont(appFont(size, weight));
        QPalette palette = field->palette();
        // The clear base lets the panel behind the field show through.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, primaryTextColor().color());
        palette.setColor(QPalette::PlaceholderText, secondaryTextColor().withOpacity(0.7).color());
        field->setPalette(palette);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, field, apply);
    return field;
}

void setUpTimetableSheet(QDialog *sheet, const QString &name, const QSize &size)
{
    sheet->setObjectName(name);
    sheet->setWindowModality(Qt::WindowModal);
    // Its size, no larger than the window leaves it; the list in it scrolls.
    SheetFit::attach(sheet, size);
    // The palette's window colour set below is painted only because the sheet fills its own
    // background.
    sheet->setAutoFillBackground(true);
    const auto background = [sheet] {
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, themeWindowBackground().color());
        sheet->setPalette(palette);
    };
    background();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, sheet, background);
}

// Returns the scroll area and sets list to the layout of its content. Rows must have that content,
// scroll->widget(), as their parent.
QScrollArea *makeTimetableScrollList(QWidget *parent, const QMargins &margins, int spacing, QVBoxLayout *&list)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so wrapped labels break to fit and no
    // horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    list = new QVBoxLayout(content);
    list->setContentsMargins(margins);
    list->setSpacing(spacing);
    // Comes after the layout is in place, as Qt expects of a widget handed to a scroll area, which
    // takes ownership of it here.
    scroll->setWidget(content);
    return scroll;
}

QWidget *makeTimetableAINotice(const QString &text, QWidget *parent)
{
    auto *notice = new TimetablePanel([] { return timetableOrange(0.12); }, 14, parent);
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    row->addWidget(new TimetableSymbolView(u"sparkles"_s, 16, 16, [] { return timetableOrange(); }, notice), 0,
                   Qt::AlignTop);
    QLabel *label = makePlainTextLabel(text, 12.5, FontWeight::regular, primaryTextColor(), notice);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return notice;
}

void addTimetableTermDays(QBoxLayout *layout, QWidget *parent, qreal labelSize, Date termStart, Date termEnd,
                          QDateEdit *&firstDay, QDateEdit *&lastDay)
{
    const auto dayRow = [&](const QString &label, QDateEdit *&edit) {
        auto *row = new QHBoxLayout;
        row->addWidget(makePlainTextLabel(label, labelSize, FontWeight::regular, primaryTextColor(), parent));
        row->addStretch();
        // The parameter is a reference to the caller's pointer, so this is where firstDay and
        // lastDay are filled.
        edit = makeTimetableDayEdit(parent);
        edit->setAccessibleName(label);
        row->addWidget(edit);
        layout->addLayout(row);
    };
    dayRow(bilingualText(u"学期第一天"_s, u"First day of term"_s), firstDay);
    dayRow(bilingualText(u"学期最后一天"_s, u"Last day of term"_s), lastDay);
    firstDay->setDate(timetableLocalDay(termStart));
    // The minimum is set before the last day, so an end that lies before the start is raised to
    // it: a start of 1 September and an end of 20 August show 1 September twice. Callers connect
    // to the fields afterwards and do not hear of this.
    lastDay->setMinimumDate(firstDay->date());
    lastDay->setDate(timetableLocalDay(termEnd));
}

// Only Cancel is connected here; what the confirm button does is left to the caller. The footer is
// returned without a parent and must be added to a layout.
QHBoxLayout *makeTimetableFooter(QDialog *sheet, const QString &confirmText, StyledButton *&cancel,
                                 StyledButton *&confirm)
{
    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    cancel = new StyledButton(std::make_unique<TimetableFooterStyle>(false), bilingualText(u"取消"_s, u"Cancel"_s),
                              sheet);
    confirm = new StyledButton(std::make_unique<TimetableFooterStyle>(true), confirmText, sheet);
    for (StyledButton *button : {cancel, confirm}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Equal stretch with an expanding policy gives both buttons the same share of the width,
        // whatever the length of their texts.
        footer->addWidget(button, 1);
    }
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, &QDialog::reject);
    return footer;
}

// Returns whether the key was used, so the caller knows when to pass it on. A disabled button
// ignores click(), but the key still counts as used and does not reach the dialog's own handling.
bool pressTimetableSheetKey(QKeyEvent *event, QAbstractButton *confirm, QAbstractButton *cancel)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirm->click();
        return true;
    case Qt::Key_Escape:
        cancel->click();
        return true;
    default:
        return false;
    }
}

QDateEdit *makeTimetableDayEdit(QWidget *parent)
{
    auto *edit = new DateField(parent);
    edit->setCalendarPopup(true);
    // Language and order of day, month and year follow the app's language, not the system's
    // locale.
    const QLocale locale = AppLanguage::current().locale();
    edit->setLocale(locale);
    edit->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
    edit->setFont(appFont(13, FontWeight::regular));
    return edit;
}

QTimeEdit *makeTimetableTimeEdit(QWidget *parent)
{
    auto *edit = new TimeField(parent);
    // Fixed to 24 hours in every language, unlike the day field.
    edit->setDisplayFormat(u"HH:mm"_s);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setFont(appFont(13.5, FontWeight::regular));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(64);
    return edit;
}

// Turns minutes since midnight into a time; they must not be negative. 810 gives hour 13 and
// minute 30, and 1440, the end of the day, wraps to 0:00 instead of an invalid hour 24.
QTime timetableTimeOfDay(qint64 minutes)
{
    return QTime(int(minutes / 60) % 24, int(minutes % 60));
}

// The day depends on the system's zone: 16:00 UTC on 31 August is already 1 September at UTC+8.
QDate timetableLocalDay(Date date)
{
    return date.toDateTime().toLocalTime().date();
}

// Midnight at the start of the day in the system's zone, the counterpart of timetableLocalDay().
Date timetableDayStart(const QDate &day)
{
    return Date::fromDateTime(QDateTime(day, QTime(0, 0), QTimeZone::systemTimeZone()));
}

} // namespace pelko
