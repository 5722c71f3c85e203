/*
 * Pulls its state rather than being told it: DetailTitleBlock::refresh() reads the project and
 * DetailTabBar::refresh() reads the page, and both write what they find into widgets that keep
 * only what they draw. Input goes the other way, as clicks call the page's setTab(),
 * advanceMatch() or closeSearch(), and the tabs change only at the next refresh(). TitleOverlay
 * and PinnedBarContent share one TitleLayerModel and take their geometry from it in place(), so
 * both have to be placed again whenever the model moves. DetailToast stands apart: one animated
 * number, its presence, sets its position, scale and opacity.
 */
#include "ui/detail/detail_title_bar.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "model/meeting_project.h"
#include "ui/detail/editable_title.h"
#include "ui/detail/project_detail_view.h"
#include "ui/detail/title_layer_model.h"
#include "ui/kit/app_font.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/kind_icon.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/spring.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/page_search_query.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// Drives an opacity effect from 0 to 1. The widget owns the effect and the effect owns the
// animation, so deleting the widget in mid-fade ends all three. Starting a second fade is allowed
// too: Qt deletes the effect already installed when a new one is set, and that takes its animation
// along.
void fadeInDetailWidget(QWidget *widget, const QEasingCurve &curve, int durationMs)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Set before the effect is installed, so that the widget isn't painted opaque for a frame
    // before the fade begins.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *fade = new SpringAnimation(effect);
    fade->setTimingCurve(curve, Milliseconds(durationMs));
    // Off once opaque: at full opacity Qt paints the widget straight through the effect, and children with
    // effects of their own then fail to paint.
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &value) {
        effect->setOpacity(value.toReal());
        effect->setEnabled(value.toReal() < 1);
    });
    // Dropped after the animation has returned: the effect owns it.
    QObject::connect(fade, &QAbstractAnimation::finished, widget, [widget, effect = QPointer(effect)] {
        QMetaObject::invokeMethod(
            widget,
            [widget, effect] {
                // By the time this queued call runs, a newer fade may have put its own effect on
                // the widget; that one has to stay, so only the effect this fade installed is
                // removed.
                if (effect && widget->graphicsEffect() == effect)
                    widget->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    });
    fade->animate(qreal(0), qreal(1));
}

namespace detail_title_bar_detail {

QLabel *metaLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    applyAppFont(label, 14, FontWeight::regular);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    label->setPalette(palette);
    label->setToolTip(plainToolTip(text));
    return label;
}

// With iconOnly the text survives only as the tooltip, which the item carries in both forms.
QWidget *metaItem(const QString &symbol, const QString &text, bool iconOnly = false)
{
    auto *item = new QWidget;
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new TextLabel;
    icon->setPixmap(symbolIcon(symbol).pixmap(14, 14));
    layout->addWidget(icon);
    if (!iconOnly) {
        QLabel *label = metaLabel(text);
        // DetailTitleBlock::refresh() finds the label by this name to rewrite the length, so the
        // two spellings have to match.
        label->setObjectName(u"metaText"_s);
        layout->addWidget(label);
    }
    item->setToolTip(plainToolTip(text));
    return item;
}

// The selected tab is set in a heavier weight, so its text is usually wider. sizeHint() and
// paintEvent() both measure with this font; if they differed, the badge and the text would no
// longer fit the button's width.
QFont tabFont(bool selected)
{
    return appFont(15.5, selected ? FontWeight::semibold : FontWeight::regular);
}

// A tab of the page as assistive technologies see it: a page tab named by its title, selected while its body is
// the one shown; pressing it shows that body as a click does.
class TabAccessible final : public QAccessibleWidget
{
public:
    explicit TabAccessible(DetailTabButton *tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QString text(QAccessible::Text kind) const override
    {
        // A name set explicitly on the button wins over its title.
        if (kind == QAccessible::Name && tab()->accessibleName().isEmpty())
            return tab()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = tab()->isSelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // click() emits the same clicked signal as the mouse does, and does nothing on a disabled
        // button.
        if (name == pressAction())
            tab()->click();
    }

private:
    DetailTabButton *tab() const { return static_cast<DetailTabButton *>(widget()); }
};

// Qt offers each object to the installed factories by class name; returning null passes it on to
// the others, so everything but a DetailTabButton keeps its usual interface.
QAccessibleInterface *tabFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(DetailTabButton::staticMetaObject.className()) && object->isWidgetType())
        return new TabAccessible(static_cast<DetailTabButton *>(object));
    return nullptr;
}

} // namespace detail_title_bar_detail

// --- DetailTabButton ---

DetailTabButton::DetailTabButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    // A static local is initialised once, so the factory is installed with the first button and
    // not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(detail_title_bar_detail::tabFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DetailTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The weight of the font changes with the selection and the fixed size policy holds the button
    // to its hint, so the row has to ask for the hint again.
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessible::State state;
        // In a state change event a set flag means "this state changed", not its new value. It is
        // therefore true on deselection as well; the reader then asks TabAccessible::state() for
        // the value.
        state.selected = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

// A count below 1 shows no badge, so going from 0 to 1 widens the button and the layout has to be
// told.
void DetailTabButton::setMatchCount(int count)
{
    if (m_matchCount == count)
        return;
    m_matchCount = count;
    updateGeometry();
    update();
}

// The text has 8 points on either side. The height is the label's (text plus 6), a gap of 7 and
// the 2 of the underline. paintEvent() draws with the same numbers, so a change here has to be
// made there too.
QSize DetailTabButton::sizeHint() const
{
    const QFontMetrics metrics(detail_title_bar_detail::tabFont(m_selected));
    int width = 16 + metrics.horizontalAdvance(text());
    if (m_matchCount >= 1) {
        const QFontMetrics badge(appFont(10, FontWeight::semibold));
        // A gap of 5, then a capsule at least 15 wide so that one digit still gives a circle: a
        // number 4 wide takes max(15, 14) = 15, one 12 wide takes 22.
        width += 5 + std::max(15, badge.horizontalAdvance(badgeText()) + 10);
    }
    return {width, 6 + metrics.height() + 7 + 2};
}

void DetailTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = detail_title_bar_detail::tabFont(m_selected);
    const QFontMetrics metrics(font);
    // The hover shape and the badge are placed against this label area, not the whole button,
    // which also holds the underline.
    const QRectF label(0, 0, width(), 6 + metrics.height());
    if (m_hovering && !m_selected) {
        QPainterPath path;
        path.addRoundedRect(label, 6, 6);
        painter.fillPath(path, detailHoverTint());
    }
    QColor color = m_selected ? primaryTextColor().color() : secondaryTextColor().color();
    if (!m_selected && m_hovering) {
        color = primaryTextColor().color();
        color.setAlphaF(0.8);
    }
    painter.setFont(font);
    painter.setPen(color);
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(8, 3, textWidth + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QColor brand = themeBrandColor().color();
    if (m_matchCount >= 1) {
        const QFont badgeFont = appFont(10, FontWeight::semibold);
        const QFontMetrics badge(badgeFont);
        const qreal w = std::max(15, badge.horizontalAdvance(badgeText()) + 10);
        // Starts 5 past the text and ends 8 short of the button's right edge, since the hint adds
        // 16 + 5 around text and capsule and 13 of that lies to the left of the capsule.
        const QRectF capsule(8 + textWidth + 5, label.center().y() - 7.5, w, 15);
        QColor fill = brand;
        fill.setAlphaF(0.1);
        QPainterPath path;
        path.addRoundedRect(capsule, 7.5, 7.5);
        painter.fillPath(path, fill);
        painter.setFont(badgeFont);
        painter.setPen(brand);
        painter.drawText(capsule, Qt::AlignCenter, badgeText());
    }
    // Fills the bottom 2 points that sizeHint() adds last, inset by 6 at each end.
    if (m_selected)
        painter.fillRect(QRectF(6, height() - 2, width() - 12, 2), brand);
}

void DetailTabButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DetailTabButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- DetailTitleBlock ---

DetailTitleBlock::DetailTitleBlock(MeetingProject &project, std::function<void(const QString &)> onRename,
                                   QWidget *parent)
    : QWidget(parent)
    , m_project(&project)
    , m_title(new EditableTitle(project.displayTitle(), std::move(onRename)))
    , m_badge(new StatusBadge(project.status()))
{
    namespace detail = detail_title_bar_detail;
    setObjectName(u"DetailTitleBlock"_s);
    auto *outer = new QVBoxLayout(this);
    // The title's hover highlight reaches 6 points past the content edge, so its text lines up with it.
    outer->setContentsMargins(30, 26, 36, 14);
    outer->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    outer->addLayout(titleRow);

    // Both variants are built once and kept; chooseMeta() only switches their visibility. They
    // must exist before refresh() below, which ends by measuring and showing them.
    m_wideMeta = makeMeta(false);
    m_compactMeta = makeMeta(true);
    outer->addWidget(m_wideMeta);
    outer->addWidget(m_compactMeta);
    m_compactMeta->hide();
    refresh();
}

// Each call also adds its length item to m_durationItems, which is how refresh() reaches both
// variants at once. The date and the source are written here only; refresh() leaves them alone.
QWidget *DetailTitleBlock::makeMeta(bool compact)
{
    namespace detail = detail_title_bar_detail;
    MeetingProject &project = *m_project;
    auto *meta = new QWidget;
    meta->setObjectName(compact ? u"compactMeta"_s : u"wideMeta"_s);
    auto *layout = new QHBoxLayout(meta);
    // Matches the 6 points of padding inside EditableTitle, so the facts start at 30 + 6 = 36,
    // directly under the title's text.
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(compact ? 14 : 18);
    const QString when = dateTimeLine(project.createdAt(), Clock::shared().now(), Calendar::current());
    layout->addWidget(detail::metaLabel(when));
    // Made whether or not the length is known yet: a recording processed while its page is open learns it then.
    QWidget *duration = detail::metaItem(u"clock"_s, durationText(project.durationSeconds()));
    duration->setObjectName(u"duration"_s);
    m_durationItems.append(duration);
    // In its row first: shown while it has no parent, it would open as a window of its own.
    layout->addWidget(duration);
    duration->setVisible(project.durationSeconds() > 0);
    const SourceKind kind = project.sourceKind();
    // A project without a source file name shows the title of its kind instead. In the compact row
    // only the icon is left and the name moves to the tooltip.
    layout->addWidget(detail::metaItem(kindSymbolName(kind), project.sourceFileName().value_or(kind.title()),
                                       compact));
    auto *hairline = new QWidget;
    hairline->setFixedSize(1, 16);
    // A plain child widget doesn't fill its own background; without this the palette colour below
    // would not be painted.
    hairline->setAutoFillBackground(true);
    QPalette palette = hairline->palette();
    palette.setColor(QPalette::Window, hairlineColor().color());
    hairline->setPalette(palette);
    layout->addWidget(hairline);
    layout->addStretch(1);
    return meta;
}

void DetailTitleBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseMeta();
}

// The wide variant is measured even while hidden, so it returns as soon as there is room again.
// The layout's side margins take 30 + 36 = 66, and the test keeps 6 more free: a block 600 wide
// shows the wide row up to a hint of 528.
void DetailTitleBlock::chooseMeta()
{
    // The first variant that fits the width shows.
    const bool wide = m_wideMeta->sizeHint().width() <= width() - 72;
    m_wideMeta->setVisible(wide);
    m_compactMeta->setVisible(!wide);
}

void DetailTitleBlock::refresh()
{
    // The QPointer turns null when the project is deleted, and the block then keeps showing the
    // last values.
    if (!m_project)
        return;
    m_title->setTitle(m_project->displayTitle());
    const ProjectStatus status = m_project->status();
    m_badge->setStatus(status);
    // A completed project carries no badge; the other statuses do.
    m_badge->setVisible(status != ProjectStatus::completed);
    const double seconds = m_project->durationSeconds();
    const QString duration = durationText(seconds);
    for (QWidget *item : m_durationItems) {
        // The text beside the clock, never the clock's own label (which holds no text even without its picture).
        if (auto *label = item->findChild<QLabel *>(u"metaText"_s, Qt::FindDirectChildrenOnly)) {
            label->setText(duration);
            label->setToolTip(plainToolTip(duration));
        }
        item->setToolTip(plainToolTip(duration));
        // Hiding the item also takes it out of its row's size hint, which is why the variant is
        // chosen again after this loop.
        item->setVisible(seconds > 0);
    }
    // The line of facts may have grown past the width that chose its variant.
    chooseMeta();
}

// --- DetailSearchBar ---

DetailSearchBar::DetailSearchBar(std::function<void(int)> step, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_query(new TextLabel)
    , m_count(new TextLabel)
{
    setObjectName(u"PageSearchBar"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    auto *glass = new TextLabel;
    glass->setPixmap(symbolIcon(u"magnifyingglass"_s).pixmap(14, 14));
    layout->addWidget(glass);
    applyAppFont(m_query, 13, FontWeight::medium);
    applyAppFont(m_count, 12, FontWeight::regular);
    layout->addWidget(m_query);
    layout->addWidget(m_count);
    layout->addStretch(1);
    // Drawn as icons alone: the name is what a screen reader says of each, the tooltip what the pointer shows.
    const auto button = [this, layout](const QString &symbol, const QString &name, const QString &spoken,
                                       const QString &tip, std::function<void()> action) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(symbolIcon(symbol));
        b->setAutoRaise(true);
        b->setAccessibleName(spoken);
        b->setToolTip(tip);
        // With the bar as context object, the connection ends when the bar is destroyed.
        connect(b, &QToolButton::clicked, this, std::move(action));
        layout->addWidget(b);
    };
    // Both arrows use the one step callback, each lambda holding its own copy; -1 goes back a
    // match and 1 goes forward.
    button(u"chevron.up"_s, u"previous"_s, bilingualText(u"上一个"_s, u"Previous"), command_keys::tooltip(u"上一个"_s, command_keys::previousMatch()),
           [step] { step(-1); });
    button(u"chevron.down"_s, u"next"_s, bilingualText(u"下一个"_s, u"Next"), command_keys::tooltip(u"下一个"_s, command_keys::nextMatch()),
           [step] { step(1); });
    button(u"xmark"_s, u"close"_s, bilingualText(u"关闭搜索"_s, u"Close Search"), appLocalized(u"关闭搜索（Esc）"_s),
           std::move(close));
}

// Takes the place of QWidget::show() for this class, so showing the bar always comes with its
// texts. The index counts from zero: current 0 of 5 reads "1/5". With no matches the text is
// "0/0", whatever current holds.
void DetailSearchBar::show(const QString &query, int current, int total)
{
    m_query->setText(query);
    m_count->setText(total > 0 ? QString::number(current + 1) + u'/' + QString::number(total) : u"0/0"_s);
    setVisible(true);
}

QString DetailSearchBar::countText() const
{
    return m_count->text();
}

// --- DetailTabBar ---

DetailTabBar::DetailTabBar(ProjectDetailView &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_row(new QWidget(this))
{
    setObjectName(u"DetailTabBar"_s);
    setCursor(Qt::ArrowCursor);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(36, 0, 36, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout(m_row);
    m_rowLayout = row;
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(4);
    // The buttons are stored in the order of kAllTabs, while refresh() looks them up by the enum's
    // value. The two orders have to agree, or a tab would show another one's selection and count.
    for (ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
        auto *button = new DetailTabButton(ProjectDetailView::tabTitle(tab));
        button->setObjectName(ProjectDetailView::tabRaw(tab));
        // Only asks the page for the tab; the button's own look changes when refresh() reads the
        // page's answer.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_page.setTab(tab); });
        row->addWidget(button, 0, Qt::AlignBottom);
        m_buttons.append(button);
    }
    // Divides the row: the play control is later inserted in front of this stretch, beside the
    // tabs, and the tools are added behind it, at the right edge.
    row->addStretch(1);
    outer->addWidget(m_row);
    // Has to be made before refresh() runs, which ends by showing or hiding it.
    m_search = new DetailSearchBar([this](int step) { m_page.advanceMatch(step); }, [this] { m_page.closeSearch(); });
    outer->addWidget(m_search);
    refresh();
}

// Can be called as often as wanted: the tab setters return early when nothing changed, the
// transcript's widgets are made once and then reused, and showInRow() fades only on a real change.
void DetailTabBar::refresh()
{
    for (ProjectDetailView::Tab tab : ProjectDetailView::kAllTabs) {
        DetailTabButton *b = m_buttons.at(int(tab));
        b->setSelected(m_page.tab() == tab);
        b->setMatchCount(m_page.matchCount(tab));
        ProjectDetailView::transcriptAskTip(b, tab == ProjectDetailView::Tab::transcript,
                                            m_page.tab() == ProjectDetailView::Tab::transcript);
    }
    const bool transcript = m_page.tab() == ProjectDetailView::Tab::transcript;
    const ProjectDetailView::Services &services = m_page.services();
    // Made the first time they are wanted: most pages never open the transcript.
    const bool playing = transcript && m_page.playerHoldsAudio();
    // The service may be an empty function. The pointer then stays null, and every use of it below
    // is guarded.
    if (playing && !m_playControl && services.makePlayControl) {
        m_playControl = new QWidget(m_row);
        m_playControl->setObjectName(u"DetailPlayControlSlot"_s);
        auto *slot = new QHBoxLayout(m_playControl);
        slot->setContentsMargins(12, 0, 0, 4);
        slot->addWidget(services.makePlayControl());
        // Hidden explicitly, since a layout shows a widget added to a visible parent by itself.
        // showInRow() has to find it hidden in order to fade it in.
        m_playControl->hide();
        // The index just after the last tab, and so before the stretch.
        m_rowLayout->insertWidget(int(m_buttons.size()), m_playControl, 0, Qt::AlignBottom);
    }
    // The tools are made for a project, so without one this waits for a later refresh().
    if (transcript && !m_tools && services.makeTranscriptTools && m_page.project()) {
        m_tools = new QWidget(m_row);
        m_tools->setObjectName(u"DetailTranscriptTools"_s);
        auto *slot = new QHBoxLayout(m_tools);
        slot->setContentsMargins(0, 0, 0, 8);
        // Both sizes are made together, and fitTools() shows one of them at a time.
        m_fullTools = services.makeTranscriptTools(*m_page.project(), m_page.segments(), false);
        m_compactTools = services.makeTranscriptTools(*m_page.project(), m_page.segments(), true);
        slot->addWidget(m_fullTools);
        slot->addWidget(m_compactTools);
        m_tools->hide();
        m_rowLayout->addWidget(m_tools, 0, Qt::AlignBottom);
    }
    if (m_playControl)
        showInRow(m_playControl, playing);
    if (m_tools) {
        showInRow(m_tools, transcript);
        // Comes after the play control has been shown or hidden above, because that control takes
        // room from the tools.
        fitTools();
    }
    if (m_page.isSearching())
        m_search->show(trimmedSearchQuery(m_page.pageQuery()), m_page.matchIndex(), int(m_page.matches().size()));
    else
        m_search->hide();
}

void DetailTabBar::showInRow(QWidget *widget, bool shown)
{
    // isVisibleTo() leaves out whether the bar itself is on screen. With isVisible(), a refresh()
    // while the page is hidden would take a shown widget for a hidden one and start its fade over.
    if (widget->isVisibleTo(this) == shown)
        return;
    widget->setVisible(shown);
    if (shown)
        fadeInDetailWidget(widget, easeOutCurve(), 150);
}

void DetailTabBar::fitTools()
{
    // Resizes arrive before the transcript was ever opened, when there are no tools to fit.
    if (!m_fullTools || !m_compactTools)
        return;
    // The room right of the tabs (and the play control), less the 12-point gap before the tools.
    int used = 12;
    for (DetailTabButton *b : std::as_const(m_buttons))
        used += b->sizeHint().width() + m_rowLayout->spacing();
    if (m_playControl && m_playControl->isVisibleTo(this))
        used += m_playControl->sizeHint().width() + m_rowLayout->spacing();
    // With four tabs 70 wide and a spacing of 4, used is 12 + 4 * 74 = 308. A row of 700 leaves
    // 392, so full tools with a hint of 400 give way to the compact ones.
    const int room = m_row->width() - used;
    const bool full = m_fullTools->sizeHint().width() <= room;
    m_fullTools->setVisible(full);
    m_compactTools->setVisible(!full);
}

void DetailTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt lets the layout handle the resize first, so m_row already has its new width here.
    fitTools();
}

void DetailTabBar::paintEvent(QPaintEvent *)
{
    // The hairline along the tab row's bottom edge.
    QPainter painter(this);
    const QRect row = m_row->geometry();
    // QRect::bottom() is the last row inside the rectangle: a row 40 high starting at 0 gives 39,
    // and the line fills 39 to 40. Children paint after their parent, so the selected tab's
    // underline lies over it.
    painter.fillRect(QRectF(row.left(), row.bottom() + 1 - 1, row.width(), 1), hairlineColor().color());
}

// --- TitleOverlay ---

TitleOverlay::TitleOverlay(TitleLayerModel &layer, QWidget *title, QWidget *parent)
    : QWidget(parent)
    , m_layer(layer)
    , m_title(title)
{
    setObjectName(u"TitleOverlay"_s);
    // As a child the title is clipped to the overlay's rectangle, which is what makes it disappear
    // at the top edge when place() gives it a negative position.
    title->setParent(this);
}

// Slides the title without squeezing it: it keeps its full height and only its y changes, so a
// collapse of 30.6 puts it at -31.
void TitleOverlay::place(qreal topInset, int width)
{
    const int height = std::max(1, int(m_layer.height()));
    setGeometry(0, int(topInset), width, height);
    // A title that wraps at this width needs more height than the plain size hint tells.
    const int titleHeight = m_title->hasHeightForWidth() ? m_title->heightForWidth(width)
                                                         : m_title->sizeHint().height();
    m_title->setGeometry(0, -int(std::lround(m_layer.shownCollapse())), width, titleHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_layer.titleTakesClicks());
}

// --- PinnedBarContent ---

PinnedBarContent::PinnedBarContent(TitleLayerModel &layer, QWidget *bar, QWidget *parent)
    : QWidget(parent)
    , m_layer(layer)
    , m_bar(bar)
{
    setObjectName(u"PinnedBarContent"_s);
    // The attribute takes in child widgets as well. The bar is not made a child here, and would
    // receive no clicks if it were.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The band waits for the pin to be complete; before that nothing is painted behind the bar.
bool PinnedBarContent::bandShown() const
{
    return m_layer.pinProgress() >= 1;
}

// With an inset of 52 and a title 120 high, the bar sits at 172 when nothing is collapsed and at
// 52 once all 120 are. The inset is the one last given to place().
qreal PinnedBarContent::barTop() const
{
    return m_topInset + m_layer.height() - m_layer.shownCollapse();
}

void PinnedBarContent::place(qreal topInset, int width)
{
    // Stored first, because barTop() and paintEvent() read it.
    m_topInset = topInset;
    // What the bar has beyond its tab row, which is the search bar's share; zero while no search
    // shows.
    const qreal frost = std::max(qreal(0), m_layer.barHeight() - m_layer.tabsHeight());
    // An inset of 52, tabs of 44 and a search part of 40 need 52 + 44 + 40 + 14 = 150, plus 1
    // because int() cuts off fractions. Without a search it is 97. paintEvent() relies on this
    // height for its fade.
    setGeometry(0, 0, width, int(topInset + m_layer.tabsHeight() + (frost > 0 ? frost + 14 : 0)) + 1);
    m_bar->setGeometry(0, int(std::lround(barTop())), width, m_bar->sizeHint().height());
    // Puts the bar above its sibling widgets, this band among them.
    m_bar->raise();
    update();
}

void PinnedBarContent::paintEvent(QPaintEvent *)
{
    if (!bandShown())
        return;
    QPainter painter(this);
    const qreal bandHeight = m_topInset + m_layer.tabsHeight();
    painter.fillRect(QRectF(0, 0, width(), bandHeight), themeSurfaceColor().color());
    const qreal frost = m_layer.barHeight() - m_layer.tabsHeight();
    if (frost > 0) {
        // Opaque down to 45 % of the fade, then clear at its bottom edge.
        const QRectF fade(0, bandHeight, width(), frost + 14);
        QLinearGradient gradient(fade.topLeft(), fade.bottomLeft());
        QColor surface = themeSurfaceColor().color();
        gradient.setColorAt(0, surface);
        gradient.setColorAt(0.45, surface);
        // The same colour with no opacity, so the hue stays constant along the fade.
        surface.setAlphaF(0);
        gradient.setColorAt(1, surface);
        painter.fillRect(fade, gradient);
    }
    // Drawn last and inside the band, so that neither fill covers it.
    painter.fillRect(QRectF(0, bandHeight - 1, width(), 1), hairlineColor().color());
}

// --- DetailToast ---

DetailToast::DetailToast(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"DetailToast"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the toast from appearing together with its parent; enter() is what
    // shows it.
    hide();
}

// Changes the size hint but not the geometry, which follows at the next place(). enter() brings
// that about through setPresence(), so the text should be set before it.
void DetailToast::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize DetailToast::sizeHint() const
{
    const QFontMetrics metrics(appFont(12, FontWeight::medium));
    return {metrics.horizontalAdvance(m_text) + 28, 30};
}

// Keeps the area, so that the animation can place the toast again at each step. The drop is 8 at
// presence 0, 6 at 0.25 and 0 at 1; a spring at 1.1 gives -1, a point above the resting place.
void DetailToast::place(const QRect &area)
{
    m_area = area;
    const QSize size = sizeHint();
    // Moving 8 points down as it leaves (and up into place as it enters).
    const int drop = int(std::lround(8 * (1 - m_presence)));
    // The widget is 12 wider and 10 taller than the hint. paintEvent() sets the capsule in from
    // the edges, which leaves room for the shadow and for the spring's overshoot.
    setGeometry(area.center().x() - size.width() / 2, area.bottom() - 20 - size.height() + drop, size.width() + 12,
                size.height() + 10);
}

void DetailToast::setPresence(qreal presence)
{
    m_presence = presence;
    // No area is known before the first place(), and the geometry is then left as it is.
    if (!m_area.isNull())
        place(m_area);
    update();
}

void DetailToast::enter()
{
    if (!m_motion)
        m_motion = new SpringAnimation(this);
    // enter() and leave() share one animation. Without this the value would be connected once more
    // at each call, and the hide that leave() ties to the end would also hide a toast that has
    // just come in.
    m_motion->disconnect(this);
    m_motion->setSpring(Spring::fromResponse(0.34, 0.52));
    connect(m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresence(value.toReal()); });
    // A toast replacing one still on screen goes on from where that one stands.
    const qreal from = isVisible() ? m_presence : 0;
    // Set before show(), so the first frame isn't painted at the presence of an earlier run.
    setPresence(from);
    show();
    m_motion->animate(from, qreal(1));
}

void DetailToast::leave()
{
    if (!isVisible())
        return;
    if (!m_motion)
        m_motion = new SpringAnimation(this);
    m_motion->disconnect(this);
    m_motion->setTimingCurve(easeInOutCurve(), Milliseconds(350));
    connect(m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresence(value.toReal()); });
    connect(m_motion, &QAbstractAnimation::finished, this, &QWidget::hide);
    // Starts from the current presence, so a toast told to leave while still entering turns back
    // without a jump.
    m_motion->animate(m_presence, qreal(0));
}

void DetailToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // place() made the widget 12 wider than the hint, so the capsule is exactly as wide as the
    // hint: the text plus 28.
    const QRectF capsule(6, 2, width() - 12, 30);
    // Growing from 0.8 about its centre and fading in; the spring may carry it a little past full size.
    painter.setOpacity(std::clamp(m_presence, qreal(0), qreal(1)));
    // Presence 0 gives 0.8, 0.5 gives 0.9 and an overshoot of 1.1 gives 1.02. Opacity is clamped
    // at 1, while the scale is allowed past it.
    const qreal scale = 0.8 + 0.2 * std::max(m_presence, qreal(0));
    // Scaling works about the origin, so the centre is moved there and back again; otherwise the
    // capsule would grow out of its top left corner.
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());
    QPainterPath path;
    path.addRoundedRect(capsule, 15, 15);
    QPainterPath shadow;
    shadow.addRoundedRect(capsule.translated(0, 2), 15, 15);
    // Painted before the capsule, so that only the 2 points it lies lower show as a shadow.
    painter.fillPath(shadow, QColor(0, 0, 0, 20));
    painter.fillPath(path, themePanelFill().color());
    painter.setFont(appFont(12, FontWeight::medium));
    painter.setPen(primaryTextColor().color());
    painter.drawText(capsule, Qt::AlignCenter, m_text);
}

} // namespace pelko
