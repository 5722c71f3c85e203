/*
 * Checks how stored settings, saved keys and the account session turn into the values the AI and
 * transcription code uses, and how the one-time settings steps change a profile at launch. The
 * first class starts each test with new Settings and new key storage, writes raw values and reads
 * them back through the snapshot, the session token or the engine type. The second class runs all
 * the launch steps together and compares the touched keys as a single string, such as
 * soniox|1|D|S|-. Settings and key storage are process-wide, so what a test installs stays until
 * it is replaced.
 */
#include "account/account_session.h"
#include "core/app_language.h"
#include "ai/app_settings_snapshot.h"
#include "platform/keychain_store.h"
#include "transcription/live_transcription_engine.h"
#include "core/settings.h"
#include "transcription/settings_migrations.h"
#include "platform/in_memory_key_storage.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_app_settings_snapshot_detail {

// Has both a user and a token, since storedToken() finds no token when the user is absent.
const QByteArray kSignedInSession = R"({"user":{"id":"U1"},"session_token":"tok-1"})";

// Being signed in amounts to this one item in key storage, which is what makes the cloud engines
// available.
void signIn()
{
    QVERIFY(KeychainStore::save(QString::fromLatin1(kSignedInSession), KeychainStore::Key::accountSession));
}

// Every key the one-time steps touch, as text, for comparing one launch's outcome with the next.
QString launchState()
{
    const Settings &s = Settings::standard();
    // An absent text shows as a dash and an absent version as -1. A flag that is false looks the
    // same as an absent one. The five values go in through a single arg() call, so a percent sign
    // in a stored value is not taken for a place marker.
    return u"%1|%2|%3|%4|%5"_s.arg(s.stringValue(u"live.engine"_s).value_or(u"-"_s),
                                   QString::number(s.intValue(u"settings.migration"_s).value_or(-1)),
                                   s.boolValue(u"live.deepgramDefaultApplied"_s).value_or(false) ? u"D"_s : u"-"_s,
                                   s.boolValue(u"live.sonioxDefaultApplied"_s).value_or(false) ? u"S"_s : u"-"_s,
                                   s.stringValue(u"llm.model"_s).value_or(u"-"_s));
}

// Runs the one-time steps in a fixed order. Both default steps can change live.engine; Soniox
// comes last, so a fresh profile ends on soniox with both flags set.
void launch()
{
    migrateSettingsV1();
    applyDeepgramDefault();
    applySonioxDefault();
}

} // namespace

class AppSettingsSnapshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row too, so a provider or session saved by one row
    // cannot reach the next.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    }

    void languageModelDefaults_data()
    {
        QTest::addColumn<QString>("provider"); // "-" leaves it absent
        QTest::addColumn<QString>("storedModel");
        QTest::addColumn<QString>("baseURL");
        QTest::addColumn<QString>("model");
        QTest::newRow("absent") << u"-"_s << QString() << u"https://api.deepseek.com"_s << u"deepseek-flash"_s;
        QTest::newRow("deepseek") << u"deepseek"_s << QString() << u"https://api.deepseek.com"_s
                                  << u"deepseek-flash"_s;
        QTest::newRow("openai") << u"openai"_s << QString() << u"https://api.openai.com/v1"_s << u"gpt-4.1-mini"_s;
        // A custom provider has no default address or model, so both stay empty until the user
        // stores them.
        QTest::newRow("custom") << u"custom"_s << QString() << QString() << QString();
        // An unknown provider name falls back to the same values as an absent one.
        QTest::newRow("unknown name") << u"anthropic"_s << QString() << u"https://api.deepseek.com"_s
                                      << u"deepseek-flash"_s;
        // Provider names are case-sensitive: OpenAI is not openai and ends up with the DeepSeek
        // defaults.
        QTest::newRow("compared exactly") << u"OpenAI"_s << QString() << u"https://api.deepseek.com"_s
                                          << u"deepseek-flash"_s;
        // The stored model replaces only the model; the address still follows the provider.
        QTest::newRow("stored model wins") << u"openai"_s << u"gpt-x"_s << u"https://api.openai.com/v1"_s
                                           << u"gpt-x"_s;
        QTest::newRow("empty model is absent") << u"openai"_s << u""_s << u"https://api.openai.com/v1"_s
                                               << u"gpt-4.1-mini"_s;
    }
    void languageModelDefaults()
    {
        QFETCH(QString, provider);
        QFETCH(QString, storedModel);
        QFETCH(QString, baseURL);
        QFETCH(QString, model);
        if (provider != u"-"_s)
            Settings::standard().setString(u"llm.provider"_s, provider);
        // Tests for null rather than empty, so that a row can leave the key unwritten or store an
        // empty text in it.
        if (!storedModel.isNull())
            Settings::standard().setString(u"llm.model"_s, storedModel);
        const AppSettingsSnapshot snapshot = AppSettingsSnapshot::current();
        QCOMPARE(snapshot.llmBaseURL, baseURL);
        QCOMPARE(snapshot.llmModel, model);
    }

    void valuesOfTheWrongTypeTakeTheirDefault()
    {
        Settings &settings = Settings::standard();
        // The text "false" is not read as a boolean, so JSON mode keeps its default, which is on.
        settings.setString(u"llm.jsonMode"_s, u"false"_s);
        settings.setString(u"transcription.model"_s, u""_s);
        // A number under a text key is ignored, not turned into the address "5".
        settings.setInt(u"transcription.baseURL"_s, 5);
        settings.setString(u"live.deepgramKeyterms"_s, u"false"_s);
        AppSettingsSnapshot snapshot = AppSettingsSnapshot::current();
        QVERIFY(snapshot.llmSupportsJSONMode);
        QCOMPARE(snapshot.transcriptionModel, u"whisper-1"_s);
        QCOMPARE(snapshot.transcriptionBaseURL, u"https://api.openai.com/v1"_s);
        QVERIFY(deepgramKeytermsEnabled());
        // A key that was never saved is reported as no value, not as an empty text.
        QVERIFY(!snapshot.llmAPIKey);
        QVERIFY(!snapshot.transcriptionAPIKey);

        // The same keys now hold values of the right type, which must win over the defaults.
        settings.setBool(u"llm.jsonMode"_s, false);
        settings.setBool(u"live.deepgramKeyterms"_s, false);
        // No provider is stored here, so this address replaces the DeepSeek default.
        settings.setString(u"llm.baseURL"_s, u"http://localhost:11434/v1"_s);
        settings.setString(u"transcription.baseURL"_s, u"https://stt.example/v1"_s);
        settings.setString(u"transcription.model"_s, u"whisper-large"_s);
        // The two API keys are kept in key storage and not in Settings, yet reach the caller
        // through the same snapshot.
        QVERIFY(KeychainStore::save(u"sk-llm"_s, KeychainStore::Key::llmAPIKey));
        QVERIFY(KeychainStore::save(u"sk-stt"_s, KeychainStore::Key::transcriptionAPIKey));
        // The snapshot holds values read at the time of the call, so it has to be taken again to
        // see the writes above.
        snapshot = AppSettingsSnapshot::current();
        QVERIFY(!snapshot.llmSupportsJSONMode);
        QVERIFY(!deepgramKeytermsEnabled());
        QCOMPARE(snapshot.llmBaseURL, u"http://localhost:11434/v1"_s);
        QCOMPARE(snapshot.transcriptionBaseURL, u"https://stt.example/v1"_s);
        QCOMPARE(snapshot.transcriptionModel, u"whisper-large"_s);
        QCOMPARE(snapshot.llmAPIKey, std::optional<QString>(u"sk-llm"_s));
        QCOMPARE(snapshot.transcriptionAPIKey, std::optional<QString>(u"sk-stt"_s));
    }

    void storedToken_data()
    {
        QTest::addColumn<QString>("session"); // empty: no item
        QTest::addColumn<QString>("token");   // empty: none
        QTest::newRow("no item") << QString() << QString();
        QTest::newRow("not JSON") << u"{oops"_s << QString();
        // Valid JSON, but an array has no session_token member to read.
        QTest::newRow("not an object") << u"[\"tok\"]"_s << QString();
        QTest::newRow("empty token") << uR"({"user":{"id":"U1"},"session_token":""})"_s << QString();
        // A number is not converted to text, so this session counts as having no token.
        QTest::newRow("token not text") << uR"({"user":{"id":"U1"},"session_token":7})"_s << QString();
        // A token alone is not enough: without the user the whole session is rejected.
        QTest::newRow("no user") << uR"({"session_token":"tok-1"})"_s << QString();
        QTest::newRow("saved session") << QString::fromLatin1(tst_app_settings_snapshot_detail::kSignedInSession) << u"tok-1"_s;
    }
    void storedToken()
    {
        QFETCH(QString, session);
        QFETCH(QString, token);
        if (!session.isEmpty())
            QVERIFY(KeychainStore::save(session, KeychainStore::Key::accountSession));
        // An empty column means the call must return nullopt, so returning an empty token would
        // fail the row.
        QCOMPARE(AccountSession::storedToken(), token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    }

    void engineRawValues()
    {
        QStringList raws;
        for (LiveTranscriptionEngine engine : LiveTranscriptionEngine::allCases()) {
            raws << engine.toRaw();
            QCOMPARE(LiveTranscriptionEngine::fromRaw(engine.toRaw()), std::optional(engine));
        }
        // Fixes both the spelling and the order of the engines. The raw values are what
        // live.engine stores, so renaming one would make an existing choice unreadable.
        QCOMPARE(raws, (QStringList{u"onDevice"_s, u"soniox"_s, u"deepgram"_s, u"mistral"_s}));
        // Raw values are matched with exact case.
        QVERIFY(!LiveTranscriptionEngine::fromRaw(u"Soniox"_s));
        QVERIFY(!LiveTranscriptionEngine::fromRaw(u"ondevice"_s));
    }

    void availabilityAndDefaultFollowTheSession()
    {
        using E = LiveTranscriptionEngine;
        QVERIFY(E(E::onDevice).isAvailable());
        QVERIFY(!E(E::soniox).isAvailable());
        QVERIFY(!E(E::deepgram).isAvailable());
        // The default must be an engine that can run, so without a session it is the on-device
        // one.
        QCOMPARE(E::defaultChoice(), E(E::onDevice));
        tst_app_settings_snapshot_detail::signIn();
        QVERIFY(E(E::soniox).isAvailable());
        QVERIFY(E(E::deepgram).isAvailable());
        // Signing in does not make every cloud engine available: mistral stays unavailable, and
        // the launch steps move profiles that still name it to soniox.
        QVERIFY(!E(E::mistral).isAvailable());
        QCOMPARE(E::defaultChoice(), E(E::soniox));
    }

    void settingsDescriptions()
    {
        using E = LiveTranscriptionEngine;
        AppLanguage::applyLive(AppLanguage::en);
        QVERIFY(E(E::onDevice).settingsDescription().startsWith(u"Runs on this device when possible. Free."_s));
        // The three cloud engines share one text; it is kept here to compare with the on-device
        // text and later with the Chinese one.
        const QString cloud = E(E::soniox).settingsDescription();
        QCOMPARE(E(E::deepgram).settingsDescription(), cloud);
        QCOMPARE(E(E::mistral).settingsDescription(), cloud);
        QVERIFY(cloud != E(E::onDevice).settingsDescription());
        AppLanguage::applyLive(AppLanguage::zhHans);
        QVERIFY(E(E::onDevice).settingsDescription().startsWith(u"优先在这台设备上识别"_s));
        // The variable still holds the English text, so a difference shows that the description
        // follows the language at the time of the call.
        QVERIFY(E(E::soniox).settingsDescription() != cloud);
    }
};

// There is no init() here. The first test works on the Settings already in place and the others
// install their own, so a test placed ahead of the first one could change its starting state.
class SettingsMigrationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstAndSecondLaunchOnAFreshProfile()
    {
        // The profile's own settings file, so the second launch reads what the first one wrote.
        tst_app_settings_snapshot_detail::launch();
        QCOMPARE(tst_app_settings_snapshot_detail::launchState(), u"soniox|1|D|S|-"_s);
        // Dropping the object stands for quitting the app: the next launch has to load its
        // settings again.
        Settings::setStandard(nullptr);
        tst_app_settings_snapshot_detail::launch();
        QCOMPARE(tst_app_settings_snapshot_detail::launchState(), u"soniox|1|D|S|-"_s);
        // A choice made after the first launch is never overwritten.
        Settings::standard().setString(u"live.engine"_s, u"deepgram"_s);
        // Both flags are already set, so neither default step touches the engine again. In
        // upgrades_data the same deepgram value becomes soniox, because there the Soniox step has
        // not run yet.
        Settings::setStandard(nullptr);
        tst_app_settings_snapshot_detail::launch();
        QCOMPARE(tst_app_settings_snapshot_detail::launchState(), u"deepgram|1|D|S|-"_s);
    }

    void upgrades_data()
    {
        QTest::addColumn<QString>("engine"); // "-" absent
        QTest::addColumn<bool>("deepgramApplied");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mistral, no flags") << u"mistral"_s << false << u"-"_s << u"soniox|1|D|S|-"_s;
        // With the Deepgram step already done, onDevice counts as the user's choice, and the
        // Soniox step leaves it alone.
        QTest::newRow("onDevice after deepgram step") << u"onDevice"_s << true << u"-"_s << u"onDevice|1|D|S|-"_s;
        QTest::newRow("deepgram after deepgram step") << u"deepgram"_s << true << u"-"_s << u"soniox|1|D|S|-"_s;
        QTest::newRow("mistral after deepgram step") << u"mistral"_s << true << u"-"_s << u"soniox|1|D|S|-"_s;
        // A name that matches no known engine is left as it is and not replaced by the default.
        QTest::newRow("unknown engine kept") << u"whisperLive"_s << true << u"-"_s << u"whisperLive|1|D|S|-"_s;
        QTest::newRow("absent after deepgram step") << u"-"_s << true << u"-"_s << u"soniox|1|D|S|-"_s;
        // The stored model equals the current default, so the migration removes it and the last
        // field becomes a dash.
        QTest::newRow("old default model dropped") << u"-"_s << false << u"deepseek-flash"_s
                                                   << u"soniox|1|D|S|-"_s;
        // A model other than that old default passes through the migration unchanged.
        QTest::newRow("chosen model kept") << u"-"_s << false << u"deepseek-chat"_s
                                           << u"soniox|1|D|S|deepseek-chat"_s;
    }
    void upgrades()
    {
        QFETCH(QString, engine);
        QFETCH(bool, deepgramApplied);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        // Every row needs new Settings, or the flags and version written by the row before would
        // turn the steps off.
        Settings::setStandard(std::make_shared<Settings>());
        Settings &settings = Settings::standard();
        if (engine != u"-"_s)
            settings.setString(u"live.engine"_s, engine);
        if (deepgramApplied)
            settings.setBool(u"live.deepgramDefaultApplied"_s, true);
        if (model != u"-"_s)
            settings.setString(u"llm.model"_s, model);
        tst_app_settings_snapshot_detail::launch();
        QCOMPARE(tst_app_settings_snapshot_detail::launchState(), expected);
        // A second launch on the same settings must change nothing, which shows that each step
        // records that it has run.
        tst_app_settings_snapshot_detail::launch();
        QCOMPARE(tst_app_settings_snapshot_detail::launchState(), expected);
    }

    void migrationRunsOnlyBelowVersionOne()
    {
        Settings::setStandard(std::make_shared<Settings>());
        // Version 1 marks the migration as done, so deepseek-flash survives here, while the
        // upgrade row without a version loses it.
        Settings::standard().setInt(u"settings.migration"_s, 1);
        Settings::standard().setString(u"llm.model"_s, u"deepseek-flash"_s);
        migrateSettingsV1();
        QCOMPARE(Settings::standard().stringValue(u"llm.model"_s), std::optional<QString>(u"deepseek-flash"_s));
    }
};

PELKO_TEST(AppSettingsSnapshotTest)
PELKO_TEST(SettingsMigrationsTest)
#include "tst_app_settings_snapshot.moc"
