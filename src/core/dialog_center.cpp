#include "core/dialog_center.h"

namespace pelko {

DialogCenter &DialogCenter::shared()
{
    static DialogCenter *center = new DialogCenter; // lives as long as the process
    return *center;
}

void DialogCenter::present(DialogModel model)
{
    m_current = std::move(model);
    Q_EMIT currentDialogChanged();
}

void DialogCenter::choose(const QUuid &dialogId, const QUuid &actionId)
{
    if (!m_current || m_current->id != dialogId)
        return;
    std::function<void()> action;
    for (const DialogAction &candidate : m_current->actions) {
        if (candidate.id == actionId)
            action = candidate.action;
    }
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

} // namespace pelko
