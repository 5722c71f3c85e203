// The home event hint: its upcoming items and their JSON context, the timetable lines for the ask card, what the
// line shows (a kept model line only while it fits the current events, else the local line), and the day's one
// request to the fake gateway with its reply check and retry rules.
#include "core/app_language.h"
#include "events/event_hint.h"
#include "events/timetable_context.h"
#include "timetable/timetable.h"
#include "events_ai_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_hint_detail {

// Wednesday 12 March 2025, 10:00 in Shanghai.
Date now()
{
    // The tests pass this instant as the current time, and init() gives it to the fixture too, so
    // that requests and direct calls agree on the day.
    return test::atOffset(2025, 3, 12, 10, 0, 8);
}

// Year and offset are fixed. Where the time matters, as at the edges of a day, the tests give it
// explicitly.
Date shanghai(int month, int day, int hour = 9, int minute = 0)
{
    return test::atOffset(2025, month, day, hour, minute, 8);
}

StudyEvent row(const QString &id, const QString &task, std::optional<Date> due)
{
    return StudyEvent{.id = id, .task = task, .due = due};
}

// daysLeft is taken as given and not worked out by EventHint::items. The due date is that many
// times 86400 seconds from now, which stays at 10:00 because Shanghai has no clock changes.
EventHint::Item item(const QString &id, const QString &task, qint64 daysLeft)
{
    const Date due = now().addingTimeInterval(double(daysLeft) * 86400);
    return EventHint::Item{row(id, task, due), due, daysLeft};
}

// Joins id and day count, so one list comparison checks which items were kept, their order and
// their distance: late3@-3 is three days late.
QStringList ids(const QList<EventHint::Item> &items)
{
    QStringList result;
    for (const EventHint::Item &each : items)
        result.append(each.event.id + u'@' + QString::number(each.daysLeft));
    return result;
}

} // namespace pelko::tst_event_hint_detail

// Each test creates its own EventHint, while the settings, the session and the fake gateway in m_f
// are shared. A second EventHint in the same test therefore acts like the app after a restart.
class EventHintTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The server is started once for the whole class. Between tests only its answers and the
    // fixture's state are set again.
    void initTestCase() { QVERIFY(m_f.startServer()); }
    void cleanupTestCase() { test::EventsAIFixture::stopServer(); }
    void init()
    {
        m_f.reset(tst_event_hint_detail::now());
        AppLanguage::applyLive(AppLanguage::en);
        // A default answer with an empty line, for tests that don't set a reply of their own.
        m_f.answer({test::chatReply(u"{\"line\":\"\",\"ids\":[]}"_s)});
    }
    void cleanup()
    {
        // The language is shared by the whole process, and some tests switch it to Chinese, so it
        // is put back for whatever runs next.
        AppLanguage::applyLive(AppLanguage::en);
        m_f.release();
    }

    void itemsCoverThreeDaysBackToSevenAhead()
    {
        namespace d = tst_event_hint_detail;
        // Days are counted by calendar date and not in spans of 24 hours. 8 March 23:59 and 9
        // March 0:00 are a minute apart, yet the first is four days back and left out, while the
        // second is three days back and kept. Likewise 19 March 23:00 still counts as 7 days, and
        // 20 March 0:30 as 8.
        const QList<StudyEvent> rows{d::row(u"late4"_s, u"A"_s, d::shanghai(3, 8, 23, 59)),
                                     d::row(u"late3"_s, u"B"_s, d::shanghai(3, 9, 0, 0)),
                                     d::row(u"in7"_s, u"C"_s, d::shanghai(3, 19, 23, 0)),
                                     d::row(u"in8"_s, u"D"_s, d::shanghai(3, 20, 0, 30)),
                                     d::row(u"done"_s, u"E"_s, d::shanghai(3, 13)),
                                     d::row(u"undated"_s, u"F"_s, std::nullopt),
                                     d::row(u"tie2"_s, u"G"_s, d::shanghai(3, 13)),
                                     d::row(u"today"_s, u"H"_s, d::shanghai(3, 12, 23, 0)),
                                     d::row(u"tie1"_s, u"I"_s, d::shanghai(3, 13))};
        // The result is sorted by due date. The two items due at the same moment keep the order of
        // the input, tie2 before tie1.
        QCOMPARE(d::ids(EventHint::items(rows, {u"done"_s}, d::now())),
                 (QStringList{u"late3@-3"_s, u"today@0"_s, u"tie2@1"_s, u"tie1@1"_s, u"in7@7"_s}));
        QVERIFY(EventHint::items({}, {}, d::now()).isEmpty());
    }

    void contextIsCompactSortedEnglish()
    {
        namespace d = tst_event_hint_detail;
        // The slash in the id and in the location checks the escaping: the expected text has a
        // backslash before each one, which QJsonDocument would not write.
        StudyEvent essay = d::row(u"A|Essay/2"_s, u"论文 Essay"_s, d::shanghai(3, 12, 14, 30));
        essay.hasTime = true;
        essay.location = u"Room 5/B"_s;
        StudyEvent quiz = d::row(u"manual|Q"_s, u"Quiz"_s, d::shanghai(3, 14, 0, 0));
        // An empty location is left out of the JSON like a missing one. The quiz has no time entry
        // either, because hasTime is not set.
        quiz.location = u""_s;
        const QList<EventHint::Item> items = EventHint::items({essay, quiz}, {}, d::now());
        QCOMPARE(
            EventHint::contextJSON(items, d::now()),
            uR"({"items":[{"daysLeft":0,"due":"2025-03-12","id":"A|Essay\/2","location":"Room 5\/B","time":"14:30",)"
            uR"("title":"论文 Essay","weekday":"Wednesday"},{"daysLeft":2,"due":"2025-03-14","id":"manual|Q",)"
            uR"("title":"Quiz","weekday":"Friday"}],"today":"2025-03-12","weekday":"Wednesday"})"_s);
        QCOMPARE(EventHint::contextJSON({}, d::now()), uR"({"items":[],"today":"2025-03-12","weekday":"Wednesday"})"_s);
        QList<EventHint::Item> seven;
        // Of seven items only the first five, e0 to e4, go into the context.
        for (int i = 0; i < 7; ++i)
            seven.append(d::item(u"e%1"_s.arg(i), u"T"_s, i));
        const QString json = EventHint::contextJSON(seven, d::now());
        QVERIFY(json.contains(u"\"id\":\"e4\""_s) && !json.contains(u"\"id\":\"e5\""_s));
        QCOMPARE(EventHint::dayKey(d::shanghai(3, 12, 23, 59)), u"2025-03-12"_s);
    }

    void timetableLines()
    {
        namespace d = tst_event_hint_detail;
        QVERIFY(timetableContextLines(std::nullopt, d::now()).isEmpty());
        Timetable timetable;
        timetable.name = u"Spring"_s;
        timetable.termStart = d::shanghai(2, 17, 0, 0);
        timetable.termEnd = d::shanghai(6, 20, 0, 0);
        // A timetable without courses gives no lines at all, not even the heading.
        QVERIFY(timetableContextLines(timetable, d::now()).isEmpty());
        TimetableCourse physics;
        physics.title = u"Physics"_s;
        // Weekdays count from Monday as 1, and times are minutes since midnight, so 14 * 60 is
        // 14:00.
        physics.weekday = 2;
        physics.start = 14 * 60;
        physics.end = 15 * 60 + 40;
        TimetableCourse calculus;
        calculus.title = u"Calculus"_s;
        calculus.weekday = 1;
        calculus.start = 8 * 60;
        calculus.end = 9 * 60 + 40;
        calculus.location = u"Room 101"_s;
        // Sixteen weeks in a row are written as the range 1-16. Physics sets no weeks, takes place
        // in any week of the term and shows no range.
        calculus.weeks = QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        TimetableCourse seminar;
        seminar.title = u"Seminar"_s;
        seminar.weekday = 3;
        seminar.start = 10 * 60;
        seminar.end = 11 * 60;
        seminar.teacher = u"Dr. Li"_s;
        // The term starts on Monday 17 February, so 10 March opens week 4. The seminar runs in
        // weeks 1 and 2 only: it is still in the course list, but its Wednesday shows no classes.
        seminar.weeks = QList<qint64>{1, 2};
        // Given as Tuesday, Monday, Wednesday; the lines come out in weekday order.
        timetable.courses = {physics, calculus, seminar};
        // At 11:00 Calculus is already over, but it is still listed for that Monday because the
        // seven days are taken whole, today included.
        QCOMPARE(
            timetableContextLines(timetable, d::shanghai(3, 10, 11, 0)),
            (QStringList{u"=== CLASS TIMETABLE: Spring (term 2025-02-17 to 2025-06-20, today is week 4) ==="_s,
                         u"- Mon 08:00 – 09:40 Calculus (@ Room 101, weeks 1-16)"_s, u"- Tue 14:00 – 15:40 Physics"_s,
                         u"- Wed 10:00 – 11:00 Seminar (teacher: Dr. Li, weeks 1-2)"_s,
                         u"Classes in the next 7 days:"_s, u"  2025-03-10 Mon: 08:00 – 09:40 Calculus"_s,
                         u"  2025-03-11 Tue: 14:00 – 15:40 Physics"_s, u"  2025-03-12 Wed: no classes"_s,
                         u"  2025-03-13 Thu: no classes"_s, u"  2025-03-14 Fri: no classes"_s,
                         u"  2025-03-15 Sat: no classes"_s, u"  2025-03-16 Sun: no classes"_s}));
        timetable.name.clear();
        // Without a name the heading falls back to the word Timetable.
        QVERIFY(
            timetableContextLines(timetable, d::now()).first().startsWith(u"=== CLASS TIMETABLE: Timetable (term"_s));
    }

    void localLines_data()
    {
        QTest::addColumn<QList<qint64>>("days");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<bool>("urgent");
        // Past due has one wording however many days have gone by, and it is urgent like an item
        // due today. From tomorrow on the line is not urgent.
        QTest::newRow("past due") << QList<qint64>{-2} << u"\"Essay\" is past due"_s << u"「Essay」已经过了截止日期"_s
                                  << true;
        QTest::newRow("today") << QList<qint64>{0} << u"\"Essay\" is due today"_s << u"「Essay」今天截止"_s << true;
        QTest::newRow("tomorrow") << QList<qint64>{1} << u"\"Essay\" is due tomorrow"_s << u"「Essay」明天截止"_s
                                  << false;
        QTest::newRow("in five days") << QList<qint64>{5} << u"\"Essay\" is due in 5 days"_s
                                      << u"「Essay」还有 5 天截止"_s << false;
        // The first item is named and the others are only counted: three items give "2 more".
        QTest::newRow("three items") << QList<qint64>{0, 2, 6}
                                     << u"\"Essay\" is due today · 2 more in the next 7 days"_s
                                     << u"「Essay」今天截止，未来 7 天还有 2 件事"_s << true;
    }
    void localLines()
    {
        namespace d = tst_event_hint_detail;
        QFETCH(QList<qint64>, days);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(bool, urgent);
        QList<EventHint::Item> items;
        // Only the first item is called Essay, so a line that named another one would fail.
        for (qint64 day : days)
            items.append(d::item(u"id%1"_s.arg(day), items.isEmpty() ? u"Essay"_s : u"Other"_s, day));
        EventHint hint;
        // A new EventHint with nothing in the settings has no kept line, so display() has to fall
        // back to the local one.
        const EventHint::Display shown = hint.display(items, d::now());
        QCOMPARE(shown.text, english);
        QVERIFY(shown.isEvent);
        QCOMPARE(shown.urgent, urgent);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(EventHint::localLine(items), chinese);
    }

    void subtitleWithoutItems()
    {
        EventHint hint;
        const EventHint::Display shown = hint.display({}, tst_event_hint_detail::now());
        QCOMPARE(shown.text, u"Answers from your recent recordings and Events"_s);
        QVERIFY(!shown.isEvent && !shown.urgent);
        // With no items there is nothing to ask about, and the day's one request stays unused.
        hint.refresh({}, true);
        QVERIFY(!hint.tried());
    }

    void keptLineShowsWhileItFits()
    {
        namespace d = tst_event_hint_detail;
        const EventHint::Item essay = d::item(u"essay"_s, u"Essay"_s, 3);
        const EventHint::Item quiz = d::item(u"quiz"_s, u"Quiz"_s, 1);
        const EventHint::Item lab = d::item(u"lab"_s, u"Lab"_s, 5);
        EventHint hint;
        // Day, language, line and the ids of the events the line is about. display() checks the
        // first two against the present and the ids against the current items.
        hint.apply({u"2025-03-12"_s, u"en"_s, u"Essay in three days"_s, {u"essay"_s}});
        // The local line would put the title in quotes, so the exact text shows that the kept line
        // was used.
        QCOMPARE(hint.display({essay, lab}, d::now()).text, u"Essay in three days"_s);
        // An item due later does not displace it; one due sooner does, and so does the event leaving the items.
        QCOMPARE(hint.display({quiz, essay}, d::now()).text, u"\"Quiz\" is due tomorrow · 1 more in the next 7 days"_s);
        QCOMPARE(hint.display({lab}, d::now()).text, u"\"Lab\" is due in 5 days"_s);
        // Yesterday's line, or one in another language, is not shown.
        QCOMPARE(hint.display({essay}, d::now().addingTimeInterval(86400)).text.left(7), u"\"Essay\""_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(hint.display({essay}, d::now()).text, u"「Essay」还有 3 天截止"_s);
        // The language change brings no second request that day.
        hint.refresh({essay}, true);
        // The line kept for 12 March counts as that day's request even though it can't be shown in
        // Chinese.
        QVERIFY(!hint.tried());
        QVERIFY(m_f.sent().isEmpty());

        // A new process reads the kept line back.
        AppLanguage::applyLive(AppLanguage::en);
        EventHint restarted;
        // apply() also wrote the line to the settings, and the constructor reads it from there.
        QCOMPARE(restarted.stored(), hint.stored());
        m_f.settings().setBytes(u"home.eventHint"_s, "not json");
        // Bytes that can't be parsed are treated as no kept line, so the hint starts as if nothing
        // had been asked.
        QVERIFY(!EventHint().stored());
    }

    void requestStoresAcceptedLine()
    {
        namespace d = tst_event_hint_detail;
        const QList<EventHint::Item> items{d::item(u"essay"_s, u"Essay"_s, 0), d::item(u"quiz"_s, u"Quiz"_s, 2)};
        // 119 letters and an exclamation mark make 120 characters, the longest line that is
        // accepted; one more is refused in the next test's data.
        const QString line = QString(119, u'x') + u'!';
        // The reply has words around the JSON object, white space around the line, an unknown id
        // and a repeated one. The object is cut out, the line trimmed and the unknown id dropped,
        // while the repeated id stays.
        m_f.answer({test::chatReply(
            u"Sure! {\"line\":\"  %1\\n \",\"ids\":[\"nope\",\"quiz\",\"essay\",\"quiz\"]} Done."_s.arg(line))});
        EventHint hint;
        QSignalSpy changed(&hint, &EventHint::storedChanged);
        // The second argument says whether the user is signed in. Without that nothing is asked,
        // and the day stays open for the call that follows.
        hint.refresh(items, false);
        QVERIFY(!hint.tried());
        hint.refresh(items, true);
        // A second call while the first request is still under way must not send another; the
        // count of sent requests below checks this.
        hint.refresh(items, true);
        QVERIFY(changed.wait());
        QCOMPARE(m_f.sent().size(), 1);
        const test::RecordedRequest &sent = m_f.sent().first();
        QCOMPARE(sent.header("X-Pelko-Usage"), QByteArray("hint"));
        const QJsonObject body = sent.json().toObject();
        QCOMPARE(body.value(u"model"_s).toString(), u"pelko-chat"_s);
        QCOMPARE(body.value(u"max_tokens"_s).toInt(), 120);
        QCOMPARE(body.value(u"temperature"_s).toDouble(), 0.5);
        QCOMPARE(body.value(u"response_format"_s).toObject().value(u"type"_s).toString(), u"json_object"_s);
        // Only the end is compared, so other text may stand before the hint's own prompt in the
        // system message.
        QVERIFY(test::messageContent(sent, u"system"_s).endsWith(EventHint::systemPrompt()));
        QVERIFY(EventHint::systemPrompt().contains(u"\n- Write in English (United States).\n- At most 30"_s));
        QCOMPARE(test::EventsAIFixture::userText(sent), EventHint::contextJSON(items, d::now()));
        QCOMPARE(hint.stored()->line, line);
        QCOMPARE(hint.stored()->ids, (QStringList{u"quiz"_s, u"essay"_s, u"quiz"_s}));
        // The kept ids include essay, the item due first, so the accepted line is shown instead of
        // the local one.
        QCOMPARE(hint.display(items, d::now()).text, line);
        QVERIFY(m_f.settings().bytesValue(u"home.eventHint"_s)->contains(R"("day":"2025-03-12","lang":"en")"));
    }

    void unusableRepliesStoreAnEmptyLine_data()
    {
        QTest::addColumn<test::FakeResponse>("response");
        // One character over the limit: the line is refused as a whole, not cut to 120.
        QTest::newRow("121 characters")
            << test::chatReply(u"{\"line\":\"%1\",\"ids\":[\"essay\"]}"_s.arg(QString(121, u'x')));
        // Unknown ids are dropped, and here none is left. A line that belongs to no current event
        // is of no use.
        QTest::newRow("unknown ids") << test::chatReply(u"{\"line\":\"Essay today\",\"ids\":[\"other\"]}"_s);
        // A number among the ids spoils the whole reply, although "essay" is valid. An unknown id
        // that is a string is merely dropped.
        QTest::newRow("ids of the wrong type")
            << test::chatReply(u"{\"line\":\"Essay today\",\"ids\":[\"essay\",3]}"_s);
        QTest::newRow("line of the wrong type") << test::chatReply(u"{\"line\":7,\"ids\":[\"essay\"]}"_s);
        QTest::newRow("no object") << test::chatReply(u"Essay today"_s);
        // An error status is still an answer from the gateway, so it uses up the day. A dropped
        // connection doesn't, as lostConnectionTriesAgain shows.
        QTest::newRow("http error") << test::FakeResponse::json(500, QJsonObject());
    }
    void unusableRepliesStoreAnEmptyLine()
    {
        namespace d = tst_event_hint_detail;
        QFETCH(test::FakeResponse, response);
        const QList<EventHint::Item> items{d::item(u"essay"_s, u"Essay"_s, 0)};
        m_f.answer({response});
        EventHint hint;
        QSignalSpy changed(&hint, &EventHint::storedChanged);
        hint.refresh(items, true);
        QVERIFY(changed.wait());
        // The empty line is stored with today's date and language. It holds no text to show and
        // serves as the mark that the day's request has been made.
        QCOMPARE(hint.stored(), std::optional(EventHint::Stored{u"2025-03-12"_s, u"en"_s, {}, {}}));
        QCOMPARE(hint.display(items, d::now()).text, u"\"Essay\" is due today"_s);
        // Nothing more is asked that day, in this process or the next.
        EventHint next;
        // Other items on the same day don't open a new request either, since the stored mark
        // belongs to the day and not to a set of events.
        next.refresh({d::item(u"quiz"_s, u"Quiz"_s, 1)}, true);
        QVERIFY(!next.tried());
        QCOMPARE(m_f.sent().size(), 1);
    }

    void lostConnectionTriesAgain()
    {
        namespace d = tst_event_hint_detail;
        m_f.answer({test::FakeResponse::dropped()});
        EventHint hint;
        hint.refresh({d::item(u"essay"_s, u"Essay"_s, 0)}, true);
        // When the connection drops, tried() goes back to false and nothing is stored, which
        // leaves the day open for another refresh.
        QTRY_VERIFY_WITH_TIMEOUT(!hint.tried(), int(std::chrono::milliseconds(test::kHangLimit).count()));
        QVERIFY(!hint.stored());
        m_f.answer({test::chatReply(u"{\"line\":\"Essay due today\",\"ids\":[\"essay\"]}"_s)});
        QSignalSpy changed(&hint, &EventHint::storedChanged);
        // The items may have changed by the time of the second try. The reply names essay, which
        // is still the one due first, and so it is kept.
        hint.refresh({d::item(u"essay"_s, u"Essay"_s, 0), d::item(u"quiz"_s, u"Quiz"_s, 1)}, true);
        QVERIFY(changed.wait());
        QCOMPARE(hint.stored()->line, u"Essay due today"_s);
    }

    void signedOutAsksNothing()
    {
        namespace d = tst_event_hint_detail;
        // Ends the session in the fixture, so that the second argument of refresh() can say signed
        // in while no session exists.
        test::EventsAIFixture::signOut();
        EventHint hint;
        hint.refresh({d::item(u"essay"_s, u"Essay"_s, 0)}, false);
        QVERIFY(!hint.tried());
        // Signed in on the page but no session left: the day is marked without a request.
        QSignalSpy changed(&hint, &EventHint::storedChanged);
        hint.refresh({d::item(u"essay"_s, u"Essay"_s, 0)}, true);
        // Waits for the signal whether it comes during refresh() or later from the event loop. The
        // change is the empty line that marks the day.
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(m_f.sent().isEmpty());
        QVERIFY(hint.stored()->line.isEmpty());
    }

private:
    // One fixture serves all tests of the class; init() resets it and cleanup() releases it around
    // each of them.
    test::EventsAIFixture m_f;
};

PELKO_TEST(EventHintTest)
#include "tst_event_hint.moc"
