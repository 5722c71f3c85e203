#include "review/translation_fingerprint.h"

#include "model/stable_hash.h"

namespace pelko {

QString translationFingerprint(const QStringList &texts)
{
    // The separator keeps ["a", "b"] apart from ["ab"].
    return QString::number(quint64(fnv1aHash(texts.join(QChar(0x1F)))), 16);
}

} // namespace pelko
