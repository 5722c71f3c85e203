#pragma once
// A speech-pack provider whose answers the test writes: per-locale statuses, the outcome of an installation
// request and of the installation itself (held open until the test opens its gate), and the reservations. It
// records what it was asked to reserve and release.
#include "core/clock.h"
#include "core/settings.h"
#include "platform/speech_pack_provider.h"
#include "platform/translation_pack_provider.h"
#include "support/scripted_engine.h"

#include <QHash>

namespace pelko::test {

class ScriptedSpeechPacks final : public SpeechPackProvider
{
public:
    Kind providerKind = Kind::installing;
    // Installing kind: a locale without an entry has no supported locale.
    QHash<QString, Status> statuses;
    // System-managed kind: a locale without an entry has no recogniser.
    QHash<QString, bool> recognizers;
    std::optional<QString> requestError;
    bool nothingToInstall = false;
    std::optional<QString> installError;
    // When set, an installation waits for it before it ends.
    std::shared_ptr<TestGate> installGate;
    double fraction = 0;
    QStringList reserved;
    QStringList reserveCalls;
    QStringList releaseCalls;
    int installationRequests = 0;

    Kind kind() const override { return providerKind; }
    QCoro::Task<std::optional<bool>> onDeviceRecognition(QString locale) override;
    QCoro::Task<std::optional<SpeechPackModule>> makeModule(QString locale) override;
    QCoro::Task<Status> status(SpeechPackModule module) override;
    QCoro::Task<InstallationRequest> installationRequest(SpeechPackModule module) override;
    QCoro::Task<QStringList> reservedLocales() override;
    QCoro::Task<bool> reserve(QString locale) override;
    QCoro::Task<> release(QString locale) override;
};

// A translation-pack provider with on-device translation and a status per "source>target" pair (unsupported
// when missing).
class ScriptedTranslationPacks final : public TranslationPackProvider
{
public:
    QHash<QString, Status> pairs;
    bool isAvailable() const override { return true; }
    QCoro::Task<Status> status(QString source, QString target) override;
};

// What every offline-pack test stands on: a manual clock, an in-memory settings store and a reachable, unmetered
// network, installed as the shared ones while it lives, and the scripted providers. Any toast left is cleared.
struct OfflinePackWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FakeNetworkWatch> network = std::make_shared<FakeNetworkWatch>();
    std::shared_ptr<ScriptedSpeechPacks> speech = std::make_shared<ScriptedSpeechPacks>();
    std::shared_ptr<ScriptedTranslationPacks> translation = std::make_shared<ScriptedTranslationPacks>();

    OfflinePackWorld();
    ~OfflinePackWorld();
    Q_DISABLE_COPY_MOVE(OfflinePackWorld)
};

// Lays out an English PocketSphinx model in `folder` (empty files; only their names count).
void writeEnglishModelFolder(const QString &folder);

} // namespace pelko::test
