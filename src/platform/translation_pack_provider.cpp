/*
 * Answers every language pair as unsupported, without looking at it or waiting for anything.
 */
#include "platform/translation_pack_provider.h"

namespace pelko {

TranslationPackProvider::~TranslationPackProvider() = default;

QCoro::Task<TranslationPackProvider::Status> UnavailableTranslationPacks::status(QString, QString)
{
    co_return Status::unsupported;
}

} // namespace pelko
