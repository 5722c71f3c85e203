/*
 * Finds misspelled words with the dictionaries opened in the constructor. check() cuts the text at
 * word boundaries and asks one primary dictionary; misspellings() takes those flags and drops the
 * ones isCorrectInAnotherVariant() clears. The dictionaries are kept in candidate order, and
 * without one the checks flag nothing and suggestions() is empty.
 */
#include "ui/editor/spell_checker.h"

#include "core/module_loader.h"
#include "ui/editor/spelling_module.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace pelko {

namespace spell_checker_detail {

bool hasLetter(QStringView word)
{
    for (QChar c : word)
        if (c.isLetter())
            return true;
    return false;
}

// Chinese and other scripts are not English: the checker leaves them alone.
bool isLatinWord(QStringView word)
{
    // Digits and marks are passed over, and one letter of another script decides against the word:
    // "mp3" is Latin, "123" is not, nor is a mix of Latin and Cyrillic letters.
    bool latin = false;
    for (QChar c : word) {
        if (!c.isLetter())
            continue;
        if (c.script() != QChar::Script_Latin)
            return false;
        latin = true;
    }
    return latin;
}

} // namespace spell_checker_detail

struct SpellChecker::Dictionary {
    QString language;
    std::unique_ptr<SpellingDictionary> words;
};

SpellChecker &SpellChecker::shared()
{
    // Built on the first call and kept, so a dictionary installed later is not seen by this
    // instance.
    static SpellChecker checker(QStringList{u"/usr/share/hunspell"_s, u"/usr/share/myspell"_s,
                                            u"/usr/share/myspell/dicts"_s});
    return checker;
}

SpellChecker::SpellChecker(const QStringList &folders)
{
    SpellingModule *spelling = nullptr;
    for (const char *candidate : kCandidates) {
        const QString language = QString::fromLatin1(candidate);
        for (const QString &folder : folders) {
            const QString aff = folder + u'/' + language + u".aff"_s;
            const QString dic = folder + u'/' + language + u".dic"_s;
            // Both files are needed. The first folder that has the pair wins, and the break below
            // moves on to the next variant.
            if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
                continue;
            // Loaded only once a dictionary is there to open; without the module spelling is off.
            if (!spelling)
                spelling = loadModule<SpellingModule>();
            if (!spelling)
                return;
            m_dictionaries.push_back(std::make_unique<Dictionary>(language, spelling->open(aff, dic)));
            m_languages.append(language);
            break;
        }
    }
}

// Defined here because destroying the vector's unique_ptrs needs the complete Dictionary, which
// the header just declares.
SpellChecker::~SpellChecker() = default;

const SpellChecker::Dictionary *SpellChecker::dictionary(const QString &language) const
{
    for (const auto &dictionary : m_dictionaries)
        if (dictionary->language == language)
            return dictionary.get();
    return nullptr;
}

bool SpellChecker::isCorrect(const QString &word, const QString &language) const
{
    // A language that is not installed gives false, just as an unknown word does.
    const Dictionary *found = dictionary(language);
    return found && found->words->spell(word);
}

QList<SpellChecker::Misspelling> SpellChecker::check(const QString &text) const
{
    QList<Misspelling> result;
    if (m_dictionaries.empty())
        return result;
    // The text view's own check speaks American English when it can.
    const Dictionary *primary = dictionary(u"en_US"_s);
    if (!primary)
        primary = m_dictionaries.front().get();
    // Spaces and punctuation come as segments too and fail hasLetter(). "Helo, you" gives "Helo",
    // the comma, the space and "you"; with just "Helo" unknown the result is {0, 4}.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView word = QStringView(text).mid(start, end - start);
        if (spell_checker_detail::hasLetter(word) && spell_checker_detail::isLatinWord(word)
            && !primary->words->spell(word.toString()))
            result.append({start, end - start});
        start = end;
    }
    return result;
}

bool SpellChecker::isCorrectInAnotherVariant(const QString &word) const
{
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        // 0x2019 is the typographic apostrophe.
        if (!c.isLetter() && c != u'\'' && c != u'-' && c != QChar(0x2019))
            return false;
    }
    static const QRegularExpression latin(u"\\p{Latin}"_s);
    if (!latin.match(word).hasMatch())
        return false;
    // The primary is asked again too, which changes nothing for a flag from check(), where it has
    // already refused the word.
    for (const auto &dictionary : m_dictionaries)
        if (dictionary->words->spell(word))
            return true;
    return false;
}

QList<SpellChecker::Misspelling> SpellChecker::misspellings(const QString &text) const
{
    QList<Misspelling> result;
    for (const Misspelling &flag : check(text)) {
        if (flag.location + flag.length <= text.size()
            && isCorrectInAnotherVariant(text.mid(flag.location, flag.length)))
            continue;
        result.append(flag);
    }
    return result;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    const Dictionary *primary = dictionary(u"en_US"_s);
    // Same choice as in check(), so the replacements come from the dictionary that flagged the
    // word.
    if (!primary && !m_dictionaries.empty())
        primary = m_dictionaries.front().get();
    if (!primary)
        return {};
    return primary->words->suggest(word);
}

} // namespace pelko
