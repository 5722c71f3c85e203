#pragma once
// A value shared with the capture thread or an engine's threads, read and written under its own lock. Two are in
// use: the controller's level gate, a FlagBox telling the capture thread whether level updates are wanted, and
// each live engine's OffsetBox, the recording second at which that engine's audio begins (its callbacks add it
// to the engine's own times).
#include <QMutex>
#include <QMutexLocker>

namespace pelko {

template<typename T>
class LockedBox
{
public:
    explicit LockedBox(T value = T()) : m_value(value) {}

    T value() const
    {
        const QMutexLocker locker(&m_lock);
        return m_value;
    }
    void setValue(T value)
    {
        const QMutexLocker locker(&m_lock);
        m_value = value;
    }

private:
    mutable QMutex m_lock;
    T m_value;
};

using FlagBox = LockedBox<bool>;
using OffsetBox = LockedBox<double>;

} // namespace pelko
