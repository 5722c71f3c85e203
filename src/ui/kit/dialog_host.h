#pragma once
// Where DialogCenter's dialogs appear. DialogHost draws the current dialog as a card over its dimmed window; the
// window it sits in counts as a host window, so a dialog asked for while that window is in front (and has no sheet)
// appears there. Anywhere else the same card appears over the sheet or window in front, on a host of that window's
// own that shows just that dialog.
#include "core/dialog_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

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

// The window a dialog should appear on while `keyWindow` is in front, or null for the main window's overlay: the
// sheet on the key window, else the key window itself unless it holds a dialog host. No key window: the overlay.
QWidget *dialogAlertTarget(QWidget *keyWindow);
// A visible window-modal dialog on `window`, the newest one when there are several.
QWidget *attachedSheet(QWidget *window);
// Routes DialogCenter::shared()'s dialogs by the application's active window. Done by the first DialogHost.
void installDialogAlerts();

class DialogHost : public QWidget
{
    Q_OBJECT
public:
    // Covers `parent` and follows its size; shown only while a dialog is current.
    explicit DialogHost(QWidget *parent);
    ~DialogHost() override;

    // Shows `model` as the card over `window` (a sheet, or a window without a host of its own), on that window's
    // own host, in place of the dialog that host shows; that dialog's actions never run. The dialog closes, then
    // the chosen action runs, once; DialogCenter's current dialog is left alone.
    //
    // Every card holds the keyboard as a window of its own would: the focus starts on its default button (the
    // first action that is not a cancel one), Tab goes round its buttons, Return presses the focused button (the
    // default one while the card itself has the focus), Escape chooses the first cancel action (none: the only
    // action of a notice with one ordinary button, else nothing), and once the dialog has closed the focus goes
    // back to the control that had it before.
    static DialogHost *showOnWindow(const DialogModel &model, QWidget *window);
    // The same for a dialog DialogCenter presents as an alert: the center hears when it closes, and its dismiss()
    // takes it away again (closeAlert).
    static DialogHost *showCenterAlert(const DialogModel &model, QWidget *window);
    // Closes the alert of `dialogId` that showCenterAlert showed, wherever it is, without running an action.
    static void closeAlert(const QUuid &dialogId);

    // The card of the current dialog, null when none.
    QWidget *card() const { return m_card; }
    // The dialog this host shows: DialogCenter's current one, or its own.
    const std::optional<DialogModel> &shownModel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Source { center, own };
    DialogHost(QWidget *parent, Source source);
    // The host of Source::own on `window` (a sheet's alerts sit on the sheet itself), made when `make` asks.
    static DialogHost *ownHost(QWidget *window, bool make);

    // Records the window it sits in now as one that holds DialogCenter's host (a host of the center only).
    void registerWindow();
    void sync();
    void showDialog(const std::optional<DialogModel> &model);
    // Sets the dialog a host of Source::own shows (none: it closes); the one it showed is reported closed to the
    // center when the center presented it.
    void setOwn(const std::optional<DialogModel> &model, bool centerAlert);
    void placeCard(QWidget *card);
    void choose(const QUuid &dialogId, const QUuid &actionId);
    // Focuses the card's default button.
    void focusCard();
    void holdFocus(QWidget *old, QWidget *now);
    // Focuses the control that had the focus when the dialog came, if it can still take it.
    void giveFocusBack();
    // A key the card did not use itself; true when it was taken.
    bool cardKey(int key);

    Source m_source;
    std::optional<DialogModel> m_own; // the dialog of a host of Source::own
    bool m_ownIsCenterAlert = false;   // m_own was presented by DialogCenter
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_opener; // what had the focus in this window when the dialog came
    QUuid m_shownId;
    qreal m_scrim = 0; // 0...1 of the scrim's full opacity
    SpringAnimation *m_scrimAnimation;
};

} // namespace pelko
