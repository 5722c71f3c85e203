#include "core/module_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcModules, "dud.aved.Izava.modules")

namespace pelko {

namespace module_loader_detail {

struct Loaded {
    void *interface = nullptr;
    QString error;
};

struct State {
    QMutex lock;
    QString folderOverride;
    QHash<QString, Loaded> answers;
    // Never unloaded: objects made by a module may live until the process ends.
    std::vector<std::unique_ptr<QLibrary>> libraries;
};

State &state()
{
    static State instance;
    return instance;
}

// The program's own folder, read from the kernel: a benchmark or tool without a QCoreApplication finds it too.
QString programFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString usualFolder()
{
    return QDir::cleanPath(programFolder() + QStringLiteral("/../" PELKO_MODULE_FOLDER));
}

Loaded load(const QString &folder, const QString &name)
{
    auto library = std::make_unique<QLibrary>(folder + QStringLiteral("/pelko_") + name + QStringLiteral(".so"));
    if (!library->load())
        return {nullptr, library->errorString()};
    using Entry = void *(*)();
    const auto entry = reinterpret_cast<Entry>(library->resolve("pelko_module"));
    if (!entry)
        return {nullptr, library->errorString()};
    void *interface = entry();
    if (!interface)
        return {nullptr, QStringLiteral("the module %1 gave no interface").arg(library->fileName())};
    state().libraries.push_back(std::move(library));
    return {interface, {}};
}

} // namespace module_loader_detail

QString ModuleLoader::folder()
{
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    return state.folderOverride.isEmpty() ? module_loader_detail::usualFolder() : state.folderOverride;
}

void *ModuleLoader::interface(const QString &name)
{
    const QString where = folder();
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    if (const auto known = state.answers.constFind(name); known != state.answers.cend())
        return known->interface;
    const module_loader_detail::Loaded loaded = module_loader_detail::load(where, name);
    if (!loaded.interface)
        qCWarning(lcModules) << "module" << name << "unavailable:" << loaded.error;
    state.answers.insert(name, loaded);
    return loaded.interface;
}

QString ModuleLoader::errorString(const QString &name)
{
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    return state.answers.value(name).error;
}

void ModuleLoader::setFolderForTesting(const QString &folder)
{
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    state.folderOverride = folder;
    state.answers.clear();
}

} // namespace pelko
