#pragma once
// Decides how the application's own notifications appear while it is in front and what a click on one does. One
// process-wide instance, made the handler of the desktop's notifications before any window exists. It keeps no
// state: every decision is read from the notification's user info. What a click leads to (a sync, the pending
// timetable import, the main window) lives above this layer and is handed in as hooks.
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace pelko {

class ForegroundPresenter : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> scheduleSync;
        std::function<void()> resumePendingImport;
        std::function<void()> showMainWindow;
    };
    enum class Presentation { none, bannerAndSound };

    // Push kinds that are handled without showing anything.
    static const QSet<QString> &handledPushTypes();

    static ForegroundPresenter &shared();

    // Makes the presenter the handler of clicks on the desktop's notifications; repeating it changes nothing.
    void installAsNotificationDelegate();
    bool isInstalled() const { return m_installed; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A notification arriving while the application is in front. Local notifications always show; a push of a
    // handled kind shows nothing and starts its work instead.
    Presentation willPresent(const QVariantMap &userInfo, bool isPush) const;
    // A click on a notification: opens the recording it names or resumes the pending import, then brings the
    // main window forward. Missing or mistyped keys only leave the window step.
    void didReceive(const QVariantMap &userInfo) const;

private:
    ForegroundPresenter() = default;
    bool m_installed = false;
    Hooks m_hooks;
};

} // namespace pelko
