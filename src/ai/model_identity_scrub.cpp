#include "ai/model_identity_scrub.h"

#include "core/grapheme_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString scrubModelIdentity(const QString &text, const QStringList &modelNames, const QStringList &hostNames)
{
    QString result = text;
    // A name of three characters or fewer would also hit ordinary words.
    for (const QString &name : modelNames) {
        if (graphemeCount(name) > 3)
            result.replace(name, u"AI"_s, Qt::CaseInsensitive);
    }
    for (const QString &host : hostNames) {
        if (!host.isEmpty())
            result.remove(host, Qt::CaseInsensitive);
    }
    return result;
}

} // namespace pelko
