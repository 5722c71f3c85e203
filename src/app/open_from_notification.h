#pragma once
// Opens the recording a clicked notification names: the router shows its page as soon as the onboarding is out
// of the way, and a sync is scheduled so a recording that came from another device is there to show.
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelko {

class AppRouter;
class OnboardingState;

class OpenFromNotification : public QObject
{
    Q_OBJECT
public:
    OpenFromNotification(AppRouter &router, OnboardingState &onboarding, std::function<void()> scheduleSync,
                         QObject *parent = nullptr);

private:
    void openIfReady();

    QPointer<AppRouter> m_router;
    OnboardingState &m_onboarding;
    std::function<void()> m_scheduleSync;
    bool m_waiting = false;
};

} // namespace pelko
