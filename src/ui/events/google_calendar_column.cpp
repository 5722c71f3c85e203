/*
 * A settings-like card shows the state of the Google Calendar connection and lets the user turn it
 * on, renew it or turn it off. The store holds that state: clicks only start detached connect and
 * disconnect tasks, and the store's signals, with those of the sync engine when there is one, lead
 * back to sync(), which rewrites the controls from the store. The card copies none of the
 * connection state, so the switch, dot, subtitle and message rows are worked out afresh on each
 * pass. Store and confirmation box can both go away before the card is done with them, so their
 * pointers are tested before use.
 */
#include "ui/events/google_calendar_column.h"

#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "events/google_calendar_store.h"
#include "sync/sync_engine.h"
#include "ui/events/events_card_background.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace google_calendar_column_detail {

class ReconnectStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::semibold}; }
    // Asked for anew on each call rather than stored, so a repaint after a theme change picks up
    // the current brand colour.
    std::optional<QColor> foreground(const ButtonState &) const override { return themeBrandColor().color(); }
};

const AdaptiveColor &orange()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFF9500, 0xFF9F0A);
    return color;
}

const AdaptiveColor &red()
{
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFF3B30, 0xFF453A);
    return color;
}

// Takes a guarded pointer by value, because the detached task can outlive the column that started
// it, and the store may be gone by the time the body runs.
QCoro::Task<> connectStore(QPointer<GoogleCalendarStore> store)
{
    if (!store)
        co_return;
    // The task is a named local, so it lives in this coroutine's frame for as long as the await
    // lasts.
    QCoro::Task<> connecting = store->connect();
    co_await std::move(connecting);
}

QCoro::Task<> disconnectStore(QPointer<GoogleCalendarStore> store, bool deleteCalendar)
{
    if (!store)
        co_return;
    // As in connectStore(), the frame owns the running task; deleteCalendar carries the user's
    // choice from the confirmation box.
    QCoro::Task<> disconnecting = store->disconnect(deleteCalendar);
    co_await std::move(disconnecting);
}

} // namespace google_calendar_column_detail

GoogleCalendarColumn::GoogleCalendarColumn(GoogleCalendarStore &store, SyncEngine *sync, QWidget *parent)
    : QWidget(parent), m_store(&store), m_sync(sync)
{
    namespace d = google_calendar_column_detail;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(makeChannelIconTile(u"globe"_s, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    titleRow->addWidget(makePlainTextLabel(bilingualText(u"Google 日历"_s, u"Google Calendar"), 14,
                                           FontWeight::semibold, primaryTextColor(), this));
    m_dot = new SyncStatusDot(this);
    titleRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_subtitle = makePlainTextLabel(QString(), 11.5, FontWeight::regular, secondaryTextColor(), this);
    m_subtitle->setTextFormat(Qt::PlainText);
    // The tiny minimum together with the Ignored policy keeps the text out of the width
    // calculation. A long e-mail then can't widen the card, and swapping in a shortened text
    // doesn't set off another change of width.
    m_subtitle->setMinimumWidth(1);
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label can change width while the card keeps its own, for example when the loader takes
    // the switch's place, so its resizes are watched separately from resizeEvent().
    m_subtitle->installEventFilter(this);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    header->addSpacing(8);
    m_switch = new ElasticSwitch(QString(), this);
    m_switch->setAccessibleName(bilingualText(u"Google 日历"_s, u"Google Calendar"));
    // A click only (never a state set from here), after the switch has started its own motion.
    connect(m_switch, &QAbstractButton::clicked, this, &GoogleCalendarColumn::setOn);
    header->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_loader = new PelkoLoader(20, this);
    m_loader->setVisible(false);
    header->addWidget(m_loader, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_reauthRow = new QWidget(this);
    auto *reauth = new QHBoxLayout(m_reauthRow);
    reauth->setContentsMargins(0, 0, 0, 0);
    reauth->setSpacing(8);
    QLabel *reauthText = makePlainTextLabel(
        bilingualText(u"Google 那边的授权已经收回，请重新连接。"_s, u"Access was removed in Google. Please reconnect."),
        12, FontWeight::regular, d::orange(), m_reauthRow);
    reauthText->setWordWrap(true);
    reauth->addWidget(reauthText, 1);
    reauth->addSpacing(4);
    m_reconnect = new StyledButton(std::make_unique<d::ReconnectStyle>(), bilingualText(u"重新连接"_s, u"Reconnect"),
                                   m_reauthRow);
    connect(m_reconnect, &StyledButton::clicked, this, &GoogleCalendarColumn::reconnect);
    reauth->addWidget(m_reconnect);
    column->addWidget(m_reauthRow);

    m_failure = makePlainTextLabel(bilingualText(u"上次同步没成功，稍后会自动重试。"_s,
                                                 u"The last sync didn’t go through. Pelko will try again shortly."),
                                   12, FontWeight::regular, d::orange(), this);
    m_failure->setWordWrap(true);
    column->addWidget(m_failure);
    m_error = makePlainTextLabel(QString(), 12, FontWeight::regular, d::red(), this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    // The list deduces one element type, so a signal added here needs the same signature as the
    // others.
    for (auto signal : {&GoogleCalendarStore::statusChanged, &GoogleCalendarStore::busyChanged,
                        &GoogleCalendarStore::errorTextChanged, &GoogleCalendarStore::waitingForBrowserChanged})
        connect(&store, signal, this, &GoogleCalendarColumn::sync);
    if (sync) {
        connect(sync, &SyncEngine::isSyncingChanged, this, &GoogleCalendarColumn::sync);
        connect(sync, &SyncEngine::lastErrorChanged, this, &GoogleCalendarColumn::sync);
    }
    // A change of colours alters no state, so a repaint of the card is enough and sync() isn't
    // run.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // The parameter named sync hides the method, hence the explicit this. This first pass needs
    // all the widgets above to exist; it fills in the empty labels and hides the rows that don't
    // apply.
    this->sync();
}

GoogleCalendarColumn::~GoogleCalendarColumn()
{
    // The box is a child of the window, not of this column, so it would otherwise stay open after
    // the column has gone. Deleting a null pointer does nothing when no box is open.
    delete m_confirmation;
}

QMessageBox *GoogleCalendarColumn::confirmation() const
{
    return qobject_cast<QMessageBox *>(m_confirmation.data());
}

bool GoogleCalendarColumn::signedIn()
{
    return AccountSession::storedToken().has_value();
}

bool GoogleCalendarColumn::isOn() const
{
    if (!m_store)
        return false;
    const auto &status = m_store->status();
    // Counts as on while the browser step is pending too, so the switch doesn't drop back to off
    // before the user has allowed access.
    return (status && status->connected) || m_store->waitingForBrowser();
}

QString GoogleCalendarColumn::subtitle() const
{
    // The first match wins: signed out, then the connected e-mail, then the browser hint, then the
    // general line. A connected account without an e-mail falls through to the later ones.
    if (!signedIn())
        return bilingualText(u"登录 Pelko 账户后才能连接"_s, u"Sign in to Pelko to connect");
    const auto &status = m_store ? m_store->status() : std::nullopt;
    if (status && status->connected && status->email)
        return *status->email;
    if (m_store && m_store->waitingForBrowser())
        return bilingualText(u"在浏览器里允许后回到 Pelko"_s, u"Allow access in the browser, then come back");
    return bilingualText(u"由服务器同步，电脑关着也会更新"_s, u"Synced by the server, even when your computer is off");
}

std::optional<SyncStatusDot::Tone> GoogleCalendarColumn::statusDotTone() const
{
    using Tone = SyncStatusDot::Tone;
    if (!m_store)
        return std::nullopt;
    const auto &status = m_store->status();
    const bool connected = status && status->connected;
    const bool reauth = m_store->needsReauth();
    // No dot at all for an account that was never connected; one that needs a new authorisation
    // still gets a dot, even though it isn't connected.
    if (!connected && !reauth)
        return std::nullopt;
    // Work in progress outranks every failure below. With an old error text and a busy store the
    // dot says syncing, and turns to notSynced only when both store and engine are idle and the
    // error is still there.
    if (m_store->busy())
        return Tone::syncing;
    if (m_sync && m_sync->isSyncing())
        return Tone::syncing;
    if (reauth)
        return Tone::notSynced;
    if (status && status->status == u"error"_s)
        return Tone::notSynced;
    if (m_sync && m_sync->lastError())
        return Tone::notSynced;
    if (m_store->errorText())
        return Tone::notSynced;
    return Tone::synced;
}

void GoogleCalendarColumn::setOn(bool on)
{
    if (!m_store) {
        sync();
        return;
    }
    if (on) {
        runDetached(google_calendar_column_detail::connectStore(m_store));
    } else {
        // Turning off only asks here; the disconnect itself starts from the box's buttons, so
        // until one is chosen the store stays connected and the switch goes back to on.
        const auto &status = m_store->status();
        if (status && status->connected)
            confirmTurnOff();
    }
    // The switch shows the store's state, not the click: it flips only when the state does.
    sync();
}

void GoogleCalendarColumn::reconnect()
{
    // Runs the same connect task as the switch, but checks the sign-in itself, since only the
    // switch is disabled while signed out.
    if (!m_store || !signedIn())
        return;
    runDetached(google_calendar_column_detail::connectStore(m_store));
}

void GoogleCalendarColumn::confirmTurnOff()
{
    namespace d = google_calendar_column_detail;
    // One box at a time: a second request leaves the open one as it is.
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(QMessageBox::Question,
                                bilingualText(u"关闭 Google 日历同步？"_s, u"Turn Off Google Calendar Sync?"),
                                bilingualText(u"关闭后会断开 Google 账户的连接，Pelko 不再更新 Google 里的「Pelko」日历。"
                                              u"删除后无法恢复，以后可以重新打开。"_s,
                                              u"Turning this off disconnects your Google account, and Pelko stops "
                                              u"updating the “Pelko” calendar in Google. A deleted calendar can’t be "
                                              u"restored; you can turn this on again later."),
                                QMessageBox::NoButton, window());
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    // The box frees itself after closing, so nothing here deletes it unless the column is
    // destroyed first.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *deleting = box->addButton(
        bilingualText(u"断开并删除 Pelko 日历"_s, u"Disconnect and Delete Pelko Calendar"), QMessageBox::DestructiveRole);
    QPushButton *keeping =
        box->addButton(bilingualText(u"断开，保留日历"_s, u"Disconnect, Keep Calendar"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(bilingualText(u"取消"_s, u"Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter on the fresh box nor
    // Escape disconnects anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The lambda holds its own guarded pointer and hands it on to the task. The button pointers
    // are only compared, and Cancel matches neither, so it starts nothing.
    QPointer<GoogleCalendarStore> store = m_store;
    connect(box, &QMessageBox::buttonClicked, this, [store, deleting, keeping](QAbstractButton *button) {
        if (button == deleting)
            runDetached(d::disconnectStore(store, true));
        else if (button == keeping)
            runDetached(d::disconnectStore(store, false));
    });
    // Deletion on close is deferred, so the pointer is cleared by hand; otherwise a quick second
    // click could still find the closing box and open none.
    connect(box, &QDialog::finished, this, [this] { m_confirmation.clear(); });
    m_confirmation = box;
    // Returns at once instead of running a nested event loop; the answer arrives through
    // buttonClicked.
    box->open();
}

void GoogleCalendarColumn::sync()
{
    // The flag stops a pass from starting inside another one, should one of the setters below lead
    // back here. Without a store the controls keep what they last showed.
    if (m_syncing || !m_store)
        return;
    m_syncing = true;
    // Read once, so that the switch and the loader get opposite values and exactly one of them is
    // shown in the header.
    const bool busy = m_store->busy();
    m_dot->setTone(statusDotTone());
    elideSubtitle();
    // setChecked() doesn't emit clicked, so writing the state here can't call setOn() and start a
    // connect.
    m_switch->setChecked(isOn());
    m_switch->setEnabled(signedIn());
    m_switch->setVisible(!busy);
    m_loader->setVisible(busy);
    const bool reauth = m_store->needsReauth();
    m_reauthRow->setVisible(reauth);
    const auto &status = m_store->status();
    // Left out while a reconnect is asked for, so the promise of an automatic retry never stands
    // beside the request to reconnect. The error text below is independent and can appear with
    // either.
    m_failure->setVisible(!reauth && status && status->status == u"error"_s);
    const std::optional<QString> &error = m_store->errorText();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_syncing = false;
    update();
}

void GoogleCalendarColumn::paintEvent(QPaintEvent *)
{
    paintPanelCard(this, 16);
}

void GoogleCalendarColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideSubtitle();
}

bool GoogleCalendarColumn::eventFilter(QObject *watched, QEvent *event)
{
    // The label already has its new width when this event arrives, so the text can be cut to it
    // right away. The event is then passed on as usual.
    if (watched == m_subtitle && event->type() == QEvent::Resize)
        elideSubtitle();
    return QWidget::eventFilter(watched, event);
}

void GoogleCalendarColumn::elideSubtitle()
{
    // One line, cut in the middle: an e-mail keeps its start and its domain.
    const QString full = subtitle();
    const int width = m_subtitle->width();
    // Always cuts the full text, never the one shown, so a label that grows again gets its hidden
    // characters back. At a width of 1 or less there is nothing to cut to, and the whole text is
    // set.
    m_subtitle->setText(width > 1 ? m_subtitle->fontMetrics().elidedText(full, Qt::ElideMiddle, width) : full);
    m_subtitle->setToolTip(plainToolTip(full));
}

} // namespace pelko
