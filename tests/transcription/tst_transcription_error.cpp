/*
 * Pins the exact Chinese and English text of each transcription error listed here. Every row holds
 * an error and its two texts; descriptions() switches the in-app language with applyLive() and
 * asks the same error object for its text after each switch. The comparison is exact, so a change
 * of wording, spacing or punctuation in either language has to be made in the row as well.
 */
#include "core/app_language.h"
#include "support/test_registry.h"
#include "transcription/transcription_error.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;


class TranscriptionErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after every row, including a failed one. A failing QCOMPARE returns from
    // the test early, so a reset at the end of descriptions() would be skipped.
    void cleanup() { AppLanguage::setSystemLanguagesForTesting(std::nullopt); }

    void descriptions_data()
    {
        QTest::addColumn<TranscriptionError>("error");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");

        // The code sits in full-width brackets in Chinese and in plain ones in English, so the
        // punctuation belongs to each translation and not to the payload.
        QTest::newRow("localeNotSupported") << TranscriptionError::localeNotSupported(u"xx-XX"_s)
                                            << u"设备端语音识别不支持该语言（xx-XX）。"_s
                                            << u"On-device speech recognition doesn't support this language (xx-XX)."_s;
        QTest::newRow("exportFailed") << TranscriptionError::exportFailed(u"disk full"_s)
                                      << u"音频预处理失败：disk full"_s << u"Couldn't prepare the audio: disk full"_s;
        // An empty reason leaves the sentence open: the English text keeps its colon and the space
        // after it, so the result must not be trimmed.
        QTest::newRow("exportFailed, no reason") << TranscriptionError::exportFailed({}) << u"音频预处理失败："_s
                                                 << u"Couldn't prepare the audio: "_s;
        QTest::newRow("server") << TranscriptionError::server(u"HTTP 500"_s) << u"云端转录失败：HTTP 500"_s
                                << u"Cloud transcription failed: HTTP 500"_s;
        QTest::newRow("server, no reason") << TranscriptionError::server({}) << u"云端转录失败："_s
                                           << u"Cloud transcription failed: "_s;
        // A payload is written in as it is, never read as a pattern.
        QTest::newRow("reason with a placeholder") << TranscriptionError::server(u"50% %@ done"_s)
                                                   << u"云端转录失败：50% %@ done"_s
                                                   << u"Cloud transcription failed: 50% %@ done"_s;
        // From here on the errors carry no payload, and their texts are fixed.
        QTest::newRow("notAuthorized")
            << TranscriptionError::notAuthorized()
            << u"没有语音识别权限。请到「设置 → 隐私与安全性 → 语音识别」中允许本 App。"_s
            << u"Pelko has no access to speech recognition. Allow it under Settings → Privacy & Security → Speech "
               u"Recognition."_s;
        QTest::newRow("recognizerUnavailable")
            << TranscriptionError::recognizerUnavailable()
            << u"设备端语音识别当前不可用，请稍后再试，或在设置中改用云端转录。"_s
            << u"On-device speech recognition isn't available right now. Try again later, or switch to cloud "
               u"transcription in Settings."_s;
        QTest::newRow("noAudioTrack") << TranscriptionError::noAudioTrack() << u"这个文件里没有音轨。"_s
                                      << u"This file has no audio track."_s;
        // Adjacent literals are joined by the compiler and the suffix applies to the whole, so
        // each column still gets one string.
        QTest::newRow("missingAPIKey") << TranscriptionError::missingAPIKey()
                                       << u"尚未填写云端转录的 API Key：它存在系统钥匙串的“transcription.apiKey”项里"
                                          u"（设置里没有填它的地方）。"_s
                                       << u"No API key for cloud transcription yet: it is kept in the system keyring "
                                          u"as “transcription.apiKey” (Settings has no field for it)."_s;
        QTest::newRow("noSpeech") << TranscriptionError::noSpeech() << u"没有识别到语音内容。"_s
                                  << u"No speech was recognised."_s;
        // The English text here uses curly apostrophes, while rows such as recognizerUnavailable
        // use straight ones; the comparison tells them apart.
        QTest::newRow("offlineAssetsMissing")
            << TranscriptionError::offlineAssetsMissing()
            << u"没有网络，也没有下载离线语音识别：录音照常进行，网络恢复后继续出字幕。可以在设置里打开「离线也能用」。"_s
            << u"No internet and offline speech recognition isn’t downloaded. Recording continues; captions resume "
               u"when you’re back online. Turn on Offline Mode in Settings."_s;
    }

    // Each text follows the in-app language at the time it is asked for.
    void descriptions()
    {
        QFETCH(TranscriptionError, error);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // The error was built in descriptions_data(), before this switch, so its text has to be
        // looked up at each call and can't be fixed at construction.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(error.description(), chinese);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(error.description(), english);
    }
};

PELKO_TEST(TranscriptionErrorTest)
#include "tst_transcription_error.moc"
