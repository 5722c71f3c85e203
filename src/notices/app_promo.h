#pragma once
// The promotion lines the maker's server publishes for the today page: the record, the store that fetches, checks,
// caches and throttles them, what is active now and how long each line stays. Also the two readers the popup
// notices share: links and server dates. Main thread only.
#include "core/date.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace pelko {

class Clock;
class Settings;

// A link a notice may open: trimmed, https or Pelko's own scheme in any letter case; nothing otherwise.
std::optional<QUrl> validatedLinkURL(const std::optional<QString> &text);
// A non-empty JSON string in the internet date-time form with or without a fraction of a second, or a date and
// time without a zone read in UTC; nothing otherwise.
std::optional<Date> parseServerDate(const QJsonValue &value);

struct AppPromo {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> url;
    std::optional<QString> accent;
    std::optional<Date> startsAt;
    std::optional<Date> endsAt;

    static constexpr int kTitleLimit = 80;
    static constexpr int kSubtitleLimit = 120;

    // Nothing without an id or a title after cleaning.
    static std::optional<AppPromo> parse(const QJsonObject &item);
    // Start inclusive, end exclusive.
    bool isActive(Date now) const;
    bool operator==(const AppPromo &) const = default;
};

class AppPromoStore : public QObject
{
    Q_OBJECT
public:
    static constexpr double kDefaultRotateSeconds = 6;
    static constexpr double kMinimumRotateSeconds = 3;
    static constexpr double kMaximumRotateSeconds = 60;
    static constexpr double kThrottleSeconds = 600;
    static constexpr int kMaxItems = 10;
    static constexpr auto kCacheKey = "appPromos.cache.v1";
    static constexpr auto kPlatform = "linux";

    struct Environment {
        Clock *clock = nullptr;       // none: Clock::shared()
        Settings *settings = nullptr; // none: Settings::standard()
        // The process was started with "-PelkoSkipOnboarding"; none: read from the onboarding state.
        std::optional<bool> skipRequested;
    };

    static AppPromoStore &shared();
    AppPromoStore();
    explicit AppPromoStore(Environment environment, QObject *parent = nullptr);

    const QList<AppPromo> &all() const { return m_all; }
    double rotateSeconds() const { return m_rotateSeconds; }
    std::optional<Date> lastFetch() const { return m_lastFetch; }
    bool fetching() const { return m_fetching; }
    // The promotions active now, in the order of all().
    QList<AppPromo> active() const;

    // Returns at once; fetches unless one runs, the launch skips onboarding, or the last success is under 600 s old.
    void refresh();
    void apply(const QJsonObject &reply);

Q_SIGNALS:
    void allChanged();
    void rotateSecondsChanged();
    // A fetch's end, answered or not (tests wait on it).
    void refreshFinished();

private:
    Clock &clock() const;
    Settings &settings() const;
    static QCoro::Task<> fetch(AppPromoStore *store);

    Environment m_environment;
    QList<AppPromo> m_all;
    double m_rotateSeconds = kDefaultRotateSeconds;
    std::optional<Date> m_lastFetch;
    bool m_fetching = false;
};

} // namespace pelko
