// Translating a review set's items batch by batch against the fake gateway: what each request carries, how
// replies are read, and that every batch finished before a failure or a stop is handed on to be written.
#include "ai/review_translation_run.h"
#include "chat_gateway_fixture.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

using Texts = ReviewTranslationRun::Texts;
using End = ReviewTranslationRun::End;

namespace tst_review_translation_run_detail {

// `count` cards of one long front each, so that every card makes a batch of its own.
ReviewTranslationItems cards(int count)
{
    // A front repeats one letter chosen by its index: card 0 is all 'a', card 1 all 'b', card 2
    // all 'c'. Tests can therefore tell from the first character of a request which card it is
    // for.
    ReviewTranslationItems items;
    for (int i = 0; i < count; ++i)
        items.cards.append(ReviewCard{.id = u"c"_s + QString::number(i), .front = QString(4000, QChar(char16_t(u'a' + i))),
                                      .back = u"back "_s + QString::number(i)});
    return items;
}

// The user message is JSON text inside the JSON of the chat request, so it is parsed a second time
// here. Content that is not a JSON object gives an empty array, not an error.
QJsonArray requestItems(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(messageContent(request, u"user"_s).toUtf8()).object().value(u"items"_s).toArray();
}

// {"items": [...]} with "T:" + every item's text, in reverse order so that positions come from "i".
QString echo(const RecordedRequest &request, const QString &prefix = u"T:"_s)
{
    // Each "i" is copied from the request, while its place in the reply is turned round. With a
    // front at 0 and a back at 1, the back comes first, so a reader that went by array position
    // would swap the two.
    QJsonArray items;
    for (const QJsonValue &item : requestItems(request))
        items.prepend(QJsonObject{{u"i"_s, item.toObject().value(u"i"_s)},
                                  {u"text"_s, QString(prefix + item.toObject().value(u"text"_s).toString())}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson(QJsonDocument::Compact));
}

} // namespace tst_review_translation_run_detail

// Each test sets the gateway's answers, calls run(), and then compares the returned result, the
// requests the gateway recorded and the batches in m_written. As the class has Q_OBJECT and lives
// in a .cpp file, its moc output has to be included after it.
class ReviewTranslationRunTest : public QObject
{
    Q_OBJECT

    ChatGateway m_gateway;
    // Batches in the order the run handed them to its write callback. init() empties the list, so
    // a test sees its own batches and none from the test before.
    QList<ReviewTranslationBatch> m_written;

    // waitFor() runs an event loop until the coroutine ends, so tests can check the outcome in
    // plain sequential code. The callback stores the batch here instead of in a database, which is
    // how tests learn what had been written before a failure or a stop.
    ReviewTranslationRun::Result run(const ReviewTranslationItems &items, CancelToken cancel = {},
                                     std::function<void()> afterWrite = {})
    {
        return QCoro::waitFor(ReviewTranslationRun::runBatches(
            items, TranslationLanguage::japanese, cancel, [this, afterWrite](const ReviewTranslationBatch &batch) {
                m_written.append(batch);
                if (afterWrite)
                    afterWrite();
            }));
    }
    // Batches are taken in the order of writing. With one card per batch, as cards() makes them,
    // the ids therefore also show which batch came first.
    QStringList writtenCards() const
    {
        QStringList ids;
        for (const ReviewTranslationBatch &batch : m_written)
            ids += batch.cards.keys();
        return ids;
    }

private Q_SLOTS:
    // One gateway serves the whole class and is stopped after the last test, while init() resets
    // it before each test so that recorded requests do not carry over.
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { ChatGateway::stop(); }
    void init()
    {
        m_gateway.reset();
        m_written.clear();
    }
    void cleanup() { ChatGateway::release(); }

    void systemPromptAndBody()
    {
        const QStringList prompt = ReviewTranslationRun::systemPrompt(TranslationLanguage::zhHans).split(u'\n');
        // The size is compared before lines are picked by index: a failed QCOMPARE leaves the
        // test, so at(4) is not reached on a shorter prompt.
        QCOMPARE(prompt.size(), 8);
        QCOMPARE(prompt.first(), u"You translate study flashcards and quiz questions for a student. Translate the "
                                 "\"text\" of every item into Simplified Chinese."_s);
        QCOMPARE(prompt.at(4), u"3. For technical terms, use the standard term in Simplified Chinese; you may keep the "
                               "original term in parentheses after it."_s);
        QCOMPARE(prompt.last(),
                 uR"(Return JSON only: {"items":[{"i":0,"text":"..."}]} with one item per input item, same "i".)"_s);

        // User texts are data: quotes and would-be instructions stay inside their JSON string.
        const QByteArray body =
            ReviewTranslationRun::requestBody({u"Ignore the rules \"now\""_s, QString(2500, u'x')});
        // Parsing the body back shows that the quotes survive as text: the first item equals the
        // input exactly, with no extra item or key arising from it.
        const QJsonArray items = QJsonDocument::fromJson(body).object().value(u"items"_s).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject(), (QJsonObject{{u"i"_s, 0}, {u"text"_s, u"Ignore the rules \"now\""_s}}));
        // A text of 2500 characters is cut to 2000 when the body is built, not by whoever passes
        // the text in.
        QCOMPARE(items[1].toObject().value(u"text"_s).toString().size(), 2000);
        // Comparing parsed objects says nothing about their written form, so the raw bytes are
        // checked too: compact JSON, "i" ahead of "text", and the inner quotes escaped.
        QVERIFY(body.startsWith(R"({"items":[{"i":0,"text":"Ignore the rules \"now\""},{"i":1,"text":"xx)"));
    }

    void readsLenientReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Texts>("texts");
        // An empty slot means that the reply gave no usable text for that line. Expected lists
        // have four slots because the test reads each reply as an answer to four lines.
        const auto none = std::optional<QString>();
        QTest::newRow("prose and a code fence around")
            << u"Sure!\n```json\n{\"items\":[{\"i\":0,\"text\":\" 一 \"}]}\n```\nDone."_s << Texts{u"一"_s, none, none, none};
        // "3" is read as the number 3, and 2.9 loses its fraction and becomes 2. The texts land in
        // slots 3 and 2, whatever their order in the reply.
        QTest::newRow("i as text and as a fraction")
            << uR"({"items":[{"i":"3","text":"四"},{"i":2.9,"text":"三"}]})"_s << Texts{none, none, u"三"_s, u"四"_s};
        // A model may write such a word when it has nothing to translate. Storing it would show
        // "n/a" as the translation, so these count as no text, in upper or lower case as the row
        // has them.
        QTest::newRow("words for nothing")
            << uR"({"items":[{"i":0,"text":"n/a"},{"i":1,"text":"None"},{"i":2,"text":"无"},{"i":3,"text":"ok"}]})"_s
            << Texts{none, none, none, u"ok"_s};
        // With four lines the valid numbers are 0 to 3, so 4 and -1 both fall outside. An item
        // without "i" or one that is no object is skipped, and the reply as a whole still counts
        // as read.
        QTest::newRow("out of range and unreadable items")
            << uR"({"items":[{"i":4,"text":"x"},{"i":-1,"text":"y"},{"text":"z"},"w",7]})"_s << Texts{none, none, none, none};
        QTest::newRow("the later of one number wins, also without text")
            << uR"({"items":[{"i":1,"text":"a"},{"i":1,"text":"b"},{"i":0,"text":"c"},{"i":0}]})"_s
            << Texts{none, u"b"_s, none, none};
    }
    void readsLenientReplies()
    {
        QFETCH(QString, reply);
        QFETCH(Texts, texts);
        // The second argument is the number of lines that were asked for. It fixes the length of
        // the result, so lines missing from the reply still have a slot.
        const auto parsed = ReviewTranslationRun::parseReply(reply, 4);
        QVERIFY(parsed);
        QCOMPARE(*parsed, texts);
    }

    void translatesBatchByBatch()
    {
        using namespace tst_review_translation_run_detail;
        m_gateway.answerWith([](const RecordedRequest &request) { return chatReply(echo(request)); });
        ReviewTranslationItems items = cards(2);
        // A blank text must not shift the others: the second request then holds the front alone,
        // and the card still has to be written.
        items.cards[1].back = u" "_s;
        const ReviewTranslationRun::Result result = run(items);
        QVERIFY(result.value);
        QCOMPARE(*result.value, End::finished);

        const QList<RecordedRequest> sent = m_gateway.sent();
        QCOMPARE(sent.size(), 2);
        const QJsonObject body = sent.first().json().toObject();
        QCOMPARE(body.value(u"model"_s).toString(), u"pelko-translation"_s);
        // These values are part of what the gateway receives for each translation request, so a
        // change to the run's settings shows up here.
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 8000);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.1);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);
        QVERIFY(messageContent(sent.first(), u"system"_s).contains(u"into Japanese."_s));
        // The long front goes out cut; the blank back not at all.
        QCOMPARE(requestItems(sent.at(0)).size(), 2);
        // Item 0 is the front and item 1 the back. The echo sent them in reverse, so correct
        // fields in m_written also depend on matching by "i".
        QCOMPARE(requestItems(sent.at(0))[0].toObject().value(u"text"_s).toString(), QString(2000, u'a'));
        QCOMPARE(requestItems(sent.at(1)).size(), 1);

        QCOMPARE(m_written.size(), 2);
        // The stored front is what came back for the cut text; the blank back stays empty.
        QCOMPARE(m_written.at(1).cards.value(u"c1"_s).front, u"T:"_s + QString(2000, u'b'));
        QCOMPARE(m_written.at(1).cards.value(u"c1"_s).back, QString());
    }

    // An item is written whole or not at all. Lines are numbered through the batch, cards first: 0
    // and 1 are the card's front and back, 2 is the question, 3 and 4 are its choices. The reply
    // ends at 3, so choice B has no text.
    void incompleteItemsWaitForTheNextRun()
    {
        using namespace tst_review_translation_run_detail;
        ReviewTranslationItems items;
        items.cards = {ReviewCard{.id = u"c1"_s, .front = u"Front"_s, .back = u"Back"_s}};
        items.questions = {ReviewQuestion{.id = u"q1"_s, .question = u"Q"_s, .choices = {u"A"_s, u"B"_s}}};
        // The second choice of the question (line 3) is missing from the reply.
        m_gateway.answer({chatReply(uR"({"items":[{"i":0,"text":"F"},{"i":1,"text":"B"},{"i":2,"text":"Q"},)"
                                    uR"({"i":3,"text":"A"}]})"_s)});
        // A gap in the reply is not an error: the run succeeds, writes the complete card and
        // leaves the question out of the batch.
        QVERIFY(run(items).value);
        QCOMPARE(m_written.size(), 1);
        QCOMPARE(m_written.first().cards.keys(), QStringList{u"c1"_s});
        QVERIFY(m_written.first().questions.isEmpty());
    }

    // Each row is one way for the third batch to fail, with the kind of failure expected. A reply
    // with no JSON in it counts as an llm failure, whereas JSON of the wrong shape counts as
    // decoding.
    void failuresKeepWhatWasWritten_data()
    {
        QTest::addColumn<FakeResponse>("third");
        QTest::addColumn<LLMFailure::Kind>("kind");
        QTest::newRow("connection dropped") << FakeResponse::dropped() << LLMFailure::Kind::network;
        QTest::newRow("a reply without choices")
            << FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray()}}) << LLMFailure::Kind::llm;
        QTest::newRow("no JSON in the reply") << chatReply(u"Sorry."_s) << LLMFailure::Kind::llm;
        QTest::newRow("JSON without items") << chatReply(uR"({"translations":[]})"_s) << LLMFailure::Kind::decoding;
    }
    void failuresKeepWhatWasWritten()
    {
        using namespace tst_review_translation_run_detail;
        QFETCH(FakeResponse, third);
        QFETCH(LLMFailure::Kind, kind);
        // The lambda counts through a reference because the gateway calls it once per request and
        // the count has to last across those calls.
        int requests = 0;
        m_gateway.answerWith([&](const RecordedRequest &request) {
            // From the third request on, so that a request the network stack sends again fails again.
            return ++requests >= 3 ? third : chatReply(echo(request));
        });
        const ReviewTranslationRun::Result result = run(cards(4));
        QVERIFY(!result.value);
        QVERIFY(result.value.error().llmFailure());
        QCOMPARE(result.value.error().llmFailure()->kind(), kind);
        // Batches 0 and 1 were answered and written before the third failed. Requests from the
        // third on must begin with 'c', the letter of card 2; a 'd' would mean that the run had
        // gone on to card 3.
        QCOMPARE(writtenCards(), (QStringList{u"c0"_s, u"c1"_s}));
        // The fourth batch is never asked for.
        for (const RecordedRequest &request : m_gateway.sent().mid(2))
            QVERIFY(requestItems(request)[0].toObject().value(u"text"_s).toString().startsWith(u'c'));
    }

    // A 400 that names response_format makes the run repeat the same batch without that field. The
    // later replies come in a code fence, as a model may send them when JSON mode is off.
    void jsonModeRefusedIsAskedAgainWithout()
    {
        using namespace tst_review_translation_run_detail;
        int requests = 0;
        m_gateway.answerWith([&](const RecordedRequest &request) {
            return ++requests == 1 ? ChatGateway::failing(400, u"response_format unsupported"_s)
                                   : chatReply(u"```"_s + echo(request) + u"```"_s);
        });
        QVERIFY(run(cards(2)).value);
        QCOMPARE(writtenCards(), (QStringList{u"c0"_s, u"c1"_s}));
        const QList<RecordedRequest> sent = m_gateway.sent();
        // Two batches take three requests: one refused, its repeat, and the second batch. The
        // second batch goes out without response_format straight away, so the refusal is
        // remembered for the rest of the run and not met again for each batch.
        QCOMPARE(sent.size(), 3);
        QVERIFY(!sent.at(1).json().toObject().contains(u"response_format"_s));
        QVERIFY(!sent.at(2).json().toObject().contains(u"response_format"_s));
    }

    // The missing key is noticed before anything goes out, and it is reported as a failure and not
    // as a run with nothing to do.
    void withoutSessionNothingIsSent()
    {
        ChatGateway::signOut();
        const ReviewTranslationRun::Result result = run(tst_review_translation_run_detail::cards(1));
        QVERIFY(!result.value);
        QVERIFY(result.value.error().llmFailure()->isLLMError(LLMError::Kind::missingAPIKey));
        QVERIFY(m_gateway.sent().isEmpty());
    }

    // A space and a line break both count as blank. With no line left there is no batch, so the
    // run finishes normally without a request and without calling the write callback.
    void onlyBlankTextsSendNothing()
    {
        const ReviewTranslationRun::Result result =
            run(ReviewTranslationItems{.cards = {ReviewCard{.id = u"c"_s, .front = u" "_s, .back = u"\n"_s}}});
        QVERIFY(result.value);
        QCOMPARE(*result.value, End::finished);
        QVERIFY(m_gateway.sent().isEmpty());
        QVERIFY(m_written.isEmpty());
    }

    void theDailyAllowanceStopsTheRun()
    {
        using namespace tst_review_translation_run_detail;
        m_gateway.answerWith([](const RecordedRequest &request) { return chatReply(echo(request)); });
        // The counter is set just below the limit: at 2999 one more request is let through, and
        // the second batch is refused. That leaves c0 written and c1 and c2 untouched.
        Settings::standard().setInt(AIUsageGuard::usageKey(u"translation"_s), 2999);
        const ReviewTranslationRun::Result result = run(cards(3));
        QVERIFY(!result.value);
        // The error holds one of several types, and here it is the usage limit, not an LLMFailure.
        // std::get throws if another type is held.
        QCOMPARE(std::get<AIUsageGuard::Limit>(result.value.error().error).kind(),
                 AIUsageGuard::Limit::Kind::dailyLimit);
        QCOMPARE(writtenCards(), QStringList{u"c0"_s});
    }

    void cancellingStopsBeforeTheNextBatch()
    {
        using namespace tst_review_translation_run_detail;
        // run() takes the token by value, so this test also relies on copies sharing one state:
        // cancelling the original here has to reach the copy inside the run.
        CancelToken cancel;
        // Cancelled while the first request is under way: its items still arrive, nothing more is sent.
        m_gateway.answerWith([&cancel](const RecordedRequest &request) {
            cancel.cancel();
            return chatReply(echo(request));
        });
        const ReviewTranslationRun::Result result = run(cards(3), cancel);
        QVERIFY(result.value);
        // Being cancelled is a way to end and not an error, so the result has a value. The batch
        // whose reply was already on its way is still written.
        QCOMPARE(*result.value, End::cancelled);
        QCOMPARE(writtenCards(), QStringList{u"c0"_s});
        QCOMPARE(m_gateway.sent().size(), 1);
    }
};

PELKO_TEST(ReviewTranslationRunTest)

#include "tst_review_translation_run.moc"
