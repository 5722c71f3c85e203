#pragma once
// Whether the user asked the desktop for less motion: the desktop's "enable-animations" setting, read through the
// settings portal and followed while the application runs. Animated views read it to show their end states at once.
// Without a portal (or a bus) motion stays on.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>



namespace pelko {

class ReduceMotion : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.portal.Desktop";
    static constexpr auto kPath = "/org/freedesktop/portal/desktop";
    static constexpr auto kInterface = "org.freedesktop.portal.Settings";
    static constexpr auto kNamespace = "org.gnome.desktop.interface";
    static constexpr auto kKey = "enable-animations";

    // The process's reading, from the session bus; made on first use. Main thread.
    static ReduceMotion &shared();
    // Watches `bus`; tests hand in a bus with a stand-in portal.
    explicit ReduceMotion(const QDBusConnection &bus, QObject *parent = nullptr);

    // False until the portal has answered; the first answer arrives shortly after creation.
    bool isOn() const { return m_on; }
    // Sets the reading; observers hear only of a change.
    void setOn(bool on);
    // Hands `apply` the process's reading now and at every change while `context` lives.
    static void follow(QObject *context, const std::function<void(bool)> &apply);

Q_SIGNALS:
    void changed(bool on);

private Q_SLOTS:
    // The portal's SettingChanged(group, key, value).
    void settingChanged(const QDBusMessage &message);

private:
    void read();
    void apply(const QVariant &enableAnimations);

    QDBusConnection m_bus;
    bool m_on = false;
};

} // namespace pelko
