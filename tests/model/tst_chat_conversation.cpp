/*
 * Checks the JSON form in which a chat conversation and its turns are stored, in both directions,
 * and how the two types compare and get their ids. A slot with a matching _data slot runs once per
 * row, and QFETCH reads that row's columns by name. Most rows start from one shared question and
 * its JSON text and change a detail, so a failing row points at one rule. A turn row is read on
 * its own and again inside a list of conversations, which shows what a bad turn does to its
 * surroundings.
 */
#include "model/chat_conversation.h"
#include "model/stored_object_reader.h"
#include "stored_form.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_chat_conversation_detail {

// Parsed from lower-case text, while the expected JSON has the same id in capitals. QUuid keeps
// only the value, so the capitals have to come from the code that writes the stored form.
const QUuid kTurnId = QUuid::fromString(u"0f8e2b5c-1d4a-4e6f-9a3b-7c2d1e0f4a5b"_s);
const QUuid kConversationId = QUuid::fromString(u"a1b2c3d4-e5f6-4789-abcd-ef0123456789"_s);

// Sets a fixed id and date, because a fresh turn gets an id of its own and the expected JSON could
// then not be a literal. The role keeps its default, which the expected text shows as "user".
ChatTurn question(const QString &content)
{
    ChatTurn turn;
    turn.id = kTurnId;
    turn.content = content;
    // A quarter has an exact binary form, so the double prints as 787000000.25 with no stray
    // digits.
    turn.createdAt = Date::fromReferenceSeconds(787000000.25);
    return turn;
}

// turnReading_data edits this text by search and replace. It has to keep a single closing brace
// and one occurrence of each searched piece, since QByteArray::replace changes every match and
// does nothing, silently, when there is none.
const QByteArray kQuestionJson = "{\"id\":\"0F8E2B5C-1D4A-4E6F-9A3B-7C2D1E0F4A5B\",\"role\":\"user\",\"content\":\"Why?\","
                                 "\"createdAt\":787000000.25}";

} // namespace

class ChatConversationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void turnStoredForm_data()
    {
        QTest::addColumn<ChatTurn>("turn");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no optionals: four keys") << tst_chat_conversation_detail::question(u"Why?"_s) << tst_chat_conversation_detail::kQuestionJson;

        // The address is here for its slashes, which the stored form writes as \/.
        ChatTurn answer = tst_chat_conversation_detail::question(u"**Because** see https://x.org/a"_s);
        answer.role = ChatTurn::Role::assistant;
        answer.transcriptEnd = 1234.5;
        answer.quote = u"the quoted passage"_s;
        // Zero is a set value: the key is written as "quoteStart":0. Whether the optional holds
        // something decides about the key, not whether the number differs from zero.
        answer.quoteStart = 0.0;
        answer.rating = u"up"_s;
        QTest::newRow("answer with every field but error")
            << answer
            << QByteArray("{\"id\":\"0F8E2B5C-1D4A-4E6F-9A3B-7C2D1E0F4A5B\",\"role\":\"assistant\","
                          "\"content\":\"**Because** see https:\\/\\/x.org\\/a\",\"createdAt\":787000000.25,"
                          "\"transcriptEnd\":1234.5,\"quote\":\"the quoted passage\",\"quoteStart\":0,\"rating\":\"up\"}");

        // A null content string still gives the key, as "content":"", because content is not
        // optional.
        ChatTurn failed = tst_chat_conversation_detail::question(QString());
        failed.role = ChatTurn::Role::assistant;
        failed.error = u"网络错误"_s;
        QTest::newRow("failed answer")
            << failed
            << QByteArray("{\"id\":\"0F8E2B5C-1D4A-4E6F-9A3B-7C2D1E0F4A5B\",\"role\":\"assistant\",\"content\":\"\","
                          "\"createdAt\":787000000.25,\"error\":\"网络错误\"}");
    }
    void turnStoredForm()
    {
        QFETCH(ChatTurn, turn);
        QFETCH(QByteArray, json);
        test::verifyStoredForm(turn, json);
    }

    void conversationStoredForm()
    {
        ChatConversation conversation;
        conversation.id = tst_chat_conversation_detail::kConversationId;
        conversation.createdAt = Date::fromReferenceSeconds(786999999.0);
        // An empty list is written as "turns":[] and not left out; conversationReading rejects a
        // conversation without that key.
        test::verifyStoredForm(conversation, "{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":786999999,"
                                             "\"turns\":[]}");
        // Both turns carry the same id and text. They are written twice, in list order, so nothing
        // is merged by id.
        conversation.turns = {tst_chat_conversation_detail::question(u"Why?"_s), tst_chat_conversation_detail::question(u"Why?"_s)};
        test::verifyStoredForm(conversation, "{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":786999999,"
                                             "\"turns\":[" + tst_chat_conversation_detail::kQuestionJson + "," + tst_chat_conversation_detail::kQuestionJson + "]}");
    }

    void turnReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("whole") << tst_chat_conversation_detail::kQuestionJson << true;
        // The copy is needed because replace works in place and the constant is shared by all
        // rows.
        QTest::newRow("null optionals") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("}", ",\"rating\":null,\"error\":null,"
                                                                                  "\"quoteStart\":null}") << true;
        QTest::newRow("lower-case id") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("0F8E2B5C", "0f8e2b5c") << true;
        QTest::newRow("unknown key") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("}", ",\"tokens\":5}") << true;
        QTest::newRow("role system") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("\"user\"", "\"system\"") << false;
        QTest::newRow("role in other case") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("\"user\"", "\"User\"") << false;
        // Drops the first hyphen, which leaves 35 characters instead of the 36 of a UUID.
        QTest::newRow("id no uuid") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("0F8E2B5C-", "0F8E2B5C") << false;
        // QUuid::fromString itself accepts braces, so the reader has to turn this spelling away on
        // its own.
        QTest::newRow("id in braces")
            << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("\"0F8E2B5C", "\"{0F8E2B5C").replace("5B\"", "5B}\"") << false;
        QTest::newRow("no content") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("\"content\":\"Why?\",", "") << false;
        QTest::newRow("date as text") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("787000000.25", "\"787000000.25\"") << false;
        QTest::newRow("rating as bool") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("}", ",\"rating\":true}") << false;
        QTest::newRow("quoteStart as text") << QByteArray(tst_chat_conversation_detail::kQuestionJson).replace("}", ",\"quoteStart\":\"1\"}") << false;
    }
    void turnReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        // Text that does not parse would become an empty object here and look like a turn without
        // keys. The rows must therefore be valid JSON, or a false row would pass for the wrong
        // reason.
        const auto turn = ChatTurn::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(turn.has_value(), reads);
        if (turn) {
            QCOMPARE(turn->id, tst_chat_conversation_detail::kTurnId);
            // In the rows that read, these optionals are either absent or null, and both must come
            // back as unset.
            QVERIFY(!turn->rating && !turn->error && !turn->quoteStart);
        }

        // One turn that does not read makes the whole chat blob unreadable.
        const QByteArray blob = "[{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":1,\"turns\":[]},"
                                "{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":2,\"turns\":["
                                + tst_chat_conversation_detail::kQuestionJson + "," + json + "]}]";
        // The first conversation and the first turn of the second one are good in every row, so
        // only the row's own turn can make the list fail.
        const auto conversations = decodeStoredList<ChatConversation>(blob);
        QCOMPARE(conversations.has_value(), reads);
        // Rows expected to fail reach this point too, with an empty optional that must not be
        // dereferenced.
        if (conversations)
            QCOMPARE(conversations->at(1).turns.size(), 2);
    }

    // The id, the date and the turns are all required. Turns must be an array: null or an object
    // is not taken as an empty list.
    void conversationReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("empty turns") << QByteArray("{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":1,\"turns\":[]}") << true;
        QTest::newRow("no turns") << QByteArray("{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":1}") << false;
        QTest::newRow("null turns") << QByteArray("{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":1,\"turns\":null}") << false;
        QTest::newRow("turns as object") << QByteArray("{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"createdAt\":1,\"turns\":{}}") << false;
        QTest::newRow("no date") << QByteArray("{\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\",\"turns\":[]}") << false;
        QTest::newRow("no id") << QByteArray("{\"createdAt\":1,\"turns\":[]}") << false;
    }
    void conversationReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QCOMPARE(ChatConversation::fromJson(QJsonDocument::fromJson(json).object()).has_value(), reads);
    }

    void equality()
    {
        ChatTurn a = tst_chat_conversation_detail::question(u"q"_s);
        ChatTurn b = a;
        QVERIFY(a == b);
        // First one side set and the other unset, then both set to different numbers (3.5 and
        // 3.0).
        b.quoteStart = 3.0;
        QVERIFY(!(a == b));
        a.quoteStart = 3.5;
        QVERIFY(!(a == b));

        ChatConversation first;
        first.turns = {tst_chat_conversation_detail::question(u"a"_s), tst_chat_conversation_detail::question(u"b"_s)};
        ChatConversation second = first;
        QVERIFY(first == second);
        // The copy has the same id, date and turns, so only the order of the turns can make the
        // two differ.
        std::swap(second.turns[0], second.turns[1]);
        QVERIFY(!(first == second));
    }

    void freshValuesGetTheirOwnIdentity()
    {
        // Two default-constructed turns must draw different ids; a shared constant or a null id
        // would fail here.
        const ChatTurn one, two;
        QVERIFY(!one.id.isNull());
        QVERIFY(one.id != two.id);
        const ChatConversation conversation;
        QVERIFY(conversation.turns.isEmpty());
        QVERIFY(conversation.id != ChatConversation().id);
    }
};

// The class is defined in a .cpp file, so its meta-object code comes from the .moc include below,
// which has to stay after the class.
PELKO_TEST(ChatConversationTest)
#include "tst_chat_conversation.moc"
