/*
 * Draws the card whose switch turns the export of events into a calendar on and off, together with
 * the status dot, header capsule and icon tile. The stored setting, read through on(), decides
 * what the switch shows; an action changes the store or a flag and then calls sync(), which copies
 * that state into the child widgets. Turning on runs as a detached coroutine that reports back
 * through weak pointers, so the card may be destroyed while it runs. Turning off happens at once
 * and leaves an Undo on a toast, which enters the same turn-on path.
 */
#include "ui/events/calendar_sync_card.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/private_files.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/calendar_sync.h"
#include "events/events_state.h"
#include "platform/ics_calendar_store.h"
#include "ui/events/events_card_background.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/onboarding/pelko_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace calendar_sync_card_detail {

class HeaderPillStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 34; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        // Half a point of inset keeps the whole 1-point stroke inside `rect`. At the fixed height
        // of 34 the inner height is 33 and the corner radius 16.5, so the ends are half circles.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(themePanelFill().color());
        painter.setPen(QPen(primaryTextColor().withOpacity(0.1).color(), 1));
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
    // Uses the full rect without the outline's inset, so the shape reaches the outer edge of the
    // stroke.
    QPainterPath contentShape(const QRectF &rect) const override
    {
        QPainterPath path;
        path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        return path;
    }
};

// A text button in the brand colour, 11.5 points semibold.
class BrandTextStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{11.5, FontWeight::semibold}; }
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
};

class IconTile : public QWidget
{
public:
    IconTile(const QString &icon, QWidget *parent) : QWidget(parent)
    {
        setFixedSize(34, 34);
        auto *symbol = new TintedSymbol(icon, themeBrandColor(), 17, this);
        // An 18-point box at offset 8 is centred in the tile: 8 + 18 + 8 = 34.
        symbol->setGeometry(8, 8, 18, 18);
        // The tile looks its colour up at each paint, so a repaint is enough to follow a change of
        // appearance.
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(0.12).color());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QString offText()
{
    return bilingualText(u"把 Events 放进日历，在任何设备上改了都会同步"_s,
                         u"Put Events in your calendar; changes on any device stay in sync");
}

QString onText()
{
    return bilingualText(u"Events 会显示在「Pelko」日历里"_s, u"Events appear in the “Pelko” calendar");
}

QString deniedText()
{
    return bilingualText(u"没有日历权限，请在系统设置里允许 Pelko 访问日历"_s,
                         u"Pelko can’t access Calendar. Allow it in Settings");
}

// The parameters are taken by value because the coroutine's frame keeps them across the
// suspension; references to the caller's variables could dangle once the caller has returned.
QCoro::Task<> turnOn(QPointer<EventsState> events, std::function<void(bool)> finish)
{
    QCoro::Task<bool> enabling = CalendarSync::enableEventsSync();
    const bool enabled = co_await std::move(enabling);
    finish(enabled);
    // Tested after the wait, since the object can be destroyed meanwhile and the QPointer then
    // reads as null. When enabling failed the reminders stay as they are.
    if (enabled && events)
        events->rescheduleManualReminders();
}

} // namespace calendar_sync_card_detail

// Two springs drive two numbers: m_enter the presence (size and opacity), m_recolor the blend
// between two colours. Their handlers store the value and ask for a repaint; paintEvent() does the
// rest.
SyncStatusDot::SyncStatusDot(QWidget *parent)
    : QWidget(parent), m_enter(new SpringAnimation(this)), m_recolor(new SpringAnimation(this))
{
    setFixedSize(8, 8);
    // Hidden from the start to agree with the empty m_tone, because setTone() returns early when
    // asked for the tone it already has.
    setVisible(false);
    m_enter->setSpring(standardSpring());
    m_recolor->setSpring(standardSpring());
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        update();
    });
    connect(m_recolor, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_blend = value.toReal();
        update();
    });
}

// From one tone to another the colour blends, from none to a tone the dot grows in, and from a
// tone to none it is hidden without an animation.
void SyncStatusDot::setTone(std::optional<Tone> tone)
{
    if (tone == m_tone)
        return;
    if (tone && m_tone) {
        // Starts from the colour on screen at this moment, not from the old tone's pure colour. If
        // green is 40% of the way to yellow when grey is asked for, that 40% mix becomes m_from
        // and the colour doesn't jump.
        m_from = mixedColor(m_from.isValid() ? m_from : color(*m_tone).color(), color(*m_tone).color(), m_blend);
        m_blend = 0;
        m_recolor->animate(0.0, 1.0);
    } else if (tone) {
        m_presence = 0;
        // A full blend shows the new tone's own colour at once, so a dot that comes back doesn't
        // start from a colour it had before it was hidden.
        m_blend = 1;
        m_enter->animate(0.0, 1.0);
    }
    // Stored after the branches above, which still need the old tone.
    m_tone = tone;
    setVisible(tone.has_value());
    setAccessibleName(tone ? accessibleLabel(*tone) : QString());
    update();
}

AdaptiveColor SyncStatusDot::color(Tone tone)
{
    switch (tone) {
    case Tone::synced: return AdaptiveColor::fromValues(0x34C759, 0x30D158);
    case Tone::syncing: return AdaptiveColor::fromValues(0xFFCC00, 0xFFD60A);
    case Tone::notSynced: break;
    }
    // Grey for notSynced, with the same value for both looks.
    return AdaptiveColor::fromValues(0x8E8E93, 0x8E8E93);
}

QString SyncStatusDot::accessibleLabel(Tone tone)
{
    switch (tone) {
    case Tone::synced: return bilingualText(u"已同步"_s, u"Synced");
    case Tone::syncing: return bilingualText(u"正在同步"_s, u"Syncing");
    case Tone::notSynced: break;
    }
    return bilingualText(u"没有同步"_s, u"Not synced");
}

void SyncStatusDot::paintEvent(QPaintEvent *)
{
    if (!m_tone)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor target = color(*m_tone).color();
    // m_from is invalid until the first change from tone to tone, and a blend of 1 or more has
    // arrived; both cases paint the plain target colour.
    painter.setBrush(m_blend < 1 && m_from.isValid() ? mixedColor(m_from, target, m_blend) : target);
    // Opacity must stay within 0 ... 1 even if the spring runs past its end. The diameter below
    // has a lower bound alone, which keeps it above zero.
    painter.setOpacity(std::clamp(m_presence, 0.0, 1.0));
    const qreal side = width() * std::max(m_presence, 0.00001);
    painter.drawEllipse(QRectF(rect()).center(), side / 2, side / 2);
}

HeaderPill::HeaderPill(const QString &title, const QString &icon, QWidget *parent)
    : StyledButton(std::make_unique<calendar_sync_card_detail::HeaderPillStyle>(), title, parent)
{
    setSymbolName(icon);
    setAccessibleName(title);
}

QWidget *makeChannelIconTile(const QString &icon, QWidget *parent)
{
    return new calendar_sync_card_detail::IconTile(icon, parent);
}

CalendarSyncCard::CalendarSyncCard(const QString &title, const QString &icon, EventsState *events, QWidget *parent)
    : QWidget(parent), m_events(events ? events : &EventsState::shared())
{
    namespace d = calendar_sync_card_detail;
    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    card->addLayout(line);
    line->addWidget(makeChannelIconTile(icon, this), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    titleRow->addWidget(makePlainTextLabel(title, 14, FontWeight::semibold, primaryTextColor(), this));
    m_dot = new SyncStatusDot(this);
    titleRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_subtitle = makePlainTextLabel(QString(), 11.5, FontWeight::regular, secondaryTextColor(), this);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    m_open = new StyledButton(std::make_unique<d::BrandTextStyle>(),
                              bilingualText(u"在日历中打开"_s, u"Open in Calendar"), this);
    connect(m_open, &StyledButton::clicked, this, &CalendarSyncCard::openInCalendar);
    texts->addWidget(m_open, 0, Qt::AlignLeft);
    m_file = makePlainTextLabel(QString(), 11, FontWeight::regular, secondaryTextColor(), this);
    // Keeps a path that happens to contain markup characters from being rendered as rich text.
    m_file->setTextFormat(Qt::PlainText);
    m_file->setWordWrap(true);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    line->addLayout(texts, 1);
    line->addSpacing(8);

    m_switch = new ElasticSwitch(QString(), this);
    m_switch->setAccessibleName(title);
    // A click only (never a state set from here), after the switch has started its own motion.
    connect(m_switch, &QAbstractButton::clicked, this, &CalendarSyncCard::setOn);
    line->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_loader = new PelkoLoader(20, this);
    m_loader->setVisible(false);
    line->addWidget(m_loader, 0, Qt::AlignVCenter);
    // The file's path under the whole row, across the card: its name is the calendar's identifier, one word of
    // some forty characters that cannot wrap, wider than the column beside the switch.
    card->addWidget(m_file);

    // The setting can change without a click on this card. The handler ignores other keys, and
    // sync() reads the value again instead of taking it from the signal.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(CalendarSync::kEventsSyncKey))
            sync();
    });
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // The subtitle and path labels are still empty here; this first call fills them and sets the
    // switch.
    sync();
}

CalendarSyncCard::~CalendarSyncCard() = default;

bool CalendarSyncCard::on()
{
    return CalendarSync::eventsSyncEnabled();
}

QString CalendarSyncCard::subtitle() const
{
    namespace d = calendar_sync_card_detail;
    // A refusal comes before the on and off texts, so after a failed turn-on the card says why
    // instead of repeating the invitation.
    if (m_denied)
        return d::deniedText();
    return on() ? d::onText() : d::offText();
}

std::optional<SyncStatusDot::Tone> CalendarSyncCard::dotTone() const
{
    if (!on())
        return std::nullopt;
    // This card gives green or grey; while a turn-on is running the loader shows the wait, not the
    // syncing tone.
    return CalendarSync::store().hasFullEventAccess() ? SyncStatusDot::Tone::synced : SyncStatusDot::Tone::notSynced;
}

void CalendarSyncCard::setBusy(bool busy)
{
    m_busy = busy;
    sync();
}

void CalendarSyncCard::setOn(bool turnOn)
{
    // A second request during a running turn-on is dropped, so two coroutines don't work on the
    // export at once.
    if (m_busy)
        return;
    if (turnOn) {
        // Busy must be set before the start: a coroutine that finishes without suspending clears
        // the flag inside startTurnOn(), and setting it afterwards would leave the loader showing
        // for good.
        setBusy(true);
        startTurnOn(this, m_events);
        return;
    }
    CalendarSync::disableEventsSync();
    m_denied = false;
    sync();
    if (m_events)
        m_events->rescheduleManualReminders();
    // The toast can outlive the card, for instance when the page closes within its six seconds.
    // The weak pointers let Undo still turn the export on, without touching a destroyed card.
    QPointer<CalendarSyncCard> card(this);
    QPointer<EventsState> events = m_events;
    SnackbarCenter::shared().show(bilingualText(u"已停止同步，日历里的事件已移除"_s, u"Sync off. Calendar events removed"),
                                  [card, events] {
                                      if (card)
                                          card->setBusy(true);
                                      startTurnOn(card, events);
                                  },
                                  kToastSeconds);
}

// Static because the card may already be gone when Undo calls it.
void CalendarSyncCard::startTurnOn(QPointer<CalendarSyncCard> card, QPointer<EventsState> events)
{
    std::function<void(bool)> finish = [card](bool enabled) {
        if (!card)
            return;
        // Both flags are written directly, not through setBusy(), so that one sync() shows the
        // final state.
        card->m_busy = false;
        card->m_denied = !enabled;
        card->sync();
    };
    runDetached(calendar_sync_card_detail::turnOn(events, std::move(finish)));
}

// Runs whenever the card is shown, which picks up a permission changed while it was hidden. With
// the export off it also clears a refusal left by an earlier attempt.
void CalendarSyncCard::refreshDenied()
{
    m_denied = on() && !CalendarSync::store().hasFullEventAccess();
    sync();
}

std::optional<QString> CalendarSyncCard::eventsCalendarFile()
{
    // The cast gives null for a store of another kind, and then there is no path to show.
    const auto *files = dynamic_cast<const IcsCalendarStore *>(&CalendarSync::store());
    const std::optional<CalendarInfo> calendar = CalendarSync::existingCalendar(CalendarSync::Target::events);
    if (!files || !calendar)
        return std::nullopt;
    return files->filePath(calendar->identifier);
}

void CalendarSyncCard::openInCalendar()
{
    auto *files = dynamic_cast<IcsCalendarStore *>(&CalendarSync::store());
    if (!files)
        return;
    const std::optional<CalendarInfo> calendar = CalendarSync::targetCalendar(CalendarSync::Target::events);
    if (!calendar)
        return;
    // A calendar just made has no file until it is committed.
    CalendarSync::store().commit();
    private_files::openWithDesktop(QUrl::fromLocalFile(files->filePath(calendar->identifier)));
    // The calendar may have been made by this very call, so the path label has to be filled in.
    sync();
}

// Writes the whole state to the widgets from scratch, so callers need not know which part changed.
void CalendarSyncCard::sync()
{
    // Updating the children can send signals that lead back here; the flag makes such a nested
    // call return.
    if (m_syncing)
        return;
    m_syncing = true;
    const bool isOn = on();
    m_dot->setTone(dotTone());
    m_subtitle->setText(subtitle());
    const bool offersFile = isOn && dynamic_cast<IcsCalendarStore *>(&CalendarSync::store());
    m_open->setVisible(offersFile);
    const std::optional<QString> file = offersFile ? eventsCalendarFile() : std::nullopt;
    m_file->setText(file.value_or(QString()));
    m_file->setVisible(file.has_value());
    // setChecked() emits toggled but not clicked, and setOn() is connected to clicked, so this
    // write doesn't start or stop the export.
    m_switch->setChecked(isOn);
    // The switch and the loader take turns in the same place: exactly one of them is set visible.
    m_switch->setVisible(!m_busy);
    m_loader->setVisible(m_busy);
    m_syncing = false;
    update();
}

void CalendarSyncCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshDenied();
}

void CalendarSyncCard::paintEvent(QPaintEvent *)
{
    paintPanelCard(this, 16);
}

} // namespace pelko
