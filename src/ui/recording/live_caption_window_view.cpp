/*
 * Shows the polled captions under a bar of controls and paints the translucent background. While
 * the view is visible a timer leads to refresh(), which takes a snapshot and passes it to
 * setSnapshot() only if it differs; that feeds the scroller, rebuilds the bar when the recording
 * state changed and lays everything out again. The caption size follows the width, and a new size
 * remakes the rows. The bar's buttons are not altered in place: rebuildTopBar() replaces them from
 * the current members.
 */
#include "ui/recording/live_caption_window_view.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "recording/recording_controller.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/text_label.h"
#include "ui/recording/caption_row.h"
#include "ui/recording/caption_window_rules.h"
#include "ui/recording/live_caption_scroller.h"

#include <QActionGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace live_caption_window_view_detail {

const QColor kBackground(0x0B, 0x0D, 0x11);
const QColor kControl(0xE2, 0xE8, 0xEF);
const QColor kQuiet(0xCB, 0xD4, 0xDF);
const QColor kLive(0xFF, 0x5A, 0x4F);

// The status dot and the gap after it.
class StatusDot : public QWidget
{
public:
    // The dot takes 8 of the 14 points; the other 6 are the gap.
    explicit StatusDot(QWidget *parent) : QWidget(parent) { setFixedSize(14, 8); }
    void setLive(bool live)
    {
        if (live != m_live) {
            m_live = live;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_live ? kLive : kQuiet);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
    }

private:
    bool m_live = false;
};

// The jump control's label: an arrow and "Jump to Latest" on a grey capsule.
class JumpLabel : public QWidget
{
public:
    explicit JumpLabel(QWidget *parent) : QWidget(parent)
    {
        // Clicks pass through to the button that holds this label.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text = u"↓  "_s + bilingualText(u"回到最新"_s, u"Jump to Latest");
        // The text must be set by now, as the width is measured from it.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        const QFont font = makeAppFont(true, 12, FontWeight::semibold);
        // Rounded up so the text is not cut short, then 12 points for each end of the capsule.
        return QSize(int(std::ceil(QFontMetricsF(font).horizontalAdvance(m_text))) + 24, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.28f, 0.28f, 0.28f));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(Qt::white);
        painter.setFont(makeAppFont(true, 12, FontWeight::semibold));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace live_caption_window_view_detail


// The row maker reads m_captionSize at each call, so a row takes the size that holds when it is
// made.
LiveCaptionWindowView::LiveCaptionWindowView(QWidget *parent)
    : QWidget(parent)
    , m_pinned(caption_window::storedPinned(Settings::standard()))
    , m_opacity(caption_window::storedOpacity(Settings::standard()))
    , m_topBar(new QWidget(this))
    , m_dot(new live_caption_window_view_detail::StatusDot(m_topBar))
    , m_time(new TextLabel(m_topBar))
    , m_scroller(new LiveCaptionScroller(
          [this](const LiveCaptionSnapshot::Line &line, bool newest, QWidget *parent) -> QWidget * {
              return new CaptionRow(line, newest, m_captionSize, parent);
          },
          [](QWidget *parent) -> QWidget * { return new live_caption_window_view_detail::JumpLabel(parent); }, this))
    , m_empty(new TextLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_time->setFont(makeAppFont(true, 12.5, FontWeight::medium));
    QPalette timePalette = m_time->palette();
    timePalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.95f));
    m_time->setPalette(timePalette);
    m_time->setText(clockText(0));

    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, live_caption_window_view_detail::kQuiet);
    m_empty->setPalette(emptyPalette);

    // Older lines fade out towards the top.
    auto *fade = new QGraphicsOpacityEffect(m_scroller);
    // The mask works by alpha: in object coordinates it runs from clear at the top edge to full at
    // 22% of the height, so a list 200 high fades over its first 44.
    QLinearGradient mask(0, 0, 0, 1);
    mask.setCoordinateMode(QGradient::ObjectBoundingMode);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(0.22, Qt::black);
    fade->setOpacityMask(mask);
    m_scroller->setGraphicsEffect(fade);
    m_scroller->setOnLatestFrame([this](const QRectF &frame) { m_jumpFrame = frame; });
    connect(m_scroller, &LiveCaptionScroller::followingChanged, this, [this](bool following) {
        // Copied here for refresh(), which chooses how to capture by it.
        m_following = following;
    });
    rebuildTopBar();
    layoutContent();
}

LiveCaptionWindowView::~LiveCaptionWindowView() = default;

bool LiveCaptionWindowView::isPolling() const
{
    return m_timer && m_timer->isActive();
}

QString LiveCaptionWindowView::emptyText() const
{
    // Tested first because a paused snapshot also has recording set.
    if (m_snapshot.paused)
        return bilingualText(u"已暂停"_s, u"Paused");
    if (m_snapshot.recording)
        return bilingualText(u"正在听…"_s, u"Listening…");
    return bilingualText(u"开始录音后，这里显示实时字幕"_s,
                         u"Live captions appear here once you start recording");
}

void LiveCaptionWindowView::refresh()
{
    // An empty list has no first line to anchor on, so it is captured as if following; first()
    // must not be called on it.
    const bool follow = m_following || m_snapshot.lines.isEmpty();
    // With the reader scrolled back, the first line held is the anchor, and lines arriving below
    // do not push it out until the window's cap is reached.
    const LiveCaptionSnapshot next =
        LiveCaptionSnapshot::capture(caption_window::kLineLimit, follow ? 0 : m_snapshot.lines.first().id, follow);
    if (!(next == m_snapshot))
        setSnapshot(next);
    const RecordingController *recorder = RecordingController::shared();
    const double elapsed = recorder ? recorder->elapsed() : 0;
    if (caption_window::secondChanged(m_elapsed, elapsed)) {
        ++m_elapsedRedraws;
        m_time->setText(clockText(elapsed));
    }
    // Kept on each poll, even when the label did not change, so the next comparison starts from
    // the latest reading.
    m_elapsed = elapsed;
}

void LiveCaptionWindowView::setSnapshot(const LiveCaptionSnapshot &snapshot)
{
    const bool wasRecording = m_snapshot.recording;
    const bool barChanged = snapshot.recording != m_snapshot.recording || snapshot.paused != m_snapshot.paused;
    m_snapshot = snapshot;
    m_scroller->setLines(m_snapshot.lines);
    // Rebuilding only on a changed state keeps the buttons, and a menu open on one, alive while
    // captions flow in.
    if (barChanged)
        rebuildTopBar();
    layoutContent();
    update();
    // Only the step from recording to not recording asks for closing, so a window opened before a
    // recording stays open.
    if (wasRecording && !m_snapshot.recording)
        Q_EMIT closeRequested();
}

StyledButton *LiveCaptionWindowView::iconButton(const QString &symbol, const QString &help)
{
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), m_topBar);
    button->setSymbolName(symbol);
    button->setFixedSize(30, 30);
    button->setFont(makeAppFont(true, 13, FontWeight::semibold));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, live_caption_window_view_detail::kControl);
    palette.setColor(QPalette::WindowText, live_caption_window_view_detail::kControl);
    button->setPalette(palette);
    button->setToolTip(help);
    button->setAccessibleName(help);
    // The panel floats over what the user types in and never takes the keyboard: a press gives its buttons no
    // focus, which would ask the window system to make the panel the active window.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QMenu *LiveCaptionWindowView::opacityMenu(QWidget *parent)
{
    // The button given as parent owns the menu, so both go when the bar is rebuilt.
    auto *menu = new QMenu(parent);
    menu->addSection(bilingualText(u"透明度"_s, u"Opacity"));
    auto *group = new QActionGroup(menu);
    for (const double choice : caption_window::kOpacityChoices) {
        QAction *action = menu->addAction(caption_window::opacityTitle(choice));
        action->setCheckable(true);
        action->setChecked(std::abs(choice - m_opacity) < 1e-9);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { setOpacity(choice); });
    }
    return menu;
}

void LiveCaptionWindowView::rebuildTopBar()
{
    // A widget takes no second layout while it has one. Deleting the layout leaves the dot and the
    // time label alive as children of the bar, ready to be added again.
    delete m_topBar->layout();
    for (StyledButton *button : {m_pin, m_opacityButton, m_more, m_pause, m_close}) {
        if (button)
            button->deleteLater();
    }
    // A button that the new bar lacks must be null, or the next rebuild would use a pointer to a
    // deleted one.
    m_pin = m_opacityButton = m_more = m_pause = m_close = nullptr;

    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(14, 0, 6, 0);
    bar->setSpacing(2);
    static_cast<live_caption_window_view_detail::StatusDot *>(m_dot)->setLive(m_snapshot.recording
                                                                               && !m_snapshot.paused);
    bar->addWidget(m_dot);
    bar->addWidget(m_time);
    bar->addSpacing(8);
    bar->addStretch(1);

    const caption_window::TopBar controls = caption_window::topBar(width(), m_snapshot.recording);
    if (controls.pinAndOpacity) {
        const QString help = m_pinned
            ? bilingualText(u"已固定在最上面，点一下取消"_s, u"Pinned on top. Click to unpin")
            : bilingualText(u"固定在最上面"_s, u"Pin on top");
        m_pin = iconButton(m_pinned ? u"pin.fill"_s : u"pin.slash"_s, help);
        connect(m_pin, &QAbstractButton::clicked, this, &LiveCaptionWindowView::togglePin);
        bar->addWidget(m_pin);
        m_opacityButton = iconButton(u"circle.lefthalf.filled"_s, bilingualText(u"透明度"_s, u"Opacity"));
        QMenu *menu = opacityMenu(m_opacityButton);
        connect(m_opacityButton, &QAbstractButton::clicked, menu,
                [menu, button = m_opacityButton] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        bar->addWidget(m_opacityButton);
    } else {
        m_more = iconButton(u"ellipsis"_s, bilingualText(u"更多"_s, u"More"));
        QMenu *menu = opacityMenu(m_more);
        QAction *pin = new QAction(m_pinned ? bilingualText(u"取消固定在最上面"_s, u"Unpin from Top")
                                            : bilingualText(u"固定在最上面"_s, u"Pin on Top"),
                                   menu);
        connect(pin, &QAction::triggered, this, &LiveCaptionWindowView::togglePin);
        // Goes before the first entry, which is the Opacity heading, so the pin is not listed
        // under it.
        menu->insertAction(menu->actions().value(0), pin);
        connect(m_more, &QAbstractButton::clicked, menu,
                [menu, button = m_more] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        bar->addWidget(m_more);
    }
    if (controls.pause) {
        const QString help =
            m_snapshot.paused ? bilingualText(u"继续"_s, u"Resume") : bilingualText(u"暂停"_s, u"Pause");
        // The symbol and its help name the action a click takes, not the present state: play while
        // paused.
        m_pause = iconButton(m_snapshot.paused ? u"play.fill"_s : u"pause.fill"_s, help);
        connect(m_pause, &QAbstractButton::clicked, this, &LiveCaptionWindowView::togglePause);
        bar->addWidget(m_pause);
    }
    m_close = iconButton(u"xmark"_s,
                         bilingualText(u"关闭浮窗，回到 Pelko"_s, u"Close captions and go back to Pelko"));
    connect(m_close, &QAbstractButton::clicked, this, &LiveCaptionWindowView::closeRequested);
    bar->addWidget(m_close);
}

void LiveCaptionWindowView::layoutContent()
{
    m_topBar->setGeometry(0, 0, width(), int(caption_window::kTopBarHeight));
    // Margins are 16 at each side and 12 below; a width of 20 gives 0 instead of -12.
    const QRect area(16, int(caption_window::kTopBarHeight), std::max(width() - 32, 0),
                     std::max(height() - int(caption_window::kTopBarHeight) - 12, 0));
    const qreal size = caption_window::captionSize(width());
    if (size != m_captionSize) {
        // Set before the rows are remade, because the row maker reads it.
        m_captionSize = size;
        m_empty->setFont(makeAppFont(true, 0.8 * size, FontWeight::medium));
        m_scroller->setSpacing(0.3 * size);
        // Rows carry their size; make them anew at the new one.
        m_scroller->setLines({});
        // setLines() keeps a row whose line and newest flag are unchanged and knows nothing of
        // size, so without the empty list before it the old rows would stay.
        m_scroller->setLines(m_snapshot.lines);
    }
    m_scroller->setGeometry(area);
    m_empty->setGeometry(area);
    const bool empty = m_snapshot.lines.isEmpty();
    m_scroller->setVisible(!empty);
    m_empty->setVisible(empty);
    m_empty->setText(emptyText());
}

void LiveCaptionWindowView::togglePin()
{
    m_pinned = !m_pinned;
    Settings::standard().setBool(QLatin1StringView(caption_window::kPinnedKey), m_pinned);
    rebuildTopBar();
    Q_EMIT pinnedChanged(m_pinned);
}

void LiveCaptionWindowView::setOpacity(double opacity)
{
    m_opacity = opacity;
    Settings::standard().setDouble(QLatin1StringView(caption_window::kOpacityKey),
                                   caption_window::clampedOpacity(opacity));
    // Rebuilding moves the menu's check mark to the new choice; update() repaints the background
    // with it.
    rebuildTopBar();
    update();
}

void LiveCaptionWindowView::togglePause()
{
    RecordingController *recorder = RecordingController::shared();
    if (!recorder)
        return;
    // In other phases, such as stopping, neither call is made.
    if (recorder->phase() == RecordingController::Phase::paused)
        recorder->resume();
    else if (recorder->phase() == RecordingController::Phase::recording)
        recorder->pause();
    // Shows the new state at once instead of at the next tick.
    refresh();
}

void LiveCaptionWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fills the view before the first tick and catches up after time spent hidden, when no timer
    // runs.
    refresh();
    m_timer = Clock::shared().repeat(Milliseconds(caption_window::kRefreshMilliseconds), this, [this] {
        // A hop through the event loop, so a tick never refreshes in the middle of another event's handling.
        QMetaObject::invokeMethod(this, &LiveCaptionWindowView::refresh, Qt::QueuedConnection);
    });
}

void LiveCaptionWindowView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Without a timer isPolling() is false; the next showEvent() starts a new one.
    m_timer.reset();
}

void LiveCaptionWindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize rebuilds the bar only when the old and new widths call for different controls;
    // otherwise dragging an edge would remake the buttons at each step.
    const caption_window::TopBar before = caption_window::topBar(event->oldSize().width(), m_snapshot.recording);
    if (!(before == caption_window::topBar(width(), m_snapshot.recording)) || !m_close)
        rebuildTopBar();
    layoutContent();
}

void LiveCaptionWindowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor background = live_caption_window_view_detail::kBackground;
    // The widget's own background is translucent, so the alpha of this fill decides how much shows
    // through.
    background.setAlphaF(float(caption_window::backgroundAlpha(m_opacity)));
    painter.fillRect(rect(), background);
}

} // namespace pelko
