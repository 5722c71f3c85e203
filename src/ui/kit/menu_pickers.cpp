/*
 * Turns a menu's options and its selected id into shown text, and puts translation languages in
 * listing order. The lookups are linear scans in the caller's order, so with duplicate ids the
 * first one wins. Nothing here keeps state: sorting works on its own copy of the list and returns
 * it.
 */
#include "ui/kit/menu_pickers.h"

#include "core/icu_text.h"

#include <algorithm>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {
namespace menu_pickers_detail {

// Rank for the sort below: lower comes first, and 2 is the only rank that holds different
// languages, so only there are names compared.
int group(TranslationLanguage language)
{
    if (language == TranslationLanguage::zhHans)
        return 0;
    return language == TranslationLanguage::english ? 1 : 2;
}

} // namespace menu_pickers_detail

QString selectedTitle(const QList<MenuOption> &options, const QString &selection)
{
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const MenuOption &option) { return option.id == selection; });
    // No match gives an empty string, which a caller cannot tell from a matching option whose
    // title is empty.
    return found == options.end() ? QString() : found->title;
}

QString selectedTitle(const QList<QPair<QString, QString>> &options, const QString &selection)
{
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const QPair<QString, QString> &option) { return option.first == selection; });
    return found == options.end() ? QString() : found->second;
}

std::optional<TranslationLanguage> selectedLanguage(const QList<TranslationLanguage> &options,
                                                    const QString &selection)
{
    for (const TranslationLanguage language : options) {
        if (language.code() == selection)
            return language;
    }
    return std::nullopt;
}

QList<TranslationLanguage> sortedTranslationLanguages(QList<TranslationLanguage> options)
{
    // The platform's localized standard comparison: the user's collation with numbers compared by value.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (collator) {
        // Digits compare as numbers, so a name with 2 sorts before one with 10.
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Accents count but case does not; names that differ only in case tie, and the stable sort
        // keeps them in the caller's order.
        collator->setStrength(icu::Collator::SECONDARY);
    }
    std::stable_sort(options.begin(), options.end(), [&](TranslationLanguage a, TranslationLanguage b) {
        const int ga = menu_pickers_detail::group(a);
        const int gb = menu_pickers_detail::group(b);
        // Ranks 1 and 2 give true, 2 and 1 false. Two entries that share rank 0 or 1 give false
        // both ways, so they count as equal and skip the name comparison.
        if (ga != gb || ga < 2)
            return ga < gb;
        UErrorCode compareStatus = U_ZERO_ERROR;
        // Without a collator the order falls back to plain string comparison, which is
        // case-sensitive.
        if (!collator)
            return a.englishName() < b.englishName();
        return collator->compare(toIcuText(a.englishName()),
                                 toIcuText(b.englishName()), compareStatus) == UCOL_LESS;
    });
    return options;
}

QString accessibilityText(TranslationLanguage language)
{
    const QString native = language.nativeName();
    const QString english = language.englishName();
    return native == english ? native : native + u", "_s + english;
}

} // namespace pelko
