#pragma once
#include "core/dialog_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelko {

// The application-wide dialog presenter (main thread). A dialog shows either as the card of the dialog host over
// the main window (current) or, when the user is looking at another window or at a sheet, as a window-modal
// system alert on it. Which of the two is the view layer's call: it installs an alert presenter that shows the
// alert and says so, or declines and leaves the dialog to the overlay, and an alert closer that takes an alert it
// showed away again. The center keeps the ids of the alerts it showed until the view layer reports them closed.
class DialogCenter : public QObject
{
    Q_OBJECT
public:
    // Shows `model` as a system alert and returns true, or returns false to leave it to the overlay.
    using AlertPresenter = std::function<bool(const DialogModel &)>;
    // Closes the alert of the dialog `dialogId` if it still shows, running none of its actions.
    using AlertCloser = std::function<void(const QUuid &dialogId)>;

    static DialogCenter &shared();
    explicit DialogCenter(QObject *parent = nullptr);

    // Shows a dialog; the caller learns the user's choice only through the chosen action. A dialog already in the
    // overlay is replaced, and its actions never run.
    void present(DialogModel model);
    const std::optional<DialogModel> &current() const { return m_current; }
    // The user picked the action `actionId` of the overlay's dialog: the dialog closes, then the action runs.
    // A pick for a dialog that is no longer current does nothing.
    void choose(const QUuid &dialogId, const QUuid &actionId);
    // Closes every dialog it shows, the overlay's and each alert wherever it is; no action runs.
    void dismiss();
    // Closes the dialog `dialogId`, in the overlay or as an alert; no action runs. Any other id does nothing.
    void dismiss(const QUuid &dialogId);
    // The dialog `dialogId` shows, in the overlay or as an alert.
    bool isShown(const QUuid &dialogId) const;

    void setAlertPresenter(AlertPresenter presenter, AlertCloser closer = {});
    // The view layer reports that the alert of `dialogId` it showed has closed (answered, replaced, or gone with
    // its window).
    void alertClosed(const QUuid &dialogId);
    // Records that `window` holds a dialog host. Windows that have gone away drop out here.
    void registerHostWindow(QObject *window);
    bool isHostWindow(const QObject *window) const;

    // The buttons of a system alert, in order: every action that is not `cancel` as listed, then the cancel ones.
    // The first is the default button (Return); cancel buttons answer Escape.
    static QList<DialogAction> alertOrder(const QList<DialogAction> &actions);
    // A destructive action makes the alert a warning.
    static bool alertIsWarning(const QList<DialogAction> &actions);

Q_SIGNALS:
    void currentDialogChanged();

private:
    std::optional<DialogModel> m_current;
    QHash<const QObject *, QPointer<QObject>> m_hostWindows;
    AlertPresenter m_alertPresenter;
    AlertCloser m_alertCloser;
    QList<QUuid> m_alerts; // shown as alerts and not yet reported closed, oldest first
};

} // namespace pelko
