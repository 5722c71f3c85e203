/*
 * Builds a decoder from a module and then a recogniser, returning null as soon as either is
 * absent, so each decoder that load hands out holds a recogniser.
 */
#include "audio/pocketsphinx_decoder.h"

#include "audio/speech_model.h"
#include "core/module_loader.h"

namespace pelko {

std::unique_ptr<PocketSphinxDecoder> PocketSphinxDecoder::load(const SpeechModel &model)
{
    SpeechModule *speech = loadModule<SpeechModule>();
    if (!speech)
        return nullptr;
    std::unique_ptr<SpeechRecognizer> recognizer =
        speech->loadRecognizer(model.acousticModelPath, model.languageModelPath, model.dictionaryPath);
    if (!recognizer)
        return nullptr;
    // Plain new is needed because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<PocketSphinxDecoder>(new PocketSphinxDecoder(std::move(recognizer)));
}

PocketSphinxDecoder::PocketSphinxDecoder(std::unique_ptr<SpeechRecognizer> recognizer)
    : m_recognizer(std::move(recognizer))
{
}

PocketSphinxDecoder::~PocketSphinxDecoder() = default;

} // namespace pelko
