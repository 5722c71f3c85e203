// The system translation bridge against a scripted session host: which session answers which job, when the
// configuration changes or is invalidated, and how responses find their positions.
#include "processing/system_translation_bridge.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "translation_fixtures.h"

#include <QCoroTask>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_translation_bridge_detail {

using Texts = SystemTranslationBridge::Texts;

Texts texts(std::initializer_list<const char16_t *> values)
{
    Texts result;
    for (const char16_t *value : values)
        result.append(value ? std::optional(QString::fromUtf16(value)) : std::nullopt);
    return result;
}

Texts answered(QCoro::Task<SystemTranslationBridge::Result> &&task)
{
    const SystemTranslationBridge::Result result = QCoro::waitFor(std::move(task));
    if (!result.value)
        qWarning("translation failed: %s", qPrintable(result.value.error().description));
    return result.value.value_or(Texts{});
}

} // namespace tst_translation_bridge_detail

class TranslationBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first job sets the configuration; its session serves it and stays for the next job of the pair, which
    // needs neither a new configuration nor a new session.
    void oneSessionServesEveryJobOfItsPair()
    {
        using namespace tst_translation_bridge_detail;
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge);
        QVERIFY(!bridge.configuration());

        QCOMPARE(answered(bridge.translate({u"Hello"_s, u"World"_s}, u"en"_s, u"zh-Hans"_s)),
                 texts({u"zh-Hans:Hello", u"zh-Hans:World"}));
        QCOMPARE(bridge.configuration(), (TranslationPair{u"en"_s, u"zh-Hans"_s}));
        QVERIFY(bridge.isServing());

        QCOMPARE(answered(bridge.translate({u"Again"_s}, u"en"_s, u"zh-Hans"_s)), texts({u"zh-Hans:Again"}));
        QCOMPARE(host.sessions.size(), 1);
        QCOMPARE(host.changes, 1);
        QCOMPARE(host.invalidations, 0);
        QCOMPARE(host.sessions.first()->batches, (QList<QStringList>{{u"Hello"_s, u"World"_s}, {u"Again"_s}}));
    }

    // A job for another pair points the configuration at it at once; the running session still answers the jobs
    // of its own pair that it reaches before the host ends it, and the next session answers the new pair.
    void aJobOfAnotherPairMovesTheConfiguration()
    {
        using namespace tst_translation_bridge_detail;
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge);
        host.holdNewSessions = true;
        auto first = bridge.translate({u"One"_s}, u"en"_s, u"zh-Hans"_s);
        QVERIFY(host.firstBatchHeld());

        auto second = bridge.translate({u"Two"_s}, u"en"_s, u"zh-Hans"_s);
        auto japanese = bridge.translate({u"Three"_s}, u"en"_s, u"ja"_s);
        QCOMPARE(bridge.configuration(), (TranslationPair{u"en"_s, u"ja"_s}));
        // Released before the host hears of the change.
        host.sessions.first()->release();

        QCOMPARE(answered(std::move(first)), texts({u"zh-Hans:One"}));
        QCOMPARE(answered(std::move(second)), texts({u"zh-Hans:Two"}));
        QCOMPARE(answered(std::move(japanese)), texts({u"ja:Three"}));
        QCOMPARE(host.sessions.size(), 2);
        QCOMPARE(host.sessions.at(0)->batches, (QList<QStringList>{{u"One"_s}, {u"Two"_s}}));
        QCOMPARE(host.sessions.at(1)->pair, (TranslationPair{u"en"_s, u"ja"_s}));
        QCOMPARE(host.sessions.at(1)->batches, (QList<QStringList>{{u"Three"_s}}));
    }

    // Only other pairs' jobs left: the session hands the configuration to the oldest of them and ends.
    void aSessionLeftWithOtherPairsHandsOver()
    {
        using namespace tst_translation_bridge_detail;
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge);
        host.holdNewSessions = true;
        auto chinese = bridge.translate({u"One"_s}, u"en"_s, u"zh-Hans"_s);
        QVERIFY(host.firstBatchHeld());
        auto french = bridge.translate({u"Two"_s}, u"en"_s, u"fr"_s);
        auto german = bridge.translate({u"Three"_s}, u"en"_s, u"de"_s);
        // The host has not run a session for either yet; the Chinese session drains and hands over to French.
        host.sessions.first()->release();
        QCOMPARE(answered(std::move(chinese)), texts({u"zh-Hans:One"}));
        QCOMPARE(answered(std::move(french)), texts({u"fr:Two"}));
        QCOMPARE(answered(std::move(german)), texts({u"de:Three"}));
        QList<QString> targets;
        for (const auto &session : std::as_const(host.sessions))
            targets.append(session->pair.target);
        QCOMPARE(targets.last(), u"de"_s);
        QVERIFY(targets.contains(u"fr"_s));
    }

    // With no session serving, a job of the configured pair invalidates the configuration instead of replacing it.
    void aJobAfterTheSessionEndedInvalidates()
    {
        using namespace tst_translation_bridge_detail;
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge);
        QCOMPARE(answered(bridge.translate({u"One"_s}, u"en"_s, u"fr"_s)), texts({u"fr:One"}));
        host.leave();
        QTRY_VERIFY_WITH_TIMEOUT(!bridge.isServing(), pelko::test::kHangLimitMs);

        QCOMPARE(answered(bridge.translate({u"Two"_s}, u"en"_s, u"fr"_s)), texts({u"fr:Two"}));
        QCOMPARE(host.changes, 1);
        QCOMPARE(host.invalidations, 1);
        QCOMPARE(host.sessions.size(), 2);
    }

    void responsesFindTheirPositionsByIdentifier_data()
    {
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QList<int>>("answered");
        QTest::newRow("in order") << QStringList{u"0"_s, u"1"_s, u"2"_s} << QList<int>{0, 1, 2};
        QTest::newRow("not a number") << QStringList{u"x"_s, u"1"_s, u" 2"_s} << QList<int>{1};
        QTest::newRow("out of range") << QStringList{u"3"_s, u"-1"_s, u"0"_s} << QList<int>{0};
        QTest::newRow("missing responses") << QStringList{u"2"_s} << QList<int>{2};
    }
    void responsesFindTheirPositionsByIdentifier()
    {
        QFETCH(QStringList, identifiers);
        QFETCH(QList<int>, answered);
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge, [identifiers](const TranslationPair &, const auto &) {
            QList<TranslationSession::Response> responses;
            for (const QString &identifier : identifiers)
                responses.append({identifier, u"t"_s + identifier.trimmed()});
            return TranslationSession::Result{responses};
        });
        const SystemTranslationBridge::Texts result =
            tst_translation_bridge_detail::answered(bridge.translate({u"a"_s, u"b"_s, u"c"_s}, u"en"_s, u"fr"_s));
        QCOMPARE(result.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(result.at(i), answered.contains(i) ? std::optional(u"t"_s + QString::number(i)) : std::nullopt);
    }

    void anEmptyJobGetsAnEmptyAnswer()
    {
        SystemTranslationBridge bridge;
        ScriptedTranslationHost host(bridge);
        QVERIFY(tst_translation_bridge_detail::answered(bridge.translate({}, u"en"_s, u"fr"_s)).isEmpty());
    }

    // A failed batch fails its job with the session's error; the same session serves the next job.
    void aFailedJobDoesNotStopTheSession()
    {
        using namespace tst_translation_bridge_detail;
        SystemTranslationBridge bridge;
        int calls = 0;
        ScriptedTranslationHost host(bridge, [&calls](const TranslationPair &pair, const auto &requests) {
            if (++calls == 1)
                return TranslationSession::Result{std::unexpected(TranslationSession::Error{u"No pack"_s})};
            return prefixedTranslations(pair, requests);
        });
        const SystemTranslationBridge::Result failed =
            QCoro::waitFor(bridge.translate({u"One"_s}, u"en"_s, u"fr"_s));
        QVERIFY(!failed.value);
        QCOMPARE(failed.value.error().description, u"No pack"_s);
        QCOMPARE(answered(bridge.translate({u"Two"_s}, u"en"_s, u"fr"_s)), texts({u"fr:Two"}));
        QCOMPARE(host.sessions.size(), 1);
    }
};

PELKO_TEST(TranslationBridgeTest)
#include "tst_translation_bridge.moc"
