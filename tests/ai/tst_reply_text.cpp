/*
 * Checks the text handling around a model's reply: cutting a JSON object out of prose, replacing
 * model names and removing hosts in a text, and writing and reading token counts. The first two
 * checks take their rows from a data function, whose columns must match in name and type what the
 * check fetches. The checks share no state, so they can run in any order.
 */
#include "ai/model_identity_scrub.h"
#include "ai/reply_json.h"
#include "ai/token_usage.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;


class ReplyTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonObject_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::optional<QByteArray>>("data");

        // The cut runs from the first opening brace to the last closing one, so the nested object
        // stays whole and the code fence falls away.
        QTest::newRow("prose around the object") << u"Here you go:\n```json\n{\"a\": {\"b\": 1}}\n```\nDone."_s
                                                 << std::optional<QByteArray>(R"({"a": {"b": 1}})");
        // Both braces are there, but the last closing one stands before the first opening one.
        // That leaves no span, and the answer is nullopt, not an empty array.
        QTest::newRow("closing brace before opening") << u"} nothing here {"_s << std::optional<QByteArray>();
        QTest::newRow("empty object") << u"{}"_s << std::optional<QByteArray>("{}");
        QTest::newRow("no opening brace") << u"just text }"_s << std::optional<QByteArray>();
        QTest::newRow("no closing brace") << u"{ \"a\": 1"_s << std::optional<QByteArray>();
        // The last closing brace counts even when it belongs to the prose. The bytes are then not
        // valid JSON, so a result here doesn't yet mean that it parses.
        QTest::newRow("stray closing brace after") << u"{\"a\":1} and a } more"_s
                                                   << std::optional<QByteArray>("{\"a\":1} and a }");
        // Counted in characters: text before the object may be of any script.
        QTest::newRow("Chinese around") << u"结果：{\"标题\":\"会议\"}。"_s
                                        << std::optional<QByteArray>(u"{\"标题\":\"会议\"}"_s.toUtf8());
        QTest::newRow("empty") << QString() << std::optional<QByteArray>();
    }

    void jsonObject()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QByteArray>, data);
        QCOMPARE(jsonObjectData(reply), data);
    }

    void scrub_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("scrubbed");

        QTest::newRow("route in any case") << u"I am Pelko-Summary, yes PELKO-SUMMARY."_s
                                           << QStringList{u"pelko-summary"_s} << QStringList{}
                                           << u"I am AI, yes AI."_s;
        // A name this short stays even where it stands as a whole word and matches exactly.
        QTest::newRow("three-character name kept") << u"glm says hi"_s << QStringList{u"glm"_s} << QStringList{}
                                                   << u"glm says hi"_s;
        QTest::newRow("host removed in any case") << u"see API.Example.com/v1 now"_s << QStringList{}
                                                  << QStringList{u"api.example.com"_s} << u"see /v1 now"_s;
        QTest::newRow("empty host ignored") << u"text"_s << QStringList{} << QStringList{QString()} << u"text"_s;
        // Names go first: a host that contains the model name is no longer found once the name became "AI".
        QTest::newRow("names before hosts") << u"deepseek.example.com"_s << QStringList{u"deepseek"_s}
                                            << QStringList{u"deepseek.example.com"_s} << u"AI.example.com"_s;
        // With the shorter name first, "mistral" would be replaced inside the longer one and leave
        // "AI-large".
        QTest::newRow("names in list order") << u"mistral-large"_s
                                             << QStringList{u"mistral-large"_s, u"mistral"_s} << QStringList{}
                                             << u"AI"_s;
    }

    void scrub()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, models);
        QFETCH(QStringList, hosts);
        QFETCH(QString, scrubbed);
        QCOMPARE(scrubModelIdentity(text, models, hosts), scrubbed);
    }

    // The stored form has exactly the three keys, and all three must be there to read it back.
    void tokenUsageJson()
    {
        const TokenUsage usage{12, 34, 5};
        // QJsonObject keeps its keys sorted, so cachedInput comes first in the text although it is
        // the last of the three values in the struct.
        QCOMPARE(QJsonDocument(usage.toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"cachedInput":5,"input":12,"output":34})"));
        QCOMPARE(TokenUsage::fromJson(usage.toJson()), std::optional(usage));
        QJsonObject partial = usage.toJson();
        partial.remove(u"cachedInput"_s);
        QCOMPARE(TokenUsage::fromJson(partial), std::nullopt);
        // The key is back, but as the string "5": a value of the wrong type counts as little as a
        // missing one.
        partial.insert(u"cachedInput"_s, u"5"_s);
        QCOMPARE(TokenUsage::fromJson(partial), std::nullopt);
    }
};

PELKO_TEST(ReplyTextTest)
#include "tst_reply_text.moc"
