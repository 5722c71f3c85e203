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
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

TimetableClassSummaryRow::TimetableClassSummaryRow(TimetableEditorModel &model, const QUuid &classID,
                                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_model(&model)
    , m_classID(classID)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->setExpanded(m_classID);
    });
    connect(&model, &TimetableEditorModel::changed, this, [this] {
        setAccessibleName(nameText());
        update();
    });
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
    const qreal name = QFontMetricsF(appFont(14.5, FontWeight::semibold)).height();
    const qreal detail = QFontMetricsF(appFont(12, FontWeight::regular)).height();
    return QSize(400, qCeil(name + 2 + detail + 22));
}

QSize TimetableClassSummaryRow::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void TimetableClassSummaryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 14, 14);
    painter.fillPath(shape, themePanelFill().color());
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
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
    if (showsWarning()) {
        paintSymbol(painter, QRectF(right - 16, midY - 8, 16, 16), u"exclamationmark.triangle.fill"_s,
                    timetableOrange());
        right -= 16 + 10;
    }
    // The spacer between the texts and the signs, and the spacing on its other side.
    right -= 16;

    const QFont nameFont = appFont(14.5, FontWeight::semibold);
    const QFont detailFont = appFont(12, FontWeight::regular);
    const qreal width = std::max<qreal>(0, right - x);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    qreal y = midY - (nameHeight + 2 + detailHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(course->title.isEmpty() ? secondaryTextColor().color() : primaryTextColor().color());
    PaintedText::drawLine(painter, QRectF(x, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, nameText());
    y += nameHeight + 2;
    painter.setFont(detailFont);
    painter.setPen(secondaryTextColor().color());
    PaintedText::drawLine(painter, QRectF(x, y, width, detailHeight), Qt::AlignLeft | Qt::AlignVCenter, detailText());
}

} // namespace pelko
