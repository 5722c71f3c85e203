/*
 * Checks how the language of the process is chosen, stored and switched, and how texts are then
 * looked up in JSON tables on disk. initTestCase() writes a small set of tables and points
 * StringBundle at them; init() then gives each test an empty settings store and a process that has
 * not yet settled on a language. From there a test either launches with applyAtLaunch() or
 * switches with applyLive(), and compares the stored language, the current one and the looked-up
 * text. Settings, language and table root are process-wide, so the tests rely on these resets.
 */
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/start_up_workers.h"
#include "core/string_bundle.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_bilingual_text_detail {

// Creates the missing parent folders first, as QFile does not. QVERIFY requires a void function,
// and on failure it leaves only this helper while the caller carries on. The file is flushed and
// closed when `file` goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The table folder lives as long as the test object and is shared by the tests, which only read
// from it after initTestCase().
class BilingualTextTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tables;
    // The store currently installed as the standard one, kept here so that tests can plant values
    // and inspect what AppLanguage wrote.
    std::shared_ptr<Settings> m_settings;

    // Stands in for a fresh launch on a system with the given preferred languages. m_settings is
    // left alone, so whatever an earlier "launch" in the same test stored is still there, as it
    // would be on disk.
    void startProcess(const QStringList &systemLanguages)
    {
        AppLanguage::resetForTesting();
        AppLanguage::setSystemLanguagesForTesting(systemLanguages);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Localisation folders of our own: ja and fr have tables (fr in two area files), sw has none at all.
        const QString root = m_tables.path();
        // An empty table is enough to make a localisation exist:
        // launchSkipsLanguagesWithoutFolder() needs the ko folder, not any text in it.
        for (const char *code : {"en", "zh-Hans", "ko"})
            tst_bilingual_text_detail::writeFile(root + u'/' + QLatin1String(code) + QStringLiteral("/Inline.json"), "{}");
        // The keys are the English patterns. The values cover reordered arguments, a translation
        // equal to its key, and percent signs that are not placeholders.
        tst_bilingual_text_detail::writeFile(root + QStringLiteral("/ja/Inline.json"), R"json({
            "Recording": "録音",
            "Done 100%": "完了 100%",
            "From recording: %@": "録音から：%@",
            "%@ of %@": "%2$@ の %1$@",
            "Same": "Same",
            "Odd %@": "奇妙 %d %s 50% %@ %%"
        })json");
        tst_bilingual_text_detail::writeFile(root + QStringLiteral("/fr/Inline.json"), R"json({"Recording": "Enregistrement"})json");
        // The second file of the same language must be merged with Inline.json, not replace it or
        // be passed over; the "fr second area file" row looks up its key.
        tst_bilingual_text_detail::writeFile(root + QStringLiteral("/fr/Inline.review.json"), R"json({"Cards": "Cartes"})json");
        // The catalogue works the other way round from the tables above: one file for all
        // languages, keyed by the Chinese source text. The second entry has English only.
        tst_bilingual_text_detail::writeFile(root + QStringLiteral("/catalogue/core.json"), R"json({
            "文件过大": {"en": "File too large", "ja": "ファイルが大きすぎます"},
            "最多 %lld 个文件（%@）": {"en": "At most %lld files (%@)"}
        })json");
        StringBundle::setRootForTesting(root);
    }
    // The root is static and outlives this object, while m_tables deletes its folder on
    // destruction, so the root must not go on pointing there.
    void cleanupTestCase() { StringBundle::setRootForTesting({}); }

    // Qt Test calls this before every test function and every data row, so rows do not see each
    // other's stored language. The new store is installed before anything asks for the current
    // language, since that answer is then kept.
    void init()
    {
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        startProcess({QStringLiteral("en-US")});
    }

    void languageCodes()
    {
        // Adding or removing a language means changing this count. The loop then makes sure that
        // each raw code leads back to its own case.
        QCOMPARE(AppLanguage::allCases().size(), size_t(12));
        for (AppLanguage language : AppLanguage::allCases())
            QCOMPARE(AppLanguage::fromRaw(language.toRaw()), language);
        QCOMPARE(AppLanguage::fromRaw(u"zh-Hans"), AppLanguage(AppLanguage::zhHans));
        // Codes are matched exactly: neither upper case nor a trailing space is forgiven.
        QVERIFY(!AppLanguage::fromRaw(u"ZH-HANS"));
        QVERIFY(!AppLanguage::fromRaw(u"en "));
        QVERIFY(!AppLanguage::fromRaw(u"de"));
        QCOMPARE(AppLanguage(AppLanguage::ur).nativeName(), QStringLiteral("اردو"));
    }

    void systemPreferences_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        // Only the part before the first separator decides, so the script in zh-Hant-TW is ignored
        // and the result is zh-Hans.
        QTest::newRow("traditional chinese first") << QStringList{u"zh-Hant-TW"_s, u"en"_s} << u"zh-Hans"_s;
        // Unsupported entries are passed over in order of preference, and English is the answer
        // when none is left.
        QTest::newRow("unsupported then french") << QStringList{u"pt-BR"_s, u"fr-CA"_s} << u"fr"_s;
        QTest::newRow("only unsupported") << QStringList{u"pt-BR"_s} << u"en"_s;
        QTest::newRow("underscore region") << QStringList{u"en_GB"_s} << u"en"_s;
        QTest::newRow("bare language") << QStringList{u"ko"_s} << u"ko"_s;
        // The part before the separator is empty here, so the entry is skipped and must not be
        // read as French.
        QTest::newRow("nothing before the separator") << QStringList{u"-fr"_s, u"ja_JP"_s} << u"ja"_s;
        QTest::newRow("empty list") << QStringList{} << u"en"_s;
    }
    void systemPreferences()
    {
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        QCOMPARE(AppLanguage::fromPreferredLanguages(system).toRaw(), expected);

        // A first launch follows the system, stores it and localises the process in it.
        startProcess(system);
        // Every language expected by the rows has a folder, which is why the stored and the
        // current language agree below. Without a folder they part, as
        // launchSkipsLanguagesWithoutFolder() shows.
        AppLanguage::applyAtLaunch();
        QCOMPARE(m_settings->stringValue(u"app.language"_s), expected);
        QCOMPARE(m_settings->stringListValue(u"AppleLanguages"_s), QStringList{expected});
        QCOMPARE(AppLanguage::current().toRaw(), expected);
    }

    void chosenLanguageSurvivesSystemChange()
    {
        startProcess({u"ja-JP"_s});
        AppLanguage::applyLive(AppLanguage::ko);
        startProcess({u"fr-FR"_s}); // next launch, the system language has changed
        AppLanguage::applyAtLaunch();
        // The second launch finds ko already in the settings and keeps it, although the system now
        // asks for French.
        QCOMPARE(AppLanguage::stored(), AppLanguage(AppLanguage::ko));
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::ko));
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << u"en"_s;
        QTest::newRow("unsupported") << QVariant(u"de"_s) << u"en"_s;
        // A stored code goes by the same exact spelling as fromRaw(), so "JA" is not taken for
        // Japanese.
        QTest::newRow("wrong case") << QVariant(u"JA"_s) << u"en"_s;
        QTest::newRow("wrong type") << QVariant(3) << u"en"_s;
        QTest::newRow("korean") << QVariant(u"ko"_s) << u"ko"_s;
    }
    void storedLanguage()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // The "absent" row holds an invalid QVariant and matches neither branch, so the key is
        // never written.
        if (value.typeId() == QMetaType::QString)
            m_settings->setString(u"app.language"_s, value.toString());
        else if (value.isValid())
            m_settings->setInt(u"app.language"_s, value.toInt());
        QCOMPARE(AppLanguage::stored().toRaw(), expected);
    }

    void launchLanguageIsKeptForTheProcess()
    {
        m_settings->setStringList(u"AppleLanguages"_s, {u"ja"_s});
        // The first call to current() reads AppleLanguages and fixes the answer, so the later
        // change to fr has no effect until the next reset. Nothing may ask for the current
        // language before ja is stored.
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::ja));
        m_settings->setStringList(u"AppleLanguages"_s, {u"fr"_s});
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::ja));
    }

    void launchSkipsLanguagesWithoutFolder()
    {
        // sw has no localisation folder: the platform would pick the next preferred one it carries.
        startProcess({u"sw-KE"_s, u"ko-KR"_s});
        AppLanguage::applyAtLaunch();
        // The stored language remains the preferred one, sw, while the current one is the
        // localisation that can be loaded.
        QCOMPARE(AppLanguage::stored(), AppLanguage(AppLanguage::sw));
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::ko));
    }

    void pairLookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        const QString zh = u"来自录音：讲座 100%"_s;
        // Chinese is the first argument of the pair and is returned as it stands, with its own
        // percent sign untouched and no values filled in.
        QTest::newRow("zh ignores english values") << u"zh-Hans"_s << zh << u"From recording: %@"_s
                                                  << QStringList{u"X"_s} << zh;
        // The value carries a percent sign of its own, which must come through as plain text.
        QTest::newRow("en finished text") << u"en"_s << zh << u"From recording: %@"_s << QStringList{u"50% off"_s}
                                          << u"From recording: 50% off"_s;
        // With no values there is no formatting pass, so the lone percent sign at the end
        // survives.
        QTest::newRow("ja verbatim without values") << u"ja"_s << zh << u"Done 100%"_s << QStringList{}
                                                    << u"完了 100%"_s;
        QTest::newRow("ja value filled") << u"ja"_s << zh << u"From recording: %@"_s << QStringList{u"物理"_s}
                                         << u"録音から：物理"_s;
        // The table entry is "%2$@ の %1$@", so the second value, B, comes first.
        QTest::newRow("ja positional") << u"ja"_s << zh << u"%@ of %@"_s << QStringList{u"A"_s, u"B"_s}
                                       << u"B の A"_s;
        // Only %@ takes the value and only %% shrinks to a single sign; %d, %s and "50% " are kept
        // literally.
        QTest::newRow("ja other percent forms stay") << u"ja"_s << zh << u"Odd %@"_s << QStringList{u"v"_s}
                                                     << u"奇妙 %d %s 50% v %"_s;
        // Inserted values are not scanned again, or the %@ inside this one would be taken for a
        // placeholder.
        QTest::newRow("ja value containing percent") << u"ja"_s << zh << u"From recording: %@"_s
                                                     << QStringList{u"%@ %d"_s} << u"録音から：%@ %d"_s;
        // A key missing from the table gives the English text with its values filled in, not the
        // bare pattern.
        QTest::newRow("ja miss gives english") << u"ja"_s << zh << u"Missing %@"_s << QStringList{u"v"_s}
                                               << u"Missing v"_s;
        QTest::newRow("ja identical translation") << u"ja"_s << zh << u"Same"_s << QStringList{} << u"Same"_s;
        QTest::newRow("fr second area file") << u"fr"_s << zh << u"Cards"_s << QStringList{} << u"Cartes"_s;
    }
    void pairLookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, zh);
        QFETCH(QString, pattern);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        const LocalizedText en(pattern, values);
        // Dereferencing is fine only for codes fromRaw() knows, so the rows must name supported
        // languages.
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        QCOMPARE(bilingualText(zh, en), expected);
        // The explicit-language form agrees, and does not move the current language.
        m_settings = std::make_shared<Settings>();
        // A new store and a new English launch wipe out the effect of applyLive(), so the language
        // argument is the only thing that can lead to the expected text.
        Settings::setStandard(m_settings);
        startProcess({u"en"_s});
        QCOMPARE(bilingualText(zh, en, *AppLanguage::fromRaw(language)), expected);
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::en));
    }

    void localizedTextBuilder()
    {
        const LocalizedText text(u"From recording: %@ (%@ min)"_s, {u"T"_s, QString::number(12)});
        // The key keeps its placeholders because it is what the tables are searched by; the text
        // is the finished English, used when no translation is found.
        QCOMPARE(text.key, u"From recording: %@ (%@ min)"_s);
        QCOMPARE(text.arguments, (QStringList{u"T"_s, u"12"_s}));
        QCOMPARE(text.text, u"From recording: T (12 min)"_s);
        LocalizedText built;
        // A number also becomes %@ in the key and is kept as a string, so table keys need no
        // separate integer placeholder.
        built.appendLiteral(u"Page ").appendInterpolation(qint64(3));
        QCOMPARE(built.key, u"Page %@"_s);
        QCOMPARE(built.text, u"Page 3"_s);
        const LocalizedText plain(u"100% done"_s);
        QCOMPARE(plain.key, plain.text);
        QVERIFY(plain.arguments.isEmpty());
    }

    void plainText()
    {
        // init() launched in English, so the second argument comes back here. In Japanese that
        // same English text serves as the table key, and in Chinese the first argument is
        // returned.
        QCOMPARE(bilingualPlainText(u"录音"_s, u"Recording"_s), u"Recording"_s);
        AppLanguage::applyLive(AppLanguage::ja);
        QCOMPARE(bilingualPlainText(u"录音"_s, u"Recording"_s), u"録音"_s);
        QCOMPARE(bilingualPlainText(u"其他"_s, u"Other"_s), u"Other"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(bilingualPlainText(u"录音"_s, u"Recording"_s), u"录音"_s);
    }

    void liveSwitch()
    {
        // Both spies must exist before the switch, as they record only signals emitted after their
        // construction.
        QSignalSpy spy(&NotificationHub::shared(), &NotificationHub::posted);
        QSignalSpy changes(m_settings.get(), &Settings::valueChanged);
        AppLanguage::applyLive(AppLanguage::ur);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), u"pelko.languageChanged"_s);
        // One switch writes exactly three settings, in this order, and posts a single
        // notification.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0).at(0).toString(), u"ui.languageChosen"_s);
        QCOMPARE(changes.at(1).at(0).toString(), u"app.language"_s);
        QCOMPARE(changes.at(2).at(0).toString(), u"AppleLanguages"_s);
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::ur));
        QVERIFY(AppLanguage::current().isRightToLeft());
        AppLanguage::applyLive(AppLanguage::ja);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(bilingualText(u"录音"_s, u"Recording"_s), u"録音"_s);
    }

    void liveLanguageWithoutFolder()
    {
        startProcess({u"ja"_s});
        AppLanguage::applyAtLaunch();
        // The launch has to come first: it settles on ja as the localisation that the lookup below
        // falls back to.
        AppLanguage::applyLive(AppLanguage::sw);
        QCOMPARE(AppLanguage::current(), AppLanguage(AppLanguage::sw));
        // No sw folder: the main lookups answer from the launch localisation (ja).
        QCOMPARE(bilingualText(u"录音"_s, u"Recording"_s), u"録音"_s);
        // Naming sw explicitly bypasses that fallback: there is no sw table, so the English text
        // is returned instead of the Japanese.
        QCOMPARE(bilingualText(u"录音"_s, u"Recording"_s, AppLanguage::sw), u"Recording"_s);
    }

    void catalogue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh source") << u"zh-Hans"_s << u"文件过大"_s << QStringList{} << u"文件过大"_s;
        QTest::newRow("en entry") << u"en"_s << u"文件过大"_s << QStringList{} << u"File too large"_s;
        QTest::newRow("ja entry") << u"ja"_s << u"文件过大"_s << QStringList{} << u"ファイルが大きすぎます"_s;
        // With no entry for the key, the Chinese source text itself is shown, even in English.
        QTest::newRow("no entry resolves to key") << u"en"_s << u"未知"_s << QStringList{} << u"未知"_s;
        // Values arrive as strings and fill the placeholders in order whatever their kind: "5"
        // goes to %lld and "a.txt" to %@.
        QTest::newRow("integer and string values") << u"en"_s << u"最多 %lld 个文件（%@）"_s
                                                   << QStringList{u"5"_s, u"a.txt"_s} << u"At most 5 files (a.txt)"_s;
        // In Chinese the key doubles as the pattern, so it too has its placeholders filled.
        QTest::newRow("zh values") << u"zh-Hans"_s << u"最多 %lld 个文件（%@）"_s
                                   << QStringList{u"5"_s, u"a.txt"_s} << u"最多 5 个文件（a.txt）"_s;
    }
    void catalogue()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        QCOMPARE(appLocalized(CatalogueKey(key, values)), expected);
    }
    void catalogueReadOnAWorker()
    {
        // A lookup made while the start-up's worker is still reading the catalogue waits for the whole of it.
        StringBundle::setRootForTesting(m_tables.path());
        StringBundle::prepareCatalogueInBackground();
        // The result does not depend on how far the worker has got, so this may be called straight
        // after it was started.
        QCOMPARE(StringBundle::catalogueText(u"文件过大"_s, u"ja"_s), u"ファイルが大きすぎます"_s);
        // catalogueText() returns the raw pattern; filling in values is left to appLocalized().
        // For an unknown key it reports a miss, where appLocalized() would give the key.
        QCOMPARE(StringBundle::catalogueText(u"最多 %lld 个文件（%@）"_s, u"en"_s), u"At most %lld files (%@)"_s);
        QVERIFY(!StringBundle::catalogueText(u"未知"_s, u"en"_s));
        // The start-up work is awaited before the test ends, because cleanupTestCase() changes the
        // root next and the folder goes away with the test object.
        awaitStartUpWork();
    }
};

PELKO_TEST(BilingualTextTest)
#include "tst_bilingual_text.moc"
