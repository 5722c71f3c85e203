/*
 * Builds and updates the strip of attached images in the feedback form. setImages compares the new
 * list with the tiles on show by id, lets the tiles of missing images go, creates tiles for new
 * ones and lines them up ahead of the loader and the add tile. updateTail then refreshes the
 * counter, decides which of those two is seen and scrolls to it. Clicks on a tile or a menu entry
 * only go out as signals; a tile leaves once setImages is called with a list that lacks its image.
 */
#include "ui/inbox/feedback_screenshots.h"

#include "core/bilingual_text.h"
#include "ui/inbox/feedback_labels.h"
#include "ui/inbox/feedback_texts.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/sheet_parts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_screenshots_detail {

constexpr qreal kCorner = 12;
constexpr int kRemoveSide = 18;
constexpr int kRemoveInset = 4;

// The plain remove button: a white cross on a black disc at 55 %.
class RemoveButton final : public QAbstractButton
{
public:
    explicit RemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kRemoveSide, kRemoveSide);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy, a click here leaves the keyboard with the field being typed in.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(bilingualText(u"移除截图"_s, u"Remove screenshot"_s));
        setToolTip(accessibleName());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The alpha comes to int(140.25), so 140 of 255.
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.55)));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QPen cross(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(cross);
        const QPointF centre = QRectF(rect()).center();
        // The arm is 18 * 0.18 = 3.24 long, so around the centre at 9 each stroke runs from 5.76
        // to 12.24.
        const qreal arm = kRemoveSide * 0.18;
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
};

// The loader's panel takes this function and fieldLine() by address and the add tile calls both
// while painting, so the two look alike when one takes the other's place.
AdaptiveColor fieldFill()
{
    return primaryTextColor().withOpacity(0.05);
}

AdaptiveColor fieldLine()
{
    return primaryTextColor().withOpacity(0.08);
}

} // namespace feedback_screenshots_detail

FeedbackScreenshotTile::FeedbackScreenshotTile(const FeedbackImage &image, QWidget *parent)
    : QWidget(parent)
    , m_id(image.id)
    , m_preview(image.preview)
{
    using namespace feedback_screenshots_detail;
    setFixedSize(FeedbackScreenshotSection::kTileSide, FeedbackScreenshotSection::kTileSide);
    m_remove = new RemoveButton(this);
    // With a side of 72 the button lands at x = 72 - 4 - 18 = 50 and y = 4.
    m_remove->move(width() - kRemoveInset - kRemoveSide, kRemoveInset);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
}

void FeedbackScreenshotTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), feedback_screenshots_detail::kCorner, feedback_screenshots_detail::kCorner);
    painter.setClipPath(clip);
    // Without a preview the tile paints nothing and only its remove button is seen.
    if (m_preview.isNull())
        return;
    // Scaled to fill: the shorter side fits, the longer one is cut evenly on both ends.
    const QSizeF filled = QSizeF(m_preview.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 1600 x 1200 preview becomes 96 x 72, so the target starts at x = (72 - 96) / 2 = -12 and
    // the clip cuts 12 pixels from the left and the right.
    const QRectF target((width() - filled.width()) / 2, (height() - filled.height()) / 2, filled.width(),
                        filled.height());
    painter.drawImage(target, m_preview);
}

FeedbackAddTile::FeedbackAddTile(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(FeedbackScreenshotSection::kTileSide, FeedbackScreenshotSection::kTileSide);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(bilingualText(u"添加"_s, u"Add"_s));
    repaintOnColorChange(this);
    m_menu = new QMenu(this);
    m_photos = m_menu->addAction(symbolIcon(u"photo.on.rectangle"_s),
                                 feedbackPicturesFolderTitle());
    m_file = m_menu->addAction(symbolIcon(u"folder"_s), bilingualText(u"选择文件…"_s, u"Choose File…"_s));
    m_paste = m_menu->addAction(symbolIcon(u"doc.on.clipboard"_s), bilingualText(u"粘贴图片"_s, u"Paste Image"_s));
    // The clipboard can change while the form is open, so the paste entry is checked at each
    // opening and not once here.
    connect(m_menu, &QMenu::aboutToShow, this, &FeedbackAddTile::prepareMenu);
    // popup() returns at once, unlike exec(), and the choice arrives through the actions'
    // triggered signals. The menu opens 4 pixels below the tile.
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height() + 4))); });
}

void FeedbackAddTile::prepareMenu()
{
    m_paste->setEnabled(pasteboardHasImage());
}

void FeedbackAddTile::paintEvent(QPaintEvent *)
{
    using namespace feedback_screenshots_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1-pixel outline fully inside the widget; on the bare
    // rect half of it would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(fieldLine().color(), 1));
    painter.setBrush(fieldFill().color());
    painter.drawRoundedRect(box, kCorner, kCorner);
    const QColor brand = themeBrandColor().color();
    QFont font = appFont(12, FontWeight::medium);
    const QFontMetricsF metrics(font);
    const qreal symbol = 20;
    // Symbol, gap and text line are centred as one block. For a text line of 16 pixels the total
    // is 40, so the symbol starts at 16 and the text at 40 of the 72 pixels.
    const qreal total = symbol + 4 + metrics.height();
    const qreal top = (height() - total) / 2;
    paintSymbol(painter, QRectF((width() - symbol) / 2, top, symbol, symbol), u"photo.badge.plus"_s, brand);
    painter.setFont(font);
    painter.setPen(brand);
    painter.drawText(QRectF(0, top + symbol + 4, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     bilingualText(u"添加"_s, u"Add"_s));
}

FeedbackScreenshotSection::FeedbackScreenshotSection(QWidget *parent)
    : QWidget(parent)
{
    using namespace feedback_screenshots_detail;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new SheetText({13, FontWeight::semibold}, [] { return secondaryTextColor(); });
    title->setPlainText(bilingualText(u"截图（可选）"_s, u"Screenshots (optional)"_s));
    header->addWidget(title, 1);
    m_counter = new SheetText({12, FontWeight::regular}, [] { return tertiaryTextColor(); });
    m_counter->setWordWrap(false);
    header->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(header);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The 4 extra pixels are the strip's margins of 2 above and 2 below the tiles.
    m_scroll->setFixedHeight(kTileSide + 4);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_strip = new QWidget;
    m_strip->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(0, 2, 0, 2);
    m_row->setSpacing(10);
    m_loader = new SheetPanel(kCorner, &fieldFill);
    m_loader->setOutline(&fieldLine, 1);
    m_loader->setFixedSize(kTileSide, kTileSide);
    auto *loaderLayout = new QHBoxLayout(m_loader);
    loaderLayout->setContentsMargins(0, 0, 0, 0);
    loaderLayout->addWidget(new PelkoLoader(32), 0, Qt::AlignCenter);
    m_add = new FeedbackAddTile;
    connect(m_add->photosAction(), &QAction::triggered, this, &FeedbackScreenshotSection::photosRequested);
    connect(m_add->fileAction(), &QAction::triggered, this, &FeedbackScreenshotSection::fileRequested);
    connect(m_add->pasteAction(), &QAction::triggered, this, &FeedbackScreenshotSection::pasteRequested);
    // Loader, add tile and stretch form the fixed tail of the row. setImages inserts from index 0,
    // so image tiles stay in front of them, and the stretch keeps a short row at the left.
    m_row->addWidget(m_loader);
    m_row->addWidget(m_add);
    m_row->addStretch(1);
    m_scroll->setWidget(m_strip);
    layout->addWidget(m_scroll);

    m_hint = new SheetText({12, FontWeight::regular}, [] { return tertiaryTextColor(); });
    m_hint->setPlainText(bilingualText(
        u"最多 10 张，可以选图片文件，也可以直接粘贴。只会发送这里的图片，发送前请确认里面没有私人信息。"_s,
        u"Up to 10 — pick image files, or just paste. Only the images here are sent — please check they have "
        u"nothing private."_s));
    layout->addWidget(m_hint);
    updateTail();
}

QList<FeedbackScreenshotTile *> FeedbackScreenshotSection::tiles() const
{
    // Built from m_order because a QHash keeps no order. Every id in m_order has its tile in
    // m_tiles; setImages keeps the two in step.
    QList<FeedbackScreenshotTile *> shown;
    for (const QUuid &id : m_order)
        shown.append(m_tiles.value(id));
    return shown;
}

// With A, B, C on show and B, D coming in, A and C leave, D gets a new tile, and B and D take
// places 0 and 1. Tiles of kept images are reused, not rebuilt.
void FeedbackScreenshotSection::setImages(const QList<FeedbackImage> &images, bool animated)
{
    QList<QUuid> order;
    for (const FeedbackImage &image : images)
        order.append(image.id);
    // Tiles of images that are gone leave.
    for (const QUuid &id : std::as_const(m_order)) {
        if (order.contains(id))
            continue;
        // Taken out of the hash at once, though the widget may still be shrinking in the row. An
        // image that comes back with the same id meanwhile gets a new tile.
        FeedbackScreenshotTile *tile = m_tiles.take(id);
        // Off screen there is nothing to animate. Both ways end in deleteLater, because this call
        // can come from the tile's own removeRequested signal and the tile must outlive that
        // signal.
        if (animated && isVisible())
            animate(tile, false);
        else
            tile->deleteLater();
    }
    // Tiles for new images, then every shown tile in the list's order ahead of the leaving ones and the tail.
    for (const FeedbackImage &image : images) {
        if (m_tiles.contains(image.id))
            continue;
        auto *tile = new FeedbackScreenshotTile(image);
        connect(tile, &FeedbackScreenshotTile::removeRequested, this, &FeedbackScreenshotSection::removeRequested);
        m_tiles.insert(image.id, tile);
        if (animated && isVisible())
            animate(tile, true);
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        FeedbackScreenshotTile *tile = m_tiles.value(order.at(i));
        // Places 0 to i - 1 are already settled, so taking the tile out and inserting it at i
        // cannot disturb them. For a new tile the removal does nothing.
        m_row->removeWidget(tile);
        m_row->insertWidget(int(i), tile);
        // A layout leaves out hidden widgets, so the tile has to be shown before updateTail
        // measures the strip.
        tile->show();
    }
    m_order = order;
    m_count = int(images.size());
    updateTail();
}

void FeedbackScreenshotSection::setLoading(bool loading)
{
    m_loading = loading;
    updateTail();
}

void FeedbackScreenshotSection::updateTail()
{
    m_counter->setPlainText(u"%1/%2"_s.arg(m_count).arg(kLimit));
    m_loader->setVisible(m_loading);
    // The add tile gives way to the loader during an import and goes away altogether at the limit.
    m_add->setVisible(m_count < kLimit && !m_loading);
    // isVisible() also depends on the parents, so nothing is scrolled while the section itself is
    // not on screen.
    if (!m_loader->isVisible() && !m_add->isVisible())
        return;
    // The newest place stays in view.
    QWidget *tail = m_loading ? static_cast<QWidget *>(m_loader) : m_add;
    // The strip takes its new size first, so that the scroll position is not worked out from the
    // old one.
    m_strip->adjustSize();
    m_scroll->ensureWidgetVisible(tail, 0, 0);
}

// Runs one value from 0 to 1 for an entering tile and back for a leaving one. Halfway the scale is
// 0.6 + 0.4 * 0.5 = 0.8.
void FeedbackScreenshotSection::animate(QWidget *tile, bool entering)
{
    auto *motion = new SpringAnimation(tile);
    motion->setSpring(standardSpring());
    ShapeEffect *effect = ShapeEffect::of(tile);
    connect(motion, &QVariantAnimation::valueChanged, tile, [effect](const QVariant &value) {
        const qreal shown = value.toReal();
        effect->setScale(0.6 + 0.4 * shown);
        // A spring can run past its end value; the scale may follow it, but the opacity has to
        // stay within 0 to 1.
        effect->setOpacity(std::clamp(shown, 0.0, 1.0));
    });
    if (!entering)
        connect(motion, &QAbstractAnimation::finished, tile, &QObject::deleteLater);
    // The first state is set before the motion starts, so an entering tile is not seen at full
    // size for a moment.
    effect->setScale(entering ? 0.6 : 1.0);
    effect->setOpacity(entering ? 0.0 : 1.0);
    motion->animate(entering ? 0.0 : 1.0, entering ? 1.0 : 0.0);
}

// Out of line: the header only names the panel type.
QWidget *FeedbackScreenshotSection::loaderTile() const
{
    return m_loader;
}

} // namespace pelko
