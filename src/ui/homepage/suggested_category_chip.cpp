/*
 * Builds and paints the two buttons with which a folder suggestion is taken or turned down. The
 * constructor gives each button a style that paints its background; the pill also holds a label
 * widget that paints its symbols and words, while the dismiss style paints its cross itself. A
 * click runs the callback handed in and changes nothing in the chip, so removing the chip is left
 * to the caller. The wording comes from static functions that keep no state.
 */
#include "ui/homepage/suggested_category_chip.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace suggested_category_chip_detail {

// The symbol sizes and the spacing enter both the sum in PillLabel::sizeHint() and the steps of
// its paintEvent(); the two have to agree, or the return symbol is cut off or leaves a gap.
constexpr qreal kPillPadding = 8;
constexpr qreal kPillSpacing = 4;
constexpr qreal kFolderSymbol = 10.5;
constexpr qreal kReturnSymbol = 9.5;

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A brand-tinted capsule with a brand rim just inside its edge; the capsule is where a click counts.
class PillStyle : public PlainBounceStyle
{
public:
    qreal horizontalPadding() const override { return kPillPadding; }
    std::optional<qreal> height() const override { return SuggestedCategoryChip::kPillHeight; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        const AdaptiveColor brand = themeBrandColor();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand.withOpacity(0.13).color());
        painter.drawPath(capsule(rect));
        // A pen 1 wide covers 0.5 on either side of its path, so the inset of 0.5 puts the rim's
        // outer edge on the edge of the fill. For the 20-high pill the path is 19 high with a
        // radius of 9.5.
        painter.setPen(QPen(brand.withOpacity(0.35).color(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
        painter.restore();
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsule(rect); }
};

// A circle that darkens while the pointer is over it; the circle is where a click counts.
class DismissStyle : public CircleBounceStyle
{
public:
    std::optional<qreal> height() const override { return SuggestedCategoryChip::kDismissSide; }
    std::optional<qreal> fixedWidth() const override { return SuggestedCategoryChip::kDismissSide; }
    bool tracksHover() const override { return true; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryTextColor().withOpacity(SuggestedCategoryChip::dismissFillOpacity(state.hovered)).color());
        painter.drawEllipse(rect);
        // This button gets neither text nor a content widget, so the cross is painted along with
        // the background. At 8 across, centred in the circle of 18, it leaves 5 free on each side.
        const qreal cross = 8;
        paintSymbol(painter, QRectF(rect.center().x() - cross / 2, rect.center().y() - cross / 2, cross, cross),
                    u"xmark"_s, secondaryTextColor().color());
        painter.restore();
    }
};

// The pill's label: the folder symbol, the words on one line and the return symbol, all in the brand colour.
class PillLabel : public QWidget
{
public:
    PillLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnColorChange(this);
    }
    QSize sizeHint() const override
    {
        // The sum is rounded up so that the return symbol keeps its last fraction: words 60.3 wide
        // give 10.5 + 4 + 60.3 + 4 + 9.5 = 88.3, hence 89. The font is read at the call, so one
        // set after construction counts.
        const qreal width = kFolderSymbol + kPillSpacing + QFontMetricsF(font()).horizontalAdvance(m_text)
                            + kPillSpacing + kReturnSymbol;
        return QSize(int(std::ceil(width)), int(SuggestedCategoryChip::kPillHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        const qreal middle = height() / 2.0;
        qreal x = 0;
        paintSymbol(painter, QRectF(x, middle - kFolderSymbol / 2, kFolderSymbol, kFolderSymbol),
                    u"folder.badge.plus"_s, brand);
        x += kFolderSymbol + kPillSpacing;
        const QFont textFont = font();
        const qreal textWidth = QFontMetricsF(textFont).horizontalAdvance(m_text);
        painter.setFont(textFont);
        painter.setPen(brand);
        // One extra unit of width keeps rounding from clipping the last character; x moves on by
        // the measured width alone, so the return symbol does not shift.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_text);
        x += textWidth + kPillSpacing;
        paintSymbol(painter, QRectF(x, middle - kReturnSymbol / 2, kReturnSymbol, kReturnSymbol), u"return"_s, brand);
    }

private:
    QString m_text;
};

} // namespace suggested_category_chip_detail

SuggestedCategoryChip::SuggestedCategoryChip(const QString &name, bool newFolder, qint64 count,
                                             std::function<void()> onAccept, std::function<void()> onDismiss,
                                             QWidget *parent)
    : QWidget(parent)
{
    namespace d = suggested_category_chip_detail;
    setObjectName(u"suggestedCategoryChip"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    // Holds the chip at the layout's size hint, so a surrounding layout cannot stretch it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pill = new StyledButton(std::make_unique<d::PillStyle>(), QString(), this);
    m_pill->setObjectName(u"suggestionAccept"_s);
    repaintOnColorChange(m_pill);
    auto *label = new d::PillLabel(pillText(name, newFolder, count), m_pill);
    applyAppFont(label, 12, FontWeight::semibold);
    m_pill->setContent(label);
    m_pill->setToolTip(plainToolTip(pillToolTip(name, newFolder)));
    // The words are painted by the label and the button's own text is empty, so assistive
    // technology needs them as the accessible name.
    m_pill->setAccessibleName(pillText(name, newFolder, count));
    connect(m_pill, &QAbstractButton::clicked, this, [onAccept = std::move(onAccept)] {
        // Calling an empty std::function throws; with this check a caller may pass none and the
        // click does nothing.
        if (onAccept)
            onAccept();
    });

    m_dismiss = new StyledButton(std::make_unique<d::DismissStyle>(), QString(), this);
    m_dismiss->setObjectName(u"suggestionDismiss"_s);
    m_dismiss->setToolTip(appLocalized(u"不放进这个分类"_s));
    m_dismiss->setAccessibleName(appLocalized(u"不采纳推荐的分类"_s));
    connect(m_dismiss, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });

    layout->addWidget(m_pill, 0, Qt::AlignVCenter);
    layout->addWidget(m_dismiss, 0, Qt::AlignVCenter);
}

CourseSuggestionSlot::ChipFactory SuggestedCategoryChip::courseChipFactory()
{
    return [](const QString &course, qint64 count, std::function<void()> accept, std::function<void()> dismiss) {
        // The new-folder case is fixed here, which makes count matter for the wording. The chip
        // has no parent yet, so whoever calls the factory has to give it one or delete it.
        return new SuggestedCategoryChip(course, true, count, std::move(accept), std::move(dismiss));
    };
}

// Picks one of three wordings. An existing folder ignores count; a new folder with a count below
// 2, 0 included, is named without a number; from 2 on the number is added, so Physics with 3 has
// the English form "New folder Physics for 3 recordings".
QString SuggestedCategoryChip::pillText(const QString &name, bool newFolder, qint64 count)
{
    if (!newFolder)
        return bilingualText(u"放进「"_s + name + u"」"_s, LocalizedText(u"Move to %@"_s, {name}));
    if (count < 2)
        return bilingualText(u"新建「"_s + name + u"」"_s, LocalizedText(u"New folder %@"_s, {name}));
    const QString number = QString::number(count);
    return bilingualText(u"新建「"_s + name + u"」并放进 "_s + number + u" 条录音"_s,
                         LocalizedText(u"New folder %@ for %@ recordings"_s, {name, number}));
}

QString SuggestedCategoryChip::pillToolTip(const QString &name, bool newFolder)
{
    if (!newFolder)
        return appLocalized(CatalogueKey(u"点一下把这条录音放进「%@」"_s, {name}));
    return bilingualText(u"按课表这是「"_s + name + u"」的课：点一下新建这个分类并放进去"_s,
                         LocalizedText(u"Your timetable says this is %@: click to create that folder and move it there"_s,
                                       {name}));
}

bool SuggestedCategoryChip::hoverX() const
{
    return m_dismiss->buttonState().hovered;
}

} // namespace pelko
