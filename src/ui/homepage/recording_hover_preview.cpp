/*
 * Shows a preview of a recording's summary beside its library card after the pointer has rested
 * there for a while, and supplies the card's two round hover buttons. An event filter on the card
 * turns Enter into a delayed call; when that fires, a window that takes no input is built around
 * the preview card, placed next to the library card and shown. Leaving or hiding the card,
 * pressing a mouse button in the application, or destroying the controller closes it again. All of
 * these go through one show-or-hide method, whose flag makes repeated calls harmless. The hover
 * buttons share none of this state and just report the chosen panel mode to a callback.
 */
#include "ui/homepage/recording_hover_preview.h"

#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/toolbar_glass_button_style.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_hover_preview_detail {

constexpr int kListSpacing = 4;
constexpr qreal kRowSpacing = 6;
constexpr qreal kCornerRadius = 12;

// Text from a model or another device, drawn as typed: wrapped at the width, at most `maxLines` lines, the last
// one cut with an ellipsis when more would follow.
class LimitedText : public QWidget
{
public:
    LimitedText(const QString &text, qreal size, FontWeight weight, AdaptiveColor color, int maxLines,
                qreal lineSpacing, QWidget *parent)
        : QWidget(parent), m_text(text), m_color(std::move(color)), m_maxLines(maxLines), m_lineSpacing(lineSpacing)
    {
        applyAppFont(this, size, weight);
        repaintOnColorChange(this);
        // The height is fixed by the text at a given width, so a layout neither stretches nor
        // squeezes the lines.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const qsizetype count = lines(width).size();
        const QFontMetricsF metrics(font());
        // The spacing lies between lines only: 3 lines of height 16 with spacing 3 need 48 + 6 =
        // 54. The max keeps the gap count from turning negative when there are no lines.
        // paintEvent() steps by the same amounts, so both must change together.
        return int(std::ceil(count * metrics.height() + std::max<qsizetype>(0, count - 1) * m_lineSpacing));
    }
    QSize sizeHint() const override { return QSize(RecordingPreviewCard::kWidth, heightForWidth(RecordingPreviewCard::kWidth)); }

    // The lines drawn at `width`.
    QStringList lines(int width) const
    {
        // Line breaks in the text stay line breaks.
        QString text = m_text;
        // QTextLayout breaks at the line separator character, not at "\n". The "\r\n" pairs are
        // reduced first so that each gives one break.
        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, font());
        QTextOption option;
        // Breaks between words where possible, but also inside a word too long for the width,
        // which would otherwise run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList result;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // True on the last permitted line; with a limit of 1 that is the very first one, and
            // the rest is the whole text.
            if (result.size() == m_maxLines - 1) {
                // The last line allowed takes the rest of the text, cut to the width when it does not fit.
                QString rest = text.mid(line.textStart());
                // Text remains if a forced break follows or if the layout can make another line
                // after this one. The extra line is created only to find that out, since the loop
                // ends here.
                const bool more = rest.contains(QChar::LineSeparator) || layout.createLine().isValid();
                // Only the part before the next forced break belongs on this line.
                rest = rest.section(QChar::LineSeparator, 0, 0);
                const QFontMetricsF metrics(font());
                // A short line with hidden text after it needs its ellipsis added by hand: "A", a
                // break and "B" with a limit of 1 become "A…". A line that is too wide gets its
                // ellipsis from elidedText().
                if (more || metrics.horizontalAdvance(rest) > width)
                    rest = metrics.elidedText(rest + (more ? u"…"_s : QString()), Qt::ElideRight, width);
                result.append(rest);
                break;
            }
            // A line ended by a forced break counts the separator as part of its length, so it is
            // removed before the line is drawn.
            result.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
        }
        layout.endLayout();
        return result;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_color.color());
        const QFontMetricsF metrics(font());
        qreal y = 0;
        // Broken anew at the current width on every paint, so the drawn lines agree with
        // heightForWidth() for that width.
        for (const QString &line : lines(width())) {
            painter.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             line);
            y += metrics.height() + m_lineSpacing;
        }
    }

private:
    QString m_text;
    AdaptiveColor m_color;
    int m_maxLines;
    qreal m_lineSpacing;
};

AdaptiveColor amber()
{
    return dynamicColor(0xC27C0E, 0xE8A93A);
}

// The mark before a topic or to-do: a brand dot raised a little above the line's middle, as on a baseline, or
// the amber check-list symbol.
class ListMark : public QWidget
{
public:
    ListMark(bool toDo, qreal lineHeight, QWidget *parent) : QWidget(parent), m_toDo(toDo)
    {
        // As tall as one line of the text beside it, rounded up, so that centring in the mark also
        // centres on that line.
        setFixedSize(toDo ? 10 : 4, int(std::ceil(lineHeight)));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal middle = height() / 2.0;
        if (m_toDo) {
            paintSymbol(painter, QRectF(0, middle - 5, 10, 10), u"checklist"_s, amber().color());
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().color());
        // For a height of 16 the middle is 8 and the dot spans 5.5 to 9.5, which puts its centre
        // half a unit above the middle.
        painter.drawEllipse(QRectF(0, middle - 2 - 0.5, 4, 4));
    }

private:
    bool m_toDo;
};

// A topic or to-do row: its mark before one line of text.
QWidget *listRow(const QString &text, bool toDo, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kRowSpacing));
    // Created before the mark because the mark takes its height from this label's font. The limit
    // of one line lets the row stay as high as its mark.
    auto *label = new LimitedText(text, 12.5, FontWeight::regular, primaryTextColor(), 1, 0, row);
    layout->addWidget(new ListMark(toDo, QFontMetricsF(label->font()).height(), row), 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

// A heading and its rows, 4 points apart.
QWidget *listBlock(const QString &heading, const QStringList &rows, bool toDos, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kListSpacing);
    layout->addWidget(makePlainTextLabel(heading, 11.5, FontWeight::semibold, secondaryTextColor(), block));
    for (const QString &text : rows)
        layout->addWidget(listRow(text, toDos, block));
    return block;
}

// The popover's window: a rounded surface holding the preview card, shown without taking focus or clicks.
class PreviewWindow : public QWidget
{
public:
    explicit PreviewWindow(const MeetingProject &project)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                               | Qt::WindowTransparentForInput)
    {
        setObjectName(u"recordingPreviewPopover"_s);
        // No transparent window: a desktop without a compositor shows a window's transparent pixels black. The
        // rounded shape is the window's mask instead, and everything inside it is painted opaque.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        card = new RecordingPreviewCard(project, this);
        layout->addWidget(card);
        repaintOnColorChange(this);
        // The texts wrap, so the height follows from the width. It is worked out once from the
        // finished layout and then fixed for the card and the window; the window does not grow
        // with later content.
        const int height = card->layout()->totalHeightForWidth(RecordingPreviewCard::kWidth);
        card->setFixedHeight(height);
        setFixedSize(RecordingPreviewCard::kWidth, height);
        // Must come after the size is fixed, since shape() is computed from the window's current
        // rectangle.
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }

    RecordingPreviewCard *card = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Fills the square corners too; the mask cuts them off.
        painter.fillRect(rect(), themeSurfaceColor().color());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hairlineColor().color(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape());
    }

private:
    QPainterPath shape() const
    {
        QPainterPath path;
        // The half-unit inset puts a border of width 1 inside the window instead of half outside
        // it. The mask uses the same outline, so a change here moves both.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        return path;
    }
};

// Watches every press of the application while the popover is shown: any press anywhere closes it, and still
// goes where it was aimed.
class PressWatcher : public QObject
{
public:
    PressWatcher(std::function<void()> pressed, QObject *parent) : QObject(parent), m_pressed(std::move(pressed)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        // The callback may remove this filter and schedule its deletion, which is why setShown()
        // uses deleteLater() instead of deleting the watcher while this handler is running.
        case QEvent::NonClientAreaMouseButtonPress: m_pressed(); break;
        default: break;
        }
        return false;
    }

private:
    std::function<void()> m_pressed;
};

// The round glass style with the label at the given symbol size.
class HoverActionStyle : public ToolbarGlassButtonStyle
{
public:
    HoverActionStyle(qreal iconSize, std::optional<qreal> size)
        : ToolbarGlassButtonStyle(Shape::circle, size), m_iconSize(iconSize) {}
    // Replaces the text style of the base class, so the icon size can differ between two buttons
    // of the same circle size.
    std::optional<TextStyle> textStyle() const override { return TextStyle{m_iconSize, FontWeight::medium}; }

private:
    qreal m_iconSize;
};

} // namespace recording_hover_preview_detail

// MARK: RecordingPreviewCard

RecordingPreviewCard::RecordingPreviewCard(const MeetingProject &project, QWidget *parent)
    : QWidget(parent)
    , m_title(project.displayTitle())
    , m_meta(metaLine(project))
{
    namespace d = recording_hover_preview_detail;
    setObjectName(u"recordingPreviewCard"_s);
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    layout->addWidget(new d::LimitedText(m_title, 15, FontWeight::semibold, primaryTextColor(), kTitleLines, 0, this));
    layout->addWidget(new d::LimitedText(m_meta, 12, FontWeight::regular, secondaryTextColor(), 1, 0, this));
    // Without a summary the three members stay empty and the card shows just the title and the
    // meta line.
    if (const std::optional<MeetingSummary> summary = project.summary()) {
        m_overview = overviewText(*summary);
        m_topics = topicTitles(*summary);
        m_toDos = toDoTasks(*summary);
    }
    if (!m_overview.isEmpty())
        layout->addWidget(new d::LimitedText(m_overview, 13, FontWeight::regular, primaryTextColor().withOpacity(0.85),
                                             kOverviewLines, 3, this));
    // The heading is part of the block, so an empty list must skip the whole block or a heading
    // would stand alone.
    if (!m_topics.isEmpty())
        layout->addWidget(d::listBlock(bilingualText(u"主题"_s, u"Topics"), m_topics, false, this));
    if (!m_toDos.isEmpty())
        layout->addWidget(d::listBlock(bilingualText(u"待办"_s, u"To-dos"), m_toDos, true, this));
    layout->addStretch(1);
}

QString RecordingPreviewCard::metaLine(const MeetingProject &project)
{
    QString line = dateTimeLine(project.createdAt(), Clock::shared().now(), Calendar::current());
    // A duration of zero adds nothing, leaving the date without a dangling separator.
    if (project.durationSeconds() > 0)
        line += u" · "_s + durationText(project.durationSeconds());
    return line;
}

QString RecordingPreviewCard::overviewText(const MeetingSummary &summary)
{
    // An overview of nothing but white space becomes empty, which makes the constructor leave its
    // text out.
    return summary.overview.trimmed();
}

QStringList RecordingPreviewCard::topicTitles(const MeetingSummary &summary)
{
    QStringList titles;
    for (const TopicSection &section : summary.sections) {
        // Untitled sections do not use up the limit: were it 3, the titles "A", "", "B", "C", "D"
        // would give A, B and C.
        if (section.title.isEmpty())
            continue;
        titles.append(section.title);
        if (titles.size() == kMaxTopics)
            break;
    }
    return titles;
}

QStringList RecordingPreviewCard::toDoTasks(const MeetingSummary &summary)
{
    QStringList tasks;
    // mid() returns what there is when the list is shorter than the limit. Items are taken in
    // order and none is skipped, unlike the untitled topics above.
    for (const ActionItem &item : summary.actionItems.mid(0, kMaxToDos))
        tasks.append(item.task);
    return tasks;
}

// MARK: RecordingHoverPreview

RecordingHoverPreview::RecordingHoverPreview(QWidget *card, MeetingProject *project, std::function<bool()> enabled)
    : QObject(card)
    , m_card(card)
    , m_project(project)
    , m_enabled(std::move(enabled))
{
    card->setAttribute(Qt::WA_Hover);
    card->installEventFilter(this);
}

RecordingHoverPreview::~RecordingHoverPreview()
{
    // The popover window has no parent, so it has to be closed from here; being a child of the
    // card, this object goes away with the card.
    cancelPending();
    setShown(false);
}

RecordingPreviewCard *RecordingHoverPreview::previewCard() const
{
    // The cast relies on the popover being a PreviewWindow, the type setShown() creates. A null
    // popover stays null and gives a null card.
    auto *window = static_cast<recording_hover_preview_detail::PreviewWindow *>(popover());
    return window ? window->card : nullptr;
}

QPoint RecordingHoverPreview::placement(const QRect &card, const QSize &size, const QRect &available)
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. With a card at 600,
    // 200 wide, a gap of 8 and a preview 300 wide, x is 808; on a screen 1000 wide that would end
    // at 1108, so the preview moves to 600 - 8 - 300 = 292.
    int x = card.right() + 1 + kGap;
    if (x + size.width() > available.right() + 1)
        x = card.left() - kGap - size.width();
    const int top = available.top();
    // The lowest top edge that still fits. The max keeps it from falling above `top` when the
    // preview is taller than the screen, as std::clamp needs ordered bounds; such a preview starts
    // at the top.
    const int bottom = std::max(top, available.bottom() + 1 - size.height());
    // Centred on the card, then kept on the screen: a card at 700, 100 high, with a preview 400
    // high asks for 550, and a screen 900 high limits that to 500.
    const int y = std::clamp(card.top() + (card.height() - size.height()) / 2, top, bottom);
    return QPoint(x, y);
}

bool RecordingHoverPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_card)
        return false;
    switch (event->type()) {
    case QEvent::Enter: hoverChanged(true); break;
    case QEvent::Leave: hoverChanged(false); break;
    // A card that is hidden under the pointer closes its preview here, without depending on a
    // Leave event.
    case QEvent::Hide:
        cancelPending();
        setShown(false);
        break;
    default: break;
    }
    return false;
}

void RecordingHoverPreview::hoverChanged(bool entered)
{
    // At most one wait is running: each Enter starts the time afresh and each Leave ends it.
    cancelPending();
    // The order matters: an empty std::function throws when called, and the project may be null.
    // The setting is asked on every Enter, so switching it takes effect at the next hover. If any
    // test fails, control falls through and closes a preview that is open.
    if (entered && m_enabled && m_enabled() && m_project && m_project->summary()) {
        m_pending = Clock::shared().callAfter(kWait, this, [this] {
            m_pending.reset();
            setShown(true);
        });
        return;
    }
    setShown(false);
}

void RecordingHoverPreview::cancelPending()
{
    // Releasing the handle is the whole cancellation; hoverChanged() relies on it to keep an old
    // wait from firing after the pointer has left.
    m_pending.reset();
}

void RecordingHoverPreview::setShown(bool shown)
{
    // Leave, Hide, a press and the destructor can follow one another, so a request for the current
    // state has to do nothing.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown) {
        // Later: this may run inside the watcher's own handler.
        if (m_pressWatcher) {
            qApp->removeEventFilter(m_pressWatcher);
            m_pressWatcher->deleteLater();
        }
        if (m_popover) {
            m_popover->hide();
            m_popover->deleteLater();
        }
        // deleteLater() leaves the window alive until the event loop runs; clearing the pointer at
        // once keeps the closed window from being taken for an open one.
        m_popover.clear();
        return;
    }
    // An open menu (the card's own context menu, say) keeps the pointer's attention: the preview would cover it.
    if (!m_card || !m_project || QApplication::activePopupWidget()) {
        // Undoes the flag set above. Left true, it would make the next hover return early and no
        // preview would appear.
        m_shown = false;
        return;
    }
    auto *window = new recording_hover_preview_detail::PreviewWindow(*m_project);
    m_popover = window;
    // placement() compares with the screen's geometry, so the card's corner is converted to global
    // coordinates.
    const QRect card(m_card->mapToGlobal(QPoint(0, 0)), m_card->size());
    const QScreen *screen = m_card->screen();
    // With no screen known, a large area starting at the card's corner stands in for it, so the
    // preview goes to the right of the card and no higher than the card's top.
    const QRect available = screen ? screen->availableGeometry() : QRect(card.topLeft(), QSize(10000, 10000));
    // The window's size was fixed in its constructor, so it can be placed before it is shown and
    // does not jump.
    window->move(placement(card, window->size(), available));
    window->show();
    // Installed only while the preview is up, because a filter on the application sees the events
    // of all its objects.
    m_pressWatcher = new recording_hover_preview_detail::PressWatcher([this] { setShown(false); }, this);
    qApp->installEventFilter(m_pressWatcher);
}

// MARK: RecordingCardHoverActions

RecordingCardHoverActions::RecordingCardHoverActions(bool small, std::function<void(ChatPanelState::Mode)> open,
                                                     QWidget *parent)
    : QWidget(parent)
{
    namespace d = recording_hover_preview_detail;
    setObjectName(u"recordingCardHoverActions"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    // Keeps this widget exactly as large as its buttons need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // An empty value leaves the diameter to ToolbarGlassButtonStyle.
    const std::optional<qreal> size = small ? std::optional<qreal>(kSmallSize) : std::nullopt;
    const auto makeButton = [&](const QString &symbol, qreal iconSize, const QString &help, ChatPanelState::Mode mode) {
        auto *button = new StyledButton(std::make_unique<d::HoverActionStyle>(iconSize, size), QString(), this);
        button->setSymbolName(symbol);
        button->setToolTip(help);
        button->setAccessibleName(help);
        // Copies the callback and the mode, since this closure outlives the constructor whose
        // variables makeButton captures by reference. An empty callback makes the click do
        // nothing.
        connect(button, &QAbstractButton::clicked, this, [open, mode] {
            if (open)
                open(mode);
        });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_chat = makeButton(u"bubble.left.and.bubble.right"_s, chatIconSize(small), appLocalized(u"打开并问 AI Chat"_s),
                        ChatPanelState::Mode::chat);
    m_chat->setObjectName(u"openChat"_s);
    m_notes = makeButton(u"square.and.pencil"_s, notesIconSize(small), appLocalized(u"打开并写笔记"_s),
                         ChatPanelState::Mode::notes);
    m_notes->setObjectName(u"openNotes"_s);
}

} // namespace pelko
