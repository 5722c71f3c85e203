// The translation runner over a real centre: the AI engine against the fake gateway, the system engine through a
// scripted session host. Batching and context, what is queued and what is skipped, pause, a new target while a
// batch is in flight, and a reset that makes a batch stale.
#include "model/stable_hash.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "translation_fixtures.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_translation_runner_detail {

QStringList numberedTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(u"Line "_s + QString::number(i));
    return texts;
}

TranslationSegment existing(const QString &text, TranslationSegment::State state)
{
    return TranslationSegment{0, u"zh-Hans"_s, u"旧"_s, state, fnv1aHash(text), u"ai"_s, Date()};
}

} // namespace tst_translation_runner_detail

class TranslationRunnerTest : public QObject
{
    Q_OBJECT

    TranslationSetup m_setup;
    // Every onResults call, in order.
    QList<QList<TranslationSegment>> m_delivered;

    std::unique_ptr<TranslationRunner> makeRunner()
    {
        return std::make_unique<TranslationRunner>(
            *m_setup.center, [this](const QList<TranslationSegment> &results) { m_delivered.append(results); });
    }
    static void enqueue(TranslationRunner &runner, const QList<TranscriptSegment> &lines, TranslationEngine engine,
                        TranslationLanguage target = TranslationLanguage::zhHans,
                        const QHash<qint64, TranslationSegment> &existing = {})
    {
        runner.enqueue(lines, SpeechLanguage::enUS, target, engine, existing);
    }
    QList<qsizetype> deliveredSizes() const
    {
        QList<qsizetype> sizes;
        for (const auto &batch : m_delivered)
            sizes.append(batch.size());
        return sizes;
    }

private Q_SLOTS:
    void init()
    {
        m_setup.setUp();
        m_delivered.clear();
    }
    void cleanup() { m_setup.tearDown(); }

    // 13 lines: 12 + 1 with the AI engine, 6 + 6 + 1 with the system engine; every batch after the first carries
    // the last three texts of the one before as context, the first none.
    void batchesFollowTheEngine_data()
    {
        QTest::addColumn<TranslationEngine>("engine");
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::newRow("ai") << TranslationEngine(TranslationEngine::ai) << QList<qsizetype>{12, 1};
        QTest::newRow("system") << TranslationEngine(TranslationEngine::system) << QList<qsizetype>{6, 6, 1};
    }
    void batchesFollowTheEngine()
    {
        QFETCH(TranslationEngine, engine);
        QFETCH(QList<qsizetype>, sizes);
        const auto runner = makeRunner();
        enqueue(*runner, transcriptLines(tst_translation_runner_detail::numberedTexts(13)), engine);
        QCOMPARE(runner->pendingCount(), 13);
        // The worker starts from the event loop, not inside enqueue.
        QVERIFY(m_delivered.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isWorking(), pelko::test::kHangLimitMs);

        QCOMPARE(deliveredSizes(), sizes);
        QCOMPARE(runner->pendingCount(), 0);
        QVERIFY(runner->queuedKeys().isEmpty());
        QCOMPARE(runner->recentSources(), (QStringList{u"Line 10"_s, u"Line 11"_s, u"Line 12"_s}));
        for (const auto &batch : std::as_const(m_delivered)) {
            for (const TranslationSegment &record : batch)
                QCOMPARE(record.state, TranslationSegment::State::done);
        }
        if (engine == TranslationEngine::ai) {
            const QList<RecordedRequest> requests = m_setup.gateway->completions();
            QCOMPARE(requests.size(), 2);
            QVERIFY(!TranslationGateway::userMessage(requests.at(0)).contains(u"Context"_s));
            QCOMPARE(TranslationGateway::userMessage(requests.at(1)),
                     u"Context — earlier lines, do NOT translate:\nLine 9\nLine 10\nLine 11\n\nLines to translate:\n"
                     "[0] Line 12"_s);
        } else {
            QCOMPARE(m_setup.systemBatches().size(), 3);
        }
    }

    // A line is queued once; a done translation of the line's current text keeps it out, a failed one or one of
    // an older text does not.
    void enqueueSkipsWhatIsCurrentOrQueued()
    {
        using tst_translation_runner_detail::existing;
        const auto runner = makeRunner();
        runner->setPaused(true);
        const QList<TranscriptSegment> lines = transcriptLines({u"Zero"_s, u"One"_s, u"Two"_s, u"Three"_s});
        const QHash<qint64, TranslationSegment> translations{
            {0, existing(u"Zero"_s, TranslationSegment::State::done)},
            {1, existing(u"One, before the edit"_s, TranslationSegment::State::done)},
            {2, existing(u"Two"_s, TranslationSegment::State::failed)}};
        enqueue(*runner, lines, TranslationEngine::system, TranslationLanguage::zhHans, translations);
        enqueue(*runner, {lines.at(3)}, TranslationEngine::system);
        QCOMPARE(runner->queuedKeys(), (QSet<QString>{u"1|zh-Hans"_s, u"2|zh-Hans"_s, u"3|zh-Hans"_s}));
        QCOMPARE(runner->pendingCount(), 3);
        QCoreApplication::processEvents();
        QVERIFY(!runner->isWorking());
        QVERIFY(m_delivered.isEmpty());

        // Unpaused, the owner starts the worker again and the queue is worked off.
        runner->setPaused(false);
        runner->startWorker();
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isWorking(), pelko::test::kHangLimitMs);
        QCOMPARE(deliveredSizes(), QList<qsizetype>{3});

        // Nothing left to translate: no worker, the count stays.
        enqueue(*runner, {lines.at(0)}, TranslationEngine::system, TranslationLanguage::zhHans, translations);
        QVERIFY(!runner->isWorking());
        QCOMPARE(runner->pendingCount(), 0);
    }

    // A batch of blank lines comes back with no records: nothing is delivered and its keys are free again.
    void anEmptyBatchIsNotDelivered()
    {
        const auto runner = makeRunner();
        enqueue(*runner, transcriptLines({u" "_s, u"\t"_s}), TranslationEngine::ai);
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isWorking(), pelko::test::kHangLimitMs);
        QVERIFY(m_delivered.isEmpty());
        QVERIFY(runner->queuedKeys().isEmpty());
    }

    // A new target empties the queue; the batch of the old target in flight still comes back with its records.
    void aNewTargetEmptiesTheQueue()
    {
        const auto runner = makeRunner();
        m_setup.host->holdNewSessions = true;
        enqueue(*runner, transcriptLines(tst_translation_runner_detail::numberedTexts(8)), TranslationEngine::system);
        QVERIFY(m_setup.host->firstBatchHeld());

        enqueue(*runner, transcriptLines({u"Bonjour"_s, u"Encore"_s}), TranslationEngine::system,
                TranslationLanguage::french);
        QCOMPARE(runner->queuedKeys(), (QSet<QString>{u"0|fr"_s, u"1|fr"_s}));
        m_setup.host->sessions.first()->release();
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isWorking(), pelko::test::kHangLimitMs);

        QCOMPARE(deliveredSizes(), (QList<qsizetype>{6, 2}));
        QCOMPARE(m_delivered.at(0).first().language, u"zh-Hans"_s);
        QCOMPARE(m_delivered.at(1).first().language, u"fr"_s);
        QVERIFY(runner->queuedKeys().isEmpty());
    }

    // After a reset the batch in flight delivers only its done records; the queue stays empty.
    void aResetMakesTheBatchInFlightStale()
    {
        const auto runner = makeRunner();
        m_setup.host->holdNewSessions = true;
        // The session leaves the last line of each batch without a translation.
        m_setup.host->setAnswer([](const TranslationPair &pair, QList<TranslationSession::Request> requests) {
            requests.removeLast();
            return prefixedTranslations(pair, requests);
        });
        enqueue(*runner, transcriptLines(tst_translation_runner_detail::numberedTexts(9)), TranslationEngine::system);
        QVERIFY(m_setup.host->firstBatchHeld());

        runner->reset();
        QVERIFY(runner->queue().isEmpty());
        QVERIFY(runner->queuedKeys().isEmpty());
        QCOMPARE(runner->pendingCount(), 0);
        QVERIFY(!runner->isWorking());
        m_setup.host->sessions.first()->release();
        QTRY_COMPARE_WITH_TIMEOUT(m_delivered.size(), 1, pelko::test::kHangLimitMs);
        QCoreApplication::processEvents();

        QCOMPARE(m_delivered.first().size(), 5);
        for (const TranslationSegment &record : std::as_const(m_delivered.first()))
            QCOMPARE(record.state, TranslationSegment::State::done);
        QCOMPARE(m_setup.systemBatches().size(), 1);
        QVERIFY(runner->queuedKeys().isEmpty());
        QVERIFY(!runner->isWorking());
        // The batch's texts still count as context.
        QCOMPARE(runner->recentSources(), (QStringList{u"Line 3"_s, u"Line 4"_s, u"Line 5"_s}));
    }
};

PELKO_TEST(TranslationRunnerTest)
#include "tst_translation_runner.moc"
