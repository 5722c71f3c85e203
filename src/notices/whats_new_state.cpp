/*
 * Decides whether the what's-new sheet appears after an update and fills it. checkForNewVersion()
 * compares the stored seen version with the running one and starts runCheck(), which waits,
 * fetches the change list, builds items through makeItem(), gives the first picture a moment to
 * load and then sets isShowing. close() records the version as seen, while yield() only hides the
 * sheet and leaves the stored state for a later start. The coroutines run detached on the object's
 * members, so they keep a QPointer and test it after a wait before touching them.
 */
#include "notices/whats_new_state.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/decimal_integer.h"
#include "core/deep_link_kind.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "notices/app_config.h"
#include "notices/notice_api.h"
#include "notices/plain_get.h"
#include "onboarding/onboarding_state.h"
#include "platform/network_policy.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller_view.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrentRun>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace whats_new_state_detail {

// Topics in order, each with its keywords: the first topic with a keyword in a note names its picture.
const QList<std::pair<QString, QStringList>> &shotTopics()
{
    // Order settles ties: "Ask about a deadline" holds keywords of two topics and gets "events",
    // which is tried first. Keywords must be lower case, because defaultShot() lowers the note
    // before searching, and stems such as "summar" match several word forms.
    static const QList<std::pair<QString, QStringList>> topics{
        {u"events"_s,
         {u"event"_s, u"deadline"_s, u"reminder"_s, u"calendar"_s, u"timetable"_s, u"提醒"_s, u"截止"_s, u"日历"_s,
          u"课表"_s, u"待办"_s, u"to-do"_s}},
        {u"ask"_s, {u"ai chat"_s, u"ask"_s, u"question"_s, u"answer"_s, u"提问"_s, u"问答"_s, u"问题"_s}},
        {u"summary"_s, {u"summary"_s, u"summar"_s, u"note"_s, u"mind map"_s, u"总结"_s, u"笔记"_s, u"脑图"_s}},
        {u"record"_s,
         {u"record"_s, u"transcri"_s, u"translat"_s, u"live"_s, u"microphone"_s, u"录音"_s, u"转录"_s, u"翻译"_s,
          u"麦克风"_s}},
        {u"home"_s, {u"home"_s, u"categor"_s, u"folder"_s, u"search"_s, u"主页"_s, u"分类"_s, u"搜索"_s}},
    };
    return topics;
}

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// A list of strings, or nothing when the value is anything else.
std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list << element.toString();
    }
    return list;
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Prefix for QDir's search paths: guideShotName() looks a picture up as "guides:" plus its file
// name, so folders can be added without changing the lookup.
inline constexpr auto kGuidePrefix = "guides";

struct Feature {
    TutorialClip clip;
    QString zh;
    QString en;
};

// The preview's built-in feature texts, in page order.
const QList<Feature> &previewFeatures()
{
    static const QList<Feature> features{
        {TutorialClip::review, u"把课变成复习"_s, u"Turn Classes into Review"_s},
        {TutorialClip::cards, u"卡片和小测验"_s, u"Cards & Quiz"_s},
        {TutorialClip::ask, u"不懂就问"_s, u"Ask When You’re Stuck"_s},
        {TutorialClip::timetable, u"拍张课表，自动排好"_s, u"Your Timetable from a Photo"_s},
        {TutorialClip::record, u"实时翻译"_s, u"Live Translation"_s},
        {TutorialClip::captions, u"边录边看字幕"_s, u"Captions While You Record"_s},
        {TutorialClip::summary, u"停止后，自动整理好"_s, u"Stop, and It’s Sorted for You"_s},
    };
    return features;
}

// Runs on a worker thread, so it works only on its argument and its own locals. A null image
// stands for bytes that cannot be decoded.
QImage decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data has to be set before open(), since QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata, so a rotated photo comes out
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

} // namespace whats_new_state_detail

WhatsNewState &WhatsNewState::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit while a detached check
    // or picture load might still refer to the object.
    static WhatsNewState *instance = new WhatsNewState;
    return *instance;
}

WhatsNewState::WhatsNewState() : WhatsNewState(Environment{})
{
}

WhatsNewState::WhatsNewState(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
}

Clock &WhatsNewState::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &WhatsNewState::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

OnboardingState &WhatsNewState::onboarding() const
{
    return m_environment.onboarding ? *m_environment.onboarding : OnboardingState::shared();
}

QString WhatsNewState::runningVersion() const
{
    return m_environment.version.value_or(appVersion());
}

bool WhatsNewState::busy() const
{
    // An injected answer replaces both checks below, rather than adding to them.
    if (m_environment.busy)
        return m_environment.busy();
    if (const RecordingControllerView *recorder = RecordingControllerView::current(); recorder && recorder->isActive())
        return true;
    if (const ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
        coordinator && !coordinator->tasks().isEmpty())
        return true;
    return false;
}

bool WhatsNewState::skipRequested() const
{
    return onboarding().skipRequested();
}

void WhatsNewState::setItems(QList<Item> items)
{
    if (m_items == items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void WhatsNewState::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    Q_EMIT versionChanged();
}

void WhatsNewState::setPreviewing(bool previewing)
{
    if (m_previewing == previewing)
        return;
    m_previewing = previewing;
    Q_EMIT previewingChanged();
}

// Signals only a real change but calls persistPage() each time, so assigning the same page again
// still stores it once the sheet is showing.
void WhatsNewState::setPage(int page)
{
    const bool changed = m_page != page;
    m_page = page;
    if (changed)
        Q_EMIT pageChanged();
    persistPage();
}

void WhatsNewState::persistPage()
{
    // Nothing is stored before the sheet shows, so the setPage() in runCheck() leaves the saved
    // value as it was. A preview never overwrites the page of a real change list.
    if (!isShowing.value() || m_previewing)
        return;
    // Stored as version, bar, page, for example "2.1|3". restoredPage() expects exactly these two
    // parts and drops the page when the version differs.
    settings().setString(QString::fromLatin1(kPageKey), m_version + u'|' + QString::number(m_page));
}

void WhatsNewState::checkForNewVersion()
{
    if (checking.value() || isShowing.value() || skipRequested())
        return;
    // With the preview setting on, no server check runs at all, even after the preview has been
    // shown. A pending onboarding only postpones the preview, as m_previewed is still false at the
    // next call.
    if (settings().boolValue(QString::fromLatin1(kPreviewKey)).value_or(false)) {
        if (!m_previewed && !onboarding().isPendingOrShowing())
            showPreview();
        return;
    }
    const QString current = runningVersion();
    const std::optional<QString> seen = settings().stringValue(QString::fromLatin1(kSeenVersionKey));
    if (!seen) {
        // A first installation has nothing new to tell.
        settings().setString(QString::fromLatin1(kSeenVersionKey), current);
        return;
    }
    // Any difference counts as a new version, a return to an older one included, because the
    // strings are not ordered.
    if (*seen == current)
        return;
    // Set before the coroutine starts, so a second call during the delay or the download returns
    // at the top instead of starting another check.
    checking.set(true);
    runDetached(runCheck(current));
}

// Takes the version by value because the coroutine outlives its caller. Each path on which the
// object still exists ends in finish(); otherwise checking would stay true and block later checks.
QCoro::Task<> WhatsNewState::runCheck(QString version)
{
    QPointer<WhatsNewState> alive(this);
    const auto finish = [alive] {
        if (!alive)
            return;
        alive->checking.set(false);
        Q_EMIT alive->checkFinished();
    };
    (void)co_await clock().sleepContinuous(kCheckDelay);
    if (!alive)
        co_return;
    // Onboarding may have begun during the delay. The seen version is left alone here, as it is
    // after a failed request below, so a later check tries again.
    if (onboarding().isPendingOrShowing()) {
        finish();
        co_return;
    }
    const std::optional<Changelog> changelog = co_await fetchChangelog(version);
    if (!alive)
        co_return;
    if (!changelog) {
        finish();
        co_return;
    }
    // An answer without usable notes settles the matter: the version is recorded as seen and will
    // not be asked about again.
    if (changelog->texts.isEmpty()) {
        settings().setString(QString::fromLatin1(kSeenVersionKey), version);
        finish();
        co_return;
    }
    QList<Item> items;
    // Takes the first eight notes at most; eleven notes give items with ids 0 to 7. The full guide
    // list is passed on, since makeItem() finds the guide by position.
    for (int i = 0; i < std::min<qsizetype>(changelog->texts.size(), kMaxItems); ++i)
        items << makeItem(i, changelog->texts.at(i), changelog->guides);
    setItems(items);

    // An item with a clip does not need its picture, so only the others are loaded ahead.
    QList<QUrl> pictures;
    for (const Item &item : std::as_const(m_items)) {
        if (item.imageURL && !item.clip)
            pictures << *item.imageURL;
    }
    if (!pictures.isEmpty()) {
        // The later pictures load without anyone waiting for them. Only the first one can hold the
        // sheet back.
        for (qsizetype i = 1; i < pictures.size(); ++i)
            runDetached(prefetchImage(pictures.at(i)));
        const QUrl first = pictures.first();
        runDetached(prefetchImage(first));
        const Milliseconds started = clock().monotonicNow();
        // Polls every 100 ms for up to three seconds and ends early on success or failure, both of
        // which storePicture() records. The load itself may take 20 seconds, so a slow picture can
        // still arrive while the sheet is open. alive is tested first because the other conditions
        // read members.
        while (alive && !m_remoteImages.contains(first) && !m_failedImages.contains(first)
               && clock().monotonicNow() - started < kFirstPictureWait)
            (void)co_await clock().sleep(kPicturePoll);
        if (!alive)
            co_return;
    }
    // Has to come before the sheet shows: persistPage() writes m_version with each page, and
    // close() records it as seen.
    setVersion(version);
    // Checked only now because a link, a recording or onboarding may have come up during the
    // waits. If one did, the items stay set but the seen version is not written.
    if (!m_yielded && !onboarding().isPendingOrShowing() && !busy()) {
        // The page count is the items plus two: three items give pages 0 to 4.
        setPage(restoredPage(settings().stringValue(QString::fromLatin1(kPageKey)), version,
                             int(m_items.size()) + 2));
        isShowing.set(true);
    }
    finish();
}

QCoro::Task<> WhatsNewState::prefetchImage(QUrl url)
{
    // An address that has already loaded or failed is not requested again by this object.
    if (m_remoteImages.contains(url) || m_failedImages.contains(url))
        co_return;
    QPointer<WhatsNewState> alive(this);
    const std::optional<QImage> image = co_await loadImage(url, m_environment.pictures, &clock());
    if (alive)
        storePicture(url, image);
}

// Either outcome must be recorded, since runCheck() waits until the address turns up in one of the
// two collections.
void WhatsNewState::storePicture(const QUrl &url, const std::optional<QImage> &image)
{
    if (image) {
        m_remoteImages.insert(url, *image);
        Q_EMIT remoteImagesChanged();
    } else {
        m_failedImages.insert(url);
        Q_EMIT failedImagesChanged();
    }
}

void WhatsNewState::showPreview()
{
    m_previewed = true;
    // Comes before setPage() and isShowing so that persistPage() and close() already know that
    // nothing of this run is to be stored.
    setPreviewing(true);
    setVersion(runningVersion());
    QList<Item> items;
    const auto &features = whats_new_state_detail::previewFeatures();
    for (int i = 0; i < int(features.size()); ++i) {
        Item item;
        item.id = i;
        item.text = bilingualText(features[i].zh, features[i].en);
        item.shot = u"home"_s;
        item.clip = features[i].clip;
        items << item;
    }
    setItems(items);
    setPage(0);
    isShowing.set(true);
}

void WhatsNewState::close()
{
    // A finished change list needs no saved page any more. The running version stands in when no
    // version has been set, and the flag is cleared last, so its observers find the settings up to
    // date.
    if (!m_previewing) {
        settings().remove(QString::fromLatin1(kPageKey));
        settings().setString(QString::fromLatin1(kSeenVersionKey), m_version.isEmpty() ? runningVersion() : m_version);
    }
    isShowing.set(false);
}

void WhatsNewState::yield()
{
    // Never reset, and read by runCheck() just before showing, so a check still under way cannot
    // bring the sheet up afterwards. Unlike close(), this keeps the saved page and the old seen
    // version. A preview stays open.
    m_yielded = true;
    if (isShowing.value() && !m_previewing)
        isShowing.set(false);
}

WhatsNewState::Item WhatsNewState::makeItem(int position, const QString &text,
                                            const QList<std::optional<Guide>> &guides) const
{
    Item item;
    item.id = position;
    item.text = text;
    // Set for every item, so there is a picture name to fall back on when the guide is missing or
    // its values are refused.
    item.shot = defaultShot(text);
    // The guide list may be shorter than the notes; a position past its end counts as no guide.
    const std::optional<Guide> guide = position < guides.size() ? guides.at(position) : std::nullopt;
    if (!guide)
        return item;
    if (guide->shot) {
        item.guideShot = guideShotName(*guide->shot);
        item.clip = tutorialClipFromRawName(guide->shot->trimmed().toLower());
    }
    if (guide->link)
        item.link = linkURL(*guide->link);
    if (guide->image)
        item.imageURL = pictureURL(*guide->image);
    return item;
}

std::optional<QUrl> WhatsNewState::linkURL(const QString &text)
{
    const QUrl url(whats_new_state_detail::trimmedText(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // The app's own scheme is decided here alone: an unknown place gives nothing and does not go
    // on to the https test.
    if (scheme == QLatin1StringView(kDeepLinkScheme))
        return deepLinkKind(url) != DeepLinkKind::invalid ? std::optional(url) : std::nullopt;
    if (scheme == u"https"_s && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

bool WhatsNewState::isAllowedPicture(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return false;
    // Plain http passes only to this machine, the same exception the network policy makes for the local server.
    return NetworkPolicy::checkedURL(url.toString()).has_value();
}

std::optional<QUrl> WhatsNewState::pictureURL(const QString &text)
{
    const QUrl url(whats_new_state_detail::trimmedText(text), QUrl::StrictMode);
    if (!url.isValid() || !isAllowedPicture(url))
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<WhatsNewState::Changelog>> WhatsNewState::fetchChangelog(QString version)
{
    // Read once, before the wait, so the notes are picked in the language that was requested even
    // if the user switches meanwhile. The version is not part of the query; readChangelog() picks
    // its entry from the reply.
    const QString language = AppLanguage::current().toRaw();
    QList<NoticeAPI::QueryItem> query;
    query.append({u"platform"_s, QString::fromLatin1(kPlatform)});
    query.append({u"lang"_s, language});
    const std::optional<QJsonObject> reply = co_await NoticeAPI::getJSON(u"/v1/app/changelog"_s, std::move(query));
    if (!reply)
        co_return std::nullopt;
    co_return readChangelog(*reply, version, language);
}

std::optional<WhatsNewState::Changelog> WhatsNewState::readChangelog(const QJsonObject &reply, const QString &version,
                                                                     const QString &languageCode)
{
    using namespace whats_new_state_detail;
    // Every malformed shape in this method gives an empty change list rather than no value, which
    // makes runCheck() mark the version as seen.
    const QJsonValue entries = reply.value("entries"_L1);
    if (!entries.isArray())
        return Changelog{};
    const QJsonArray list = entries.toArray();
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            return Changelog{};
    }
    QJsonObject chosen;
    bool found = false;
    for (const QJsonValue &entry : list) {
        const QJsonValue entryVersion = entry.toObject().value("version"_L1);
        // The strings must be equal, so "2.1" does not find "2.1.0". The first match wins if a
        // version appears twice.
        if (entryVersion.isString() && entryVersion.toString() == version) {
            chosen = entry.toObject();
            found = true;
            break;
        }
    }
    if (!found)
        return Changelog{};
    const QJsonValue notesValue = chosen.value("notes"_L1);
    if (!notesValue.isObject())
        return Changelog{};
    const QJsonObject notes = notesValue.toObject();
    std::optional<QStringList> lines;
    // Goes from the exact code to its base language to English: "pt-BR" tries "pt-BR", "pt", then
    // "en". A language with an empty list counts as found and ends the search.
    for (const QString &key : {languageCode, languageCode.section(u'-', 0, 0), u"en"_s}) {
        if ((lines = stringList(notes.value(key))))
            break;
    }
    if (!lines)
        return Changelog{};
    const QJsonValue guideValue = chosen.value("guide"_L1);
    const QJsonArray guides = guideValue.isArray() ? guideValue.toArray() : QJsonArray();
    Changelog changelog;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString note = lines->at(i).trimmed();
        if (note.isEmpty())
            continue;
        changelog.texts << note;
        // The guide is looked up by the note's original position, before blank notes are dropped.
        // Notes "A", "", "C" with guides 0, 1, 2 give the texts "A", "C" with guides 0 and 2, so
        // both lists stay in step.
        if (i < guides.size() && guides.at(i).isObject()) {
            const QJsonObject guide = guides.at(i).toObject();
            changelog.guides << Guide{optionalString(guide, "shot"_L1), optionalString(guide, "link"_L1),
                                      optionalString(guide, "image"_L1)};
        } else {
            changelog.guides << std::nullopt;
        }
    }
    return changelog;
}

std::unique_ptr<QNetworkAccessManager> WhatsNewState::makeImageSession()
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    // The manager does not follow a redirect by itself, so an address that passed
    // isAllowedPicture() is not silently exchanged for an unchecked one.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    auto *cache = new QNetworkDiskCache(manager.get());
    cache->setCacheDirectory(
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"WhatsNewImages"_s));
    cache->setMaximumCacheSize(kPictureCacheBytes);
    manager->setCache(cache);
    return manager;
}

QNetworkAccessManager &WhatsNewState::imageSession()
{
    static QNetworkAccessManager *session = makeImageSession().release();
    return *session;
}

QCoro::Task<std::optional<QImage>> WhatsNewState::loadImage(QUrl url, QNetworkAccessManager *session, Clock *clock)
{
    // Repeated here although pictureURL() has checked the items' addresses, because this method
    // can be called directly with any address.
    if (!isAllowedPicture(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // Uses a stored copy even when it has expired, so a picture seen before needs no new download.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QCoro::Task<PlainGetReply> sending = plainGet(request, clock ? *clock : Clock::shared(), kPictureTimeout,
                                                  session ? session : &imageSession(), kPictureByteLimit);
    const PlainGetReply reply = co_await std::move(sending);
    // The limit itself is already too much: 15,728,640 bytes are refused and one byte less passes.
    if (reply.status != 200 || reply.body.isEmpty() || reply.body.size() >= kPictureByteLimit)
        co_return std::nullopt;
    // Decoding a large picture takes a while: it runs off the main thread.
    const QImage image = co_await QtConcurrent::run(&whats_new_state_detail::decodePicture, reply.body);
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

QString WhatsNewState::defaultShot(const QString &text)
{
    const QString lowered = text.toLower();
    for (const auto &[topic, keywords] : whats_new_state_detail::shotTopics()) {
        for (const QString &keyword : keywords) {
            if (lowered.contains(keyword))
                return topic;
        }
    }
    return u"home"_s;
}

std::optional<QString> WhatsNewState::guideShotName(const QString &shot)
{
    const QString lowered = shot.toLower();
    if (lowered.isEmpty() || lowered.size() > 40)
        return std::nullopt;
    for (const QChar c : lowered) {
        // Dots, slashes and colons are refused, so text from the server cannot lead the file
        // lookup below out of the guide folders.
        const bool asciiLetter = c.unicode() < 128 && c.isLetter();
        if (!asciiLetter && !c.isNumber() && c != u'-')
            return std::nullopt;
    }
    const QString name = u"guide-"_s + lowered + u"-mac"_s;
    // The pictures ship as resources under ":/guides"; more folders may be added to the search path.
    const QLatin1StringView prefix(whats_new_state_detail::kGuidePrefix);
    // Added only while the prefix has no folder, so repeated calls do not pile up the same path.
    if (QDir::searchPaths(prefix).isEmpty())
        QDir::addSearchPath(prefix, u":/guides"_s);
    // The shot "Ask" is looked up as "guides:guide-ask-mac.png". The name is returned without
    // prefix and ending, and only if the file exists.
    if (!QFile::exists(prefix + u':' + name + u".png"_s))
        return std::nullopt;
    return name;
}

int WhatsNewState::restoredPage(const std::optional<QString> &stored, const QString &version, int pageCount)
{
    if (!stored)
        return 0;
    const QStringList parts = stored->split(u'|');
    if (parts.size() != 2 || parts.at(0) != version)
        return 0;
    const std::optional<qint64> number = parseDecimalInteger(parts.at(1));
    // std::clamp needs a lower bound no greater than the upper one, so a page count below one has
    // to leave here.
    if (!number || pageCount < 1)
        return 0;
    // Clamped before narrowing to int, so a huge stored number cannot wrap. A stored 9 with five
    // pages gives 4, which covers a list that has become shorter.
    return int(std::clamp<qint64>(*number, 0, pageCount - 1));
}

} // namespace pelko
