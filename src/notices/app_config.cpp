/*
 * Reads the published configuration strictly, keeps the last good answer, and decides from it
 * whether the running program is too old or has an optional update waiting. The field readers sort
 * each JSON value into absent, present or wrong type, and decoding gives up the whole document
 * when one reports a wrong type. Encoding writes the same keys back, which is how an answer
 * reaches the settings and returns at the next start. A refresh starts a detached coroutine that
 * requests the document and hands the decoded answer on to be stored, signalled and, if an update
 * is pending, passed to the updater. One flag keeps fetches from overlapping until all of that has
 * ended.
 */
#include "notices/app_config.h"

#include "core/app_language.h"
#include "core/build_version.h"
#include "core/clock.h"
#include "core/decimal_integer.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "notices/notice_api.h"
#include "notices/web_updater.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QCoroTimer>
#include <QPointer>
#include <QVariant>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_config_detail {

// One optional field of a strictly read document: absent (missing or null), present, or the wrong type.
template<typename T>
struct Field {
    // False only for a wrong type, so a default-constructed field means absent and is no failure.
    // Callers have to test this first, because an empty `value` alone does not tell absent from
    // wrong.
    bool ok = true;
    std::optional<T> value;
};

// An empty string counts as present, while a null gives the same result as a missing key.
Field<QString> readText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return {false, {}};
    return {true, value.toString()};
}

Field<bool> readBool(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isBool())
        return {false, {}};
    return {true, value.toBool()};
}

// QJsonDocument reads every number as a double but keeps 64-bit integers exactly; a whole double within range is
// taken too, anything else (a fraction, text, out of range) is the wrong type.
Field<qint64> readInteger(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isDouble())
        return {false, {}};
    // Integers are taken through the variant because a double holds whole numbers exactly only up
    // to 2^53: 9007199254740993 would come back as 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return {true, variant.toLongLong()};
    const double number = value.toDouble();
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The two bounds differ on purpose. -2^63 is a valid qint64, but 2^63 is one above the
    // largest, so it must be refused before the cast, which is undefined for a value out of range.
    // 215.0 passes and 215.5 fails on the truncation test.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -kLimit || number >= kLimit)
        return {false, {}};
    return {true, qint64(number)};
}

Field<QMap<QString, QStringList>> readNotes(const QJsonObject &object)
{
    const QJsonValue value = object.value("notes"_L1);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        return {false, {}};
    QMap<QString, QStringList> notes;
    const QJsonObject languages = value.toObject();
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        // A language whose value is no array, or a single line that is no text, fails the notes;
        // through readLatest and decode that fails the whole document.
        if (!it.value().isArray())
            return {false, {}};
        QStringList lines;
        for (const QJsonValue &line : it.value().toArray()) {
            if (!line.isString())
                return {false, {}};
            lines << line.toString();
        }
        notes.insert(it.key(), lines);
    }
    return {true, notes};
}

// Null, arrays and objects all become Unsupported instead of an error, so a new kind of flag
// cannot make the rest of the configuration unreadable.
AppConfigPayload::FlagValue readFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return value.toString();
    return AppConfigPayload::Unsupported{};
}

JsonValue writeFlag(const AppConfigPayload::FlagValue &flag)
{
    if (const bool *value = std::get_if<bool>(&flag))
        return *value;
    if (const double *value = std::get_if<double>(&flag))
        return *value;
    if (const QString *value = std::get_if<QString>(&flag))
        return *value;
    // Unsupported ends here as null, and readFlag turns that null into Unsupported again, so the
    // payload still compares equal after a trip through the cache.
    return nullptr;
}

// A nested object: absent, present or the wrong type; `read` fails for a wrong type inside.
template<typename T, typename Read>
Field<T> readObject(const QJsonObject &object, QLatin1StringView key, Read read)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        return {false, {}};
    // An empty result from `read` means a wrong type somewhere inside, and it is passed up as a
    // failed field, not as an absent one.
    std::optional<T> record = read(value.toObject());
    if (!record)
        return {false, {}};
    return {true, std::move(record)};
}

std::optional<AppConfigPayload::Latest> readLatest(const QJsonObject &object)
{
    const auto version = readText(object, "version"_L1);
    const auto build = readInteger(object, "build"_L1);
    const auto url = readText(object, "url"_L1);
    const auto notes = readNotes(object);
    const auto soft = readBool(object, "soft_update"_L1);
    // All fields are read first and judged together; a missing one is fine, so an empty object
    // gives a release with nothing set.
    if (!version.ok || !build.ok || !url.ok || !notes.ok || !soft.ok)
        return std::nullopt;
    // The values are matched to the struct's fields by position. `version` and `url` have the same
    // type, so swapping them would still compile.
    return AppConfigPayload::Latest{version.value, build.value, url.value, notes.value, soft.value};
}

std::optional<AppConfigPayload::MinSupported> readMinSupported(const QJsonObject &object)
{
    const auto version = readText(object, "version"_L1);
    const auto build = readInteger(object, "build"_L1);
    if (!version.ok || !build.ok)
        return std::nullopt;
    return AppConfigPayload::MinSupported{version.value, build.value};
}

} // namespace app_config_detail

QString appVersion()
{
    // The "0" fallback still reads as a version, [0], so a program without version text compares
    // as older than a release such as 1.0 instead of as unknown.
    const QString text = builtVersionText();
    return text.isEmpty() ? u"0"_s : text;
}

qint64 appBuild()
{
    // 0 stands for an unknown build; isNewerThan compares builds only when the program's is above
    // 0.
    return parseDecimalInteger(builtBuildNumberText()).value_or(0);
}

std::optional<QList<qint64>> versionComponents(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QList<QStringView> pieces = text.split(u'.');
    // The pieces are counted before zeros are dropped, so "2.3.0.0.0" is refused although its
    // value would be [2, 3].
    if (pieces.size() > 4)
        return std::nullopt;
    QList<qint64> components;
    for (QStringView piece : pieces) {
        const std::optional<qint64> number = parseDecimalInteger(piece);
        if (!number)
            return std::nullopt;
        components << *number;
    }
    // Dropping the zeros makes "2.3" and "2.3.0" equal lists, which the comparison in isNewerThan
    // relies on. The size test keeps one piece, so "0.0" becomes [0] and not an empty list.
    while (components.size() > 1 && components.last() == 0)
        components.removeLast();
    return components;
}

std::optional<bool> isNewerThan(const std::optional<QString> &version, std::optional<qint64> build,
                                const QString &appVersionText, qint64 appBuildNumber)
{
    const auto running = versionComponents(appVersionText);
    const auto release = version ? versionComponents(*version) : std::nullopt;
    const bool buildsComparable = appBuildNumber > 0 && build.has_value();
    // Without two readable versions the build decides alone. This is also the path for a bare
    // minimum build, which updateRequired passes with no version.
    if (!running || !release) {
        if (buildsComparable)
            return appBuildNumber < *build;
        return std::nullopt;
    }
    // Equal versions give a definite false when the builds cannot be compared, not "cannot tell".
    // With 2.3.0 build 205 running, release 2.3 build 210 is newer.
    if (*running == *release)
        return buildsComparable && appBuildNumber < *build;
    const qsizetype shared = std::min(running->size(), release->size());
    // The first differing piece decides, as a number and not as text: 2.10 against 2.9 compares 10
    // with 9 and is newer.
    for (qsizetype i = 0; i < shared; ++i) {
        if (running->at(i) != release->at(i))
            return release->at(i) > running->at(i);
    }
    // All shared pieces are equal here, so the longer list wins: 2.3.1 is newer than 2.3, and 2.3
    // is not newer than 2.3.1.
    return release->size() > running->size();
}

std::optional<bool> isNewerThanApp(const std::optional<QString> &version, std::optional<qint64> build)
{
    return isNewerThan(version, build, appVersion(), appBuild());
}

QString AppConfigPayload::Latest::id() const
{
    // The plus sign is there even when both parts are missing, so an id is never empty and cannot
    // match the empty dismissed key of a fresh store.
    return version.value_or(QString()) + u'+' + (build ? QString::number(*build) : QString());
}

QStringList AppConfigPayload::Latest::localizedNotes(const QString &languageCode) const
{
    if (!notes || notes->isEmpty())
        return {};
    if (const auto exact = notes->constFind(languageCode); exact != notes->cend())
        return *exact;
    // With "pt-BR" the prefix is "pt", so lines under "pt" or "pt-PT" will do. The map is sorted
    // by key, so the smallest matching key wins. An empty prefix is skipped because every key
    // starts with it.
    const QString prefix = languageCode.left(2);
    for (auto it = notes->cbegin(); it != notes->cend(); ++it) {
        if (!prefix.isEmpty() && it.key().startsWith(prefix))
            return it.value();
    }
    if (const auto english = notes->constFind(u"en"_s); english != notes->cend())
        return *english;
    return notes->first();
}

QStringList AppConfigPayload::Latest::localizedNotes() const
{
    return localizedNotes(AppLanguage::current().toRaw());
}

std::optional<AppConfigPayload> AppConfigPayload::decode(const QJsonObject &object)
{
    using namespace app_config_detail;
    const auto update = readText(object, "update"_L1);
    const auto latest = readObject<Latest>(object, "latest"_L1, readLatest);
    const auto minSupported = readObject<MinSupported>(object, "min_supported"_L1, readMinSupported);
    const auto soft = readBool(object, "soft_update"_L1);
    const auto minBuild = readInteger(object, "min_supported_build"_L1);
    if (!update.ok || !latest.ok || !minSupported.ok || !soft.ok || !minBuild.ok)
        return std::nullopt;
    AppConfigPayload payload;
    payload.update = update.value;
    payload.latest = latest.value;
    payload.minSupported = minSupported.value;
    payload.softUpdate = soft.value;
    payload.minSupportedBuild = minBuild.value;
    // Flags are read last and apart from the other fields: their container must be an object, but
    // no entry in it can fail.
    const QJsonValue flags = object.value("flags"_L1);
    if (!flags.isUndefined() && !flags.isNull()) {
        if (!flags.isObject())
            return std::nullopt;
        QMap<QString, FlagValue> read;
        const QJsonObject entries = flags.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            read.insert(it.key(), readFlag(it.value()));
        payload.flags = read;
    }
    return payload;
}

std::optional<AppConfigPayload> AppConfigPayload::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return decode(document.object());
}

JsonValue AppConfigPayload::toJson() const
{
    JsonObject object;
    object.insertIf(u"update"_s, update);
    if (latest) {
        JsonObject release;
        release.insertIf(u"version"_s, latest->version);
        release.insertIf(u"build"_s, latest->build);
        release.insertIf(u"url"_s, latest->url);
        // An empty map is still written, as an empty object, because leaving the key out would
        // read back as absent and the payload would no longer compare equal.
        if (latest->notes) {
            JsonObject notes;
            for (auto it = latest->notes->cbegin(); it != latest->notes->cend(); ++it) {
                JsonArray lines;
                for (const QString &line : it.value())
                    lines.emplace_back(line);
                notes.appendDistinct(it.key(), std::move(lines));
            }
            release.insert(u"notes"_s, std::move(notes));
        }
        release.insertIf(u"soft_update"_s, latest->softUpdate);
        object.insert(u"latest"_s, std::move(release));
    }
    if (flags) {
        JsonObject entries;
        for (auto it = flags->cbegin(); it != flags->cend(); ++it)
            entries.appendDistinct(it.key(), app_config_detail::writeFlag(it.value()));
        object.insert(u"flags"_s, std::move(entries));
    }
    if (minSupported) {
        JsonObject minimum;
        minimum.insertIf(u"version"_s, minSupported->version);
        minimum.insertIf(u"build"_s, minSupported->build);
        object.insert(u"min_supported"_s, std::move(minimum));
    }
    object.insertIf(u"soft_update"_s, softUpdate);
    object.insertIf(u"min_supported_build"_s, minSupportedBuild);
    return object;
}

std::optional<QByteArray> AppConfigPayload::encode() const
{
    return writeJson(toJson());
}

AppConfigStore &AppConfigStore::shared()
{
    // Created on first use and never deleted, so no destructor runs during the process's exit
    // while a detached task may still refer to the store.
    static AppConfigStore *store = new AppConfigStore;
    return *store;
}

AppConfigStore::AppConfigStore() : AppConfigStore(Environment{})
{
}

AppConfigStore::AppConfigStore(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // A cache that no longer decodes leaves the store without a configuration, just as if none had
    // been saved. The members are set directly because nobody can be connected to the signals yet.
    Settings &stored = settings();
    if (const auto cache = stored.bytesValue(QString::fromLatin1(kCacheKey)))
        m_config = AppConfigPayload::decode(*cache);
    if (const auto fetchedAt = stored.doubleValue(QString::fromLatin1(kFetchedAtKey)))
        m_lastFetch = Date::fromReferenceSeconds(*fetchedAt);
    m_dismissedKey = stored.stringValue(QString::fromLatin1(kDismissedKey)).value_or(QString());
}

Clock &AppConfigStore::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &AppConfigStore::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

void AppConfigStore::setDismissedKey(const QString &key)
{
    if (m_dismissedKey == key)
        return;
    m_dismissedKey = key;
    Q_EMIT dismissedKeyChanged();
}

std::optional<bool> AppConfigStore::isNewerThanRunning(const std::optional<QString> &version,
                                                       std::optional<qint64> build) const
{
    // A version or build in the environment replaces the built-in one separately, so one may be
    // overridden while the other stays real.
    return isNewerThan(version, build, m_environment.versionText.value_or(appVersion()),
                       m_environment.build.value_or(appBuild()));
}

void AppConfigStore::refresh()
{
    // The time restored from the settings does not throttle by itself: until this process has had
    // an answer, a refresh goes out even if the last run fetched a minute ago.
    if (m_fetchedThisLaunch && m_lastFetch) {
        // A clock that went back gives a negative interval, which waits too.
        if (clock().now().timeIntervalSince(*m_lastFetch) < kThrottleSeconds)
            return;
    }
    if (m_fetching)
        return;
    // Set before the task starts, so a second call in the same turn of the event loop already
    // finds a fetch running.
    m_fetching = true;
    runDetached(run(this));
}

QCoro::Task<> AppConfigStore::run(AppConfigStore *store)
{
    // The store outlives the process's tasks in the app; a test's store may not, so it is watched.
    QPointer<AppConfigStore> alive(store);
    // The request waits for the next turn of the event loop: the refresh that comes with the application's first
    // activation then starts after the window's first frame instead of before it (a first request loads the TLS
    // backend and the system's certificates).
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive)
        co_return;
    // The query is built only after the check above, since it reads the store's environment and
    // the store may have gone during the sleep.
    const QList<NoticeAPI::QueryItem> query{
        {u"platform"_s, QString::fromLatin1(kPlatform)},
        {u"version"_s, store->m_environment.versionText.value_or(appVersion())},
        {u"build"_s, QString::number(store->m_environment.build.value_or(appBuild()))},
        {u"lang"_s, AppLanguage::current().toRaw()},
    };
    const std::optional<QJsonObject> reply = co_await NoticeAPI::getJSON(u"/v1/app/config"_s, query);
    if (!alive)
        co_return;
    // No reply and a reply that does not decode are treated alike from here on.
    std::optional<AppConfigPayload> answer = reply ? AppConfigPayload::decode(*reply) : std::nullopt;
    co_await alive->apply(std::move(answer));
    // By now the fetching flag is cleared, so a listener sees the store idle.
    if (alive)
        Q_EMIT alive->refreshFinished();
}

QCoro::Task<> AppConfigStore::apply(std::optional<AppConfigPayload> answer)
{
    QPointer<AppConfigStore> alive(this);
    // A failure changes neither the time nor the configuration: the cached answer stays in use,
    // and the next refresh may try again without waiting for the throttle.
    if (!answer) {
        m_fetching = false;
        co_return;
    }
    const Date now = clock().now();
    m_lastFetch = now;
    // Stored as seconds since the reference date, the form the constructor reads back; both sides
    // have to change together.
    settings().setDouble(QString::fromLatin1(kFetchedAtKey), now.timeIntervalSinceReferenceDate());
    if (!m_fetchedThisLaunch) {
        m_fetchedThisLaunch = true;
        Q_EMIT fetchedThisLaunchChanged();
    }
    // An unchanged answer is neither written nor signalled, though its fetch time above still
    // counts. The cache is written before the signal, so listeners find settings and memory in
    // step.
    if (!m_config || *m_config != *answer) {
        m_config = std::move(answer);
        if (const std::optional<QByteArray> json = m_config->encode())
            settings().setBytes(QString::fromLatin1(kCacheKey), *json);
        Q_EMIT configChanged();
    }
    // Judged against the configuration just stored, and after each successful fetch, even when the
    // answer brought nothing new.
    if (pendingSoftUpdate()) {
        if (m_environment.backgroundCheck)
            co_await m_environment.backgroundCheck();
        else
            co_await WebUpdater::shared().checkForUpdates(false);
    }
    // The flag is held through the background check, so refreshes during it return at once. The
    // store may be destroyed while the check is awaited, hence the test before touching the
    // member.
    if (alive)
        m_fetching = false;
}

bool AppConfigStore::updateRequired() const
{
    // A cached configuration is not enough here: an update is demanded only on an answer received
    // by this process.
    if (!m_fetchedThisLaunch || !m_config)
        return false;
    // The running program is too old when the minimum is newer than it; at exactly the minimum it
    // passes. When this object is present it decides alone, and the separate minimum build is not
    // looked at. A comparison that cannot tell counts as not required.
    if (m_config->minSupported)
        return isNewerThanRunning(m_config->minSupported->version, m_config->minSupported->build).value_or(false);
    if (m_config->minSupportedBuild)
        return isNewerThanRunning(std::nullopt, m_config->minSupportedBuild).value_or(false);
    return false;
}

std::optional<AppConfigPayload::Latest> AppConfigStore::pendingSoftUpdate() const
{
    if (!m_config || !m_config->latest)
        return std::nullopt;
    const AppConfigPayload::Latest &latest = *m_config->latest;
    // The release's own setting wins over the general one, even when it is false; the general one
    // serves only when the release says nothing.
    const std::optional<bool> soft = latest.softUpdate ? latest.softUpdate : m_config->softUpdate;
    if (!soft.value_or(false))
        return std::nullopt;
    // The id includes the build, so after "2.4.0+215" is dismissed, "2.4.0+216" is offered again.
    if (latest.id() == m_dismissedKey)
        return std::nullopt;
    if (!isNewerThanRunning(latest.version, latest.build).value_or(false))
        return std::nullopt;
    return latest;
}

} // namespace pelko
