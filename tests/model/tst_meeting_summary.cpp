/*
 * Checks how meeting summaries are decoded from JSON replies of uneven quality and encoded for
 * storage. The helpers turn apostrophe-quoted text into JSON and build the expected summaries by
 * hand; the tests decode a fixture or a table row and compare the result with them. Many
 * comparisons go through the encoded text, since a failed text comparison prints both sides.
 * Decoding returns either a value or an error, so each test checks has_value() before it uses the
 * value. Apart from the fixture files, tests share no state.
 */
#include "model/meeting_summary.h"
#include "model/summary_fixtures.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;


namespace tst_meeting_summary_detail {

// JSON written with ' in place of " keeps the tables readable; no text in them holds an apostrophe.
QString jsonText(const char16_t *text)
{
    // fromUtf16 without a length reads up to the terminating zero, which a string literal has.
    return QString::fromUtf16(text).replace(u'\'', u'"');
}

QByteArray json(const char16_t *text)
{
    return jsonText(text).toUtf8();
}

QString text(const MeetingSummary &summary)
{
    return QString::fromUtf8(summary.encoded().value_or("<not encodable>"));
}

// Designated initialisers have to follow the order in which the fields are declared, so reordering
// a struct breaks these builders at compile time. Fields not named keep their defaults, and
// decoding must arrive at the same ones.
MeetingSummary messyLecture()
{
    // Timeline entries are given by position: title, first segment, last segment, start time, end
    // time. "Stacks" thus has only an end time and "Queues" only a start time. The empty section
    // and action item are expected to stay in their lists.
    return MeetingSummary{
        .basicInfo = {u"Data Structures: Stacks and Queues"_s, u"lecture"_s, {u"Computer Science"_s},
                      {u"When to use a stack"_s}},
        .overview = u"Line one\nLine two"_s,
        .sections = {
            TopicSection{
                .title = u"Stacks"_s,
                .keyPoints = {{u"LIFO order"_s, std::nullopt}, {u"Push and pop"_s, 4}},
                .explanations = {u"Last in, first out"_s},
                .viewpoints = {u"None"_s},
                .sources = {3, 4, 50},
            },
            TopicSection{},
        },
        .timeline = {
            {u"Intro"_s, 2, 2, std::nullopt, std::nullopt},
            {u"Stacks"_s, 3, 12, std::nullopt, 90.0},
            {u"Queues"_s, 12, 12, 725.5, std::nullopt},
        },
        .conclusion = u"42.0"_s,
        .terms = {
            {u"Stack"_s, u"栈"_s, u"LIFO"_s},
            {u"Queue"_s, {}, u"FIFO\nfirst in, first out"_s},
        },
        .decisions = {{u"Use a ring buffer"_s, {12}}, {{}, {7}}},
        .actionItems = {
            ActionItem{.task = u"Read chapter 3"_s, .deadline = u"next Friday"_s, .sources = {3}, .important = true,
                       .sameAs = u"  evt-1 "_s},
            ActionItem{.task = u"Quiz"_s, .owner = u"Dr. Lee"_s, .dueDate = u"2025-03-07"_s,
                       .location = u"Room 3/101"_s},
            ActionItem{.task = u"Lab report"_s, .notes = u"None."_s},
            ActionItem{},
        },
        .uncertainties = {u"Whether the quiz is graded"_s},
    };
}

// One item with default content per list. The timeline entry can be there only if its start
// segment was readable, because an entry without one is dropped.
MeetingSummary nestedNulls()
{
    return MeetingSummary{
        .sections = {TopicSection{}},
        .timeline = {TimelineEntry{}},
        .terms = {GlossaryTerm{}},
        .decisions = {SourcedItem{}},
        .actionItems = {ActionItem{}},
    };
}

// Two near misses are expected here: sameAs is present but empty, which is not the same as absent,
// and the owner "None yet" is kept because it is more than the bare placeholder.
MeetingSummary chineseMeeting()
{
    return MeetingSummary{
        .overview = u"本周讨论了发布计划。"_s,
        .sections = {TopicSection{
            .title = u"发布计划"_s,
            .keyPoints = {{u"三月发布"_s, 5}},
            .data = {u"3.0 版本"_s},
            .sources = {56},
        }},
        .timeline = {{u"开场"_s, 0, 30, 0.0, std::nullopt}},
        .decisions = {{u"周五前冻结代码\n周一发布"_s, {5, 60}}},
        .actionItems = {
            ActionItem{
                .task = u"准备发布说明"_s, .sources = {5}, .dueDate = u"2025-03-07"_s, .sameAs = QString()},
            ActionItem{.task = u"回归测试"_s, .owner = u"None yet"_s, .important = true},
        },
        .cardSummary = u"周会\n发布计划"_s,
        .eventsChecked = true,
    };
}

// A summary with every field and every optional present.
MeetingSummary fullSummary()
{
    // The first action item sets its fields by position. Several neighbours are texts, so swapping
    // two of them in the struct would still compile and put the values in the wrong places. This
    // value must match the golden file, so a change here needs one there.
    return MeetingSummary{
        .basicInfo = {u"Stacks and queues"_s, u"lecture"_s, {u"Computer Science"_s}, {u"When to use a stack"_s}},
        .overview = u"Two linear structures.\nBoth keep order."_s,
        .sections = {TopicSection{
            .title = u"Stacks"_s,
            .keyPoints = {{u"LIFO order"_s, 3}, {u"Push and pop"_s, std::nullopt}},
            .explanations = {u"Last in, first out"_s},
            .examples = {u"Undo history"_s},
            .data = {u"O(1) push"_s},
            .viewpoints = {u"Prefer arrays"_s},
            .sources = {3, 4},
        }},
        .timeline = {{u"Intro"_s, 0, 2, std::nullopt, std::nullopt}, {u"Stacks"_s, 3, 12, 65.0, 725.5}},
        .conclusion = u"Use the simplest structure."_s,
        .terms = {{u"Stack"_s, u"栈"_s, u"A \"last in, first out\" list"_s}},
        .decisions = {{u"Use a ring buffer"_s, {12}}},
        .actionItems = {
            ActionItem{u"Read chapter 3"_s, u"Dr. Lee"_s, u"before 3/7"_s, {3}, true, u"2025-03-07"_s,
                       u"Room 3/101"_s, u"Bring the slides"_s, u"E0A1"_s},
            ActionItem{.task = u"Quiz"_s},
        },
        .uncertainties = {u"Whether the quiz is graded"_s},
        .cardSummary = u"Stacks vs queues"_s,
        .eventsChecked = true,
    };
}

} // namespace

class MeetingSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messyReplies_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<MeetingSummary>("expected");
        QTest::newRow("lecture") << u"lecture_messy.json"_s << tst_meeting_summary_detail::messyLecture();
        QTest::newRow("nested nulls") << u"nested_nulls.json"_s << tst_meeting_summary_detail::nestedNulls();
        QTest::newRow("chinese meeting") << u"chinese_meeting.json"_s << tst_meeting_summary_detail::chineseMeeting();
    }
    void messyReplies()
    {
        QFETCH(QString, fixture);
        QFETCH(MeetingSummary, expected);
        const auto summary = MeetingSummary::decode(test::summaryFixture(fixture));
        // QVERIFY leaves the test function on failure, so the lines below cannot reach into a
        // result that holds an error.
        QVERIFY(summary.has_value());
        // The text comparison comes first because it shows what differs; the == after it would
        // only report false.
        QCOMPARE(tst_meeting_summary_detail::text(*summary), tst_meeting_summary_detail::text(expected));
        QVERIFY(*summary == expected);

        // What is stored reads back as the same summary.
        const auto again = MeetingSummary::decode(*summary->encoded());
        // This holds for the fixtures but not for every reply: a text given as a list changes on
        // the second reading, as textsGivenAsListsComeBackTrimmed shows.
        QVERIFY(again.has_value());
        QVERIFY(*again == *summary);
    }

    void emptyObjectGivesEmptySummary()
    {
        const auto summary = MeetingSummary::fromJson(QJsonObject());
        QVERIFY(summary.has_value());
        QVERIFY(*summary == MeetingSummary());
        // Empty texts and lists are written out, while the absent eventsChecked is not. The keys
        // stand in a set order, not in the alphabetical one that QJsonObject would give them.
        QCOMPARE(tst_meeting_summary_detail::text(*summary),
                 tst_meeting_summary_detail::jsonText(u"{'basicInfo':{'topic':'','meetingType':'','domains':[],'coreIssues':[]},'overview':'',"
                          u"'sections':[],'timeline':[],'conclusion':'','terms':[],'decisions':[],'actionItems':[],"
                          u"'uncertainties':[],'cardSummary':''}"));
    }

    // A value of the wrong type costs only its own field, which falls back to its default while
    // the rest of the reply is still read.
    void fieldsReadOnTheirOwn_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<MeetingSummary>("expected");
        QTest::newRow("string basicInfo leaves the rest")
            << u"{'basicInfo': 'x', 'overview': 'o'}"_s << MeetingSummary{.overview = u"o"_s};
        // The number becomes text by the rule for lenient strings, which gives whole numbers a
        // ".0".
        QTest::newRow("overview number") << u"{'overview': 42}"_s << MeetingSummary{.overview = u"42.0"_s};
        QTest::newRow("overview boolean") << u"{'overview': true}"_s << MeetingSummary();
        // A lone object is not wrapped into a list, although a lone string is accepted where a
        // list of strings is expected.
        QTest::newRow("single section object") << u"{'sections': {'title': 'A'}}"_s << MeetingSummary();
        QTest::newRow("sections as string") << u"{'sections': 'A'}"_s << MeetingSummary();
        // Only a JSON boolean counts here. An action item's `important` is more tolerant and
        // accepts the text 'true' as well.
        QTest::newRow("eventsChecked text") << u"{'eventsChecked': 'true'}"_s << MeetingSummary();
        QTest::newRow("eventsChecked number") << u"{'eventsChecked': 1}"_s << MeetingSummary();
        // False is written to the encoded text and absent is not, so the comparison tells the two
        // apart.
        QTest::newRow("eventsChecked false") << u"{'eventsChecked': false}"_s
                                             << MeetingSummary{.eventsChecked = false};
        QTest::newRow("keys are case-sensitive") << u"{'Overview': 'o', 'CardSummary': 'c'}"_s << MeetingSummary();
        // An empty object is enough for an item in these four lists; a timeline entry needs more,
        // namely its start segment.
        QTest::newRow("empty items kept")
            << u"{'sections': [{}], 'terms': [{}], 'decisions': [{}], 'actionItems': [{}]}"_s
            << MeetingSummary{.sections = {TopicSection{}}, .terms = {GlossaryTerm{}}, .decisions = {SourcedItem{}},
                              .actionItems = {ActionItem{}}};
    }
    void fieldsReadOnTheirOwn()
    {
        QFETCH(QString, reply);
        QFETCH(MeetingSummary, expected);
        const auto summary = MeetingSummary::decode(reply.replace(u'\'', u'"').toUtf8());
        QVERIFY(summary.has_value());
        QCOMPARE(tst_meeting_summary_detail::text(*summary), tst_meeting_summary_detail::text(expected));
    }

    void actionItemFields_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<ActionItem>("expected");
        // Text is trimmed and compared with "true" regardless of case. A list with one string is
        // read as that string, so the next row passes too, while 'yes', 1 and '1' all leave the
        // default.
        QTest::newRow("important TRUE") << u"{'important': ' TRUE '}"_s << ActionItem{.important = true};
        QTest::newRow("important in a list") << u"{'important': ['true']}"_s << ActionItem{.important = true};
        QTest::newRow("important yes") << u"{'important': 'yes'}"_s << ActionItem{};
        QTest::newRow("important one") << u"{'important': 1}"_s << ActionItem{};
        QTest::newRow("important text one") << u"{'important': '1'}"_s << ActionItem{};
        QTest::newRow("important false") << u"{'important': false}"_s << ActionItem{};
        // After trimming, a due date needs four digits, two and two with ASCII hyphens between
        // them; anything else counts as absent.
        QTest::newRow("due date") << u"{'dueDate': ' 2025-03-07 '}"_s << ActionItem{.dueDate = u"2025-03-07"_s};
        // Only the shape is checked, not the calendar, so month 13 and day 45 are kept.
        QTest::newRow("impossible day in shape") << u"{'dueDate': '2025-13-45'}"_s
                                                 << ActionItem{.dueDate = u"2025-13-45"_s};
        // Digits of other scripts fit the shape and are kept as written, not turned into ASCII.
        QTest::newRow("any decimal digits") << u"{'dueDate': '٢٠٢٥-٠٣-٠٧'}"_s
                                            << ActionItem{.dueDate = u"٢٠٢٥-٠٣-٠٧"_s};
        // Digits outside the first plane count one each, as the characters they are.
        QTest::newRow("digits of two units each") << u"{'dueDate': '𝟐𝟎𝟐𝟓-𝟎𝟑-𝟎𝟕'}"_s
                                                  << ActionItem{.dueDate = u"𝟐𝟎𝟐𝟓-𝟎𝟑-𝟎𝟕"_s};
        // These dashes are U+FF0D, the full-width form, which is not the hyphen the shape asks
        // for.
        QTest::newRow("wide dashes") << u"{'dueDate': '2025－03－07'}"_s << ActionItem{};
        QTest::newRow("a letter for a digit") << u"{'dueDate': '2025-03-0x'}"_s << ActionItem{};
        QTest::newRow("due date short") << u"{'dueDate': '2025-3-7'}"_s << ActionItem{};
        QTest::newRow("due date and time") << u"{'dueDate': '2025-03-07 09:00'}"_s << ActionItem{};
        QTest::newRow("due date in words") << u"{'dueDate': 'next Friday'}"_s << ActionItem{};
        // The JSON escape puts a real line break after a complete date. The shape has to cover the
        // whole text, not just its first line.
        QTest::newRow("due date, then a line") << u"{'dueDate': '2025-03-07\\nlater'}"_s << ActionItem{};
        // sameAs is taken exactly as given: spaces stay, an empty text counts as present and
        // 'None' is no placeholder. Only a value that is not a string makes it absent.
        QTest::newRow("sameAs with spaces") << u"{'sameAs': ' E1 '}"_s << ActionItem{.sameAs = u" E1 "_s};
        QTest::newRow("sameAs empty") << u"{'sameAs': ''}"_s << ActionItem{.sameAs = QString()};
        QTest::newRow("sameAs None") << u"{'sameAs': 'None'}"_s << ActionItem{.sameAs = u"None"_s};
        QTest::newRow("sameAs number") << u"{'sameAs': 7}"_s << ActionItem{};
    }
    void actionItemFields()
    {
        QFETCH(QString, item);
        QFETCH(ActionItem, expected);
        const auto decoded = ActionItem::fromJson(QJsonDocument::fromJson(item.replace(u'\'', u'"').toUtf8()).object());
        QVERIFY(decoded.has_value());
        QCOMPARE(QString::fromUtf8(*writeJson(decoded->toJson())), QString::fromUtf8(*writeJson(expected.toJson())));
        QVERIFY(*decoded == expected);
    }

    void keyPointsFromStringsAndObjects()
    {
        const QByteArray reply = tst_meeting_summary_detail::json(u"{'keyPoints': ['  Stacks ', {'text': 'Queues', 'source': '#4'}, {'text': '  '},"
                                      u" 17, null, [1], {'text': ['a', 'b']}, {'source': 3}]}");
        const auto section = TopicSection::fromJson(QJsonDocument::fromJson(reply).object());
        QVERIFY(section.has_value());
        // Of the eight elements three remain. '  Stacks ' is trimmed, '#4' gives source 4, and the
        // list ['a', 'b'] is joined with a line feed. The blank text, 17, null, [1] and the object
        // without text are dropped; the bare 17 is not turned into a text.
        const QList<KeyPoint> expected{{u"Stacks"_s, std::nullopt}, {u"Queues"_s, 4}, {u"a\nb"_s, std::nullopt}};
        QVERIFY(section->keyPoints == expected);
    }

    // Only the start segment is required. An unreadable end or time has a way out: the end takes
    // the value of the start, and the time is left out.
    void timelineEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected"); // empty: the entry is dropped
        QTest::newRow("end defaults to start") << u"{'title': 'A', 'startSegment': '#2'}"_s
                                               << tst_meeting_summary_detail::jsonText(u"{'title':'A','startSegment':2,'endSegment':2}");
        // Times stay numbers, so 90 is written as 90 and not as the 90.0 a text field would show.
        QTest::newRow("numeric times")
            << u"{'startSegment': 1, 'endSegment': 4, 'startTime': 90, 'endTime': 95.25}"_s
            << tst_meeting_summary_detail::jsonText(u"{'title':'','startSegment':1,'endSegment':4,'startTime':90,'endTime':95.25}");
        // The digit rule for integers would make 130 out of this text. Times do not follow it, so
        // the clock text gives no time at all.
        QTest::newRow("clock text is no time") << u"{'startSegment': 1, 'startTime': '00:01:30'}"_s
                                               << tst_meeting_summary_detail::jsonText(u"{'title':'','startSegment':1,'endSegment':1}");
        QTest::newRow("unreadable end") << u"{'startSegment': 5, 'endSegment': 'end'}"_s
                                        << tst_meeting_summary_detail::jsonText(u"{'title':'','startSegment':5,'endSegment':5}");
        // The default works one way only: the end may copy the start, but an end of 3 does not
        // supply a start.
        QTest::newRow("no start") << u"{'title': 'A', 'endSegment': 3}"_s << QString();
        QTest::newRow("unreadable start") << u"{'startSegment': 'start'}"_s << QString();
        // 1e30 is beyond the range of qint64, so the start counts as unreadable and the entry is
        // dropped.
        QTest::newRow("start beyond 64 bits") << u"{'startSegment': 1e30}"_s << QString();
        QTest::newRow("not an object") << u"[1]"_s << QString();
    }
    void timelineEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        // The entry is decoded as part of a whole reply because the list is what drops a bad
        // entry; TimelineEntry::fromJson by itself returns an error.
        const QByteArray reply = "{\"timeline\": [" + entry.replace(u'\'', u'"').toUtf8() + "]}";
        const auto summary = MeetingSummary::decode(reply);
        QVERIFY(summary.has_value());
        if (expected.isEmpty()) {
            QVERIFY(summary->timeline.isEmpty());
        } else {
            QCOMPARE(summary->timeline.size(), 1);
            QCOMPARE(QString::fromUtf8(*writeJson(summary->timeline.first().toJson())), expected);
        }
    }

    // The error names the missing key. Within a summary the same failure only costs the entry, and
    // the reply as a whole still decodes.
    void missingStartSegmentError()
    {
        const auto entry = TimelineEntry::fromJson(QJsonObject{{u"title"_s, u"A"_s}});
        QVERIFY(!entry.has_value());
        QCOMPARE(entry.error(), SummaryDecodeError::keyNotFound(u"startSegment"_s, u"missing startSegment"_s));
    }

    void rejectsWhatIsNoObject_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<SummaryDecodeError::Kind>("kind");
        QTest::newRow("array") << tst_meeting_summary_detail::json(u"[{'overview': 'a'}]") << SummaryDecodeError::Kind::typeMismatch;
        // A reply cut off in the middle is refused as a whole; the overview that was complete
        // before the break is not rescued.
        QTest::newRow("truncated") << tst_meeting_summary_detail::json(u"{'overview': 'a', 'sections': [{'title': 'B'")
                                   << SummaryDecodeError::Kind::notJson;
        QTest::newRow("prose") << QByteArray("Here is the summary you asked for.") << SummaryDecodeError::Kind::notJson;
        // A lone string is valid JSON by the standard, yet it is reported as notJson here, unlike
        // the array above.
        QTest::newRow("string") << tst_meeting_summary_detail::json(u"'summary'") << SummaryDecodeError::Kind::notJson;
        QTest::newRow("empty") << QByteArray() << SummaryDecodeError::Kind::notJson;
    }
    void rejectsWhatIsNoObject()
    {
        QFETCH(QByteArray, reply);
        QFETCH(SummaryDecodeError::Kind, kind);
        const auto summary = MeetingSummary::decode(reply);
        QVERIFY(!summary.has_value());
        QCOMPARE(summary.error().kind, kind);
        QVERIFY(!summary.error().description().isEmpty());
    }

    // fromJson gets a value that is already parsed, so strings, numbers, booleans and null can be
    // tried here directly. Null is refused too and does not pass for an empty summary.
    void rejectsJsonValuesOtherThanObjects()
    {
        for (const QJsonValue &value : {QJsonValue(QJsonArray{1}), QJsonValue(u"summary"_s), QJsonValue(3),
                                        QJsonValue(true), QJsonValue(QJsonValue::Null)}) {
            const auto summary = MeetingSummary::fromJson(value);
            QVERIFY(!summary.has_value());
            QCOMPARE(summary.error(), SummaryDecodeError::notAnObject());
        }
    }

    void goldenEncoding()
    {
        const QByteArray golden = test::summaryFixture(u"full_summary.golden.json"_s);
        // The comparison is byte for byte, so key order, spacing, number format and the escaping
        // of the quotation marks in the term are all fixed by the golden file.
        QCOMPARE(*tst_meeting_summary_detail::fullSummary().encoded(), golden);
        const auto decoded = MeetingSummary::decode(golden);
        QVERIFY(decoded.has_value());
        QVERIFY(*decoded == tst_meeting_summary_detail::fullSummary());
    }

    void absentOptionalsAreLeftOut()
    {
        // Only absent optionals are left out; an empty list and a false flag are still written.
        QCOMPARE(QString::fromUtf8(*writeJson(ActionItem{.task = u"T"_s}.toJson())),
                 tst_meeting_summary_detail::jsonText(u"{'task':'T','sources':[],'important':false}"));
        QCOMPARE(QString::fromUtf8(*writeJson(KeyPoint{u"K"_s, std::nullopt}.toJson())), tst_meeting_summary_detail::jsonText(u"{'text':'K'}"));
        // The two times are independent: the missing start time is left out and the end time of
        // 3.5 stays.
        QCOMPARE(QString::fromUtf8(*writeJson(TimelineEntry{u"E"_s, 1, 2, std::nullopt, 3.5}.toJson())),
                 tst_meeting_summary_detail::jsonText(u"{'title':'E','startSegment':1,'endSegment':2,'endTime':3.5}"));
    }

    void unencodableTimeGivesNoBlob()
    {
        MeetingSummary summary;
        // JSON has no way to write NaN. The whole encoding must fail, rather than store a summary
        // whose time has been altered.
        summary.timeline.append({u"E"_s, 1, 2, qQNaN(), std::nullopt});
        QVERIFY(!summary.encoded().has_value());
    }

    // A list is joined without trimming but stored as a single string, and single strings are
    // trimmed. So " a\nb " becomes "a\nb" on the second reading, and an owner of only white space
    // goes from present to absent.
    void textsGivenAsListsComeBackTrimmed()
    {
        const auto first = MeetingSummary::decode(
            tst_meeting_summary_detail::json(u"{'overview': [' a', 'b '], 'actionItems': [{'task': 't', 'owner': [' ', ' ']}]}"));
        QVERIFY(first.has_value());
        QCOMPARE(first->overview, u" a\nb "_s);
        QCOMPARE(first->actionItems.first().owner, std::optional<QString>(u" \n "_s));
        const auto second = MeetingSummary::decode(*first->encoded());
        QVERIFY(second.has_value());
        QCOMPARE(second->overview, u"a\nb"_s);
        QCOMPARE(second->actionItems.first().owner, std::nullopt);
    }

    // The ids are computed while the table is filled, so the test itself only compares texts.
    void identities_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // A section's id is its title followed by its first source, here 3; the 8 plays no part.
        // Without sources -1 takes that place, which gives "Intro-1".
        QTest::newRow("section") << TopicSection{.title = u"Memory"_s, .sources = {3, 8}}.id() << u"Memory3"_s;
        QTest::newRow("section without sources") << TopicSection{.title = u"Intro"_s}.id() << u"Intro-1"_s;
        QTest::newRow("timeline") << TimelineEntry{u"Recursion"_s, 12, 30, std::nullopt, std::nullopt}.id()
                                  << u"12-30-Recursion"_s;
        // The first hyphen is the sign of the start segment -3; the others are separators.
        QTest::newRow("timeline negative") << TimelineEntry{u"Intro"_s, -3, 7, std::nullopt, std::nullopt}.id()
                                           << u"-3-7-Intro"_s;
        // A term's id is the term in lower case, umlauts included, and leaves out the translation.
        QTest::newRow("term") << GlossaryTerm{u"HashMap ÄÖ"_s, u"哈希表"_s, {}}.id() << u"hashmap äö"_s;
        QTest::newRow("decision") << SourcedItem{u"Ship it"_s, {1}}.id() << u"Ship it"_s;
        QTest::newRow("action item") << ActionItem{.task = u"Call Ann"_s}.id() << u"Call Ann"_s;
    }
    void identities()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(id, expected);
    }

    void equalityAndHashing()
    {
        // Absent is not false.
        QVERIFY(MeetingSummary{} != MeetingSummary{.eventsChecked = false});
        // Equal hashes would be allowed for unequal values, but this check wants the presence of
        // the optional to count in the hash as well.
        QVERIFY(qHash(MeetingSummary{}) != qHash(MeetingSummary{.eventsChecked = false}));

        // Zero of either sign is one time.
        const TimelineEntry positive{u"A"_s, 1, 2, 0.0, std::nullopt};
        // The two zeros are equal under == but have different bits, so a hash over the raw bits
        // would break the rule that equal values hash alike.
        const TimelineEntry negative{u"A"_s, 1, 2, -0.0, std::nullopt};
        QVERIFY(positive == negative);
        QCOMPARE(qHash(positive), qHash(negative));
        // The same must hold when the entry is nested in a summary and a seed other than 0 is
        // passed in.
        QCOMPARE(qHash(MeetingSummary{.timeline = {positive}}, 7), qHash(MeetingSummary{.timeline = {negative}}, 7));

        // Neither a missing optional nor a list boundary may pass for another value.
        QVERIFY((KeyPoint{u"A"_s, std::nullopt} != KeyPoint{u"A"_s, 0}));
        QVERIFY((qHash(KeyPoint{u"A"_s, std::nullopt}) != qHash(KeyPoint{u"A"_s, 0})));
        // Both values hold "a" and then "b", divided differently between the two lists. A hash
        // that only ran through the elements would be the same for both, so the point where a list
        // ends has to count.
        const BasicInfo splitOne{{}, {}, {u"a"_s, u"b"_s}, {}};
        const BasicInfo splitTwo{{}, {}, {u"a"_s}, {u"b"_s}};
        QVERIFY(splitOne != splitTwo);
        QVERIFY(qHash(splitOne) != qHash(splitTwo));
        // The order of the sources is part of the value; they are not compared as a set.
        QVERIFY((SourcedItem{u"A"_s, {1, 2}} != SourcedItem{u"A"_s, {2, 1}}));

        // The first two items are equal and merge into one; the third differs only in `important`
        // and stays, which makes two.
        QSet<ActionItem> items{ActionItem{.task = u"T"_s}, ActionItem{.task = u"T"_s},
                               ActionItem{.task = u"T"_s, .important = true}};
        QCOMPARE(items.size(), 2);
        const MeetingSummary full = tst_meeting_summary_detail::fullSummary();
        // A copy must hash like the value it came from, so the hash has to rest on content and not
        // on where the data lies in memory.
        QCOMPARE(qHash(full), qHash(MeetingSummary(full)));
        QCOMPARE(QSet<MeetingSummary>({full, full, MeetingSummary()}).size(), 2);
    }
};

PELKO_TEST(MeetingSummaryTest)
#include "tst_meeting_summary.moc"
