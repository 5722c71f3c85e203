#pragma once
// Spelling of English text with Hunspell (the spelling module, loaded when a dictionary is found) and the
// dictionaries installed on the system; without the module spelling is off. The editor's check flags
// a word its primary variant does not know; a flagged word that is correct in another installed English variant
// (British "colour" beside American "color") is let through, unless it holds digits, symbols or no Latin letter.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace pelko {

class SpellChecker
{
public:
    struct Misspelling {
        qsizetype location;
        qsizetype length;
        bool operator==(const Misspelling &) const = default;
    };

    // The variants offered, in this order, when their dictionaries are installed.
    static constexpr std::array<const char *, 5> kCandidates{"en", "en_US", "en_CA", "en_GB", "en_AU"};

    // The process's checker over the system's dictionary folders; its variants are looked up once.
    static SpellChecker &shared();
    // A checker over the dictionaries in `folders` (tests point it at a folder of their own).
    explicit SpellChecker(const QStringList &folders);
    ~SpellChecker();

    // The available variants, in candidate order.
    QStringList languages() const { return m_languages; }
    bool isAvailable() const { return !m_languages.isEmpty(); }

    // Whether `language` knows the word.
    bool isCorrect(const QString &word, const QString &language) const;
    // The words of `text` that the primary variant does not know (before the filter).
    QList<Misspelling> check(const QString &text) const;
    // check() without the flags of words correct in another English variant.
    QList<Misspelling> misspellings(const QString &text) const;
    // Whether a flag on `word` is dropped: only letters, apostrophes and hyphens, a Latin letter, and correct in
    // one of the variants.
    bool isCorrectInAnotherVariant(const QString &word) const;
    // Replacements for a misspelled word from the primary variant.
    QStringList suggestions(const QString &word) const;

private:
    struct Dictionary;
    const Dictionary *dictionary(const QString &language) const;

    QStringList m_languages;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
};

} // namespace pelko
