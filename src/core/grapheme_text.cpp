#include "core/grapheme_text.h"

#include "core/thread_kept.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace pelko {

namespace grapheme_text_detail {

// Walks the grapheme cluster boundaries of `text` (UTF-16 positions after each cluster) until `next` answers
// false. ICU's extended clusters, because QTextBoundaryFinder in Qt 6.4 splits flags (regional indicator pairs).
template<typename Next>
void forEachClusterEnd(const QString &text, Next next)
{
    if (text.isEmpty())
        return;
    // Making an iterator loads its rules, which costs far more than walking a line; each thread keeps one.
    static ThreadKept<std::unique_ptr<icu::BreakIterator>> kept;
    const std::unique_ptr<icu::BreakIterator> &clusters = kept.local([] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    });
    if (!clusters)
        return;
    const icu::UnicodeString icuText(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    clusters->setText(icuText); // the iterator keeps a reference to the text
    clusters->first();
    for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; end = clusters->next()) {
        if (!next(qsizetype(end)))
            return;
    }
}

} // namespace

qsizetype graphemeCount(const QString &text)
{
    // Below U+0300 (where the combining marks begin) every code unit is a cluster of its own, except a line feed
    // after a carriage return, which joins it. Most text in Latin letters is counted without the iterator.
    const bool simple = std::all_of(text.cbegin(), text.cend(), [](QChar unit) { return unit.unicode() < 0x300; });
    if (simple)
        return text.size() - text.count(u"\r\n");
    qsizetype count = 0;
    grapheme_text_detail::forEachClusterEnd(text, [&count](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

namespace grapheme_text_detail {

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is written as U+FFFD
        }
    }
    return bytes;
}

} // namespace

QString graphemePrefix(const QString &text, qsizetype count, qsizetype maxUtf8Bytes)
{
    if (count <= 0)
        return {};
    if (text.size() <= count && (maxUtf8Bytes < 0 || grapheme_text_detail::utf8Length(text) <= maxUtf8Bytes))
        return text; // a cluster is at least one code unit
    qsizetype end = 0;
    qsizetype bytes = 0;
    qsizetype taken = 0;
    grapheme_text_detail::forEachClusterEnd(text, [&](qsizetype next) {
        if (taken == count)
            return false;
        if (maxUtf8Bytes >= 0) {
            bytes += grapheme_text_detail::utf8Length(QStringView(text).mid(end, next - end));
            if (bytes > maxUtf8Bytes)
                return false;
        }
        end = next;
        ++taken;
        return true;
    });
    return text.left(end);
}

} // namespace pelko
