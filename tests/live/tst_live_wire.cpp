// The live records as the server sends them: strict sessions, tolerant presence, the notes and session that a
// refusal carries, equality by canonical text, and the device symbols.
#include "live/wire/live_wire.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_live_wire_detail {

// The object is left open on purpose: session() adds the remaining members and the closing brace,
// so each rest has to start with a comma. Status is not among the fields here, which lets the rows
// leave it out or make it null.
const QByteArray kSessionHead = R"({"id":"S1","device_id":"dev-a","device_name":"Desk","platform":"mac")";

std::optional<LiveSession> session(const QByteArray &rest)
{
    // A rest of ,"seq":1 gives {"id":"S1", ... ,"platform":"mac","seq":1}, which is well-formed
    // JSON. A row that fails to decode therefore fails on its fields and not in the parser.
    return LiveSession::decode(kSessionHead + rest + '}');
}

LiveError refusal(const QByteArray &body)
{
    // Code and status are the same for every body, so differences between the refusals built here
    // come from the body alone.
    return LiveError::server(u"notes_conflict"_s, 409, body);
}

} // namespace tst_live_wire_detail

// Qt Test calls a slot ending in _data first and then runs the slot it is named after once for
// each row. The names and types given to QFETCH and QTEST must match the columns added there. A
// failed check leaves the slot at once, which protects the dereferences that follow a QVERIFY.
class LiveWireTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Integers must be whole numbers that fit 64 bits, doubles take integers, a wrong type fails even an
    // optional field, and a nested control is as strict as its session.
    void sessionsDecodeStrictly_data()
    {
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << QByteArray(R"(,"status":"recording")") << true;
        // The seq is valid here, so the missing status alone makes the session fail.
        QTest::newRow("without status") << QByteArray(R"(,"seq":1)") << false;
        QTest::newRow("status null") << QByteArray(R"(,"status":null)") << false;
        QTest::newRow("seq with a fraction") << QByteArray(R"(,"status":"paused","seq":3.5)") << false;
        // 1e30 is a whole number, but it lies far above the largest signed 64-bit value, about
        // 9.22e18, so it is refused and not clamped.
        QTest::newRow("seq too large") << QByteArray(R"(,"status":"paused","seq":1e30)") << false;
        QTest::newRow("title of another type") << QByteArray(R"(,"status":"paused","title":7)") << false;
        QTest::newRow("this_device as text") << QByteArray(R"(,"status":"paused","this_device":"yes")") << false;
        QTest::newRow("control with a fractional id")
            << QByteArray(R"(,"status":"paused","control":{"id":1.5,"action":"pause"})") << false;
        QTest::newRow("control without action") << QByteArray(R"(,"status":"paused","control":{"id":1})") << false;
        // A member the decoder does not know is skipped whatever its type, so a server may add
        // fields without making sessions unreadable.
        QTest::newRow("unknown keys ignored") << QByteArray(R"(,"status":"paused","colour":[1,2])") << true;
    }
    void sessionsDecodeStrictly()
    {
        QFETCH(QByteArray, rest);
        QFETCH(bool, decodes);
        QCOMPARE(tst_live_wire_detail::session(rest).has_value(), decodes);
    }

    void sessionFieldsAndEquality()
    {
        using tst_live_wire_detail::session;
        const auto full = session(R"(,"status":"recording","elapsed_ms":1200,"offset_ms":60000,"seq":4,)"
                                  R"("control":{"id":3,"action":"pause","device_name":"Phone"},)"
                                  R"("this_device":true,"recording_id":"ab-1","category_id":"none")");
        QVERIFY(full);
        // The JSON holds the integer 1200 and the field is a double, so this also shows that a
        // number without a fraction is accepted for it.
        QCOMPARE(full->elapsedMs, std::optional(1200.0));
        QCOMPARE(full->offsetMs, std::optional(60000.0));
        // The type is spelled out because std::optional(4) would be an optional of int, while the
        // field holds 64 bits.
        QCOMPARE(full->seq, std::optional<qint64>(4));
        // The fourth member of the control has no counterpart in the JSON above, so it must come
        // back absent and not as some default value.
        QCOMPARE(full->control, std::optional(LiveSession::Control{3, u"pause"_s, u"Phone"_s, std::nullopt}));
        QCOMPARE(full->thisDevice, std::optional(true));
        // Encoding writes present fields only and reads back as the same session.
        const QJsonObject json = full->toJson();
        QVERIFY(!json.contains(u"title"_s));
        // Both sides are optionals, so a failed read of the encoded object shows up as a
        // difference from full.
        QCOMPARE(LiveSession::fromJson(json), full);

        // Null and missing are absent; absent differs from false.
        const auto nullDevice = session(R"(,"status":"paused","this_device":null)");
        const auto falseDevice = session(R"(,"status":"paused","this_device":false)");
        QVERIFY(nullDevice && falseDevice);
        QCOMPARE(nullDevice->thisDevice, std::nullopt);
        // The two sessions differ only in this_device, null in one and false in the other.
        // Equality must keep them apart and not treat absent as false.
        QVERIFY(!(*nullDevice == *falseDevice));

        // A precomposed and a decomposed accent are the same title.
        auto composed = *nullDevice;
        // Both copies start from one session, so the titles set below are the only thing that can
        // make them unequal.
        auto decomposed = *nullDevice;
        // This title has four UTF-16 units and the decomposed one has five, so comparing the
        // strings unit by unit would call them different.
        composed.title = u"Caf\u00e9"_s;
        decomposed.title = u"Cafe\u0301"_s;
        QVERIFY(composed == decomposed);
        // Without the accent the title has four units like the composed one, yet it must differ:
        // equality brings accents to one form and does not drop them.
        decomposed.title = u"Cafe"_s;
        QVERIFY(!(composed == decomposed));
    }

    void eventsAndActiveReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasMore");
        // This is a single member without outer braces. Each row wraps it, for example as
        // {"session":{...},"segments":[],"next":2}.
        const QByteArray session = R"("session":{"id":"S","device_id":"d","device_name":"n","platform":"ios",)"
                                   R"("status":"recording"})";
        QTest::newRow("events without more") << "{" + session + R"(,"segments":[],"next":2})" << true << false;
        QTest::newRow("events with more") << "{" + session + R"(,"segments":[],"next":2,"more":true})" << true
                                          << true;
        // The session and the segments are fine, so this row shows that next is required, whereas
        // more may be left out.
        QTest::newRow("events without next") << "{" + session + R"(,"segments":[]})" << false << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << false;
        // This parses as JSON, but a reply has to be an object at its top level.
        QTest::newRow("array") << QByteArray("[]") << false << false;
    }
    void eventsAndActiveReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        QFETCH(bool, hasMore);
        const std::optional<LiveEvents> events = LiveEvents::decode(reply);
        QCOMPARE(events.has_value(), decodes);
        // Only the presence of more is checked, not its value. Rows that do not decode never get
        // here, so their false for hasMore is just a filler.
        if (events)
            QCOMPARE(events->more.has_value(), hasMore);
    }

    // A caption's text and translation are read up to the bound, cut between characters: a real caption whole, a
    // line of megabytes to its first part, a letter with its combining marks never split, and a bound in bytes for
    // characters that take many.
    void captionTextIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        // The limit counts whole characters as a reader sees them, not UTF-16 units, as the row
        // with combining marks shows: it keeps twice as many units as the limit.
        const qsizetype limit = LiveSegment::kTextLimit;
        QTest::newRow("a sentence") << u"Good morning, everyone."_s << u"Good morning, everyone."_s;
        // The bound is inclusive: a text of exactly this many characters comes back uncut.
        QTest::newRow("just the limit") << QString(limit, u'a') << QString(limit, u'a');
        QTest::newRow("two million without a break") << QString(2'000'000, u'a') << QString(limit, u'a');
        // Each of these characters is two UTF-16 units and three UTF-8 bytes. The row is cut by
        // the count only while the byte limit is at least three times the character limit.
        const QString accented = u"e"_s + QChar(0x0301);
        QTest::newRow("combining marks stay with their letter")
            << accented.repeated(limit + 1) << accented.repeated(limit);
        // Ten marks on each letter: 21 bytes a character, so the bytes end it before the count does.
        const QString heavy = u"e"_s + QString(10, QChar(0x0301));
        // In UTF-8 the letter takes one byte and each mark two, hence 1 + 10 * 2. The integer
        // division drops a character that would fit only in part: a limit of 100 bytes would keep
        // 4 characters, or 84 bytes.
        const qsizetype fit = LiveSegment::kTextByteLimit / (1 + 10 * 2);
        QTest::newRow("many bytes a character") << heavy.repeated(limit) << heavy.repeated(fit);
        // The letter and its million marks are one character of 2,000,001 bytes. It may not be
        // split and does not fit, so nothing of it is kept and the text is empty.
        QTest::newRow("one character past the bytes") << u"e"_s + QString(1'000'000, QChar(0x0301)) << QString();
    }
    void captionTextIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        // The same string goes into text and translation, so both fields have to be cut at the
        // same place.
        const QJsonObject json{{u"id"_s, u"s1"_s}, {u"text"_s, text}, {u"translation"_s, text}, {u"final"_s, true}};
        const QByteArray reply = QJsonDocument(QJsonObject{
            {u"session"_s, QJsonObject{{u"id"_s, u"S"_s}, {u"device_id"_s, u"d"_s}, {u"device_name"_s, u"n"_s},
                                       {u"platform"_s, u"ios"_s}, {u"status"_s, u"recording"_s}}},
            {u"segments"_s, QJsonArray{json}}, {u"next"_s, 1}}).toJson(QJsonDocument::Compact);
        const std::optional<LiveEvents> events = LiveEvents::decode(reply);
        QVERIFY(events);
        QCOMPARE(events->segments.size(), 1);
        const LiveSegment &segment = events->segments.first();
        // Comparing the sizes first makes a wrong cut fail on two short numbers before the very
        // long strings are compared.
        QCOMPARE(segment.text.size(), read.size());
        QCOMPARE(segment.text, read);
        // For the row whose text becomes empty, the translation must still be present and empty,
        // not absent.
        QCOMPARE(segment.translation, std::optional(read));
    }

    void activeSessionIsOptional()
    {
        const auto none = LiveActive::decode(R"({"state":"st-1"})");
        QVERIFY(none);
        QCOMPARE(none->session, std::nullopt);
        QCOMPARE(none->state, u"st-1"_s);
        // State is what a reply cannot do without. The row above has it and no session, and
        // decodes.
        QVERIFY(!LiveActive::decode(R"({"session":null})"));
        // A session that is present but incomplete fails the whole reply. It is not passed off as
        // "no session", which would hide a recording that is running.
        QVERIFY(!LiveActive::decode(R"({"state":"s","session":{"id":"S"}})"));
    }

    // Every presence field is read on its own and falls back to its default; only a non-object reply fails.
    void presenceIsReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("hasTtl");
        QTest::addColumn<bool>("hasEditor");
        QTest::addColumn<bool>("hasState");
        // Each field is wrong in its own way: text for a list, text for a number, an editor
        // without a platform and a number for text. The reply still decodes, with all of them at
        // their defaults.
        QTest::newRow("every field unreadable")
            << QByteArray(R"({"others":"x","ttl":"30","editor":{"device_name":"Desk"},"state":4})") << true << 0
            << false << false << false;
        // Device B has no platform. That drops the readable device A as well, so the count is 0
        // and not 1, while ttl is read as usual.
        QTest::newRow("one malformed other empties the list")
            << QByteArray(R"({"others":[{"device_name":"A","platform":"ios"},{"device_name":"B"}],"ttl":30})")
            << true << 0 << true << false << false;
        QTest::newRow("all readable")
            << QByteArray(R"({"others":[{"device_name":"A","platform":"ios"}],"ttl":30,)"
                          R"("editor":{"device_name":"Desk","platform":"mac","this_device":true},"state":"p1"})")
            << true << 1 << true << true << true;
        // A ttl must be a whole number, so 2.5 reads as absent and is not rounded.
        QTest::newRow("fractional ttl") << QByteArray(R"({"ttl":2.5})") << true << 0 << false << false << false;
        QTest::newRow("empty array") << QByteArray("[]") << false << 0 << false << false << false;
        QTest::newRow("not JSON") << QByteArray("nope") << false << 0 << false << false << false;
    }
    void presenceIsReadTolerantly()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        const std::optional<LivePresence> presence = LivePresence::decode(reply);
        QCOMPARE(presence.has_value(), decodes);
        // For rows that do not decode, the remaining columns are fillers and are not compared.
        if (!presence)
            return;
        // QTEST needs the same type as the column, which is int, so the list's size is converted.
        QTEST(int(presence->others.size()), "others");
        QTEST(presence->ttl.has_value(), "hasTtl");
        QTEST(presence->editor.has_value(), "hasEditor");
        QTEST(presence->state.has_value(), "hasState");
    }

    void conflictNotesOfARefusal_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<bool>("hasNotes");
        QTest::addColumn<QString>("deviceName");
        // With no version at the top level, the one inside error is used, here 7.
        QTest::newRow("only the error") << QByteArray(R"({"error":{"code":"notes_conflict","version":7}})") << true
                                        << qint64(7) << false << QString();
        // Both places hold a version, 3 outside and 7 inside error, and the outer one wins.
        QTest::newRow("top level first")
            << QByteArray(R"({"version":3,"notes":{"format":"text","body":"Plan"},"device_name":"Phone",)"
                          R"("error":{"code":"notes_conflict","version":7}})")
            << true << qint64(3) << true << u"Phone"_s;
        // The fallback to the inner version is for a missing outer one only. An outer version of
        // the wrong type makes the whole result absent, although a readable 7 is there.
        QTest::newRow("version as text")
            << QByteArray(R"({"version":"3","error":{"code":"notes_conflict","version":7}})") << false << qint64(0)
            << false << QString();
        QTest::newRow("not JSON") << QByteArray("busy") << false << qint64(0) << false << QString();
        QTest::newRow("no version") << QByteArray(R"({"error":{"code":"notes_conflict"}})") << false << qint64(0)
                                    << false << QString();
    }
    void conflictNotesOfARefusal()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        const std::optional<LiveError::ConflictNotes> notes = tst_live_wire_detail::refusal(body).conflictNotes();
        QCOMPARE(notes.has_value(), found);
        if (!notes)
            return;
        QTEST(notes->version, "version");
        QTEST(notes->notes.has_value(), "hasNotes");
        // An absent device name is compared as an empty string, which is what the rows without a
        // name expect.
        QTEST(notes->deviceName.value_or(QString()), "deviceName");
    }

    void sessionOfARefusal()
    {
        using tst_live_wire_detail::refusal;
        const QByteArray blocking = R"({"session":{"id":"S2","device_id":"d","device_name":"Phone",)"
                                    R"("platform":"ios","status":"recording"}})";
        // If no session were read, the default one would be compared and the check would fail on
        // its name, with no dereference of an empty optional.
        QCOMPARE(refusal(blocking).session().value_or(LiveSession()).deviceName, u"Phone"_s);
        QCOMPARE(refusal(R"({"session":null})").session(), std::nullopt);
        // The session has no status. The strict rules for sessions hold inside a refusal too, so
        // the result is absent and not half filled.
        QCOMPARE(refusal(R"({"session":{"id":"S2","device_id":"d","device_name":"P","platform":"ios"}})").session(),
                 std::nullopt);
        QCOMPARE(refusal("<html>").session(), std::nullopt);
        // The body is the one that gave a session above. With an offline error it is ignored, so
        // the kind of error decides before the body is looked at.
        LiveError offline = LiveError::offline();
        offline.body = blocking;
        QCOMPARE(offline.session(), std::nullopt);
        QCOMPARE(LiveError::unavailable().conflictNotes(), std::nullopt);
    }

    void deviceSymbols_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("mac") << u"mac"_s << u"laptopcomputer"_s;
        // This gives the laptop because that is also the answer for unknown names, not because
        // case is ignored. The iOS row below shows it: it gets the laptop and not the phone.
        QTest::newRow("Mac, another case") << u"Mac"_s << u"laptopcomputer"_s;
        QTest::newRow("empty") << QString() << u"laptopcomputer"_s;
        QTest::newRow("android") << u"android"_s << u"iphone"_s;
        QTest::newRow("ios") << u"ios"_s << u"iphone"_s;
        QTest::newRow("iOS, another case") << u"iOS"_s << u"laptopcomputer"_s;
        QTest::newRow("ipad") << u"ipad"_s << u"ipad"_s;
        QTest::newRow("watch") << u"watch"_s << u"applewatch"_s;
        QTest::newRow("windows") << u"windows"_s << u"pc"_s;
    }
    void deviceSymbols()
    {
        QFETCH(QString, platform);
        QTEST(liveDeviceSymbol(platform), "symbol");
    }
};

PELKO_TEST(LiveWireTest)
#include "tst_live_wire.moc"
