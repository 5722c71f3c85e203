/*
 * Reads the environment variables anew on each call and passes the chosen address through
 * NetworkPolicy::checkedURL, the built-in default included. The endpoint, the gateway and the
 * server comparison all start from apiBaseURL(), so a refused base stops each of them.
 */
#include "platform/api_base_url.h"

namespace pelko {

std::expected<QUrl, NetworkPolicy::Rejected> apiBaseURL()
{
    const QString replaced = qEnvironmentVariable(kAPIBaseURLVariable);
    // A variable that is set but empty counts as unset and gives the default.
    return NetworkPolicy::checkedURL(replaced.isEmpty() ? QString::fromLatin1(kDefaultAPIBaseURL) : replaced);
}

std::expected<QString, NetworkPolicy::Rejected> siteOrigin()
{
    const QString replaced = qEnvironmentVariable(kSiteOriginVariable);
    QString text = replaced.isEmpty() ? QString::fromLatin1(kDefaultSiteOrigin) : replaced;
    const auto checked = NetworkPolicy::checkedURL(text);
    if (!checked)
        return std::unexpected(checked.error());
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

std::optional<QUrl> apiEndpointURL(const QString &path)
{
    const auto base = apiBaseURL();
    if (!base)
        return std::nullopt;
    QString text = base->toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    // Joined as text, so a path in the base is kept: "/api/" and "/x" give "/api/x".
    const QUrl url(text + path, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::expected<QUrl, NetworkPolicy::Rejected> gatewayBaseURL()
{
    auto url = apiBaseURL();
    if (!url)
        return url;
    QString path = url->path();
    while (path.endsWith(u'/'))
        path.chop(1);
    // Only the path changes: "/api/" becomes "/api/v1", and a bare "/" becomes "/v1".
    url->setPath(path + QStringLiteral("/v1"));
    return url;
}

bool isMakerAPIURL(const QUrl &url)
{
    const auto base = apiBaseURL();
    if (!base)
        return false;
    // Fills in the port an address leaves out, so an https address without a port equals one that
    // names 443. Other schemes get -1, which QUrl also uses for no port.
    const auto defaultPort = [](const QString &scheme) {
        if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
            return 443;
        if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
            return 80;
        return -1;
    };
    const QString scheme = url.scheme().toLower();
    const QString baseScheme = base->scheme().toLower();
    return scheme == baseScheme && url.host().compare(base->host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort(scheme)) == base->port(defaultPort(baseScheme));
}

} // namespace pelko
