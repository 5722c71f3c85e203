/*
 * Sorts a URL into a DeepLinkKind by its scheme, then by the first non-empty part of its host and
 * path. Apart from "settings", later parts are ignored, so "pelko:events/5" still means events.
 */
#include "core/deep_link_kind.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

bool isDeepLink(const QUrl &url)
{
    return url.scheme().compare(QLatin1StringView(kDeepLinkScheme), Qt::CaseInsensitive) == 0;
}

DeepLinkKind deepLinkKind(const QUrl &url)
{
    if (!isDeepLink(url))
        return DeepLinkKind::invalid;
    // A part may stand where the host would be ("pelko://events") or in the path ("pelko:events"); both count.
    QStringList parts{url.host(QUrl::FullyDecoded)};
    parts += url.path(QUrl::FullyDecoded).split(u'/');
    parts.removeIf([](const QString &part) { return part.isEmpty(); });
    const QString first = parts.isEmpty() ? QString() : parts.first().toLower();
    if (first.isEmpty() || first == u"home")
        return DeepLinkKind::home;
    if (first == u"events" || first == u"event")
        return DeepLinkKind::events;
    if (first == u"record")
        return DeepLinkKind::record;
    if (first == u"live")
        return DeepLinkKind::live;
    if (first == u"review")
        return DeepLinkKind::review;
    // The size check guards at(1): a bare "pelko:settings" has one part and is invalid.
    if (first == u"settings")
        return parts.size() > 1 && parts.at(1).toLower() == u"appearance" ? DeepLinkKind::appearance
                                                                          : DeepLinkKind::invalid;
    return DeepLinkKind::invalid;
}

} // namespace pelko
