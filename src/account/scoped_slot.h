#pragma once
// A process-wide slot that holds the object of the attempt in progress for as long as the attempt runs: set when
// the attempt starts, cleared when it ends unless a later attempt took the slot meanwhile.
#include <QPointer>

namespace pelko {

template<typename T>
class ScopedSlot
{
public:
    ScopedSlot(QPointer<T> &slot, T *holder)
        : m_slot(slot)
        , m_holder(holder)
    {
        m_slot = holder;
    }
    ~ScopedSlot()
    {
        if (m_slot == m_holder)
            m_slot = nullptr;
    }
    ScopedSlot(const ScopedSlot &) = delete;
    ScopedSlot &operator=(const ScopedSlot &) = delete;

private:
    QPointer<T> &m_slot;
    T *m_holder;
};

} // namespace pelko
