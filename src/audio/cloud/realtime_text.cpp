/*
 * Classifies transcribed text by code point. The filler test lowers the text, splits it into words
 * and looks each one up, whole for Latin script and character by character for Chinese, Japanese
 * and Korean. The spacing removal rests on one shared pattern and leaves text outside its CJK
 * ranges alone. The only shared state is constant tables, built on first use.
 */
#include "audio/cloud/realtime_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace realtime_text_detail {

const QSet<QString> &fillerWords()
{
    static const QSet<QString> words{
        u"uh"_s,  u"uhh"_s, u"uhm"_s,   u"um"_s,     u"umm"_s,   u"hmm"_s,   u"hm"_s,  u"hmmm"_s,
        u"mm"_s,  u"mmm"_s, u"mhm"_s,   u"mm-hmm"_s, u"uh-huh"_s, u"uh-oh"_s, u"ah"_s,  u"ahh"_s,
        u"oh"_s,  u"ohh"_s, u"eh"_s,    u"er"_s,     u"erm"_s,   u"huh"_s,   u"yeah"_s, u"yea"_s,
        u"yah"_s, u"ya"_s,  u"yep"_s,   u"yup"_s,    u"nah"_s,   u"euh"_s,   u"heu"_s, u"ehm"_s,
        u"äh"_s,  u"ähm"_s, u"öh"_s,    u"ehh"_s,    u"ay"_s,    u"aja"_s,
    };
    return words;
}

const QSet<char32_t> &fillerCharacters()
{
    static const QSet<char32_t> characters = [] {
        QSet<char32_t> set;
        for (const char32_t c : QStringView(u"额呃嗯恩啊阿哦噢喔唔哎诶欸唉呀嘛哈哼呵嘿哇えあうんーぁぇアエン음어아으응흠").toUcs4())
            set.insert(c);
        return set;
    }();
    return characters;
}

// Kana (U+3040 to U+30FF) and Hangul syllables lie outside these ranges, so a caller that means
// all three scripts has to ask isKanaOrHangul as well.
bool isCJK(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xFF00 && c <= 0xFFEF);
}

bool isKanaOrHangul(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

template<typename Test>
bool containsScalar(const QString &text, Test test)
{
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [&](uint c) { return test(char32_t(c)); });
}

// The hyphen stays inside words because the filler list holds entries such as "uh-huh", which
// would otherwise fall apart into pieces.
bool splitsWords(char32_t c)
{
    if (c == U'-')
        return false;
    return QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c);
}

QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString current;
    const auto finish = [&] {
        // Hyphens at the edges go, so "um-" is looked up as "um" and a lone dash yields no word at
        // all.
        const QString word = trimmingCharacters(current, u"-");
        if (!word.isEmpty())
            words << word;
        current.clear();
    };
    for (const uint c : text.toLower().toUcs4()) {
        if (splitsWords(char32_t(c)))
            finish();
        else
            current += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    // The last word has no separator after it to close it.
    finish();
    return words;
}

bool isFillerWord(const QString &word)
{
    // These scripts often run without spaces, so a whole phrase can arrive as one word. "嗯啊" is
    // filler because both characters are in the set; "嗯好" is not, because of "好". Latin letters
    // mixed in also make it fail.
    if (containsCJKText(word) || containsKanaOrHangul(word)) {
        const QList<uint> scalars = word.toUcs4();
        return std::all_of(scalars.begin(), scalars.end(),
                           [](uint c) { return fillerCharacters().contains(char32_t(c)); });
    }
    return fillerWords().contains(word);
}

} // namespace realtime_text_detail

bool isFillerOnly(const QString &text)
{
    namespace detail = realtime_text_detail;
    const QStringList words = detail::wordsOf(text);
    // all_of is true for an empty list, so punctuation alone would count as filler without the
    // first test.
    return !words.isEmpty() && std::all_of(words.begin(), words.end(), detail::isFillerWord);
}

bool containsCJKText(const QString &text)
{
    return realtime_text_detail::containsScalar(text, realtime_text_detail::isCJK);
}

bool containsKanaOrHangul(const QString &text)
{
    return realtime_text_detail::containsScalar(text, realtime_text_detail::isKanaOrHangul);
}

const QRegularExpression &cjkSpacingPattern()
{
    // The characters on both sides are only looked at, not consumed, so one character can border
    // two gaps: "你 好 吗" becomes "你好吗" in a single pass. A space next to a Latin letter stays, as
    // in "用 Qt".
    static const QRegularExpression pattern(
        u"(?<=[\\p{Han}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}])\\s+(?=[\\p{Han}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}])"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isCJKCharacter(char32_t c)
{
    return realtime_text_detail::isCJK(c);
}

QString removingCJKSpacing(const QString &text)
{
    if (!containsCJKText(text) || !cjkSpacingPattern().isValid())
        return text;
    QString out = text;
    out.replace(cjkSpacingPattern(), QString());
    return out;
}

} // namespace pelko
