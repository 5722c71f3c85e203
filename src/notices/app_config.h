#pragma once
// The application configuration the maker's server publishes: the newest release, the oldest still supported, whether
// an optional update is advertised and feature flags. The store keeps the last answer in the user defaults so it is
// there at the next start before any request, and derives from it whether this build must be updated and whether an
// optional update is pending. The version comparison every update decision uses lives here too. Main thread only.
#include "core/date.h"
#include "core/stored_json.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace pelko {

class Clock;
class Settings;

// The running program's version text ("0" when the build gave none) and build number (0 when it is no decimal
// integer).
QString appVersion();
qint64 appBuild();

// "2.3.0" → [2, 3]: at most four decimal pieces (optional sign, digits only, 64-bit), trailing zeros dropped while
// more than one piece remains. Nothing for empty text, an empty piece, a fifth piece or anything not a number.
std::optional<QList<qint64>> versionComponents(QStringView text);

// Whether a release is newer than a program at `appVersionText` / `appBuildNumber`: by version when both versions
// read, by build when the versions are equal or one does not read and both builds are known (the program's above 0);
// nothing when it cannot tell.
std::optional<bool> isNewerThan(const std::optional<QString> &version, std::optional<qint64> build,
                                const QString &appVersionText, qint64 appBuildNumber);
std::optional<bool> isNewerThanApp(const std::optional<QString> &version, std::optional<qint64> build);

struct AppConfigPayload {
    // A flag's bare JSON value: Boolean, number, text, or anything else as unsupported (written as null).
    struct Unsupported {
        bool operator==(const Unsupported &) const = default;
    };
    using FlagValue = std::variant<Unsupported, bool, double, QString>;

    struct Latest {
        std::optional<QString> version;
        std::optional<qint64> build;
        std::optional<QString> url;
        std::optional<QMap<QString, QStringList>> notes;
        std::optional<bool> softUpdate;

        // "2.4.0+215"; "2.4.0+" without a build, "+215" without a version.
        QString id() const;
        // The lines in `languageCode` exactly, else under a key starting with its first two characters, else "en",
        // else the first entry.
        QStringList localizedNotes(const QString &languageCode) const;
        // The same for the in-app language.
        QStringList localizedNotes() const;
        bool operator==(const Latest &) const = default;
    };
    struct MinSupported {
        std::optional<QString> version;
        std::optional<qint64> build;
        bool operator==(const MinSupported &) const = default;
    };

    std::optional<QString> update;
    std::optional<Latest> latest;
    std::optional<QMap<QString, FlagValue>> flags;
    std::optional<MinSupported> minSupported;
    std::optional<bool> softUpdate;
    std::optional<qint64> minSupportedBuild;

    bool operator==(const AppConfigPayload &) const = default;

    // Strict: a value of the wrong type anywhere fails the whole document; a missing key or null is none; flags
    // never fail.
    static std::optional<AppConfigPayload> decode(const QJsonObject &object);
    static std::optional<AppConfigPayload> decode(const QByteArray &json);
    // Only the fields present, with the keys above; reads back to an equal value.
    JsonValue toJson() const;
    std::optional<QByteArray> encode() const;
};

class AppConfigStore : public QObject
{
    Q_OBJECT
public:
    static constexpr double kThrottleSeconds = 300;
    static constexpr auto kCacheKey = "appConfig.cache";
    static constexpr auto kFetchedAtKey = "appConfig.fetchedAt";
    static constexpr auto kDismissedKey = "appConfig.dismissedVersion";
    // This build's programs: the Mac program's releases are another program's numbers.
    static constexpr auto kPlatform = "linux";

    struct Environment {
        Clock *clock = nullptr;       // none: Clock::shared() at each use
        Settings *settings = nullptr; // none: Settings::standard() at each use
        std::optional<QString> versionText; // none: appVersion()
        std::optional<qint64> build;        // none: appBuild()
        // The updater's background check an optional update starts; none: WebUpdater::shared().
        std::function<QCoro::Task<>()> backgroundCheck;
    };

    static AppConfigStore &shared();
    AppConfigStore();
    explicit AppConfigStore(Environment environment, QObject *parent = nullptr);

    const std::optional<AppConfigPayload> &config() const { return m_config; }
    const QString &dismissedKey() const { return m_dismissedKey; }
    void setDismissedKey(const QString &key);
    bool fetchedThisLaunch() const { return m_fetchedThisLaunch; }
    std::optional<Date> lastFetch() const { return m_lastFetch; }
    bool fetching() const { return m_fetching; }

    // Returns at once; fetches unless the 300 s throttle (after this process's first success) or a running fetch
    // says otherwise.
    void refresh();
    bool updateRequired() const;
    std::optional<AppConfigPayload::Latest> pendingSoftUpdate() const;
    std::optional<bool> isNewerThanRunning(const std::optional<QString> &version, std::optional<qint64> build) const;

Q_SIGNALS:
    void configChanged();
    void dismissedKeyChanged();
    void fetchedThisLaunchChanged();
    // Each fetch's end, answered or not (tests wait on it).
    void refreshFinished();

private:
    Clock &clock() const;
    Settings &settings() const;
    static QCoro::Task<> run(AppConfigStore *store);
    QCoro::Task<> apply(std::optional<AppConfigPayload> answer);

    Environment m_environment;
    std::optional<AppConfigPayload> m_config;
    QString m_dismissedKey;
    bool m_fetchedThisLaunch = false;
    std::optional<Date> m_lastFetch;
    bool m_fetching = false;
};

} // namespace pelko
