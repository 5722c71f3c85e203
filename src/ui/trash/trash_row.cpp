/*
 * Shows one deleted recording as a rounded panel and reports the user's choice through the two
 * actions given to the constructor. At full presence the row paints only the panel and leaves
 * icon, texts and button to the child widgets inside m_content. While setPresence holds it below
 * 1, m_content is hidden and paintEvent draws a picture taken beforehand. The project is held
 * weakly, so the callbacks check it first, and refresh leaves the last title and detail standing
 * once it is gone.
 */
#include "ui/trash/trash_row.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/page_header.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace trash_row_detail {

constexpr int kIconSide = 32;
constexpr qreal kIconRadius = 9;
constexpr qreal kIconPointSize = 14;
constexpr qreal kArrivingScale = 0.97;
constexpr Milliseconds kHoverDuration{120};

// The toolbar pill with its label a point smaller, as the row sets it.
class RestorePillStyle : public ToolbarPillStyle
{
public:
    RestorePillStyle() : ToolbarPillStyle(Kind::secondary, false) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::medium}; }
};

// The kind's symbol in a small rounded square of the hover fill.
class RowIcon : public QWidget
{
public:
    // Stores the address of the row's string, not a copy, so refresh can change the string and
    // then just ask for a repaint.
    RowIcon(const QString *name, QWidget *parent) : QWidget(parent), m_name(name)
    {
        setFixedSize(kIconSide, kIconSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), kIconRadius, kIconRadius);
        painter.fillPath(square, themePanelHoverFill().color());
        const qreal side = kIconPointSize;
        const QRectF symbol((width() - side) / 2, (height() - side) / 2, side, side);
        paintSymbol(painter, symbol, *m_name, secondaryTextColor().color());
    }

private:
    const QString *m_name;
};

} // namespace trash_row_detail

TrashRow::TrashRow(MeetingProject *project, Action onRestore, Action onDelete, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_id(project ? project->id() : QUuid())
    , m_onRestore(std::move(onRestore))
    , m_onDelete(std::move(onDelete))
    , m_content(new QWidget(this))
    , m_hoverAnimation(new SpringAnimation(this))
{
    namespace detail = trash_row_detail;
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_Hover);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // One widget holds the visible children, so setPresence can hide or show them in a single
    // call.
    outer->addWidget(m_content);

    auto *row = new QHBoxLayout(m_content);
    // The row is kHeight tall: the two lines of text (taller in Chinese) fit inside it with these margins, where
    // ten points above and below squeezed them.
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(12);
    m_icon = new detail::RowIcon(&m_iconName, m_content);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new OneLineText(QString(), TextStyle{14, FontWeight::medium}, primaryTextColor(), m_content);
    m_detail = new OneLineText(QString(), TextStyle{11, FontWeight::regular}, secondaryTextColor(), m_content);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The stretch of 1 gives the texts the spare width and keeps the button at the far edge.
    row->addLayout(texts, 1);

    m_restore = new StyledButton(std::make_unique<detail::RestorePillStyle>(), QString(), m_content);
    m_restore->setSymbolName(u"arrow.uturn.backward"_s);
    row->addWidget(m_restore, 0, Qt::AlignVCenter);
    connect(m_restore, &QAbstractButton::clicked, this, [this] {
        // Does nothing once the project is destroyed; otherwise the action gets a list with this
        // one project.
        if (m_project && m_onRestore)
            m_onRestore({m_project.data()});
    });

    m_hoverAnimation->setTimingCurve(easeOutCurve(), detail::kHoverDuration);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
    repaintOnColorChange(this);
    refresh();
}

TrashRow::~TrashRow() = default;

QString TrashRow::detailLine(const MeetingProject &project, Date now)
{
    QStringList parts;
    if (const std::optional<Date> deletedAt = project.deletedAt())
        parts.append(bilingualPlainText(u"删除于 "_s, u"Deleted "_s)
                     + dateTimeLine(*deletedAt, now, Calendar::current()));
    // A duration of zero or less is left out. Without a deletion date either, the line is empty.
    if (project.durationSeconds() > 0)
        parts.append(durationText(project.durationSeconds()));
    return parts.join(u" · "_s);
}

QString TrashRow::iconName(const MeetingProject &project)
{
    const std::optional<SourceKind> kind = SourceKind::fromRaw(project.sourceKindRaw());
    // A raw kind for which fromRaw yields nothing gets the document symbol too.
    return kind && *kind == SourceKind::recording ? u"waveform"_s : u"doc.text"_s;
}

void TrashRow::refresh()
{
    if (m_project) {
        m_iconName = iconName(*m_project);
        m_title->setText(m_project->displayTitle());
        m_detail->setText(detailLine(*m_project, Clock::shared().now()));
    }
    // Outside the check above: the button's texts do not depend on the project and are renewed
    // even without one.
    m_restore->setText(bilingualPlainText(u"恢复"_s, u"Restore"_s));
    m_restore->setToolTip(bilingualPlainText(u"放回所有录音"_s, u"Put back into All Recordings"_s));
    m_icon->update();
}

QString TrashRow::titleText() const
{
    return m_title->text();
}

QString TrashRow::detailText() const
{
    return m_detail->text();
}

QMenu *TrashRow::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The menu belongs to `parent` and may outlive the row, so its entries look through a QPointer
    // and do nothing if the row is gone.
    const QPointer<TrashRow> self(this);
    menu->addAction(bilingualPlainText(u"恢复"_s, u"Restore"_s), menu, [self] {
        if (self && self->m_project && self->m_onRestore)
            self->m_onRestore({self->m_project.data()});
    });
    menu->addSeparator();
    QAction *remove = menu->addAction(bilingualPlainText(u"永久删除…"_s, u"Delete Forever…"_s), menu, [self] {
        if (self && self->m_project && self->m_onDelete)
            self->m_onDelete({self->m_project.data()});
    });
    // The destructive role: drawn in the danger colour where the style allows it.
    remove->setProperty("destructive", true);
    return menu;
}

void TrashRow::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // Starts from the amount reached so far: a pointer that leaves at 0.4 runs it from 0.4 to 0,
    // without a jump to full hover first.
    m_hoverAnimation->animate(m_hoverAmount, hovering ? 1.0 : 0.0);
}

void TrashRow::setPresence(qreal presence)
{
    // A spring can run past its end values; 1.02 counts as 1.
    presence = std::clamp(presence, 0.0, 1.0);
    // Only crossing 1 takes or drops the picture. A step from 0.3 to 0.6 keeps the one it has, so
    // texts changed meanwhile show only when the row is whole again.
    if (presence < 1 && m_presence >= 1) {
        // The live row, children included, as a picture, taken while it is still whole.
        m_content->setVisible(true);
        m_snapshot = grab();
        m_content->setVisible(false);
    } else if (presence >= 1 && m_presence < 1) {
        m_snapshot = QPixmap();
        m_content->setVisible(true);
    }
    // Set last, because grab() runs paintEvent: that must still find the old value of 1 to draw
    // the panel, and would otherwise take the picture branch with no picture to draw.
    m_presence = presence;
    update();
}

void TrashRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_presence < 1) {
        if (m_snapshot.isNull())
            return;
        // At presence 0.5 the scale is 0.97 + 0.03 * 0.5 = 0.985, drawn at half opacity.
        const qreal scale = trash_row_detail::kArrivingScale + (1 - trash_row_detail::kArrivingScale) * m_presence;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_presence);
        // Moves the origin to the centre for the scaling and back afterwards, so the row shrinks
        // evenly and not towards its top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
        // The source rectangle counts the pixmap's own pixels, which outnumber the widget's units
        // on a high-density screen.
        painter.drawPixmap(QRectF(rect()), m_snapshot, QRectF(m_snapshot.rect()));
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, mixedColor(themePanelFill().color(), themePanelHoverFill().color(), m_hoverAmount));
}

void TrashRow::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void TrashRow::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void TrashRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace pelko
