/*
 * Filters text down to letters, marks and numbers one code point at a time; the key form
 * lower-cases first, then runs the same filter.
 */
#include "model/alphanumeric_text.h"

#include <unicode/uchar.h>

namespace pelko {

QString alphanumericsOnly(QStringView text)
{
    constexpr uint32_t kAlphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t scalar = text[i].unicode();
        qsizetype length = 1;
        // An unpaired surrogate is taken as one unit and then dropped, since its category is
        // outside the mask.
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (U_GET_GC_MASK(UChar32(scalar)) & kAlphanumeric)
            kept += text.sliced(i, length);
        i += length;
    }
    return kept;
}

QString alphanumericKey(const QString &text)
{
    return alphanumericsOnly(text.toLower());
}

} // namespace pelko
