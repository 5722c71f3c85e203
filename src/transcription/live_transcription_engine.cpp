/*
 * Ties each live recognition engine to its raw text, its shown name and its description, and
 * decides which engines can be used now. Reading raw text goes through allCases() and toRaw(), so
 * both directions share one set of strings. Availability and the default choice depend on the
 * account's stored token, asked for anew at each call.
 */
#include "transcription/live_transcription_engine.h"

#include "account/account_session.h"
#include "core/bilingual_text.h"
#include "core/stored_settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

// The match is exact, case included: "deepgram" is found, "Deepgram" gives none, as does any
// unknown text.
std::optional<LiveTranscriptionEngine> LiveTranscriptionEngine::fromRaw(QStringView raw)
{
    for (LiveTranscriptionEngine engine : allCases()) {
        if (raw == engine.toRaw())
            return engine;
    }
    return std::nullopt;
}

// fromRaw() compares with these strings, so changing one makes it refuse text written with the old
// one.
QString LiveTranscriptionEngine::toRaw() const
{
    switch (m_value) {
    case onDevice: return QStringLiteral("onDevice");
    case soniox: return QStringLiteral("soniox");
    case deepgram: return QStringLiteral("deepgram");
    case mistral: return QStringLiteral("mistral");
    }
    return {};
}

QString LiveTranscriptionEngine::displayName() const
{
    switch (m_value) {
    case onDevice: return QStringLiteral("macOS");
    case soniox: return QStringLiteral("Soniox");
    case deepgram: return QStringLiteral("Deepgram");
    case mistral: return QStringLiteral("Mistral");
    }
    return {};
}

// A new engine needs an entry here as well as in the switches; fromRaw() cannot find it otherwise.
const std::array<LiveTranscriptionEngine, 4> &LiveTranscriptionEngine::allCases()
{
    static const std::array<LiveTranscriptionEngine, 4> cases = {onDevice, soniox, deepgram, mistral};
    return cases;
}

bool LiveTranscriptionEngine::isAvailable() const
{
    switch (m_value) {
    case onDevice: return true;
    case soniox:
    case deepgram: return AccountSession::storedToken().has_value();
    // Still listed by allCases() and readable by fromRaw(), so an engine read back from text may
    // be one that cannot be used.
    case mistral: return false;
    }
    return false;
}

// Tests the same token as isAvailable(), so the default is an engine that is available at that
// moment.
LiveTranscriptionEngine LiveTranscriptionEngine::defaultChoice()
{
    return AccountSession::storedToken() ? soniox : onDevice;
}

QString LiveTranscriptionEngine::settingsDescription() const
{
    if (m_value == onDevice) {
        return bilingualText(u"优先在这台设备上识别，免费；英文不联网也能识别。"_s,
                             u"Runs on this device when possible. Free. English is recognized even offline."_s);
    }
    return bilingualText(u"在云端识别。网络中断时会自动切换到本机识别，录音不会中断。"_s,
                         u"Recognised in the cloud. If the network drops, recognition switches to this device and "
                         u"the recording goes on."_s);
}

bool deepgramKeytermsEnabled()
{
    return StoredSettings::deepgramKeyterms();
}

} // namespace pelko
