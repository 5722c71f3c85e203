#include "core/snackbar_center.h"

#include "core/clock.h"

#include <cmath>

namespace pelko {

SnackbarCenter &SnackbarCenter::shared()
{
    static SnackbarCenter *center = new SnackbarCenter; // lives as long as the process
    return *center;
}

SnackbarCenter::SnackbarCenter(QObject *parent)
    : QObject(parent)
{
}

SnackbarCenter::~SnackbarCenter() = default;

void SnackbarCenter::setInboxPresented(bool presented)
{
    if (m_inboxPresented == presented)
        return;
    m_inboxPresented = presented;
    Q_EMIT inboxPresentedChanged(presented);
}

void SnackbarCenter::show(const QString &message, std::function<void()> undo, double seconds, Kind kind)
{
    m_dismissTask.reset();
    m_current = Item{QUuid::createUuid(), message, std::move(undo), kind};
    Q_EMIT currentChanged();
    const auto delay = Milliseconds(std::llround(std::max(seconds, 0.0) * 1000.0));
    // The call is bound to this center: if it were ever destroyed, a pending dismissal would simply not run.
    m_dismissTask = Clock::shared().callAfter(delay, this, [this] { autoDismiss(); });
}

void SnackbarCenter::autoDismiss()
{
    // Whatever is shown goes: a newer toast always comes with a newer call, since show() cancels the old one.
    clear();
}

void SnackbarCenter::dismiss(const std::optional<QUuid> &id)
{
    if (!id || !m_current || m_current->id != *id)
        return;
    clear();
}

void SnackbarCenter::undo()
{
    std::function<void()> action = m_current ? m_current->undo : std::function<void()>();
    clear();
    if (action)
        action();
}

void SnackbarCenter::clear()
{
    m_dismissTask.reset();
    if (!m_current)
        return;
    m_current.reset();
    Q_EMIT currentChanged();
}

} // namespace pelko
