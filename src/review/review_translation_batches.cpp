/*
 * Plans the translation requests for a set's items and rebuilds items from the answers. plan()
 * turns the items into keyed lines, gathers the lines of one item into a group and packs the
 * groups into batches. After a batch is translated, applyBatch() joins results to lines by
 * position and finds each text again by its key. Nothing is stored between the two steps, so
 * applyBatch() needs the items the batch was planned from. Both directions take the places in the
 * keys from the same helpers, which must stay in step with the order of each item's
 * translationTexts().
 */
#include "review/review_translation_batches.h"

#include "core/grapheme_text.h"
#include "review/translation_fingerprint.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_translation_batches_detail {

using Line = ReviewTranslationBatches::Line;
using Lines = ReviewTranslationBatches::Lines;

// Used for sources and for results: a source of nothing but white space is not sent, and such a
// result counts as no translation.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Lines "<prefix>|<id>|<place>" for the item's texts that are not blank.
void addLines(Lines &lines, const QString &prefix, const QStringList &places, const QStringList &texts)
{
    // The place belongs to the text's index and skipped texts leave a gap: with choice 1 blank,
    // the lines end in 0 and 2. The list of places must be at least as long as the texts.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!isBlank(texts.at(i)))
            lines.append({prefix + u'|' + places.at(i), texts.at(i)});
    }
}

QStringList numbered(qsizetype count, qsizetype from = 0)
{
    QStringList places;
    for (qsizetype i = 0; i < count; ++i)
        places.append(QString::number(from + i));
    return places;
}

// "c|7|f" gives "c", "7" and "f". The callers count on the id being the second field, so an id
// must not be empty or contain a bar.
QStringList fields(const QString &key)
{
    return key.split(u'|', Qt::SkipEmptyParts);
}

// The second field of every key of the kind, each once, in batch order.
QStringList itemIDs(const Lines &batch, QStringView kind)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Line &line : batch) {
        const QStringList parts = fields(line.key);
        if (parts.size() >= 2 && parts.first() == kind && !seen.contains(parts.at(1))) {
            seen.insert(parts.at(1));
            ids.append(parts.at(1));
        }
    }
    return ids;
}

// The first item of each id.
template<typename Item>
QHash<QString, Item> byID(const QList<Item> &items)
{
    QHash<QString, Item> index;
    for (const Item &item : items) {
        // The test is needed because insert() on a QHash would replace the earlier item with the
        // later one.
        if (!index.contains(item.id))
            index.insert(item.id, item);
    }
    return index;
}

// The item's texts as translated: a blank source stays empty; nothing when a text that is not blank came back
// without a translation.
std::optional<QStringList> translatedTexts(const QHash<QString, QString> &translated, const QString &prefix,
                                           const QStringList &places, const QStringList &sources)
{
    // On success the list is exactly as long as the sources, blanks included, which is what lets
    // applyBatch() pick texts by fixed index.
    QStringList texts;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (isBlank(sources.at(i))) {
            texts.append(QString());
            continue;
        }
        const auto found = translated.constFind(prefix + u'|' + places.at(i));
        if (found == translated.cend())
            return std::nullopt;
        texts.append(*found);
    }
    return texts;
}

// For four choices this gives q, 0, 1, 2, 3, e: the question, its choices and the explanation, as
// translationTexts() has to list them.
QStringList questionPlaces(const ReviewQuestion &question)
{
    return QStringList{u"q"_s} + numbered(question.choices.size()) + QStringList{u"e"_s};
}

const QStringList &cardPlaces()
{
    static const QStringList places{u"f"_s, u"b"_s};
    return places;
}

} // namespace review_translation_batches_detail

ReviewTranslationBatches::Lines ReviewTranslationBatches::lines(const ReviewTranslationItems &items)
{
    namespace detail = review_translation_batches_detail;
    Lines lines;
    for (const ReviewCard &card : items.cards)
        detail::addLines(lines, u"c|"_s + card.id, detail::cardPlaces(), card.translationTexts());
    for (const ReviewQuestion &question : items.questions)
        detail::addLines(lines, u"q|"_s + question.id, detail::questionPlaces(question), question.translationTexts());
    // Uses the position captured with the section, not its index in this list, because the
    // translation's cram map is keyed by it.
    for (const auto &[position, section] : items.cram) {
        const QStringList texts = section.translationTexts();
        detail::addLines(lines, u"x|"_s + QString::number(position), detail::numbered(texts.size()), texts);
    }
    for (const ReviewPracticeItem &item : items.practice) {
        const QStringList texts = item.translationTexts();
        detail::addLines(lines, u"p|"_s + item.id, detail::numbered(texts.size()), texts);
    }
    return lines;
}

QString ReviewTranslationBatches::groupKey(const QString &key)
{
    return review_translation_batches_detail::fields(key).mid(0, 2).join(u'|');
}

// Compares a line with its direct predecessor only, so an item's lines must be adjacent, as
// lines() makes them. Keys of c|1, c|2 and again c|1 would give three groups.
QList<ReviewTranslationBatches::Lines> ReviewTranslationBatches::groups(const Lines &lines)
{
    QList<Lines> groups;
    QString previous;
    for (const Line &line : lines) {
        const QString group = groupKey(line.key);
        if (groups.isEmpty() || group != previous)
            groups.append(Lines());
        groups.last().append(line);
        previous = group;
    }
    return groups;
}

QList<ReviewTranslationBatches::Lines> ReviewTranslationBatches::batches(const QList<Lines> &groups)
{
    // Starts with one empty batch so that last() always has something to return. Without groups
    // the result is therefore a list holding one empty batch.
    QList<Lines> batches{Lines()};
    qsizetype characters = 0;
    for (const Lines &group : groups) {
        qsizetype groupCharacters = 0;
        for (const Line &line : group)
            groupCharacters += graphemeCount(line.text);
        Lines &current = batches.last();
        // Both limits may be reached exactly: 38 lines take a group of 2, but a group of 3 opens a
        // new batch. An empty batch takes a group of whatever size, which is how an oversized one
        // gets through without leaving an empty batch before it.
        if (!current.isEmpty()
            && (current.size() + group.size() > kMaxLines || characters + groupCharacters > kMaxCharacters)) {
            batches.append(Lines());
            characters = 0;
        }
        // Asks for the last batch again, because the append above may have moved the list's
        // storage and made the earlier reference invalid.
        batches.last().append(group);
        characters += groupCharacters;
    }
    return batches;
}

QList<ReviewTranslationBatches::Lines> ReviewTranslationBatches::plan(const ReviewTranslationItems &items)
{
    return batches(groups(lines(items)));
}

QString ReviewTranslationBatches::sentText(const QString &text)
{
    return graphemePrefix(text, kSentCharacters);
}

ReviewTranslationBatch ReviewTranslationBatches::applyBatch(const Lines &batch, const Results &results,
                                                            const ReviewTranslationItems &items)
{
    namespace detail = review_translation_batches_detail;
    QHash<QString, QString> translated;
    // Results may be fewer than lines. Lines without a result count as untranslated, and so their
    // items are not written.
    for (qsizetype i = 0; i < batch.size() && i < results.size(); ++i) {
        if (results.at(i) && !detail::isBlank(*results.at(i)))
            translated.insert(batch.at(i).key, results.at(i)->trimmed());
    }

    ReviewTranslationBatch done;
    const QHash<QString, ReviewCard> cards = detail::byID(items.cards);
    for (const QString &id : detail::itemIDs(batch, u"c")) {
        const auto card = cards.constFind(id);
        if (card == cards.cend())
            continue;
        const QStringList sources = card->translationTexts();
        // The fingerprint is taken from the captured sources, not from the set as it is now, so a
        // card edited during the run can be recognised as stale.
        if (const auto texts = detail::translatedTexts(translated, u"c|"_s + id, detail::cardPlaces(), sources))
            done.cards.insert(id, {texts->at(0), texts->at(1), translationFingerprint(sources)});
    }

    const QHash<QString, ReviewQuestion> questions = detail::byID(items.questions);
    for (const QString &id : detail::itemIDs(batch, u"q")) {
        const auto question = questions.constFind(id);
        // A question whose own text is blank is never written: a translation of its choices alone would show
        // beside an untranslated question.
        if (question == questions.cend() || !translated.contains(u"q|"_s + id + u"|q"_s))
            continue;
        const auto texts = detail::translatedTexts(translated, u"q|"_s + id, detail::questionPlaces(*question),
                                                   question->translationTexts());
        // With four choices the texts are the question at 0, the choices at 1 to 4 and the
        // explanation at 5; mid() takes the choices by their count.
        if (texts)
            done.questions.insert(id, {texts->first(), texts->mid(1, question->choices.size()), texts->last(),
                                       question->translationFingerprint()});
    }

    for (const auto &[position, section] : items.cram) {
        const QString prefix = u"x|"_s + QString::number(position);
        // This loop walks the items, so it has to check that the section was sent. A section with
        // nothing but blank texts would otherwise pass without a single lookup and be recorded as
        // translated. The bar after the prefix keeps "x|1" from matching "x|12|0".
        const bool inBatch = std::any_of(batch.cbegin(), batch.cend(), [&prefix](const Line &line) {
            return line.key.startsWith(prefix + u'|');
        });
        const QStringList sources = section.translationTexts();
        const auto texts = inBatch ? detail::translatedTexts(translated, prefix, detail::numbered(sources.size()), sources)
                                   : std::nullopt;
        if (texts)
            done.cram.insert(QString::number(position), {*texts, translationFingerprint(sources)});
    }

    const QStringList practiceIDs = detail::itemIDs(batch, u"p");
    for (const ReviewPracticeItem &item : items.practice) {
        // The same check as for cram sections: an item that is not in this batch is left alone,
        // even if its texts are all blank.
        if (!practiceIDs.contains(item.id))
            continue;
        const QStringList sources = item.translationTexts();
        const auto texts =
            detail::translatedTexts(translated, u"p|"_s + item.id, detail::numbered(sources.size()), sources);
        // The first two texts are question and answer and the rest are the points; without points,
        // mid(2) gives an empty list.
        if (texts)
            done.practice.insert(item.id, {texts->at(0), texts->at(1), texts->mid(2), translationFingerprint(sources)});
    }
    return done;
}

} // namespace pelko
