// The AI translator: what it sends on the translation route, how it reads the model's items, when it judges a
// translation cut short, and its one retry of such lines against the fake gateway.
#include "ai/ai_usage_guard.h"
#include "core/settings.h"
#include "processing/ai_translator.h"
#include "support/test_registry.h"
#include "translation_fixtures.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_translation_ai_detail {

using Texts = AITranslator::Texts;

// The words are joined by single spaces, so words(30) has exactly 30 of them for the length
// checks; a count of 0 gives an empty string.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"word"_s);
    return list.join(u' ');
}

// Builds the model's reply by hand: one entry 0 with x becomes {"items":[{"i":0,"text":"x"}]}.
// Texts are not escaped, so they must hold no quotes, backslashes or line breaks.
QString items(const QList<QPair<int, QString>> &entries)
{
    QStringList parts;
    for (const auto &[i, text] : entries)
        parts.append(u"{\"i\":"_s + QString::number(i) + u",\"text\":\""_s + text + u"\"}"_s);
    return u"{\"items\":["_s + parts.join(u',') + u"]}"_s;
}

} // namespace tst_translation_ai_detail

// The prompt, reply and length rules are checked by calling the translator's functions directly.
// The tests that translate go through the gateway in m_setup, whose recorded requests show what
// was really sent.
class TranslationAITest : public QObject
{
    Q_OBJECT

    TranslationSetup m_setup;

    // Waits for the task to end, so any retry has been made and recorded by the time the caller
    // looks at the requests.
    AITranslator::Result translate(const QStringList &texts, TranslationLanguage target = TranslationLanguage::zhHans)
    {
        return QCoro::waitFor(AITranslator::translate(transcriptLines(texts), target, {}));
    }

private Q_SLOTS:
    void init() { m_setup.setUp(); }
    void cleanup() { m_setup.tearDown(); }

    void userMessage_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("context");
        QTest::addColumn<QString>("message");
        // Without context both headings are left out and the message is just the numbered lines,
        // counted from 0.
        QTest::newRow("no context") << QStringList{u"First"_s, u"Second"_s} << QStringList()
                                    << u"[0] First\n[1] Second"_s;
        // Of four context lines the first, a, is dropped. The long one is cut from 700 to 600
        // characters but still counts as one of the three.
        const QString long700 = QString(700, u'c');
        QTest::newRow("the last three context lines, each cut")
            << QStringList{u"Now"_s} << QStringList{u"a"_s, u"b"_s, long700, u"d"_s}
            << u"Context — earlier lines, do NOT translate:\nb\n"_s + QString(600, u'c')
                   + u"\nd\n\nLines to translate:\n[0] Now"_s;
        // Characters as a reader counts them: a letter with its accent is one.
        const QString accented = QString(1999, u'x') + u"e\u0301"_s + u"tail"_s;
        // The e and its combining accent are two code units but one character, the 2000th. A cut
        // by code units would lose the accent; here only the tail goes.
        QTest::newRow("a line cut after 2000 characters")
            << QStringList{accented} << QStringList() << u"[0] "_s + QString(1999, u'x') + u"e\u0301"_s;
    }
    void userMessage()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, context);
        QFETCH(QString, message);
        QCOMPARE(AITranslator::userMessage(texts, context), message);
    }

    // Eight lines are the opening, the Rules heading, five rules and the JSON instruction. The
    // retry prompt puts rule 6 before that instruction, which makes nine.
    void systemPromptNamesTheTargetAndAddsTheRetryRule()
    {
        const QStringList plain = AITranslator::systemPrompt(TranslationLanguage::japanese, false).split(u'\n');
        const QStringList retry = AITranslator::systemPrompt(TranslationLanguage::japanese, true).split(u'\n');
        QCOMPARE(plain.size(), 8);
        QCOMPARE(plain.first(), u"You are a professional translator for live lecture / meeting transcripts produced by "
                                "speech recognition. Translate each numbered line into Japanese."_s);
        QCOMPARE(plain.at(1), u"Rules:"_s);
        QCOMPARE(plain.at(6), u"5. Do NOT copy the [n] line numbers into the translation; keep markers like [word?] "
                              "as they are."_s);
        QCOMPARE(plain.last(), uR"(Return JSON only: {"items":[{"i":0,"text":"..."}]} with one item per input line.)"_s);
        QCOMPARE(retry.size(), 9);
        // The gateway answers further down look for this numbered line to tell a retry from a
        // first request.
        QVERIFY(retry.at(7).startsWith(u"6. These lines were translated incompletely before."_s));
        QCOMPARE(retry.mid(0, 7), plain.mid(0, 7));
        QCOMPARE(retry.last(), plain.last());
        // The prompt carries the language's English name, not its code.
        QVERIFY(AITranslator::systemPrompt(TranslationLanguage::zhHans, false)
                    .contains(u"numbered line into Simplified Chinese.\n"_s));
    }

    void readReply_data()
    {
        using tst_translation_ai_detail::Texts;
        QTest::addColumn<QString>("reply");
        // The number of lines that were sent. The result has this many entries whatever the reply
        // holds, and a line without a usable answer is nullopt.
        QTest::addColumn<int>("count");
        QTest::addColumn<Texts>("texts");
        const auto none = std::optional<QString>();
        QTest::newRow("stored by number, not by order")
            << uR"({"items":[{"i":1,"text":"二"},{"i":0,"text":"一"}]})"_s << 2 << Texts{u"一"_s, u"二"_s};
        // The number may come as a string, and a line marker copied into the text is taken off.
        QTest::newRow("number as text, marker removed")
            << uR"({"items":[{"i":"2","text":"[2] 三"}]})"_s << 3 << Texts{none, none, u"三"_s};
        // Such filler counts as no answer, with the spaces around it ignored.
        QTest::newRow("words that mean nothing")
            << uR"({"items":[{"i":0,"text":"None"},{"i":1,"text":" N/A "}]})"_s << 2 << Texts{none, none};
        QTest::newRow("out of range") << uR"({"items":[{"i":5,"text":"x"},{"i":-1,"text":"y"},{"text":"z"}]})"_s << 3
                                      << Texts{none, none, none};
        QTest::newRow("a later item wins") << uR"({"items":[{"i":0,"text":"x"},{"i":0,"text":"y"}]})"_s << 1
                                           << Texts{u"y"_s};
        // The object is found inside prose and a code fence. The number 1.9 is cut to 1, the value
        // 2.5 becomes text, and a list of strings is joined with line breaks.
        QTest::newRow("lenient values, a broken item skipped")
            << uR"(Here you go: ```json {"items":["oops",{"i":1.9,"text":2.5},{"i":0,"text":["a","b"]}]} ```)"_s << 2
            << Texts{u"a\nb"_s, u"2.5"_s};
    }
    void readReply()
    {
        QFETCH(QString, reply);
        QFETCH(int, count);
        QFETCH(AITranslator::Texts, texts);
        const auto read = AITranslator::readReply(reply, count);
        QVERIFY(read);
        QCOMPARE(*read, texts);
    }

    void unreadableReplies_data()
    {
        QTest::addColumn<QString>("reply");
        // Separates two errors: true when the reply has no brace pair to read from, false when
        // there is one but its content cannot be used.
        QTest::addColumn<bool>("missingJSON");
        QTest::newRow("prose without braces") << u"I cannot translate this."_s << true;
        // Both braces are present, but no opening one comes before a closing one, so there is
        // nothing to parse.
        QTest::newRow("braces the wrong way round") << u"} and {"_s << true;
        QTest::newRow("no items") << uR"({"translations":[]})"_s << false;
        QTest::newRow("items not a list") << uR"({"items":{"i":0}})"_s << false;
        // The key is unquoted, so parsing fails; because the braces are in order this is a
        // decoding error, not missing JSON.
        QTest::newRow("not JSON") << u"{items: [0]}"_s << false;
    }
    void unreadableReplies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, missingJSON);
        const auto read = AITranslator::readReply(reply, 1);
        QVERIFY(!read);
        QCOMPARE(read.error().isLLMError(LLMError::Kind::invalidJSON), missingJSON);
        if (missingJSON)
            QCOMPARE(read.error().llmError()->detail(), u"No JSON found"_s);
        else
            QCOMPARE(read.error().kind(), LLMFailure::Kind::decoding);
    }

    // Decides whether a translation is too short for its source. The expected length depends on
    // the scripts: words are counted for English sources, characters for Chinese ones.
    void isIncomplete_data()
    {
        using tst_translation_ai_detail::words;
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QString>>("translation");
        QTest::addColumn<TranslationLanguage>("target");
        QTest::addColumn<bool>("incomplete");
        const TranslationLanguage zh = TranslationLanguage::zhHans;
        const TranslationLanguage en = TranslationLanguage::english;
        QTest::newRow("30 words, 20 Han") << words(30) << std::optional(QString(20, u'好')) << zh << true;
        QTest::newRow("30 words, 35 Han") << words(30) << std::optional(QString(35, u'好')) << zh << false;
        // A single character for 11 words would look cut short, but a source this brief gives no
        // basis for a judgement.
        QTest::newRow("11 words are never judged") << words(11) << std::optional(u"好"_s) << zh << false;
        // With the next row this pins the limit for 20 Chinese characters: 12 characters of
        // English are too few, 13 are enough.
        QTest::newRow("20 Chinese characters, 12 in English")
            << QString(20, u'中') << std::optional(u"Too short!!!"_s) << en << true;
        QTest::newRow("20 Chinese characters, 13 in English")
            << QString(20, u'中') << std::optional(u"Long enough!!"_s) << en << false;
        // The text is eight characters long with the space and the Latin letters, of which five
        // are Chinese, and it is judged short.
        QTest::newRow("12 Chinese characters, 5 in Japanese")
            << QString(12, u'中') << std::optional(u"中中中中中 ok"_s) << TranslationLanguage(TranslationLanguage::japanese)
            << true;
        // False means only that nothing was cut short. A missing or blank translation is not a
        // short one, so this check does not flag it.
        QTest::newRow("absent") << words(30) << std::optional<QString>() << zh << false;
        QTest::newRow("blank") << words(30) << std::optional(u" \n "_s) << zh << false;
    }
    void isIncomplete()
    {
        QFETCH(QString, source);
        QFETCH(std::optional<QString>, translation);
        QFETCH(TranslationLanguage, target);
        QFETCH(bool, incomplete);
        QCOMPARE(AITranslator::isIncomplete(source, translation, target), incomplete);
    }

    // A translation judged cut short is asked for once more, alone and with the retry rule; the retry replaces it
    // when complete, or when longer although still short.
    void anIncompleteLineIsAskedForAgain_data()
    {
        // Both columns count Chinese characters: what the retry returns, and what must end up in
        // the result. The first answer has 20 in every row.
        QTest::addColumn<int>("retried");
        QTest::addColumn<int>("kept");
        QTest::newRow("complete retry") << 40 << 40;
        QTest::newRow("longer, still short") << 25 << 25;
        // The retry is worse than the first answer, 18 against 20, so the first one stays.
        QTest::newRow("shorter") << 18 << 20;
    }
    void anIncompleteLineIsAskedForAgain()
    {
        using namespace tst_translation_ai_detail;
        QFETCH(int, retried);
        QFETCH(int, kept);
        m_setup.gateway->answer([retried](const QString &system, const QString &) {
            if (system.contains(u"\n6. "_s))
                return TranslationGateway::completion(items({{0, QString(retried, u'好')}}));
            // Only the second line is cut short; Hello is a single word and too brief to be
            // judged.
            return TranslationGateway::completion(items({{0, u"你好"_s}, {1, QString(20, u'好')}}));
        });
        const AITranslator::Result result = translate({u"Hello"_s, words(30)});
        QVERIFY(result.value);
        QCOMPARE(*result.value, (Texts{u"你好"_s, QString(kept, u'好')}));
        const QList<RecordedRequest> requests = m_setup.gateway->completions();
        // Two in every row: a retry that is itself still short is not followed by a third request.
        QCOMPARE(requests.size(), 2);
        // Hello is not sent again.
        QCOMPARE(TranslationGateway::userMessage(requests.at(1)), u"[0] "_s + words(30));
        const QJsonObject body = requests.at(1).json().toObject();
        QCOMPARE(body[u"model"_s].toString(), u"pelko-translation"_s);
        QCOMPARE(body[u"max_tokens"_s].toInt(), 4096);
        QCOMPARE(body[u"temperature"_s].toDouble(), 0.1);
        QCOMPARE(body[u"response_format"_s][u"type"_s].toString(), u"json_object"_s);
    }

    // Without allowance for the retry, or when the retry fails, the first answer stands without an error.
    void theFirstAnswerStandsWhenTheRetryCannotBeMade_data()
    {
        QTest::addColumn<bool>("limitReached");
        QTest::newRow("daily limit reached") << true;
        QTest::newRow("retry refused") << false;
    }
    void theFirstAnswerStandsWhenTheRetryCannotBeMade()
    {
        using namespace tst_translation_ai_detail;
        QFETCH(bool, limitReached);
        // One below the 3000 at which the next test is refused: the first request uses the last
        // allowance and leaves none for the retry.
        if (limitReached)
            Settings::standard().setInt(AIUsageGuard::usageKey(u"translation"_s), 2999);
        // Only the retry gets the server error. In the row with the limit reached no retry is
        // sent, so this branch is not used.
        m_setup.gateway->answer([](const QString &system, const QString &) {
            if (system.contains(u"\n6. "_s))
                return FakeResponse::json(500, QJsonObject{});
            return TranslationGateway::completion(items({{0, QString(20, u'好')}}));
        });
        const AITranslator::Result result = translate({words(30)});
        QVERIFY(result.value);
        QCOMPARE(*result.value, Texts{QString(20, u'好')});
        // The refused retry did reach the gateway and counts as a request; the one stopped by the
        // limit was never sent.
        QCOMPARE(m_setup.gateway->completions().size(), limitReached ? 1 : 2);
    }

    void nothingIsSentWithoutAllowanceOrSignIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("description");
        // The description stays empty because this row is checked by the type of its error, not by
        // its text.
        QTest::newRow("daily limit reached") << true << QString();
        QTest::newRow("signed out") << false
                                    << u"No API key for the AI service yet. Add it in Settings → AI Service."_s;
    }
    void nothingIsSentWithoutAllowanceOrSignIn()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, description);
        // Each row blocks one condition only: the limit is used up while signed in, or the sign-in
        // is removed with the allowance untouched.
        if (signedIn)
            Settings::standard().setInt(AIUsageGuard::usageKey(u"translation"_s), 3000);
        else
            TranslationGateway::signOut();
        const AITranslator::Result result = translate({u"Hello"_s});
        QVERIFY(!result.value);
        if (signedIn)
            QVERIFY(std::holds_alternative<AIUsageGuard::Limit>(result.value.error().error));
        else
            QCOMPARE(result.value.error().description(), description);
        // Both checks have to come before the request, so the gateway must have seen nothing at
        // all.
        QVERIFY(m_setup.gateway->completions().isEmpty());
    }
};

PELKO_TEST(TranslationAITest)
#include "tst_translation_ai.moc"
