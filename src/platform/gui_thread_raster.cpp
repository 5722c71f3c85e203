/*
 * Says that the GUI thread belongs to any pool when that thread asks about itself, and passes
 * other questions on to Qt's definition.
 */
#include "platform/gui_thread_raster.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <dlfcn.h>

namespace {

using Contains = bool (*)(const QThreadPool *, const QThread *);

bool isGuiThreadAskingForItself(const QThread *thread)
{
    const QCoreApplication *application = QCoreApplication::instance();
    // False while no application object exists, so Qt's answer counts then.
    return application && thread == QThread::currentThread() && thread == application->thread();
}

Contains qtContains()
{
    // The next definition after the program's own: Qt Core's.
    static const auto function = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    return function;
}

} // namespace

bool QThreadPool::contains(const QThread *thread) const
{
    if (isGuiThreadAskingForItself(thread))
        return true;
    const Contains qt = qtContains();
    // If the lookup found no definition, the thread counts as outside the pool.
    return qt && qt(this, thread);
}

namespace pelko::gui_thread_raster {

void keepRasterWorkOnGuiThread() {}

} // namespace pelko::gui_thread_raster
