/*
 * Fetches the release feed, decides whether its build is newer and fits the system, and hands a
 * match to the offer holder together with the actions for its buttons. The background loop and the
 * user's command both go through checkForUpdates(), which differs only in what it reports and in
 * which offers it holds back. Control comes back through those stored actions: one leads to
 * install(), which opens a checked address in the browser, the other records the build as skipped.
 * Coroutines and callbacks can outlast the updater, so they hold guarded pointers and test them
 * before use.
 */
#include "notices/web_updater.h"

#include "core/build_version.h"
#include "core/decimal_integer.h"
#include "core/detached_task.h"
#include "core/json_value.h"
#include "core/private_files.h"
#include "core/settings.h"
#include "notices/plain_get.h"
#include "notices/web_update_offer.h"
#include "platform/api_base_url.h"
#include "platform/browser_opener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <array>

Q_LOGGING_CATEGORY(lcWebUpdater, "pelko.updater")

using namespace Qt::StringLiterals;

namespace pelko {

namespace web_updater_detail {

// A whole JSON number that fits, or a text of an optional sign and digits.
std::optional<qint64> integerOrText(const QJsonValue &value)
{
    if (value.isString())
        return parseDecimalInteger(value.toString());
    return jsonInteger(value);
}

std::optional<QString> requiredText(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The numbers of a dotted version, in order; pieces that are no number are passed over, so the next moves up.
std::array<qint64, 3> dottedVersion(const QString &text, bool *readAny = nullptr)
{
    // Missing places stay 0, so "12" reads as 12, 0, 0 and "12.x.4" as 12, 4, 0. Numbers past the
    // third are counted but not stored.
    std::array<qint64, 3> parts{0, 0, 0};
    std::size_t kept = 0;
    for (const QString &piece : text.split(u'.', Qt::SkipEmptyParts)) {
        const std::optional<qint64> number = parseDecimalInteger(piece);
        if (!number)
            continue;
        if (kept < parts.size())
            parts[kept] = *number;
        ++kept;
    }
    // Tells a version that really is 0 from a text without any number, since both yield three
    // zeros.
    if (readAny)
        *readAny = kept > 0;
    return parts;
}

bool isNoteMarker(QChar c)
{
    return c == u'-' || c == u'\u2022' || c == u'*' || c == u'\u00B7' || c == u' ' || c == u'\t';
}

} // namespace web_updater_detail

std::optional<WebUpdater::Release> WebUpdater::Release::fromJson(const QJsonValue &json)
{
    using namespace web_updater_detail;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    Release release;
    const std::optional<QString> version = requiredText(object.value(u"version"_s));
    const std::optional<qint64> build = integerOrText(object.value(u"build"_s));
    const std::optional<QString> url = requiredText(object.value(u"url"_s));
    const std::optional<QString> sha256 = requiredText(object.value(u"sha256"_s));
    // One missing or mistyped required field rejects the whole release, so callers never see a
    // half-filled one.
    if (!version || !build || !url || !sha256)
        return std::nullopt;
    release.version = *version;
    release.build = *build;
    release.url = *url;
    release.sha256 = *sha256;
    release.size = integerOrText(object.value(u"size"_s));

    // A missing or null minimum means no requirement. Any other type that is not text rejects the
    // release rather than dropping a requirement that could not be read.
    const QJsonValue minimum = object.value(u"minimumSystemVersion"_s);
    if (minimum.isString())
        release.minimumSystemVersion = minimum.toString();
    else if (!minimum.isUndefined() && !minimum.isNull())
        return std::nullopt;

    const QJsonValue notes = object.value(u"notes"_s);
    if (notes.isObject()) {
        QList<std::pair<QString, QString>> texts;
        const QJsonObject map = notes.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // A single note that is not text rejects the release too, not just that language.
            if (!it.value().isString())
                return std::nullopt;
            texts.append({it.key(), it.value().toString()});
        }
        release.notes = std::move(texts);
    } else if (!notes.isUndefined() && !notes.isNull()) {
        return std::nullopt;
    }
    return release;
}

WebUpdater::Environment WebUpdater::Environment::system()
{
    // Clock, settings and offer stay null, so the accessors fall back to the shared instances. The
    // languages are a function, asked each time notes are chosen rather than once here.
    Environment environment;
    environment.versionText = builtVersionText();
    environment.buildText = builtBuildNumberText();
    environment.systemVersion = QSysInfo::productVersion();
    environment.preferredLanguages = [] { return QLocale::system().uiLanguages(); };
    return environment;
}

WebUpdater &WebUpdater::shared()
{
    // Never deleted: its loop lives as long as the process.
    static WebUpdater *instance = new WebUpdater(Environment::system());
    return *instance;
}

WebUpdater::WebUpdater(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

WebUpdater::~WebUpdater()
{
    // The loop may still be asleep on its own copy of the token; cancelling tells it to end.
    m_stop.cancel();
}

Clock &WebUpdater::clock() const
{
    // The environment's pointers are borrowed, here and in the two accessors below: whoever passes
    // them keeps them alive as long as the updater uses them.
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &WebUpdater::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

WebUpdateOffer &WebUpdater::offerHolder() const
{
    return m_environment.offer ? *m_environment.offer : WebUpdateOffer::shared();
}

void WebUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    runDetached(runLoop(QPointer<WebUpdater>(this), clock(), m_stop));
}

// Static, with the updater as a guarded pointer, so the sleeping loop does not depend on the
// object's life. The clock is a plain reference and must outlive the loop.
QCoro::Task<> WebUpdater::runLoop(QPointer<WebUpdater> updater, Clock &clock, CancelToken stop)
{
    QCoro::Task<bool> firstWait = clock.sleepContinuous(kFirstCheckDelay, stop);
    co_await std::move(firstWait);
    // Both conditions are tested after every wait, as the updater can go away during a sleep. The
    // daily wait starts only once the check has ended, so two checks of this loop never overlap.
    while (!stop.isCancelled() && updater) {
        QCoro::Task<> checking = updater->checkForUpdates(false);
        co_await std::move(checking);
        QCoro::Task<bool> dailyWait = clock.sleepContinuous(kCheckInterval, stop);
        co_await std::move(dailyWait);
    }
}

QCoro::Task<> WebUpdater::checkForUpdates(bool userInitiated)
{
    if (m_phase != Phase::idle)
        co_return;
    const QPointer<WebUpdater> self(this);
    QCoro::Task<FetchResult> fetching = fetchRelease();
    const FetchResult fetched = co_await std::move(fetching);
    // The updater may have been destroyed while the request ran; no member may be touched before
    // this test.
    if (!self)
        co_return;
    if (!fetched.value) {
        qCInfo(lcWebUpdater) << "update check failed:" << int(fetched.value.error());
        if (userInitiated)
            Q_EMIT checkFailed();
        co_return;
    }
    const Release &release = *fetched.value;
    // Only the build decides; the version texts are for people.
    const bool newer = currentBuild() < release.build && systemSupports(release);
    if (!newer) {
        if (userInitiated)
            Q_EMIT upToDate(currentVersion());
        co_return;
    }
    if (!userInitiated) {
        // A busy program is not interrupted and nothing is remembered: the next check decides again.
        if (isBusy())
            co_return;
        // Only the exact build is held back: with 120 skipped, a feed that moves on to 121 is
        // offered again. A check the user asked for does not come here and offers 120 as well.
        if (settings().intValue(QString::fromLatin1(kSkippedBuildKey)).value_or(0) == release.build)
            co_return;
    }
    offerRelease(release);
}

std::optional<QUrl> WebUpdater::feedURL()
{
    const auto origin = siteOrigin();
    if (!origin)
        return std::nullopt;
    const QUrl url(*origin + u"/linux/latest.json"_s, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

QCoro::Task<WebUpdater::FetchResult> WebUpdater::fetchRelease()
{
    const auto fail = [](UpdateError error) { return FetchResult{std::unexpected(error)}; };
    const std::optional<QUrl> url = feedURL();
    // Without a usable feed address nothing is sent, and the outcome is the same as for no answer.
    if (!url)
        co_return fail(UpdateError::transport);
    QNetworkRequest request(*url);
    request.setRawHeader("Accept", "application/json");
    // The policy's manager, which follows no redirect: the feed is read from the site's own address or not at all.
    QCoro::Task<PlainGetReply> sending = plainGet(request, clock(), kFeedTimeout);
    const PlainGetReply reply = co_await std::move(sending);
    if (!reply.status)
        co_return fail(UpdateError::transport);
    if (*reply.status != 200)
        co_return fail(UpdateError::feed);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError)
        co_return fail(UpdateError::decoding);
    // Valid JSON that is not an object, such as an array, becomes Undefined here, which fromJson()
    // refuses, so it ends as a decoding error.
    std::optional<Release> release = Release::fromJson(document.isObject() ? QJsonValue(document.object())
                                                                           : QJsonValue(QJsonValue::Undefined));
    if (!release)
        co_return fail(UpdateError::decoding);
    co_return FetchResult{std::move(*release)};
}

qint64 WebUpdater::currentBuild() const
{
    // A missing or unreadable build text counts as 0, which makes every release with a positive
    // build newer.
    return parseDecimalInteger(m_environment.buildText.value_or(QString())).value_or(0);
}

QString WebUpdater::currentVersion() const
{
    return m_environment.versionText.value_or(u"?"_s);
}

bool WebUpdater::systemSupports(const Release &release) const
{
    if (!release.minimumSystemVersion)
        return true;
    bool readable = false;
    const auto running = web_updater_detail::dottedVersion(m_environment.systemVersion, &readable);
    // A distribution that gives no version number (a rolling one) cannot be ruled out.
    if (!readable)
        return true;
    // Compares number by number from the left: a system "12" against a minimum "12.1" is 12, 0, 0
    // against 12, 1, 0 and is refused, while "12.10" passes "12.9". A minimum without numbers
    // reads as 0, 0, 0.
    return running >= web_updater_detail::dottedVersion(*release.minimumSystemVersion);
}

QString WebUpdater::localizedNotes(const Release &release) const
{
    if (!release.notes || release.notes->isEmpty())
        return QString();
    const QList<std::pair<QString, QString>> &notes = *release.notes;
    const auto find = [&notes](const auto &matches) -> std::optional<QString> {
        for (const auto &[code, text] : notes) {
            if (matches(code))
                return text;
        }
        return std::nullopt;
    };
    const QStringList preferred =
        m_environment.preferredLanguages ? m_environment.preferredLanguages() : QStringList();
    // Each language is tried exactly and then by its base before the next one gets a turn. With
    // "de-AT" and "fr" preferred and notes for "de-DE" and "fr", the German notes win. The hyphen
    // added to the base keeps "de" from matching a longer code that merely begins with those
    // letters.
    for (const QString &language : preferred) {
        if (auto exact = find([&](const QString &code) { return code == language; }))
            return *exact;
        const QString base = language.section(u'-', 0, 0);
        if (auto related = find([&](const QString &code) { return code == base || code.startsWith(base + u'-'); }))
            return *related;
    }
    if (auto english = find([](const QString &code) { return code == u"en"_s; }))
        return *english;
    // Neither a preferred language nor plain "en" was found; the list is not empty here, so the
    // first entry exists.
    return notes.first().second;
}

QStringList WebUpdater::noteLines(const QString &notes)
{
    static const QRegularExpression lineBreak(u"\\r\\n|[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"_s);
    QStringList lines;
    for (const QString &piece : notes.split(lineBreak, Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        qsizetype to = piece.size();
        // Markers go from both ends but stay inside the line: "- Faster start *" becomes "Faster
        // start", and "re-open" keeps its hyphen. A line of nothing but markers is dropped and
        // does not count towards the limit.
        while (from < to && web_updater_detail::isNoteMarker(piece.at(from)))
            ++from;
        while (to > from && web_updater_detail::isNoteMarker(piece.at(to - 1)))
            --to;
        if (from == to)
            continue;
        lines << piece.mid(from, to - from);
        if (lines.size() == kMaxNoteLines)
            break;
    }
    return lines;
}

void WebUpdater::offerRelease(const Release &release)
{
    // The offer is set last because a listener may read the actions as soon as it hears of the
    // change. An offer equal to the one held sends no signal, yet its actions are still replaced.
    WebUpdateOffer &holder = offerHolder();
    // Each action keeps its own copy of the release; a later offer replaces both.
    holder.onUpdate = [self = QPointer<WebUpdater>(this), release] {
        if (self)
            self->install(release);
    };
    // Holds the settings rather than the updater, so putting a release off works even after the
    // updater is gone.
    holder.onLater = [store = QPointer<Settings>(&settings()), release] {
        if (store)
            skip(release, *store);
    };
    holder.setOffer(WebUpdateOffer::Offer{release.build, release.version, noteLines(localizedNotes(release))});
}

void WebUpdater::skip(const Release &release, Settings &settings)
{
    // One build is remembered at a time; skipping another overwrites it.
    settings.setInt(QString::fromLatin1(kSkippedBuildKey), release.build);
}

std::optional<QUrl> WebUpdater::checkedPackageURL(const QString &address)
{
    const auto origin = siteOrigin();
    if (!origin)
        return std::nullopt;
    // Tests the text before it is parsed, and the slash after "linux" keeps out sibling paths that
    // merely begin alike. An address with "/linux/%2e%2e/x" passes here and fails at the decoded
    // path below.
    if (!address.startsWith(*origin + u"/linux/"_s) || address.contains(u".."_s))
        return std::nullopt;
    // Strict parsing refuses a malformed address instead of repairing it into one that differs
    // from the text just tested.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s)
        return std::nullopt;
    // A ".." written as escapes is still one for the browser, which would leave "/linux/" with it.
    if (url.path(QUrl::FullyDecoded).contains(u".."_s))
        return std::nullopt;
    const QString siteHost = QUrl(*origin).host();
    if (url.host().isEmpty() || url.host() != siteHost)
        return std::nullopt;
    return url;
}

void WebUpdater::install(const Release &release)
{
    if (m_phase != Phase::idle)
        return;
    // The browser fetches the package and the system's installer checks and installs it; nothing downloaded
    // runs here.
    if (const std::optional<QUrl> package = checkedPackageURL(release.url)) {
        openInBrowser(*package);
        return;
    }
    qCWarning(lcWebUpdater) << "the release's address is not a package of the web site; opening the download page";
    if (const std::optional<QUrl> page = downloadPageURL())
        openInBrowser(*page);
}

std::optional<QUrl> WebUpdater::downloadPageURL()
{
    const auto origin = siteOrigin();
    if (!origin)
        return std::nullopt;
    return QUrl(*origin + u"/#download"_s);
}

void WebUpdater::openDownloadPage()
{
    const std::optional<QUrl> page = downloadPageURL();
    if (!page)
        return;
    // Static, so there is no updater to emit couldNotOpen() from: a failure here is not reported,
    // unlike in openInBrowser().
    private_files::openWithDesktop(*page);
}

void WebUpdater::openInBrowser(const QUrl &address)
{
    // Without a browser the desktop's opener either refuses at once or starts and then finds nothing to open the
    // address with ("no method available"); either way the user is told, with the address to copy.
    const QPointer<WebUpdater> self(this);
    // Used for both outcomes, a refusal at once and a later failure. The later call may come after
    // the updater is gone, hence the guarded pointer and the copied address.
    const auto failed = [self, address] {
        if (self)
            Q_EMIT self->couldNotOpen(address);
    };
    if (!BrowserOpener::shared().openWatched(address, failed)) {
        qCWarning(lcWebUpdater) << "the desktop could not open the update's address";
        failed();
    }
}

QCoro::Task<> checkForUpdatesNow()
{
    // Runs on the shared updater, so the outcome arrives through its signals or its offer; the
    // task itself returns nothing.
    co_await WebUpdater::shared().checkForUpdates(true);
}

} // namespace pelko
