// The review translator against the fake gateway and a review store in a temporary folder: what a run sends,
// what it leaves in the set when it fails or is stopped, the messages it shows, and the languages it remembers.
#include "ai/chat_gateway_fixture.h"
#include "ai/llm_error.h"
#include "processing/review_translator.h"
#include "review/review_store_fixture.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <QVariantMap>
#include <chrono>
#include <memory>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_review_translator_detail {

// An upper bound only: the waiting macros go on as soon as their condition holds, so a passing
// test rarely takes this long.
constexpr int kWaitMs = 10000;
// The full text is expected for a dropped connection, while the other failures are matched by
// their common beginning.
const QString kConnection = u"No connection, so the rest wasn’t translated. Tap Translate again once you’re online."_s;

// The user message is itself a JSON document with an "items" array. Text that can't be parsed
// gives an empty array here, so a malformed request shows up as a wrong item count and not as a
// crash.
QJsonArray requestItems(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(messageContent(request, u"user"_s).toUtf8()).object().value(u"items"_s).toArray();
}

// Every text back with "T:" in front.
FakeResponse echo(const RecordedRequest &request)
{
    // Each "i" goes back unchanged next to its text, so a reply can be matched to the request item
    // by item. The finished object is sent as the text of a chat reply, that is, as JSON inside a
    // JSON string.
    QJsonArray items;
    for (const QJsonValue &item : requestItems(request))
        items.append(QJsonObject{{u"i"_s, item.toObject().value(u"i"_s)},
                                 {u"text"_s, QString(u"T:"_s + item.toObject().value(u"text"_s).toString())}});
    return chatReply(QString::fromUtf8(QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson(QJsonDocument::Compact)));
}

// A set whose every card is a batch of its own (long fronts), with one question, one cram section and one
// practice item.
ReviewSet studySet(int cards)
{
    // The set starts without cards and the loop adds them from 1, so c1 has a front of 4000 times
    // "b", c2 of "c" and so on. The different letters make a mixed-up card visible in a
    // comparison.
    ReviewSet set = ReviewStoreFixture::makeSet(u"Cells"_s, 0);
    for (int i = 1; i <= cards; ++i)
        set.cards.append(ReviewCard{.id = u"c"_s + QString::number(i),
                                    .front = QString(4000, QChar(char16_t(u'a' + i))), .back = u"Back"_s});
    set.questions = {ReviewQuestion{.id = u"q1"_s, .question = u"Which?"_s, .choices = {u"A"_s, u"B"_s}}};
    set.cram = QList<ReviewCramSection>{ReviewCramSection{.title = u"Membranes"_s, .gist = u"Lipids"_s}};
    set.practice = QList<ReviewPracticeItem>{ReviewPracticeItem{.id = u"p1"_s, .question = u"Why?"_s,
                                                                .answer = u"Because"_s}};
    return set;
}

} // namespace tst_review_translator_detail

// One gateway serves the whole class, while the store and the translator are built anew for every
// test and data row. The tests call the translator, let the event loop run until no set is
// running, and then read the result back from the store.
class ReviewTranslatorTest : public QObject
{
    Q_OBJECT

    ChatGateway m_gateway;
    // Declared before the translator, which is built on this store, so that it is also destroyed
    // after it.
    std::unique_ptr<ReviewStoreFixture> m_review;
    std::unique_ptr<ReviewTranslator> m_translator;

    ReviewStore &store() { return m_review->store; }
    // Gives no value when the set is gone, has no translations or lacks this language. Tests that
    // expect a translation dereference the result directly, so they first wait for the run to end
    // or for the value to appear.
    std::optional<ReviewTranslation> stored(const QUuid &setID, const QString &code = u"ja"_s)
    {
        const std::optional<ReviewSet> set = store().findSet(setID);
        if (!set || !set->translations || !set->translations->contains(code))
            return std::nullopt;
        return set->translations->value(code);
    }
    // Hands back the store's copy and not the argument, so a test starts from what the translator
    // will find there.
    ReviewSet storedSet(const ReviewSet &set)
    {
        store().upsertSet(set);
        return *store().findSet(set.id);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { ChatGateway::stop(); }
    void init()
    {
        // The store has to exist and be loaded before the translator is built on it. The gateway
        // is reset as well, because several tests count the sent requests from zero.
        m_review = std::make_unique<ReviewStoreFixture>();
        m_gateway.reset();
        store().load(u"U1"_s);
        m_translator = std::make_unique<ReviewTranslator>(store());
    }
    void cleanup()
    {
        // The translator goes first, since it works on the store that the next line destroys.
        m_translator.reset();
        m_review.reset();
        ChatGateway::release();
    }

    // Each row gives the reply for the third request and the beginning of the message it must lead
    // to.
    void failureKeepsFinishedBatchesAndShowsItsMessage_data()
    {
        QTest::addColumn<FakeResponse>("third");
        QTest::addColumn<QString>("message");
        QTest::newRow("connection dropped") << FakeResponse::dropped() << tst_review_translator_detail::kConnection;
        QTest::newRow("JSON mode refused")
            << ChatGateway::failing(400, u"response_format is not supported"_s)
            << u"Translation didn’t finish: "_s;
        QTest::newRow("a reply without a choice")
            << FakeResponse::json(200, QJsonObject{{u"choices"_s, QJsonArray()}}) << u"Translation didn’t finish: "_s;
    }
    void failureKeepsFinishedBatchesAndShowsItsMessage()
    {
        using namespace tst_review_translator_detail;
        QFETCH(FakeResponse, third);
        QFETCH(QString, message);
        int requests = 0;
        // Requests one and two are echoed, and from the third on each gets the failing reply, so
        // asking again can't rescue the run. With one card to a batch, four cards leave exactly c1
        // and c2 translated.
        m_gateway.answerWith([&](const RecordedRequest &request) { return ++requests >= 3 ? third : echo(request); });
        const ReviewSet set = storedSet(studySet(4));
        m_translator->translate(set, TranslationLanguage::japanese, false);
        // Checked before the event loop runs again: the set must count as running as soon as
        // translate() returns.
        QVERIFY(m_translator->running().contains(set.id));
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), kWaitMs);

        QCOMPARE(stored(set.id)->cards.keys(), (QStringList{u"c1"_s, u"c2"_s}));
        const QString shownMessage = m_translator->errors().value(set.id);
        // The length check rejects a message that has only the common beginning and no reason
        // after it.
        QVERIFY2(shownMessage.startsWith(message) && shownMessage.size() > u"Translation didn’t finish: "_s.size(),
                 qPrintable(shownMessage));
        // A failed run doesn't switch the set back to the original; what was finished stays on
        // show.
        QCOMPARE(m_translator->shownLanguage(set.id), TranslationLanguage(TranslationLanguage::japanese));
        QVERIFY(!m_translator->hasTask(set.id));
        // What the set shows: the finished cards translated, the rest as written.
        const ReviewSet now = *store().findSet(set.id);
        // The front has 4000 characters but only 2000 come back behind "T:", because the echo
        // returns just what the request carried. Long fronts are therefore cut before they are
        // sent.
        QCOMPARE(m_translator->front(now.cards.at(0), now), u"T:"_s + QString(2000, u'b'));
        QCOMPARE(m_translator->front(now.cards.at(3), now), now.cards.at(3).front);
    }

    void missingSessionFailsBeforeAnyRequest()
    {
        // Signed out before the run starts, so the missing key has to be noticed without help from
        // the gateway.
        ChatGateway::signOut();
        const ReviewSet set = storedSet(tst_review_translator_detail::studySet(1));
        m_translator->translate(set, TranslationLanguage::french, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), tst_review_translator_detail::kWaitMs);
        QCOMPARE(m_translator->errors().value(set.id),
                 u"Translation didn’t finish: "_s + LLMError::missingAPIKey().description());
        QVERIFY(m_gateway.sent().isEmpty());
    }

    void aSecondTranslateReplacesTheFirstRun()
    {
        using namespace tst_review_translator_detail;
        // The delay keeps the first run busy while the second call comes in.
        m_gateway.answerWith([](const RecordedRequest &request) {
            return echo(request).withDelay(std::chrono::milliseconds(100));
        });
        const ReviewSet set = storedSet(studySet(2));
        m_translator->translate(set, TranslationLanguage::japanese, false);
        m_translator->translate(set, TranslationLanguage::japanese, false);
        // Both calls are for the same set, so it is listed once, and the end of the first run must
        // not clear the entry of the second.
        QCOMPARE(m_translator->running(), QSet<QUuid>{set.id});
        QVERIFY(m_translator->hasTask(set.id));
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), kWaitMs);
        QVERIFY(!m_translator->hasTask(set.id));
        // Being replaced is not a failure, so the first run must leave no message behind.
        QVERIFY(m_translator->errors().isEmpty());
        // The second run translated everything; the first stopped after the batch it had sent.
        QCOMPARE(stored(set.id)->cards.size(), 2);
        QCOMPARE(stored(set.id)->questions.size(), 1);
    }

    void showOriginalDuringABatchStopsAtOnce()
    {
        using namespace tst_review_translator_detail;
        // The delay leaves a gap between sending the first batch and its reply, and showOriginal()
        // has to fall into that gap.
        m_gateway.answerWith([](const RecordedRequest &request) {
            return echo(request).withDelay(std::chrono::milliseconds(200));
        });
        const ReviewSet set = storedSet(studySet(3));
        m_translator->translate(set, TranslationLanguage::german, false);
        // Waits until the first request is really out; stopping earlier would test a run that had
        // sent nothing.
        QTRY_VERIFY_WITH_TIMEOUT(m_gateway.sent().size() == 1, kWaitMs);
        m_translator->showOriginal(set.id);
        // These checks come without a wait: the state must be cleared inside showOriginal() and
        // not when the reply arrives.
        QVERIFY(m_translator->running().isEmpty());
        QVERIFY(!m_translator->hasTask(set.id));
        QCOMPARE(m_translator->shownLanguage(set.id), std::nullopt);
        // Only the shown language is dropped. The preferred one stays, so German is still on offer
        // for this set.
        QCOMPARE(m_translator->preferredLanguage(set.id), TranslationLanguage(TranslationLanguage::german));
        // The batch under way still reaches the set; nothing after it is sent and no message appears.
        QTRY_VERIFY_WITH_TIMEOUT(stored(set.id, u"de"_s).has_value(), kWaitMs);
        // Gives a second batch time to reach the gateway if the stopped run should send one after
        // all.
        QTest::qWait(300);
        QCOMPARE(stored(set.id, u"de"_s)->cards.keys(), QStringList{u"c1"_s});
        QCOMPARE(m_gateway.sent().size(), 1);
        QVERIFY(m_translator->errors().isEmpty());
        QVERIFY(m_translator->running().isEmpty());
    }

    void planningPicksWhatIsMissing()
    {
        using namespace tst_review_translator_detail;
        m_gateway.answerWith([](const RecordedRequest &request) { return echo(request); });
        ReviewSet set = studySet(2);
        // Short fronts in place of the 4000-character ones, so card size plays no part in what
        // gets planned.
        for (ReviewCard &card : set.cards)
            card.front = card.id;
        set = storedSet(set);

        // The card round is over: no cards, the question and the cram section as usual.
        m_translator->setUpcoming(set.id, {});
        m_translator->translate(set, TranslationLanguage::korean, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), kWaitMs);
        QCOMPARE(stored(set.id, u"ko"_s)->cards.size(), 0);
        QCOMPARE(stored(set.id, u"ko"_s)->questions.keys(), QStringList{u"q1"_s});
        // Cram sections are stored under their position as text, so the first one is "0".
        QCOMPARE(stored(set.id, u"ko"_s)->cram->keys(), QStringList{u"0"_s});
        // Practice items are left out until a run asks for them with the last argument of
        // translate().
        QCOMPARE(stored(set.id, u"ko"_s)->practice, std::nullopt);

        // Only the practice items; cards and the rest stay untouched.
        m_translator->setUpcoming(set.id, {u"c2"_s, u"gone"_s});
        // The set is read from the store again so that it carries the translations of the run
        // before, from which the planning tells what is missing.
        m_translator->translate(*store().findSet(set.id), TranslationLanguage::korean, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), kWaitMs);
        QCOMPARE(stored(set.id, u"ko"_s)->practice->keys(), QStringList{u"p1"_s});
        QCOMPARE(stored(set.id, u"ko"_s)->cards.size(), 0);

        // The upcoming cards only, removed ids skipped.
        m_translator->translate(*store().findSet(set.id), TranslationLanguage::korean, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_translator->running().isEmpty(), kWaitMs);
        QCOMPARE(stored(set.id, u"ko"_s)->cards.keys(), QStringList{u"c2"_s});
        const qsizetype sent = m_gateway.sent().size();
        // The question and the cram section are already stored, which leaves the front and back of
        // c2 as the two items.
        QCOMPARE(requestItems(m_gateway.sent().last()).size(), 2);

        // Everything wanted is there: no run, no task, no message.
        m_translator->translate(*store().findSet(set.id), TranslationLanguage::korean, false);
        // No wait here either: with nothing to send, translate() must return without having
        // started a run.
        QVERIFY(m_translator->running().isEmpty());
        QVERIFY(!m_translator->hasTask(set.id));
        QVERIFY(m_translator->errors().isEmpty());
        QCOMPARE(m_gateway.sent().size(), sent);
    }

    void shownAndLastSurviveARestart()
    {
        const QUuid kept = QUuid::createUuid();
        const QUuid hidden = QUuid::createUuid();
        // These sets have an id and nothing to translate, and were never put in the store. The
        // chosen language must be remembered all the same.
        m_translator->translate(ReviewSet{.id = kept}, TranslationLanguage::spanish, false);
        m_translator->translate(ReviewSet{.id = hidden}, TranslationLanguage::dutch, false);
        m_translator->showOriginal(hidden);
        // Built while the first translator is still alive, so the values must already have been
        // written when they changed and not on destruction.
        ReviewTranslator restarted(store());
        QCOMPARE(restarted.shown(), (QHash<QUuid, QString>{{kept, u"es"_s}}));
        // showOriginal() takes the hidden set out of the shown languages but leaves its last one
        // in place.
        QCOMPARE(restarted.last(), (QHash<QUuid, QString>{{kept, u"es"_s}, {hidden, u"nl"_s}}));
        QCOMPARE(Settings::standard().dictValue(QString::fromLatin1(ReviewTranslator::kShownKey))->keys(),
                 QStringList{uuidText(kept)});
    }

    void unreadableSettingsStartEmpty_data()
    {
        // The dictionary goes into both settings keys, and the number tells how many of its
        // entries must survive reading.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("read");
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        QTest::newRow("texts under a lower-case id") << QVariantMap{{id, u"fr"_s}} << 1;
        // One value that isn't text discards the whole dictionary, so the good entry is lost too.
        // A bad key, as in the next row, costs only its own entry.
        QTest::newRow("a number among the values") << QVariantMap{{id, u"fr"_s}, {u"x"_s, 3}} << 0;
        QTest::newRow("a key that is no UUID") << QVariantMap{{id, u"fr"_s}, {u"set-1"_s, u"de"_s}} << 1;
    }
    void unreadableSettingsStartEmpty()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, read);
        // Both keys are written before the translator is built, because it reads them in its
        // constructor.
        Settings::standard().setDict(QString::fromLatin1(ReviewTranslator::kShownKey), stored);
        Settings::standard().setDict(QString::fromLatin1(ReviewTranslator::kLastKey), stored);
        const ReviewTranslator translator(store());
        QCOMPARE(translator.shown().size(), read);
        QCOMPARE(translator.last().size(), read);
    }
};

PELKO_TEST(ReviewTranslatorTest)
#include "tst_review_translator.moc"
