#pragma once
// The on-device packs that offline recording needs: the speech pack of the recording language and the translation
// pack of the pair recording language -> translation target. One object knows their states, downloads and gives
// back the speech pack, keeps the user's choices in the user defaults, and runs a watcher that downloads a pending
// speech pack once the network is unmetered and no recording runs. The translation pack is only reported.
//
// Main thread only. Every task holds the pack weakly and ends quietly when it is gone.
#include "core/cancel_token.h"
#include "model/speech_language.h"
#include "model/translation_language.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class SpeechPackInstallation;
class SpeechPackProvider;
class TranslationPackProvider;

inline constexpr auto kOfflineEnabledKey = "offline.enabled";
inline constexpr auto kOfflinePromptedKey = "offline.prompted";
inline constexpr auto kOfflinePendingLanguageKey = "offline.pendingLanguage";
inline constexpr auto kOfflineReleasedLanguagesKey = "offline.releasedLanguages";

class OfflinePack : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWatcherInterval{15000};
    static constexpr std::chrono::milliseconds kProgressInterval{300};
    static constexpr double kSwitchOnToastSeconds = 8;

    class SpeechState
    {
    public:
        enum class Case : quint8 {
            downloading, systemManaged, failed, waiting, checking, installed, notDownloaded, unsupported, released
        };

        static SpeechState downloading(double progress) { return SpeechState(Case::downloading, progress); }
        // `supported`: the system recognises the language on the device.
        static SpeechState systemManaged(bool supported) { return SpeechState(Case::systemManaged, 0, supported); }
        static SpeechState failed(const QString &message) { return SpeechState(Case::failed, 0, false, message); }
        // `wifi`: waits for an unmetered network (else for the watcher's next turn).
        static SpeechState waiting(bool wifi) { return SpeechState(Case::waiting, 0, wifi); }
        static SpeechState checking() { return SpeechState(Case::checking); }
        static SpeechState installed() { return SpeechState(Case::installed); }
        static SpeechState notDownloaded() { return SpeechState(Case::notDownloaded); }
        static SpeechState unsupported() { return SpeechState(Case::unsupported); }
        static SpeechState released() { return SpeechState(Case::released); }

        Case kind() const { return m_case; }
        double progress() const { return m_progress; }
        // The flag of systemManaged (supported) and of waiting (wifi).
        bool flag() const { return m_flag; }
        QString message() const { return m_message; }

        // Same case and equal payloads; a progress that is not a number equals nothing.
        bool operator==(const SpeechState &) const = default;

    private:
        explicit SpeechState(Case kind, double progress = 0, bool flag = false, QString message = {})
            : m_case(kind), m_progress(progress), m_flag(flag), m_message(std::move(message))
        {
        }
        Case m_case;
        double m_progress;
        bool m_flag;
        QString m_message;
    };

    // noOnDeviceTranslation: the system has no on-device translation to ask at all.
    enum class TranslationState : quint8 {
        checking,
        installed,
        notDownloaded,
        unsupported,
        notNeeded,
        noOnDeviceTranslation
    };

    struct Services {
        std::shared_ptr<SpeechPackProvider> speechPacks;
        std::shared_ptr<TranslationPackProvider> translationPacks;
        // Whether the live recorder exists and is starting, recording or paused. Unset: no recording ever runs.
        std::function<bool()> recordingIsActive;
    };

    // The process's pack, made on first use with this system's providers.
    static OfflinePack &shared();
    explicit OfflinePack(Services services, QObject *parent = nullptr);
    ~OfflinePack() override;

    // Hands in the live recorder's phase; the application sets it once the recorder exists.
    void setRecordingIsActive(std::function<bool()> recordingIsActive);

    SpeechState speech() const { return m_speech; }
    TranslationState translation() const { return m_translation; }
    bool hasWatcher() const { return m_watcher.has_value(); }
    bool hasDownloadTask() const { return m_downloadTask.has_value(); }

    // Switches Offline Mode on or off; returns at once, the states follow in a refresh.
    void setEnabled(bool on);
    // Recomputes both states for the current settings.
    QCoro::Task<> refresh();
    // Starts downloading `language`'s speech pack unless a download runs; returns at once.
    void download(SpeechLanguage language);
    // Stops a running download and gives `language`'s speech pack back to the system; ends after a refresh.
    QCoro::Task<> release(SpeechLanguage language);
    // Starts the watcher unless it runs; returns at once.
    void resumePendingDownload();
    // A new recording in `language` has started: the one-time switch-on with its toast, and the queueing of a
    // missing speech pack; nothing where the system manages its packs. Returns at once.
    void recordingDidStart(SpeechLanguage language);

    // The recording-language setting, en-US when absent or not a language.
    static SpeechLanguage speechLanguageSetting();
    // The translation-target setting, zh-Hans when absent or not a language.
    static TranslationLanguage translationTargetSetting();
    // Nothing removes the key.
    static void setPendingLanguage(std::optional<SpeechLanguage> language);
    static bool isEnabledSetting();

Q_SIGNALS:
    void speechChanged();
    void translationChanged();

private:
    // A running task: its token cancels it, its serial tells it apart from a later task in the same place.
    struct Handle {
        CancelToken token;
        quint64 serial = 0;
    };

    void setSpeech(const SpeechState &state);
    void setTranslation(TranslationState state);
    bool installsPacks() const;
    bool recordingIsActive() const;
    Handle newHandle();
    static std::optional<SpeechLanguage> pendingLanguage();
    static void editReleasedLanguages(SpeechLanguage language, bool add);

    QCoro::Task<SpeechState> speechStatus(SpeechLanguage language);
    QCoro::Task<TranslationState> translationStatus(SpeechLanguage language, TranslationLanguage target);
    QCoro::Task<> watch(Handle handle);
    QCoro::Task<> runDownload(SpeechLanguage language, Handle handle);
    QCoro::Task<> trackProgress(std::shared_ptr<SpeechPackInstallation> installation, CancelToken token);
    QCoro::Task<> queueIfMissing(SpeechLanguage language);

    Services m_services;
    std::optional<Handle> m_watcher;
    SpeechState m_speech = SpeechState::checking();
    TranslationState m_translation = TranslationState::checking;
    std::optional<Handle> m_downloadTask;
    quint64 m_nextSerial = 1;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::OfflinePack::SpeechState)
