#include "integrations/share_link_store.h"

#include "account/account_session.h"
#include "core/settings.h"
#include "core/stored_json.h"

#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace pelko {

ShareLinkStore &ShareLinkStore::shared()
{
    static ShareLinkStore store;
    return store;
}

void ShareLinkStore::retryPendingRevokes()
{
    // No revocation can be pending while no share link can be made.
}

QString ShareLinkStore::userKey()
{
    return AccountSession::storedUserID().value_or(u"local"_s);
}

void ShareLinkStore::revokeLinks(const QList<QUuid> &recordingIDs)
{
    const QString cacheKey = u"shareLinks."_s + userKey();
    QVariantMap links = Settings::standard().dictValue(cacheKey).value_or(QVariantMap());
    QStringList tokens;
    for (const QUuid &id : recordingIDs) {
        const QString token = links.value(uuidText(id)).toMap().value(u"token"_s).toString();
        if (!token.isEmpty())
            tokens.append(token);
    }
    if (tokens.isEmpty())
        return;
    for (const QUuid &id : recordingIDs)
        links.remove(uuidText(id));
    Settings::standard().setDict(cacheKey, links);
    const QString pendingKey = u"shareLinks.pendingRevoke."_s + userKey();
    Settings::standard().setStringList(
        pendingKey, Settings::standard().stringListValue(pendingKey).value_or(QStringList()) + tokens);
    retryPendingRevokes();
}

} // namespace pelko
