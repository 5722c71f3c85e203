#include "ui/timetable/timetable_card_header.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/recording/recording_fades.h"
#include "ui/timetable/timetable_capsule_style.h"
#include "ui/timetable/timetable_courses_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_card_header_detail {

constexpr QRgb kCapGreen = 0xFF4DB873; // sRGB 0.3, 0.72, 0.45

QColor brand()
{
    const ColorTheme &theme = ThemeStore::shared().current();
    return dynamicColor(theme.brandL, theme.brandD).resolved(Appearance::currentColorScheme());
}

// The way back to today's label and symbol, over the brand's own 10 % tint.
QColor backLabel()
{
    return themeBrandOnItsTint(Appearance::currentColorScheme());
}

QColor brandAt(qreal alpha)
{
    QColor color = brand();
    color.setAlphaF(float(alpha));
    return color;
}

// A symbol in a fixed colour, drawn at a point size.
class SymbolView : public QWidget
{
public:
    SymbolView(const QString &symbol, qreal size, QColor color, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_color(color)
    {
        setFixedSize(qCeil(size * 1.25), qCeil(size * 1.25));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()), m_symbol, m_color);
    }

private:
    QString m_symbol;
    QColor m_color;
};

// The week badge: brand text on a pale brand capsule.
class BadgeLabel : public QLabel
{
public:
    explicit BadgeLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        applyAppFont(this, 11.5, FontWeight::semibold);
        setFixedHeight(20);
        setContentsMargins(8, 0, 8, 0);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(QRectF(rect())), brandAt(0.12));
        painter.setPen(brand());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QLabel *titleLabel(QWidget *parent)
{
    QLabel *label = makePlainTextLabel(bilingualText(u"今天的课"_s, u"Today’s Classes"_s), 17, FontWeight::bold,
                                       primaryTextColor(), parent);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

} // namespace timetable_card_header_detail

QString timetableHeaderDateText(Date day, const Calendar &calendar)
{
    return cachedDateFormatter(calendar, u"M月d日 EEEE"_s, u"EEEE, MMM d"_s).string(day);
}

QString timetableClockText(Date now, const Calendar &calendar)
{
    // The time on the desktop's clock, the one the class times beside it are written in.
    return cachedDateFormatter(calendar, u"M月d日 EEE "_s + clockTimePattern(true),
                               u"EEE, MMM d "_s + clockTimePattern(false))
        .string(now);
}

std::optional<QString> timetableWeekBadgeText(const Timetable &timetable, Date day)
{
    if (!timetable.isInTerm(day))
        return std::nullopt;
    const QString number = QString::number(timetable.weekNumber(day));
    return bilingualText(u"第 "_s + number + u" 周"_s, LocalizedText(u"Week %@"_s, {number}));
}

TimetableCardHeader::TimetableCardHeader(QWidget *parent) : QWidget(parent)
{
    using namespace timetable_card_header_detail;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new timetable_card_header_detail::SymbolView(u"graduationcap.fill"_s, 15, QColor::fromRgba(kCapGreen), this));
    // In a narrow card (the events page beside its month calendar) the title and the clock shrink: the card never
    // asks for more width than its row can give it. Today's title is kept whole; the clock beside it goes where it
    // would not fit whole (cut to a few letters it told nothing, and the page above names the day already). A day's
    // date shares the row with the way back instead, and ends in an ellipsis when short of room.
    m_title = new FittedText(TextStyle{17, FontWeight::bold}, primaryTextColor(), 1, 0.7, this);
    m_title->setText(bilingualText(u"今天的课"_s, u"Today’s Classes"_s));
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(m_title);
    m_clock = new FittedText(TextStyle{12.5, FontWeight::regular}, secondaryTextColor(), 1, 0.8, this);
    m_clock->setTabularDigits(true);
    m_clock->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(m_clock);
    m_week = new BadgeLabel(this);
    row->addWidget(m_week);
    row->addStretch(1);

    m_back = new StyledButton(std::make_unique<TimetableCapsuleStyle>(TimetableCapsuleStyle::Look{
                                  {12, FontWeight::semibold}, backLabel, [] { return brandAt(0.1); }, 9, 26, {}, {}}),
                              bilingualText(u"今天"_s, u"Today"_s), this);
    m_back->setSymbolName(u"arrow.uturn.backward"_s);
    m_back->setAccessibleName(bilingualText(u"回到今天"_s, u"Back to Today"_s));
    connect(m_back, &QAbstractButton::clicked, this, &TimetableCardHeader::backToTodayClicked);
    row->addWidget(m_back);
    // The day changes along the deck's spring, and the way back comes and goes with it, grown from 0.8.
    m_backFade = new FadeTransition(m_back, 0.8);
    m_backFade->setSpring(Spring::fromResponse(TimetableCoursesCard::kSpringResponse,
                                               TimetableCoursesCard::kSpringDamping));

    m_more = new StyledButton(
        std::make_unique<TimetableCapsuleStyle>(TimetableCapsuleStyle::Look{
            {14, FontWeight::semibold}, [] { return timetableColor(primaryTextColor()); },
            [] { return timetableColor(secondaryTextColor(), 0.12); }, 0, 30, 30.0, {}}),
        QString(), this);
    m_more->setSymbolName(u"ellipsis"_s);
    m_more->setAccessibleName(bilingualText(u"更多"_s, u"More"_s));
    m_menu = new QMenu(this);
    QAction *edit = m_menu->addAction(symbolIcon(u"pencil"_s), bilingualText(u"编辑课表"_s, u"Edit Timetable"_s));
    QAction *add = m_menu->addAction(symbolIcon(u"square.and.arrow.up"_s),
                                     bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"_s));
    connect(edit, &QAction::triggered, this, &TimetableCardHeader::editTimetableChosen);
    connect(add, &QAction::triggered, this, &TimetableCardHeader::addChosen);
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    row->addWidget(m_more);
    repaintOnColorChange(this);
}

void TimetableCardHeader::refresh(Date day, bool isToday, const Timetable &timetable, Date now,
                                  const Calendar &calendar)
{
    m_title->setText(isToday ? bilingualText(u"今天的课"_s, u"Today’s Classes"_s)
                             : timetableHeaderDateText(day, calendar));
    m_title->setKeptWhole(isToday);
    m_clockWanted = isToday;
    if (isToday)
        m_clock->setText(timetableClockText(now, calendar));
    const std::optional<QString> week = timetableWeekBadgeText(timetable, day);
    m_week->setVisible(week.has_value());
    if (week)
        m_week->setText(*week);
    m_backFade->setShown(!isToday);
    fitClock();
}

void TimetableCardHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitClock();
}

void TimetableCardHeader::fitClock()
{
    // It shows only where the whole row fits at its own size, so the layout never has to shrink it. The clock asks
    // for no least width of its own: the row's width comes from the card, and showing or hiding the clock does not
    // change the answer.
    auto *row = static_cast<QBoxLayout *>(layout());
    int others = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (item->widget() == m_clock || item->isEmpty())
            continue;
        others += item->sizeHint().width() + row->spacing();
    }
    const int room = contentsRect().width() - others;
    m_clock->setVisible(m_clockWanted && room >= m_clock->sizeHint().width());
}

TimetableNoTimetableContents::TimetableNoTimetableContents(QWidget *parent) : QWidget(parent)
{
    using namespace timetable_card_header_detail;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new timetable_card_header_detail::SymbolView(u"graduationcap.fill"_s, 15, QColor::fromRgba(kCapGreen), this));
    titleRow->addWidget(timetable_card_header_detail::titleLabel(this));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addStretch(1);

    m_message = makePlainTextLabel(
        bilingualText(u"还没有课表。上传课表照片、PDF 或 .ics，识别后每天的课会显示在这里。"_s,
                      u"No timetable yet. Upload a photo, PDF or .ics of your timetable, and each day’s classes "
                      u"will show up here."_s),
        13, FontWeight::regular, secondaryTextColor(), this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_message);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    // The theme's colour for text on its brand fill: white reads 2:1 on a light brand (Aurora Night's lavender).
    m_add = new StyledButton(std::make_unique<TimetableCapsuleStyle>(TimetableCapsuleStyle::Look{
                                 {13, FontWeight::semibold}, [] { return themeOnBrandColor().color(); }, brand, 14, 34,
                                 {}, {}}),
                             bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"_s), this);
    m_add->setSymbolName(u"plus"_s);
    // The tip is the button's child and lives as long as it does.
    new FirstVisitTipModifier(m_add, FirstVisitTipID::timetablePhoto,
                              bilingualText(u"上传课表照片，自动生成课表。"_s,
                                            u"Upload a photo of your timetable and Pelko fills it in."_s),
                              false, Qt::AlignHCenter);
    connect(m_add, &QAbstractButton::clicked, this, &TimetableNoTimetableContents::uploadClicked);
    addRow->addStretch(1);
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow);

    auto *importing = new QWidget;
    importing->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *importingRow = new QHBoxLayout(importing);
    importingRow->setContentsMargins(0, 0, 0, 0);
    importingRow->setSpacing(8);
    importingRow->addStretch(1);
    importingRow->addWidget(new PelkoLoader(20, importing));
    importingRow->addWidget(makePlainTextLabel(bilingualText(u"正在导入课表…"_s, u"Importing timetable…"_s), 13,
                                               FontWeight::semibold, secondaryTextColor(), importing));
    importingRow->addStretch(1);
    m_importingButton = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    m_importingButton->setContent(importing);
    m_importingButton->setFixedHeight(34);
    m_importingButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_importingButton->setAccessibleName(bilingualText(u"正在导入课表…"_s, u"Importing timetable…"_s));
    m_importingButton->hide();
    connect(m_importingButton, &QAbstractButton::clicked, this, &TimetableNoTimetableContents::uploadClicked);
    column->addWidget(m_importingButton);
    column->addStretch(1);
}

void TimetableNoTimetableContents::setImportingClasses(bool importing)
{
    m_importing = importing;
    m_add->setVisible(!importing);
    m_importingButton->setVisible(importing);
}

} // namespace pelko
