// A review set seen in another language: which stored translations still fit their items, and how a batch of
// new ones is merged in. Pure functions of values, so views and the translator may call them anywhere.
#include "review/review_set.h"
#include "review/translation_fingerprint.h"

#include <QSet>
#include <iterator>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_set_translation_detail {

// Returns a pointer into the set's own map, so it holds only while the set lives and its
// translations stay unchanged. Null covers both a set without translations and one without this
// language; the code must match the stored key exactly, letter case included.
const ReviewTranslation *entry(const ReviewSet &set, const QString &code)
{
    if (!set.translations)
        return nullptr;
    const auto found = set.translations->constFind(code);
    return found == set.translations->cend() ? nullptr : &*found;
}

// The stored item under `key` when it was made from exactly `sourceTexts`.
template<typename T>
std::optional<T> current(const QMap<QString, T> *items, const QString &key, const QStringList &sourceTexts)
{
    if (!items)
        return std::nullopt;
    const auto found = items->constFind(key);
    // Editing an item does not remove its translation. The fingerprint of the new texts merely
    // stops matching `src`, and the entry is passed over here.
    if (found == items->cend() || found->src != translationFingerprint(sourceTexts))
        return std::nullopt;
    return *found;
}

// Turns an optional map into the nullable pointer that `current` takes, without copying the map.
// The pointer refers into the argument, which has to outlive it.
template<typename T>
const QMap<QString, T> *present(const std::optional<QMap<QString, T>> &items)
{
    return items ? &*items : nullptr;
}

// Batch entries win over stored ones.
template<typename T>
void mergeInto(QMap<QString, T> &stored, const QMap<QString, T> &batch)
{
    // Inserting under a key already held replaces its value; stored entries the batch does not
    // mention stay.
    for (auto it = batch.begin(); it != batch.end(); ++it)
        stored.insert(it.key(), it.value());
}

template<typename T, typename Item>
void keepOnlyItems(QMap<QString, T> &stored, const QList<Item> &items)
{
    QSet<QString> ids;
    for (const Item &item : items)
        ids.insert(item.id);
    // The loop header has no increment because erasing invalidates the iterator: each pass moves
    // on through `std::next` or the iterator `erase` returns.
    for (auto it = stored.begin(); it != stored.end();)
        it = ids.contains(it.key()) ? std::next(it) : stored.erase(it);
}

} // namespace review_set_translation_detail

// This list is also what a stored translation's `src` is checked against, so changing its make-up
// here can turn stored question translations stale.
QStringList ReviewQuestion::translationTexts() const
{
    return QStringList{question} + choices + QStringList{explanation};
}

// The `pelko::` is needed: inside the class the plain name finds this member, which takes no
// arguments, and hides the free function.
QString ReviewQuestion::translationFingerprint() const
{
    return pelko::translationFingerprint(translationTexts());
}

QStringList ReviewPracticeItem::translationTexts() const
{
    return QStringList{question, answer} + points;
}

// `applyingTranslation` reads this layout back by index, so the two must change together. Empty
// details are added too, which keeps two places for each point.
QStringList ReviewCramSection::translationTexts() const
{
    QStringList texts{title, gist};
    for (const Point &point : points)
        texts << point.text << point.detail;
    return texts + check;
}

std::optional<ReviewCramSection> ReviewCramSection::applyingTranslation(const QStringList &texts) const
{
    // Two points and three check lines need 2 + 4 + 3 = 9 texts. This test keeps every index below
    // in range.
    if (texts.size() != 2 + 2 * points.size() + check.size())
        return std::nullopt;
    ReviewCramSection translated;
    translated.title = texts.at(0);
    translated.gist = texts.at(1);
    // Point 0 takes texts 2 and 3, point 1 takes 4 and 5; what remains at the end are the check
    // lines.
    for (qsizetype i = 0; i < points.size(); ++i)
        translated.points.append({points.at(i).kind, texts.at(2 + 2 * i), texts.at(3 + 2 * i)});
    translated.check = texts.last(check.size());
    translated.source = source;
    // The translated title would not group with the untranslated sections of the same lecture.
    translated.chapter = chapter.value_or(title);
    return translated;
}

std::optional<ReviewTranslatedCard> ReviewSet::translatedCard(const ReviewCard &card, const QString &code) const
{
    namespace detail = review_set_translation_detail;
    const ReviewTranslation *stored = detail::entry(*this, code);
    return stored ? detail::current(&stored->cards, card.id, card.translationTexts()) : std::nullopt;
}

std::optional<ReviewTranslatedQuestion> ReviewSet::translatedQuestion(const ReviewQuestion &question,
                                                                      const QString &code) const
{
    namespace detail = review_set_translation_detail;
    const ReviewTranslation *stored = detail::entry(*this, code);
    auto translated = stored ? detail::current(&stored->questions, question.id, question.translationTexts())
                             : std::nullopt;
    // The fingerprint covers the source texts, not the shape of the translation. `answer` is an
    // index into the choices, so a list of another length cannot stand in for them.
    if (!translated || translated->choices.size() != question.choices.size())
        return std::nullopt;
    return translated;
}

std::optional<ReviewPracticeItem> ReviewSet::translatedPracticeItem(const ReviewPracticeItem &item,
                                                                    const QString &code) const
{
    namespace detail = review_set_translation_detail;
    const ReviewTranslation *stored = detail::entry(*this, code);
    const auto translated = stored ? detail::current(detail::present(stored->practice), item.id, item.translationTexts())
                                   : std::nullopt;
    // A matching fingerprint does not prove that each point got its translation, so the counts are
    // compared as well.
    if (!translated || translated->points.size() != item.points.size())
        return std::nullopt;
    ReviewPracticeItem shown = item;
    shown.question = translated->question;
    shown.answer = translated->answer;
    shown.points = translated->points;
    return shown;
}

std::optional<ReviewCramSection> ReviewSet::translatedCramSection(qsizetype position, const QString &code) const
{
    namespace detail = review_set_translation_detail;
    if (!cram || position < 0 || position >= cram->size())
        return std::nullopt;
    // Cram sections carry no id, so their translations are keyed by position as decimal text: the
    // third section is looked up under "2". If another section moves to that place, its texts no
    // longer match the fingerprint.
    const ReviewCramSection &section = cram->at(position);
    const ReviewTranslation *stored = detail::entry(*this, code);
    const auto translated = stored ? detail::current(detail::present(stored->cram), QString::number(position),
                                                     section.translationTexts())
                                   : std::nullopt;
    return translated ? section.applyingTranslation(translated->texts) : std::nullopt;
}

QList<TranslationLanguage> ReviewSet::translationTargets() const
{
    const QString own = language.toLower();
    QList<TranslationLanguage> targets;
    for (const TranslationLanguage target : TranslationLanguage::allCases()) {
        const QString code = target.code().toLower();
        // A set in "en-US" leaves out the target "en", and one in "zh-CN" leaves out "zh-hans".
        // The hyphen keeps a two-letter code from matching a longer code that merely starts with
        // the same letters.
        const bool same = code == own || (code == u"zh-hans" && own.startsWith(u"zh"))
            || (code.size() == 2 && own.startsWith(code + u'-'));
        if (!same)
            targets.append(target);
    }
    return targets;
}

ReviewSet ReviewSet::applyingTranslations(const QString &code, const ReviewTranslationBatch &batch) const
{
    namespace detail = review_set_translation_detail;
    ReviewSet changed = *this;
    QMap<QString, ReviewTranslation> all = translations.value_or(QMap<QString, ReviewTranslation>());
    // A language not yet stored starts from an empty entry.
    ReviewTranslation entry = all.value(code);
    detail::mergeInto(entry.cards, batch.cards);
    detail::mergeInto(entry.questions, batch.questions);
    // Without cram entries in the batch the optional stays as it was, so an absent map does not
    // become an empty one.
    if (!batch.cram.isEmpty()) {
        entry.cram = entry.cram.value_or(QMap<QString, ReviewTranslatedCram>());
        detail::mergeInto(*entry.cram, batch.cram);
    }
    // Checked against the items as they are now: one edited while the batch was being translated keeps no
    // translation of its old texts.
    QMap<QString, ReviewTranslatedPractice> kept;
    // Walking the set's items rather than the batch also drops entries whose item is gone.
    for (const ReviewPracticeItem &item : practice.value_or(QList<ReviewPracticeItem>())) {
        const auto found = batch.practice.constFind(item.id);
        if (found != batch.practice.cend() && found->src == translationFingerprint(item.translationTexts()))
            kept.insert(item.id, *found);
    }
    // When nothing in the batch fits, practice translations stored earlier stay untouched.
    if (!kept.isEmpty()) {
        entry.practice = entry.practice.value_or(QMap<QString, ReviewTranslatedPractice>());
        detail::mergeInto(*entry.practice, kept);
    }
    // Runs after the merge so that batch entries for removed cards go too. Only ids are compared;
    // an entry with outdated texts stays and is held back by `translatedCard`.
    detail::keepOnlyItems(entry.cards, cards);
    detail::keepOnlyItems(entry.questions, questions);
    // Replaces this language's entry only; the other languages are carried over.
    all.insert(code, entry);
    changed.translations = all;
    return changed;
}

} // namespace pelko
