#include "core/dialog_center.h"

#include <algorithm>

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
    if (m_alertPresenter && m_alertPresenter(model))
        return;
    m_current = std::move(model);
    Q_EMIT currentDialogChanged();
}

void DialogCenter::choose(const QUuid &dialogId, const QUuid &actionId)
{
    if (!m_current || m_current->id != dialogId)
        return;
    const std::function<void()> action = m_current->actionFor(actionId);
    dismiss();
    if (action)
        action();
}

void DialogCenter::dismiss()
{
    if (!m_current)
        return;
    m_current.reset();
    Q_EMIT currentDialogChanged();
}

void DialogCenter::registerHostWindow(QObject *window)
{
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
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const DialogAction &a) { return a.kind != DialogAction::Kind::cancel; });
    return ordered;
}

bool DialogCenter::alertIsWarning(const QList<DialogAction> &actions)
{
    return std::ranges::any_of(actions, [](const DialogAction &a) { return a.kind == DialogAction::Kind::destructive; });
}

} // namespace pelko
