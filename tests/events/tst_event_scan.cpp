// The AI scan of older summaries against the fake gateway: the cut-off and the candidate test, the request it
// sends, the lenient merge of the reply into the recording's action items, the limits of a process and the
// recording checked again after the reply.
#include "ai/summary_prompt_text.h"
#include "core/stored_json.h"
#include "events/event_scan.h"
#include "events/events_state.h"
#include "ai/openai_compatible_client.h"
#include "events_ai_fixture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_scan_detail {

// The hour defaults to 10:00 at a fixed offset of +8 hours, which is 02:00 UTC. The calendar day
// is therefore the same in both, and a date such as 2025-03-05 in an expected text does not depend
// on the zone of the machine.
Date shanghai(int year, int month, int day, int hour = 10)
{
    return test::atOffset(year, month, day, hour, 0, 8);
}

// The text goes into the reply as it stands, so a test may surround the JSON with prose or pass
// something that is no JSON at all.
test::FakeResponse events(const QString &json)
{
    return test::chatReply(json);
}

// Sorted, so that comparisons do not depend on the order in which marks were stored. A missing
// setting reads as an empty list here; a test that must tell the two apart asks the settings with
// contains().
QStringList scanned(const Settings &settings)
{
    QStringList ids = settings.stringListValue(u"events.scanned"_s).value_or(QStringList());
    ids.sort();
    return ids;
}

// QUuid writes lower case, while the marks are stored in upper case without braces. The comparison
// is case-sensitive, so the text has to be converted before it is looked up.
QString idText(const MeetingProject *project)
{
    return project->id().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace pelko::tst_event_scan_detail

// Each test builds recordings in the fixture's store, queues the gateway's answers, waits for
// EventScan::run to finish and then looks at three things: the requests sent, the summaries and
// the marks in the setting events.scanned. Qt Test calls init and cleanup around each data row
// too, so no row sees the recordings or request count of another.
class EventScanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_f.startServer()); }
    void cleanupTestCase() { test::EventsAIFixture::stopServer(); }
    void init()
    {
        namespace d = tst_event_scan_detail;
        // The request count belongs to the process, not to the store or settings. Without this
        // reset, earlier tests would use up the ten requests and later ones would send nothing.
        EventScan::resetForTesting();
        // A run without a stored cut-off takes this clock time as the cut-off. The recordings
        // dated in early March lie before it and so can be scanned.
        m_f.reset(d::shanghai(2025, 3, 20));
        // The default answer adds no items; tests that care about the reply replace it.
        m_f.answer({d::events(u"{\"events\":[]}"_s)});
    }
    void cleanup() { m_f.release(); }

    void systemPromptIsTheFixedText()
    {
        // Counted in UTF-8 bytes. Together with the two ends of the text this pins the prompt, so
        // adding or dropping a word means changing the number here as well.
        QCOMPARE(EventScan::systemPrompt().toUtf8().size(), 1984);
        QVERIFY(EventScan::systemPrompt().startsWith(u"You find the few things"_s));
        QVERIFY(EventScan::systemPrompt().endsWith(u"[segment numbers]}]}"_s));
    }

    void firstRunFixesTheCutoff()
    {
        namespace d = tst_event_scan_detail;
        const Date now = m_f.clock().now();
        MeetingProject *older = m_f.recording(u"Older"_s, now.addingTimeInterval(-86400), {});
        // Made at the very instant of the cut-off, which is exclusive: only the recording made a
        // day earlier is sent.
        MeetingProject *atCutoff = m_f.recording(u"At cut-off"_s, now, {});
        QCoro::waitFor(EventScan::run({older, atCutoff}, m_f.store()));
        QCOMPARE(m_f.settings().doubleValue(u"events.scan.cutoff"_s), now.timeIntervalSinceReferenceDate());
        QCOMPARE(m_f.sent().size(), 1);
        QVERIFY(test::EventsAIFixture::userText(m_f.sent().first()).contains(u"\nTitle: Older\n"_s));
        QCOMPARE(d::scanned(m_f.settings()), QStringList{d::idText(older)});

        // Later runs keep the first cut-off: what was made after it is never scanned on this device.
        m_f.clock().advance(std::chrono::hours(24 * 10));
        // Made an hour after the first cut-off but long before the advanced clock. If a later run
        // moved the cut-off to its own time, this recording would be sent and the count below
        // would be 2.
        MeetingProject *newer = m_f.recording(u"Newer"_s, now.addingTimeInterval(3600), {});
        QCoro::waitFor(EventScan::run({atCutoff, newer}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 1);
        QCOMPARE(m_f.settings().doubleValue(u"events.scan.cutoff"_s), now.timeIntervalSinceReferenceDate());
    }

    // The cut-off in force is the earlier of the stored one and the epoch. Here the stored one
    // lies 30 days after the epoch, and a recording made one day after the epoch is still left
    // out; by the stored value alone both recordings would be sent.
    void storedCutoffIsCappedByTheEpoch()
    {
        const Date epoch = EventScan::summaryEventsEpoch();
        QCOMPARE(epoch.timeIntervalSince1970(), 1794355200.0);
        m_f.clock().setWallTime(epoch.addingTimeInterval(60 * 86400));
        m_f.settings().setDouble(u"events.scan.cutoff"_s,
                                 epoch.addingTimeInterval(30 * 86400).timeIntervalSinceReferenceDate());
        MeetingProject *before = m_f.recording(u"Before"_s, epoch.addingTimeInterval(-1), {});
        MeetingProject *after = m_f.recording(u"After"_s, epoch.addingTimeInterval(86400), {});
        QCoro::waitFor(EventScan::run({after, before}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 1);
        QVERIFY(test::EventsAIFixture::userText(m_f.sent().first()).contains(u"\nTitle: Before\n"_s));
    }

    // The setup text selects the branches in candidateTest that alter the recording. "plain"
    // matches none of them, so a new row needs a branch with exactly the same text or it tests the
    // plain recording again.
    void candidateTest_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("plain") << u"plain"_s << true;
        QTest::newRow("no summary date") << u"no summary date"_s << true;
        // The epoch itself is excluded: a summary made at that instant is no candidate, one made a
        // millisecond earlier is.
        QTest::newRow("summary at the epoch") << u"summary at epoch"_s << false;
        QTest::newRow("summary just before the epoch") << u"summary before epoch"_s << true;
        // Only an item that is both important and dated rules a recording out. The three rows show
        // that either property alone does not.
        QTest::newRow("important undated item") << u"important undated"_s << true;
        QTest::newRow("dated unimportant item") << u"dated unimportant"_s << true;
        QTest::newRow("important dated item") << u"important dated"_s << false;
        QTest::newRow("empty transcript") << u"empty transcript"_s << false;
        QTest::newRow("undecodable summary") << u"undecodable summary"_s << false;
        QTest::newRow("no summary") << u"no summary"_s << false;
        QTest::newRow("in the bin") << u"binned"_s << false;
        QTest::newRow("already scanned") << u"scanned"_s << false;
    }
    void candidateTest()
    {
        namespace d = tst_event_scan_detail;
        using F = test::EventsAIFixture;
        QFETCH(QString, setup);
        QFETCH(bool, candidate);
        const Date epoch = EventScan::summaryEventsEpoch();
        // This undated, unimportant item is in every row, so the recordings are never without
        // action items and the rows differ only in what is added or changed below.
        QList<ActionItem> items{F::item(u"Read chapter 4"_s, std::nullopt, false)};
        if (setup == u"important undated"_s)
            items.append(F::item(u"Essay"_s));
        if (setup == u"dated unimportant"_s)
            items.append(F::item(u"Essay"_s, u"2025-04-01"_s, false));
        if (setup == u"important dated"_s)
            items.append(F::item(u"Essay"_s, u"2025-04-01"_s));
        MeetingProject *project = m_f.recording(u"Lecture"_s, d::shanghai(2025, 3, 1), items,
                                                setup == u"empty transcript"_s ? QStringList() : QStringList{u"Hi"_s});
        if (setup == u"empty transcript"_s)
            project->setTranscript({});
        // Must come before the branches below, which replace this date or clear it.
        project->setSummaryGeneratedAt(d::shanghai(2025, 3, 1));
        if (setup == u"no summary date"_s)
            project->setSummaryGeneratedAt(std::nullopt);
        if (setup == u"summary at epoch"_s)
            project->setSummaryGeneratedAt(epoch);
        if (setup == u"summary before epoch"_s)
            project->setSummaryGeneratedAt(epoch.addingTimeInterval(-0.001));
        if (setup == u"undecodable summary"_s)
            project->setSummaryData(QByteArray("[not a summary"));
        if (setup == u"no summary"_s)
            project->setSummaryData(std::nullopt);
        if (setup == u"binned"_s)
            project->setDeletedAt(d::shanghai(2025, 3, 2));
        // The mark is given twice because isCandidate takes the set as an argument, while run
        // reads the setting.
        QSet<QString> scanned;
        if (setup == u"scanned"_s) {
            scanned.insert(d::idText(project));
            m_f.settings().setStringList(u"events.scanned"_s, {d::idText(project)});
        }
        // Passed to isCandidate only. The run below finds no stored cut-off and uses the fixture's
        // clock, but the recording is older than either, so both calls must reach the same
        // decision.
        const Date cutoff = epoch;
        QCOMPARE(EventScan::isCandidate(*project, m_f.store(), cutoff, scanned), candidate);

        // A recording that is no candidate is never marked, so a later run may still take it.
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QCOMPARE(m_f.sent().size(), candidate ? 1 : 0);
        // In the "already scanned" row the mark was put there by the test, so it is expected
        // although nothing is sent.
        QCOMPARE(d::scanned(m_f.settings()).contains(d::idText(project)), candidate || setup == u"scanned"_s);
    }

    // Action items are numbered from 0 and transcript segments from 1. The reply refers to both by
    // these numbers, as actionItem and sources, so the numbering here and the merge have to change
    // together.
    void requestCarriesTheRecording()
    {
        namespace d = tst_event_scan_detail;
        using F = test::EventsAIFixture;
        ActionItem reading = F::item(u"Read chapter 4"_s, std::nullopt, false);
        reading.deadline = u"Friday"_s;
        MeetingProject *project = m_f.recording(u"Grammar"_s, d::shanghai(2025, 3, 5),
                                                {reading, F::item(u"Essay"_s)}, {u"Quiz on Friday."_s, u"Bye."_s});
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 1);
        const QJsonObject body = m_f.sent().first().json().toObject();
        QCOMPARE(body.value(u"model"_s).toString(), u"pelko-summary"_s);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 2000);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.1);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);
        QCOMPARE(test::messageContent(m_f.sent().first(), u"system"_s),
                 OpenAICompatibleClient::identityText() + u"\n\n"_s + EventScan::systemPrompt());
        const QString expected = u"Recording date: 2025-03-05 (Wednesday)\nCalendar (date and weekday): "_s
                                 + weekdayCalendarText(d::shanghai(2025, 3, 5))
                                 + u"\nTitle: Grammar\n\nExisting action items:\n0. Read chapter 4 (deadline: "
                                   u"Friday)\n1. Essay\n\nTranscript (segment numbers in brackets):\n"
                                   u"[1] Quiz on Friday.\n[2] Bye."_s;
        QCOMPARE(test::EventsAIFixture::userText(m_f.sent().first()), expected);
        // The expected text above is built with weekdayCalendarText itself and would follow a
        // change in it; this checks the calendar's start against a literal, three days before the
        // recording.
        QVERIFY(weekdayCalendarText(d::shanghai(2025, 3, 5)).startsWith(u"2025-03-02 Sun, "_s));

        // No action items are listed as such.
        EventScan::resetForTesting();
        MeetingProject *bare = m_f.recording(u"Bare"_s, d::shanghai(2025, 3, 6), {});
        QCoro::waitFor(EventScan::run({bare}, m_f.store()));
        QVERIFY(test::EventsAIFixture::userText(m_f.sent().last()).contains(u"Existing action items:\n(none)\n\n"_s));
    }

    // Twelve entries meet two existing items and leave six. Entry four updates item 1, giving it
    // importance, a date and notes but keeping its task and its deadline "Friday". Four are
    // appended. The others are dropped: a date on the recording's own day, a task already present
    // once case and punctuation are ignored (in the summary or earlier in the reply), a blank or
    // non-text task, and a date not written as yyyy-MM-dd.
    void replyMergesLeniently()
    {
        namespace d = tst_event_scan_detail;
        using F = test::EventsAIFixture;
        ActionItem essay = F::item(u"Essay"_s, std::nullopt, false);
        essay.deadline = u"Friday"_s;
        MeetingProject *project = m_f.recording(u"Lecture"_s, d::shanghai(2025, 3, 5),
                                                {F::item(u"Grammar 3 quiz"_s, std::nullopt, false), essay},
                                                {u"a"_s, u"b"_s, u"c"_s});
        const QByteArray document = project->summaryDocData().value_or(QByteArray());
        m_f.answer({d::events(uR"(Here you go: {"events":[
            {"task":"Field trip","dueDate":"2025-03-05"},
            {"task":"Lab report","dueDate":"2025-03-06","deadline":"null","notes":" null ","sources":[1,9,2,2]},
            {"task":"Project","dueDate":"2025-03-07","deadline":" Null ","notes":"  Groups of 3 ","sources":[1,"x"]},
            {"task":"essay!","dueDate":"2025-03-08","actionItem":1,"deadline":"Mon","notes":"Bring draft"},
            {"task":"grammar 3 quiz","dueDate":"2025-03-09","actionItem":-1},
            {"task":"Out of range","dueDate":"2025-03-10","actionItem":2},
            {"task":"Fraction","dueDate":"2025-03-10","actionItem":1.5},
            {"task":"LAB REPORT!","dueDate":"2025-03-11"},
            {"task":"  ","dueDate":"2025-03-11"},
            {"task":"Short date","dueDate":"2025-3-11"},
            {"task":17,"dueDate":"2025-03-11"},
            {"task":"Numbers","dueDate":20250311}
        ]} Good luck.)"_s)});
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        // The run saves what it merged; nothing is left for the caller to store.
        QVERIFY(!m_f.store().hasChanges());
        const QList<ActionItem> items = project->summary()->actionItems;

        QList<ActionItem> expected{F::item(u"Grammar 3 quiz"_s, std::nullopt, false), essay};
        expected[1].important = true;
        expected[1].dueDate = u"2025-03-08"_s;
        expected[1].notes = u"Bring draft"_s;
        ActionItem lab = F::item(u"Lab report"_s, u"2025-03-06"_s);
        // With three segments, 9 is out of range and dropped alone, and the repeated 2 stays. A
        // source that is not a number, as in "Project", costs that entry its whole list.
        lab.sources = {1, 2, 2};
        ActionItem projectItem = F::item(u"Project"_s, u"2025-03-07"_s);
        projectItem.notes = u"Groups of 3"_s;
        // An actionItem of 2 counts as no match although items have been appended by then: the
        // index refers to the two items listed in the request. A fraction such as 1.5 is no match
        // either, and both entries become new items.
        expected << lab << projectItem << F::item(u"Out of range"_s, u"2025-03-10"_s)
                 << F::item(u"Fraction"_s, u"2025-03-10"_s);
        QCOMPARE(items.size(), expected.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(QString::fromUtf8(writeJson(JsonValue(items[i].toJson())).value_or("")),
                     QString::fromUtf8(writeJson(JsonValue(expected[i].toJson())).value_or("")));
        // " Null " is stored as the model wrote it; the summary's reader is what takes it for no deadline.
        QVERIFY(project->summaryData()->contains(R"("task":"Project","deadline":" Null ")"));
        QVERIFY(!project->summaryData()->contains(R"("task":"Lab report","deadline")"));
        // Only the action items change.
        QCOMPARE(project->summaryDocData().value_or(QByteArray()), document);
    }

    void unreadableRepliesWriteNothing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("no braces") << u"No events here."_s;
        QTest::newRow("not json") << u"{events: [}"_s;
        // Cutting from the first brace to the last leaves two objects with a comma between them,
        // which is not a JSON value.
        QTest::newRow("top level not an object") << u"[1, {\"a\":1}, {\"b\":2}]"_s;
        // Here and in the next row the entry "A" is usable, with a date after the recording's. One
        // element of the wrong type rejects the whole reply, whereas a bad field inside an object
        // costs only that entry.
        QTest::newRow("events not an array") << u"{\"events\":{\"task\":\"A\",\"dueDate\":\"2025-03-09\"}}"_s;
        QTest::newRow("an element not an object")
            << u"{\"events\":[{\"task\":\"A\",\"dueDate\":\"2025-03-09\"}, 3]}"_s;
    }
    void unreadableRepliesWriteNothing()
    {
        namespace d = tst_event_scan_detail;
        QFETCH(QString, reply);
        MeetingProject *project = m_f.recording(u"Lecture"_s, d::shanghai(2025, 3, 5), {});
        const QByteArray before = project->summaryData().value_or(QByteArray());
        m_f.answer({d::events(reply)});
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 1);
        QCOMPARE(project->summaryData().value_or(QByteArray()), before);
        // An unreadable reply still uses up the recording's one scan: it stays marked and is not
        // sent again.
        QCOMPARE(d::scanned(m_f.settings()), QStringList{d::idText(project)});
    }

    void changesDuringTheRequestDiscardTheReply_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("moved to the bin") << u"binned"_s;
        QTest::newRow("summary made again") << u"regenerated"_s;
        QTest::newRow("deleted") << u"deleted"_s;
    }
    void changesDuringTheRequestDiscardTheReply()
    {
        namespace d = tst_event_scan_detail;
        QFETCH(QString, change);
        // A guarded pointer, because the "deleted" row removes the recording during the run. The
        // id and the summary bytes are copied beforehand for the same reason.
        QPointer<MeetingProject> project = m_f.recording(u"Lecture"_s, d::shanghai(2025, 3, 5), {});
        const QString id = d::idText(project);
        const QByteArray before = project->summaryData().value_or(QByteArray());
        // Called when the request arrives, so the change falls between the sending and the merge.
        // The answer holds a valid exam, which would be added if the recording were not looked at
        // again.
        m_f.answerWith([&](const test::RecordedRequest &) {
            if (change == u"binned"_s)
                project->setDeletedAt(m_f.clock().now());
            else if (change == u"regenerated"_s)
                project->setSummaryGeneratedAt(m_f.clock().now());
            else
                m_f.store().remove(project);
            return d::events(u"{\"events\":[{\"task\":\"Exam\",\"dueDate\":\"2025-03-20\"}]}"_s);
        });
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 1);
        if (project)
            QCOMPARE(project->summaryData().value_or(QByteArray()), before);
        QCOMPARE(d::scanned(m_f.settings()), QStringList{id});
    }

    void tenRequestsPerProcess()
    {
        namespace d = tst_event_scan_detail;
        QList<MeetingProject *> projects;
        // Dated 1 to 11 March, all before the cut-off, so the eleventh is held back by the limit
        // alone. It gets no mark and stays open for a later process.
        for (int i = 0; i < 11; ++i)
            projects.append(m_f.recording(u"Lecture %1"_s.arg(i), d::shanghai(2025, 3, 1 + i), {}));
        QSignalSpy scanning(&EventsState::shared(), &EventsState::scanningChanged);
        QCoro::waitFor(EventScan::run(projects, m_f.store()));
        QCOMPARE(m_f.sent().size(), 10);
        QCOMPARE(EventScan::requestCount(), 10);
        QVERIFY(!d::scanned(m_f.settings()).contains(d::idText(projects.last())));
        // One change to true and one back to false for the whole run, not a pair for each request.
        QCOMPARE(scanning.size(), 2);
        QVERIFY(!EventsState::shared().scanning() && !EventScan::isRunning());
        QCoro::waitFor(EventScan::run({projects.last()}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 10);
    }

    void nothingToSendStaysQuiet()
    {
        namespace d = tst_event_scan_detail;
        MeetingProject *project = m_f.recording(u"Lecture"_s, d::shanghai(2025, 3, 5), {});
        m_f.settings().setStringList(u"events.scanned"_s, {d::idText(project)});
        QSignalSpy scanning(&EventsState::shared(), &EventsState::scanningChanged);
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QVERIFY(m_f.sent().isEmpty());
        QCOMPARE(scanning.size(), 0);

        // Signed out: nothing is read or sent, but the device's cut-off is fixed all the same.
        m_f.settings().remove(u"events.scanned"_s);
        m_f.settings().remove(u"events.scan.cutoff"_s);
        test::EventsAIFixture::signOut();
        QCoro::waitFor(EventScan::run({project}, m_f.store()));
        QVERIFY(m_f.sent().isEmpty());
        QVERIFY(m_f.settings().contains(u"events.scan.cutoff"_s));
        QVERIFY(!m_f.settings().contains(u"events.scanned"_s));
    }

    // Answers are used in order, so the first recording gets the 500. It is not retried and keeps
    // its mark, and the run goes on to the second, whose exam is added.
    void failedRequestKeepsTheMark()
    {
        namespace d = tst_event_scan_detail;
        MeetingProject *first = m_f.recording(u"First"_s, d::shanghai(2025, 3, 5), {});
        MeetingProject *second = m_f.recording(u"Second"_s, d::shanghai(2025, 3, 6), {});
        m_f.answer({test::FakeResponse::json(500, QJsonObject()),
                    d::events(u"{\"events\":[{\"task\":\"Exam\",\"dueDate\":\"2025-03-20\"}]}"_s)});
        QCoro::waitFor(EventScan::run({first, second}, m_f.store()));
        QCOMPARE(m_f.sent().size(), 2);
        QVERIFY(first->summary()->actionItems.isEmpty());
        QCOMPARE(second->summary()->actionItems.size(), 1);
        QCOMPARE(d::scanned(m_f.settings()).size(), 2);
    }

private:
    test::EventsAIFixture m_f;
};

PELKO_TEST(EventScanTest)
#include "tst_event_scan.moc"
