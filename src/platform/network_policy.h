#pragma once
// The rules every client of a server follows: which addresses may receive a credential, the one shared network
// access manager (no redirects, no cookies, no cache), the device name sent to the maker's server, and the maker's
// "your session was replaced" answer, which becomes the notification "pelko.sessionReplaced".
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <expected>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace pelko {

inline constexpr auto kSessionReplacedNotification = "pelko.sessionReplaced";
inline constexpr auto kDeviceModelHeader = "X-Pelko-Device-Model";
inline constexpr auto kAuthErrorHeader = "X-Pelko-Auth-Error";
// How this program names its platform to the maker's server: the "X-Pelko-Platform" header, and the platform word
// the live sessions carry, which the server and the user's other devices read. Keep the two together: the server
// keys its session and device rules on both.
inline constexpr auto kMakerPlatformName = "macOS";
inline constexpr auto kLivePlatformWord = "mac";

// The headers by which every client of the maker's server names this program: "X-Pelko-Platform" (the design's
// "macOS", which the server's session and device rules key on), "X-Pelko-Device-Model" and "X-Pelko-Plan-Codes".
void addMakerIdentificationHeaders(QNetworkRequest &request);
// The first two alone, for the anonymous requests that ask about the program rather than a plan.
void addMakerPlatformHeaders(QNetworkRequest &request);

// Visible ASCII, spaces and tabs: a value that cannot end the header line it stands in, so a credential or other
// text from outside cannot add headers of its own.
bool isHeaderValueSafe(QByteArrayView value);

class NetworkPolicy
{
public:
    struct Rejected {
        enum class Kind { insecure };
        Kind kind = Kind::insecure;
        // The endpoint as it was given; never shown.
        QString endpoint;

        QString description() const;
        bool operator==(const Rejected &) const = default;
    };

    // The URL of `endpoint` when it is safe to send a credential to: https or wss to any host, http or ws only to
    // localhost, 127.0.0.1 or ::1, and never a user name or password in the address. The URL is returned as
    // parsed, letter case kept.
    static std::expected<QUrl, Rejected> checkedURL(const QString &endpoint);

    // The shared manager, made on first use and kept for the life of the process; use it on the main thread.
    // It follows no redirect (a 3xx reaches the caller as it is), keeps and sends no cookie, caches nothing and
    // adds the device name to requests for the maker's server. A request's transfer time-out is kept by the
    // manager rather than by Qt: once nothing has moved for that long the reply is cancelled through abortReply,
    // with the same "Operation canceled" error.
    static QNetworkAccessManager &session();

    // True for a 401 whose "X-Pelko-Auth-Error" reads "session_replaced" in any letter case.
    static bool isSessionReplaced(const QNetworkReply *reply);

    // The device model name sent in "X-Pelko-Device-Model".
    static QString deviceModel();

private:
    static void reportSessionReplaced(const QNetworkReply *reply);
    friend class PolicyNetworkAccessManager;
};

} // namespace pelko
