#include "core/settings.h"
#include "core/stored_settings.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class StoredSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Settings::setStandard(nullptr); }

    void aFreshProfileReadsEveryDefaultAndWritesNothing()
    {
        // The profile's own file, as the program has it.
        Settings::setStandard(nullptr);
        Settings &settings = Settings::standard();
        QVERIFY(settings.keys().isEmpty());

        QCOMPARE(StoredSettings::summaryPurpose(), u"study"_s);
        QCOMPARE(StoredSettings::voiceBoost(), true);
        QCOMPARE(StoredSettings::deepgramKeyterms(), true);
        QCOMPARE(StoredSettings::quickRecordEnabled(), true);
        QCOMPARE(StoredSettings::eventsAutoRemind(), true);
        QCOMPARE(StoredSettings::audioInputDeviceUID(), QString());
        QCOMPARE(StoredSettings::translationEngine(), u"ai"_s);
        QCOMPARE(StoredSettings::transcriptionEngine(), u"onDevice"_s);
        QCOMPARE(StoredSettings::summaryDefaultStyle(), u"standard"_s);
        QCOMPARE(StoredSettings::liveEngine(u"deepgram"_s), u"deepgram"_s);
        QCOMPARE(StoredSettings::liveEngine(u"onDevice"_s), u"onDevice"_s);

        const QHash<QString, QVariant> defaults{
            {u"autoFile.enabled"_s, true},
            {u"autoFile.naming"_s, u"ai"_s},
            {u"notes.chained"_s, false},
            {u"llm.provider"_s, u"deepseek"_s},
            {u"llm.baseURL"_s, u"https://api.deepseek.com"_s},
            {u"llm.model"_s, u"deepseek-flash"_s},
            {u"llm.jsonMode"_s, true},
            {u"transcription.baseURL"_s, u"https://api.openai.com/v1"_s},
            {u"transcription.model"_s, u"whisper-1"_s},
        };
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            const StoredSetting *setting = StoredSettings::find(it.key());
            QVERIFY2(setting, qPrintable(it.key()));
            QCOMPARE(StoredSettings::value(settings, *setting), it.value());
        }
        QCOMPARE(StoredSettings::all().size(), 19);

        QVERIFY(settings.keys().isEmpty());
        // Nothing reached the disk either.
        QVERIFY(!QFile::exists(settings.filePath()));
    }

    void strayValuesReadAsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("purpose outside the list") << u"summary.purpose"_s << QVariant(u"x"_s) << QVariant(u"study"_s);
        QTest::newRow("purpose work") << u"summary.purpose"_s << QVariant(u"work"_s) << QVariant(u"work"_s);
        QTest::newRow("bool stored as text") << u"live.voiceBoost"_s << QVariant(u"false"_s) << QVariant(true);
        QTest::newRow("bool off") << u"quickRecord.enabled"_s << QVariant(false) << QVariant(false);
        QTest::newRow("text stored as bool") << u"translation.engine"_s << QVariant(true) << QVariant(u"ai"_s);
        QTest::newRow("system translation") << u"translation.engine"_s << QVariant(u"system"_s)
                                            << QVariant(u"system"_s);
        QTest::newRow("style by another case") << u"summary.defaultStyle"_s << QVariant(u"Detailed"_s)
                                               << QVariant(u"standard"_s);
        // A microphone that is not connected stays as stored.
        QTest::newRow("any device id") << u"recording.audioInputDeviceUID"_s << QVariant(u"usb-42"_s)
                                       << QVariant(u"usb-42"_s);
        QTest::newRow("empty model") << u"llm.model"_s << QVariant(u""_s) << QVariant(u""_s);
    }
    void strayValuesReadAsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        Settings settings;
        if (stored.typeId() == QMetaType::Bool)
            settings.setBool(key, stored.toBool());
        else
            settings.setString(key, stored.toString());
        const StoredSetting *setting = StoredSettings::find(key);
        QVERIFY(setting);
        QCOMPARE(StoredSettings::value(settings, *setting), read);
    }

    void theLiveEngineKeepsAStoredChoice()
    {
        Settings settings;
        settings.setString(u"live.engine"_s, u"soniox"_s);
        QCOMPARE(StoredSettings::liveEngine(u"onDevice"_s, settings), u"soniox"_s);
        settings.setString(u"live.engine"_s, u"whisper"_s);
        QCOMPARE(StoredSettings::liveEngine(u"deepgram"_s, settings), u"deepgram"_s);
    }
};

PELKO_TEST(StoredSettingsTest)

} // namespace pelko

#include "tst_stored_settings.moc"
