// The spelling module: everything that calls Hunspell, built as a module of its own (see core/module_loader.h).
#include "ui/editor/spelling_module.h"

#include <QFile>
#include <hunspell/hunspell.hxx>

namespace pelko::spelling_module_detail {

// Wraps one Hunspell object. Hunspell takes and returns bytes in the dictionary's encoding, so
// words are encoded on the way in and suggestions decoded on the way out, both by m_utf8.
class Dictionary final : public SpellingDictionary
{
public:
    Dictionary(const QString &affixFile, const QString &dictionaryFile)
        : m_hunspell(QFile::encodeName(affixFile).constData(), QFile::encodeName(dictionaryFile).constData())
    {
        const QString encoding = QString::fromStdString(m_hunspell.get_dict_encoding()).toUpper();
        // A dictionary that names no encoding is treated as UTF-8; the upper case above makes
        // "utf-8" match too.
        m_utf8 = encoding.isEmpty() || encoding == QStringLiteral("UTF-8");
    }

    bool spell(const QString &word) override { return m_hunspell.spell(encode(word)); }

    QStringList suggest(const QString &word) override
    {
        QStringList result;
        for (const std::string &suggestion : m_hunspell.suggest(encode(word)))
            result.append(decode(suggestion));
        return result;
    }

private:
    std::string encode(const QString &word) const
    {
        const QByteArray bytes = m_utf8 ? word.toUtf8() : word.toLatin1();
        return bytes.toStdString();
    }
    QString decode(const std::string &word) const
    {
        return m_utf8 ? QString::fromStdString(word) : QString::fromLatin1(word.data(), qsizetype(word.size()));
    }

    Hunspell m_hunspell;
    bool m_utf8 = true;
};

class Module final : public SpellingModule
{
public:
    std::unique_ptr<SpellingDictionary> open(const QString &affixFile, const QString &dictionaryFile) override
    {
        return std::make_unique<Dictionary>(affixFile, dictionaryFile);
    }
};

} // namespace pelko::spelling_module_detail

// C linkage keeps the exported name unmangled, so it can be looked up as plain text.
extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::spelling_module_detail::Module module;
    // A void pointer must be cast back to the type it was made from, so the conversion to the
    // interface comes first. The object is static and not the caller's to delete.
    return static_cast<pelko::SpellingModule *>(&module);
}
