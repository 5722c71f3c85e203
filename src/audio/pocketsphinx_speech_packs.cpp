#include "audio/pocketsphinx_speech_packs.h"

#include "audio/speech_model.h"

namespace pelko {

PocketSphinxSpeechPacks::PocketSphinxSpeechPacks(QString modelFolder)
    : m_modelFolder(modelFolder.isEmpty() ? SpeechModel::systemModelFolder() : std::move(modelFolder))
{
}

QCoro::Task<std::optional<bool>> PocketSphinxSpeechPacks::onDeviceRecognition(QString locale)
{
    // Read afresh each time: a model package may have been installed since the last look.
    if (SpeechModel::choose(SpeechModel::installed(m_modelFolder), locale))
        co_return true;
    co_return std::nullopt;
}

} // namespace pelko
