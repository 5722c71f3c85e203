#pragma once
// Decides which of several racing tasks acts: each calls take(), and only the first one gets true.
#include <QMutex>
#include <QMutexLocker>

namespace pelko {

class OnceFlag
{
public:
    bool take()
    {
        const QMutexLocker locker(&m_lock);
        if (m_taken)
            return false;
        m_taken = true;
        return true;
    }
    bool isTaken() const
    {
        const QMutexLocker locker(&m_lock);
        return m_taken;
    }

private:
    mutable QMutex m_lock;
    bool m_taken = false;
};

} // namespace pelko
