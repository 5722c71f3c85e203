// The ask bus holds one question for the chat page of its own recording.
#include "ai/chat_ask_bus.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class ChatAskBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Covers the bus's single slot from start to finish. The second post replaces the first, so
    // its missing quote and start must not be filled from the earlier request.
    void onlyTheLastPostIsTakenByItsOwnRecording()
    {
        ChatAskBus bus;
        QSignalSpy changes(&bus, &ChatAskBus::pendingChanged);
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        bus.post(a, u"First?"_s, u"passage one"_s, 12.0);
        bus.post(a, u"Second?"_s, std::nullopt, std::nullopt);
        QCOMPARE(changes.count(), 2);

        // The page of recording B is shown: A's question waits.
        QCOMPARE(bus.take(b), std::nullopt);
        // A take with another recording's id is refused without a signal and leaves the request in
        // place.
        QCOMPARE(changes.count(), 2);
        QVERIFY(bus.pending());

        const std::optional<ChatAskBus::Request> taken = bus.take(a);
        QVERIFY(taken);
        QCOMPARE(taken->question, u"Second?"_s);
        QCOMPARE(taken->quote, std::nullopt);
        QVERIFY(!bus.pending());
        QCOMPARE(bus.take(a), std::nullopt);
        // Two posts and one successful take make three signals; the take from the empty bus adds
        // none.
        QCOMPARE(changes.count(), 3);
    }

    void equalPostsAreStillTwoRequests()
    {
        ChatAskBus bus;
        const QUuid a = QUuid::createUuid();
        bus.post(a, u"Why?"_s, u"passage"_s, 3.5);
        const ChatAskBus::Request first = *bus.pending();
        QSignalSpy changes(&bus, &ChatAskBus::pendingChanged);
        // Setting the same request again, id included, is no change and stays silent. A post with
        // equal words gets a new id, so asking the same thing twice counts as two requests.
        bus.setPending(first);
        QCOMPARE(changes.count(), 0);
        bus.post(a, u"Why?"_s, u"passage"_s, 3.5);
        QCOMPARE(changes.count(), 1);
        QVERIFY(bus.pending()->id != first.id);
        QCOMPARE(bus.pending()->quote, std::optional<QString>(u"passage"_s));
        QCOMPARE(bus.pending()->quoteStart, std::optional<double>(3.5));
    }
};

PELKO_TEST(ChatAskBusTest)
#include "tst_chat_ask_bus.moc"
