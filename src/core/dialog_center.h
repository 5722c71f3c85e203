#pragma once
#include "core/dialog_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelko {

// The application-wide dialog presenter (main thread). A dialog shows either as the card of the dialog host over
// the main window (current) or, when the user is looking at another window or at a sheet, as a window-modal
// system alert on it. Which of the two is the view layer's call: it installs an alert presenter that shows the
// alert and says so, or declines and leaves the dialog to the overlay.
class DialogCenter : public QObject
{
    Q_OBJECT
public:
    // Shows `model` as a system alert and returns true, or returns false to leave it to the overlay.
    using AlertPresenter = std::function<bool(const DialogModel &)>;

    static DialogCenter &shared();
    explicit DialogCenter(QObject *parent = nullptr);

    // Shows a dialog; the caller learns the user's choice only through the chosen action. A dialog already in the
    // overlay is replaced, and its actions never run.
    void present(DialogModel model);
    const std::optional<DialogModel> &current() const { return m_current; }
    // The user picked the action `actionId` of the overlay's dialog: the dialog closes, then the action runs.
    // A pick for a dialog that is no longer current does nothing.
    void choose(const QUuid &dialogId, const QUuid &actionId);
    void dismiss();

    void setAlertPresenter(AlertPresenter presenter) { m_alertPresenter = std::move(presenter); }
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
};

} // namespace pelko
