#pragma once
// The interface of the spelling module (Hunspell), which the spell checker loads when it first looks for
// dictionaries (core/module_loader.h); the module is built from ui/editor/spelling_module/.
#include <QString>
#include <QStringList>
#include <memory>

namespace pelko {

// One installed dictionary. Words go in and come out as text; the dictionary's own encoding stays inside.
class SpellingDictionary
{
public:
    virtual ~SpellingDictionary() = default;
    virtual bool spell(const QString &word) = 0;
    virtual QStringList suggest(const QString &word) = 0;
};

class SpellingModule
{
public:
    static constexpr const char *kModuleName = "spelling";

    virtual ~SpellingModule() = default;
    virtual std::unique_ptr<SpellingDictionary> open(const QString &affixFile, const QString &dictionaryFile) = 0;
};

} // namespace pelko
