#pragma once
// The heavy libraries (media decoding and encoding, sound files, the speech recogniser and detector, the spectrum's
// FFT, spelling, the audio devices) live in modules that are loaded the first time they are used, so that starting the program does not
// map them and the hundred-odd libraries they bring along. A module is a shared object named pelko_<name>.so in the
// module folder, lib/pelko beside the folder of the running program (build/bin/pelko and build/tests/tst_core both
// find build/lib/pelko; an installed bin/pelko finds lib/pelko). It exports one C function, `pelko_module`, that
// returns its interface; once loaded it stays for the rest of the process.
//
// A module that cannot be loaded gives no interface: every caller treats that as the failure it already knows (media
// that cannot be read, no recogniser, spelling off, no audio input).
#include <QString>

namespace pelko {

class ModuleLoader
{
public:
    // The folder the modules are looked for in.
    static QString folder();
    // The file of the module `name` in that folder, there or not.
    static QString modulePath(const QString &name);
    // A helper program of the modules, `pelko-<name>` in that folder, for work that must run in a process the caller
    // can end.
    static QString programPath(const QString &name);
    // The interface of the module `name`, loaded on the first call from any thread; nullptr when it cannot be
    // loaded (the reason is logged once and kept in errorString()).
    static void *interface(const QString &name);
    // Why the module could not be loaded; empty when it was, or was not asked for yet.
    static QString errorString(const QString &name);

    // Tests: look in `folder` from now on (an empty text: the usual folder again) and forget every answer given so
    // far, so that a module can be made missing. Modules already loaded stay in memory.
    static void setFolderForTesting(const QString &folder);

private:
    ModuleLoader() = delete;
};

// The interface of the module that implements `Interface` (which names it in kModuleName).
template<class Interface>
Interface *loadModule()
{
    return static_cast<Interface *>(ModuleLoader::interface(QString::fromLatin1(Interface::kModuleName)));
}

// Why that module could not be loaded.
template<class Interface>
QString moduleError()
{
    return ModuleLoader::errorString(QString::fromLatin1(Interface::kModuleName));
}

} // namespace pelko
