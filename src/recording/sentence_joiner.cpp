/*
 * Collects pieces of text into one pending sentence and releases it once an end is recognised.
 * `add` joins the new piece to what is pending, then hands out the whole text when it ends a
 * sentence, or cuts it after the last end found inside and keeps the rest. The free helpers judge
 * sentence ends on a list of characters, while `takeWhole` and `cutAt` shorten the pending text.
 * The position passed from the search to the cut counts entries of that list, not QString units,
 * so a cut does not split an accented letter or an emoji.
 */
#include "recording/sentence_joiner.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace sentence_joiner_detail {

using Characters = QStringList;

// The finder gives -1 after the last boundary, so empty text gives an empty list. Joining the list
// gives the text back, which the cuts rely on.
Characters characters(const QString &text)
{
    Characters list;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype to = finder.position();
        list.append(text.sliced(from, to - from));
        from = to;
    }
    return list;
}

char32_t firstScalar(const QString &character)
{
    return character.isEmpty() ? 0 : QStringView(character).toUcs4().value(0);
}

const QSet<QString> &terminators()
{
    static const QSet<QString> set{u"."_s, u"?"_s, u"!"_s, u"。"_s, u"？"_s, u"！"_s};
    return set;
}

const QSet<QString> &closingMarks()
{
    static const QSet<QString> set{u"\""_s, u"'"_s, u"”"_s, u"’"_s, u")"_s, u"）"_s, u"」"_s, u"』"_s};
    return set;
}

const QSet<QString> &abbreviations()
{
    static const QSet<QString> set{u"mr."_s,  u"mrs."_s, u"ms."_s,  u"dr."_s,     u"prof."_s, u"st."_s,  u"vs."_s,
                                   u"e.g."_s, u"i.e."_s, u"etc."_s, u"approx."_s, u"no."_s,   u"fig."_s};
    return set;
}

bool isWhitespace(const QString &character)
{
    return u_isUWhiteSpace(UChar32(firstScalar(character)));
}

// Goes by the Unicode numeric type, so digits of other scripts count as well as 0 to 9.
bool isNumber(const QString &character)
{
    return u_getIntPropertyValue(UChar32(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(const QString &character)
{
    return u_isUAlphabetic(UChar32(firstScalar(character)));
}

// An index outside the list is no sentence end. The tests for neighbouring dots and for "…" come
// before the early yes for "?" and "!", so "…?" ends nothing.
bool isSentenceEnd(const Characters &chars, qsizetype index)
{
    if (index < 0 || index >= chars.size())
        return false;
    const QString &character = chars.at(index);
    if (!terminators().contains(character))
        return false;
    const bool isDot = character == u".";
    const bool hasBefore = index > 0;
    const bool hasAfter = index + 1 < chars.size();
    if (isDot && ((hasBefore && chars.at(index - 1) == u".") || (hasAfter && chars.at(index + 1) == u".")))
        return false;
    if (hasBefore && chars.at(index - 1) == u"…")
        return false;
    if (!isDot)
        return true;
    // In "3.5" the dot has a number on both sides and stays inside the sentence; in "costs 3."
    // nothing follows, so it ends one.
    if (hasBefore && hasAfter && isNumber(chars.at(index - 1)) && isNumber(chars.at(index + 1)))
        return false;
    qsizetype wordStart = index;
    while (wordStart > 0 && !isWhitespace(chars.at(wordStart - 1)))
        --wordStart;
    // The word includes the dot, since the abbreviations are listed with theirs: "See Dr." gives
    // "Dr.", looked up as "dr.".
    const Characters word = chars.sliced(wordStart, index - wordStart + 1);
    if (abbreviations().contains(word.join(QString()).toLower()))
        return false;
    // A single letter with its dot is an initial, as in "J. Smith". This also covers the inner dot
    // of "e.g.", where the word so far is "e.".
    if (word.size() == 2 && isLetter(word.first()))
        return false;
    return true;
}

bool endsWithSentence(const QString &text)
{
    const Characters chars = characters(text.trimmed());
    if (chars.isEmpty())
        return false;
    qsizetype position = chars.size() - 1;
    while (closingMarks().contains(chars.at(position))) {
        // Ends the walk at the first character, so text made of closing marks alone cannot push
        // the position below 0.
        if (position <= 1) {
            position = 0;
            break;
        }
        --position;
    }
    return isSentenceEnd(chars, position);
}

// Walks back from the end, so everything up to the last break goes out together: "One. Two. Thr"
// gives 9, just past the second dot. The result is the length of the head in characters, closing
// marks included.
std::optional<qsizetype> lastSentenceBreak(const Characters &chars)
{
    const qsizetype n = chars.size();
    for (qsizetype index = n - 1; index >= 0; --index) {
        if (!isSentenceEnd(chars, index))
            continue;
        qsizetype cut = index + 1;
        while (cut < n && closingMarks().contains(chars.at(cut)))
            ++cut;
        const QString head = chars.first(cut).join(QString()).trimmed();
        // "。" needs no space after it; "." does, or "Hello.World" would be cut.
        if (!head.isEmpty() && (cut == n || isWhitespace(chars.at(cut)) || containsCJK(chars.at(index))))
            return cut;
    }
    return std::nullopt;
}

} // namespace sentence_joiner_detail

QList<SentenceJoiner::Sentence> SentenceJoiner::add(const QString &text, std::optional<double> start,
                                                    std::optional<double> end, const std::optional<QString> &speaker)
{
    const QString piece = text.trimmed();
    if (piece.isEmpty())
        return {};
    // Only the first piece of a pending sentence sets its start. The old end is dropped so that it
    // cannot carry over.
    if (m_text.trimmed().isEmpty()) {
        m_text.clear();
        m_start = start;
        m_end.reset();
        m_speaker = speaker;
    }
    // The first known label of a sentence sticks.
    if (!m_speaker)
        m_speaker = speaker;
    m_text = joinText(m_text, piece);
    // A piece without an end leaves a known end alone; when there is none yet, the piece's start
    // serves.
    if (end)
        m_end = end;
    else if (!m_end)
        m_end = start;

    QList<Sentence> sentences;
    if (sentence_joiner_detail::endsWithSentence(m_text)) {
        sentences.append(takeWhole());
    } else if (const auto cut = sentence_joiner_detail::lastSentenceBreak(sentence_joiner_detail::characters(m_text))) {
        sentences.append(cutAt(*cut));
    }
    // Measured after a cut, so only the tail counts. Exactly 500 characters still wait.
    if (sentence_joiner_detail::characters(m_text).size() > kMaxPendingCharacters)
        sentences.append(takeWhole());
    return sentences;
}

std::optional<SentenceJoiner::Sentence> SentenceJoiner::flush()
{
    if (m_text.trimmed().isEmpty())
        return std::nullopt;
    return takeWhole();
}

SentenceJoiner::Sentence SentenceJoiner::takeWhole()
{
    // Built before the reset below, which clears the fields it is made from.
    Sentence sentence{m_text.trimmed(), m_start, m_end ? m_end : m_start, m_speaker};
    *this = SentenceJoiner();
    return sentence;
}

SentenceJoiner::Sentence SentenceJoiner::cutAt(qsizetype position)
{
    const sentence_joiner_detail::Characters chars = sentence_joiner_detail::characters(m_text);
    const qsizetype n = chars.size();
    const QString head = chars.first(position).join(QString()).trimmed();
    const QString tail = chars.sliced(position).join(QString()).trimmed();
    // Time runs linearly through the characters of the pending text.
    std::optional<double> cutTime = m_end;
    // Pending "Yes. We can" from 10 to 21 has 11 characters; a cut at 4 gives 10 + 4 * 11 / 11 =
    // 14. With a time missing, or an end not after the start, the cut falls on the pending end.
    if (m_start && m_end && *m_start < *m_end && n > 0)
        cutTime = *m_start + double(position) * (*m_end - *m_start) / double(n);
    Sentence sentence{head, m_start, cutTime, m_speaker};
    // The tail keeps the end and the speaker; only its text and start change.
    m_text = tail;
    m_start = cutTime;
    return sentence;
}

QString joinText(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    // Both texts are non-empty here, so a last and a first character exist.
    const sentence_joiner_detail::Characters firstChars = sentence_joiner_detail::characters(first);
    const sentence_joiner_detail::Characters secondChars = sentence_joiner_detail::characters(second);
    if (containsCJK(firstChars.last()) || containsCJK(secondChars.first()))
        return first + second;
    return first + u' ' + second;
}

} // namespace pelko
