#pragma once
// A value each thread makes once and keeps until it ends, like a thread_local with a destructor, without that
// destructor's registration: the first use of such a thread_local in a thread registers it under the dynamic
// loader's lock, so a thread that meets one for the first time waits while any other thread loads a library (the
// key storage's module, an image plug-in: milliseconds at start-up, on the main thread). Qt's per-thread storage
// takes no lock of the loader's.
#include <QThreadStorage>

namespace pelko {

template<typename T>
class ThreadKept
{
public:
    // The calling thread's value, made by `make` on its first call there.
    template<typename Make>
    T &local(Make make)
    {
        if (!m_storage.hasLocalData())
            m_storage.setLocalData(new T(make()));
        return *m_storage.localData();
    }
    T &local()
    {
        return local([] { return T(); });
    }

private:
    // Never destroyed: a thread that ends after the program's statics are gone (a pool's, at exit) still has its
    // value deleted, where a storage destroyed first would leave Qt to warn of it.
    QThreadStorage<T *> &m_storage = *new QThreadStorage<T *>;
};

} // namespace pelko
