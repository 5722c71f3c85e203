#pragma once
// Decides how the application's own notifications appear while it is in front and what a click on one does. One
// process-wide instance, made the handler of the desktop's notifications before any window exists.
#include <QObject>

namespace pelko {

class ForegroundPresenter : public QObject
{
    Q_OBJECT
public:
    static ForegroundPresenter &shared();

    void installAsNotificationDelegate() { m_installed = true; }
    bool isInstalled() const { return m_installed; }

private:
    ForegroundPresenter() = default;
    bool m_installed = false;
};

} // namespace pelko
