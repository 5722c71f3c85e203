/*
 * Pins the texts, defaults and conversion rules of the small choice types for sources, statuses,
 * languages, engines, summaries and appearance. rawValuesAre() drives the raw-text checks for each
 * type, and the other tests compare literal tables with what the types return. Tests of stored
 * choices write to the shared Settings::standard() and then read back through the type, so init()
 * must put a fresh store in place first. The label test changes the live language and therefore
 * applies it before each block of comparisons.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "model/appearance_mode.h"
#include "model/output_language.h"
#include "model/project_status.h"
#include "model/source_kind.h"
#include "model/speech_language.h"
#include "model/summary_language_source.h"
#include "model/summary_purpose.h"
#include "model/summary_style.h"
#include "model/transcription_engine.h"
#include "model/translation_engine.h"
#include "model/translation_segment.h"
#include "support/test_registry.h"

#include <QMimeDatabase>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_project_enumerations_detail {

// The raw texts of every case in order; each reads back as its case, and no other spelling does.
template<typename E>
bool rawValuesAre(const QStringList &expected)
{
    // The texts are gathered while each case is checked, so the final comparison also catches a
    // case that was added, dropped or moved in allCases().
    QStringList raws;
    for (const E value : E::allCases()) {
        raws << value.toRaw();
        if (E::fromRaw(value.toRaw()) != value || E::fromJson(QJsonValue(value.toRaw())) != value)
            return false;
        // Reading is exact: for audio, both AUDIO and the text with a trailing space must give
        // nothing. The upper-case check needs a raw text with at least one lower-case letter,
        // since one already in capitals would equal its own toUpper() and read back.
        if (E::fromRaw(value.toRaw().toUpper()) || E::fromRaw(QString(value.toRaw() + u' ')))
            return false;
        // For audio the expected bytes are ["audio"]. The raw text is put between the quotes
        // unescaped, so this comparison suits raw texts without quotes, backslashes or control
        // characters.
        if (writeJson(JsonArray{value.toJson()}) != "[\"" + value.toRaw().toUtf8() + "\"]")
            return false;
    }
    // A null text and a JSON number must read as no case at all. The fallbacks tested in
    // storedChoices() come on top of this.
    return raws == expected && !E::fromRaw(QString()) && !E::fromJson(QJsonValue(1));
}

// nullopt removes the key, while an empty string is stored as a value. AppearanceMode tells the
// two apart: no value gives light, an empty one gives system.
void storeString(const QString &key, const std::optional<QString> &value)
{
    if (value)
        Settings::standard().setString(key, *value);
    else
        Settings::standard().remove(key);
}

} // namespace

class ProjectEnumerationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so a text,
    // bool or number left under a key by one test can't change what the next one reads.
    void init() { Settings::setStandard(std::make_shared<Settings>()); }

    // A raw text is the form a case takes in JSON and in the settings, so changing one makes data
    // written earlier unreadable as that case. A new case needs its text here at the same position
    // as in allCases().
    void rawValues()
    {
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<SourceKind>({u"audio"_s, u"video"_s, u"pdf"_s, u"docx"_s, u"text"_s, u"subtitle"_s,
                                          u"pasted"_s, u"recording"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<ProjectStatus>({u"imported"_s, u"extracting"_s, u"transcribing"_s, u"analyzing"_s,
                                             u"completed"_s, u"failed"_s, u"recording"_s, u"paused"_s,
                                             u"interrupted"_s, u"handedOff"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<SummaryStyle>({u"concise"_s, u"standard"_s, u"detailed"_s, u"study"_s, u"minutes"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<OutputLanguage>({u"chinese"_s, u"english"_s, u"bilingual"_s, u"japanese"_s,
                                              u"korean"_s, u"french"_s, u"dutch"_s, u"spanish"_s, u"german"_s,
                                              u"vietnamese"_s, u"indonesian"_s, u"russian"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<SpeechLanguage>({u"en-US"_s, u"en-GB"_s, u"zh-CN"_s, u"ja-JP"_s, u"ko-KR"_s,
                                              u"fr-FR"_s, u"nl-NL"_s, u"es-ES"_s, u"ru-RU"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<TranscriptionEngine>({u"onDevice"_s, u"cloud"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<TranslationEngine>({u"system"_s, u"ai"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<SummaryPurpose>({u"study"_s, u"work"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<SummaryLanguageSource>({u"recording"_s, u"translation"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<AppearanceMode>({u"system"_s, u"light"_s, u"dark"_s}));
        QVERIFY(tst_project_enumerations_detail::rawValuesAre<TranslationSegment::State>({u"done"_s, u"failed"_s}));
    }

    void defaultsKeys()
    {
        // The keys are spelled out as literals because a renamed key would leave an earlier choice
        // under the old name, where it is no longer found.
        QCOMPARE(QString(SummaryStyle::kDefaultsKey), u"summary.defaultStyle"_s);
        QCOMPARE(SummaryStyle(SummaryStyle::kDefaultChoice).toRaw(), u"standard"_s);
        QCOMPARE(QString(SpeechLanguage::kDefaultsKey), u"transcription.language"_s);
        QCOMPARE(SpeechLanguage(SpeechLanguage::kDefaultChoice).toRaw(), u"en-US"_s);
        QCOMPARE(QString(TranscriptionEngine::kDefaultsKey), u"transcription.engine"_s);
        QCOMPARE(TranscriptionEngine(TranscriptionEngine::kDefaultChoice).toRaw(), u"onDevice"_s);
        QCOMPARE(QString(TranslationEngine::kDefaultsKey), u"translation.engine"_s);
        QCOMPARE(TranslationEngine(TranslationEngine::kDefaultChoice).toRaw(), u"ai"_s);
        QCOMPARE(QString(TranslationLanguage::kDefaultsKey), u"translation.target"_s);
        QCOMPARE(TranslationLanguage(TranslationLanguage::kDefaultChoice).toRaw(), u"zh-Hans"_s);
        // Purpose and language source have just their keys checked here. Their values for an empty
        // store, study and recording, are covered by the first row of storedChoices().
        QCOMPARE(QString(SummaryPurpose::kDefaultsKey), u"summary.purpose"_s);
        QCOMPARE(QString(SummaryLanguageSource::kDefaultsKey), u"summary.languageSource"_s);
        QCOMPARE(QString(AppearanceMode::kDefaultsKey), u"app.appearance"_s);
        QCOMPARE(AppearanceMode(AppearanceMode::kDefaultChoice).toRaw(), u"light"_s);
    }

    void sourceKindFromFileExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("kind");
        // Matching ignores case (MP3, Mov, AIFF) but is otherwise exact: a leading dot or a
        // trailing space gives no kind, so callers pass the bare extension. pasted and recording
        // are raw texts of kinds, not file extensions, and must not match either. An empty second
        // column means no kind.
        const QList<std::pair<QString, QString>> rows{
            {u"mp3"_s, u"audio"_s}, {u"MP3"_s, u"audio"_s}, {u"wav"_s, u"audio"_s}, {u"m4a"_s, u"audio"_s},
            {u"aac"_s, u"audio"_s}, {u"caf"_s, u"audio"_s}, {u"AIFF"_s, u"audio"_s}, {u"aif"_s, u"audio"_s},
            {u"mp4"_s, u"video"_s}, {u"Mov"_s, u"video"_s}, {u"m4v"_s, u"video"_s}, {u"pdf"_s, u"pdf"_s},
            {u"docx"_s, u"docx"_s}, {u"txt"_s, u"text"_s}, {u"md"_s, u"text"_s}, {u"text"_s, u"text"_s},
            {u"srt"_s, u"subtitle"_s}, {u"vtt"_s, u"subtitle"_s}, {u"mpeg"_s, QString()}, {u"doc"_s, QString()},
            {QString(), QString()}, {u".mp3"_s, QString()}, {u"mp3 "_s, QString()}, {u"pasted"_s, QString()},
            {u"recording"_s, QString()},
        };
        for (const auto &[extension, kind] : rows)
            QTest::newRow(qPrintable(extension.isEmpty() ? u"(empty)"_s : extension)) << extension << kind;
    }
    void sourceKindFromFileExtension()
    {
        QFETCH(QString, extension);
        QFETCH(QString, kind);
        const auto found = SourceKind::fromFileExtension(extension);
        // No kind becomes a null QString, which compares equal to the table's QString(). As no raw
        // text is empty, this can't hide a kind that was found.
        QCOMPARE(found ? found->toRaw() : QString(), kind);
    }

    void statusAndKindTests()
    {
        QVERIFY(SourceKind(SourceKind::audio).isMedia());
        QVERIFY(SourceKind(SourceKind::video).isMedia());
        for (const SourceKind kind : {SourceKind::recording, SourceKind::pdf, SourceKind::pasted})
            QVERIFY(!kind.isMedia());

        // Each status is asked both questions and the hits are gathered, so a status that wrongly
        // joins a group fails the test just as a missing one does. interrupted must stay out of
        // the second list although it has the same title as paused.
        QStringList processing, recordingOrPaused;
        for (const ProjectStatus status : ProjectStatus::allCases()) {
            if (status.isProcessing())
                processing << status.toRaw();
            if (status.isRecordingOrPaused())
                recordingOrPaused << status.toRaw();
        }
        QCOMPARE(processing, (QStringList{u"extracting"_s, u"transcribing"_s, u"analyzing"_s}));
        QCOMPARE(recordingOrPaused, (QStringList{u"recording"_s, u"paused"_s}));
    }

    void labels()
    {
        // The values are built once, before either language is applied, and their titles are read
        // under both. This holds the rule that a title follows the language in force at the call
        // and is not kept in the value.
        const ProjectStatus paused = ProjectStatus::paused;
        const ProjectStatus interrupted = ProjectStatus::interrupted;
        const ProjectStatus handedOff = ProjectStatus::handedOff;
        const SourceKind recording = SourceKind::recording;
        const SourceKind pasted = SourceKind::pasted;
        const SourceKind pdf = SourceKind::pdf;
        const SpeechLanguage british = SpeechLanguage::enGB;
        const SpeechLanguage chinese = SpeechLanguage::zhCN;
        const AppearanceMode dark = AppearanceMode::dark;
        const SummaryPurpose work = SummaryPurpose::work;

        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(paused.title(), u"已暂停"_s);
        QCOMPARE(interrupted.title(), u"已暂停"_s);
        QCOMPARE(handedOff.title(), u"在其他设备上继续"_s);
        QCOMPARE(recording.title(), u"录音"_s);
        QCOMPARE(pasted.title(), u"粘贴文字"_s);
        QCOMPARE(pdf.title(), u"PDF"_s);
        // The region is left out of this title: en-GB reads as plain English in both languages,
        // whereas the title of zh-CN names the spoken form.
        QCOMPARE(british.title(), u"英语"_s);
        QCOMPARE(chinese.title(), u"中文（普通话）"_s);
        QCOMPARE(dark.title(), u"深色"_s);
        QCOMPARE(work.detail(), u"先写结论、决定和待办"_s);

        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(paused.title(), u"Paused"_s);
        QCOMPARE(interrupted.title(), paused.title());
        QCOMPARE(handedOff.title(), u"Continued on another device"_s);
        QCOMPARE(recording.title(), u"Recording"_s);
        QCOMPARE(pasted.title(), u"Pasted text"_s);
        QCOMPARE(pdf.title(), u"PDF"_s);
        QCOMPARE(SourceKind(SourceKind::docx).title(), u"Word"_s);
        QCOMPARE(british.title(), u"English"_s);
        QCOMPARE(chinese.title(), u"Chinese (Mandarin)"_s);
        QCOMPARE(dark.title(), u"Dark"_s);
        QCOMPARE(work.detail(), u"Leads with outcomes, decisions and tasks"_s);
        QCOMPARE(SummaryPurpose(SummaryPurpose::study).detail(), u"Explains concepts and marks exam points"_s);

        // Every catalogue label has an English entry: none reads as its Chinese key.
        const auto hasChinese = [](const QString &text) {
            // 0x3000 is where the block of CJK punctuation starts. Chinese characters and
            // full-width brackets such as U+FF08 lie above it, Latin letters and dashes such as
            // U+2013 below.
            return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
        };
        for (const SourceKind kind : SourceKind::allCases())
            QVERIFY2(!hasChinese(kind.title()), qPrintable(kind.toRaw()));
        for (const ProjectStatus status : ProjectStatus::allCases())
            QVERIFY2(!hasChinese(status.title()), qPrintable(status.toRaw()));
        for (const AppearanceMode mode : AppearanceMode::allCases())
            QVERIFY2(!hasChinese(mode.title()), qPrintable(mode.toRaw()));
    }

    void importableTypes()
    {
        const auto types = SourceKind::importableTypes();
        QStringList names;
        for (const auto &type : types)
            names << type.mimeName;
        // These ten must be present in this order on each system, and mid(10) below relies on
        // their number. A type inserted among them shifts the start of the optional tail, so both
        // places change together.
        QCOMPARE(names.mid(0, 10), (QStringList{u"audio/mpeg"_s, u"audio/x-wav"_s, u"audio/mp4"_s, u"audio/*"_s,
                                                u"video/mp4"_s, u"video/quicktime"_s, u"video/*"_s,
                                                u"application/pdf"_s, u"text/plain"_s, u"text/*"_s}));
        // Word and subtitles follow in this order, each only when the MIME database knows its extension.
        QStringList appended;
        for (const auto &type : types.mid(10)) {
            // The size is checked before first(), which must not be called on an empty list; a
            // failing QCOMPARE leaves the test function.
            QCOMPARE(type.extensions.size(), 1);
            appended << type.extensions.first();
        }
        QStringList known;
        const QMimeDatabase database;
        for (const QString &extension : {u"docx"_s, u"srt"_s, u"vtt"_s}) {
            // For an extension it doesn't know, the database answers with its default type,
            // application/octet-stream. MatchExtension looks at the name alone, so x.docx needs no
            // file on disk. If vtt were unknown, both lists would be docx, srt.
            if (!database.mimeTypeForFile(u"x."_s + extension, QMimeDatabase::MatchExtension).isDefault())
                known << extension;
        }
        QCOMPARE(appended, known);
        // Every extension the importer offers reads back as a kind.
        for (const auto &type : types) {
            for (const QString &extension : type.extensions)
                QVERIFY2(SourceKind::fromFileExtension(extension), qPrintable(extension));
        }
    }

    void speechLanguages_data()
    {
        // code is the bare language of the recording, own the translation language that matches
        // it. They differ just for zh-CN, with zh against zh-Hans, so one can't stand in for the
        // other.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("own");
        QTest::newRow("en-US") << u"en-US"_s << u"en"_s << u"en"_s;
        QTest::newRow("en-GB") << u"en-GB"_s << u"en"_s << u"en"_s;
        QTest::newRow("zh-CN") << u"zh-CN"_s << u"zh"_s << u"zh-Hans"_s;
        QTest::newRow("ja-JP") << u"ja-JP"_s << u"ja"_s << u"ja"_s;
        QTest::newRow("ko-KR") << u"ko-KR"_s << u"ko"_s << u"ko"_s;
        QTest::newRow("fr-FR") << u"fr-FR"_s << u"fr"_s << u"fr"_s;
        QTest::newRow("nl-NL") << u"nl-NL"_s << u"nl"_s << u"nl"_s;
        QTest::newRow("es-ES") << u"es-ES"_s << u"es"_s << u"es"_s;
        QTest::newRow("ru-RU") << u"ru-RU"_s << u"ru"_s << u"ru"_s;
    }
    void speechLanguages()
    {
        QFETCH(QString, raw);
        QFETCH(QString, code);
        QFETCH(QString, own);
        // The optional is dereferenced unchecked, so each row must hold a raw text that fromRaw()
        // reads.
        const SpeechLanguage language = *SpeechLanguage::fromRaw(raw);
        QCOMPARE(language.languageCode(), code);
        QCOMPARE(language.translationLanguage().code(), own);

        // The targets are all translation languages in their usual order, minus the recording's
        // own. Eleven less one leaves ten: en-GB drops en, zh-CN drops zh-Hans.
        QStringList expected;
        for (const TranslationLanguage target : TranslationLanguage::allCases()) {
            if (target.code() != own)
                expected << target.code();
        }
        QStringList targets;
        for (const TranslationLanguage target : language.translationTargets())
            targets << target.code();
        QCOMPARE(targets.size(), 10);
        QCOMPARE(targets, expected);
        // No speech language maps to German, Vietnamese or Indonesian, so these three are never
        // the one left out.
        for (const QString &always : {u"de"_s, u"vi"_s, u"id"_s})
            QVERIFY(targets.contains(always));
    }

    void effectiveTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("effective");
        // A target equal to the spoken language gives way: Chinese turns into English, and the
        // other languages tried turn into Simplified Chinese. Language counts, not region, so en
        // matches en-GB. The last three rows show a differing target passing through unchanged.
        QTest::newRow("Chinese into Chinese") << u"zh-Hans"_s << u"zh-CN"_s << u"en"_s;
        QTest::newRow("Japanese into Japanese") << u"ja"_s << u"ja-JP"_s << u"zh-Hans"_s;
        QTest::newRow("English into British English") << u"en"_s << u"en-GB"_s << u"zh-Hans"_s;
        QTest::newRow("French from English") << u"fr"_s << u"en-US"_s << u"fr"_s;
        QTest::newRow("English from Chinese") << u"en"_s << u"zh-CN"_s << u"en"_s;
        QTest::newRow("Chinese from Russian") << u"zh-Hans"_s << u"ru-RU"_s << u"zh-Hans"_s;
    }
    void effectiveTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, recording);
        QFETCH(QString, effective);
        const auto result = TranslationLanguage::fromRaw(target)->effectiveTarget(*SpeechLanguage::fromRaw(recording));
        QCOMPARE(result.code(), effective);
    }

    void resolvedOutputLanguage()
    {
        // From the recording: the spoken language, whatever the target.
        const QList<std::pair<SpeechLanguage, QString>> spoken{
            {SpeechLanguage::enUS, u"english"_s}, {SpeechLanguage::enGB, u"english"_s},
            {SpeechLanguage::zhCN, u"chinese"_s}, {SpeechLanguage::jaJP, u"japanese"_s},
            {SpeechLanguage::koKR, u"korean"_s},  {SpeechLanguage::frFR, u"french"_s},
            {SpeechLanguage::nlNL, u"dutch"_s},   {SpeechLanguage::esES, u"spanish"_s},
            {SpeechLanguage::ruRU, u"russian"_s}};
        for (const auto &[speech, output] : spoken) {
            // Going through all the targets proves that they have no say here: en-GB gives english
            // for each of them.
            for (const TranslationLanguage target : TranslationLanguage::allCases())
                QCOMPARE(OutputLanguage::resolved(speech, target, SummaryLanguageSource::recording).toRaw(), output);
        }
        // From the translation: the target, whatever the spoken language.
        const QStringList targets{u"chinese"_s, u"english"_s, u"spanish"_s, u"russian"_s, u"french"_s, u"german"_s,
                                  u"dutch"_s, u"japanese"_s, u"korean"_s, u"vietnamese"_s, u"indonesian"_s};
        for (const SpeechLanguage speech : SpeechLanguage::allCases()) {
            // The two lists are paired by index, so targets must follow the order of allCases():
            // index 0 resolves to chinese, index 5 to german. The loop is bounded by targets, so a
            // new translation language needs its entry there to be tested.
            for (qsizetype i = 0; i < targets.size(); ++i) {
                const TranslationLanguage target = TranslationLanguage::allCases()[i];
                QCOMPARE(OutputLanguage::resolved(speech, target, SummaryLanguageSource::translation).toRaw(),
                         targets[i]);
            }
        }
    }

    void storedChoices_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("languageSource");
        QTest::addColumn<QString>("appearance");
        // AppearanceMode has two fallbacks: light with nothing stored, and system for a stored
        // text it doesn't know, such as work, Dark or the empty one. The other two types use one
        // fallback for both situations.
        QTest::newRow("nothing stored") << std::optional<QString>() << u"study"_s << u"recording"_s << u"light"_s;
        QTest::newRow("work") << std::optional<QString>(u"work"_s) << u"work"_s << u"recording"_s << u"system"_s;
        QTest::newRow("Work") << std::optional<QString>(u"Work"_s) << u"study"_s << u"recording"_s << u"system"_s;
        QTest::newRow("translation") << std::optional<QString>(u"translation"_s) << u"study"_s << u"translation"_s
                                     << u"system"_s;
        QTest::newRow("dark") << std::optional<QString>(u"dark"_s) << u"study"_s << u"recording"_s << u"dark"_s;
        QTest::newRow("Dark") << std::optional<QString>(u"Dark"_s) << u"study"_s << u"recording"_s << u"system"_s;
        QTest::newRow("empty") << std::optional<QString>(QString()) << u"study"_s << u"recording"_s << u"system"_s;
    }
    void storedChoices()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, purpose);
        QFETCH(QString, languageSource);
        QFETCH(QString, appearance);
        // One text goes under all three keys, and each type reads it by its own rules. work is a
        // purpose and is taken as such; as a language source it is unknown and gives recording, as
        // an appearance it gives system.
        tst_project_enumerations_detail::storeString(SummaryPurpose::kDefaultsKey, stored);
        tst_project_enumerations_detail::storeString(SummaryLanguageSource::kDefaultsKey, stored);
        tst_project_enumerations_detail::storeString(AppearanceMode::kDefaultsKey, stored);
        QCOMPARE(SummaryPurpose::current().toRaw(), purpose);
        QCOMPARE(SummaryLanguageSource::current().toRaw(), languageSource);
        QCOMPARE(AppearanceMode::stored().toRaw(), appearance);
    }

    void storedChoiceOfAnotherTypeReadsAsAbsent()
    {
        // The appearance gives light here and not system: a value of the wrong type counts as no
        // value, unlike a text that names no case.
        Settings::standard().setBool(SummaryPurpose::kDefaultsKey, true);
        Settings::standard().setInt(AppearanceMode::kDefaultsKey, 2);
        QCOMPARE(SummaryPurpose::current(), SummaryPurpose(SummaryPurpose::study));
        QCOMPARE(AppearanceMode::stored(), AppearanceMode(AppearanceMode::light));
    }

    void britishEnglishChoiceMigrates_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QString>>("afterwards");
        // Only the exact text en-GB is rewritten; en-gb is no raw text of a case and stays as it
        // is. With nothing stored the key must stay absent, so the migration may not write a
        // default.
        QTest::newRow("en-GB") << std::optional<QString>(u"en-GB"_s) << std::optional<QString>(u"en-US"_s);
        QTest::newRow("en-gb untouched") << std::optional<QString>(u"en-gb"_s) << std::optional<QString>(u"en-gb"_s);
        QTest::newRow("ja-JP untouched") << std::optional<QString>(u"ja-JP"_s) << std::optional<QString>(u"ja-JP"_s);
        QTest::newRow("nothing stored") << std::optional<QString>() << std::optional<QString>();
    }
    void britishEnglishChoiceMigrates()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QString>, afterwards);
        tst_project_enumerations_detail::storeString(SpeechLanguage::kDefaultsKey, stored);
        SpeechLanguage::migrateStoredChoice();
        // The stored string itself is compared, not a language read from it, because a fallback on
        // reading could hide what the store really holds.
        QCOMPARE(Settings::standard().stringValue(SpeechLanguage::kDefaultsKey), afterwards);
        SpeechLanguage::migrateStoredChoice(); // a second start changes nothing
        QCOMPARE(Settings::standard().stringValue(SpeechLanguage::kDefaultsKey), afterwards);
    }
};

PELKO_TEST(ProjectEnumerationsTest)
#include "tst_project_enumerations.moc"
