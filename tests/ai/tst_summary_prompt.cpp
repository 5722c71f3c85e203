/*
 * Checks the text that is put into summary prompts and the JSON built for each phase of a request.
 * Segments become tagged lines and then one transcript, dates become weekday texts that follow the
 * process's time zone, and a request takes these as plain strings together with its common fields.
 * Most tests are tables of input and exact expected text, as a single changed character alters
 * what is sent. Tests with dates first override the zone and then build the moment from local day
 * and time.
 */
#include "ai/summary_prompt_request.h"
#include "ai/summary_prompt_text.h"
#include "core/date.h"
#include "core/stored_json.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDate>
#include <QStringList>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;


namespace tst_summary_prompt_detail {

// Takes the optional fields in a fixed order, so that a row of the table can write {} for what is
// missing. An empty optional and an empty text are different inputs.
TranscriptSegment segment(qint64 id, std::optional<double> start, std::optional<double> end,
                          std::optional<qint64> page, std::optional<QString> speaker, const QString &text)
{
    TranscriptSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.page = page;
    s.speaker = speaker;
    s.text = text;
    return s;
}

// The zone is named explicitly, so the moment is right whatever zone the process is in. Tests then
// override the process's zone with the same name.
Date localTime(const QString &zone, QDate day, QTime time)
{
    return Date::fromDateTime(QDateTime(day, time, QTimeZone(zone.toUtf8())));
}

QStringList keys(const JsonObject &object)
{
    QStringList names;
    for (const auto &member : object.members())
        names.append(member.first);
    // Sorted because the tests ask which keys there are, not in what order they are written.
    names.sort();
    return names;
}

// Every optional part is filled in, including the date; tests that need a request without a date
// reset it on a copy.
SummaryPromptRequest::Common common()
{
    return {u"Algorithms 3"_s, u"Lecture recording"_s, u"2025-03-14 (Friday)"_s, u"english"_s, true, u"study"_s};
}

} // namespace tst_summary_prompt_detail

class SummaryPromptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void promptLine_data()
    {
        using tst_summary_prompt_detail::segment;
        QTest::addColumn<TranscriptSegment>("segment");
        QTest::addColumn<QString>("line");
        // Seconds are cut, not rounded: 65.4 becomes 00:01:05. Page and speaker leave no trace in
        // the line when they are absent.
        QTest::newRow("times and speaker")
            << segment(12, 65.4, 70, {}, u"Speaker 1"_s, u"Hello"_s) << u"[#12 00:01:05–00:01:10 | Speaker 1] Hello"_s;
        QTest::newRow("bare") << segment(4, {}, {}, {}, {}, u"Plain"_s) << u"[#4] Plain"_s;
        QTest::newRow("page only") << segment(3, {}, {}, 2, {}, u"Intro"_s) << u"[#3 p.2] Intro"_s;
        // An end is shown only as the second half of a range, so without a start it is dropped.
        QTest::newRow("end without start") << segment(5, {}, 9, {}, {}, u"x"_s) << u"[#5] x"_s;
        // 3725.9 s is 1 h, 2 min and 5.9 s, and the fraction is cut even this close to the next
        // second.
        QTest::newRow("start without end") << segment(6, 3725.9, {}, {}, {}, u"x"_s) << u"[#6 01:02:05] x"_s;
        // A start before zero is raised to zero, so no minus sign gets into the tag.
        QTest::newRow("negative start") << segment(7, -4, {}, {}, {}, u"x"_s) << u"[#7 00:00:00] x"_s;
        // 360000 / 3600 is 100: hours are padded to two digits but may take more, and they do not
        // wrap into days.
        QTest::newRow("hundred hours") << segment(8, 360000, {}, {}, {}, u"x"_s) << u"[#8 100:00:00] x"_s;
        QTest::newRow("everything") << segment(9, 1, 2, 4, u"A"_s, u"x"_s) << u"[#9 00:00:01–00:00:02 p.4 | A] x"_s;
        // The speaker is present but empty, so the bar is still written with nothing after it.
        QTest::newRow("empty speaker") << segment(10, {}, {}, {}, QString(), u"x"_s) << u"[#10 | ] x"_s;
        // The first of the two spaces separates tag and text, the second belongs to the text,
        // which is neither trimmed nor joined into one line.
        QTest::newRow("text as stored") << segment(11, {}, {}, {}, {}, u" two\nlines "_s) << u"[#11]  two\nlines "_s;
    }
    void promptLine()
    {
        QFETCH(TranscriptSegment, segment);
        QFETCH(QString, line);
        // The name has to be qualified, since the test slot of the same name would hide the
        // function. The same holds for the two weekday functions below.
        QCOMPARE(pelko::promptLine(segment), line);
    }

    void promptTranscriptJoinsLines()
    {
        using tst_summary_prompt_detail::segment;
        // No segments give an empty text, and the last line gets no line break after it.
        QCOMPARE(promptTranscript({}), QString());
        const QList<TranscriptSegment> segments{segment(0, {}, {}, {}, {}, u"a\nb"_s),
                                                segment(1, {}, {}, {}, {}, u"c"_s)};
        const QString text = promptTranscript(segments);
        QCOMPARE(text, u"[#0] a\nb\n[#1] c"_s);
        QCOMPARE(text.split(u'\n').size(), 3); // the line break inside a text makes one more line
    }

    void weekdayDateText_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Friday") << u"Europe/Berlin"_s << QDate(2025, 3, 14) << QTime(12, 0) << u"2025-03-14 (Friday)"_s;
        // Late evening is already the next day in UTC; the process's zone decides.
        QTest::newRow("late in New York")
            << u"America/New_York"_s << QDate(2025, 3, 14) << QTime(23, 30) << u"2025-03-14 (Friday)"_s;
        // The opposite case: 00:30 on the 15th in Shanghai is 16:30 UTC on the 14th, so a date
        // taken in UTC would be a day early.
        QTest::newRow("early in Shanghai")
            << u"Asia/Shanghai"_s << QDate(2025, 3, 15) << QTime(0, 30) << u"2025-03-15 (Saturday)"_s;
    }
    void weekdayDateText()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        // Needs a name so that it lives to the end of the test; a temporary would be gone before
        // the text is made.
        const test::TimeZoneOverride override(zone);
        QCOMPARE(pelko::weekdayDateText(tst_summary_prompt_detail::localTime(zone, day, time)), expected);
    }

    // Dates chosen to break day counting by 24 hours. From 23:30 on 8 March in New York, 24 hours
    // lead to 00:30 on the 10th and skip the 9th; from 00:10 on 30 October, the fourth step lands
    // on 2 November a second time.
    void weekdayCalendarText_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::newRow("March 2025") << u"Europe/Berlin"_s << QDate(2025, 3, 14) << QTime(9, 0);
        QTest::newRow("across the year") << u"Asia/Shanghai"_s << QDate(2024, 12, 30) << QTime(23, 59);
        // Clocks go forward on 9 March and back on 2 November in New York.
        QTest::newRow("spring forward") << u"America/New_York"_s << QDate(2025, 3, 8) << QTime(23, 30);
        QTest::newRow("fall back") << u"America/New_York"_s << QDate(2025, 10, 30) << QTime(0, 10);
        // Santiago skips midnight when its clocks go forward (8 September 2024 starts at 01:00).
        QTest::newRow("midnight skipped") << u"America/Santiago"_s << QDate(2024, 9, 7) << QTime(0, 0);
    }
    void weekdayCalendarText()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        const test::TimeZoneOverride override(zone);
        const QStringList entries =
            pelko::weekdayCalendarText(tst_summary_prompt_detail::localTime(zone, day, time)).split(u", "_s);
        // Checked ahead of the loop, which reads entries by index up to 24.
        QCOMPARE(entries.size(), 25);
        // Fixed to English so that the expected names do not depend on the machine's language.
        const QLocale english(QLocale::English);
        for (int i = 0; i < 25; ++i) {
            // Runs from three days before to 21 days after the given day. QDate counts calendar
            // days without a clock, so clock changes cannot disturb the expected values.
            const QDate expected = day.addDays(i - 3);
            QCOMPARE(entries[i], expected.toString(u"yyyy-MM-dd "_s) + english.dayName(expected.dayOfWeek(),
                                                                                       QLocale::ShortFormat));
        }
    }

    // Fixed texts for both ends, independent of the offset arithmetic in the test above: 14 - 3 is
    // 11 March, and 14 + 21 is 35, which is 4 April.
    void weekdayCalendarTextEnds()
    {
        const test::TimeZoneOverride override(u"UTC"_s);
        const QString text =
            pelko::weekdayCalendarText(tst_summary_prompt_detail::localTime(u"UTC"_s, QDate(2025, 3, 14), QTime(8, 0)));
        QVERIFY(text.startsWith(u"2025-03-11 Tue, 2025-03-12 Wed, "_s));
        QVERIFY(text.endsWith(u", 2025-04-04 Fri"_s));
    }

    void requestKeysPerPhase_data()
    {
        using Request = SummaryPromptRequest;
        QTest::addColumn<Request>("request");
        QTest::addColumn<QStringList>("keys");
        // Keys present in each phase, even where their value is empty. A row adds what its phase
        // has beyond them.
        const QStringList always{u"hasTimestamps"_s, u"language"_s, u"phase"_s, u"purpose"_s,
                                 u"sourceDescription"_s, u"title"_s, u"transcript"_s};
        Request::Common undated = tst_summary_prompt_detail::common();
        undated.recordingDate.reset();
        QTest::newRow("full without date") << Request::full(undated, u"t"_s) << always;
        QTest::newRow("full with date") << Request::full(tst_summary_prompt_detail::common(), u"t"_s)
                                        << QStringList(always) + QStringList{u"recordingDate"_s};
        QTest::newRow("part") << Request::part(undated, u"t"_s, 2, 5)
                              << QStringList(always) + QStringList{u"partInfo"_s};
        // The common fields hold a date here, yet a merge request leaves it out, so its one extra
        // key is the partial summaries.
        QTest::newRow("merge, dated service") << Request::merge(tst_summary_prompt_detail::common(), u"PART 1:\n{}"_s)
                                              << QStringList(always) + QStringList{u"partialSummaries"_s};
    }
    void requestKeysPerPhase()
    {
        QFETCH(SummaryPromptRequest, request);
        QFETCH(QStringList, keys);
        // keys() returns sorted names, while the rows append their extra key at the end.
        keys.sort();
        QCOMPARE(tst_summary_prompt_detail::keys(request.toJson()), keys);
    }

    void requestValues()
    {
        const auto common = tst_summary_prompt_detail::common();
        const JsonObject part = SummaryPromptRequest::part(common, u"[#0] a"_s, 2, 5).toJson();
        QCOMPARE(part.find(u"phase"_s)->toString(), u"part"_s);
        // The part numbers go into the sentence as given, 2 and 5, with no shift by one.
        QCOMPARE(part.find(u"partInfo"_s)->toString(),
                 u"This is part 2 of 5 of a longer session. Summarize only this part."_s);
        QCOMPARE(part.find(u"recordingDate"_s)->toString(), u"2025-03-14 (Friday)"_s);
        QCOMPARE(part.find(u"transcript"_s)->toString(), u"[#0] a"_s);
        QCOMPARE(part.find(u"title"_s)->toString(), u"Algorithms 3"_s);
        QVERIFY(part.find(u"hasTimestamps"_s)->isBool());

        const JsonObject merge = SummaryPromptRequest::merge(common, u"PART 1:\n{}"_s).toJson();
        QCOMPARE(merge.find(u"phase"_s)->toString(), u"merge"_s);
        // A merge works on partial summaries, so these three are blanked although the common
        // fields have a title. They stay in the object as strings, and isString() tells an empty
        // string from a null.
        for (const QString &key : {u"title"_s, u"sourceDescription"_s, u"transcript"_s}) {
            QVERIFY(merge.find(key)->isString());
            QCOMPARE(merge.find(key)->toString(), QString());
        }
        // Language, timestamps and purpose still shape the merged summary, so they keep their
        // values.
        QCOMPARE(merge.find(u"language"_s)->toString(), u"english"_s);
        QCOMPARE(merge.find(u"hasTimestamps"_s)->toBool(), true);
        QCOMPARE(merge.find(u"purpose"_s)->toString(), u"study"_s);
        QCOMPARE(merge.find(u"partialSummaries"_s)->toString(), u"PART 1:\n{}"_s);
    }
};

PELKO_TEST(SummaryPromptTest)

#include "tst_summary_prompt.moc"
