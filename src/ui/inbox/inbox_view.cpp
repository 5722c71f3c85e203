/*
 * Builds the inbox sheet's widgets and keeps them in step with a small set of state: the shown
 * tab, selecting mode, the selected ids and the opened message. Click handlers change that state
 * or call the store, and sync() then derives what is visible, enabled and listed from the state
 * and the store's items. The store's change signals lead to the same sync(), so an action that
 * merely calls the store can still reach the screen. Cards are rebuilt on every sync, while the
 * detail page is rebuilt when the opened id changes. The helper styles and surfaces at the top
 * fetch their colours while painting, so a theme change needs a repaint and no rebuilding.
 */
#include "ui/inbox/inbox_view.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "notices/inbox_store.h"
#include "ui/inbox/inbox_row.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_view_detail {

// Resolves the pair against the theme in force at the time of the call. The result does not follow
// a later theme change, which is why the surfaces below keep a function that calls this again on
// each paint.
AdaptiveColor tinted(ColorValue light, ColorValue dark)
{
    const ColorPair pair = ThemeStore::shared().current().tinted(light, dark);
    return AdaptiveColor::fromValues(pair.light, pair.dark);
}

AdaptiveColor tertiaryColor()
{
    return secondaryTextColor().withOpacity(0.6);
}

// "完成" / "Done": brand text on a panel-coloured capsule.
class DoneStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13.5, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), themePanelFill().color());
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// The "…" button: the symbol on a panel-coloured circle of 32.
class MoreStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return 32; }
    // Equal to the height, so the ellipse drawn in the button's rectangle comes out as a circle.
    std::optional<qreal> fixedWidth() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(themePanelFill().color());
        painter.drawEllipse(rect);
    }
};

// One tab of the switcher; the selected one stands on a surface-coloured capsule with a faint shadow.
class TabStyle : public ButtonStyle
{
public:
    // The choice is fixed for the life of the style object, so sync() gives both tabs new styles
    // whenever it runs.
    explicit TabStyle(bool selected) : m_selected(selected) {}
    std::optional<TextStyle> textStyle() const override
    {
        return TextStyle{13, m_selected ? FontWeight::semibold : FontWeight::medium};
    }
    std::optional<qreal> height() const override { return 28; }
    // A fixed width keeps the two tabs equal and stops them shifting when the text changes between
    // medium and semibold.
    std::optional<qreal> fixedWidth() const override { return 110; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return (m_selected ? primaryTextColor() : secondaryTextColor()).color();
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        if (m_selected)
            painter.fillPath(capsulePath(rect), themeSurfaceColor().color());
    }
    QList<Shadow> shadows() const override
    {
        if (!m_selected)
            return {};
        return {Shadow{AdaptiveColor::fixed(QColor::fromRgbF(0, 0, 0, 0.08)), 2, QPointF(0, 1)}};
    }
    // Half of the 28 height, so the shadow has the same round ends as the capsule it lies under.
    qreal shadowCornerRadius() const override { return 14; }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }

private:
    bool m_selected;
};

// The selection bar's buttons: brand text, faded while disabled.
class BarButtonStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13.5, FontWeight::medium}; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : 0.4; }
};

// A symbol that takes no clicks: the tray, a card's selection mark and its chevron.
TintedSymbol *symbol(const QString &name, qreal size, const AdaptiveColor &color, QWidget *parent)
{
    auto *view = new TintedSymbol(name, color, size, parent);
    // Clicks on the symbol pass to the widget beneath it, so pressing a card's mark or chevron
    // counts as pressing the card.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

// A filled shape behind its children: a card's rounded rectangle, the tab switcher's capsule, the selection bar.
class Surface : public QWidget
{
public:
    enum class Shape : quint8 { card, capsule, bar };
    // Takes a function for the colour instead of a colour: paintEvent calls it each time, so the
    // update on colorsChanged is enough to pick up a new theme.
    Surface(Shape shape, std::function<AdaptiveColor()> fill, QWidget *parent)
        : QWidget(parent), m_shape(shape), m_fill(std::move(fill))
    {
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        switch (m_shape) {
        case Shape::card:
            painter.fillPath(continuousRoundedRect(area, 16), m_fill().color());
            break;
        case Shape::capsule:
            painter.fillPath(capsulePath(area), m_fill().color());
            break;
        case Shape::bar:
            painter.fillRect(area, m_fill().color());
            // A faint line one unit high along the top edge separates the bar from the list above
            // it. It is drawn after the fill, which would cover it otherwise.
            painter.fillRect(QRectF(0, 0, area.width(), 1), primaryTextColor().withOpacity(0.08).color());
            break;
        }
    }

private:
    Shape m_shape;
    std::function<AdaptiveColor()> m_fill;
};

// The Chinese text must end in a null character, as a u"" literal does, because its length is not
// passed. The English text is read as Latin-1, so a character outside that set, such as a curly
// quote, would come out garbled.
QString text(const char16_t *zh, const char *en)
{
    return bilingualPlainText(QString::fromUtf16(zh), QString::fromLatin1(en));
}

// A card: as tall as its content at the width the list gives it (a preview wraps to fewer lines when wider).
class CardButton : public StyledButton
{
public:
    explicit CardButton(QWidget *parent) : StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Without this flag in the policy the layout would not ask heightForWidth, and a card
        // would get the height of its plain size hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The card's own layout works out the height, wrapped text included. A button that has no
    // content yet reports 0.
    int heightForWidth(int width) const override { return content() ? content()->heightForWidth(width) : 0; }
    // Swaps the base height for the one that fits the current width, so that the hint agrees with
    // heightForWidth once the card has a width.
    QSize sizeHint() const override
    {
        QSize size = StyledButton::sizeHint();
        if (width() > 0 && content())
            size.setHeight(heightForWidth(width()));
        return size;
    }
    // Lets a card become narrower than its content's preferred width. A long title would otherwise
    // push the list wider than its viewport, where the missing horizontal scroll bar would leave
    // the right edge out of reach.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

QScrollArea *makeScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes the text wrap to the sheet and lets the
    // horizontal scroll bar stay off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace inbox_view_detail

// The store and the toast centre are held by reference, so one that is passed in must outlive the
// view. The list, the empty state and the detail area each have stretch 1 in the same column:
// sync() shows one of the three at a time, and that one fills the space between the tabs and the
// bar.
InboxView::InboxView(std::function<void()> onClose, InboxStore *store, SnackbarCenter *toasts, QWidget *parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_store(store ? *store : InboxStore::shared()),
      m_toasts(toasts ? *toasts : SnackbarCenter::shared())
{
    namespace d = inbox_view_detail;
    setFixedSize(kSize);
    // No stop of its own (a screen reader would meet a nameless filler): the sheet's first control takes the focus,
    // and the Escape it leaves comes up here.
    setFocusPolicy(Qt::NoFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    m_separator = new InboxHairLine(0.08, this);
    column->addWidget(m_separator);
    column->addWidget(makeTabs(), 0, Qt::AlignHCenter);

    m_list = d::makeScrollArea(this);
    m_listContent = new QWidget(m_list);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(20, 0, 20, 20);
    m_listLayout->setSpacing(10);
    // The stretch stays the last item and holds the cards at the top when they do not fill the
    // area. syncList() relies on it when it works out where to insert.
    m_listLayout->addStretch(1);
    m_list->setWidget(m_listContent);
    // The sheet's surface shows behind the cards (a scroll area fills its widget's background otherwise).
    m_listContent->setAutoFillBackground(false);
    column->addWidget(m_list, 1);
    column->addWidget(makeEmptyState(), 1);

    m_detail = d::makeScrollArea(this);
    column->addWidget(m_detail, 1);

    column->addWidget(makeSelectionBar());

    m_snackbar = new SnackbarHost(false, this, &m_toasts);

    m_barAnimation = new SpringAnimation(this);
    m_barAnimation->setSpring(standardSpring());
    m_detailAnimation = new SpringAnimation(this);
    m_detailAnimation->setSpring(standardSpring());
    connect(m_detailAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The effect is looked up on each step because it exists just during a fade; with none
        // set, the cast gives null and the step does nothing.
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_detail->graphicsEffect()))
            effect->setOpacity(value.toDouble());
    });
    // Dropping the effect after the fade lets the detail area paint directly again. Qt deletes the
    // effect as it is replaced.
    connect(m_detailAnimation, &QAbstractAnimation::finished, this, [this] { m_detail->setGraphicsEffect(nullptr); });

    // All of these lead to a full sync(), which may therefore run several times in a row. It has
    // to stay repeatable, with no step that depends on which signal came in.
    connect(&m_store, &InboxStore::itemsChanged, this, &InboxView::sync);
    connect(&m_store, &InboxStore::unreadChanged, this, &InboxView::sync);
    connect(&m_store, &InboxStore::loadingChanged, this, &InboxView::sync);
    connect(&m_store, &InboxStore::loadedChanged, this, &InboxView::sync);
    connect(&m_store, &InboxStore::errorChanged, this, &InboxView::sync);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // Must come after both animations are created and every part is built, because sync() uses
    // them without null checks.
    sync();
}

InboxView::~InboxView()
{
    // Destroying a view that is still visible does not reach the hideEvent override, since the
    // derived part is gone by the time QWidget's destructor hides it. The flag set in showEvent is
    // therefore taken back here.
    if (isVisible())
        m_toasts.setInboxPresented(false);
}

SheetDialog *InboxView::present(QWidget *window)
{
    // The view needs its close callback before the sheet around it exists. Both share this cell,
    // which is filled in once the sheet is made; the QPointer inside turns null when the sheet is
    // destroyed, so a late close does nothing.
    auto sheet = std::make_shared<QPointer<SheetDialog>>();
    auto *view = new InboxView([sheet] {
        if (*sheet)
            (*sheet)->dismiss();
    });
    // The window manager's close button closes the way the Close button does.
    *sheet = new SheetDialog(view, [] { return themeSurfaceColor(); }, [view] { view->closeInbox(); }, window);
    (*sheet)->open();
    return *sheet;
}

// MARK: - Parts

QWidget *InboxView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(20, 18, 20, 12);
    m_title = makePlainTextLabel(QString(), 20, FontWeight::bold, primaryTextColor(), header);
    // The title and the button row share one grid cell, so the title stays centred on the sheet
    // however many buttons show on either side.
    grid->addWidget(m_title, 0, 0, Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    m_close = new SheetIconButton(u"xmark"_s, inbox_view_detail::text(u"关闭", "Close"), [this] { closeInbox(); },
                                  header);
    m_back = new SheetIconButton(u"chevron.left"_s, inbox_view_detail::text(u"返回", "Back"), [this] { back(); },
                                 header);
    row->addWidget(m_close);
    row->addWidget(m_back);
    row->addStretch(1);
    m_done = new StyledButton(std::make_unique<inbox_view_detail::DoneStyle>(),
                              inbox_view_detail::text(u"完成", "Done"), header);
    connect(m_done, &QAbstractButton::clicked, this, &InboxView::done);
    m_more = new StyledButton(std::make_unique<inbox_view_detail::MoreStyle>(), QString(), header);
    m_more->setSymbolName(u"ellipsis"_s);
    m_more->setAccessibleName(inbox_view_detail::text(u"更多", "More"));
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        // Built anew for every click, so its items are enabled by the state at that moment, and
        // deleted when it closes.
        QMenu *menu = makeMoreMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Lines up the right edges of menu and button, 4 below the button. With a menu 180 wide
        // and the button at 32, x is 32 - 180 = -148 from the button's left edge.
        menu->popup(m_more->mapToGlobal(QPoint(m_more->width() - menu->sizeHint().width(), m_more->height() + 4)));
    });
    row->addWidget(m_done);
    row->addWidget(m_more);
    grid->addLayout(row, 0, 0);
    // The two header rows share one height whichever controls show.
    header->setFixedHeight(18 + 32 + 12);
    return header;
}

QWidget *InboxView::makeTabs()
{
    namespace d = inbox_view_detail;
    auto *outer = new QWidget(this);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(0, 12, 0, 12);
    auto *capsule = new d::Surface(d::Surface::Shape::capsule, [] { return themePanelFill(); }, outer);
    auto *row = new QHBoxLayout(capsule);
    // With this margin of 3 and the spacing of 2, the capsule measures 3 + 110 + 2 + 110 + 3 = 228
    // by 3 + 28 + 3 = 34.
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    m_unreadTab = new StyledButton(std::make_unique<d::TabStyle>(true), d::text(u"未读", "Unread"), capsule);
    m_readTab = new StyledButton(std::make_unique<d::TabStyle>(false), d::text(u"已读", "Read"), capsule);
    // One of the two is the list shown: each is a choice of the pair, the chosen one checked, so a screen reader
    // says which list is shown and a click on the shown one leaves it chosen.
    for (StyledButton *tab : {m_unreadTab, m_readTab}) {
        tab->setCheckable(true);
        // Works among buttons with the same parent, so both tabs must stay children of the
        // capsule. Checking one then unchecks the other.
        tab->setAutoExclusive(true);
    }
    m_unreadTab->setChecked(!m_showRead);
    m_readTab->setChecked(m_showRead);
    connect(m_unreadTab, &QAbstractButton::clicked, this, [this] { showTab(false); });
    connect(m_readTab, &QAbstractButton::clicked, this, [this] { showTab(true); });
    row->addWidget(m_unreadTab);
    row->addWidget(m_readTab);
    outerLayout->addWidget(capsule);
    // The outer widget is kept, not the capsule, so hiding the tabs also removes the space of 12
    // above and below them.
    m_tabs = outer;
    return outer;
}

QWidget *InboxView::makeEmptyState()
{
    namespace d = inbox_view_detail;
    // Holds both the loading view and the tray with its texts; syncList() shows either the one or
    // the other.
    m_empty = new QWidget(this);
    auto *column = new QVBoxLayout(m_empty);
    column->setSpacing(12);
    column->addStretch(1);
    m_loading = new PelkoLoadingView(QString(), QString(), nullptr, m_empty);
    column->addWidget(m_loading, 0, Qt::AlignHCenter);
    m_tray = d::symbol(u"tray"_s, 52, d::tertiaryColor(), m_empty);
    column->addWidget(m_tray, 0, Qt::AlignHCenter);
    m_emptyText = makePlainTextLabel(QString(), 18, FontWeight::semibold, secondaryTextColor(), m_empty);
    column->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    m_errorText = makePlainTextLabel(QString(), 13, FontWeight::regular, secondaryTextColor(), m_empty);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setMaximumWidth(320);
    // As wide as the sheet allows up to its limit, centred by the spaces either side: a box row asks a wrapping text
    // for its height at the width it gives it, where a column would ask at its own whole width and cut the lines.
    m_errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *errorRow = new QHBoxLayout;
    errorRow->addStretch(1);
    // At 1000 against 1 and 1 the text takes nearly all the width until it reaches its maximum of
    // 320, and the rest is split evenly between the sides.
    errorRow->addWidget(m_errorText, 1000);
    errorRow->addStretch(1);
    column->addLayout(errorRow);
    column->addStretch(1);
    return m_empty;
}

QWidget *InboxView::makeSelectionBar()
{
    namespace d = inbox_view_detail;
    m_bar = new d::Surface(d::Surface::Shape::bar, [] { return d::tinted(0xF7F7F9, 0x252629); }, this);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(24, 0, 24, 0);
    m_markSelected = new StyledButton(std::make_unique<d::BarButtonStyle>(), d::text(u"标为已读", "Mark as Read"), m_bar);
    m_deleteSelected = new StyledButton(std::make_unique<d::BarButtonStyle>(), d::text(u"删除", "Delete"), m_bar);
    connect(m_markSelected, &QAbstractButton::clicked, this, &InboxView::markSelectionRead);
    connect(m_deleteSelected, &QAbstractButton::clicked, this, &InboxView::deleteSelection);
    row->addWidget(m_markSelected);
    row->addStretch(1);
    row->addWidget(m_deleteSelected);
    // The bar's fixed height is what animateSelectionBar() changes, so it begins closed at 0 and
    // hidden.
    m_bar->setFixedHeight(0);
    m_bar->hide();
    return m_bar;
}

// Mode and selection are built into the card: a mark on the left while selecting, a chevron on the
// right otherwise. A card is not updated afterwards; syncList() replaces it.
StyledButton *InboxView::makeCard(const InboxMessage &message)
{
    namespace d = inbox_view_detail;
    auto *card = new d::Surface(d::Surface::Shape::card, [] { return d::tinted(0xF4F5F7, 0x26272B); }, nullptr);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(12);
    if (m_selecting) {
        const bool selected = m_selection.contains(message.id);
        // The mark sits 2 points from the top of the row's first text line.
        QWidget *mark = d::symbol(selected ? u"checkmark.circle.fill"_s : u"circle"_s, 19,
                                  selected ? themeBrandColor() : secondaryTextColor().withOpacity(0.6), card);
        auto *holder = new QVBoxLayout;
        holder->setContentsMargins(0, 10 + 2, 0, 0);
        holder->addWidget(mark);
        holder->addStretch(1);
        row->addLayout(holder);
    }
    row->addWidget(new InboxRow(message, card), 1);
    if (!m_selecting) {
        auto *holder = new QVBoxLayout;
        holder->setContentsMargins(0, 14, 0, 0);
        holder->addWidget(d::symbol(u"chevron.right"_s, 11, d::tertiaryColor(), card));
        holder->addStretch(1);
        row->addLayout(holder);
    }

    auto *button = new d::CardButton(m_listContent);
    button->setContent(card);
    button->setAccessibleName(message.title);
    // The handlers keep the id and not the message, because the reference points into a list that
    // is gone by the time of a click.
    const qint64 id = message.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { tapMessage(id); });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The button is the sender, so this connection ends with it and the captured pointer is not
    // used after its deletion.
    connect(button, &QWidget::customContextMenuRequested, this, [this, id, button](const QPoint &at) {
        QMenu *menu = makeCardMenu(id, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button->mapToGlobal(at));
    });
    return button;
}

// MARK: - State

QList<InboxMessage> InboxView::visibleMessages() const
{
    // Returns copies in a list of its own, so callers can go on using it while the store changes.
    QList<InboxMessage> shown;
    for (const InboxMessage &message : m_store.items()) {
        if (message.read == m_showRead)
            shown.append(message);
    }
    return shown;
}

void InboxView::closeInbox()
{
    // Started before the callback, which may take the sheet down; nothing touches the view after
    // m_onClose returns.
    runDetached(m_store.flushPendingDeletes());
    if (m_onClose)
        m_onClose();
}

void InboxView::back()
{
    // The list is built afresh on the way back. A message opened from the unread tab is missing
    // there once the store holds it as read.
    m_opened.reset();
    sync();
}

void InboxView::done()
{
    // Ends the mode and forgets the selection together, so the next round of selecting starts with
    // nothing marked.
    m_selecting = false;
    m_selection.clear();
    sync();
}

void InboxView::showTab(bool read)
{
    m_showRead = read;
    // The selected ids belong to the tab being left, and keeping them would let the bar act on
    // messages that are not shown. Selecting mode itself stays on.
    m_selection.clear();
    sync();
}

void InboxView::tapMessage(qint64 id)
{
    if (m_selecting) {
        // remove() reports whether the id was there, so one lookup decides the toggle: a selected
        // id is taken out, an unselected one goes in.
        if (!m_selection.remove(id))
            m_selection.insert(id);
        sync();
        return;
    }
    // A copy is taken before markRead() can change the store's items. The detail page thus does
    // not depend on the message staying in the store, and the copy keeps the read flag from before
    // the tap.
    std::optional<InboxMessage> message;
    for (const InboxMessage &each : m_store.items()) {
        if (each.id == id)
            message = each;
    }
    // The message may have left the store since its card was drawn; the tap then changes nothing.
    if (!message)
        return;
    m_store.markRead({id});
    m_opened = message;
    sync();
}

void InboxView::startSelecting()
{
    // Checked again although the menu item has the same rule, because the store can change while
    // the menu is open.
    if (!canSelect())
        return;
    // The selection is already empty when the mode is off: ids are added in selecting mode alone,
    // and both ways out of it clear them.
    m_selecting = true;
    sync();
}

void InboxView::markSelectionRead()
{
    if (!canMarkSelectionRead())
        return;
    // Unlike deleting, this leaves selecting mode on, so a further group can be picked straight
    // away.
    m_store.markRead(m_selection);
    m_selection.clear();
    sync();
}

void InboxView::deleteSelection()
{
    if (!canDeleteSelection())
        return;
    // The selection is copied and the mode ended before the store is called. If the store emits a
    // change from inside deleteMessages(), the sync() it causes already sees the finished state.
    const QSet<qint64> ids = m_selection;
    m_selection.clear();
    m_selecting = false;
    m_store.deleteMessages(ids);
    sync();
}

bool InboxView::canMarkAllRead() const
{
    // Goes by the store's unread count, whichever tab is shown.
    return m_store.unread() != 0;
}

bool InboxView::canDeleteRead() const
{
    // Looks at all the store's items, so read messages can be deleted from the unread tab too.
    return std::any_of(m_store.items().cbegin(), m_store.items().cend(),
                       [](const InboxMessage &message) { return message.read; });
}

bool InboxView::canSelect() const
{
    return !visibleMessages().isEmpty();
}

bool InboxView::canMarkSelectionRead() const
{
    // On the read tab there is nothing left to mark, so the button stays disabled there even with
    // cards selected.
    return !m_selection.isEmpty() && !m_showRead;
}

bool InboxView::canDeleteSelection() const
{
    return !m_selection.isEmpty();
}

QMenu *InboxView::makeMoreMenu(QWidget *parent)
{
    namespace d = inbox_view_detail;
    auto *menu = new QMenu(parent);
    QAction *all = menu->addAction(symbolIcon(u"envelope.open"_s), d::text(u"全部已读", "Mark All as Read"));
    // Whether an item is enabled is settled here, while the menu is built, and does not follow
    // later changes.
    all->setEnabled(canMarkAllRead());
    // No sync() follows here or in the next action; the view catches up through the store's
    // signals.
    connect(all, &QAction::triggered, this, [this] { m_store.markAllRead(); });
    QAction *read = menu->addAction(symbolIcon(u"trash"_s), d::text(u"删除已读", "Delete Read"));
    read->setEnabled(canDeleteRead());
    connect(read, &QAction::triggered, this, [this] { m_store.deleteAllRead(); });
    menu->addSeparator();
    QAction *select = menu->addAction(symbolIcon(u"checkmark.circle"_s), d::text(u"选择", "Select"));
    select->setEnabled(canSelect());
    connect(select, &QAction::triggered, this, &InboxView::startSelecting);
    return menu;
}

QMenu *InboxView::makeCardMenu(qint64 id, QWidget *parent)
{
    namespace d = inbox_view_detail;
    auto *menu = new QMenu(parent);
    // Looks the message up by id when the menu is built. An id the store no longer holds counts as
    // not unread, so such a menu offers Delete alone.
    const bool unread = std::any_of(m_store.items().cbegin(), m_store.items().cend(),
                                    [id](const InboxMessage &message) { return message.id == id && !message.read; });
    if (unread) {
        QAction *mark = menu->addAction(d::text(u"标为已读", "Mark as Read"));
        connect(mark, &QAction::triggered, this, [this, id] { m_store.markRead({id}); });
    }
    QAction *remove = menu->addAction(d::text(u"删除", "Delete"));
    connect(remove, &QAction::triggered, this, [this, id] { m_store.deleteMessages({id}); });
    return menu;
}

// MARK: - Syncing

void InboxView::sync()
{
    namespace d = inbox_view_detail;
    // An opened message replaces the list, so this one flag decides between the two sets of
    // controls. Exactly one of Close and Back shows, and with the list exactly one of Done and
    // More.
    const bool list = !m_opened;
    m_title->setText(list ? d::text(u"消息", "Messages") : QString());
    m_close->setVisible(list);
    m_back->setVisible(!list);
    m_done->setVisible(list && m_selecting);
    m_more->setVisible(list && !m_selecting);
    m_separator->setVisible(list);
    m_tabs->setVisible(list);
    // The look comes from the style and the checked state from the button, so both have to be set
    // from m_showRead to agree.
    m_unreadTab->setButtonStyle(std::make_unique<d::TabStyle>(!m_showRead));
    m_readTab->setButtonStyle(std::make_unique<d::TabStyle>(m_showRead));
    (m_showRead ? m_readTab : m_unreadTab)->setChecked(true);
    m_markSelected->setEnabled(canMarkSelectionRead());
    m_deleteSelected->setEnabled(canDeleteSelection());
    animateSelectionBar(list && m_selecting);
    syncList();
    syncDetail();
}

void InboxView::syncList()
{
    const bool list = !m_opened;
    const QList<InboxMessage> shown = visibleMessages();
    // Read before the cards go, because rebuilding the list can move the scroll position.
    const int scrolled = m_list->verticalScrollBar()->value();
    for (StyledButton *card : std::as_const(m_cards)) {
        // Hidden at once, so the old card leaves the layout now, but deleted later: this often
        // runs inside that card's own click, and deleting it there would destroy the sender in the
        // middle of its signal.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    // No cards are built while a message is open, so cards() is empty then.
    if (list) {
        for (const InboxMessage &message : shown) {
            StyledButton *card = makeCard(message);
            // Inserts just before the stretch. With the stretch alone the count is 1 and the first
            // card goes to index 0; the next finds a count of 2 and goes to index 1, which keeps
            // the store's order.
            m_listLayout->insertWidget(m_listLayout->count() - 1, card);
            m_cards.append(card);
        }
    }
    m_list->setVisible(list && !shown.isEmpty());
    // The scroll bar limits the value to its current range, so an old position beyond the end is
    // cut to the maximum.
    m_list->verticalScrollBar()->setValue(scrolled);

    const bool empty = list && shown.isEmpty();
    m_empty->setVisible(empty);
    // True during a load before anything has been loaded. A reload of an inbox that has already
    // loaded keeps the tray and its text instead of going back to the loading view.
    const bool firstLoad = m_store.isLoading() && !m_store.isLoaded();
    m_loading->setVisible(empty && firstLoad);
    m_tray->setVisible(empty && !firstLoad);
    m_emptyText->setVisible(empty && !firstLoad);
    m_emptyText->setText(m_showRead ? inbox_view_detail::text(u"没有已读消息", "No Read Messages")
                                    : inbox_view_detail::text(u"没有未读消息", "No Unread Messages"));
    const bool error = m_store.error().has_value();
    // An error shows under the empty text and not over existing cards, so a failed reload leaves
    // the messages in place without a word here.
    m_errorText->setVisible(empty && !firstLoad && error);
    m_errorText->setText(error ? *m_store.error() : QString());
}

void InboxView::syncDetail()
{
    m_detail->setVisible(m_opened.has_value());
    const std::optional<qint64> shown = m_opened ? std::optional<qint64>(m_opened->id) : std::nullopt;
    // Compares ids, with no message as a value of its own. A sync() for the same open message
    // stops here, which keeps its scroll position and does not start the fade again.
    if (shown == m_detailShown)
        return;
    m_detailShown = shown;
    // takeWidget() hands the old page back to the caller, so it has to be deleted here.
    if (QWidget *old = m_detail->takeWidget())
        old->deleteLater();
    if (!m_opened)
        return;
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(28, 12, 28, 12);
    layout->addWidget(new InboxDetailContent(*m_opened, holder));
    layout->addStretch(1);
    m_detail->setWidget(holder);
    // Has to follow setWidget(), which turns the background fill on.
    holder->setAutoFillBackground(false);
    fadeInDetail();
}

void InboxView::animateSelectionBar(bool shown)
{
    // The open height of the bar; 0 is closed.
    const int target = shown ? 46 : 0;
    // A hidden bar counts as height 0 whatever its last fixed height was.
    const int current = m_bar->isVisible() ? m_bar->height() : 0;
    const QVariant end = m_barAnimation->endValue();
    // Already on the way to this height: sync() runs often, and starting over each time would hold
    // the movement back.
    if (m_barAnimation->state() == QAbstractAnimation::Running && end.isValid() && int(end.toDouble()) == target)
        return;
    // At rest at the right height, so there is nothing to animate and just the visibility is
    // settled.
    if (current == target && m_barAnimation->state() != QAbstractAnimation::Running) {
        m_bar->setVisible(shown);
        return;
    }
    // Shown before the movement in both directions; when closing, the finished handler hides it at
    // the end.
    m_bar->show();
    // Removes the handlers of the run before. Otherwise a closing run broken off by a new opening
    // would leave its finished handler behind, and the bar would be hidden once it had opened.
    m_barAnimation->disconnect(this);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_bar->setFixedHeight(int(std::lround(value.toDouble()))); });
    connect(m_barAnimation, &QAbstractAnimation::finished, this, [this, shown] { m_bar->setVisible(shown); });
    // Starts from the present height, so a reversal does not jump: a bar caught at 20 while
    // closing grows from 20 to 46.
    m_barAnimation->animate(double(current), double(target));
}

void InboxView::fadeInDetail()
{
    auto *effect = new QGraphicsOpacityEffect(m_detail);
    // Set before the animation starts, so the new page is not painted once at full strength.
    // Setting a new effect on the area also deletes one left from an unfinished fade.
    effect->setOpacity(0);
    m_detail->setGraphicsEffect(effect);
    m_detailAnimation->animate(0.0, 1.0);
}

// MARK: - Events

void InboxView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Tells the toast centre that the inbox is on screen; hideEvent and the destructor take this
    // back.
    m_toasts.setInboxPresented(true);
    // Not awaited: the results arrive through the store's signals, and until then the sheet shows
    // what the store already holds.
    runDetached(m_store.load());
}

void InboxView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_toasts.setInboxPresented(false);
}

void InboxView::paintEvent(QPaintEvent *)
{
    // Paints the ground for the whole sheet, which shows through the scroll areas because their
    // own fills are off.
    QPainter(this).fillRect(rect(), themeSurfaceColor().color());
}

void InboxView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape belongs to the Close button, which only the list shows; the detail has nothing on it.
    event->accept();
    if (!m_opened)
        closeInbox();
}

} // namespace pelko
