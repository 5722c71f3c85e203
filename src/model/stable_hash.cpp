/*
 * Folds the text's bytes one by one into a 64-bit hash that wraps on overflow.
 */
#include "model/stable_hash.h"

namespace pelko {

qint64 fnv1aHash(QStringView text)
{
    constexpr quint64 kOffsetBasis = 0xCBF29CE484222325ULL;
    constexpr quint64 kPrime = 0x100000001B3ULL;
    quint64 hash = kOffsetBasis;
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // XOR comes before the multiplication, as FNV-1a requires. The cast keeps bytes from 0x80
        // up from being sign-extended where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    return static_cast<qint64>(hash);
}

} // namespace pelko
