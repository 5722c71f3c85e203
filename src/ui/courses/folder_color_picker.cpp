/*
 * Shows a row of colour swatches and reports clicks through a callback, in three layers: a swatch
 * paints one circle, the picker puts swatches into buttons and keeps the mark, and the popover
 * shows a picker as a popup card. Buttons count from 0 with the default first, whereas the stored
 * index is nothing for the default and 0 for the first palette entry; indexOfSwatch translates
 * between the two. A click only runs the callback, and the mark moves when setSelected reaches
 * sync.
 */
#include "ui/courses/folder_color_picker.h"

#include "core/bilingual_text.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace folder_color_picker_detail {

constexpr int swatchSide()
{
    // Room for the ring is included on both sides, 20 + 2 × 3 = 26 pixels, so marking a swatch
    // never shifts the layout.
    return int(FolderColorSwatch::kDiameter + 2 * FolderColorSwatch::kRingOutset);
}

void colorTitle(QLabel *title)
{
    // The palette holds a fixed QColor that does not follow the theme, so this runs at
    // construction and again on each colorsChanged.
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    title->setPalette(palette);
}

} // namespace folder_color_picker_detail

FolderColorSwatch::FolderColorSwatch(const AdaptiveColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(folder_color_picker_detail::swatchSide(), folder_color_picker_detail::swatchSide());
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnColorChange(this);
}

void FolderColorSwatch::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void FolderColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ringCircle = QRectF(rect());
    const QRectF circle = ringCircle.adjusted(kRingOutset, kRingOutset, -kRingOutset, -kRingOutset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.color());
    painter.drawEllipse(circle);
    if (m_marked) {
        // In a swatch 26 pixels wide the centre is at 13, so the check's box starts at 13 - 4.5 =
        // 8.5.
        const QRectF check(circle.center().x() - kCheckSize / 2, circle.center().y() - kCheckSize / 2, kCheckSize,
                           kCheckSize);
        paintSymbol(painter, check, u"checkmark"_s, Qt::white);
        // The ring's line lies inside the enlarged circle, as a stroked border does.
        painter.setPen(QPen(primaryTextColor().withOpacity(kRingOpacity).color(), kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path. Moving the path in by 1 puts the 2 pixel line between 0
        // and 2, inside the widget, with a gap of 1 before the filled circle starts at 3.
        const qreal half = kRingWidth / 2;
        painter.drawEllipse(ringCircle.adjusted(half, half, -half, -half));
    }
}

FolderColorPicker::FolderColorPicker(std::optional<qint64> selected, PickAction onPick, QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_onPick(std::move(onPick))
{
    namespace detail = folder_color_picker_detail;
    const int outset = int(FolderColorSwatch::kRingOutset);
    // The swatches' rings reach into the padding, so the row's edge sits that much further out than the title's.
    auto *column = new QVBoxLayout(this);
    // The sides get 14 - 3 = 11, and the swatch's own 3 pixels of ring room bring the circles to
    // 14. The title has no ring, so its contents margins below add the 3 back.
    column->setContentsMargins(int(kPadding) - outset, int(kPadding), int(kPadding) - outset, int(kPadding) - outset);
    column->setSpacing(int(kRowSpacing) - outset);

    m_title = new TextLabel(bilingualText(u"文件夹颜色"_s, u"Folder Color"_s), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(outset, 0, outset, 0);
    applyAppFont(m_title, kTitleSize, FontWeight::semibold);
    detail::colorTitle(m_title);
    // The label is the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_title, [title = m_title] { detail::colorTitle(title); });
    column->addWidget(m_title);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Buttons stand 10 - 2 × 3 = 4 apart, which leaves 3 + 4 + 3 = 10 between the circles
    // themselves.
    row->setSpacing(int(kSwatchSpacing) - 2 * outset);
    column->addLayout(row);

    const QList<FolderPaletteEntry> &palette = folderPalette();
    // Runs one step past the palette's size because swatch 0 is the default: seven entries make
    // swatches 0 to 7.
    for (qsizetype swatch = 0; swatch <= palette.size(); ++swatch) {
        const std::optional<qint64> index = indexOfSwatch(swatch);
        // Dereferencing folderColor's result relies on the index naming a palette entry, which the
        // loop's bounds ensure: swatches 1 to 7 give 0 to 6.
        const AdaptiveColor color =
            index ? *folderColor(index) : secondaryTextColor().withOpacity(kDefaultOpacity);
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        button->setContent(new FolderColorSwatch(color));
        button->setFixedSize(detail::swatchSide(), detail::swatchSide());
        const QString name = index ? palette.at(qsizetype(*index)).name : bilingualText(u"默认"_s, u"Default"_s);
        // The button has no text, so the colour's name reaches the user through the tooltip and
        // assistive tools through the accessible name.
        button->setToolTip(name);
        button->setAccessibleName(name);
        // m_onPick is read at the click, so an action set later through setOnPick is the one that
        // runs; the popover depends on this. The default swatch passes nothing.
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            if (m_onPick)
                m_onPick(index);
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
    sync();
}

std::optional<qint64> FolderColorPicker::indexOfSwatch(qsizetype swatch)
{
    if (swatch <= 0)
        return std::nullopt;
    return qint64(swatch - 1);
}

FolderColorSwatch *FolderColorPicker::swatchLabel(qsizetype swatch) const
{
    if (swatch < 0 || swatch >= m_buttons.size())
        return nullptr;
    return qobject_cast<FolderColorSwatch *>(m_buttons.at(swatch)->content());
}

void FolderColorPicker::setSelected(std::optional<qint64> selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    sync();
}

void FolderColorPicker::sync()
{
    for (qsizetype swatch = 0; swatch < m_buttons.size(); ++swatch) {
        const std::optional<qint64> index = indexOfSwatch(swatch);
        // Nothing marks the default; an index the palette does not have marks no swatch.
        if (FolderColorSwatch *label = swatchLabel(swatch))
            label->setMarked(index == m_selected);
    }
}

FolderColorPopover::FolderColorPopover(std::optional<qint64> selected, FolderColorPicker::PickAction onPick,
                                       QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new FolderColorPicker(selected, {}, this);
    // The pick is reported before close(), because closing leads to the deletion of the popover
    // and, with it, of this lambda and the onPick it holds.
    m_picker->setOnPick([this, onPick = std::move(onPick)](std::optional<qint64> index) {
        if (onPick)
            onPick(index);
        close();
    });
    layout->addWidget(m_picker);
    repaintOnColorChange(this);
}

FolderColorPopover *FolderColorPopover::open(QWidget *anchor, std::optional<qint64> selected,
                                             FolderColorPicker::PickAction onPick)
{
    auto *popover = new FolderColorPopover(selected, std::move(onPick), anchor);
    popover->adjustSize();
    if (anchor) {
        // A popup is a window of its own, so having the anchor as parent does not place it; move()
        // needs global coordinates, here the anchor's lower left corner with a gap of 4. A null
        // anchor leaves the popover without a parent and unplaced.
        const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
        popover->move(below);
    }
    popover->show();
    return popover;
}

void FolderColorPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the path at 0.5 the 1 pixel line covers exactly the outermost pixel; on the edge itself
    // half of it would be cut off.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hairlineColor().color(), 1));
    painter.setBrush(themeSurfaceColor().color());
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
}

} // namespace pelko
