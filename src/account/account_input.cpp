/*
 * Checks and tidies what the user typed for an email address or a code.
 */
#include "account/account_input.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace pelko {

bool isValidEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 254)
        return false;
    static const QRegularExpression pattern(uR"(^[^\s@]+@[^\s@]+\.[^\s@]{2,}$)"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(trimmed).hasMatch();
}

QString normalizedEmail(const QString &text)
{
    return text.trimmed().toLower();
}

QString codeDigits(const QString &typed)
{
    QString digits;
    for (const char32_t c : typed.toUcs4()) {
        // "12 34-56" gives "123456". Other scripts' digits count as numbers too and are kept as
        // typed.
        if (QChar::isNumber(c))
            digits.append(QString::fromUcs4(&c, 1));
    }
    return digits;
}

} // namespace pelko
