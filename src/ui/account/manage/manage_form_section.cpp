/*
 * Stacks an optional title, a group of rows and footer lines in one column, and paints the group's
 * rounded background and hairlines itself. addRow puts an event filter on each row, so a row that
 * shows, hides, resizes or moves repaints the section. paintEvent then works the hairlines out
 * from the rows' current geometry; no positions are stored.
 */
#include "ui/account/manage/manage_form_section.h"

#include "ui/account/account_text.h"
#include "ui/account/widgets/themed_list_row.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelko {

ManageFormSection::ManageFormSection(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_group(new QWidget(this))
    , m_rows(new QVBoxLayout(m_group))
    , m_footers(new QVBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!title.isEmpty()) {
        m_title = new AccountText(title, {13, FontWeight::semibold}, &accountSecondaryColor, this);
        m_title->setContentsMargins(kRowInset - 4, 0, 0, 0);
        column->addWidget(m_title);
    }
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    column->addWidget(m_group);
    m_footers->setContentsMargins(kRowInset - 4, 0, kRowInset - 4, 0);
    m_footers->setSpacing(6);
    // m_footers was made without a parent; adding it here hands it to the column.
    column->addLayout(m_footers);
    // paintEvent reads the colours anew each time, so a repaint is enough to follow the theme.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void ManageFormSection::addRow(QWidget *row)
{
    row->setParent(m_group);
    themedListRowBackground(row);
    row->installEventFilter(this);
    m_rows->addWidget(row);
}

void ManageFormSection::addFooter(QWidget *footer)
{
    footer->setParent(this);
    m_footers->addWidget(footer);
}

bool ManageFormSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize
        || event->type() == QEvent::Move)
        update();
    return QWidget::eventFilter(watched, event);
}

void ManageFormSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF group = QRectF(m_group->geometry());
    QPainterPath shape;
    shape.addRoundedRect(group, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, themeControlBackground().color());
    // Hairlines between the visible rows, from the rows' text inset to the trailing edge.
    const QColor line = hairlineColor().color();
    const QWidget *previous = nullptr;
    for (int i = 0; i < m_rows->count(); ++i) {
        const QWidget *row = m_rows->itemAt(i)->widget();
        // isHidden is used, not isVisible, so rows still count while the window is not shown. A
        // skipped row leaves previous alone, so leading hidden rows get no hairline.
        if (!row || row->isHidden())
            continue;
        if (previous) {
            // The line is centred on the row's top edge: group top 30 and row top 41 give 70.5 to
            // 71.5.
            const qreal y = group.top() + row->geometry().top() - 0.5;
            painter.fillRect(QRectF(group.left() + kRowInset, y, group.width() - kRowInset, 1), line);
        }
        previous = row;
    }
}

} // namespace pelko
