#pragma once
// User-facing text. Every text is written as a (Chinese, English) pair at its place of use; the pair lookup
// returns one of the two for zh-Hans and en without touching any table, and serves the ten other languages
// from their "Inline" tables keyed by the English text. appLocalized looks a Chinese catalogue key up.
#include "core/app_language.h"
#include "core/localized_text.h"

namespace pelko {

// U+0001: what a table lookup answers for a key it does not have.
inline constexpr QChar kMissMarker = QChar(0x0001);

QString bilingualText(const QString &zh, const LocalizedText &en);
// The same pair for a given language, whatever the current one is.
QString bilingualText(const QString &zh, const LocalizedText &en, AppLanguage language);
QString bilingualPlainText(const QString &zh, const QString &en);
// A text about `count` things: Chinese has one form for every count, English the singular `one` for a count of 1 and
// `other` for any other count.
QString bilingualCountText(qint64 count, const QString &zh, const LocalizedText &one, const LocalizedText &other);
// The catalogue text of `key` in the current language; a key without an entry resolves to itself. `table` is
// the catalogue's name, which every caller leaves at the default.
QString appLocalized(const CatalogueKey &key, const QString &table = {});

// The current main-folder lookup (override folder after a live switch, else the launch language's folder).
QString mainBundleLookup(const QString &key, const QString &defaultValue, const QString &table);

} // namespace pelko
