/*
 * Paints one class as a single button, reading it afresh from the editor's model each time, so the
 * row keeps no copy that could go stale. Measuring and painting are two passes over the same
 * helpers: heightForWidth and paintEvent both take their room from textWidth, break the texts with
 * wrappedLines in the same fonts and add the same gap. A change to one pass has to be made in the
 * other, or the text no longer fits the height the layout gave it. The model's changed signal sets
 * off both passes again.
 */
#include "ui/timetable/timetable_class_summary_row.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/class_row.h"
#include "ui/timetable/timetable_editor_model.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_class_summary_row_detail {

// paintEvent writes the same 14 as a literal for the dot's left edge and the chevron's right one,
// so these change together with textWidth.
constexpr qreal kInset = 14;
constexpr qreal kVerticalPadding = 11;
constexpr qreal kLineGap = 2;

QFont nameFont()
{
    return appFont(14.5, FontWeight::semibold);
}

QFont detailFont()
{
    return appFont(12, FontWeight::regular);
}

// `text` broken into the lines it takes at `width` in `font`, each whole; one empty line for no text.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A row too narrow for any text gives a room of 0; the width stays at least 1, so the text
        // still breaks into lines.
        line.setLineWidth(std::max<qreal>(1, width));
        // A line keeps the space it was broken at; trimming takes it off.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Callers multiply the number of lines by a line height, so an empty text still holds the room
    // of one line.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// Draws `lines` from `top` at `x`, each in a room `width` wide, and notes them as one wrapped text; returns the
// height they took.
qreal drawLines(QPainter &painter, const QString &text, const QStringList &lines, qreal x, qreal top, qreal width)
{
    // Reads the painter's font, so the caller first sets the font the lines were wrapped in.
    const qreal lineSpacing = QFontMetricsF(painter.font()).lineSpacing();
    qreal y = top;
    for (const QString &line : lines) {
        painter.drawText(QRectF(x, y, width, lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineSpacing;
    }
    const qreal height = lines.size() * lineSpacing;
    if (!text.isEmpty())
        PaintedText::noteWrapped(painter, QRectF(x, top, width, height), painter.font(), text, text, height);
    return height;
}

} // namespace timetable_class_summary_row_detail

TimetableClassSummaryRow::TimetableClassSummaryRow(TimetableEditorModel &model, const QUuid &classID,
                                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_model(&model)
    , m_classID(classID)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // m_model is a QPointer, null once the model is destroyed, so a click on a row that outlives
    // it does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setExpanded(m_classID);
    });
    connect(&model, &TimetableEditorModel::changed, this, [this] {
        setAccessibleName(nameText());
        // A renamed class may take another number of lines.
        updateGeometry();
        update();
    });
    // Colours change no text and no size, so a repaint is enough here.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    setAccessibleName(nameText());
}

QString TimetableClassSummaryRow::nameText() const
{
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    if (!course || course->title.isEmpty())
        return bilingualText(u"课程名称"_s, u"Class name"_s);
    return course->title;
}

QString TimetableClassSummaryRow::detailText() const
{
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    if (!course)
        return {};
    QStringList parts{m_model->timeSummary(*course), course->location,
                      TimetableEditorModel::weeksLabel(m_model->weeksText(m_classID))};
    // A null QString equals an empty one, so this removes both kinds: a class without a place
    // reads "times · weeks", with a single separator.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

bool TimetableClassSummaryRow::showsWarning() const
{
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    return course && m_model->hasInvalidTime(*course);
}

QSize TimetableClassSummaryRow::sizeHint() const
{
    // Of no particular width: the row's own width is a stale guess before it is laid out (a new child is 100 wide,
    // which wraps a long name a few letters a line), and a layout keeps the hint it read until told otherwise.
    return QSize(400, heightForWidth(400));
}

// One line of name and one of details. heightForWidth never goes below this height.
QSize TimetableClassSummaryRow::minimumSizeHint() const
{
    namespace d = timetable_class_summary_row_detail;
    const qreal name = QFontMetricsF(d::nameFont()).lineSpacing();
    const qreal detail = QFontMetricsF(d::detailFont()).lineSpacing();
    return QSize(200, qCeil(name + d::kLineGap + detail + 2 * d::kVerticalPadding));
}

// A row 400 wide leaves 400 - 14 - 20 - 14 - 38 = 314 for the text, or 288 with the warning sign.
// So a warning that comes or goes can change the number of lines, and with it the row's height.
qreal TimetableClassSummaryRow::textWidth(qreal width) const
{
    namespace d = timetable_class_summary_row_detail;
    // The colour's dot and its gap before the texts; the chevron, the warning sign when shown, and the spacer
    // between the texts and the signs after them.
    qreal signs = 12 + 10 + 16;
    if (showsWarning())
        signs += 16 + 10;
    return std::max<qreal>(0, width - d::kInset - (10 + 10) - d::kInset - signs);
}

// An empty detail line still counts as one line here, as it does in paintEvent, so the name keeps
// its position rule in both.
int TimetableClassSummaryRow::heightForWidth(int width) const
{
    namespace d = timetable_class_summary_row_detail;
    const qreal room = textWidth(width);
    const qreal name = d::wrappedLines(nameText(), d::nameFont(), room).size() * QFontMetricsF(d::nameFont()).lineSpacing();
    const QString detail = detailText();
    const qreal below = d::wrappedLines(detail, d::detailFont(), room).size() * QFontMetricsF(d::detailFont()).lineSpacing();
    return std::max(minimumSizeHint().height(), qCeil(name + d::kLineGap + below + 2 * d::kVerticalPadding));
}

void TimetableClassSummaryRow::paintEvent(QPaintEvent *)
{
    namespace d = timetable_class_summary_row_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 14, 14);
    painter.fillPath(shape, themePanelFill().color());
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    // A class no longer in the model leaves the bare panel, with no dot, text or signs.
    if (!course)
        return;

    const qreal midY = bounds.center().y();
    qreal x = 14;
    painter.setPen(Qt::NoPen);
    painter.setBrush(classColor(*course));
    painter.drawEllipse(QRectF(x, midY - 5, 10, 10));
    x += 10 + 10;

    qreal right = bounds.width() - 14;
    paintSymbol(painter, QRectF(right - 12, midY - 6, 12, 12), u"chevron.down"_s,
                secondaryTextColor().withOpacity(0.6).color());
    right -= 12 + 10;
    // In a row 400 wide the chevron spans 374 to 386 and the sign 348 to 364. The text then ends
    // at 322, 26 before the sign, the same gap it has to the chevron when there is no sign.
    if (showsWarning()) {
        paintSymbol(painter, QRectF(right - 16, midY - 8, 16, 16), u"exclamationmark.triangle.fill"_s,
                    timetableOrange());
    }

    const qreal width = textWidth(bounds.width());
    const QStringList name = d::wrappedLines(nameText(), d::nameFont(), width);
    const QString detail = detailText();
    const QStringList below = d::wrappedLines(detail, d::detailFont(), width);
    const qreal nameHeight = name.size() * QFontMetricsF(d::nameFont()).lineSpacing();
    const qreal detailHeight = below.size() * QFontMetricsF(d::detailFont()).lineSpacing();
    // Centres name, gap and details as one block on the line the dot and the signs are centred on.
    qreal y = midY - (nameHeight + d::kLineGap + detailHeight) / 2;
    painter.setFont(d::nameFont());
    // Asks the title itself, since nameText() is never empty: the placeholder is drawn in the
    // secondary colour.
    painter.setPen(course->title.isEmpty() ? secondaryTextColor().color() : primaryTextColor().color());
    y += d::drawLines(painter, nameText(), name, x, y, width) + d::kLineGap;
    painter.setFont(d::detailFont());
    painter.setPen(secondaryTextColor().color());
    d::drawLines(painter, detail, below, x, y, width);
}

} // namespace pelko
