// The sync wire records read strictly where the protocol requires and leniently where it allows, the payload
// bytes and JSONValue, and the small operations of the pull on them.
#include "events/events_state.h"
#include "review/review_store.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "core/json_value.h"
#include "core/read_once_text.h"
#include "core/shared_blocks.h"
#include "sync/sync_wire.h"
#include "timetable/timetable_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_wire_detail {

// A valid item in which `extra` replaces members of the same name, so a case states only what
// differs. A member can be replaced but not left out this way; for that the caller removes it
// afterwards.
QJsonObject item(QJsonObject extra = {})
{
    QJsonObject object{{u"kind"_s, u"recording"_s}, {u"id"_s, u"A"_s}, {u"rev"_s, 3}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Writes whatever members it is given, so the same helper serves change pages, index pages and
// fetch pages.
QByteArray page(const QJsonObject &members)
{
    return QJsonDocument(members).toJson(QJsonDocument::Compact);
}

// Without a time the row keeps no date, which is how an undated row reaches the sort.
SyncAPI::IndexItem row(const QString &id, std::optional<double> unixSeconds)
{
    SyncAPI::IndexItem row{u"recording"_s, id};
    if (unixSeconds)
        row.modifiedAt = Date::fromUnixSeconds(*unixSeconds);
    return row;
}

} // namespace tst_sync_wire_detail

class SyncWireTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemPayload_data()
    {
        QTest::addColumn<QJsonValue>("data"); // undefined: the key is left out
        QTest::addColumn<QByteArray>("bytes"); // null: no payload
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QByteArray();
        // A JSON null counts as no payload, just like the missing key, and not as a payload of the
        // four bytes "null".
        QTest::newRow("null") << QJsonValue() << QByteArray();
        QTest::newRow("number") << QJsonValue(5) << QByteArray("5");
        // A whole double is written without its fraction, so 3.0 becomes 3.
        QTest::newRow("whole double in an object") << QJsonValue(QJsonObject{{u"n"_s, 3.0}}) << QByteArray(R"({"n":3})");
        // The slash is expected in its escaped form, which QJsonDocument does not write by itself.
        // The row fixes the exact bytes of a payload, not just its meaning.
        QTest::newRow("string") << QJsonValue(u"a/b"_s) << QByteArray(R"("a\/b")");
    }
    void itemPayload()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QByteArray, bytes);
        QJsonObject object = tst_sync_wire_detail::item();
        if (!data.isUndefined())
            object.insert(u"data"_s, data);
        const std::optional<SyncAPI::Item> read = SyncAPI::Item::fromJson(object);
        QVERIFY(read);
        // Only a null array stands for "no payload" in the rows; the check is on presence first,
        // then on the bytes.
        QCOMPARE(read->data.has_value(), !bytes.isNull());
        if (bytes.isNull())
            return;
        QCOMPARE(*read->data, bytes);
        // The bytes are parsed again by the payload coders: a whole number reads as an integer there.
        if (data.isObject())
            QCOMPARE(QJsonDocument::fromJson(*read->data).object().value(u"n"_s).toInteger(-1), qint64(3));
    }

    // One unreadable item makes the whole page unreadable; only the listed optional keys may be left out.
    void changesPage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        using tst_sync_wire_detail::item;
        using tst_sync_wire_detail::page;
        // Puts the item under test behind a good one. A reader that merely skipped the bad item
        // would still return a page with one item, and the row would fail.
        const auto withItem = [](const QJsonObject &one) {
            return page({{u"items"_s, QJsonArray{item(), one}}, {u"next"_s, 9}, {u"more"_s, false}});
        };
        QTest::newRow("no deleted, no total") << withItem(item()) << true;
        QTest::newRow("deleted as text") << withItem(item({{u"deleted"_s, u"true"_s}})) << false;
        QJsonObject noRev = item();
        noRev.remove(u"rev"_s);
        QTest::newRow("no rev") << withItem(noRev) << false;
        QTest::newRow("fractional rev") << withItem(item({{u"rev"_s, 3.5}})) << false;
        // Far above the largest 64-bit integer, about 9.2e18, so the number has to be refused and
        // not clamped or wrapped.
        QTest::newRow("oversized rev") << withItem(item({{u"rev"_s, 1e20}})) << false;
        QTest::newRow("id as number") << withItem(item({{u"id"_s, 7}})) << false;
        // A date of the wrong type costs only the date: the item and its page stay readable.
        QTest::newRow("dates never fail") << withItem(item({{u"modified_at"_s, 12}})) << true;
        // The list is empty here, so nothing but the missing "more" can make the page unreadable.
        QTest::newRow("without more") << page({{u"items"_s, QJsonArray{}}, {u"next"_s, 9}}) << false;
        QTest::newRow("total as text")
            << page({{u"items"_s, QJsonArray{}}, {u"next"_s, 9}, {u"more"_s, true}, {u"total"_s, u"4"_s}}) << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
    }
    void changesPage()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        const std::optional<SyncAPI::Page> read = SyncAPI::Page::decode(body);
        QCOMPARE(read.has_value(), readable);
        if (read) {
            // The readable rows are all built by withItem, hence two items, a next of 9 and no
            // total in each of them.
            QCOMPARE(read->items.size(), 2);
            QVERIFY(!read->items.last().deleted);
            QCOMPARE(read->next, qint64(9));
            QVERIFY(!read->total);
        }
    }

    // A page is read an item at a time from its text: what it reads is what the whole document reads, and a text
    // that is not one JSON object, however near, reads as nothing.
    void pageReadInParts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("items"); // -1: unreadable
        const QByteArray one = "{\"kind\":\"recording\",\"id\":\"A\",\"rev\":1}";
        // The stated return type turns the concatenation into a QByteArray before it leaves the
        // lambda, also where Qt's string builder would otherwise yield an expression that refers
        // to the parameters.
        const auto body = [](const QByteArray &items, const QByteArray &after = {}) -> QByteArray {
            return "{\"items\":" + items + ",\"next\":9,\"more\":false}" + after;
        };
        QTest::newRow("compact") << body('[' + one + ',' + one + ']') << 2;
        QTest::newRow("spaced") << QByteArray(" {\n \"items\" : [ " + one + " ,\t" + one
                                              + " ] ,\r\n \"next\": 9 , \"more\" : false }\n")
                                << 2;
        QTest::newRow("empty items") << body("[]") << 0;
        // The id holds brackets, braces and an escaped quote, and the text in "data" ends in an
        // escaped backslash, so the quote after it really closes the string. A scan that counts
        // brackets without following strings and escapes would cut the item in the wrong place.
        QTest::newRow("brackets and quotes in texts")
            << body("[{\"kind\":\"recording\",\"id\":\"a]}\\\"[{,\",\"rev\":1,\"data\":{\"t\":\"}],\\\\\"}}]") << 1;
        QTest::newRow("key written with an escape")
            << QByteArray("{\"\\u0069tems\":[" + one + "],\"next\":9,\"more\":false}") << 1;
        // The first list has one item and the second has two. The result is 2, neither 1 nor 3, so
        // what was read from the first list must be dropped when the second begins.
        QTest::newRow("items given twice, the last counts")
            << QByteArray("{\"items\":[" + one + "],\"next\":9,\"items\":[" + one + ',' + one + "],\"more\":false}")
            << 2;
        QTest::newRow("comma after the last item") << body('[' + one + ",]") << -1;
        // The text "false}" occurs only at the end of the body, so the replacement adds just the
        // one comma.
        QTest::newRow("comma after the last member") << body('[' + one + ']').replace("false}", "false,}") << -1;
        QTest::newRow("text after the object") << body('[' + one + ']', " x") << -1;
        QTest::newRow("a second object") << body('[' + one + ']', "{}") << -1;
        // The item opens with a brace and is closed by a square bracket, so the kinds of bracket
        // have to match, not only their number.
        QTest::newRow("unmatched bracket in an item") << body("[{\"kind\":\"recording\",\"id\":\"A\",\"rev\":1]]") << -1;
        QTest::newRow("string without its end") << QByteArray("{\"items\":[{\"kind\":\"recording\",\"id\":\"A") << -1;
        // The items ahead of this value read well, yet the page must still fail: items already
        // read do not count until the whole text has proved good.
        QTest::newRow("bad value beside the items") << body('[' + one + ']').replace("false", "fals") << -1;
        // Here "items" holds a single object instead of a list.
        QTest::newRow("items not an array") << body(one) << -1;
        QTest::newRow("an array") << QByteArray('[' + one + ']') << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void pageReadInParts()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, items);
        const std::optional<SyncAPI::Page> read = SyncAPI::Page::decode(body);
        QCOMPARE(read ? int(read->items.size()) : -1, items);
        // The whole document agrees.
        QJsonParseError error;
        const QJsonDocument whole = QJsonDocument::fromJson(body, &error);
        // QJsonDocument also accepts an array at the top, so being free of parse errors is not
        // enough to count as a page.
        const bool wholeReads = error.error == QJsonParseError::NoError && whole.isObject()
                                && whole.object().value(u"items"_s).isArray();
        // Holds the row's own expectation against Qt's parser, so a wrong count in the table
        // cannot pass unnoticed as a rule of the format.
        QCOMPARE(wholeReads, items >= 0);
        if (!read)
            return;
        const QJsonArray wholeItems = whole.object().value(u"items"_s).toArray();
        // Goes by position, which also checks that the items keep their order.
        for (qsizetype at = 0; at < read->items.size(); ++at) {
            QCOMPARE(read->items[at].id, wholeItems[at].toObject().value(u"id"_s).toString());
            const QJsonValue data = wholeItems[at].toObject().value(u"data"_s);
            QCOMPARE(read->items[at].data.has_value(), !data.isUndefined());
            // Compared as parsed objects, because the payload's bytes may be written differently
            // from the page's text, for instance in how a slash is escaped.
            if (read->items[at].data)
                QCOMPARE(QJsonDocument::fromJson(*read->items[at].data).object(), data.toObject());
        }
        QCOMPARE(read->next, qint64(9));
    }

    // The payloads of a page are kept together in large blocks: a page whose payloads fill more than one block
    // reads every payload back whole, and each outlives the page's text and its other items.
    void pagePayloadsOutliveTheirPage()
    {
        using tst_sync_wire_detail::item;
        // A little over a third of a block, so three such payloads no longer fit into one. The
        // loop makes four of them, at the odd positions, with tiny ones in between.
        const qsizetype large = SharedBlocks::kBlockBytes / 3 + 1000;
        QList<QByteArray> expected;
        QJsonArray items;
        for (int at = 0; at < 8; ++at) {
            const QString text = at % 2 ? QString(large, QChar(u'a' + at)) : QString::number(at);
            items.append(item({{u"id"_s, QString::number(at)}, {u"data"_s, QJsonObject{{u"t"_s, text}}}}));
            // Written out by hand as compact JSON with its single member, so that the comparison
            // does not depend on the encoder being tested.
            expected.append("{\"t\":\"" + text.toLatin1() + "\"}");
        }
        QList<QByteArray> payloads;
        {
            QByteArray body = tst_sync_wire_detail::page({{u"items"_s, items}, {u"next"_s, 9}, {u"more"_s, false}});
            // Lets go of the source objects, so they cannot keep the texts alive.
            items = {};
            std::optional<SyncAPI::Page> read = SyncAPI::Page::decode(body);
            QVERIFY(read);
            QCOMPARE(read->items.size(), expected.size());
            for (const SyncAPI::Item &each : read->items) {
                QVERIFY(each.data);
                // Copies only the QByteArray handle, which shares its data. The closing brace
                // below then destroys the page and its body, and a payload that merely pointed
                // into either would be left without its memory.
                payloads.append(*each.data);
            }
        }
        for (qsizetype at = 0; at < payloads.size(); ++at) {
            // Sizes come first, so a truncated payload fails with two plain numbers.
            QCOMPARE(payloads[at].size(), expected[at].size());
            QVERIFY(payloads[at] == expected[at]);
            // The byte just past the payload has to be zero, as users of constData() expect from a
            // QByteArray. Payloads lying side by side in one block therefore need a terminator
            // each.
            QCOMPARE(payloads[at].constData()[payloads[at].size()], '\0');
        }
    }

    // A page read from a body it takes gives back the body's memory behind the items it has read, and still reads
    // every item exactly as the page read from a text it only borrows; a body that the caller still holds stays whole.
    void aTakenPageReadsAsABorrowedOne()
    {
        using tst_sync_wire_detail::item;
        QJsonArray items;
        // Ten thousand titles of more than 400 characters make a body of over four million bytes.
        // The letter and the number differ from item to item, so a payload that got the text of a
        // neighbour would show.
        for (int at = 0; at < 10000; ++at) {
            const QString title = QString(400, QChar(u'a' + at % 26)) + QString::number(at);
            items.append(item({{u"id"_s, QString::number(at)},
                               {u"rev"_s, at + 1},
                               {u"modified_at"_s, u"2025-03-01T09:30:12Z"_s},
                               {u"data"_s, QJsonObject{{u"title"_s, title}, {u"n"_s, at}}}}));
        }
        const QByteArray body = tst_sync_wire_detail::page({{u"items"_s, items}, {u"next"_s, 9}, {u"more"_s, true}});
        // The body has to span several steps of ReadOnceText; a short one could be read through
        // before any memory was given back.
        QVERIFY(body.size() > 4 * ReadOnceText::kStepBytes);
        const std::optional<SyncAPI::Page> borrowed = SyncAPI::Page::decode(body);
        QVERIFY(borrowed);
        // Built from pointer and size, this is a deep copy. A plain assignment would share the
        // memory of `body` and so change along with it, and the check below would prove nothing.
        const QByteArray untouched(body.constData(), body.size());

        // Its own copy, which nothing else shares: given back as it is read.
        const std::optional<SyncAPI::Page> taken = SyncAPI::Page::decodeTaking(QByteArray(body.constData(), body.size()));
        // A body the caller keeps: read, and left as it was.
        QByteArray kept = body;
        // `kept` shares its memory with `body`, so the reader is not the only owner and must leave
        // the bytes alone.
        const std::optional<SyncAPI::Page> shared = SyncAPI::Page::decodeTaking(kept);
        QVERIFY(kept == untouched);
        for (const std::optional<SyncAPI::Page> &read : {taken, shared}) {
            QVERIFY(read);
            QCOMPARE(read->next, borrowed->next);
            QCOMPARE(read->more, borrowed->more);
            QCOMPARE(read->items.size(), borrowed->items.size());
            for (qsizetype at = 0; at < read->items.size(); ++at) {
                const SyncAPI::Item &one = read->items[at];
                const SyncAPI::Item &other = borrowed->items[at];
                QCOMPARE(one.kind, other.kind);
                QCOMPARE(one.id, other.id);
                QCOMPARE(one.rev, other.rev);
                QCOMPARE(one.modifiedAt, other.modifiedAt);
                // Payloads are compared byte for byte here, since both ways of reading must
                // produce the same encoding.
                QVERIFY(one.data == other.data);
            }
        }
    }

    void modifiedAt_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("unixSeconds"); // 0: no date
        QTest::newRow("whole seconds") << QJsonValue(u"2025-03-01T09:30:12Z"_s) << 1740821412.0;
        QTest::newRow("fraction") << QJsonValue(u"2025-03-01T09:30:12.345Z"_s) << 1740821412.345;
        // 17:30:12 at eight hours ahead of UTC is 09:30:12 UTC, the same moment as in the first
        // row.
        QTest::newRow("offset") << QJsonValue(u"2025-03-01T17:30:12+08:00"_s) << 1740821412.0;
        // Without the T, or without a zone as in the next row, the text gives no date at all; no
        // local time is assumed.
        QTest::newRow("space for T") << QJsonValue(u"2025-03-01 09:30:12"_s) << 0.0;
        QTest::newRow("no zone") << QJsonValue(u"2025-03-01T09:30:12"_s) << 0.0;
        QTest::newRow("number") << QJsonValue(1740821412) << 0.0;
        QTest::newRow("empty") << QJsonValue(u""_s) << 0.0;
        QTest::newRow("null") << QJsonValue() << 0.0;
    }
    void modifiedAt()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, unixSeconds);
        // The same object is read as a full item and as an index row, which must agree on the
        // date. Both still have to read when the date is unusable.
        const auto item = SyncAPI::Item::fromJson(tst_sync_wire_detail::item({{u"modified_at"_s, value}}));
        const auto row = SyncAPI::IndexItem::fromJson(tst_sync_wire_detail::item({{u"modified_at"_s, value}}));
        QVERIFY(item && row);
        const std::optional<Date> expected =
            unixSeconds ? std::optional(Date::fromUnixSeconds(unixSeconds)) : std::nullopt;
        QCOMPARE(item->modifiedAt.has_value(), expected.has_value());
        QCOMPARE(row->modifiedAt.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(item->modifiedAt->timeIntervalSince1970(), unixSeconds);
            QCOMPARE(row->modifiedAt, item->modifiedAt);
        }
    }

    void fetchPageMissingIsLenient_data()
    {
        QTest::addColumn<QJsonValue>("missing");
        QTest::addColumn<int>("count");
        const QJsonObject ref{{u"kind"_s, u"recording"_s}, {u"id"_s, u"B"_s}};
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("null") << QJsonValue() << 0;
        QTest::newRow("string") << QJsonValue(u"B"_s) << 0;
        // The first reference is good and the second lacks its kind. The expected 0, not 1, shows
        // that one bad element empties the whole list.
        QTest::newRow("a bad element") << QJsonValue(QJsonArray{ref, QJsonObject{{u"id"_s, u"C"_s}}}) << 0;
        // The same reference given twice is kept twice, with no merging of duplicates.
        QTest::newRow("refs") << QJsonValue(QJsonArray{ref, ref}) << 2;
    }
    void fetchPageMissingIsLenient()
    {
        QFETCH(QJsonValue, missing);
        QFETCH(int, count);
        QJsonObject body{{u"items"_s, QJsonArray{tst_sync_wire_detail::item()}}};
        if (!missing.isUndefined())
            body.insert(u"missing"_s, missing);
        const auto read = SyncAPI::FetchPage::decode(tst_sync_wire_detail::page(body));
        QVERIFY(read);
        // Whatever "missing" holds, the items are still delivered; only the list of missing
        // references falls back to empty.
        QCOMPARE(read->items.size(), 1);
        QCOMPARE(read->missing.size(), count);
    }

    void indexRowsAndFilters()
    {
        using tst_sync_wire_detail::item;
        const QJsonArray rows{
            item({{u"summary"_s, true}}),
            item({{u"id"_s, u"B"_s}}), // no summary
            item({{u"id"_s, u"C"_s}, {u"summary"_s, true}, {u"deleted"_s, true}}),
            item({{u"id"_s, u"D"_s}, {u"summary"_s, false}}),
            item({{u"id"_s, u"E"_s}, {u"kind"_s, u"category"_s}, {u"summary"_s, true}}),
        };
        const auto index = SyncAPI::IndexPage::decode(tst_sync_wire_detail::page({{u"items"_s, rows}}));
        QVERIFY(index);
        QCOMPARE(index->items.size(), 5);
        QVERIFY(!index->items.at(1).summary);
        const QList<SyncAPI::IndexItem> summarized = summarizedRecordingRows(index->items);
        // Only A passes: B has no summary flag, C is deleted, D says false and E is not a
        // recording.
        QCOMPARE(summarized.size(), 1);
        QCOMPARE(summarized.first().id, u"A"_s);

        // The flag may be left out, as in row B, but when present it must be a boolean, or the
        // whole index page is unreadable.
        QVERIFY(!SyncAPI::IndexPage::decode(
            tst_sync_wire_detail::page({{u"items"_s, QJsonArray{item({{u"summary"_s, u"yes"_s}})}}})));
    }

    void sortNewestFirstIsStableAndPutsUndatedLast()
    {
        using tst_sync_wire_detail::row;
        // The two rows at 36000 seconds tie, and the undated one starts out between dated ones, so
        // both an unstable sort and one that leaves undated rows in place would show.
        QList<SyncAPI::IndexItem> rows{row(u"ten-1"_s, 36000), row(u"none"_s, std::nullopt), row(u"twelve"_s, 43200),
                                       row(u"ten-2"_s, 36000)};
        sortNewestFirst(rows);
        QStringList order;
        for (const auto &sorted : rows)
            order.append(sorted.id);
        QCOMPARE(order, (QStringList{u"twelve"_s, u"ten-1"_s, u"ten-2"_s, u"none"_s}));
    }

    void commonIDsAndRevisions()
    {
        const QStringList aba{u"a"_s, u"b"_s, u"a"_s};
        // The result follows the order of the first list and keeps its repeats: "a" appears there
        // twice and so comes back twice.
        QCOMPARE(commonIDs(aba, {u"a"_s}), (QStringList{u"a"_s, u"a"_s}));
        QCOMPARE(commonIDs(aba, {}), QStringList());

        const SyncAPI::Item item{u"recording"_s, u"A"_s, 3};
        // An ID without a known revision counts as different, so an item not seen before is not
        // taken for unchanged.
        QVERIFY(revisionDiffers(item, {}));
        QVERIFY(revisionDiffers(item, {{u"A"_s, 2}}));
        QVERIFY(!revisionDiffers(item, {{u"A"_s, 3}}));
    }

    void jsonValueReadsAndCompares()
    {
        // QJsonDocument wants an array or object at the top, so the value is wrapped in an array
        // and taken out again. That lets single numbers, texts and null be read too.
        const auto read = [](const QByteArray &json) {
            return JSONValue::fromJson(QJsonDocument::fromJson("[" + json + "]").array().first());
        };
        QCOMPARE(read("true").kind(), JSONValue::Kind::boolean);
        QCOMPARE(read("1").kind(), JSONValue::Kind::number);
        QCOMPARE(read("1").toNumber(), 1.0);
        QCOMPARE(read(R"("1")").kind(), JSONValue::Kind::string);
        QCOMPARE(read("[]").kind(), JSONValue::Kind::array);
        QCOMPARE(read("{}").kind(), JSONValue::Kind::object);
        QCOMPARE(read("null").kind(), JSONValue::Kind::null);
        // Values of different kinds are unequal even where a conversion would make them match, as
        // with 1 and true or null and 0.
        QVERIFY(read("1") != read("true"));
        QVERIFY(read("null") != read("0"));

        // QJsonObject sorts its keys, so the members are built by hand in two orders.
        const JSONValue ab = JSONValue::object({{u"a"_s, JSONValue::number(1)}, {u"b"_s, read("[1,{}]")}});
        const JSONValue ba = JSONValue::object({{u"b"_s, read("[1,{}]")}, {u"a"_s, JSONValue::number(1)}});
        QVERIFY(ab == ba);
        QVERIFY(ab != JSONValue::object({{u"a"_s, JSONValue::number(1)}}));
        // The number of members is the same here but one name differs, so comparing sizes and
        // shared values would not be enough.
        QVERIFY(ab != JSONValue::object({{u"a"_s, JSONValue::number(1)}, {u"c"_s, read("[1,{}]")}}));
        // Order counts in an array, unlike among the members of an object.
        QVERIFY(read("[1,2]") != read("[2,1]"));

        // A copy is independent of its source.
        JSONValue copy = ab;
        copy = JSONValue::string(u"x"_s);
        QVERIFY(ab == ba);
        QCOMPARE(ab.toJson(), QJsonValue(QJsonObject{{u"a"_s, 1}, {u"b"_s, QJsonArray{1, QJsonObject{}}}}));
    }

    void putBody()
    {
        // The fraction is cut off and not rounded: 12.7 seconds are sent as 09:30:12Z, not as
        // 09:30:13Z.
        const Date modified = Date::fromUnixSeconds(1740821412.7);
        // The members are given as b, a and expected as a, b, with 2.0 written as 2, so the body
        // does not depend on the order in which it was put together.
        const SyncPutBody upload{modified, false, JsonValue(JsonObject{{u"b"_s, 1}, {u"a"_s, 2.0}})};
        QCOMPARE(upload.encode(),
                 std::optional(QByteArray(R"({"data":{"a":2,"b":1},"deleted":false,"modified_at":"2025-03-01T09:30:12Z"})")));
        // Without a payload the "data" key is left out altogether; it is not sent as null.
        const SyncPutBody marker{modified, true};
        QCOMPARE(marker.encode(), std::optional(QByteArray(R"({"deleted":true,"modified_at":"2025-03-01T09:30:12Z"})")));
    }

    void sha256Hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("abc") << u"abc"_s;
        QTest::newRow("empty") << QString();
        // Text beyond ASCII, as event keys can contain. Only the form of the result is checked for
        // this row and the empty one.
        QTest::newRow("event key") << u"课程/2025-03-01T09:30:12Z/期中考试"_s;
    }
    void sha256Hex()
    {
        QFETCH(QString, text);
        const QString digest = pelko::sha256Hex(text);
        // The result is 40 hex digits, not the 64 of a full SHA-256: the first 20 of its 32 bytes.
        // Changing the length would make every digest differ from one made before.
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{40}$"_s).match(digest).hasMatch(), qPrintable(digest));
        if (text == u"abc"_s)
            QCOMPARE(digest, u"ba7816bf8f01cfea414140de5dae2223b00361a3"_s);
    }

    void undecodableItemLogsAShortID()
    {
        test::LogCapture capture;
        // The ID has twelve characters and the expected line shows the first eight, so the full ID
        // stays out of the log.
        logUndecodableItem(SyncAPI::Item{u"recording"_s, u"a1b2c3d4e5f6"_s, 12});
        QCOMPARE(capture.lines(),
                 QStringList{u"pelko.sync|sync item skipped: kind recording id a1b2c3d4 rev 12 could not be decoded"_s});
    }

    void storesBelongToUser_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("timetable");
        QTest::addColumn<QString>("review");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("all three") << u"U1"_s << u"U1"_s << u"U1"_s << true;
        QTest::newRow("events elsewhere") << u"U2"_s << u"U1"_s << u"U1"_s << false;
        QTest::newRow("timetable signed out") << u"U1"_s << QString() << u"U1"_s << false;
        QTest::newRow("review not loaded") << u"U1"_s << u"U1"_s << QString() << false;
        QTest::newRow("review elsewhere") << u"U1"_s << u"U1"_s << u"U2"_s << false;
    }
    void storesBelongToUser()
    {
        QFETCH(QString, events);
        QFETCH(QString, timetable);
        QFETCH(QString, review);
        QFETCH(bool, belongs);
        // A null string stands for nobody signed in and becomes an empty optional, which is what
        // the stores take for that.
        const auto user = [](const QString &id) { return id.isNull() ? std::nullopt : std::optional(id); };
        // These two stores are shared by the whole process, while the review store is a local
        // object that is not handed to the function under test. Its load() must therefore leave
        // the user where that function can find it.
        EventsState::shared().load(user(events));
        TimetableStore::shared().load(user(timetable));
        ReviewStore store;
        store.load(user(review));
        QCOMPARE(pelko::storesBelongToUser(u"U1"_s), belongs);
        // The shared stores outlive this test, so they are put back to no user; otherwise a later
        // test would start with this row's account.
        EventsState::shared().load(std::nullopt);
        TimetableStore::shared().load(std::nullopt);
    }
};

PELKO_TEST(SyncWireTest)
#include "tst_sync_wire.moc"
