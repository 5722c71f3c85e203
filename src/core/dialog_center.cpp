/*
 * Routes each dialog either to the installed alert presenter, tracked by id in m_alerts, or to the
 * single overlay slot m_current. Changes to the slot are announced with currentDialogChanged;
 * alerts coming and going emit nothing.
 */
#include "core/dialog_center.h"

#include <algorithm>
#include <utility>

namespace pelko {

DialogCenter &DialogCenter::shared()
{
    static DialogCenter *center = new DialogCenter; // lives as long as the process
    return *center;
}

DialogCenter::DialogCenter(QObject *parent)
    : QObject(parent)
{
}

void DialogCenter::present(DialogModel model)
{
    // When the presenter accepts, the overlay's dialog stays as it was; without a presenter,
    // everything goes to the overlay.
    if (m_alertPresenter && m_alertPresenter(model)) {
        // A dialog presented again under its id stays one entry.
        m_alerts.removeAll(model.id);
        m_alerts.append(model.id);
        return;
    }
    m_current = std::move(model);
    Q_EMIT currentDialogChanged();
}

void DialogCenter::choose(const QUuid &dialogId, const QUuid &actionId)
{
    if (!m_current || m_current->id != dialogId)
        return;
    // Copied out because dismiss() destroys the model that owns it. Running it last lets the
    // action present a new dialog without that being dismissed too. An unknown action id yields an
    // empty function, and the dialog still closes.
    const std::function<void()> action = m_current->actionFor(actionId);
    dismiss();
    if (action)
        action();
}

void DialogCenter::dismiss()
{
    // Taken first: closing an alert reports it closed, which edits the list.
    const QList<QUuid> alerts = std::exchange(m_alerts, {});
    for (const QUuid &id : alerts) {
        if (m_alertCloser)
            m_alertCloser(id);
    }
    if (!m_current)
        return;
    m_current.reset();
    Q_EMIT currentDialogChanged();
}

void DialogCenter::dismiss(const QUuid &dialogId)
{
    // The id leaves the list before the closer runs, so an alertClosed() call from inside it finds
    // nothing to remove.
    if (m_alerts.removeAll(dialogId) > 0 && m_alertCloser)
        m_alertCloser(dialogId);
    if (!m_current || m_current->id != dialogId)
        return;
    m_current.reset();
    Q_EMIT currentDialogChanged();
}

bool DialogCenter::isShown(const QUuid &dialogId) const
{
    return (m_current && m_current->id == dialogId) || m_alerts.contains(dialogId);
}

void DialogCenter::setAlertPresenter(AlertPresenter presenter, AlertCloser closer)
{
    m_alertPresenter = std::move(presenter);
    m_alertCloser = std::move(closer);
}

void DialogCenter::alertClosed(const QUuid &dialogId)
{
    m_alerts.removeAll(dialogId);
}

void DialogCenter::registerHostWindow(QObject *window)
{
    // Entries whose QPointer went null belong to destroyed windows. Passing null as the window
    // only does this pruning.
    m_hostWindows.removeIf([](const auto &entry) { return entry.value().isNull(); });
    if (window)
        m_hostWindows.insert(window, window);
}

bool DialogCenter::isHostWindow(const QObject *window) const
{
    // By identity alone: a window is a host as long as it was registered, as the registry is pruned lazily.
    return window && m_hostWindows.contains(window);
}

QList<DialogAction> DialogCenter::alertOrder(const QList<DialogAction> &actions)
{
    QList<DialogAction> ordered = actions;
    // Stable, so each group keeps its listed order: cancel, delete, save becomes delete, save,
    // cancel.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const DialogAction &a) { return a.kind != DialogAction::Kind::cancel; });
    return ordered;
}

bool DialogCenter::alertIsWarning(const QList<DialogAction> &actions)
{
    return std::ranges::any_of(actions, [](const DialogAction &a) { return a.kind == DialogAction::Kind::destructive; });
}

} // namespace pelko
