/*
 * Builds a row of small symbols with optional counts, one widget for each extra in the order of
 * the list. ExtraItem measures and paints a single extra; its sizeHint() and paintEvent() both go
 * through countText() and digitCell(), so the digits fit the width that was asked for. The
 * constructor puts a terms item straight into the layout and wraps the other kinds in a button
 * whose click hands a panel mode to the `open` callback. Nothing here rebuilds the row later, so
 * it keeps the extras it was constructed with.
 */
#include "ui/homepage/card_extra_icons.h"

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
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace card_extra_icons_detail {

// The widest decimal digit: every digit of a count gets this much room, so counts do not jiggle as they change.
qreal digitCell(const QFontMetricsF &metrics)
{
    // The result depends on the font, so measuring and painting both have to pass metrics of the
    // widget's own font.
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

// One extra: its symbol in a 17 × 15 frame and, when given, its count at equal-width digits, in the brand colour.
class ExtraItem : public QWidget
{
public:
    ExtraItem(const CardExtra &extra, QWidget *parent) : QWidget(parent), m_extra(extra)
    {
        applyAppFont(this, 13, FontWeight::medium);
        repaintOnColorChange(this);
        setToolTip(plainToolTip(extra.text));
        setAccessibleName(extra.text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSize frame = CardExtraIcons::kSymbolFrame;
        qreal width = frame.width();
        qreal height = frame.height();
        // This asks whether a count was given, not how large it is, so a count of 0 still gets its
        // room and is drawn.
        if (m_extra.count) {
            const QFontMetricsF metrics(font());
            // With a digit cell of 7.5, a count of 12 adds the spacing and 15 to the symbol's
            // width.
            width += CardExtraIcons::kItemSpacing + countText().size() * digitCell(metrics);
            height = std::max(height, metrics.height());
        }
        // Rounded up, because cutting off the fraction would leave the last digit short of room.
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        const QSize frame = CardExtraIcons::kSymbolFrame;
        const QRectF symbolRect(0, (height() - frame.height()) / 2.0, frame.width(), frame.height());
        // Scaled to fit: the symbol keeps its proportions inside the frame.
        const qreal side = std::min(symbolRect.width(), symbolRect.height());
        // In the 17 × 15 frame the square has a side of 15 and starts 1 from the left edge.
        paintSymbol(painter, QRectF(symbolRect.center().x() - side / 2, symbolRect.center().y() - side / 2, side, side),
                    m_extra.symbol, brand);
        if (!m_extra.count)
            return;
        const QFontMetricsF metrics(font());
        const qreal cell = digitCell(metrics);
        painter.setFont(font());
        painter.setPen(brand);
        qreal x = frame.width() + CardExtraIcons::kItemSpacing;
        for (const QChar digit : countText()) {
            // Each digit is centred in a cell of its own, so a narrow 1 takes as much room as an 8
            // and the digits after it stay in place.
            painter.drawText(QRectF(x, 0, cell, height()), Qt::AlignCenter, QString(digit));
            x += cell;
        }
    }

private:
    QString countText() const { return m_extra.count ? QString::number(*m_extra.count) : QString(); }

    CardExtra m_extra;
};

} // namespace card_extra_icons_detail

QString CardExtra::id() const
{
    switch (kind) {
    case Kind::notes: return u"notes"_s;
    case Kind::chat: return u"chat"_s;
    case Kind::terms: return u"terms"_s;
    }
    // Reached only by a value outside the three kinds, which gets an empty id.
    return {};
}

CardExtraIcons::CardExtraIcons(const QList<CardExtra> &extras, std::function<void(ChatPanelState::Mode)> open,
                               QWidget *parent)
    : QWidget(parent)
    , m_extras(extras)
{
    setObjectName(u"cardExtraIcons"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    // The row is never squeezed: the footer's other content gives way before the icons do.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const CardExtra &extra : m_extras) {
        auto *item = new card_extra_icons_detail::ExtraItem(extra, this);
        item->setObjectName(extra.id());
        // Terms have no panel mode to open, so their item stays a plain widget that shows its tool
        // tip but reacts to no click.
        if (extra.kind == CardExtra::Kind::terms) {
            m_items.append(item);
            layout->addWidget(item, 0, Qt::AlignVCenter);
            continue;
        }
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        button->setObjectName(extra.id());
        // The id passes to the button; if both kept it, a search by object name could find the
        // inner item instead of the part that is clicked.
        item->setObjectName(QString());
        button->setContent(item);
        button->setToolTip(plainToolTip(extra.text));
        button->setAccessibleName(extra.text);
        // Terms were dealt with above, so what is not chat here is notes.
        const ChatPanelState::Mode mode = extra.kind == CardExtra::Kind::chat ? ChatPanelState::Mode::chat
                                                                              : ChatPanelState::Mode::notes;
        connect(button, &QAbstractButton::clicked, this, [open, mode] {
            // Calling an empty std::function throws, so without a callback a click does nothing.
            if (open)
                open(mode);
        });
        // Holds the outer widget of each extra, a bare item or a button, in the same order as
        // m_extras.
        m_items.append(button);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
}

} // namespace pelko
