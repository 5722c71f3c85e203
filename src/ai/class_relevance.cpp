// Which classes of the chosen course folders go to the model in full: a purely textual, local ranking of the
// question's tokens against each class's search text. Whole words for Latin-script text, overlapping pairs for
// Chinese, kana and Hangul, which have no spaces between words.
#include "ai/chat_service.h"

#include "core/grapheme_text.h"
#include "model/meeting_project.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace class_relevance_detail {

// relevantClasses() uses this limit once a token has matched, and kFallbackClasses when nothing
// did. A class with a score of zero never fills a free place, so a ranked result can hold fewer
// than three.
constexpr qsizetype kRankedClasses = 3;
constexpr qsizetype kFallbackClasses = 2;
// Repeats of a token beyond this say little more about the class.
constexpr qsizetype kOccurrenceCap = 5;
// Added once per token found in the title, outside the occurrence cap. It weighs as much as four
// occurrences of a short token or two of a long one.
constexpr int kTitleBonus = 4;

bool isCJKScalar(char32_t c)
{
    // The kana range takes in the long-vowel mark U+30FC, so ラーメン stays one run instead of
    // breaking after its first character.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3040 && c <= 0x30FF)
        || (c >= 0xAC00 && c <= 0xD7AF);
}

char32_t firstScalar(QStringView character)
{
    // A character made of a base letter and combining marks is classed by its base. An empty view
    // gives 0, which is neither CJK nor a letter or number.
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

// Collects the tokens of one text as its characters are walked.
class Tokenizer
{
public:
    void addCJK(QStringView character)
    {
        // Closing the word first keeps the tokens in text order and splits mixed scripts without a
        // space: "gpt模型" gives "gpt" and then "模型".
        closeWord();
        m_run.append(character.toString());
    }
    void addWordCharacter(QStringView character)
    {
        closeRun();
        m_word += character;
        // One non-numeric character clears the flag for the rest of the word, so "u2" does not
        // count as a two-digit number.
        m_wordNumeric = m_wordNumeric && QChar::isNumber(firstScalar(character));
        // Counted per user-perceived character and not from m_word.size(), since a letter with
        // combining marks can take several UTF-16 units.
        ++m_wordLength;
    }
    void separate()
    {
        closeWord();
        closeRun();
    }
    QStringList take()
    {
        // The text may end inside a word or run, which is still pending here and would be lost
        // without this flush. The tokens are then moved out, so the tokenizer is finished after
        // this call.
        separate();
        return std::move(m_tokens);
    }

private:
    void add(const QString &token)
    {
        // A word repeated in the question must not be scored twice. The list is searched instead
        // of using a set because the order of appearance is kept.
        if (!m_tokens.contains(token))
            m_tokens.append(token);
    }
    void closeWord()
    {
        // Three or more characters pass unless they are a stop word; exactly two pass only when
        // both are numeric. So "pca" and "12" are kept, while "ai", "7" and "the" are dropped. An
        // empty word has length 0 and adds nothing, which lets separate() be called repeatedly.
        if (m_wordLength >= 3 ? !ChatService::relevanceStopWords().contains(m_word)
                              : m_wordLength == 2 && m_wordNumeric)
            add(m_word);
        m_word.clear();
        m_wordLength = 0;
        // Back to true because addWordCharacter() can only clear it; a leftover false would drop
        // the next two-digit number.
        m_wordNumeric = true;
    }
    void closeRun()
    {
        const QSet<QString> &stopCharacters = ChatService::relevanceStopCharacters();
        // "熵增定律" gives 熵增, 增定 and 定律. A run of one character has no pair and leaves no token.
        for (qsizetype i = 0; i + 1 < m_run.size(); ++i) {
            const QString &first = m_run.at(i);
            const QString &second = m_run.at(i + 1);
            // The stop character stays in the run, so its neighbours are not joined across it:
            // "熵的定义" gives just 定义, never 熵定.
            if (stopCharacters.contains(first) || stopCharacters.contains(second))
                continue;
            if (const QString pair = first + second; !ChatService::relevanceStopBigrams().contains(pair))
                add(pair);
        }
        m_run.clear();
    }

    QStringList m_tokens;
    QString m_word;
    qsizetype m_wordLength = 0;
    bool m_wordNumeric = true;
    QStringList m_run; // one user-perceived character each
};

// Non-overlapping occurrences, each search starting where the previous match ended.
qsizetype occurrences(const QString &text, const QString &token)
{
    // `token` must not be empty, or the search would never advance. The tokenizer guarantees this,
    // as its tokens have at least two characters. Matches are plain substrings, so "art" is also
    // found inside "party".
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + token.size()))
        ++count;
    return count;
}

// Tokens of four or more characters are specific enough to weigh double.
int tokenWeight(const QString &token)
{
    return graphemeCount(token) >= 4 ? 2 : 1;
}

// Example: "entropy" seven times in the text and also in the title gives 5 × 2 + 4 = 14; "12" once
// in the text alone gives 1.
int score(const MeetingProject &candidate, const QStringList &tokens)
{
    const QString title = candidate.displayTitle().toLower();
    const QString searchText = candidate.searchText();
    // The tokens are lower-cased, so the text must be too. A class without search text is still
    // ranked by its title: one long token found there scores 2 + 4 = 6.
    const QString text = searchText.isEmpty() ? title : searchText.toLower();
    int total = 0;
    for (const QString &token : tokens) {
        const qsizetype count = occurrences(text, token);
        if (count == 0)
            continue;
        total += int(std::min(count, kOccurrenceCap)) * tokenWeight(token);
        if (title.contains(token))
            total += kTitleBonus;
    }
    return total;
}

// Takes the list by value, so sorting leaves the caller's order alone. Classes created at the same
// moment keep their given order.
QList<const MeetingProject *> newest(QList<const MeetingProject *> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const MeetingProject *a, const MeetingProject *b) {
        return a->createdAt() > b->createdAt();
    });
    return candidates.first(std::min(candidates.size(), kFallbackClasses));
}

} // namespace class_relevance_detail

const QSet<QString> &ChatService::relevanceStopWords()
{
    // Compared with lower-cased words, so entries must be lower case. Shorter words such as "of"
    // need no entry because closeWord() drops them by length. Words like "class" and "lecture" are
    // listed because they would hardly tell one class from another.
    static const QSet<QString> words{
        u"the"_s,     u"and"_s,      u"for"_s,     u"are"_s,       u"was"_s,      u"were"_s,    u"what"_s,
        u"which"_s,   u"who"_s,      u"whom"_s,    u"how"_s,       u"why"_s,      u"when"_s,    u"where"_s,
        u"does"_s,    u"did"_s,      u"can"_s,     u"could"_s,     u"should"_s,   u"would"_s,   u"will"_s,
        u"this"_s,    u"that"_s,     u"these"_s,   u"those"_s,     u"with"_s,     u"from"_s,    u"about"_s,
        u"into"_s,    u"than"_s,     u"then"_s,    u"there"_s,     u"their"_s,    u"they"_s,    u"them"_s,
        u"have"_s,    u"has"_s,      u"had"_s,     u"you"_s,       u"your"_s,     u"our"_s,     u"its"_s,
        u"not"_s,     u"but"_s,      u"all"_s,     u"any"_s,       u"some"_s,     u"more"_s,    u"most"_s,
        u"also"_s,    u"just"_s,     u"like"_s,    u"please"_s,    u"tell"_s,     u"explain"_s, u"class"_s,
        u"classes"_s, u"lecture"_s,  u"lectures"_s, u"course"_s,   u"week"_s,     u"today"_s,   u"said"_s,
        u"say"_s,     u"says"_s,     u"teacher"_s, u"professor"_s, u"prof"_s,     u"talk"_s,    u"talked"_s,
        u"mean"_s,    u"means"_s,    u"summary"_s, u"summarize"_s,
    };
    return words;
}

const QSet<QString> &ChatService::relevanceStopBigrams()
{
    // Pairs overlap, so a longer phrase needs an entry for each of its pairs: "这节课" is covered by
    // 这节 and 节课.
    static const QSet<QString> bigrams{
        u"什么"_s, u"怎么"_s, u"为什"_s, u"么样"_s, u"哪些"_s, u"哪个"_s, u"这个"_s, u"那个"_s,
        u"一下"_s, u"老师"_s, u"上课"_s, u"这节"_s, u"节课"_s, u"课上"_s, u"讲了"_s, u"讲的"_s,
        u"说了"_s, u"说的"_s, u"是不"_s, u"不是"_s, u"可以"_s, u"我们"_s, u"你们"_s, u"他们"_s,
        u"一个"_s, u"这门"_s, u"门课"_s, u"课程"_s, u"总结"_s, u"解释"_s, u"请问"_s,
    };
    return bigrams;
}

const QSet<QString> &ChatService::relevanceStopCharacters()
{
    // An entry here removes both pairs the character takes part in, so it cuts far more than a
    // stop bigram does.
    static const QSet<QString> characters{
        u"的"_s, u"了"_s, u"吗"_s, u"呢"_s, u"吧"_s, u"啊"_s, u"是"_s, u"在"_s,
        u"和"_s, u"与"_s, u"及"_s, u"哪"_s, u"么"_s, u"我"_s, u"你"_s,
    };
    return characters;
}

QStringList ChatService::relevanceTokens(const QString &text)
{
    namespace detail = class_relevance_detail;
    const QString lowered = text.toLower();
    detail::Tokenizer tokenizer;
    UErrorCode status = U_ZERO_ERROR;
    // Extended grapheme clusters, so a letter with combining marks stays one character of its word.
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // No tokens is a valid result: relevantClasses() then falls back to the newest classes.
    if (U_FAILURE(status) || lowered.isEmpty())
        return {};
    // Wraps the buffer of `lowered` without copying it, so `lowered` must stay alive and unchanged
    // while the iterator runs. The false says that the text is not declared NUL-terminated; the
    // length is passed instead.
    const icu::UnicodeString icuText(false, reinterpret_cast<const UChar *>(lowered.utf16()), int32_t(lowered.size()));
    characters->setText(icuText);
    int32_t start = characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        // ICU boundaries and QString positions both count UTF-16 units, so they can be used
        // directly as slice offsets.
        const QStringView character = QStringView(lowered).sliced(start, end - start);
        const char32_t scalar = detail::firstScalar(character);
        if (detail::isCJKScalar(scalar))
            tokenizer.addCJK(character);
        else if (QChar::isLetterOrNumber(scalar))
            tokenizer.addWordCharacter(character);
        else
            tokenizer.separate();
    }
    return tokenizer.take();
}

// The returned pointers are the ones from `candidates`; nothing is copied, and the recordings
// still belong to the caller.
QList<const MeetingProject *> ChatService::relevantClasses(const QList<const MeetingProject *> &candidates,
                                                           const QString &question)
{
    namespace detail = class_relevance_detail;
    if (candidates.isEmpty())
        return {};
    const QStringList tokens = relevanceTokens(question);
    if (tokens.isEmpty())
        return detail::newest(candidates);

    QList<std::pair<int, const MeetingProject *>> scored;
    for (const MeetingProject *candidate : candidates) {
        // One weak match is enough to be listed, and it also rules out the fallback to the newest
        // classes.
        if (const int score = detail::score(*candidate, tokens); score >= 1)
            scored.append({score, candidate});
    }
    if (scored.isEmpty())
        return detail::newest(candidates);
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        // With scores 4, 9, 9 and 2, the newer of the two nines comes first, then the other, then
        // the four; the two is cut off.
        if (a.first != b.first)
            return a.first > b.first;
        return a.second->createdAt() > b.second->createdAt();
    });
    QList<const MeetingProject *> ranked;
    for (qsizetype i = 0; i < std::min(scored.size(), detail::kRankedClasses); ++i)
        ranked.append(scored.at(i).second);
    return ranked;
}

} // namespace pelko
