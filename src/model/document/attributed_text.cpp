/*
 * Stores a string plus a list of stretches that cover it end to end, in order, with no gaps and no
 * empty entries. Appending extends the last stretch or adds one; changing attributes splits at
 * both ends of the range, edits the stretches between and merges equal neighbours again. Lookups
 * search the stretches by start and rely on that coverage. Since the stored form is merged after
 * every change, the default equality compares content and not the history of edits.
 */
#include "model/document/attributed_text.h"

#include <algorithm>

namespace pelko {

namespace attributed_text_detail {

// The range [start, start + length) cut to [0, size]; no overflow for a huge length.
std::pair<qsizetype, qsizetype> clippedRange(qsizetype start, qsizetype length, qsizetype size)
{
    // A negative length counts as zero, and a negative start still uses up length: start -2 with
    // length 5 in a text of 10 gives 0 to 3. A range wholly past the end, such as start 12,
    // collapses to 10 to 10, which callers see as empty.
    qsizetype end = 0;
    if (qAddOverflow(start, std::max<qsizetype>(length, 0), &end))
        end = std::numeric_limits<qsizetype>::max();
    const qsizetype begin = std::clamp<qsizetype>(start, 0, size);
    return {begin, std::clamp<qsizetype>(end, begin, size)};
}

} // namespace

AttributedText::AttributedText(const QString &text, const QVariantMap &attributes)
{
    append(text, attributes);
}

void AttributedText::append(const QString &text, const QVariantMap &attributes)
{
    // An empty stretch would share its start with the next one and break the search by start.
    if (text.isEmpty())
        return;
    if (!m_stretches.empty() && m_stretches.back().attributes == attributes)
        m_stretches.back().length += text.size();
    else
        m_stretches.push_back({m_text.size(), text.size(), attributes});
    m_text += text;
}

size_t AttributedText::stretchIndex(qsizetype position) const
{
    // Finds the first stretch starting after the position; the one before it holds the position.
    // With starts 0, 4 and 9, position 4 finds the stretch at 9, so the result is index 1.
    const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), position,
                                        [](qsizetype p, const Stretch &stretch) { return p < stretch.start; });
    return size_t(after - m_stretches.begin()) - 1;
}

QVariantMap AttributedText::attributes(qsizetype position) const
{
    if (position < 0 || position >= m_text.size())
        return {};
    return m_stretches[stretchIndex(position)].attributes;
}

QVariant AttributedText::attribute(const QString &name, qsizetype position) const
{
    if (position < 0 || position >= m_text.size())
        return {};
    return m_stretches[stretchIndex(position)].attributes.value(name);
}

size_t AttributedText::splitAt(qsizetype position)
{
    // No stretch starts at the end of the text; the count then serves as the exclusive bound of
    // the loop in changeAttributes().
    if (position >= m_text.size())
        return m_stretches.size();
    const size_t index = stretchIndex(position);
    Stretch &stretch = m_stretches[index];
    if (stretch.start == position)
        return index;
    // The tail is built before the head is shortened, as its length comes from the old one: a
    // stretch at 3 of length 7 split at 5 becomes 3 with length 2 and 5 with length 5. The
    // insertion comes last because it can invalidate `stretch`.
    Stretch tail{position, stretch.start + stretch.length - position, stretch.attributes};
    stretch.length = position - stretch.start;
    m_stretches.insert(m_stretches.begin() + qsizetype(index) + 1, std::move(tail));
    return index + 1;
}

void AttributedText::coalesce()
{
    std::vector<Stretch> merged;
    merged.reserve(m_stretches.size());
    for (Stretch &stretch : m_stretches) {
        if (!merged.empty() && merged.back().attributes == stretch.attributes)
            merged.back().length += stretch.length;
        else
            merged.push_back(std::move(stretch));
    }
    m_stretches = std::move(merged);
}

template<typename Change>
void AttributedText::changeAttributes(qsizetype from, qsizetype length, Change change)
{
    const auto [start, end] = attributed_text_detail::clippedRange(from, length, m_text.size());
    if (start == end)
        return;
    // The start is split first: splitting at the end then inserts only behind `first`, which stays
    // valid. In the other order, the second split could shift `last` by one.
    const size_t first = splitAt(start);
    const size_t last = splitAt(end);
    for (size_t i = first; i < last; ++i)
        change(m_stretches[i].attributes);
    // The changed stretches may now equal each other or the neighbours just outside the range.
    coalesce();
}

void AttributedText::addAttribute(const QString &name, const QVariant &value, qsizetype start, qsizetype length)
{
    changeAttributes(start, length, [&](QVariantMap &attributes) { attributes.insert(name, value); });
}

void AttributedText::removeAttribute(const QString &name, qsizetype start, qsizetype length)
{
    changeAttributes(start, length, [&](QVariantMap &attributes) { attributes.remove(name); });
}

std::vector<AttributedText::Stretch> AttributedText::stretches(qsizetype from, qsizetype length) const
{
    std::vector<Stretch> result;
    const auto [start, end] = attributed_text_detail::clippedRange(from, length, m_text.size());
    if (start == end)
        return result;
    for (size_t i = stretchIndex(start); i < m_stretches.size() && m_stretches[i].start < end; ++i) {
        const Stretch &stretch = m_stretches[i];
        const qsizetype clippedStart = std::max(stretch.start, start);
        const qsizetype clippedEnd = std::min(stretch.start + stretch.length, end);
        result.push_back({clippedStart, clippedEnd - clippedStart, stretch.attributes});
    }
    return result;
}

} // namespace pelko
