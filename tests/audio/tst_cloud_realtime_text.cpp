/*
 * Checks the words a user gets to see when cloud transcription fails, the text rules for fillers
 * and spacing, and two small helpers for waiting and acting once. A failed connection is turned
 * into a CloudRealtimeError by its HTTP status or its own text, and the error into a sentence in
 * the current language. Language and clock are shared by the whole process: a test sets them
 * before it calls the code, and cleanup() puts them back. The waiting tests drive a ManualClock,
 * so no real time passes.
 */
#include "audio/cloud/cloud_realtime_error.h"
#include "audio/cloud/once_flag.h"
#include "audio/cloud/realtime_errors.h"
#include "audio/cloud/realtime_text.h"
#include "audio/cloud/wait_at_most.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;


namespace tst_cloud_realtime_text_detail {

// Has to run before the code under test builds a sentence. The setting outlives the call, and
// cleanup() takes it back.
void useLanguage(const QString &code)
{
    AppLanguage::resetForTesting();
    AppLanguage::setSystemLanguagesForTesting(QStringList{code});
}

// Waits for the gate for at most `limit`, then counts its return. (A coroutine's parameters live in its frame; a
// lambda's captures would not outlive the statement that made it.)
QCoro::Task<> waitForGate(pelko::test::TestGate *gate, Milliseconds limit, int *returned, bool *operationEnded)
{
    QCoro::Task<> waiting = waitAtMost(limit, [gate, operationEnded]() -> QCoro::Task<> {
        // Without a gate the operation ends at once and never suspends.
        if (gate)
            co_await gate->wait();
        if (operationEnded)
            *operationEnded = true;
    });
    co_await std::move(waiting);
    // A counter instead of a flag, so a second resumption would show as 2.
    ++*returned;
}

} // namespace tst_cloud_realtime_text_detail

class CloudRealtimeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, failed ones included, so
    // neither a forced language nor a stopped clock reaches the next test.
    void cleanup()
    {
        AppLanguage::setSystemLanguagesForTesting(std::nullopt);
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    // One provider name is shown as it stands; the others become "Cloud" or "云端". The Chinese
    // server text joins name and message with a full-width colon and no space, the English one
    // with a colon and a space. A missing key, a bad key and missing credit give sentences without
    // a provider.
    void errorTextsNeverNameAnOutsideProvider_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<CloudRealtimeError>("error");
        QTest::addColumn<QString>("text");
        const QString signIn = u"Sign in to use cloud transcription. This recording uses on-device recognition for now"_s;
        QTest::newRow("server of Pelko, zh") << u"zh-Hans"_s << CloudRealtimeError::server(u"Pelko"_s, u"额度用完"_s)
                                             << u"Pelko：额度用完"_s;
        QTest::newRow("server of Pelko, en") << u"en"_s << CloudRealtimeError::server(u"Pelko"_s, u"No quota"_s)
                                             << u"Pelko: No quota"_s;
        QTest::newRow("server of Deepgram, zh") << u"zh-Hans"_s << CloudRealtimeError::server(u"Deepgram"_s, u"x"_s)
                                                << u"云端：x"_s;
        QTest::newRow("server of Deepgram, en") << u"en"_s << CloudRealtimeError::server(u"Deepgram"_s, u"x"_s)
                                                << u"Cloud: x"_s;
        QTest::newRow("empty server message") << u"en"_s << CloudRealtimeError::server(u"Soniox"_s, QString())
                                              << u"Cloud: "_s;
        QTest::newRow("timeout of Soniox, zh") << u"zh-Hans"_s << CloudRealtimeError::timeout(u"Soniox"_s)
                                               << u"连接 云端 超时"_s;
        QTest::newRow("timeout of Soniox, en") << u"en"_s << CloudRealtimeError::timeout(u"Soniox"_s)
                                               << u"Connecting to Cloud timed out"_s;
        QTest::newRow("missing key of Soniox") << u"en"_s << CloudRealtimeError::missingKey(u"Soniox"_s) << signIn;
        QTest::newRow("missing key of Pelko") << u"en"_s << CloudRealtimeError::missingKey(u"Pelko"_s) << signIn;
        QTest::newRow("bad key, zh") << u"zh-Hans"_s << CloudRealtimeError::badKey(u"Deepgram"_s) << u"实时转录出错"_s;
        QTest::newRow("no credit, zh") << u"zh-Hans"_s << CloudRealtimeError::noCredit(u"Deepgram"_s)
                                       << u"实时转录出错"_s;
        QTest::newRow("bad key, en") << u"en"_s << CloudRealtimeError::badKey(u"Deepgram"_s)
                                     << u"Live transcription ran into an error"_s;
        QTest::newRow("no credit, en") << u"en"_s << CloudRealtimeError::noCredit(u"Deepgram"_s)
                                       << u"Live transcription ran into an error"_s;
    }
    void errorTextsNeverNameAnOutsideProvider()
    {
        QFETCH(QString, language);
        QFETCH(CloudRealtimeError, error);
        QFETCH(QString, text);
        // The rows were built before this switch, so the error must look its sentence up when
        // description() is called. Text fixed at construction would be in the wrong language.
        tst_cloud_realtime_text_detail::useLanguage(language);
        QCOMPARE(error.description(), text);
        QCOMPARE(error.toLiveEngineError().description, text);
    }

    // 401 and 403 mean a bad key, 402 missing credit, and 429 has a sentence of its own. Other
    // codes from 400 up are shown as "HTTP 500" and the like. Below 400, or without a status, the
    // failure's own text is kept.
    void connectFailuresMapByStatus_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<CloudRealtimeError>("expected");
        const QString p = u"Deepgram"_s;
        QTest::newRow("401") << std::optional(401) << CloudRealtimeError::badKey(p);
        QTest::newRow("403") << std::optional(403) << CloudRealtimeError::badKey(p);
        QTest::newRow("402") << std::optional(402) << CloudRealtimeError::noCredit(p);
        QTest::newRow("429") << std::optional(429)
                             << CloudRealtimeError::server(p, u"Too many requests or connections at once. Try again later."_s);
        QTest::newRow("500") << std::optional(500) << CloudRealtimeError::server(p, u"HTTP 500"_s);
        QTest::newRow("400") << std::optional(400) << CloudRealtimeError::server(p, u"HTTP 400"_s);
        QTest::newRow("below 400") << std::optional(302) << CloudRealtimeError::server(p, u"Host unreachable"_s);
        QTest::newRow("no status") << std::optional<int>() << CloudRealtimeError::server(p, u"Host unreachable"_s);
    }
    void connectFailuresMapByStatus()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(CloudRealtimeError, expected);
        tst_cloud_realtime_text_detail::useLanguage(u"en"_s);
        QCOMPARE(connectError(ConnectFailure(u"Host unreachable"_s), status, u"Deepgram"_s), expected);
        // A decided cloud error stays what it is, whatever the status.
        const CloudRealtimeError timeout = CloudRealtimeError::timeout(u"Deepgram"_s);
        QCOMPARE(connectError(ConnectFailure(timeout), status, u"Deepgram"_s), timeout);
    }

    void upstreamTextsNamingAProviderGoOnlyToTheLog()
    {
        tst_cloud_realtime_text_detail::useLanguage(u"en"_s);
        const QString upstream = u"DeepGram rejected token=abcdef123456"_s;
        // The expected message has to be announced before the call, and the test fails if it never
        // comes. The lookahead (?!.*abcdef123456) refuses a log line that still holds the token,
        // so the log must mask it while keeping the rest. The provider is recognised in spite of
        // the unusual capitals.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^realtime upstream error=DeepGram rejected (?!.*abcdef123456)"_s));
        QCOMPARE(publicErrorText(upstream), u"Live transcription ran into an error"_s);
        QCOMPARE(publicErrorText(u"The network connection was lost"_s), u"The network connection was lost"_s);
        QTest::ignoreMessage(QtCriticalMsg, "realtime upstream error=soniox: quota");
        // The message is replaced, not the whole error: the generic sentence takes the place of
        // the upstream text and still gets the "Cloud: " prefix of a server error.
        QCOMPARE(connectError(ConnectFailure(u"soniox: quota"_s), std::nullopt, u"Soniox"_s).description(),
                 u"Cloud: Live transcription ran into an error"_s);
    }

    void upgradeStatusIsReadFromTheSocketsErrorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("unhandled code") << u"QWebSocketPrivate::processHandshake: Unhandled http status code: 403 (Forbidden)."_s
                                        << std::optional(403);
        // This text carries no number; 400 is concluded from Qt's wording alone.
        QTest::newRow("400") << u"QWebSocketPrivate::processHandshake: Unknown error condition encountered. Aborting connection."_s
                             << std::optional(400);
        // No handshake answer means no status, and connectError() then keeps the failure's own
        // text.
        QTest::newRow("transport") << u"Connection refused"_s << std::optional<int>();
    }
    void upgradeStatusIsReadFromTheSocketsErrorText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, status);
        QCOMPARE(upgradeStatusFromErrorText(text), status);
    }

    // The two results are independent of each other. Filler-only needs at least one filler and no
    // other word, so empty text and bare punctuation give false. A hyphen inside a word belongs to
    // it, as in mm-hmm, while one at the edge is ignored. Spaces go only between Han characters
    // and full-width marks: 嗯 好 closes up, but the Hangul 음 어 keeps its space.
    void fillerAndSpacingRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fillerOnly");
        QTest::addColumn<QString>("despaced");
        QTest::newRow("um and uh with punctuation") << u"Um, uh... um."_s << true << u"Um, uh... um."_s;
        QTest::newRow("chinese fillers") << u"嗯 啊 嗯"_s << true << u"嗯啊嗯"_s;
        QTest::newRow("hyphenated filler") << u"mm-hmm"_s << true << u"mm-hmm"_s;
        QTest::newRow("uh-huh is one word") << u"Uh-huh!"_s << true << u"Uh-huh!"_s;
        QTest::newRow("hyphen at the edge does not count") << u"-um- uh-"_s << true << u"-um- uh-"_s;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("punctuation only") << u"... ,!? ——"_s << false << u"... ,!? ——"_s;
        QTest::newRow("filler beside a word") << u"um, okay"_s << false << u"um, okay"_s;
        QTest::newRow("other ideograph") << u"嗯 好"_s << false << u"嗯好"_s;
        QTest::newRow("kana fillers") << u"え、あ"_s << true << u"え、あ"_s;
        QTest::newRow("hangul fillers") << u"음 어"_s << true << u"음 어"_s;
        // The tab goes like a space. The gaps on both sides of "ok" stay, because one neighbour is
        // Latin.
        QTest::newRow("spaces between han and full-width") << u"你好 ， 世界\t！ ok 吗"_s << false
                                                           << u"你好，世界！ ok 吗"_s;
        QTest::newRow("latin keeps its spaces") << u"hello world"_s << false << u"hello world"_s;
    }
    void fillerAndSpacingRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, fillerOnly);
        QFETCH(QString, despaced);
        QCOMPARE(isFillerOnly(text), fillerOnly);
        QCOMPARE(removingCJKSpacing(text), despaced);
    }

    void cjkTests()
    {
        // The full-width comma alone is enough to count as CJK, while kana is not: kana and Hangul
        // have their own test below.
        QVERIFY(containsCJKText(u"a，b"_s));
        QVERIFY(containsCJKText(u"中"_s));
        QVERIFY(!containsCJKText(u"ひらがな"_s));
        QVERIFY(containsKanaOrHangul(u"ひらがな"_s));
        QVERIFY(containsKanaOrHangul(u"한"_s));
        QVERIFY(!containsKanaOrHangul(u"中文 abc"_s));
        // A QRegularExpression that fails to compile raises no error and simply matches nothing,
        // so its validity is checked separately.
        QVERIFY(cjkSpacingPattern().isValid());
    }

    void onceFlagLetsOnlyTheFirstAct()
    {
        OnceFlag flag;
        // Asking does not take the flag: the take() after it still succeeds.
        QVERIFY(!flag.isTaken());
        QVERIFY(flag.take());
        QVERIFY(!flag.take());
        QVERIFY(flag.isTaken());
    }

    void waitAtMostReturnsAtTheLimitWhenTheOperationNeverEnds()
    {
        namespace detail = tst_cloud_realtime_text_detail;
        auto clock = std::make_shared<ManualClock>();
        // Must come before the wait starts, so that its limit is measured on the manual clock.
        Clock::setShared(clock);
        pelko::test::TestGate gate;
        int returned = 0;
        bool operationEnded = false;
        // A QCoro task starts running at the call, so the wait is already in place when this
        // returns. The task object is dropped here, but the suspended coroutine lives on and
        // writes through these pointers later.
        detail::waitForGate(&gate, Milliseconds(3000), &returned, &operationEnded);
        // One millisecond short of the limit nothing may return; the next one reaches 3000
        // exactly, and that is enough.
        clock->advance(Milliseconds(2999));
        QCOMPARE(returned, 0);
        clock->advance(Milliseconds(1));
        QCOMPARE(returned, 1);
        // The late end of the operation runs on and resumes nothing.
        gate.open();
        // It also lets the operation finish while the gate and the variables it points to still
        // exist.
        QCoreApplication::processEvents(); // the gate wakes its waiter through the event loop
        QVERIFY(operationEnded);
        QCOMPARE(returned, 1);
    }

    void waitAtMostReturnsAtOnceWhenTheOperationEnds()
    {
        namespace detail = tst_cloud_realtime_text_detail;
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        int returned = 0;
        // With no gate the whole chain runs through inside this call, so the count is 1 before the
        // clock moves or an event is processed.
        detail::waitForGate(nullptr, Milliseconds(2000), &returned, nullptr);
        QCOMPARE(returned, 1);
        // Well past the 2000 ms limit: the time limit of a wait that is already over must not
        // count a second return.
        clock->advance(Milliseconds(5000));
        QCOMPARE(returned, 1);

        pelko::test::TestGate gate;
        detail::waitForGate(&gate, Milliseconds(2000), &returned, nullptr);
        // Still inside the limit, so the count stays at the 1 left by the first wait until the
        // gate opens.
        clock->advance(Milliseconds(500));
        QCOMPARE(returned, 1);
        gate.open();
        QCoreApplication::processEvents(); // the gate wakes its waiter through the event loop
        QCOMPARE(returned, 2);
        // The sleep that lost the race resumes nothing.
        clock->advance(Milliseconds(5000));
        QCOMPARE(returned, 2);
    }
};

PELKO_TEST(CloudRealtimeTextTest)
#include "tst_cloud_realtime_text.moc"
