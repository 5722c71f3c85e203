/*
 * Turns an error's kind into its user-facing text when asked, putting the payload into the three
 * texts that have a place for it. Nothing is cached, so a later call follows a change of language.
 */
#include "transcription/transcription_error.h"

#include "core/bilingual_text.h"

using namespace Qt::Literals::StringLiterals;

namespace pelko {

QString TranscriptionError::description() const
{
    switch (m_kind) {
    case Kind::localeNotSupported:
        return appLocalized(CatalogueKey(u"设备端语音识别不支持该语言（%@）。"_s, {m_payload}));
    case Kind::exportFailed:
        return appLocalized(CatalogueKey(u"音频预处理失败：%@"_s, {m_payload}));
    case Kind::server:
        return appLocalized(CatalogueKey(u"云端转录失败：%@"_s, {m_payload}));
    case Kind::notAuthorized:
        return appLocalized(u"没有语音识别权限。请到「设置 → 隐私与安全性 → 语音识别」中允许本 App。");
    case Kind::recognizerUnavailable:
        return appLocalized(u"设备端语音识别当前不可用，请稍后再试，或在设置中改用云端转录。");
    case Kind::noAudioTrack:
        return appLocalized(u"这个文件里没有音轨。");
    case Kind::missingAPIKey:
        return appLocalized(u"尚未填写云端转录的 API Key：它存在系统钥匙串的“transcription.apiKey”项里（设置里没有填它的地方）。");
    case Kind::noSpeech:
        return appLocalized(u"没有识别到语音内容。");
    case Kind::offlineAssetsMissing:
        // Both languages are written out here, so a change of wording has to be made in each.
        return bilingualText(u"没有网络，也没有下载离线语音识别：录音照常进行，网络恢复后继续出字幕。可以在设置里打开「离线也能用」。"_s,
                             u"No internet and offline speech recognition isn’t downloaded. Recording continues; "
                             u"captions resume when you’re back online. Turn on Offline Mode in Settings.");
    }
    // The switch has no default, which lets compiler warnings point out a new Kind without a text.
    return {};
}

} // namespace pelko
