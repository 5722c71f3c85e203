#include "audio/offline_pack.h"

#include "audio/pocketsphinx_speech_packs.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/language_subtag.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/network_watch.h"
#include "platform/speech_pack_provider.h"
#include "platform/translation_pack_provider.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace offline_pack_detail {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Two locale identifiers name the same locale whatever their separators and letter case.
bool sameLocale(const QString &a, const QString &b)
{
    return QString(a).replace(u'_', u'-').compare(QString(b).replace(u'_', u'-'), Qt::CaseInsensitive) == 0;
}

} // namespace offline_pack_detail

OfflinePack &OfflinePack::shared()
{
    // Lives for the whole process; this system's packs are the installed PocketSphinx models and no translation.
    static OfflinePack *pack = new OfflinePack(Services{std::make_shared<PocketSphinxSpeechPacks>(),
                                                        std::make_shared<UnavailableTranslationPacks>(), {}});
    return *pack;
}

OfflinePack::OfflinePack(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

OfflinePack::~OfflinePack()
{
    // A sleeping watcher wakes now and ends, instead of waiting on the clock for a pack that is gone.
    if (auto watcher = std::exchange(m_watcher, std::nullopt))
        watcher->token.cancel();
    if (auto download = std::exchange(m_downloadTask, std::nullopt))
        download->token.cancel();
}

void OfflinePack::setRecordingIsActive(std::function<bool()> recordingIsActive)
{
    m_services.recordingIsActive = std::move(recordingIsActive);
}

void OfflinePack::setSpeech(const SpeechState &state)
{
    const bool changed = !(m_speech == state);
    m_speech = state;
    if (changed)
        Q_EMIT speechChanged();
}

void OfflinePack::setTranslation(TranslationState state)
{
    if (m_translation == state)
        return;
    m_translation = state;
    Q_EMIT translationChanged();
}

bool OfflinePack::installsPacks() const
{
    return m_services.speechPacks->kind() == SpeechPackProvider::Kind::installing;
}

bool OfflinePack::recordingIsActive() const
{
    return m_services.recordingIsActive && m_services.recordingIsActive();
}

OfflinePack::Handle OfflinePack::newHandle()
{
    return Handle{CancelToken(), m_nextSerial++};
}

SpeechLanguage OfflinePack::speechLanguageSetting()
{
    const auto stored = Settings::standard().stringValue(SpeechLanguage::kDefaultsKey);
    const auto language = stored ? SpeechLanguage::fromRaw(*stored) : std::nullopt;
    return language.value_or(SpeechLanguage::enUS);
}

TranslationLanguage OfflinePack::translationTargetSetting()
{
    const auto stored = Settings::standard().stringValue(TranslationLanguage::kDefaultsKey);
    const auto language = stored ? TranslationLanguage::fromRaw(*stored) : std::nullopt;
    return language.value_or(TranslationLanguage::zhHans);
}

void OfflinePack::setPendingLanguage(std::optional<SpeechLanguage> language)
{
    const QString key = offline_pack_detail::key(kOfflinePendingLanguageKey);
    if (language)
        Settings::standard().setString(key, language->toRaw());
    else
        Settings::standard().remove(key);
}

bool OfflinePack::isEnabledSetting()
{
    return Settings::standard().boolValue(offline_pack_detail::key(kOfflineEnabledKey)).value_or(false);
}

std::optional<SpeechLanguage> OfflinePack::pendingLanguage()
{
    const auto stored = Settings::standard().stringValue(offline_pack_detail::key(kOfflinePendingLanguageKey));
    return stored ? SpeechLanguage::fromRaw(*stored) : std::nullopt;
}

void OfflinePack::editReleasedLanguages(SpeechLanguage language, bool add)
{
    Settings &settings = Settings::standard();
    const QString key = offline_pack_detail::key(kOfflineReleasedLanguagesKey);
    const QStringList stored = settings.stringListValue(key).value_or(QStringList());
    QSet<QString> languages(stored.begin(), stored.end());
    if (add)
        languages.insert(language.toRaw());
    else
        languages.remove(language.toRaw());
    // A set: written sorted, so the file does not change when the set does not.
    QStringList list(languages.begin(), languages.end());
    list.sort();
    settings.setStringList(key, list);
}

void OfflinePack::setEnabled(bool on)
{
    Settings &settings = Settings::standard();
    settings.setBool(offline_pack_detail::key(kOfflineEnabledKey), on);
    settings.setBool(offline_pack_detail::key(kOfflinePromptedKey), true);
    if (on) {
        // A system that manages its packs itself has nothing to queue.
        if (installsPacks()) {
            setPendingLanguage(speechLanguageSetting());
            resumePendingDownload();
        }
    } else {
        setPendingLanguage(std::nullopt);
        // Only the watcher stops; a download that runs goes on to its end.
        if (auto watcher = std::exchange(m_watcher, std::nullopt))
            watcher->token.cancel();
    }
    runDetached(refresh());
}

QCoro::Task<> OfflinePack::refresh()
{
    QPointer<OfflinePack> self(this);
    const SpeechLanguage language = speechLanguageSetting();
    SpeechState state = co_await speechStatus(language);
    if (!self)
        co_return;
    const QStringList released = Settings::standard()
                                     .stringListValue(offline_pack_detail::key(kOfflineReleasedLanguagesKey))
                                     .value_or(QStringList());
    if (state.kind() == SpeechState::Case::installed && released.contains(language.toRaw())) {
        state = SpeechState::released();
    } else if (state.kind() == SpeechState::Case::notDownloaded && !m_downloadTask && isEnabledSetting()
               && pendingLanguage() == language) {
        state = SpeechState::waiting(!NetworkWatch::shared().unmetered());
    }
    // While this pack's own download runs, its poller owns the progress.
    const bool keepProgress = m_speech.kind() == SpeechState::Case::downloading
                              && state.kind() == SpeechState::Case::downloading && m_downloadTask;
    if (!keepProgress)
        setSpeech(state);

    const TranslationState translation = co_await translationStatus(language, translationTargetSetting());
    if (self)
        setTranslation(translation);
}

QCoro::Task<OfflinePack::SpeechState> OfflinePack::speechStatus(SpeechLanguage language)
{
    const std::shared_ptr<SpeechPackProvider> provider = m_services.speechPacks;
    const QString locale = language.toRaw();
    if (provider->kind() == SpeechPackProvider::Kind::systemManaged) {
        const std::optional<bool> onDevice = co_await provider->onDeviceRecognition(locale);
        co_return onDevice ? SpeechState::systemManaged(*onDevice) : SpeechState::unsupported();
    }
    const std::optional<SpeechPackModule> module = co_await provider->makeModule(locale);
    if (!module)
        co_return SpeechState::unsupported();
    switch (co_await provider->status(*module)) {
    case SpeechPackProvider::Status::downloading: co_return SpeechState::downloading(0);
    case SpeechPackProvider::Status::supported: co_return SpeechState::notDownloaded();
    case SpeechPackProvider::Status::installed: co_return SpeechState::installed();
    case SpeechPackProvider::Status::unsupported:
    case SpeechPackProvider::Status::other: break;
    }
    co_return SpeechState::unsupported();
}

QCoro::Task<OfflinePack::TranslationState> OfflinePack::translationStatus(SpeechLanguage language,
                                                                          TranslationLanguage target)
{
    const std::shared_ptr<TranslationPackProvider> provider = m_services.translationPacks;
    const QString source = language.languageCode();
    // The same language needs no pack, on every system.
    if (languageSubtag(source) == languageSubtag(target.code()))
        co_return TranslationState::notNeeded;
    if (!provider->isAvailable())
        co_return TranslationState::noOnDeviceTranslation;
    switch (co_await provider->status(source, target.code())) {
    case TranslationPackProvider::Status::installed: co_return TranslationState::installed;
    case TranslationPackProvider::Status::supported: co_return TranslationState::notDownloaded;
    case TranslationPackProvider::Status::unsupported:
    case TranslationPackProvider::Status::other: break;
    }
    co_return TranslationState::unsupported;
}

void OfflinePack::download(SpeechLanguage language)
{
    if (m_downloadTask)
        return;
    if (!installsPacks()) {
        // Nothing to download where the system manages the packs; the press only brings the states up to date.
        runDetached(refresh());
        return;
    }
    editReleasedLanguages(language, false);
    const Handle handle = newHandle();
    m_downloadTask = handle;
    runDetached(runDownload(language, handle));
}

QCoro::Task<> OfflinePack::runDownload(SpeechLanguage language, Handle handle)
{
    QPointer<OfflinePack> self(this);
    const std::shared_ptr<SpeechPackProvider> provider = m_services.speechPacks;
    const QString locale = language.toRaw();
    CancelToken poller;
    // Every way out: the poller stops and the handle goes, unless a newer download has taken its place.
    const auto end = [&] {
        poller.cancel();
        if (self && m_downloadTask && m_downloadTask->serial == handle.serial)
            m_downloadTask.reset();
    };
    // A release cancels the task; from then on it writes nothing, the release reports the state.
    const auto gone = [&] { return !self || handle.token.isCancelled(); };

    const std::optional<SpeechPackModule> module = co_await provider->makeModule(locale);
    if (gone())
        co_return end();
    if (!module) {
        setSpeech(SpeechState::unsupported());
        co_return end();
    }
    if (!module->selectedLocales.isEmpty()) {
        const QString first = module->selectedLocales.first();
        const QStringList reserved = co_await provider->reservedLocales();
        const bool isReserved = std::any_of(reserved.begin(), reserved.end(), [&](const QString &locale) {
            return offline_pack_detail::sameLocale(locale, first);
        });
        // A failed reservation is no reason not to install.
        if (!isReserved)
            co_await provider->reserve(first);
    }
    const SpeechPackProvider::InstallationRequest request = co_await provider->installationRequest(*module);
    if (gone())
        co_return end();
    if (request.error) {
        setSpeech(SpeechState::failed(*request.error));
        co_return end();
    }
    if (!request.installation) {
        co_await refresh();
        co_return end();
    }
    setSpeech(SpeechState::downloading(0));
    runDetached(trackProgress(request.installation, poller));
    const std::optional<QString> error = co_await request.installation->downloadAndInstall();
    if (gone())
        co_return end();
    if (error) {
        poller.cancel();
        setSpeech(SpeechState::failed(*error));
        co_return end();
    }
    if (pendingLanguage() == language)
        setPendingLanguage(std::nullopt);
    co_await refresh();
    end();
}

QCoro::Task<> OfflinePack::trackProgress(std::shared_ptr<SpeechPackInstallation> installation, CancelToken token)
{
    QPointer<OfflinePack> self(this);
    while (!token.isCancelled() && self) {
        // Once a refresh has set another state, the download's progress is no longer shown.
        if (m_speech.kind() == SpeechState::Case::downloading)
            setSpeech(SpeechState::downloading(installation->fractionCompleted()));
        co_await Clock::shared().sleep(kProgressInterval, token);
    }
}

QCoro::Task<> OfflinePack::release(SpeechLanguage language)
{
    QPointer<OfflinePack> self(this);
    // The download's own task stops its poller when it wakes.
    if (auto download = std::exchange(m_downloadTask, std::nullopt))
        download->token.cancel();
    if (pendingLanguage() == language)
        setPendingLanguage(std::nullopt);
    editReleasedLanguages(language, true);
    if (installsPacks()) {
        const std::shared_ptr<SpeechPackProvider> provider = m_services.speechPacks;
        const QString locale = language.toRaw();
        const std::optional<SpeechPackModule> module = co_await provider->makeModule(locale);
        if (module && !module->selectedLocales.isEmpty())
            co_await provider->release(module->selectedLocales.first());
        // Every reserved variant of the language goes too: deleting English gives back British English as well.
        const QString code = languageSubtag(locale);
        const QStringList reservedLocales = co_await provider->reservedLocales();
        for (const QString &reserved : reservedLocales) {
            if (languageSubtag(reserved) == code)
                co_await provider->release(reserved);
        }
        if (!self)
            co_return;
    }
    co_await refresh();
}

void OfflinePack::resumePendingDownload()
{
    if (m_watcher)
        return;
    const Handle handle = newHandle();
    m_watcher = handle;
    runDetached(watch(handle));
}

QCoro::Task<> OfflinePack::watch(Handle handle)
{
    QPointer<OfflinePack> self(this);
    while (!handle.token.isCancelled() && self && isEnabledSetting()) {
        const std::optional<SpeechLanguage> pending = pendingLanguage();
        if (!pending)
            break;
        const SpeechState state = co_await speechStatus(*pending);
        // Switched off meanwhile: no download may start after that.
        if (!self || handle.token.isCancelled())
            break;
        const SpeechState::Case found = state.kind();
        if (found == SpeechState::Case::systemManaged || found == SpeechState::Case::installed
            || found == SpeechState::Case::unsupported) {
            setPendingLanguage(std::nullopt);
            co_await refresh();
            break;
        }
        const NetworkWatch &network = NetworkWatch::shared();
        if (!recordingIsActive() && network.isOnline() && network.unmetered() && !m_downloadTask)
            download(*pending);
        co_await refresh();
        if (!self)
            break;
        co_await Clock::shared().sleep(kWatcherInterval, handle.token);
    }
    // Only this loop's own handle: after a switch off and on, a newer loop holds the place.
    if (self && m_watcher && m_watcher->serial == handle.serial)
        m_watcher.reset();
}

void OfflinePack::recordingDidStart(SpeechLanguage language)
{
    // The one automatic switch-on is there to fetch the recording language's pack while the network is up. Where
    // the system brings its recognisers itself there is nothing to fetch, and offline recognition works with the
    // switch on or off: the first recording changes nothing and says nothing.
    if (!NetworkWatch::shared().isOnline() || !installsPacks())
        return;
    Settings &settings = Settings::standard();
    if (!settings.boolValue(offline_pack_detail::key(kOfflinePromptedKey)).value_or(false)) {
        settings.setBool(offline_pack_detail::key(kOfflinePromptedKey), true);
        settings.setBool(offline_pack_detail::key(kOfflineEnabledKey), true);
        QPointer<OfflinePack> self(this);
        SnackbarCenter::shared().show(bilingualText(u"已打开离线识别"_s, u"Offline Mode on"_s), [self] {
            if (self)
                self->setEnabled(false);
        }, kSwitchOnToastSeconds);
    }
    if (isEnabledSetting())
        runDetached(queueIfMissing(language));
}

QCoro::Task<> OfflinePack::queueIfMissing(SpeechLanguage language)
{
    QPointer<OfflinePack> self(this);
    const SpeechState state = co_await speechStatus(language);
    if (!self || state.kind() != SpeechState::Case::notDownloaded || !installsPacks())
        co_return;
    setPendingLanguage(language);
    resumePendingDownload();
}

} // namespace pelko
