/*
 * Gives the calls of either provider kind a default answer of "nothing", so a subclass overrides
 * just the ones its system has. Each body is a coroutine that finishes without waiting on
 * anything.
 */
#include "platform/speech_pack_provider.h"

namespace pelko {

SpeechPackProvider::~SpeechPackProvider() = default;

QCoro::Task<std::optional<bool>> SpeechPackProvider::onDeviceRecognition(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<SpeechPackModule>> SpeechPackProvider::makeModule(QString)
{
    co_return std::nullopt;
}

QCoro::Task<SpeechPackProvider::Status> SpeechPackProvider::status(SpeechPackModule)
{
    co_return Status::unsupported;
}

QCoro::Task<SpeechPackProvider::InstallationRequest> SpeechPackProvider::installationRequest(SpeechPackModule)
{
    co_return InstallationRequest{};
}

QCoro::Task<QStringList> SpeechPackProvider::reservedLocales()
{
    co_return QStringList();
}

QCoro::Task<bool> SpeechPackProvider::reserve(QString)
{
    co_return false;
}

QCoro::Task<> SpeechPackProvider::release(QString)
{
    // Needed even with nothing to return: it makes this body a coroutine.
    co_return;
}

} // namespace pelko
