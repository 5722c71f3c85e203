#pragma once
#include <QString>
#include <QStringList>

namespace pelko {

// The English half of a bilingual text: the English with each interpolated value replaced by "%@" (`key`, the
// lookup key of the per-language tables), the values' texts in order (`arguments`) and the finished English
// (`text`).
struct LocalizedText {
    QString key;
    QStringList arguments;
    QString text;

    LocalizedText() = default;
    // A text without values: key and text are the literal itself.
    LocalizedText(const QString &literal) : key(literal), text(literal) {}
    LocalizedText(const char16_t *literal) : LocalizedText(QString::fromUtf16(literal)) {}
    // An English pattern whose "%@" marks stand for `values`, in order: LocalizedText(u"From recording: %@"_s,
    // {title}). A mark without a value stays literal.
    LocalizedText(const QString &pattern, const QStringList &values);

    LocalizedText &appendLiteral(QStringView literal);
    LocalizedText &appendInterpolation(const QString &value);
    LocalizedText &appendInterpolation(qint64 value) { return appendInterpolation(QString::number(value)); }

    bool operator==(const LocalizedText &) const = default;
};

// A key of the Chinese-keyed string catalogue: the Chinese source text with "%@" (strings) or "%lld" (integers)
// where values are written in, and those values' texts.
struct CatalogueKey {
    QString key;
    QStringList arguments;

    CatalogueKey(const QString &source) : key(source) {}
    CatalogueKey(const char16_t *source) : key(QString::fromUtf16(source)) {}
    CatalogueKey(const QString &source, const QStringList &values) : key(source), arguments(values) {}
};

// Fills "%@" and its positional forms "%1$@", "%2$@"… with `arguments` and turns "%%" into "%". With
// `integerSpecifiers` the printf integer forms "%d", "%ld", "%lld" (and positional) are filled too. Any other
// "%" sequence, and a placeholder without an argument, stays exactly as written: a table text is never used as
// a printf format.
QString fillPlaceholders(const QString &format, const QStringList &arguments, bool integerSpecifiers = false);

} // namespace pelko
