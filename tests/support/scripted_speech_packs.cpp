/*
 * Answers speech-pack and translation-pack queries from fields that a test fills in, and records
 * reservations, releases and installation requests. An installation is an object of its own that
 * writes its progress into the same status table that status() reads, so later queries see
 * downloading and then installed or, after an error, supported again. OfflinePackWorld puts the
 * shared test services in place for its lifetime.
 */
#include "support/scripted_speech_packs.h"

#include "core/snackbar_center.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace scripted_speech_packs_detail {

class ScriptedInstallation final : public SpeechPackInstallation
{
public:
    ScriptedInstallation(ScriptedSpeechPacks &packs, QString locale) : m_packs(packs), m_locale(std::move(locale)) {}
    double fractionCompleted() const override { return m_packs.fraction; }
    QCoro::Task<std::optional<QString>> downloadAndInstall() override
    {
        // While it runs the system reports the pack as downloading, as a real one does.
        m_packs.statuses.insert(m_locale, SpeechPackProvider::Status::downloading);
        // The local copy of the pointer keeps the gate alive through the wait, even if the test
        // clears installGate meanwhile.
        if (const std::shared_ptr<TestGate> gate = m_packs.installGate)
            co_await gate->wait();
        // Read only after the gate opens, so a test can still choose the outcome while the
        // installation is held.
        if (m_packs.installError) {
            m_packs.statuses.insert(m_locale, SpeechPackProvider::Status::supported);
            co_return std::optional<QString>(m_packs.installError);
        }
        m_packs.statuses.insert(m_locale, SpeechPackProvider::Status::installed);
        co_return std::nullopt;
    }

private:
    // A reference, so the provider must outlive every installation it hands out.
    ScriptedSpeechPacks &m_packs;
    QString m_locale;
};

} // namespace scripted_speech_packs_detail

QCoro::Task<std::optional<bool>> ScriptedSpeechPacks::onDeviceRecognition(QString locale)
{
    if (!recognizers.contains(locale))
        co_return std::nullopt;
    co_return recognizers.value(locale);
}

QCoro::Task<std::optional<SpeechPackModule>> ScriptedSpeechPacks::makeModule(QString locale)
{
    if (!statuses.contains(locale))
        co_return std::nullopt;
    co_return SpeechPackModule{locale, {locale}};
}

QCoro::Task<SpeechPackProvider::Status> ScriptedSpeechPacks::status(SpeechPackModule module)
{
    co_return statuses.value(module.locale, Status::unsupported);
}

QCoro::Task<SpeechPackProvider::InstallationRequest> ScriptedSpeechPacks::installationRequest(SpeechPackModule module)
{
    ++installationRequests;
    // An error wins over nothingToInstall and leaves the status table as it was, though the
    // request has already been counted.
    if (requestError)
        co_return InstallationRequest{std::optional<QString>(requestError), nullptr};
    if (nothingToInstall) {
        statuses.insert(module.locale, Status::installed);
        co_return InstallationRequest{};
    }
    co_return InstallationRequest{
        std::nullopt, std::make_shared<scripted_speech_packs_detail::ScriptedInstallation>(*this, module.locale)};
}

QCoro::Task<QStringList> ScriptedSpeechPacks::reservedLocales()
{
    // A copy: GCC 12 moves a member named in co_return.
    co_return QStringList(reserved);
}

QCoro::Task<bool> ScriptedSpeechPacks::reserve(QString locale)
{
    reserveCalls.append(locale);
    reserved.append(locale);
    co_return true;
}

QCoro::Task<> ScriptedSpeechPacks::release(QString locale)
{
    releaseCalls.append(locale);
    // reserve() appends without looking for duplicates and this removes one entry: a locale
    // reserved twice and released once is still listed once.
    const qsizetype at = reserved.indexOf(locale);
    if (at >= 0)
        reserved.removeAt(at);
    co_return;
}

QCoro::Task<TranslationPackProvider::Status> ScriptedTranslationPacks::status(QString source, QString target)
{
    // The key is direction-sensitive: an entry for "en>de" says nothing about "de>en".
    co_return pairs.value(source + u'>' + target, Status::unsupported);
}

OfflinePackWorld::OfflinePackWorld()
{
    Clock::setShared(clock);
    Settings::setStandard(settings);
    NetworkWatch::setShared(network);
    network->setPath(true, true);
}

OfflinePackWorld::~OfflinePackWorld()
{
    if (const auto &toast = SnackbarCenter::shared().current())
        SnackbarCenter::shared().dismiss(QUuid(toast->id));
    // The shared services are removed in the reverse of the order in which the constructor set
    // them.
    NetworkWatch::setShared(nullptr);
    Settings::setStandard(nullptr);
    Clock::setShared(nullptr);
}

void writeEnglishModelFolder(const QString &folder)
{
    QDir root(folder);
    // Opening a file for writing does not create its folders, so they have to exist before the
    // loop.
    root.mkpath(u"en-us/en-us"_s);
    for (const QString &file : {u"en-us/en-us.lm.bin"_s, u"en-us/cmudict-en-us.dict"_s}) {
        QFile touch(root.filePath(file));
        touch.open(QIODevice::WriteOnly);
    }
}

} // namespace pelko::test
