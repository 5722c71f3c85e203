#include "ai/llm_error.h"
#include "core/app_language.h"
#include "core/notification_hub.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;


namespace tst_llm_error_detail {

int accountChecks(const QSignalSpy &spy)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        count += arguments.at(0).toString() == u"pelko.accountCheck"_s;
    return count;
}

} // namespace tst_llm_error_detail

class LLMErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::applyLive(AppLanguage::en); }

    void descriptions_data()
    {
        QTest::addColumn<LLMError>("error");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");

        const QString unavailableZh = u"AI 服务暂时不可用，请稍后再试。"_s;
        const QString unavailableEn = u"AI is temporarily unavailable. Try again later."_s;
        QTest::newRow("http 429") << LLMError::http(429, u"slow down"_s) << u"AI 现在有点忙，请稍后再试。"_s
                                  << u"AI is a bit busy right now. Try again shortly."_s;
        QTest::newRow("http 402") << LLMError::http(402, {}) << u"账户余额不足（402）。"_s
                                  << u"Insufficient account balance (402). "_s;
        QTest::newRow("http 401") << LLMError::http(401, {}) << u"API Key 无效或已过期（401）。"_s
                                  << u"The API key is invalid or expired (401). "_s;
        // The job time-outs are shown as an unavailable service; the server's message never is.
        QTest::newRow("http 504 job time-out") << LLMError::http(504, u"Summary timed out"_s) << unavailableZh
                                               << unavailableEn;
        QTest::newRow("http 500") << LLMError::http(500, u"secret detail"_s) << unavailableZh << unavailableEn;
        QTest::newRow("invalidJSON") << LLMError::invalidJSON(u"50% %@"_s) << u"AI 返回的内容格式不正确，请重试。（50% %@）"_s
                                     << u"The AI response wasn’t in the expected format. Please retry. (50% %@)"_s;
        QTest::newRow("missingAPIKey") << LLMError::missingAPIKey()
                                       << u"尚未填写 AI 服务的 API Key。请到「设置 → AI 服务」中填写。"_s
                                       << u"No API key for the AI service yet. Add it in Settings → AI Service."_s;
        QTest::newRow("signInRequired")
            << LLMError::signInRequired() << u"请先登录 Pelko 账户再使用 AI 功能（左下角账户菜单 → 登录）。"_s
            << u"Sign in to your Pelko account to use AI features (account menu → Sign In)."_s;
        QTest::newRow("accountBanned") << LLMError::accountBanned() << u"这个账户已被停用，暂时不能使用 AI 功能。"_s
                                       << u"This account has been disabled, so AI features aren’t available."_s;
        QTest::newRow("serviceUnavailable") << LLMError::serviceUnavailable() << unavailableZh << unavailableEn;
        QTest::newRow("invalidBaseURL") << LLMError::invalidBaseURL() << u"AI 服务的接口地址无效。"_s
                                        << u"The AI service address is invalid."_s;
        QTest::newRow("emptyResponse") << LLMError::emptyResponse() << u"AI 服务没有返回内容。"_s
                                       << u"The AI service returned nothing."_s;
        QTest::newRow("streamUnsupported") << LLMError::streamUnsupported() << u"当前服务暂不支持流式回复。"_s
                                           << u"Streaming is unavailable for this service."_s;
        QTest::newRow("truncated") << LLMError::truncated() << u"AI 输出过长被截断，请点「重试」。"_s
                                   << u"The AI output was too long and got cut off. Click Retry."_s;
    }

    // Each text follows the in-app language at the time it is asked for.
    void descriptions()
    {
        QFETCH(LLMError, error);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(error.errorDescription(), chinese);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(error.errorDescription(), english);
    }

    // A project keeps the failure text of the language it failed in: the sign-in text is known in every language,
    // whichever the interface shows now; another failure's text is not taken for it.
    void signInTextIsKnownInEveryLanguage()
    {
        for (AppLanguage written : AppLanguage::allCases()) {
            AppLanguage::applyLive(written);
            const QString signIn = LLMError::signInRequired().errorDescription();
            const QString other = LLMError::serviceUnavailable().errorDescription();
            AppLanguage::applyLive(written == AppLanguage::zhHans ? AppLanguage::ja : AppLanguage::zhHans);
            QVERIFY2(LLMError::isSignInRequiredText(signIn), qPrintable(signIn));
            QVERIFY2(!LLMError::isSignInRequiredText(other), qPrintable(other));
            QVERIFY(!LLMError::isSignInRequiredText(signIn.left(signIn.size() - 1)));
        }
    }

    void fromErrorBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<LLMError>>("expected");

        const std::optional<LLMError> none;
        QTest::newRow("401 unauthorized") << QByteArray(R"({"error":{"code":"unauthorized"}})") << 401
                                          << std::optional(LLMError::signInRequired());
        QTest::newRow("401 without JSON") << QByteArray("<html>denied</html>") << 401
                                          << std::optional(LLMError::signInRequired());
        QTest::newRow("401 with an unknown code") << QByteArray(R"({"error":{"code":"nope"}})") << 401
                                                  << std::optional(LLMError::signInRequired());
        QTest::newRow("unauthorized on 403") << QByteArray(R"({"error":{"code":"unauthorized"}})") << 403
                                             << std::optional(LLMError::signInRequired());
        QTest::newRow("stream_unsupported") << QByteArray(R"({"error":{"code":"stream_unsupported"}})") << 400
                                            << std::optional(LLMError::streamUnsupported());
        for (const char *code : {"ai_paused", "provider_unavailable", "provider_timeout"})
            QTest::addRow("503 %s", code) << (R"({"error":{"code":")" + QByteArray(code) + R"("}})") << 503
                                          << std::optional(LLMError::serviceUnavailable());
        QTest::newRow("503 other code") << QByteArray(R"({"error":{"code":"overloaded","message":"m"}})") << 503
                                        << none;
        QTest::newRow("code in other letter case") << QByteArray(R"({"error":{"code":"Provider_Timeout"}})") << 503
                                                   << none;
        QTest::newRow("top-level code") << QByteArray(R"({"code":"provider_timeout"})") << 503 << none;
        QTest::newRow("numeric code") << QByteArray(R"({"error":{"code":503}})") << 503 << none;
        QTest::newRow("error as text") << QByteArray(R"({"error":"provider_timeout"})") << 503 << none;
        QTest::newRow("HTML page") << QByteArray("<html><body>Bad gateway</body></html>") << 502 << none;
        QTest::newRow("empty body") << QByteArray() << 500 << none;
    }

    void fromErrorBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(std::optional<LLMError>, expected);
        QCOMPARE(LLMError::fromErrorBody(body, status), expected);
    }

    // The account check is asked for once, after the error is back with the caller.
    void accountBannedAsksForOneAccountCheck()
    {
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);
        const auto error = LLMError::fromErrorBody(R"({"error":{"code":"account_banned"}})", 403);
        QCOMPARE(error, std::optional(LLMError::accountBanned()));
        QCOMPARE(tst_llm_error_detail::accountChecks(posted), 0);
        QTRY_COMPARE(tst_llm_error_detail::accountChecks(posted), 1);
        QCoreApplication::processEvents();
        QCOMPARE(tst_llm_error_detail::accountChecks(posted), 1);

        // Other codes never ask for it.
        LLMError::fromErrorBody(R"({"error":{"code":"ai_paused"}})", 503);
        LLMError::fromErrorBody(R"({"error":{"code":"unauthorized"}})", 401);
        QCoreApplication::processEvents();
        QCOMPARE(tst_llm_error_detail::accountChecks(posted), 1);
    }

    void httpFailureMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QTest::newRow("top-level message") << QByteArray(R"({"message":"x"})") << u"x"_s;
        QTest::newRow("error as text") << QByteArray(R"({"error":"y"})") << u"y"_s;
        QTest::newRow("error object") << QByteArray(R"({"error":{"message":"z","code":"c"}})") << u"z"_s;
        QTest::newRow("plain text of 1000 bytes") << QByteArray(1000, 'p') << QString(300, u'p');
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\xfd") << QString();
    }

    void httpFailureMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const test::LogCapture log;
        QCOMPARE(LLMError::httpFailure(500, body), LLMError::http(500, message));
    }

    // The status goes to the log in the clear, the message only log-safe; the caller keeps the whole message.
    void httpFailureLogsSafely()
    {
        const QString message = u"upstream said: Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789 "_s
            + QString(400, u'x');
        const QByteArray body = errorBody(message);
        const test::LogCapture log;
        const LLMError error = LLMError::httpFailure(502, body);
        QCOMPARE(error.status(), 502);
        QCOMPARE(error.message(), message);
        QCOMPARE(log.lines().size(), 1);
        const QString line = log.lines().constFirst();
        QVERIFY2(line.startsWith(u"pelko.ai|http 502: upstream said: "_s), qPrintable(line));
        QVERIFY2(!line.contains(u"abcdefghijklmnopqrstuvwxyz0123456789"_s), qPrintable(line));
        QVERIFY2(line.contains(u"[REDACTED]"_s), qPrintable(line));
        QVERIFY(line.size() < 400);
    }

private:
    static QByteArray errorBody(const QString &message)
    {
        return "{\"error\":{\"message\":\"" + message.toUtf8() + "\"}}";
    }
};

PELKO_TEST(LLMErrorTest)
#include "tst_llm_error.moc"
