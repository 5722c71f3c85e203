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

Q_LOGGING_CATEGORY(lcModules, "pelko.modules")

namespace pelko {

namespace module_loader_detail {

// What became of one module. Its own lock is held while it loads, so one module loading (FFmpeg takes tens of
// milliseconds) never holds up a thread that asks for another.
struct Answer {
    QMutex lock;
    bool asked = false;
    void *interface = nullptr;
    QString error;
};

struct State {
    QMutex lock; // guards the fields below
    QString folderOverride;
    QHash<QString, std::shared_ptr<Answer>> answers;
    // Never unloaded: objects made by a module may live until the process ends.
    std::vector<std::unique_ptr<QLibrary>> libraries;
};

State &state()
{
    static State instance;
    return instance;
}

// lib/pelko beside the program's own folder, read from the kernel: a benchmark or tool without a
// QCoreApplication finds it too.
const QString &usualFolder()
{
    static const QString folder = QDir::cleanPath(
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath()
        + QStringLiteral("/../" PELKO_MODULE_FOLDER));
    return folder;
}

void load(Answer &answer, const QString &name)
{
    auto library = std::make_unique<QLibrary>(ModuleLoader::modulePath(name));
    using Entry = void *(*)();
    const auto entry = library->load() ? reinterpret_cast<Entry>(library->resolve("pelko_module")) : nullptr;
    answer.interface = entry ? entry() : nullptr;
    if (!answer.interface) {
        answer.error = entry ? QStringLiteral("the module %1 gave no interface").arg(library->fileName())
                             : library->errorString();
        qCWarning(lcModules) << "module" << name << "unavailable:" << answer.error;
        return;
    }
    const QMutexLocker locker(&state().lock);
    state().libraries.push_back(std::move(library));
}

} // namespace module_loader_detail

QString ModuleLoader::folder()
{
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    return state.folderOverride.isEmpty() ? module_loader_detail::usualFolder() : state.folderOverride;
}

QString ModuleLoader::modulePath(const QString &name)
{
    return folder() + QStringLiteral("/pelko_") + name + QStringLiteral(".so");
}

QString ModuleLoader::programPath(const QString &name)
{
    return folder() + QStringLiteral("/pelko-") + name;
}

void *ModuleLoader::interface(const QString &name)
{
    auto &state = module_loader_detail::state();
    std::shared_ptr<module_loader_detail::Answer> answer;
    {
        const QMutexLocker locker(&state.lock);
        std::shared_ptr<module_loader_detail::Answer> &slot = state.answers[name];
        if (!slot)
            slot = std::make_shared<module_loader_detail::Answer>();
        answer = slot;
    }
    const QMutexLocker locker(&answer->lock);
    if (!answer->asked) {
        answer->asked = true;
        module_loader_detail::load(*answer, name);
    }
    return answer->interface;
}

QString ModuleLoader::errorString(const QString &name)
{
    std::shared_ptr<module_loader_detail::Answer> answer;
    {
        auto &state = module_loader_detail::state();
        const QMutexLocker locker(&state.lock);
        answer = state.answers.value(name);
    }
    if (!answer)
        return {};
    const QMutexLocker locker(&answer->lock);
    return answer->error;
}

void ModuleLoader::setFolderForTesting(const QString &folder)
{
    auto &state = module_loader_detail::state();
    const QMutexLocker locker(&state.lock);
    state.folderOverride = folder;
    state.answers.clear();
}

} // namespace pelko
