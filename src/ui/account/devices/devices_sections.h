#pragma once
// The account's signed-in devices as form sections: the loader until the first answer, the failure with "Try
// Again" when that answer was an error, then the list in the server's order with the header's error line and hint,
// one row per device and, while another device is listed, the red "sign out all others" row. Each sign-out asks
// first, runs one at a time, says so in a 3-second toast and reloads the list; the row of a signed-out device goes
// only when the reload comes back without it. A sign-out outlives the view; a load ends with it.
#include "account/account_api.h"
#include "account/devices/account_device.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace pelko {

class AccountStore;
class AccountText;
class ErrorLine;
class SettingsFormGroup;
class SpringAnimation;
class StyledButton;

// One device of the list: its symbol, name, "This device" badge, detail line and, for another device, "Sign out".
class DeviceRow : public QWidget
{
    Q_OBJECT
public:
    DeviceRow(const AccountDevice &device, Date now, std::function<void()> signOut, QWidget *parent = nullptr);

    const AccountDevice &device() const { return m_device; }
    // Only for another device.
    StyledButton *signOutButton() const { return m_signOut; }
    QWidget *badge() const { return m_badge; }
    QString detailText() const;

private:
    AccountDevice m_device;
    QWidget *m_badge = nullptr;
    AccountText *m_detail = nullptr;
    StyledButton *m_signOut = nullptr;
};

class DevicesSections : public QWidget
{
    Q_OBJECT
public:
    enum class State { loading, error, list };
    static constexpr double kToastSeconds = 3.0;
    static constexpr qreal kLoaderSize = 28;

    explicit DevicesSections(AccountStore *account, QWidget *parent = nullptr);
    ~DevicesSections() override;

    State state() const;
    const std::optional<QList<AccountDevice>> &devices() const { return m_devices; }
    const std::optional<QString> &error() const { return m_error; }
    bool busy() const { return m_busy; }

    // Asks the store for the list; the first appearance starts one. Nothing is cleared before the answer, and an
    // answer that comes after cancelLoads() changes nothing.
    QCoro::Task<> load();
    void cancelLoads();
    // The two confirmations; their destructive choice runs the sign-out.
    void askSignOut(const AccountDevice &device);
    void askSignOutOthers();

    QList<DeviceRow *> rows() const;
    StyledButton *retryButton() const { return m_retry; }
    ErrorLine *errorLine() const { return m_errorLine; }
    AccountText *failureText() const { return m_failureText; }
    QAbstractButton *signOutOthersButton() const { return m_othersButton; }
    QWidget *othersSection() const;

    static QString confirmTitle(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    using Action = std::function<QCoro::Task<AccountDone>(AccountStore &)>;
    void perform(const QString &message, Action action);
    static QCoro::Task<> performTask(QPointer<DevicesSections> self, QPointer<AccountStore> account, QString message,
                                     Action action);
    void setError(const std::optional<QString> &error);
    void setBusy(bool busy);
    void showState();
    void rebuildRows();

    QPointer<AccountStore> m_account;
    std::optional<QList<AccountDevice>> m_devices;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_started = false;
    int m_loadGeneration = 0;
    std::optional<State> m_shownState;

    SettingsFormGroup *m_loading;
    SettingsFormGroup *m_failure;
    AccountText *m_failureText;
    StyledButton *m_retry;
    QWidget *m_list;
    ErrorLine *m_errorLine;
    SettingsFormGroup *m_rows;
    QList<DeviceRow *> m_rowWidgets;
    SettingsFormGroup *m_others;
    QAbstractButton *m_othersButton;
    QGraphicsOpacityEffect *m_fade;
    SpringAnimation *m_fadeIn;
};

} // namespace pelko
