#pragma once
// What the menu pickers show, apart from how they draw: the chosen option's title, the order of the translation
// languages and their accessibility texts.
#include "model/translation_language.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace pelko {

struct MenuOption {
    QString id;
    QString title;
};

// The title of the first option whose id equals the selection (exactly); empty when none does.
QString selectedTitle(const QList<MenuOption> &options, const QString &selection);
QString selectedTitle(const QList<QPair<QString, QString>> &options, const QString &selection);

// The first language, in the caller's order, whose code equals the selection.
std::optional<TranslationLanguage> selectedLanguage(const QList<TranslationLanguage> &options,
                                                    const QString &selection);
// Simplified Chinese, then English, then the rest by their English names, collated as a file browser sorts.
QList<TranslationLanguage> sortedTranslationLanguages(QList<TranslationLanguage> options);
// The native name, and the English name after ", " when the two differ.
QString accessibilityText(TranslationLanguage language);

} // namespace pelko
