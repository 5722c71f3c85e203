#pragma once
// Puts the what's-new flow over the main window's content. The flow is presented while the what's-new state shows
// it and nothing more important runs: no active recording and no processing task. A recording or a processing task
// that starts makes the flow step aside without closing it; it comes back on the same page once both are over.
// While the flow is up, everything else in the content is disabled and hidden from assistive technologies.
//
// Each time the content comes on screen the version check runs (its own guards keep a repeat quiet), and the
// Appearance page opens as a sheet whenever the deep-link centre asks for it; closing it lowers that flag.
#include <QObject>
#include <QPointer>
#include <QSet>

class QDialog;
class QWidget;

namespace pelko {

class AccountStore;
class DeepLinkCenter;
class ProcessingCoordinator;
class RecordingController;
class SpringAnimation;
class WhatsNewFlow;
class WhatsNewState;

class WhatsNewHost : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kInsertScale = 0.98;

    struct Services {
        WhatsNewState *state = nullptr; // none: WhatsNewState::shared()
        QPointer<RecordingController> recorder;
        QPointer<ProcessingCoordinator> coordinator;
        QPointer<AccountStore> account;
        DeepLinkCenter *links = nullptr; // none: DeepLinkCenter::shared()
    };

    // Lays the flow over `content` for as long as both live.
    WhatsNewHost(Services services, QWidget *content);
    ~WhatsNewHost() override;

    bool isPresenting() const;
    // The flow on screen (or on its way out).
    WhatsNewFlow *flow() const;
    // The Appearance sheet while it is up.
    QDialog *appearanceSheet() const;
    // Runs the flow's entrance or exit to its end.
    void finishTransition();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WhatsNewState &state() const;
    DeepLinkCenter &links() const;
    void reevaluate();
    void present();
    void dismiss();
    void giveFocusBack();
    void setContentInert(bool inert);
    void placeFlow();
    void raiseFlowLater();
    void followAppearance(bool shown);

    Services m_services;
    QPointer<QWidget> m_content;
    QPointer<WhatsNewFlow> m_flow;
    // What had the keyboard before the flow came up, to have it again once the flow goes.
    QPointer<QWidget> m_focusBefore;
    bool m_leaving = false;
    qreal m_shown = 0;
    SpringAnimation *m_animation;
    // The content's children this host disabled or hid, to give back exactly those.
    QList<QPointer<QWidget>> m_disabled;
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QDialog> m_appearance;
};

} // namespace pelko
