/*
 * Draws two toolbar items: a date pill that opens the calendar, and the library's title with a
 * count of the matching recordings. The pill never applies a picked day itself: it emits
 * filterDateRequested, and its look changes only when setFilterDate() is called with the new day.
 * The title keeps its own copies of the projects, folder filter, day and search words, and
 * recount() derives the number from them. Both items hold plain project pointers and use them
 * later, so the projects have to outlive their place in those lists. Animations run only while an
 * item is visible; otherwise the final state is set at once.
 */
#include "ui/library/library_toolbar.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/bilingual_text.h"
#include "core/localized_text.h"
#include "library/library_filtering.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/library/calendar_popover.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace library_toolbar_detail {

constexpr qreal kSymbolGap = 6;
constexpr qreal kClearCircle = 18;
constexpr qreal kClearTrailing = 8;
constexpr qreal kCapsuleHeight = 22;
constexpr qreal kCapsulePadding = 9;
constexpr qreal kTitleGap = 8;
constexpr int kPopupMargin = 10;
// Used both as the arrow's height and as half its base, so the arrow is 16 wide.
constexpr int kArrow = 8;

// The pill's words between the calendar symbol and, without a day, the chevron.
class DateLabel : public QWidget
{
public:
    // The owner's constructor creates this label, so labelText() is called here before that
    // constructor has finished; it may use only fields of the owner that are already initialised
    // by then.
    explicit DateLabel(const ToolbarDateButton &owner, QWidget *parent)
        : QWidget(parent), m_owner(owner), m_shown(owner.labelText())
    {
        // Clicks pass through to the button around the label, which opens the calendar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fade = new SpringAnimation(this);
        m_fade->setSpring(standardSpring());
        connect(m_fade, &SpringAnimation::valueChanged, this, [this](const QVariant &value) {
            m_amount = value.toReal();
            update();
        });
    }
    // Cross-fades from the words shown to the owner's current ones.
    void follow()
    {
        const QString text = m_owner.labelText();
        if (text == m_shown)
            return;
        // Only one earlier text is kept. If the words change again during a fade, the text that
        // was fading in becomes the one fading out, and the older one disappears at once.
        m_previous = m_shown;
        m_shown = text;
        if (isVisible()) {
            // Set before the animation delivers its first value, so a repaint in between does not
            // flash the new words at full opacity.
            m_amount = 0;
            m_fade->animate(0.0, 1.0);
        } else {
            m_amount = 1;
        }
        updateGeometry();
        update();
    }
    // Adds up the same pieces in the same order as paintEvent() lays them out, so the two have to
    // change together. With a text 40 wide and a chevron, the part between the insets is 13 + 6 +
    // 40 + 6 + 9 = 74. The sum is rounded up so that the last piece is not cut off.
    QSize sizeHint() const override
    {
        const QFontMetricsF text(appFont(13, FontWeight::medium));
        qreal width = ToolbarDateButton::kLeadingInset + symbolSide() + kSymbolGap
                      + text.horizontalAdvance(m_owner.labelText()) + m_owner.trailingInset();
        if (m_owner.showsChevron())
            width += kSymbolGap + chevronSide();
        return QSize(int(std::ceil(width)), ToolbarDateButton::kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = primaryTextColor().color();
        const qreal middle = height() / 2.0;
        qreal x = ToolbarDateButton::kLeadingInset;
        paintSymbol(painter, QRectF(x, middle - symbolSide() / 2, symbolSide(), symbolSide()), u"calendar"_s, primary);
        x += symbolSide() + kSymbolGap;
        const QFont font = appFont(13, FontWeight::medium);
        const QFontMetricsF metrics(font);
        const qreal textWidth = metrics.horizontalAdvance(m_shown);
        painter.setFont(font);
        painter.setPen(primary);
        // A spring can run past its target; the clamp keeps both opacities between 0 and 1. At
        // 0.25 the old words are drawn at 0.75 and the new ones at 0.25, both from the same left
        // edge.
        const qreal amount = std::clamp(m_amount, 0.0, 1.0);
        if (amount < 1 && !m_previous.isEmpty()) {
            painter.setOpacity(1 - amount);
            painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(m_previous) + 1, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, m_previous);
        }
        painter.setOpacity(amount);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_shown);
        // Without this reset the chevron would fade together with the words.
        painter.setOpacity(1);
        x += textWidth + kSymbolGap;
        if (m_owner.showsChevron())
            paintSymbol(painter, QRectF(x, middle - chevronSide() / 2, chevronSide(), chevronSide()),
                        u"chevron.down"_s, secondaryTextColor().color());
    }

private:
    // The symbols at 12 and 9 points take about their point size in width.
    static qreal symbolSide() { return 13; }
    static qreal chevronSide() { return 9; }

    const ToolbarDateButton &m_owner;
    QString m_shown;
    QString m_previous;
    qreal m_amount = 1;
    SpringAnimation *m_fade = nullptr;
};

// The clear button's circle and cross, grown from 0.6 and faded in by `amount`.
class ClearMark : public QWidget
{
public:
    explicit ClearMark(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // The amount is stored as it comes, overshoot included; paintEvent() decides what to clamp.
    void setAmount(qreal amount)
    {
        m_amount = amount;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Covers the resting state without a day as well as a spring that dips below 0.
        if (m_amount <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(std::clamp(m_amount, 0.0, 1.0));
        // Half way in, the circle is 18 * (0.6 + 0.2) = 14.4 wide. Only the opacity is clamped, so
        // a spring that overshoots to 1.1 briefly draws it at 18.72.
        const qreal side = kClearCircle * (0.6 + 0.4 * m_amount);
        // Centred in the width left of the trailing gap: at the full width of 26 that is (26 - 8 -
        // 18) / 2 = 0, so the circle starts at the left edge and the gap of 8 stays free on its
        // right.
        const QRectF circle((width() - kClearTrailing - side) / 2.0, (height() - side) / 2.0, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryTextColor().withOpacity(0.08).color());
        painter.drawEllipse(circle);
        const qreal cross = side / 2;
        paintSymbol(painter, QRectF(circle.center().x() - cross / 2, circle.center().y() - cross / 2, cross, cross),
                    u"xmark"_s, secondaryTextColor().color());
    }

private:
    qreal m_amount = 0;
};

// The window that carries the calendar below the pill, its arrow on the top edge pointing at the pill.
class CalendarWindow : public QWidget
{
public:
    // Takes over `calendar`, which is deleted together with this window. As a Qt popup it closes
    // on a press outside it, and closing deletes it.
    CalendarWindow(CalendarPopover *calendar, QWidget *parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        // The window is a rectangle while the painted card has round corners and an arrow; what
        // lies outside that shape has to stay see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        // The strip at the top is left free for the arrow, so the calendar starts where the card
        // does.
        layout->setContentsMargins(0, kArrow, 0, 0);
        calendar->setParent(this);
        layout->addWidget(calendar);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the outline, one pixel wide and centred on the path, falls
        // wholly inside the window instead of being cut at its edges.
        const QRectF card = QRectF(rect()).adjusted(0.5, kArrow + 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(card, 14, 14);
        QPainterPath arrow;
        const qreal middle = width() / 2.0;
        // The arrow's base lies one pixel below the card's top edge. The two shapes therefore
        // overlap, and united() gives one outline with no line across the base.
        arrow.moveTo(middle - kArrow, card.top() + 1);
        arrow.lineTo(middle, 0.5);
        arrow.lineTo(middle + kArrow, card.top() + 1);
        arrow.closeSubpath();
        painter.setPen(QPen(hairlineColor().color(), 1));
        painter.setBrush(themeSurfaceColor().color());
        painter.drawPath(shape.united(arrow));
    }
};

QColor secondaryColor()
{
    return secondaryTextColor().color();
}

} // namespace library_toolbar_detail

// The wording depends on what narrows the list, and a search wins over a day: with both set, 3
// results read 找到 3 条. A folder filter does not change the wording. A query of blanks alone counts
// as a search here, since only an empty string is tested.
QString resultCountText(qint64 count, const std::optional<Date> &day, const QString &query)
{
    const QString number = QString::number(count);
    if (!query.isEmpty())
        return appLocalized(CatalogueKey(u"找到 %lld 条"_s, {number}));
    if (!day)
        return appLocalized(CatalogueKey(u"共 %lld 条"_s, {number}));
    return appLocalized(CatalogueKey(u"筛选后 %lld 条"_s, {number}));
}

// ToolbarDateButton

ToolbarDateButton::ToolbarDateButton(QWidget *parent) : QWidget(parent)
{
    namespace d = library_toolbar_detail;
    m_label = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    m_label->setContent(new d::DateLabel(*this, m_label));
    connect(m_label, &StyledButton::clicked, this, &ToolbarDateButton::showPicker);
    m_clear = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    auto *mark = new d::ClearMark(m_clear);
    m_clear->setContent(mark);
    m_clear->setAccessibleName(appLocalized(CatalogueKey(u"清除日期筛选"_s)));
    m_clear->hide();
    // Asks for no day and changes nothing here; the mark fades out once setFilterDate() is called
    // with an empty day.
    connect(m_clear, &StyledButton::clicked, this, [this] { Q_EMIT filterDateRequested(std::nullopt); });
    m_clearAnimation = new SpringAnimation(this);
    m_clearAnimation->setSpring(standardSpring());
    // One value drives both the mark's look and the pill's width, so the pill grows and shrinks in
    // step with the mark.
    connect(m_clearAnimation, &SpringAnimation::valueChanged, this, [this, mark](const QVariant &value) {
        m_clearAmount = value.toReal();
        mark->setAmount(m_clearAmount);
        relayout();
    });
    // Reads the day when the animation ends, not when it began: a day set again during the
    // fade-out keeps the button visible.
    connect(m_clearAnimation, &SpringAnimation::finished, this, [this] { m_clear->setVisible(m_filterDate.has_value()); });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { refresh(); });
    // Runs last because it touches both buttons and their contents, which have to exist by then.
    refresh();
}

ToolbarDateButton::~ToolbarDateButton()
{
    if (m_popup)
        m_popup->deleteLater();
}

// Only stored: the days are worked out when the calendar is opened, and a calendar already open
// keeps the days it was built with.
void ToolbarDateButton::setProjects(const QList<MeetingProject *> &projects)
{
    m_projects = projects;
}

void ToolbarDateButton::setLibraryFilter(const LibraryFilter &filter)
{
    m_filter = filter;
}

void ToolbarDateButton::setFilterDate(const std::optional<Date> &day)
{
    if (day == m_filterDate)
        return;
    const bool hadDay = m_filterDate.has_value();
    m_filterDate = day;
    // Only going from no day to a day, or back, moves the clear mark. Changing one day for another
    // just changes the words, through refresh() below.
    if (hadDay != day.has_value()) {
        // Shown in both directions, as a mark that is going away has to stay visible while it
        // fades; the animation's finished handler hides it afterwards.
        m_clear->setVisible(true);
        const qreal target = day ? 1.0 : 0.0;
        if (isVisible()) {
            // Starts from the current amount, so a day cleared while the mark is at 0.4 shrinks
            // from 0.4 instead of jumping to 1 first.
            m_clearAnimation->animate(m_clearAmount, target);
        } else {
            // A running animation would go on writing its own values over the final ones set here.
            // The width follows through the refresh() at the end.
            m_clearAnimation->stop();
            m_clearAmount = target;
            static_cast<library_toolbar_detail::ClearMark *>(m_clear->content())->setAmount(target);
            m_clear->setVisible(day.has_value());
        }
    }
    refresh();
}

// Narrowed by the folder but not by the chosen day, so the calendar still dots the other days the
// user could switch to.
QList<MeetingProject *> ToolbarDateButton::folderProjects() const
{
    return projectsInFolder(m_projects, m_filter);
}

// Several recordings of one day collapse into a single entry. The calendar looks its cells up by
// start of day, so the entries have to be starts of days in the same calendar and zone. Null
// projects are not expected in the list.
std::set<Date> ToolbarDateButton::recordingDays() const
{
    const Calendar calendar = Calendar::current();
    std::set<Date> days;
    for (const MeetingProject *project : folderProjects())
        days.insert(calendar.startOfDay(project->createdAt()));
    return days;
}

QString ToolbarDateButton::labelText() const
{
    if (!m_filterDate)
        return appLocalized(CatalogueKey(u"日期"_s));
    return dayLabel(*m_filterDate, Clock::shared().now(), Calendar::current());
}

void ToolbarDateButton::showPicker()
{
    namespace d = library_toolbar_detail;
    if (pickerShown())
        return;
    // Created without a parent; the CalendarWindow below takes ownership. The recording days are
    // computed once, at this moment.
    auto *calendar = new CalendarPopover(m_filterDate, recordingDays(), [this](std::optional<Date> day) {
        // Closed before the day is asked for: the page that takes it may build the block holding this button anew,
        // deleting the button before the signal returns.
        if (m_popup)
            m_popup->close();
        Q_EMIT filterDateRequested(day);
    });
    auto *window = new d::CalendarWindow(calendar, this);
    // The size has to be settled before the move, which uses the width to centre the window. With
    // the pill's middle at x = 500 and the calendar 340 wide, the window goes to x = 330.
    window->adjustSize();
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, height() + 2));
    window->move(anchor.x() - window->width() / 2, anchor.y());
    m_popup = window;
    // It holds the keyboard while it is open: named as the button that opened it, the keys start on its first
    // control, and they go back to the button once it closes (the window's own focus, kept behind the popup).
    window->setAccessibleName(m_label->toolTip());
    window->show();
    focusFirstControl(window);
}

CalendarPopover *ToolbarDateButton::picker() const
{
    // Found by type among the popup's children, which works because CalendarPopover declares
    // Q_OBJECT. Null when no popup is open.
    return m_popup ? m_popup->findChild<CalendarPopover *>() : nullptr;
}

// Has to use the same formula for the clear part as relayout(), or the pill and its clear button
// would disagree on the width. At an amount of 0.5 that part is 26 * 0.5 = 13.
QSize ToolbarDateButton::sizeHint() const
{
    const int clear = int(std::ceil(m_clearAmount * (library_toolbar_detail::kClearCircle
                                                     + library_toolbar_detail::kClearTrailing)));
    return QSize(m_label->content()->sizeHint().width() + clear, kHeight);
}

void ToolbarDateButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

void ToolbarDateButton::refresh()
{
    m_label->setToolTip(appLocalized(CatalogueKey(m_filterDate ? u"换一天"_s : u"按日期筛选"_s)));
    m_clear->setToolTip(appLocalized(CatalogueKey(u"清除日期筛选"_s)));
    static_cast<library_toolbar_detail::DateLabel *>(m_label->content())->follow();
    // follow() returns early when the words are unchanged, so this repaint is what brings in new
    // colours after an appearance change.
    m_label->content()->update();
    relayout();
}

// Runs on each step of the clear animation as well as on refresh(). The label keeps its full
// width, and the clear button takes the strip to its right.
void ToolbarDateButton::relayout()
{
    namespace d = library_toolbar_detail;
    const int labelWidth = m_label->content()->sizeHint().width();
    m_label->setFixedSize(labelWidth, kHeight);
    m_label->move(0, 0);
    const int clearWidth = int(std::ceil(m_clearAmount * (d::kClearCircle + d::kClearTrailing)));
    // The spring's value can be 0 or below, which would give an empty or negative width; the
    // button keeps at least one pixel.
    m_clear->setFixedSize(std::max(clearWidth, 1), kHeight);
    m_clear->move(labelWidth, 0);
    setFixedSize(sizeHint());
    updateGeometry();
}

// ToolbarLibraryTitle

ToolbarLibraryTitle::ToolbarLibraryTitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"libraryToolbarTitle"_s);
    m_countAnimation = new SpringAnimation(this);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The two control points make the count move fast at first and settle slowly at its final
    // value.
    curve.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
    m_countAnimation->setTimingCurve(curve, Milliseconds(kCountMilliseconds));
    connect(m_countAnimation, &SpringAnimation::valueChanged, this, [this](const QVariant &value) {
        // The animation delivers fractions, while the text needs whole numbers: 12.6 is shown as
        // 13.
        m_shownCount = std::llround(value.toDouble());
        updateGeometry();
        update();
    });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] { update(); });
    setFixedHeight(kHeight);
}

ToolbarLibraryTitle::~ToolbarLibraryTitle() = default;

// Recounts without comparing, unlike the setters below: the same list of pointers may hold
// projects whose contents have changed.
void ToolbarLibraryTitle::setProjects(const QList<MeetingProject *> &projects)
{
    m_projects = projects;
    recount();
}

// Categories supply only the folder's name, so the title may change its width but the count stays.
void ToolbarLibraryTitle::setCategories(const QList<CourseCategory *> &categories)
{
    m_categories = categories;
    updateGeometry();
    update();
}

// The router's state is pushed whole on any change of it: only a value that changed counts the recordings again.
void ToolbarLibraryTitle::setLibraryFilter(const LibraryFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    recount();
}

void ToolbarLibraryTitle::setFilterDate(const std::optional<Date> &day)
{
    if (day == m_filterDate)
        return;
    m_filterDate = day;
    recount();
}

void ToolbarLibraryTitle::setSearchQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    recount();
}

QString ToolbarLibraryTitle::titleText() const
{
    // A folder whose id is not among the categories gets the same title as no folder at all.
    if (const std::optional<QUuid> folder = m_filter.categoryID()) {
        for (const CourseCategory *category : m_categories) {
            if (category->id() == *folder)
                return category->name();
        }
    }
    return appLocalized(CatalogueKey(u"所有录音"_s));
}

// Uses the moving number, while capsuleWidth() measures the final one.
QString ToolbarLibraryTitle::countText() const
{
    return resultCountText(m_shownCount, m_filterDate, m_query);
}

void ToolbarLibraryTitle::recount()
{
    const qint64 count = libraryResults(m_projects, m_filter, m_filterDate, m_query).size();
    if (count != m_count) {
        m_count = count;
        if (isVisible()) {
            // Starts from the number on screen, not from the previous total: if the count is
            // passing 25 on its way from 10 to 40 and the new total is 5, it runs from 25 to 5
            // without a jump.
            m_countAnimation->animate(double(m_shownCount), double(count));
        } else {
            // Otherwise a running animation would overwrite the number set on the next line.
            m_countAnimation->stop();
            m_shownCount = count;
        }
    }
    // Needed even when the count is the same, because the words may differ: choosing a day that
    // holds all 12 recordings turns 共 12 条 into 筛选后 12 条.
    updateGeometry();
    update();
}

qreal ToolbarLibraryTitle::capsuleWidth() const
{
    const QFontMetricsF count(appFont(12, FontWeight::medium));
    // The capsule is as wide as the count's final text, so the row does not twitch while the number moves.
    return count.horizontalAdvance(resultCountText(m_count, m_filterDate, m_query))
           + 2 * library_toolbar_detail::kCapsulePadding;
}

QSize ToolbarLibraryTitle::sizeHint() const
{
    const QFontMetricsF title(appFont(17, FontWeight::semibold));
    const qreal titleWidth = std::min<qreal>(title.horizontalAdvance(titleText()), kMaxTitleWidth);
    return QSize(int(std::ceil(titleWidth + library_toolbar_detail::kTitleGap + capsuleWidth())), kHeight);
}

// The title may shrink to its first character and an ellipsis, or stay whole if that is shorter;
// the capsule and the gap give up nothing.
QSize ToolbarLibraryTitle::minimumSizeHint() const
{
    const QFontMetricsF title(appFont(17, FontWeight::semibold));
    const QString text = titleText();
    const qreal shortest = std::min(title.horizontalAdvance(text),
                                    title.horizontalAdvance(text.left(1) + QChar(0x2026)));
    return QSize(int(std::ceil(shortest + library_toolbar_detail::kTitleGap + capsuleWidth())), kHeight);
}

ToolbarLibraryTitle::Parts ToolbarLibraryTitle::parts() const
{
    namespace d = library_toolbar_detail;
    const QFontMetricsF titleMetrics(appFont(17, FontWeight::semibold));
    // With a width of 200 and a capsule of 70, the title gets 200 - 8 - 70 = 122, if its limit
    // allows that much. The lower bound of 0 covers a widget narrower than the capsule and the
    // gap.
    const qreal capsule = capsuleWidth();
    // The title gets what the capsule and the gap leave of the width, at most its own limit.
    const qreal room = std::clamp<qreal>(width() - d::kTitleGap - capsule, 0, kMaxTitleWidth);
    Parts parts;
    parts.title = titleMetrics.elidedText(titleText(), Qt::ElideRight, room);
    parts.titleRoom = room;
    const qreal titleWidth = titleMetrics.horizontalAdvance(parts.title);
    // Placed after the elided words rather than after the room they were given, so a short title
    // has its capsule right beside it.
    parts.capsule = QRectF(titleWidth + d::kTitleGap, (height() - d::kCapsuleHeight) / 2.0, capsule, d::kCapsuleHeight);
    return parts;
}

void ToolbarLibraryTitle::paintEvent(QPaintEvent *)
{
    namespace d = library_toolbar_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Parts shown = parts();
    const QFont titleFont = appFont(17, FontWeight::semibold);
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(shown.title);
    painter.setFont(titleFont);
    painter.setPen(primaryTextColor().color());
    painter.drawText(QRectF(0, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown.title);
    PaintedText::noteLine(painter, QRectF(0, 0, shown.titleRoom, height()), titleFont, titleText(), shown.title);

    painter.setPen(Qt::NoPen);
    painter.setBrush(themePanelHoverFill().color());
    painter.drawRoundedRect(shown.capsule, d::kCapsuleHeight / 2, d::kCapsuleHeight / 2);
    painter.setFont(appFont(12, FontWeight::medium));
    // The pen was switched off for the capsule's fill and has to be set again, or the count would
    // not be drawn.
    painter.setPen(d::secondaryColor());
    painter.drawText(shown.capsule.translated(0, -0.5), Qt::AlignCenter, countText());
}

void ToolbarLibraryTitle::changeEvent(QEvent *event)
{
    // The number does not depend on the language, so nothing is counted again; only the words and
    // their widths change.
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pelko
