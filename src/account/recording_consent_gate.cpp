/*
 * Keeps this device's recording consent and terms acceptance in the settings and builds the alert
 * that asks for the former. storedConsent and termsAccepted compare a stored version with
 * kCurrentVersion, so changing that constant invalidates older records without erasing them. The
 * two consents have separate keys, and recording one leaves the other alone.
 */
#include "account/recording_consent_gate.h"

#include "core/bilingual_text.h"
#include "core/date.h"
#include "core/dialog_center.h"
#include "core/settings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

bool RecordingConsentGate::storedConsent()
{
    // A missing cloud choice counts as agreement; only a stored false refuses. The current version
    // with no choice gives true, the same version with false gives false.
    return Settings::standard().stringValue(kRecordingVersionKey) == kCurrentVersion && cloudChoice().value_or(true);
}

std::optional<bool> RecordingConsentGate::cloudChoice()
{
    return Settings::standard().boolValue(kCloudTranscriptionKey);
}

void RecordingConsentGate::recordRecordingConsent()
{
    Settings::standard().setString(kRecordingVersionKey, kCurrentVersion);
    // Overwrites an earlier refusal; otherwise storedConsent would stay false even after the user
    // agreed.
    Settings::standard().setBool(kCloudTranscriptionKey, true);
}

bool RecordingConsentGate::termsAccepted()
{
    return Settings::standard().stringValue(kTermsVersionKey) == kCurrentVersion;
}

std::optional<QString> RecordingConsentGate::termsVersionHeader()
{
    if (!termsAccepted())
        return std::nullopt;
    return termsVersion();
}

std::optional<QString> RecordingConsentGate::termsVersion()
{
    // "2026-11-29" passes with its ten digits and hyphens. A version containing a space, say,
    // would give nothing instead of a malformed header.
    return isHeaderSafe(kCurrentVersion) ? std::optional(kCurrentVersion) : std::nullopt;
}

void RecordingConsentGate::recordTermsAcceptance()
{
    Settings::standard().setString(kTermsVersionKey, kCurrentVersion);
    Settings::standard().setDouble(kTermsAtKey, Date::now().timeIntervalSinceReferenceDate());
}

bool RecordingConsentGate::isHeaderSafe(const QString &version)
{
    if (version.size() > 32)
        return false;
    // The ranges are spelled out because QChar's own letter and digit tests also accept characters
    // outside ASCII.
    return std::all_of(version.cbegin(), version.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
               || c == u'-' || c == u'_';
    });
}

DialogModel RecordingConsentGate::dialog(std::function<void()> onContinue, std::function<void()> onClose)
{
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"开始录音前请确认"_s, u"Before You Record"_s);
    model.message = bilingualText(
        u"1. 录音须合法：请遵守所在地法律和学校、机构的规定，在需要时先取得授课人和在场人员的同意。\n\n"
        u"2. 云端实时转录（必需）：录音时声音会经加密连接直接发给语音转写服务商实时转成文字（服务商可能位于你所在国家或地区以外），"
        u"不会保存在 Pelko 服务器上。这是使用 Pelko 录音的必要条件；网络不好时会自动改用本机识别。\n\n"
        u"只需同意一次。如果不同意，将无法使用 Pelko 录音。"_s,
        u"1. Record lawfully: follow local law and your school’s or organization’s rules, and get consent from the "
        u"speaker and others present where required.\n\n"
        u"2. Cloud live transcription (required): while recording, audio is sent over an encrypted connection "
        u"directly to a speech-to-text provider (which may be outside your country or region) and is not stored on "
        u"Pelko’s servers. This is required to record with Pelko; on-device recognition is used automatically when "
        u"the network is poor.\n\n"
        u"You only need to agree once. If you don’t agree, you can’t record with Pelko."_s);
    model.width = 460;
    model.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"同意并开始录音"_s, u"Agree and Start Recording"_s),
                     DialogAction::Kind::normal,
                     [onContinue, onClose] {
                         // The order matters: the caller first learns that the alert has closed,
                         // then the consent is stored, and only then does onContinue run, so a
                         // check of storedConsent made there already succeeds.
                         if (onClose)
                             onClose();
                         recordRecordingConsent();
                         if (onContinue)
                             onContinue();
                     }},
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel,
                     [onClose] {
                         // Nothing is recorded, so storedConsent keeps its earlier answer.
                         if (onClose)
                             onClose();
                     }},
    };
    return model;
}

void RecordingConsentGate::present(std::function<void()> onContinue, std::function<void()> onClose)
{
    DialogCenter::shared().present(dialog(std::move(onContinue), std::move(onClose)));
}

} // namespace pelko
