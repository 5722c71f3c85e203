#pragma once
// Where DialogCenter's dialogs appear. DialogHost draws the current dialog as a card over its dimmed window; the
// window it sits in counts as a host window, so a dialog asked for while that window is in front (and has no sheet)
// appears there. Anywhere else the dialog is a window-modal message box on the window or sheet in front.
#include "core/dialog_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QMessageBox;

namespace pelko {

class ButtonStyle;
class Spring;
class SpringAnimation;

// Brings a card over a dimmed window in (fading in and growing from `enterScale`) or takes it out the same way
// backwards, on `spring`; `finished` runs once the motion has settled.
void animateCardTransition(QWidget *card, bool entering, const Spring &spring, qreal enterScale,
                           std::function<void()> finished = {});

// The look of a dialog button of `kind`: quiet for cancel, brand-filled for normal, red for destructive.
std::unique_ptr<ButtonStyle> dialogButtonStyle(DialogAction::Kind kind);

// The window a dialog should be a system alert on while `keyWindow` is in front, or null for the overlay: the
// sheet on the key window, else the key window itself unless it holds a dialog host. No key window: the overlay.
QWidget *dialogAlertTarget(QWidget *keyWindow);
// A visible window-modal dialog on `window`, the newest one when there are several.
QWidget *attachedSheet(QWidget *window);
// The system-alert form: a window-modal message box on `window`, opened without waiting. The chosen button's
// action runs when it closes; a close that belongs to no button runs none.
QMessageBox *showAlertSheet(const DialogModel &model, QWidget *window);
// Routes DialogCenter::shared()'s dialogs by the application's active window. Done by the first DialogHost.
void installDialogAlerts();

class DialogHost : public QWidget
{
    Q_OBJECT
public:
    // Covers `parent` and follows its size; shown only while a dialog is current.
    explicit DialogHost(QWidget *parent);
    ~DialogHost() override;

    // The card of the current dialog, null when none.
    QWidget *card() const { return m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    void placeCard(QWidget *card);
    void choose(const QUuid &dialogId, const QUuid &actionId);

    QPointer<QWidget> m_card;
    QUuid m_shownId;
    qreal m_scrim = 0; // 0...1 of the scrim's full opacity
    SpringAnimation *m_scrimAnimation;
};

} // namespace pelko
