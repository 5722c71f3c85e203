/*
 * Draws the offer's rows and sends each answer back to the offer, holding no ticks of its own. A
 * click on a row or on Select All changes the offer, whose rowsChanged signal leads to
 * rebuildRows(), which replaces the row buttons and ends in refresh() for the texts, the enabled
 * state and the list height. Create goes out through the callback given to the constructor, while
 * Not Now withdraws the offer directly. Return and Escape click those same two buttons, so
 * keyboard and mouse share one path.
 */
#include "ui/timetable/timetable_category_offer_sheet.h"

#include "core/bilingual_text.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_category_offer_sheet_detail {

constexpr qreal kRowRadius = 14;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The symbol in the brand colour on its pale rounded tile.
class HeaderIcon : public QWidget
{
public:
    explicit HeaderIcon(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(46, 46);
        setObjectName(u"TimetableCategoryOfferIcon"_s);
        // A picture beside the title, which says it all.
        setAccessibilityHidden(this, true);
        // The brand colour is read again at each paint, so a repaint is enough to follow a change
        // of appearance.
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor brand = themeBrandColor().color();
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(tile, withAlpha(brand, 0.12));
        // The 22 point symbol sits 12 from each edge of the tile: 12 + 22 + 12 = 46.
        paintSymbol(painter, QRectF(12, 12, 22, 22), u"folder.fill.badge.plus"_s, brand);
    }
};

// One proposed folder, drawn whole: tick, folder colour, name over class title, and the badge of a name the
// library already has. Texts are drawn as plain text; they come from an imported timetable.
class RowLabel : public QWidget
{
public:
    RowLabel(const TimetableCategoryOffer::Row &row, QWidget *parent) : QWidget(parent), m_row(row)
    {
        // The label covers its button, so the mouse must pass through it for the button to get the
        // click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

    // A title that only repeats the name is left out: "Physics" over "PHYSICS" gives one line.
    // sizeHint() and paintEvent() both ask here, so the height reserved matches what is drawn.
    bool showsTitle() const { return m_row.title.compare(m_row.name, Qt::CaseInsensitive) != 0; }

    // The width is the sheet's ideal 440 less the 14 point margins on both sides of the list, so
    // 412. The height is the text or 24, whichever is larger, plus 16 of padding: a name of 17 and
    // a title of 14 with its 1 point gap make 32, so 48 in all.
    QSize sizeHint() const override
    {
        const qreal name = QFontMetricsF(appFont(14, FontWeight::semibold)).height();
        const qreal title = showsTitle() ? 1 + QFontMetricsF(appFont(11.5, FontWeight::regular)).height() : 0;
        return QSize(TimetableCategoryOfferSheet::kIdealWidth - 28, qCeil(std::max<qreal>(name + title, 24) + 16));
    }
    QSize minimumSizeHint() const override { return QSize(200, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // This multiplies with the alpha of the colours below: the tick of an existing folder, at
        // 0.5 of the secondary colour, is seen at 0.35 of it.
        painter.setOpacity(m_row.exists ? 0.7 : 1.0);
        // An existing folder is drawn unselected even if its row says checked; the tick and folder
        // colours below give exists the same precedence.
        const bool selected = m_row.checked && !m_row.exists;
        const QColor brand = themeBrandColor().color();
        const QColor primary = primaryTextColor().color();
        const QColor secondary = secondaryTextColor().color();
        const QRectF bounds = QRectF(rect());

        QPainterPath shape;
        shape.addRoundedRect(bounds, kRowRadius, kRowRadius);
        painter.fillPath(shape, selected ? withAlpha(brand, 0.08) : withAlpha(primary, 0.04));
        if (selected) {
            painter.setPen(QPen(withAlpha(brand, 0.25), 1));
            // Half a point inwards, so the 1 point outline lies wholly inside the widget instead
            // of being cut at its edge. The radius shrinks by the same half to stay concentric
            // with the fill.
            painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius - 0.5, kRowRadius - 0.5);
        }

        // The left edge of the next item. The tick starts at 12, the folder at 12 + 22 + 12 = 46
        // and the texts at 46 + 16 + 12 = 74.
        qreal x = 12;
        const qreal midY = bounds.center().y();
        const QString check = m_row.exists ? u"checkmark.circle"_s
                                           : (m_row.checked ? u"checkmark.circle.fill"_s : u"circle"_s);
        const QColor checkColor = m_row.exists ? withAlpha(secondary, 0.5) : (m_row.checked ? brand : secondary);
        paintSymbol(painter, QRectF(x, midY - 11, 22, 22), check, checkColor);
        x += 22 + 12;
        // An index for which the palette gives no colour falls back to grey, so the folder symbol
        // is still drawn.
        const std::optional<AdaptiveColor> folder = folderColor(m_row.color);
        const QColor folderTint = m_row.exists ? withAlpha(secondary, 0.5)
                                               : (folder ? folder->color() : QColor(Qt::gray));
        paintSymbol(painter, QRectF(x, midY - 8, 16, 16), u"folder.fill"_s, folderTint);
        x += 16 + 12;

        // The right limit of the texts. The badge is laid out from this edge first and then moves
        // the limit 6 points to its own left, so a long name cannot run under it.
        qreal right = bounds.width() - 12;
        if (m_row.exists) {
            const QFont badgeFont = appFont(11.5, FontWeight::semibold);
            const QString badge = bilingualText(u"已有"_s, u"Already Exists"_s);
            // 8 points of padding on each side of the text: a badge text 80 wide gets a capsule of
            // 96.
            const qreal width = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 16;
            const QRectF capsule(right - width, midY - 10, width, 20);
            QPainterPath pill;
            pill.addRoundedRect(capsule, 10, 10);
            painter.fillPath(pill, withAlpha(secondary, 0.12));
            painter.setFont(badgeFont);
            painter.setPen(secondary);
            painter.drawText(capsule, Qt::AlignCenter, badge);
            right = capsule.left() - 6;
        }

        const QFont nameFont = appFont(14, FontWeight::semibold);
        const QFont titleFont = appFont(11.5, FontWeight::regular);
        // Held at zero, since in a very narrow row the badge can reach past the start of the
        // texts.
        const qreal width = std::max<qreal>(0, right - x);
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        const qreal titleHeight = showsTitle() ? 1 + QFontMetricsF(titleFont).height() : 0;
        // Name and title are centred as one block. In a row 48 high, with heights of 17 and 15,
        // the block starts at 24 - 16 = 8.
        qreal y = midY - (nameHeight + titleHeight) / 2;
        painter.setFont(nameFont);
        painter.setPen(primary);
        PaintedText::drawLine(painter, QRectF(x, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, m_row.name);
        if (showsTitle()) {
            y += nameHeight + 1;
            painter.setFont(titleFont);
            painter.setPen(secondary);
            // titleHeight includes the 1 point gap, which y has already skipped, so it comes off
            // the height here.
            PaintedText::drawLine(painter, QRectF(x, y, width, titleHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                                  m_row.title);
        }
    }

private:
    TimetableCategoryOffer::Row m_row;
};

// The filled call to action, 40 high, drawn at half opacity while there is nothing to create.
class CreateButtonStyle : public PrimaryButtonStyle
{
public:
    std::optional<qreal> height() const override { return 40; }
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : 0.5; }
};

// One has its own wording because of the English singular. Zero takes the plural form, and
// refresh() disables the button for that count.
QString createTitle(int count)
{
    if (count == 1)
        return bilingualText(u"建 1 个分类"_s, u"Create 1 Category"_s);
    const QString number = QString::number(count);
    return bilingualText(u"建 "_s + number + u" 个分类"_s, LocalizedText(u"Create %@ Categories"_s, {number}));
}

} // namespace timetable_category_offer_sheet_detail

TimetableCategoryOfferSheet::TimetableCategoryOfferSheet(TimetableCategoryOffer &offer, std::function<void()> onCreate,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_offer(&offer)
    , m_onCreate(std::move(onCreate))
{
    namespace detail = timetable_category_offer_sheet_detail;
    setObjectName(u"TimetableCategoryOfferSheet"_s);
    setMinimumWidth(kMinimumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 22, 20, 12);
    headerLayout->setSpacing(6);
    auto *icon = new detail::HeaderIcon(header);
    headerLayout->addWidget(icon, 0, Qt::AlignHCenter);
    headerLayout->addSpacing(4);
    for (QLabel *label : {makePlainTextLabel(bilingualText(u"把这些课建成分类吗？"_s,
                                                           u"Create Categories for These Classes?"_s),
                                             18, FontWeight::bold, primaryTextColor(), header),
                          makePlainTextLabel(bilingualText(u"建好后显示在首页的「所有录音」里，录音可以按课程分开放"_s,
                                                           u"They appear under All Recordings on Home, so recordings "
                                                           u"can be sorted by class"_s),
                                             13, FontWeight::regular, secondaryTextColor(), header)}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        headerLayout->addWidget(label);
    }
    layout->addWidget(header);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(22, 0, 22, 6);
    barLayout->addWidget(makePlainTextLabel(bilingualText(u"课程"_s, u"Classes"_s), 13, FontWeight::semibold,
                                            secondaryTextColor(), bar));
    barLayout->addStretch();
    // Made without a text, like the Create button below; refresh() gives both theirs, as the
    // wording depends on the ticks.
    m_selectAll = makeTimetableTextButton(QString(), 13, FontWeight::semibold, themeBrandColor(), bar);
    m_selectAll->setObjectName(u"SelectAllButton"_s);
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] {
        // The state is read at the click: if every row that can be ticked is ticked, the click
        // clears them, otherwise it ticks the rest.
        if (m_offer)
            m_offer->setAllChecked(!allSelected());
    });
    barLayout->addWidget(m_selectAll);
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"OfferRowsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows view takes the viewport's width, so rows follow the sheet's width and need no
    // horizontal scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kListMaximumHeight);
    // Neither the viewport nor the rows view paints a background, which lets the sheet's own show
    // through between the rows.
    scroll->viewport()->setAutoFillBackground(false);
    m_rowsView = new QWidget(scroll);
    m_rowsView->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsView);
    m_rowsLayout->setContentsMargins(14, 0, 14, 0);
    m_rowsLayout->setSpacing(6);
    scroll->setWidget(m_rowsView);
    layout->addWidget(scroll);

    auto *footer = new QWidget(this);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(20, 12, 20, 18);
    footerLayout->setSpacing(8);
    m_create = new StyledButton(std::make_unique<detail::CreateButtonStyle>(), QString(), footer);
    m_create->setObjectName(u"CreateButton"_s);
    connect(m_create, &QAbstractButton::clicked, this, [this] {
        if (m_onCreate)
            m_onCreate();
    });
    footerLayout->addWidget(m_create);
    m_notNow = makeTimetableTextButton(QString(), 14, FontWeight::medium, secondaryTextColor(), footer);
    m_notNow->setObjectName(u"NotNowButton"_s);
    m_notNow->setText(bilingualText(u"不用了"_s, u"Not Now"_s));
    m_notNow->setFixedHeight(34);
    connect(m_notNow, &QAbstractButton::clicked, this, [this] {
        if (m_offer)
            m_offer->withdraw();
    });
    footerLayout->addWidget(m_notNow);
    layout->addWidget(footer);

    connect(&offer, &TimetableCategoryOffer::rowsChanged, this, &TimetableCategoryOfferSheet::rebuildRows);
    // Needs the buttons, the rows layout and the scroll area made above, because refresh() at its
    // end writes to them all.
    rebuildRows();
}

bool TimetableCategoryOfferSheet::allSelected() const
{
    // With the offer gone there is nothing left to tick, which gives the same answer as an empty
    // list.
    if (!m_offer)
        return true;
    // Existing rows count as done because they cannot be ticked. One existing and one ticked row
    // give true; one unticked new row more gives false.
    const QList<TimetableCategoryOffer::Row> &rows = m_offer->rows();
    return std::all_of(rows.cbegin(), rows.cend(),
                       [](const TimetableCategoryOffer::Row &row) { return row.exists || row.checked; });
}

void TimetableCategoryOfferSheet::keyPressEvent(QKeyEvent *event)
{
    // Return is the sheet's default action and Escape its cancel action, wherever the focus is inside it.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing ticked, Return is still taken here, so it does not travel on to the dialog
        // around the sheet.
        if (m_create->isEnabled())
            m_create->click();
        return;
    case Qt::Key_Escape:
        // Goes through the button, so Escape withdraws the offer just as a click does.
        m_notNow->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TimetableCategoryOfferSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the default action, as in the window's questions: Return presses the focused button,
    // and on Select All, the first control, it would take the ticks away instead of creating the folders.
    if (m_create->isEnabled() && !(focusWidget() && isAncestorOf(focusWidget())))
        m_create->setFocus(Qt::TabFocusReason);
}

// The width is fixed at the ideal, so long names or titles do not widen the sheet; only the height
// comes from the layout.
QSize TimetableCategoryOfferSheet::sizeHint() const
{
    return QSize(kIdealWidth, QWidget::sizeHint().height());
}

void TimetableCategoryOfferSheet::rebuildRows()
{
    namespace detail = timetable_category_offer_sheet_detail;
    // The row clicked may be the sender of the change that led here: it goes once the click is over.
    for (StyledButton *button : std::as_const(m_rowButtons)) {
        // deleteLater() waits for the event loop, so without hiding them the old buttons would
        // stay on screen beside the new ones until then.
        button->hide();
        button->deleteLater();
    }
    m_rowButtons.clear();
    // takeAt() hands over the item, which must be deleted here. Deleting a layout item leaves its
    // widget alone; the buttons were dealt with above. This also removes the stretch of the last
    // build, which would otherwise pile up.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0))
        delete item;
    if (m_offer) {
        for (const TimetableCategoryOffer::Row &row : m_offer->rows()) {
            auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), m_rowsView);
            auto *label = new detail::RowLabel(row, button);
            button->setContent(label);
            button->setEnabled(!row.exists);
            // Read out as selected while ticked; the offer, not the button, holds the tick.
            button->setCheckable(true);
            button->setChecked(row.checked && !row.exists);
            button->setAccessibleName(row.name);
            button->setFixedHeight(label->sizeHint().height());
            // Copied for the handler: the click changes the offer's rows, so a reference to the
            // row could outlive the list it points into.
            const QUuid id = row.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                if (m_offer)
                    m_offer->toggle(id);
            });
            m_rowsLayout->addWidget(button);
            // A layout leaves hidden widgets out of its size hint, and a new child is hidden until
            // shown. Without this, refresh() would measure the list as if it had no rows.
            button->show();
            m_rowButtons.append(button);
        }
    }
    // Takes up spare height, so the rows keep to the top at their own height.
    m_rowsLayout->addStretch();
    refresh();
}

void TimetableCategoryOfferSheet::refresh()
{
    namespace detail = timetable_category_offer_sheet_detail;
    m_selectAll->setText(allSelected() ? bilingualText(u"全不选"_s, u"Deselect All"_s)
                                       : bilingualText(u"全选"_s, u"Select All"_s));
    // The same count sets the title and the enabled state, so the number on the button is the
    // number of ticked new rows. Without an offer it is 0 and the button is off.
    const int count = m_offer ? m_offer->selectedCount() : 0;
    m_create->setText(detail::createTitle(count));
    m_create->setEnabled(count > 0);
    // The list takes the height of its rows, up to its limit; past it, it scrolls.
    auto *scroll = qobject_cast<QScrollArea *>(m_rowsView->parentWidget()->parentWidget());
    // The rows view's parent is the scroll area's viewport, and the viewport's parent is the
    // scroll area. If rows are 48 high with 6 between them, five need 5 * 48 + 4 * 6 = 264 and get
    // it, while eight need 426 and are held to 340.
    if (scroll)
        scroll->setFixedHeight(std::min(kListMaximumHeight, m_rowsView->sizeHint().height()));
}

} // namespace pelko
