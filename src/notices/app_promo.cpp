/*
 * Keeps the promotion lines up to date: the constructor starts from the last cached reply, and
 * refresh() launches a detached request whose answer goes through the same apply(). Only an
 * answered request renews the cache and the fetch time, so a failed one leaves the earlier lines
 * standing. Listeners hear of the list or the rotation time only when the value differs. The link
 * and date readers are free functions that touch no store.
 */
#include "notices/app_promo.h"

#include "core/app_language.h"
#include "core/clock.h"
#include "core/deep_link_kind.h"
#include "core/detached_task.h"
#include "core/internet_date.h"
#include "core/settings.h"
#include "notices/notice_api.h"
#include "onboarding/onboarding_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_promo_detail {

// "2025-03-01T08:00:00": a date and a time in whole seconds, no zone, read in UTC.
std::optional<Date> parseZonelessDateTime(const QString &text)
{
    if (text.size() != 19 || text.at(10) != u'T')
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm:ss"_s);
    if (!moment.isValid())
        return std::nullopt;
    // fromString took the text as local time. Changing the spec keeps the clock reading and only
    // declares it UTC, so 08:00:00 is not shifted by the machine's zone.
    moment.setTimeSpec(Qt::UTC);
    // Qt accepts some sloppiness (single digits); only the exact form counts.
    if (moment.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s) != text)
        return std::nullopt;
    return Date::fromDateTime(moment);
}

} // namespace app_promo_detail

std::optional<QUrl> validatedLinkURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict parsing refuses malformed text, where the default mode would try to repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https"_s && scheme != QLatin1StringView(kDeepLinkScheme))
        return std::nullopt;
    return url;
}

std::optional<Date> parseServerDate(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QString text = value.toString();
    // Each call takes just one of the two forms, so both are tried before the zoneless reading.
    if (const auto date = parseInternetDateTime(text, FractionalSeconds::required))
        return date;
    if (const auto date = parseInternetDateTime(text, FractionalSeconds::forbidden))
        return date;
    return app_promo_detail::parseZonelessDateTime(text);
}

std::optional<AppPromo> AppPromo::parse(const QJsonObject &item)
{
    AppPromo promo;
    promo.id = noticeID(item.value("id"_L1));
    promo.title = cleanText(item.value("title"_L1), kTitleLimit);
    if (promo.id.isEmpty() || promo.title.isEmpty())
        return std::nullopt;
    if (const QString subtitle = cleanText(item.value("subtitle"_L1), kSubtitleLimit); !subtitle.isEmpty())
        promo.subtitle = subtitle;
    // The link stays plain text here, unlike that of a popup button, which has already been
    // through validatedLinkURL.
    if (const QJsonValue url = item.value("url"_L1); url.isString())
        promo.url = url.toString();
    if (const QJsonValue accent = item.value("accent"_L1); accent.isString())
        promo.accent = accent.toString();
    promo.startsAt = parseServerDate(item.value("starts_at"_L1));
    promo.endsAt = parseServerDate(item.value("ends_at"_L1));
    return promo;
}

bool AppPromo::isActive(Date now) const
{
    if (startsAt && now < *startsAt)
        return false;
    if (endsAt && !(now < *endsAt))
        return false;
    return true;
}

AppPromoStore &AppPromoStore::shared()
{
    // Made on the first call and never destroyed, so the reference stays valid until the process
    // ends.
    static AppPromoStore *store = new AppPromoStore;
    return *store;
}

AppPromoStore::AppPromoStore() : AppPromoStore(Environment{})
{
}

AppPromoStore::AppPromoStore(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // m_lastFetch stays empty after reading the cache, so cached lines do not hold back the first
    // refresh(). Signals sent from here reach nobody, since nothing can be connected yet.
    if (const auto cache = settings().bytesValue(QString::fromLatin1(kCacheKey))) {
        const QJsonDocument document = QJsonDocument::fromJson(*cache);
        if (document.isObject())
            apply(document.object());
    }
}

Clock &AppPromoStore::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &AppPromoStore::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

QList<AppPromo> AppPromoStore::active() const
{
    // Dates are tested at each call, not when a reply is applied, so a line comes and goes with
    // time without a new fetch and without allChanged().
    const Date now = clock().now();
    QList<AppPromo> promos;
    for (const AppPromo &promo : m_all) {
        if (promo.isActive(now))
            promos << promo;
    }
    return promos;
}

void AppPromoStore::refresh()
{
    if (m_fetching)
        return;
    if (m_environment.skipRequested.value_or(OnboardingState::shared().skipRequested()))
        return;
    // Counts from the last answered fetch: after one at 12:00:00 a call at 12:09:59 does nothing
    // and one at 12:10:00 asks again. After a failure the next call is not held back by it.
    if (m_lastFetch && clock().now().timeIntervalSince(*m_lastFetch) < kThrottleSeconds)
        return;
    // Set before the task starts, so a second call during the request returns early; fetch()
    // clears it whether or not an answer came.
    m_fetching = true;
    runDetached(fetch(this));
}

QCoro::Task<> AppPromoStore::fetch(AppPromoStore *store)
{
    // The store may be destroyed while the request is under way. The pointer then reads as null,
    // and the coroutine ends without touching it.
    QPointer<AppPromoStore> alive(store);
    QList<NoticeAPI::QueryItem> query;
    query.append({u"platform"_s, QString::fromLatin1(kPlatform)});
    query.append({u"lang"_s, AppLanguage::current().toRaw()});
    const std::optional<QJsonObject> reply = co_await NoticeAPI::getJSON(u"/v1/app/promos"_s, std::move(query));
    if (!alive)
        co_return;
    if (reply) {
        alive->m_lastFetch = alive->clock().now();
        alive->apply(*reply);
        alive->settings().setBytes(QString::fromLatin1(kCacheKey), QJsonDocument(*reply).toJson(QJsonDocument::Compact));
    }
    // Cleared before the signal, so a slot that calls refresh() is not turned away as if a fetch
    // were still running.
    alive->m_fetching = false;
    Q_EMIT alive->refreshFinished();
}

void AppPromoStore::apply(const QJsonObject &reply)
{
    const QJsonValue period = reply.value("rotate_seconds"_L1);
    // A period of 1 becomes 3 and 90 becomes 60; a missing one or a string gives the default 6.
    const double seconds = std::clamp(period.isDouble() ? period.toDouble() : kDefaultRotateSeconds,
                                      kMinimumRotateSeconds, kMaximumRotateSeconds);
    if (seconds != m_rotateSeconds) {
        m_rotateSeconds = seconds;
        Q_EMIT rotateSecondsChanged();
    }
    QList<AppPromo> promos;
    const QJsonValue items = reply.value("items"_L1);
    if (items.isArray()) {
        const QJsonArray list = items.toArray();
        // Only an array made of objects counts at all.
        const bool allObjects = std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); });
        if (allObjects) {
            // The first ten elements, not the first ten valid ones: a bad one leaves a gap.
            for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kMaxItems); ++i) {
                if (std::optional<AppPromo> promo = AppPromo::parse(list.at(i).toObject()))
                    promos << *promo;
            }
        }
    }
    // A reply without a usable list arrives here with `promos` empty and so clears the earlier
    // lines.
    if (promos != m_all) {
        m_all = promos;
        Q_EMIT allChanged();
    }
}

} // namespace pelko
