#pragma once
// Lays the onboarding flow over the main window's root content while the onboarding state shows it: inside the
// launch card, over everything else the content holds (the permission primers included). Meanwhile the content's
// own widgets are disabled, so neither clicks nor keyboard shortcuts reach them, and assistive technologies see
// only the flow. The flow comes in growing from 98 % as it fades in and leaves the same way back along the gentle
// spring. The host asks the state to present a pending onboarding when the content first shows.
#include "ui/onboarding/interactive_onboarding_view.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace pelko {

class AccountStore;
class OnboardingState;
class OnboardingView;
class SpringAnimation;

class OnboardingHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kEntryScale = 0.98;

    // Lays the host over `content`; `state` none: the shared onboarding state.
    static OnboardingHost *attach(QWidget *content, AccountStore &account, InteractiveOnboardingServices services = {},
                                  OnboardingState *state = nullptr);
    ~OnboardingHost() override;

    OnboardingView *view() const { return m_view; }
    // The content beneath is covered: disabled and hidden from assistive technologies.
    bool covers() const { return m_covers; }
    // 0 gone, 1 fully in; between while the flow comes or goes.
    qreal presence() const { return m_presence; }
    // Brings a running entrance or exit to rest at once.
    void finishTransition();
    // Over every other layer of the content but the launch card; the content calls it after raising its own.
    void raiseLayers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingHost(QWidget *content, AccountStore &account, InteractiveOnboardingServices services,
                   OnboardingState &state);
    void showingChanged();
    void cover(bool covered);
    void coverChild(QWidget *child);
    void animateTo(qreal presence);

    QPointer<QWidget> m_content;
    AccountStore &m_account;
    InteractiveOnboardingServices m_services;
    OnboardingState &m_state;
    OnboardingView *m_view = nullptr;
    bool m_covers = false;
    bool m_presented = false;
    qreal m_presence = 0;
    qreal m_target = 0;
    QPixmap m_picture;
    QList<QPointer<QWidget>> m_disabled;
    QList<QPointer<QObject>> m_disabledKeys;
    SpringAnimation *m_animation;
};

} // namespace pelko
