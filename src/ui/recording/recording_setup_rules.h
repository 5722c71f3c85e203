#pragma once
// What the recording setup pane shows and writes, apart from its widgets: its two widths, the menus' options, the
// language the recording will be in, the translation target it keeps apart from that language, and the input the
// level preview listens to.
#include "audio/audio_input_device.h"
#include "core/stored_settings.h"
#include "model/speech_language.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace pelko {

class Settings;

namespace recording_setup {

// Keys and defaults of the settings the pane reads and writes.
inline constexpr auto kTranslateBeforeStartKey = "phone.translateBeforeStart";
inline constexpr auto kDefaultSpeechLanguage = u"en-US";
inline constexpr auto kDefaultTarget = u"zh-Hans";
inline constexpr auto kDefaultSummarySource = u"translation";
// The summary row shows this while live translation is off, whatever is stored.
inline constexpr auto kSummaryFollowsRecording = u"recording";

// The content column for the free width `w`: 340 ... 520.
double contentWidth(double w);
// The control column of the settings rows for the content width `W`: 130 ... 250.
double controlAreaWidth(double contentWidth);

// (tag, title) in menu order, titles in the app language.
QList<QPair<QString, QString>> recordingLanguageOptions();
QList<QPair<QString, QString>> summaryLanguageOptions();
// Every translation language but the recording language's own, in declared order.
QList<TranslationLanguage> translationTargetOptions(SpeechLanguage recording);

// A raw recording language; a name of no language reads as en-US.
SpeechLanguage speechLanguage(const QString &raw);
// The language of the project being recorded when there is one, else the stored choice.
SpeechLanguage currentRecordingLanguage(const std::optional<QString> &projectLanguageRaw, const QString &storedRaw);
// The target to write after normalisation, or nothing when the stored value stays. A stored name of no language
// counts as Simplified Chinese and is only rewritten when that is the recording language's own.
std::optional<QString> normalizedTarget(const QString &storedTargetRaw, SpeechLanguage recording);
// What the summary row shows: the stored choice while live translation is on, else "recording".
QString summaryRowSelection(bool translateOn, const QString &storedSource);
// The preview's input: the stored device when it is connected, else the system default (nothing).
std::optional<QString> previewDevice(const QList<AudioInputDevice> &devices, const QString &storedUID);

// The pane's settings as stored, defaults filled in.
struct StoredChoices {
    QString language;
    bool translate = false;
    QString target;
    QString summarySource;
    QString inputDevice;
};
StoredChoices storedChoices(const Settings &settings);

// On showing: a recording language that names no language goes back to en-US; then the target normalisation.
void normalizeOnShow(Settings &settings, const std::optional<QString> &projectLanguageRaw);
// After the recording language changed: the target normalisation alone.
void normalizeTarget(Settings &settings, const std::optional<QString> &projectLanguageRaw);

} // namespace recording_setup
} // namespace pelko
