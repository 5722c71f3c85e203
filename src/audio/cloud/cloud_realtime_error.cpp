/*
 * Turns a realtime connection failure into text for the user and into the error type of the live
 * engines. toLiveEngineError() maps the kind and takes its text from description(), so both carry
 * the same wording.
 */
#include "audio/cloud/cloud_realtime_error.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString displayProviderName(const QString &provider)
{
    // The match is exact and case-sensitive; any other spelling shows as the generic cloud name.
    if (provider == u"Pelko"_s)
        return provider;
    return bilingualText(u"云端"_s, u"Cloud"_s);
}

QString providerMessage(const QString &provider, const QString &message)
{
    return displayProviderName(provider) + bilingualText(u"："_s, u": "_s) + message;
}

QString CloudRealtimeError::description() const
{
    switch (kind) {
    case Case::missingKey:
        return bilingualText(u"登录 Pelko 账户后才能用云端转录，这次先用本机识别"_s,
                             u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s);
    case Case::timeout: return appLocalized(CatalogueKey(u"连接 %@ 超时"_s, {displayProviderName(provider)}));
    // These two kinds share one text that names no provider, so only the kind tells them apart.
    case Case::badKey:
    case Case::noCredit: return appLocalized(u"实时转录出错"_s);
    case Case::server: return providerMessage(provider, message);
    }
    return {};
}

LiveEngineError CloudRealtimeError::toLiveEngineError() const
{
    const auto liveKind = [this] {
        switch (kind) {
        case Case::missingKey: return LiveEngineError::Kind::missingKey;
        case Case::timeout: return LiveEngineError::Kind::timeout;
        case Case::badKey: return LiveEngineError::Kind::badKey;
        case Case::noCredit: return LiveEngineError::Kind::noCredit;
        case Case::server: return LiveEngineError::Kind::server;
        }
        // Reached only by a value outside the enum, since every enumerator returns above.
        return LiveEngineError::Kind::other;
    }();
    return {liveKind, description()};
}

} // namespace pelko
