/*
 * Picks the text to show for a language. Chinese and English come straight from the arguments;
 * other languages are looked up by the English key, with a marker as the default so that a miss
 * can be told from a real answer and replaced by the English text. Values are filled in after the
 * lookup, because the tables hold texts with their placeholders still open.
 */
#include "core/bilingual_text.h"

#include "core/string_bundle.h"

namespace pelko {

namespace bilingual_text_detail {

const QString kInlineTable = QStringLiteral("Inline");

QString fromTable(const QString &answer, const LocalizedText &en)
{
    if (answer.size() == 1 && answer.at(0) == kMissMarker)
        return en.text;
    if (en.arguments.isEmpty())
        return answer;
    return fillPlaceholders(answer, en.arguments);
}

} // namespace

QString bilingualText(const QString &zh, const LocalizedText &en)
{
    switch (AppLanguage::current().value()) {
    case AppLanguage::zhHans: return zh;
    case AppLanguage::en: return en.text;
    default: return bilingual_text_detail::fromTable(mainBundleLookup(en.key, QString(kMissMarker), bilingual_text_detail::kInlineTable), en);
    }
}

QString bilingualText(const QString &zh, const LocalizedText &en, AppLanguage language)
{
    switch (language.value()) {
    case AppLanguage::zhHans: return zh;
    case AppLanguage::en: return en.text;
    default: break;
    }
    const auto bundle = StringBundle::forCode(language.toRaw());
    if (!bundle)
        return en.text;
    return bilingual_text_detail::fromTable(bundle->lookup(en.key, QString(kMissMarker), bilingual_text_detail::kInlineTable), en);
}

QString bilingualPlainText(const QString &zh, const QString &en)
{
    switch (AppLanguage::current().value()) {
    case AppLanguage::zhHans: return zh;
    case AppLanguage::en: return en;
    // The English text is both key and default, so a miss needs no marker here.
    default: return mainBundleLookup(en, en, bilingual_text_detail::kInlineTable);
    }
}

QString bilingualCountText(qint64 count, const QString &zh, const LocalizedText &one, const LocalizedText &other)
{
    // The count only picks the form and is not inserted: 0 takes `other`, like 2.
    return bilingualText(zh, count == 1 ? one : other);
}

QString appLocalized(const CatalogueKey &key, const QString &table)
{
    Q_UNUSED(table); // one catalogue; the parameter keeps callers' shape
    const AppLanguage language = AppLanguage::current();
    // The catalogue's keys are the Chinese texts themselves, so Chinese needs no lookup.
    const QString text = language == AppLanguage::zhHans
        ? key.key
        : StringBundle::catalogueText(key.key, language.toRaw()).value_or(key.key);
    if (key.arguments.isEmpty())
        return text; // a text without values is not a format
    return fillPlaceholders(text, key.arguments, true);
}

} // namespace pelko
