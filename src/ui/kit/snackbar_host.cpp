#include "ui/kit/snackbar_host.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "ui/kit/accessible_notice.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace snackbar_host_detail {

constexpr qreal kVerticalPadding = 8;
constexpr qreal kRiseOffset = 16;
constexpr qreal kEnterScale = 0.96;
constexpr int kMaxLines = 2;

QFont messageFont()
{
    return appFont(14.5, FontWeight::medium);
}

// Every host alive, oldest first.
QList<SnackbarHost *> &hosts()
{
    static QList<SnackbarHost *> all;
    return all;
}

} // namespace snackbar_host_detail

std::optional<QColor> SnackbarUndoStyle::foreground(const ButtonState &) const
{
    return themeOnBrandColor().color();
}

void SnackbarUndoStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsulePath(rect), themeBrandColor().color());
    painter.restore();
}

QPainterPath SnackbarUndoStyle::contentShape(const QRectF &rect) const
{
    return capsulePath(rect);
}

SnackbarToast::SnackbarToast(const QString &message, bool hasUndo, QWidget *parent, bool refusal)
    : QWidget(parent)
    , m_message(message)
    , m_refusal(refusal)
{
    if (hasUndo) {
        m_undo = new StyledButton(std::make_unique<SnackbarUndoStyle>(), appLocalized(u"撤销"_s), this);
        m_undo->setSymbolName(u"arrow.uturn.backward"_s);
    }
    elevationShadow(this, 2, kCornerRadius);
    // The toast is drawn, not made of labels: its message is its name, said as it comes up.
    accessible_notice::tell(this, message,
                            refusal ? accessible_notice::Urgency::alert : accessible_notice::Urgency::notification);
}

QString SnackbarToast::symbolName() const
{
    return m_refusal ? u"exclamationmark.circle.fill"_s : u"checkmark.circle.fill"_s;
}

qreal SnackbarToast::iconSide() const
{
    return std::ceil(QFontMetricsF(appFont(15, FontWeight::semibold)).height());
}

// Everything across the card but the message: paddings, the icon and the Undo button with their spacing.
qreal SnackbarToast::fixedWidth() const
{
    qreal width = kLeadingPadding + iconSide() + kSpacing;
    width += m_undo ? kSpacing + m_undo->sizeHint().width() + kTrailingPaddingWithUndo : kTrailingPadding;
    return width;
}

QStringList SnackbarToast::messageLines(qreal width) const
{
    const QFont font = snackbar_host_detail::messageFont();
    QTextLayout layout(m_message, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == snackbar_host_detail::kMaxLines - 1) {
            // The last line that fits takes the rest of the message, cut at the end.
            const QString rest = m_message.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_message.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize SnackbarToast::sizeFor(qreal available) const
{
    const QFontMetricsF metrics(snackbar_host_detail::messageFont());
    const qreal fixed = fixedWidth();
    const qreal natural = std::ceil(metrics.horizontalAdvance(m_message.simplified())) + 1;
    const qreal width = std::clamp(fixed + natural, fixed + 1, std::max(available, fixed + 1));
    const qsizetype lines = std::max<qsizetype>(1, messageLines(width - fixed).size());
    qreal content = std::max(iconSide(), lines * metrics.lineSpacing());
    if (m_undo)
        content = std::max<qreal>(content, m_undo->sizeHint().height());
    const qreal height = std::max(kMinHeight, content + 2 * snackbar_host_detail::kVerticalPadding);
    return QSize(qRound(width), qRound(height));
}

QRectF SnackbarToast::messageRect() const
{
    const qreal left = kLeadingPadding + iconSide() + kSpacing;
    qreal right = width() - (m_undo ? kTrailingPaddingWithUndo + m_undo->width() + kSpacing : kTrailingPadding);
    return QRectF(left, 0, std::max<qreal>(right - left, 1), height());
}

void SnackbarToast::resizeEvent(QResizeEvent *)
{
    if (m_undo) {
        const QSize hint = m_undo->sizeHint();
        m_undo->setGeometry(width() - int(kTrailingPaddingWithUndo) - hint.width(), (height() - hint.height()) / 2,
                            hint.width(), hint.height());
    }
}

void SnackbarToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect(), kCornerRadius);
    // The system's material over a veil of the theme's surface, as drawn without the glass material.
    QColor surface = themeSurfaceColor().color();
    surface.setAlphaF(surface.alphaF() * 0.8);
    painter.fillPath(shape, surface);
    QColor material = themeWindowBackground().color();
    material.setAlphaF(0.6);
    painter.fillPath(shape, material);

    const qreal side = iconSide();
    // A refusal's mark is the system's warning orange, never the brand colour of the check mark.
    paintSymbol(painter, QRectF(kLeadingPadding, (height() - side) / 2, side, side), symbolName(),
                m_refusal ? dynamicColor(0xFF9500, 0xFF9F0A).color() : themeBrandColor().color());

    const QRectF area = messageRect();
    const QFont font = snackbar_host_detail::messageFont();
    const QFontMetricsF metrics(font);
    const QStringList lines = messageLines(area.width());
    QColor text = primaryTextColor().color();
    text.setAlphaF(text.alphaF() * 0.9);
    painter.setFont(font);
    painter.setPen(text);
    qreal y = area.center().y() - lines.size() * metrics.lineSpacing() / 2;
    const QRectF room(area.left(), y, area.width(), lines.size() * metrics.lineSpacing());
    for (const QString &line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
    if (PaintedText::kept() && !lines.isEmpty()) {
        const bool cut = lines.size() == snackbar_host_detail::kMaxLines && lines.last().endsWith(u'\u2026')
                         && !m_message.simplified().endsWith(u'\u2026');
        QTextLayout whole(m_message, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        whole.setTextOption(option);
        qsizetype wholeLines = 0;
        whole.beginLayout();
        for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
            line.setLineWidth(area.width());
            ++wholeLines;
        }
        whole.endLayout();
        PaintedText::noteWrapped(painter, room, font, m_message, cut ? lines.join(u' ') : m_message,
                                 std::max<qsizetype>(1, wholeLines) * metrics.lineSpacing());
    }
}

SnackbarHost::SnackbarHost(bool hideWhileInboxPresented, QWidget *parent, SnackbarCenter *center)
    : QWidget(parent)
    , m_hideWhileInboxPresented(hideWhileInboxPresented)
    , m_center(center ? center : &SnackbarCenter::shared())
    , m_undoShortcut(new QShortcut(QKeySequence::Undo, parent ? parent : this))
{
    // The host is only the toasts' keeper: the cards are the parent's children, so only they take clicks.
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_undoShortcut->setContext(Qt::WindowShortcut);
    m_undoShortcut->setEnabled(false);
    connect(m_undoShortcut, &QShortcut::activated, this, [this] {
        if (m_toast && m_toast->undoButton())
            m_toast->undoButton()->click();
    });
    if (parent) {
        parent->installEventFilter(this);
        // Its window coming or going uncovers or covers the other hosts.
        if (parent->window() != parent)
            parent->window()->installEventFilter(this);
    }
    snackbar_host_detail::hosts().append(this);
    connect(m_center, &SnackbarCenter::currentChanged, this, [this] { sync(); });
    connect(m_center, &SnackbarCenter::inboxPresentedChanged, this, [this] { sync(); });
    // A toast shown before this host was made is part of the content the host comes with: it is there, at rest,
    // in that content's first frame. Rising in now would run its entrance before anything is painted, so that the
    // first frame (late on a busy machine) caught it part-way and it moved after.
    sync(false);
}

SnackbarHost::~SnackbarHost()
{
    snackbar_host_detail::hosts().removeOne(this);
    delete m_toast;
    // A host it covered shows the toast once this one's window has gone for good.
    QTimer::singleShot(0, QCoreApplication::instance(), &SnackbarHost::syncAll);
}

bool SnackbarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_toast)
        m_toast->setGeometry(toastGeometry(m_toast));
    const bool windowEvent = parentWidget() && watched == parentWidget()->window();
    if (windowEvent && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        QTimer::singleShot(0, QCoreApplication::instance(), &SnackbarHost::syncAll);
    return QWidget::eventFilter(watched, event);
}

bool SnackbarHost::covered() const
{
    const QList<SnackbarHost *> &all = snackbar_host_detail::hosts();
    const QWidget *own = parentWidget() ? parentWidget()->window() : nullptr;
    for (qsizetype i = all.indexOf(this) + 1; i > 0 && i < all.size(); ++i) {
        const QWidget *area = all[i]->parentWidget();
        if (all[i]->m_center == m_center && area && area->window() != own && area->window()->isVisible())
            return true;
    }
    return false;
}

void SnackbarHost::syncAll()
{
    for (SnackbarHost *host : QList<SnackbarHost *>(snackbar_host_detail::hosts()))
        host->sync();
}

QRect SnackbarHost::toastGeometry(const SnackbarToast *toast) const
{
    const QWidget *area = parentWidget();
    if (!area)
        return {};
    const qreal available = std::min(SnackbarToast::kMaxWidth, area->width() - 2 * SnackbarToast::kSideMargin);
    const QSize size = toast->sizeFor(available);
    return QRect(QPoint((area->width() - size.width()) / 2,
                        area->height() - int(SnackbarToast::kBottomMargin) - size.height()),
                 size);
}

void SnackbarHost::sync(bool entering)
{
    const std::optional<SnackbarCenter::Item> &item = m_center->current();
    const bool hidden = (m_hideWhileInboxPresented && m_center->inboxPresented()) || covered();
    const QUuid id = item && !hidden ? item->id : QUuid();
    if (id == m_shownId)
        return;
    // A toast that gives way to a newer one leaves on the same bouncy spring the newcomer enters with.
    const bool replacing = !id.isNull();
    if (SnackbarToast *old = m_toast) {
        old->setEnabled(false);
        animate(old, false, replacing);
        m_toast = nullptr;
    }
    m_shownId = id;
    m_undoShortcut->setEnabled(false);
    if (id.isNull() || !parentWidget())
        return;
    auto *toast = new SnackbarToast(item->message, bool(item->undo), parentWidget(),
                                    item->kind == SnackbarCenter::Kind::refusal);
    if (toast->undoButton()) {
        SnackbarCenter *center = m_center;
        connect(toast->undoButton(), &QAbstractButton::clicked, m_center, [center] { center->undo(); });
        m_undoShortcut->setEnabled(true);
    }
    toast->setGeometry(toastGeometry(toast));
    toast->show();
    toast->raise();
    m_toast = toast;
    if (entering)
        animate(toast, true, true);
}

void SnackbarHost::animate(SnackbarToast *toast, bool entering, bool bouncy)
{
    ShapeEffect *effect = ShapeEffect::of(toast);
    const QPoint rest = entering ? toastGeometry(toast).topLeft() : toast->pos();
    auto *animation = new SpringAnimation(toast);
    animation->setSpring(bouncy ? bouncySpring() : standardSpring());
    // An entering toast rises to its place as it stands at each step: the area may take another size meanwhile (a
    // window's content built anew takes the window's size only after its first toast came).
    QPointer<SnackbarHost> host(this);
    // 0 is off stage (faded, 16 points lower, at 96 %), 1 in place.
    connect(animation, &QVariantAnimation::valueChanged, toast,
            [toast, effect, rest, entering, host](const QVariant &value) {
        const qreal t = value.toReal();
        effect->setOpacity(std::clamp(t, 0.0, 1.0));
        effect->setScale(snackbar_host_detail::kEnterScale + (1 - snackbar_host_detail::kEnterScale) * t);
        const QPoint place = entering && host ? host->toastGeometry(toast).topLeft() : rest;
        toast->move(place + QPoint(0, qRound(snackbar_host_detail::kRiseOffset * (1 - t))));
    });
    if (!entering)
        connect(animation, &QAbstractAnimation::finished, toast, &QObject::deleteLater);
    effect->setOpacity(entering ? 0 : 1);
    animation->animate(entering ? 0.0 : 1.0, entering ? 1.0 : 0.0);
}

} // namespace pelko
