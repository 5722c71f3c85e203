/*
 * Hashes the text's UTF-8 bytes and keeps 160 of the digest's 256 bits.
 */
#include "core/sha256_hex.h"

#include <QCryptographicHash>

namespace pelko {

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

} // namespace pelko
