/*
 * Builds the signed-in devices view and runs its two kinds of asynchronous work, loading the list
 * and signing devices out. What is on screen is derived rather than set: a load stores either a
 * list or an error, and showState() then picks the loader, the failure or the list from those two
 * values. A sign-out goes from a button to a confirmation dialog, from there through perform() to
 * a detached task, and ends in the same load, so the rows change only from a fetched list. Both
 * coroutines can outlast the widget, so after each wait they go through a guarded pointer instead
 * of `this`. The busy flag spans a sign-out and its reload, and rows built in between have to
 * respect it.
 */
#include "ui/account/devices/devices_sections.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/themed_list_row.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/appearance.h"
#include "ui/kit/page_header.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/sheet_parts.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace devices_sections_detail {

// "本设备" / "This device" in the brand colour on a capsule of the brand colour at 12 %.
class CurrentDeviceBadge : public QWidget
{
public:
    // Used both to measure in the constructor and to draw in paintEvent(); if the two fonts
    // differed, the fixed size would no longer fit the text.
    static constexpr TextStyle kStyle{10.5, FontWeight::semibold};

    explicit CurrentDeviceBadge(QWidget *parent)
        : QWidget(parent)
        , m_text(bilingualText(u"本设备"_s, u"This device"_s))
    {
        setAccessibleName(m_text);
        const QFontMetricsF metrics(appFont(kStyle.size, kStyle.weight));
        // Rounded up so that a fractional text width is not cut off, plus 7 px at each side and 2
        // px above and below: a text 52.3 px wide gives 53 + 14 = 67 px.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 14, int(std::ceil(metrics.height())) + 4);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colours are fetched on each paint and not stored, so a repaint is enough to pick up
        // a changed theme.
        QColor fill = themeBrandColor().color();
        fill.setAlphaF(0.12);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, fill);
        painter.setFont(appFont(kStyle.size, kStyle.weight));
        painter.setPen(themeBrandColor().color());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

QString failureText(const AccountError &error)
{
    return error.description();
}

} // namespace devices_sections_detail

// `now` is passed in so that all rows of one rebuild word their detail line against the same
// moment. `signOut` is used only when the device is not the current one; for the current device it
// is dropped and signOutButton() stays null, which callers have to check.
DeviceRow::DeviceRow(const AccountDevice &device, Date now, std::function<void()> signOut, QWidget *parent)
    : QWidget(parent)
    , m_device(device)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(SettingsFormGroup::kSidePadding, 10, SettingsFormGroup::kSidePadding, 10);
    layout->setSpacing(12);

    auto *symbol = new SheetSymbol(device.symbolName(), 18, [] { return secondaryTextColor(); }, this);
    // A fixed width makes the names of all rows start at the same x, however wide each symbol is.
    symbol->setFixedWidth(24);
    symbol->setObjectName(u"deviceSymbol"_s);
    // The name and the detail line say what the device is; the picture adds nothing to hear.
    setAccessibilityHidden(symbol, true);
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto *title = new OneLineText(device.displayName(), TextStyle{13.5, FontWeight::medium}, primaryTextColor(), this);
    title->setObjectName(u"deviceName"_s);
    titleLine->addWidget(title, device.current ? 0 : 1);
    if (device.current) {
        // The badge follows the name; the free width goes after it.
        m_badge = new devices_sections_detail::CurrentDeviceBadge(this);
        titleLine->addWidget(m_badge, 0, Qt::AlignVCenter);
        titleLine->addStretch(1);
    }
    column->addLayout(titleLine);
    const QString detail = device.detailLine(now);
    // Without a detail there is no widget at all, so the column has no empty line or extra spacing
    // under the name; m_detail then stays null, which detailText() turns into an empty string.
    if (!detail.isEmpty()) {
        m_detail = new AccountText(detail, {11.5, FontWeight::regular}, &accountSecondaryColor, this);
        m_detail->setObjectName(u"deviceDetail"_s);
        column->addWidget(m_detail);
    }
    layout->addLayout(column, 1);

    if (!device.current) {
        layout->addSpacing(8);
        m_signOut = makeTextLinkButton(bilingualText(u"退出"_s, u"Sign out"_s), 13, FontWeight::medium, this);
        // The visible words are the same in each row, so the accessible name carries the device's
        // name to tell the buttons apart.
        m_signOut->setAccessibleName(DevicesSections::confirmTitle(device.displayName()));
        connect(m_signOut, &QAbstractButton::clicked, this, std::move(signOut));
        layout->addWidget(m_signOut, 0, Qt::AlignVCenter);
    }
    themedListRowBackground(this);
}

QString DeviceRow::detailText() const
{
    return m_detail ? m_detail->text() : QString();
}

DevicesSections::DevicesSections(AccountStore *account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
{
    setObjectName(u"DevicesSections"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // The three groups below are all created once and stay in the column; showState() only
    // switches which one is visible.
    m_loading = new SettingsFormGroup(this);
    auto *loaderRow = new QWidget;
    auto *loaderLayout = new QHBoxLayout(loaderRow);
    loaderLayout->setContentsMargins(0, 14, 0, 14);
    loaderLayout->addWidget(new PelkoLoader(kLoaderSize, loaderRow), 0, Qt::AlignCenter);
    themedListRowBackground(loaderRow);
    m_loading->addRow(loaderRow);
    column->addWidget(m_loading);

    m_failure = new SettingsFormGroup(this);
    auto *failureRow = new QWidget;
    auto *failureLayout = new QVBoxLayout(failureRow);
    failureLayout->setContentsMargins(SettingsFormGroup::kSidePadding, 16, SettingsFormGroup::kSidePadding, 16);
    failureLayout->setSpacing(10);
    m_failureText = new AccountText(QString(), {13, FontWeight::regular}, &accountSecondaryColor, failureRow);
    m_failureText->setAlignment(Qt::AlignCenter);
    failureLayout->addWidget(m_failureText);
    m_retry = makePillButton(bilingualText(u"重试"_s, u"Try Again"_s), failureRow);
    m_retry->setObjectName(u"retry"_s);
    // The failure stays on screen while the retry runs, because load() clears nothing before its
    // answer is in.
    connect(m_retry, &QAbstractButton::clicked, this, [this] { runDetached(load()); });
    failureLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    themedListRowBackground(failureRow);
    m_failure->addRow(failureRow);
    column->addWidget(m_failure);

    // One container for the header, the rows and the "sign out all others" row, so that they are
    // hidden together and a single opacity effect can fade them as one.
    m_list = new QWidget(this);
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(18);
    auto *section = new QWidget(m_list);
    auto *sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(6);
    auto *header = new QWidget(section);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(SettingsFormGroup::kSidePadding - 4, 0, SettingsFormGroup::kSidePadding - 4, 0);
    headerColumn->setSpacing(4);
    // Sits inside m_list, so it shows errors only while a list is up: a failed sign-out or a
    // failed reload. The first load's failure appears in m_failureText.
    m_errorLine = new ErrorLine(header);
    headerColumn->addWidget(m_errorLine);
    headerColumn->addWidget(new AccountText(bilingualText(u"不认识的设备就退出它，那台设备要重新登录才能用"_s,
                                                          u"Sign out of any device you don’t recognize. It will need "
                                                          u"to sign in again"_s),
                                            {11.5, FontWeight::regular}, &accountSecondaryColor, header));
    sectionColumn->addWidget(header);
    m_rows = new SettingsFormGroup(section);
    sectionColumn->addWidget(m_rows);
    listColumn->addWidget(section);

    m_others = new SettingsFormGroup(m_list);
    auto *othersButton = new SheetRowButton(false, m_others);
    othersButton->setObjectName(u"signOutOthers"_s);
    const QString othersTitle = bilingualText(u"退出其他所有设备"_s, u"Sign out all other devices"_s);
    othersButton->setAccessibleName(othersTitle);
    auto *othersLayout = new QHBoxLayout(othersButton);
    othersLayout->setContentsMargins(SettingsFormGroup::kSidePadding, 11, SettingsFormGroup::kSidePadding, 11);
    auto *othersText = new AccountText(othersTitle, {13.5, FontWeight::regular}, [] { return dangerColor(); },
                                       othersButton);
    othersText->setAlignment(Qt::AlignCenter);
    // The label covers the button's middle; mouse events have to pass through it to reach the
    // button.
    othersText->setAttribute(Qt::WA_TransparentForMouseEvents);
    othersLayout->addWidget(othersText);
    connect(othersButton, &QAbstractButton::clicked, this, &DevicesSections::askSignOutOthers);
    themedListRowBackground(othersButton);
    m_others->addRow(othersButton);
    m_othersButton = othersButton;
    listColumn->addWidget(m_others);
    column->addWidget(m_list);
    column->addStretch(1);

    m_fade = new QGraphicsOpacityEffect(m_list);
    // The effect is on only during a fade, since an enabled graphics effect makes Qt draw the
    // whole list through an offscreen image. showState() turns it on and the animation's end turns
    // it off.
    m_fade->setEnabled(false);
    m_list->setGraphicsEffect(m_fade);
    m_fadeIn = new SpringAnimation(this);
    m_fadeIn->setSpring(settleSpring());
    // A spring can run past its target, so a value such as 1.03 is brought back to 1.
    connect(m_fadeIn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_fade->setOpacity(std::clamp(value.toReal(), 0.0, 1.0)); });
    connect(m_fadeIn, &QAbstractAnimation::finished, this, [this] { m_fade->setEnabled(false); });

    // Also records `loading` as the state shown, which is what lets the first list fade in later.
    showState();
}

DevicesSections::~DevicesSections() = default;

// A list wins over an error. If three devices are listed and a reload fails, m_devices still holds
// the three and m_error is set as well: the state stays `list`, and the error shows above the rows
// instead of replacing them.
DevicesSections::State DevicesSections::state() const
{
    if (m_devices)
        return State::list;
    return m_error ? State::error : State::loading;
}

QList<DeviceRow *> DevicesSections::rows() const
{
    return m_rowWidgets;
}

QWidget *DevicesSections::othersSection() const
{
    return m_others;
}

QString DevicesSections::confirmTitle(const QString &name)
{
    return bilingualText(u"退出「"_s + name + u"」？"_s, LocalizedText(u"Sign out of “%@”?"_s, {name}));
}

void DevicesSections::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance when its window is restored; only the first
    // time starts a load.
    if (!m_started) {
        m_started = true;
        runDetached(load());
    }
}

QCoro::Task<> DevicesSections::load()
{
    // Locals live in the coroutine's frame and stay valid across the wait, while `this` may be
    // destroyed during it. Past the co_await, members are reached only through `self`.
    const QPointer<DevicesSections> self(this);
    const int generation = m_loadGeneration;
    const QPointer<AccountStore> account = m_account;
    // Starts as a failure, so a store that is already gone ends in the error state and not in a
    // loader that runs on.
    std::expected<QList<AccountDevice>, QString> outcome = std::unexpected(AccountError(AccountError::unexpected).description());
    if (account) {
        const AccountResult<QList<AccountDevice>> reply = co_await account->fetchDevices();
        if (reply.value)
            outcome = *reply.value;
        else
            outcome = std::unexpected(devices_sections_detail::failureText(reply.value.error()));
    }
    // The null check has to come first, as the second test reads a member. A number that differs
    // from the one noted at the start means cancelLoads() ran in the meantime, and the answer is
    // dropped.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    if (outcome) {
        self->setError(std::nullopt);
        self->m_devices = *outcome;
        self->rebuildRows();
    } else {
        // m_devices is left as it was, so a list fetched earlier stays on screen.
        self->setError(outcome.error());
    }
    self->showState();
}

// Does not stop the request itself, only makes its answer count for nothing: a load that noted 0
// finds 1 when it resumes and returns. A load started afterwards notes 1 and works as usual.
void DevicesSections::cancelLoads()
{
    ++m_loadGeneration;
}

void DevicesSections::askSignOut(const AccountDevice &device)
{
    // Copied out because the dialog can stay open longer than the row, whose click handler owns
    // `device`; rebuildRows() deletes that row.
    const QString name = device.displayName();
    const QString id = device.id;
    const QPointer<DevicesSections> self(this);
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = confirmTitle(name);
    model.message = bilingualText(u"那台设备上的 Pelko 会退出登录，要再用得重新登录。录音和笔记不会删除。"_s,
                                  u"Pelko on that device will be signed out and will need to sign in again. Your "
                                  u"recordings and notes won’t be deleted."_s);
    const QString done = bilingualText(u"已退出「"_s + name + u"」"_s, LocalizedText(u"Signed out of “%@”"_s, {name}));
    model.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"退出这台设备"_s, u"Sign out device"_s),
                     DialogAction::Kind::destructive,
                     [self, done, id] {
                         if (self)
                             self->perform(done, [id](AccountStore &account) { return account.signOutDevice(id); });
                     }},
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, {}},
    };
    DialogCenter::shared().present(std::move(model));
}

void DevicesSections::askSignOutOthers()
{
    const QPointer<DevicesSections> self(this);
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"退出其他所有设备？"_s, u"Sign out all other devices?"_s);
    model.message = bilingualText(u"除了这台以外的设备都会退出登录，要再用得重新登录。录音和笔记不会删除。"_s,
                                  u"Every device except this one will be signed out and will need to sign in again. "
                                  u"Your recordings and notes won’t be deleted."_s);
    const QString done = bilingualText(u"已退出其他所有设备"_s, u"All other devices are signed out"_s);
    model.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"全部退出"_s, u"Sign out all"_s),
                     DialogAction::Kind::destructive,
                     [self, done] {
                         if (self)
                             self->perform(done, [](AccountStore &account) { return account.signOutOtherDevices(); });
                     }},
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, {}},
    };
    DialogCenter::shared().present(std::move(model));
}

void DevicesSections::perform(const QString &message, Action action)
{
    // The buttons are disabled while busy, but a confirmation opened earlier can still be
    // accepted; that choice is dropped, not queued.
    if (m_busy)
        return;
    setBusy(true);
    setError(std::nullopt);
    // The task is static and gets the store as its own argument, so it can finish the sign-out and
    // show the toast after this widget has gone.
    runDetached(performTask(QPointer<DevicesSections>(this), m_account, message, std::move(action)));
}

QCoro::Task<> DevicesSections::performTask(QPointer<DevicesSections> self, QPointer<AccountStore> account,
                                           QString message, Action action)
{
    // Stays an error if the store is gone, so no success is announced for a request that was not
    // sent.
    AccountDone done = std::unexpected(AccountError(AccountError::unexpected));
    if (account) {
        QCoro::Task<AccountDone> running = action(*account);
        done = co_await running;
    }
    if (!done) {
        if (self) {
            self->setError(devices_sections_detail::failureText(done.error()));
            self->setBusy(false);
        }
        co_return;
    }
    // Shown before the reload and whether or not the view still exists. If the reload then fails,
    // the toast has already confirmed the sign-out and the error line reports only the reload.
    SnackbarCenter::shared().show(message, {}, kToastSeconds);
    if (self) {
        // Still busy here, so the old row of the device just signed out cannot be pressed again
        // while the new list is on its way.
        QCoro::Task<> reload = self->load();
        co_await reload;
    }
    // Checked again because the view may have gone during the reload. A reload dropped by
    // cancelLoads() also returns here, so the buttons are released in that case too.
    if (self)
        self->setBusy(false);
}

void DevicesSections::setError(const std::optional<QString> &error)
{
    m_error = error;
    // Both places get the text, as only one of them is in the visible group; a null value empties
    // both.
    m_errorLine->setText(error);
    m_failureText->setText(error.value_or(QString()));
}

void DevicesSections::setBusy(bool busy)
{
    m_busy = busy;
    m_othersButton->setEnabled(!busy);
    for (DeviceRow *row : std::as_const(m_rowWidgets)) {
        if (row->signOutButton())
            row->signOutButton()->setEnabled(!busy);
    }
}

// Needs m_devices to hold a list, which load() stores just before calling. All rows are deleted
// and made anew, so DeviceRow pointers obtained from rows() earlier are dangling after this.
void DevicesSections::rebuildRows()
{
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    const Date now = Clock::shared().now();
    for (const AccountDevice &device : std::as_const(*m_devices)) {
        // The handler keeps its own copy of the device, so it does not depend on the element in
        // m_devices, which the next load replaces.
        auto *row = new DeviceRow(device, now, [this, device] { askSignOut(device); });
        // The reload after a sign-out builds these rows while m_busy is still set; they start
        // disabled and setBusy(false) enables them at the end.
        if (row->signOutButton())
            row->signOutButton()->setEnabled(!m_busy);
        m_rows->addRow(row);
        m_rowWidgets.append(row);
    }
    m_rows->setVisible(!m_rowWidgets.isEmpty());
    // With this device and a phone listed the row shows; with this device alone, or an empty list,
    // it is hidden.
    const bool another = std::any_of(m_devices->cbegin(), m_devices->cend(),
                                     [](const AccountDevice &device) { return !device.current; });
    m_others->setVisible(another);
}

void DevicesSections::showState()
{
    const State now = state();
    m_loading->setVisible(now == State::loading);
    m_failure->setVisible(now == State::error);
    m_list->setVisible(now == State::list);
    // Fades only on a change to the list from the loader or the failure. A reload goes from list
    // to list and swaps the rows without a fade, and a view not on screen shows the list at full
    // opacity straight away.
    if (now == State::list && m_shownState && *m_shownState != State::list && isVisible()) {
        // Set to 0 in the same pass that made the list visible, before Qt gets to paint it, so the
        // list does not flash at full strength first.
        m_fade->setEnabled(true);
        m_fade->setOpacity(0);
        m_fadeIn->animate(0.0, 1.0);
    }
    m_shownState = now;
}

} // namespace pelko
