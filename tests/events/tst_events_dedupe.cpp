// The AI de-duplication of dated items against the fake gateway's tidy route: what is decided locally and what
// goes to the model, the labels of the request and the reading of the reply, the pause rule, the failure count
// that gives a recording up, and verdicts that no longer fit a summary edited while the model answered.
#include "events/events_dedupe.h"
#include "ai/openai_compatible_client.h"
#include "events_ai_fixture.h"
#include "library/record_query.h"
#include "model/decode_cache.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_events_dedupe_detail {

Date shanghai(int year, int month, int day, int hour = 10)
{
    return test::atOffset(year, month, day, hour, 0, 8);
}

QString key(const MeetingProject *project, const QString &task)
{
    return project->id().toString(QUuid::WithoutBraces).toUpper() + u'|' + task;
}

test::FakeResponse same(const QString &json)
{
    return test::chatReply(json);
}

// A failure body the gateway sends without an error code.
test::FakeResponse failing(int status)
{
    return test::FakeResponse::json(status, QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, u"no"_s}}}});
}

} // namespace pelko::tst_events_dedupe_detail

class EventsDedupeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_f.startServer()); }
    void cleanupTestCase() { test::EventsAIFixture::stopServer(); }
    void init()
    {
        namespace d = tst_events_dedupe_detail;
        EventsDedupe::resetForTesting();
        m_f.reset(d::shanghai(2025, 3, 20));
        m_f.answer({d::same(u"{\"same\":[]}"_s)});
    }
    void cleanup() { m_f.release(); }

    void signatureHashesNormalisedTasksAndDays()
    {
        const QUuid id = QUuid::fromString(u"8f0c2a6e-1b7d-4c3e-9a55-2f4d6b8e0c11"_s);
        QCOMPARE(EventsDedupe::signature(id, {}), u"8F0C2A6E-1B7D-4C3E-9A55-2F4D6B8E0C11|45h"_s);
        MeetingSummary summary;
        summary.actionItems = {test::EventsAIFixture::item(u"Quiz 3!"_s, u"2025-03-14"_s)};
        auto project = std::make_unique<MeetingProject>(u"x"_s, SourceKind(SourceKind::recording));
        const QList<EventsDedupe::Item> items = EventsDedupe::items(*project, summary);
        // Letter case, punctuation and notes leave the signature alone; the day does not.
        summary.actionItems[0].task = u"quiz 3"_s;
        summary.actionItems[0].notes = u"open book"_s;
        QCOMPARE(EventsDedupe::signature(id, EventsDedupe::items(*project, summary)),
                 EventsDedupe::signature(id, items));
        summary.actionItems[0].dueDate = u"2025-03-15"_s;
        QVERIFY(EventsDedupe::signature(id, EventsDedupe::items(*project, summary))
                != EventsDedupe::signature(id, items));
        // djb2 over "quiz32025-03-14 (Friday)".
        quint64 hash = 5381;
        for (char byte : QByteArray("quiz32025-03-14 (Friday)"))
            hash = hash * 33 + quint8(byte);
        QCOMPARE(EventsDedupe::signature(id, items).section(u'|', 1), QString::number(hash, 36));
    }

    void undatedLibrarySendsNothing()
    {
        using F = test::EventsAIFixture;
        MeetingProject *failed = m_f.recording(u"Failed"_s, m_f.clock().now(), {F::item(u"Exam"_s, u"2025-03-14"_s)});
        failed->setStatusRaw(u"failed"_s);
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(!m_f.settings().contains(u"events.dedupe.checked.U1"_s));

        MeetingProject *a = m_f.recording(u"A"_s, m_f.clock().now(), {F::item(u"Essay"_s)});
        MeetingProject *b = m_f.recording(u"B"_s, m_f.clock().now(), {F::item(u"Exam"_s, u"2025-03-14"_s, false)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(m_f.sent().isEmpty());
        // Recordings without dated items settle by themselves: the ledger keeps no entry for them.
        QVERIFY(!m_f.settings().contains(u"events.dedupe.checked.U1"_s));
        QVERIFY(EventsDedupe::signature(a->id(), {}).endsWith(u"|45h"_s));
        QVERIFY(EventsDedupe::signature(b->id(), {}).endsWith(u"|45h"_s));
        QVERIFY(EventsDedupe::lastFingerprint().has_value());
    }

    void localDecisions_data()
    {
        QTest::addColumn<QString>("newTask");
        QTest::addColumn<QString>("oldTask");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("linked");
        QTest::newRow("same normalised task") << u"Problem Set 3!"_s << u"problem set 3"_s << 0 << 0 << false;
        QTest::newRow("contains the other") << u"Problem set 3 (graded)"_s << u"problem set 3"_s << 0 << 0 << true;
        QTest::newRow("too short to contain") << u"Lab"_s << u"Lab 2"_s << 0 << 1 << true;
        QTest::newRow("contained in the other") << u"Quiz"_s << u"Quiz 2"_s << 0 << 0 << true;
        QTest::newRow("containment a day off") << u"Quiz"_s << u"Quiz 2"_s << 1 << 1 << true;
        QTest::newRow("three days later") << u"Essay draft"_s << u"Lab report"_s << 3 << 1 << true;
        QTest::newRow("three days earlier") << u"Essay draft"_s << u"Lab report"_s << -3 << 1 << true;
        QTest::newRow("four days later") << u"Essay draft"_s << u"Lab report"_s << 4 << 0 << false;
        QTest::newRow("four days earlier") << u"Essay draft"_s << u"Lab report"_s << -4 << 0 << false;
    }
    void localDecisions()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        QFETCH(QString, newTask);
        QFETCH(QString, oldTask);
        QFETCH(int, days);
        QFETCH(int, requests);
        QFETCH(bool, linked);
        const QString newDue = QDate(2025, 3, 14).addDays(days).toString(u"yyyy-MM-dd"_s);
        MeetingProject *old = m_f.recording(u"Old"_s, d::shanghai(2025, 3, 1), {F::item(oldTask, u"2025-03-14"_s)});
        MeetingProject *fresh = m_f.recording(u"New"_s, d::shanghai(2025, 3, 2), {F::item(newTask, newDue)});
        m_f.answer({d::same(u"{\"same\":[{\"new\":\"N1\",\"existing\":\"E1\"}]}"_s)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), requests);
        const MeetingSummary summary = *fresh->summary();
        QCOMPARE(summary.actionItems[0].sameAs,
                 linked ? std::optional(d::key(old, oldTask)) : std::optional<QString>());
        QCOMPARE(summary.eventsChecked.value_or(false), linked);
        // Settled either way: the next start on the changed library sends nothing more.
        EventsDedupe::resetForTesting();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), requests);
    }

    void requestSendsTwelveItemsAtMost()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        MeetingProject *old = m_f.recording(u"Old"_s, d::shanghai(2025, 3, 1), {F::item(u"Exam"_s, u"2025-03-14"_s)});
        QList<ActionItem> items;
        for (int i = 1; i <= 15; ++i)
            items.append(F::item(u"Topic %1"_s.arg(QChar(u'A' + i)), u"2025-03-14"_s));
        MeetingProject *fresh = m_f.recording(u"New"_s, d::shanghai(2025, 3, 2), items);
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 1);
        const QJsonObject body = m_f.sent().first().json().toObject();
        QCOMPARE(body.value(u"model"_s).toString(), u"pelko-tidy"_s);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 300);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.0);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);
        QCOMPARE(test::messageContent(m_f.sent().first(), u"system"_s),
                 OpenAICompatibleClient::identityText() + u"\n\n"_s + EventsDedupe::systemPrompt());
        const QString text = test::EventsAIFixture::userText(m_f.sent().first());
        QVERIFY(text.contains(u"\nN12: Topic M — due 2025-03-14 (Friday)\n   E1: Exam — due 2025-03-14 (Friday)"_s));
        QVERIFY(!text.contains(u"N13"_s));
        QCOMPARE(text.count(u"E1: "_s), 12);
        QVERIFY(!text.contains(u"E2"_s));
        // Saved with its mark, the summary settles the recording: the ledger needs no entry for it.
        QVERIFY(fresh->summary()->eventsChecked.value_or(false));
        QVERIFY(!m_f.settings().stringListValue(u"events.dedupe.checked.U1"_s).value_or(QStringList()).contains(
            EventsDedupe::signature(fresh->id(), EventsDedupe::items(*fresh, *fresh->summary()))));
        Q_UNUSED(old);
    }

    void replyLabelsAreReadLeniently()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        ActionItem midterm = F::item(u"Midterm"_s, u"2025-03-14"_s);
        ActionItem paper = F::item(u"Final paper"_s, u"2025-03-15"_s);
        paper.location = u"  Room 5\n"_s;
        paper.notes = u"   "_s;
        MeetingProject *a = m_f.recording(u"A"_s, d::shanghai(2025, 3, 1), {midterm});
        MeetingProject *b = m_f.recording(u"B"_s, d::shanghai(2025, 3, 2), {paper});
        for (MeetingProject *old : {a, b}) {
            MeetingSummary checked = *old->summary();
            checked.eventsChecked = true;
            old->setSummary(checked);
        }
        MeetingProject *c = m_f.recording(u"C"_s, d::shanghai(2025, 3, 3), {F::item(u"Exam week"_s, u"2025-03-14"_s)});
        m_f.answer({d::same(uR"({"same":[{"new":"N9","existing":"E1"},{"new":1,"existing":"E1"},
            {"new":"n1","existing":"e2"},{"new":"N1","existing":"E1"},{"new":"N1","existing":"E99"}]})"_s)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 1);
        QCOMPARE(test::EventsAIFixture::userText(m_f.sent().first()),
                 u"N1: Exam week — due 2025-03-14 (Friday)\n   E1: Midterm — due 2025-03-14 (Friday)\n"
                 u"   E2: Final paper — due 2025-03-15 (Saturday) — at Room 5"_s);
        QCOMPARE(c->summary()->actionItems[0].sameAs, std::optional(d::key(b, u"Final paper"_s)));
    }

    void unreadableRepliesFail()
    {
        const QHash<QString, EventsDedupe::Item> none;
        const auto failed = EventsDedupe::parseVerdicts(u"no"_s, none, none);
        QVERIFY(!failed && failed.error().isLLMError(LLMError::Kind::invalidJSON));
        QCOMPARE(failed.error().llmError()->detail(), u"no"_s);
        for (const QString &reply : {u"{}"_s, u"{\"same\":null}"_s, u"{\"same\":[1]}"_s}) {
            const auto verdicts = EventsDedupe::parseVerdicts(reply, none, none);
            QVERIFY(verdicts && verdicts->isEmpty());
        }
        QCOMPARE(EventsDedupe::clip(u"  one\ntwo  "_s, 140), u"one two"_s);
        QCOMPARE(EventsDedupe::clip(u"abcdef"_s, 3), u"abc…"_s);
    }

    void pauseRule_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        QTest::addColumn<int>("requests");
        QTest::addColumn<double>("pause");
        QTest::newRow("404") << tst_events_dedupe_detail::failing(404) << 1 << 21600.0;
        // A 400 to a JSON-mode request is tried once more without JSON mode.
        QTest::newRow("400") << tst_events_dedupe_detail::failing(400) << 2 << 21600.0;
        QTest::newRow("sign-in") << tst_events_dedupe_detail::failing(401) << 1 << 3600.0;
        QTest::newRow("unavailable")
            << test::FakeResponse::json(503, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"ai_paused"_s}}}})
            << 1 << 3600.0;
        // The network stack sends a request once more when the server closes the connection without answering.
        QTest::newRow("connection dropped") << test::FakeResponse::dropped() << 2 << 600.0;
    }
    void pauseRule()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        QFETCH(test::FakeResponse, response);
        QFETCH(int, requests);
        QFETCH(double, pause);
        m_f.recording(u"Old"_s, d::shanghai(2025, 3, 1), {F::item(u"Lab 2"_s, u"2025-03-14"_s)});
        MeetingProject *fresh = m_f.recording(u"New"_s, d::shanghai(2025, 3, 2), {F::item(u"Lab"_s, u"2025-03-14"_s)});
        m_f.answer({response});
        const Date start = m_f.clock().now();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), requests);
        QCOMPARE(EventsDedupe::pausedUntil(), std::optional(start.addingTimeInterval(pause)));
        QVERIFY(!EventsDedupe::isRunning() && !EventsDedupe::lastFingerprint());
        QVERIFY(!fresh->summary()->eventsChecked);
        QVERIFY(m_f.settings().dictValue(u"events.dedupe.fails.U1"_s).value_or(QVariantMap()).isEmpty());

        m_f.clock().advance(std::chrono::seconds(qint64(pause) - 1));
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), requests);
        // Once the pause is over the unchanged library is examined in full.
        m_f.clock().advance(std::chrono::seconds(1));
        m_f.answer({d::same(u"{\"same\":[]}"_s)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), requests + 1);
        QVERIFY(fresh->summary()->eventsChecked.value_or(false));
    }

    void noSessionPausesAnHour()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        m_f.recording(u"Old"_s, d::shanghai(2025, 3, 1), {F::item(u"Lab 2"_s, u"2025-03-14"_s)});
        m_f.recording(u"New"_s, d::shanghai(2025, 3, 2), {F::item(u"Lab"_s, u"2025-03-14"_s)});
        F::signOut();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(m_f.sent().isEmpty());
        QCOMPARE(EventsDedupe::pausedUntil(), std::optional(m_f.clock().now().addingTimeInterval(3600)));
    }

    void secondFailureGivesTheRecordingUp()
    {
        namespace d = tst_events_dedupe_detail;
        const auto [old, fresh] = labAndQuiz();
        const QString signature = EventsDedupe::signature(fresh->id(), EventsDedupe::items(*fresh, *fresh->summary()));
        m_f.answer({d::failing(503)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 1);
        QVERIFY(!EventsDedupe::pausedUntil());
        QCOMPARE(m_f.settings().dictValue(u"events.dedupe.fails.U1"_s)->value(signature).toLongLong(), 1);
        QVERIFY(!fresh->summary()->eventsChecked);

        // An unchanged library is left alone until the next process.
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 1);
        EventsDedupe::resetForTesting();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 2);
        const MeetingSummary summary = *fresh->summary();
        QVERIFY(summary.eventsChecked.value_or(false));
        QCOMPARE(summary.actionItems[0].sameAs, std::optional<QString>());
        QCOMPARE(summary.actionItems[1].sameAs, std::optional(d::key(old, u"Quiz 2"_s)));
        QVERIFY(!m_f.settings().dictValue(u"events.dedupe.fails.U1"_s)->contains(signature));
        QVERIFY(!m_f.settings().stringListValue(u"events.dedupe.checked.U1"_s).value_or(QStringList()).contains(
            signature));
        EventsDedupe::resetForTesting();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 2);
    }

    void verdictsFollowTheSummaryAsItStandsNow()
    {
        namespace d = tst_events_dedupe_detail;
        const auto [old, fresh] = labAndQuiz();
        bool runningSeen = false;
        m_f.answerWith([&](const test::RecordedRequest &) {
            // Another device renamed the first item while the model was answering.
            m_f.clock().advance(std::chrono::seconds(1));
            MeetingSummary edited = *fresh->summary();
            edited.actionItems[0].task = u"Lab safety briefing"_s;
            edited.overview = u"Newer"_s;
            fresh->setSummary(edited);
            // A start while the run waits for the model returns at once instead of sending again.
            runningSeen = EventsDedupe::isRunning();
            QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
            return d::same(u"{\"same\":[{\"new\":\"N1\",\"existing\":\"E1\"}]}"_s);
        });
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 1);
        const MeetingSummary summary = *fresh->summary();
        QVERIFY(runningSeen && !EventsDedupe::isRunning());
        QCOMPARE(summary.overview, u"Newer"_s);
        QCOMPARE(summary.actionItems[0].task, u"Lab safety briefing"_s);
        QCOMPARE(summary.actionItems[0].sameAs, std::optional<QString>());
        QCOMPARE(summary.actionItems[1].sameAs, std::optional(d::key(old, u"Quiz 2"_s)));
        // The renamed item was never judged: the recording stays open and the next run asks about it.
        QVERIFY(!summary.eventsChecked);
        m_f.answer({d::same(u"{\"same\":[]}"_s)});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QCOMPARE(m_f.sent().size(), 2);
        QVERIFY(test::EventsAIFixture::userText(m_f.sent().last()).startsWith(u"N1: Lab safety briefing — due"_s));
        QVERIFY(fresh->summary()->eventsChecked.value_or(false));
    }

    // A run over many recordings keeps the settings file small: a recording whose summary shows its settling (marked
    // checked, no dated items, or marked by this run and saved) needs no entry in the ledger, so a first sync of a
    // large library writes none of them, where it wrote every signature into the file (5 MB for 100,000 recordings,
    // and every later write of any setting wrote all of it again). What this device decided without marking the
    // summary (the first recording, which has no candidates) is written once, as the plain array of texts it always
    // was. Nor does the run hold the event loop through all of them.
    void largeRunKeepsTheLedgerSmall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("checked on another device") << u"checked"_s;
        QTest::newRow("no dated items") << u"undated"_s;
        QTest::newRow("decided locally") << u"contained"_s;
    }
    void largeRunKeepsTheLedgerSmall()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        QFETCH(QString, kind);
        constexpr int kRecordings = 150;
        const QString checkedKey = u"events.dedupe.checked.U1"_s;
        MeetingProject *first = m_f.recording(u"First"_s, d::shanghai(2025, 3, 1), {F::item(u"Quiz"_s, u"2025-03-14"_s)});
        QList<MeetingProject *> made;
        for (int i = 0; i < kRecordings; ++i) {
            const Date at = d::shanghai(2025, 3, 2).addingTimeInterval(60.0 * i);
            if (kind == u"undated"_s) {
                made.append(m_f.recording(u"R%1"_s.arg(i), at, {F::item(u"Essay %1"_s.arg(i))}));
            } else {
                made.append(m_f.recording(u"R%1"_s.arg(i), at, {F::item(u"Quiz %1"_s.arg(i), u"2025-03-14"_s)}));
                if (kind == u"checked"_s) {
                    MeetingSummary summary = *made.last()->summary();
                    summary.eventsChecked = true;
                    made.last()->setSummary(summary);
                }
            }
        }
        (void)m_f.store().save();
        int writes = 0;
        connect(&m_f.settings(), &Settings::valueChanged, this, [&writes, checkedKey](const QString &key) {
            writes += key == checkedKey ? 1 : 0;
        });
        // The event loop turns while the run goes through the recordings: the window answers meanwhile.
        int turns = 0;
        QTimer turning;
        turning.setInterval(0);
        connect(&turning, &QTimer::timeout, this, [&turns] { ++turns; });
        turning.start();
        // The summaries are decoded on the pool, not through the records' getters on this thread (which keep what
        // they decode in the shared cache): only the one recording the run has to judge (the first) is read here.
        DecodeCache::shared().clear();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        turning.stop();
        QVERIFY(m_f.sent().isEmpty());
        QVERIFY2(turns > 0, "the run held the event loop from its first recording to its last");
        if (kind != u"contained"_s)
            QCOMPARE(DecodeCache::shared().count(), 1);

        // Read from the file itself.
        const QStringList stored =
            Settings(m_f.settings().filePath()).stringListValue(checkedKey).value_or(QStringList());
        const QString firstSignature =
            EventsDedupe::signature(first->id(), EventsDedupe::items(*first, *first->summary()));
        // Checked on another device, the first recording's quiz is contained in theirs and is marked itself.
        QCOMPARE(stored, kind == u"checked"_s ? QStringList() : QStringList{firstSignature});
        QCOMPARE(writes, int(stored.size()));
        for (MeetingProject *project : std::as_const(made)) {
            QVERIFY(project->summary()->eventsChecked.value_or(false) || kind == u"undated"_s);
            QVERIFY(!stored.contains(EventsDedupe::signature(project->id(),
                                                             EventsDedupe::items(*project, *project->summary()))));
        }
        QVERIFY2(QFileInfo(m_f.settings().filePath()).size() < 4096,
                 qPrintable(u"the settings file holds %1 bytes"_s.arg(QFileInfo(m_f.settings().filePath()).size())));
        // The next start on the same library finds everything settled and writes nothing.
        const int before = writes;
        EventsDedupe::resetForTesting();
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(m_f.sent().isEmpty());
        QCOMPARE(writes, before);
    }

    // A large library is read a part at a time by creation date: the run still goes over every recording out of
    // the bin once, in creation order, also when more recordings share one date than a part holds.
    void largeLibraryIsReadWholeInOrder()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        const auto checked = [this](const QString &title, Date at) {
            MeetingProject *made = m_f.recording(title, at, {F::item(title, u"2025-03-14"_s)});
            MeetingSummary summary = *made->summary();
            summary.eventsChecked = true;
            made->setSummary(summary);
            return made;
        };
        const Date tied = d::shanghai(2025, 3, 5);
        for (int i = 0; i < 700; ++i)
            checked(u"Later %1"_s.arg(i), tied.addingTimeInterval(60.0 * (700 - i)));
        for (int i = 0; i < 1500; ++i)
            checked(u"Tied %1"_s.arg(i), tied);
        for (int i = 0; i < 400; ++i)
            checked(u"Earlier %1"_s.arg(i), d::shanghai(2025, 3, 1).addingTimeInterval(-60.0 * i));
        checked(u"Binned"_s, d::shanghai(2025, 3, 2))->setDeletedAt(d::shanghai(2025, 3, 3));
        QVERIFY(m_f.store().save());
        RecordQuery byCreation;
        byCreation.sort = {SortOrder::by(MeetingProject::Property::createdAt)};
        QList<MeetingProject *> expected = *m_f.store().fetchProjects(byCreation);
        expected.removeIf([](const MeetingProject *project) { return project->deletedAt().has_value(); });
        QCOMPARE(expected.size(), 2600);
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(m_f.sent().isEmpty());
        QCOMPARE(EventsDedupe::lastFingerprint(), std::optional(EventsDedupe::fingerprint(expected)));
    }

    // Signatures an older build stored are settled: the recording goes to the model no more.
    void storedSignaturesAreSettled()
    {
        const auto [old, fresh] = labAndQuiz();
        const QString oldSignature = EventsDedupe::signature(old->id(), EventsDedupe::items(*old, *old->summary()));
        const QString signature = EventsDedupe::signature(fresh->id(), EventsDedupe::items(*fresh, *fresh->summary()));
        m_f.settings().setStringList(u"events.dedupe.checked.U1"_s, {oldSignature, signature});
        QCoro::waitFor(EventsDedupe::run(m_f.store(), u"U1"_s));
        QVERIFY(m_f.sent().isEmpty());
        QVERIFY(!fresh->summary()->eventsChecked);
    }

private:
    // An earlier recording with "Lab 2" and "Quiz 2" on one day; a later one with "Lab" (for the model) and
    // "Quiz" (linked locally) on the same day.
    std::pair<MeetingProject *, MeetingProject *> labAndQuiz()
    {
        namespace d = tst_events_dedupe_detail;
        using F = test::EventsAIFixture;
        MeetingProject *old
            = m_f.recording(u"Old"_s, d::shanghai(2025, 3, 1),
                            {F::item(u"Lab 2"_s, u"2025-03-14"_s), F::item(u"Quiz 2"_s, u"2025-03-14"_s)});
        MeetingProject *fresh
            = m_f.recording(u"New"_s, d::shanghai(2025, 3, 2),
                            {F::item(u"Lab"_s, u"2025-03-14"_s), F::item(u"Quiz"_s, u"2025-03-14"_s)});
        return {old, fresh};
    }

    test::EventsAIFixture m_f;
};

PELKO_TEST(EventsDedupeTest)
#include "tst_events_dedupe.moc"
