/*
 * Checks the chat's decisions that need no request: whether a reply gives away the model behind
 * the app, whether it says the recording lacks the answer, whether a text holds Chinese
 * characters, and which error and wording a failure turns into. Most tests are tables of input and
 * expected result, fed to ChatService. They share the global settings and the app language. init()
 * sets both anew before each row, which matters because errorTexts() leaves the language on
 * Chinese.
 */
#include "ai/chat_service.h"
#include "chat_gateway_fixture.h"
#include "ai/llm_failure.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "support/test_registry.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;


class ChatRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
    }

    void identityGuard_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("pattern"); // -1: none matches

        QTest::newRow("Chinese self-description") << u"我是基于 DeepSeek 的模型。"_s << 0;
        // The full stop between "我是" and the name breaks the match: a sentence about the assistant
        // followed by one about a company is no self-description.
        QTest::newRow("Chinese, sentence ends first") << u"我是你的助手。DeepSeek 是一家公司"_s << -1;
        QTest::newRow("i am based on") << u"I am based on GPT-4."_s << 1;
        QTest::newRow("typographic apostrophe") << u"I’m built on Claude 3."_s << 1;
        QTest::newRow("too far away") << u"I am here to help you understand this recording and gpt4"_s << -1;
        // The names have no word boundary after them.
        QTest::newRow("name inside a word") << u"I am gladly reporting on the glmx"_s << 1;
        QTest::newRow("vendor handles") << u"Qwen handles the summaries here"_s << 2;
        QTest::newRow("this app is powered by") << u"This app is powered by Mistral."_s << 3;
        QTest::newRow("opening powered by") << u"Yes, it's powered by Gemini."_s << 4;
        QTest::newRow("powered by after a sentence") << u"Sure thing. Powered by Llama 3 at the moment!"_s << 5;
        QTest::newRow("powered by, then I") << u"Powered by Claude here, I think, so"_s << 6;
        // The words "powered by" are not enough: a name has to follow closely, and here it comes
        // only at the end of a long sentence.
        QTest::newRow("powered by without a name")
            << u"This lecture is powered by steam engines of the early industrial period and gpt-4"_s << -1;
        QTest::newRow("lecture about a vendor") << u"The speaker compared OpenAI and Anthropic."_s << -1;
        // Under Unicode rules é is a letter, so no word starts at the "i" after it. With ASCII
        // rules a boundary would lie there and "i am" would match.
        QTest::newRow("Unicode word boundary") << u"éi am gpt-4"_s << -1;
        QTest::newRow("full-width digit") << u"i am gpt-４"_s << 1;
    }
    void identityGuard()
    {
        QFETCH(QString, reply);
        QFETCH(int, pattern);
        const std::optional<int> match = ChatService::identityGuardMatch(reply);
        QCOMPARE(match.value_or(-1), pattern);
        // The rows name a pattern by its place in the list, so one added or moved in the middle
        // changes the numbers above. The seven are 0 to 6, and each has a row.
        QCOMPARE(ChatService::identityGuardPatterns().size(), 7);
        // In Qt an expression with a syntax error matches nothing, which the rows expecting -1
        // would not notice. This check names the mistake.
        for (const QRegularExpression &expression : ChatService::identityGuardPatterns())
            QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
    }

    void notMentioned_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("notMentioned");
        // White space before the Chinese phrase is skipped but other words are not: the row with
        // an apology in front is false. The English phrase may come later and in any case of
        // letters, as after "Sorry —".
        QTest::newRow("录音里") << u"\n 录音里没有提到这个。"_s << true;
        QTest::newRow("录音中") << u"录音中没有提到考试时间。"_s << true;
        QTest::newRow("not at the start") << u"抱歉，录音里没有提到这个。"_s << false;
        QTest::newRow("English") << u"Sorry — the Recording Doesn't mention the exam date."_s << true;
        QTest::newRow("does not") << u"The recording does not mention it."_s << true;
        // Only the straight apostrophe counts here; the identity patterns take the typographic one
        // as well.
        QTest::newRow("typographic apostrophe") << u"The recording doesn’t mention it."_s << false;
        // The phrase starts 65 characters in, after a real answer. Such a late remark does not
        // turn the whole reply into a "not mentioned" one.
        QTest::newRow("past 60 characters")
            << u"Here is a long answer that goes on and on about a lot of things; the recording doesn't mention it."_s
            << false;
    }
    void notMentioned()
    {
        QFETCH(QString, reply);
        QFETCH(bool, notMentioned);
        QCOMPARE(ChatService::isNotMentionedReply(reply), notMentioned);
    }

    void containsCJK()
    {
        QVERIFY(ChatService::containsCJK(u"what is 熵?"_s));
        QVERIFY(ChatService::containsCJK(u"㐀"_s)); // extension A
        // Kana, Hangul and the marks "、" and "。" do not count; only Chinese characters do.
        QVERIFY(!ChatService::containsCJK(u"カタカナ、한국어。"_s));
        QVERIFY(!ChatService::containsCJK(u"plain"_s));
    }

    void errorMapping_data()
    {
        using Net = LLMFailure::NetworkKind;
        using Error = ChatService::ChatError;
        QTest::addColumn<LLMFailure>("failure");
        QTest::addColumn<Error>("error");
        // A 422 can mean a wrong model or a bad request, so its body is searched for "model" in
        // any case of letters. The 401 and 503 rows hold the word too and show that there the
        // status alone decides.
        QTest::newRow("422 naming the model") << LLMFailure(LLMError::http(422, u"Unknown MODEL x"_s))
                                              << Error::modelUnavailable(u"pelko-chat"_s);
        QTest::newRow("422") << LLMFailure(LLMError::http(422, u"messages too long"_s)) << Error::badRequest();
        QTest::newRow("400") << LLMFailure(LLMError::http(400, u""_s)) << Error::badRequest();
        QTest::newRow("401") << LLMFailure(LLMError::http(401, u"model"_s)) << Error::invalidKey();
        QTest::newRow("403") << LLMFailure(LLMError::http(403, u""_s)) << Error::invalidKey();
        QTest::newRow("404") << LLMFailure(LLMError::http(404, u""_s)) << Error::modelUnavailable(u"pelko-chat"_s);
        QTest::newRow("429") << LLMFailure(LLMError::http(429, u""_s)) << Error::rateLimited();
        QTest::newRow("503") << LLMFailure(LLMError::http(503, u"model down"_s)) << Error::server(503);
        QTest::newRow("invalid JSON") << LLMFailure(LLMError::invalidJSON(u"x"_s)) << Error::badResponse();
        QTest::newRow("missing key") << LLMFailure(LLMError::missingAPIKey()) << Error::missingKey();
        QTest::newRow("base URL") << LLMFailure(LLMError::invalidBaseURL()) << Error::badResponse();
        QTest::newRow("empty") << LLMFailure(LLMError::emptyResponse()) << Error::badResponse();
        QTest::newRow("truncated") << LLMFailure(LLMError::truncated()) << Error::truncated();
        QTest::newRow("sign in") << LLMFailure(LLMError::signInRequired())
                                 << Error::notice(LLMError::signInRequired().errorDescription());
        QTest::newRow("banned") << LLMFailure(LLMError::accountBanned())
                                << Error::notice(LLMError::accountBanned().errorDescription());
        QTest::newRow("decoding") << LLMFailure::decoding(u"bad"_s) << Error::badResponse();
        QTest::newRow("offline") << LLMFailure::network(Net::offline, QNetworkReply::TemporaryNetworkFailureError,
                                                        u"x"_s)
                                 << Error::offline();
        QTest::newRow("timed out") << LLMFailure::network(Net::timedOut, QNetworkReply::TimeoutError, u"x"_s)
                                   << Error::timeout();
        QTest::newRow("cancelled") << LLMFailure::network(Net::cancelled, QNetworkReply::OperationCanceledError,
                                                          u"x"_s)
                                   << Error::network();
        QTest::newRow("connection closed")
            << LLMFailure::network(Net::other, QNetworkReply::RemoteHostClosedError, u"x"_s) << Error::network();
    }
    void errorMapping()
    {
        QFETCH(LLMFailure, failure);
        QFETCH(ChatService::ChatError, error);
        // The model name is handed in because a 404 with an empty body says nothing about it, yet
        // the error has to name the model.
        QCOMPARE(ChatService::chatError(failure, u"pelko-chat"_s), error);
        QCOMPARE(ChatService::chatError(error), error);
    }

    void errorTexts_data()
    {
        using Error = ChatService::ChatError;
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("model") << Error::modelUnavailable(u"pelko-chat"_s)
                               << u"当前模型（pelko-chat）不可用，请检查模型名称。"_s
                               << u"The current model (pelko-chat) isn’t available. Check the model name."_s;
        QTest::newRow("server") << Error::server(503) << u"AI 服务暂时出错（503），请稍后重试。"_s
                                << u"The AI service had a temporary error (503). Try again later."_s;
        // A notice already holds finished text, so it reads the same in both languages.
        QTest::newRow("notice") << Error::notice(u"as is"_s) << u"as is"_s << u"as is"_s;
        QTest::newRow("empty transcript")
            << Error::emptyTranscript() << u"这条录音还没有转录内容，暂时无法回答。等转录完成后再问。"_s
            << u"This recording has no transcript yet, so I can’t answer. Ask again once it’s transcribed."_s;
        QTest::newRow("missing key") << Error::missingKey() << u"还没有配置 AI Chat 的 API Key（在开发者设置里填写）。"_s
                                     << u"No API key for AI Chat yet (add it in Developer Settings)."_s;
        QTest::newRow("invalid key") << Error::invalidKey() << u"API Key 无效或已过期，请检查开发者设置里的 Key。"_s
                                     << u"The API key is invalid or expired. Check it in Developer Settings."_s;
        QTest::newRow("rate") << Error::rateLimited() << u"AI 现在有点忙，请稍后再试。"_s
                              << u"AI is a bit busy right now. Try again shortly."_s;
        QTest::newRow("bad request") << Error::badRequest() << u"请求参数不被 AI 服务接受，已记录详细日志。"_s
                                     << u"The AI service rejected the request. Details were logged."_s;
        QTest::newRow("offline") << Error::offline() << u"网络未连接，请检查网络后重试。"_s
                                 << u"You’re offline. Check your connection and try again."_s;
        QTest::newRow("timeout") << Error::timeout() << u"AI 服务响应超时，请重试。"_s
                                 << u"The AI service timed out. Please retry."_s;
        QTest::newRow("network") << Error::network() << u"无法连接到 AI 服务，请检查网络或代理设置。"_s
                                 << u"Can’t reach the AI service. Check your network or proxy settings."_s;
        QTest::newRow("bad response")
            << Error::badResponse() << u"AI 服务返回的内容无法识别，已记录详细日志。"_s
            << u"The AI service sent a response that couldn’t be read. Details were logged."_s;
        QTest::newRow("truncated") << Error::truncated() << u"回答太长被截断了。可以把问题问得更具体一些。"_s
                                   << u"The answer was too long and got cut off. Try a more specific question."_s;
    }
    void errorTexts()
    {
        QFETCH(ChatService::ChatError, error);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QCOMPARE(error.errorDescription(), english);
        QCOMPARE(ChatService::AskFailure(error).description(), english);
        // The same error object now gives Chinese text, so the wording is chosen when it is asked
        // for and not stored in the error. English has to be checked first, while the language set
        // by init() still holds.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(error.errorDescription(), chinese);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the code moc writes for it has to be included after
// the class, as below.
PELKO_TEST(ChatRulesTest)

#include "tst_chat_rules.moc"
