/*
 * Paints one class as a row without child widgets, and measures it with the same fonts and gaps it
 * paints with. The free functions turn a course into texts and a colour, which painting, the glow
 * and the spoken name draw on. setNow switches the highlighted state, which changes the fill, the
 * border, the badge, the title's room and possibly the height. sizeHint, titleRoom and paintEvent
 * repeat parts of one another's arithmetic, so a gap or font size changed in one has to change in
 * the others.
 */
#include "ui/timetable/class_row.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "timetable/course_keys.h"
#include "timetable/course_palette.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace class_row_detail {

constexpr qreal kVerticalPadding = 7;
constexpr qreal kHorizontalPadding = 12;
constexpr qreal kTimeColumn = 48;
constexpr qreal kSpacing = 12;
constexpr qreal kBarWidth = 4;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QString badgeText()
{
    return bilingualText(u"正在上课"_s, u"In Class"_s);
}

// The "In Class" capsule's width, padded 6 points either side; none while the class is not under way.
qreal badgeWidth(bool now)
{
    return now ? QFontMetricsF(appFont(10.5, FontWeight::bold)).horizontalAdvance(badgeText()) + 12 : 0;
}

// Presents the row as a button: the name is read from the row at each request, so it follows
// setNow, and the press action goes through press() rather than a simulated mouse event.
class RowAccessible final : public QAccessibleWidget
{
public:
    explicit RowAccessible(ClassRow *row) : QAccessibleWidget(row, QAccessible::Button) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return row()->spokenText();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            row()->press();
    }

private:
    ClassRow *row() const { return static_cast<ClassRow *>(widget()); }
};

// Qt asks the installed factories in turn, so null for anything but a ClassRow leaves the object
// to another factory or to Qt's own handling.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String(ClassRow::staticMetaObject.className()) && object->isWidgetType())
        return new RowAccessible(static_cast<ClassRow *>(object));
    return nullptr;
}

// The time column: as wide as the widest start the desktop's clock writes ("22:45", "10:45 PM"), at least 48.
qreal timeColumn()
{
    // The sample 22 * 60 + 45 is 1365 minutes, a time with two-digit hours on a 12-hour and a
    // 24-hour clock alike. One width for every row lines up the titles, whatever the rows' own
    // times are.
    const QFontMetricsF metrics(appFont(13.5, FontWeight::semibold));
    return std::max<qreal>(kTimeColumn, std::ceil(metrics.horizontalAdvance(classTimeText(22 * 60 + 45))));
}

} // namespace class_row_detail

QString classTimeText(qint64 minutes)
{
    return timeOfDayText(minutes);
}

QColor classColor(const TimetableCourse &course)
{
    // A course without a stored colour gets one from its title's key, so courses whose titles give
    // the same key share a colour.
    const CourseColor color = course.color ? paletteColor(*course.color)
                                           : colorForCourseKey(courseMatchKey(course.title));
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
}

QString classDetailsText(const TimetableCourse &course)
{
    QStringList parts;
    if (!course.location.isEmpty())
        parts.append(course.location);
    if (!course.teacher.isEmpty())
        parts.append(course.teacher);
    return parts.join(u" · "_s);
}

ClassRow::ClassRow(const TimetableCourse &course, QWidget *parent)
    : QWidget(parent), m_course(course), m_glow(new QGraphicsDropShadowEffect(this))
{
    // The effect is prepared but off, so a row not under way is drawn without it; setNow gives it
    // a colour and turns it on. setGraphicsEffect hands the effect's ownership to the widget.
    m_glow->setBlurRadius(16);
    m_glow->setOffset(0, 2);
    m_glow->setColor(Qt::transparent);
    m_glow->setEnabled(false);
    setGraphicsEffect(m_glow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The static's initialiser runs once per process, however many rows are made, so the factory
    // is installed a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(class_row_detail::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    repaintOnColorChange(this);
}

QString ClassRow::spokenText() const
{
    QStringList parts{classTimeText(m_course.start), classTimeText(m_course.end), m_course.title};
    if (m_now)
        parts.append(class_row_detail::badgeText());
    if (hasDetailsLine())
        parts.append(classDetailsText(m_course));
    return parts.join(u", "_s);
}

void ClassRow::setNow(bool now)
{
    if (m_now == now)
        return;
    m_now = now;
    m_glow->setColor(class_row_detail::withAlpha(classColor(m_course), 0.3));
    m_glow->setEnabled(now);
    // The badge can raise the title line to 18 and with it the row's height, so the layout is
    // asked to measure again.
    updateGeometry();
    update();
    // The spoken name gains or loses the badge text; the event goes out after m_now has changed,
    // so a listener that asks at once gets the new name.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

qreal ClassRow::titleRoom() const
{
    using namespace class_row_detail;
    // With a 48-wide time column the text starts at 12 + 4 + 12 + 48 + 12 = 88; a row 300 wide
    // then leaves 300 - 12 - 88 = 200, less the badge and its gap of 6 while under way. A row too
    // narrow gives 0, never a negative width.
    const qreal textX = kHorizontalPadding + kBarWidth + kSpacing + timeColumn() + kSpacing;
    const qreal textWidth = std::max<qreal>(0, width() - kHorizontalPadding - textX);
    return std::max<qreal>(0, textWidth - (m_now ? badgeWidth(true) + 6 : 0));
}

QString ClassRow::shownTitle() const
{
    return QFontMetricsF(appFont(14.5, FontWeight::semibold)).elidedText(m_course.title, Qt::ElideRight, titleRoom());
}

QSize ClassRow::sizeHint() const
{
    using namespace class_row_detail;
    const QFontMetricsF title(appFont(14.5, FontWeight::semibold));
    const QFontMetricsF time(appFont(13.5, FontWeight::semibold));
    const QFontMetricsF small(appFont(12, FontWeight::regular));
    const qreal timeHeight = time.height() + 2 + small.height();
    // If the title, time and small fonts were 17, 16 and 14 high, the times would need 16 + 2 + 14
    // = 32 and a badged title with details 18 + 3 + 14 = 35, giving a row of 35 + 14 = 49.
    qreal textHeight = std::max(title.height(), m_now ? 18.0 : 0.0);
    if (hasDetailsLine())
        textHeight += 3 + small.height();
    return QSize(240, qCeil(std::max(timeHeight, textHeight) + 2 * kVerticalPadding));
}

QSize ClassRow::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void ClassRow::paintEvent(QPaintEvent *)
{
    using namespace class_row_detail;
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QColor color = classColor(m_course);
    const QColor primary = primaryTextColor().resolved(scheme);
    const QColor secondary = secondaryTextColor().resolved(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(bounds, 12);
    painter.fillPath(shape, withAlpha(color, m_now ? 0.22 : 0.1));
    if (m_now) {
        // Stroked inside the edge: a 2-point pen on the shape inset by half its width.
        painter.setPen(QPen(withAlpha(color, 0.9), 2));
        painter.drawPath(continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), 11));
    }

    const QRectF content = bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding,
                                           -kVerticalPadding);
    painter.fillPath(continuousRoundedRect(QRectF(content.left(), content.top(), kBarWidth, content.height()), 2),
                     color);

    // Time column, centred vertically.
    const QFont startFont = appFont(13.5, FontWeight::semibold);
    const QFont endFont = appFont(12, FontWeight::regular);
    const QFontMetricsF startMetrics(startFont);
    const QFontMetricsF endMetrics(endFont);
    const qreal timeX = content.left() + kBarWidth + kSpacing;
    const qreal column = timeColumn();
    const qreal timeHeight = startMetrics.height() + 2 + endMetrics.height();
    // The times and the texts are each centred on their own, so a row without details keeps its
    // title level with the middle of the two times.
    qreal y = content.center().y() - timeHeight / 2;
    painter.setFont(startFont);
    painter.setPen(primary);
    drawTabularText(painter, QRectF(timeX, y, column, startMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    classTimeText(m_course.start));
    painter.setFont(endFont);
    painter.setPen(secondary);
    drawTabularText(painter, QRectF(timeX, y + startMetrics.height() + 2, column, endMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, classTimeText(m_course.end));

    // Text column.
    const QFont titleFont = appFont(14.5, FontWeight::semibold);
    const QFont detailFont = appFont(12, FontWeight::regular);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const QString details = classDetailsText(m_course);
    const qreal textX = timeX + column + kSpacing;
    const qreal textWidth = std::max<qreal>(0, content.right() - textX);
    const qreal titleLine = std::max(titleMetrics.height(), m_now ? 18.0 : 0.0);
    const qreal textHeight = titleLine + (details.isEmpty() ? 0 : 3 + detailMetrics.height());
    y = content.center().y() - textHeight / 2;

    const QFont badgeFont = appFont(10.5, FontWeight::bold);
    // The local hides the function of the same name, hence the qualified call.
    const qreal badgeWidth = class_row_detail::badgeWidth(m_now);
    const QString title = shownTitle();
    painter.setFont(titleFont);
    painter.setPen(primary);
    painter.drawText(QRectF(textX, y, titleRoom(), titleLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     title);
    if (m_now) {
        // The badge follows the title as drawn, cut or whole, and titleRoom has already kept its
        // width and the gap of 6 free. A title line of 20 puts the 18-high badge 1 below its top.
        const QRectF badge(textX + titleMetrics.horizontalAdvance(title) + 6, y + (titleLine - 18) / 2, badgeWidth,
                           18);
        painter.fillPath(capsulePath(badge), color);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, badgeText());
    }
    if (!details.isEmpty()) {
        painter.setFont(detailFont);
        painter.setPen(secondary);
        PaintedText::drawLine(painter, QRectF(textX, y + titleLine + 3, textWidth, detailMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, details);
    }
}

void ClassRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row cancels the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelko
