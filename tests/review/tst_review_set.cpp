// Review sets read leniently and written back whole: defaults for what is missing, lists read whole, ids made
// from the item's text, the synced item's id from the decode context, and unknown keys kept where they belong.
#include "core/clock.h"
#include "core/stored_json.h"
#include "review/review_item_id.h"
#include "review/review_set.h"
#include "review_test_json.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_review_set_detail {

// Written in upper case here, while many JSON texts below use lower case. QUuid compares values,
// so both spellings are equal.
const QUuid kSetA = QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
const QUuid kSetB = QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s);

// For JSON that has to decode: qFatal ends the whole run otherwise, so callers can use the result
// without checking. Tests that expect a refusal call fromJson themselves.
ReviewSet decodedSet(const QByteArray &json)
{
    std::optional<ReviewSet> set = ReviewSet::fromJson(test::reviewJson(json));
    if (!set)
        qFatal("set did not decode");
    return *set;
}

} // namespace tst_review_set_detail


// Most tests decode a small JSON text, check the fields, and where it matters write the set back
// to see what survives. A wrong value inside a set usually falls back to a default or empties its
// list, while a set without a usable id does not decode at all. The later tests build sets in code
// to check categories, sections and answers.
class ReviewSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identifier_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An invalid QVariant stands for a context without an item id.
        QTest::addColumn<QVariant>("context");
        // An empty optional means that the set must not decode.
        QTest::addColumn<std::optional<QUuid>>("expected");
        const QVariant contextA = QVariant::fromValue(tst_review_set_detail::kSetA);
        QTest::newRow("no id, no context") << QByteArray("{}") << QVariant() << std::optional<QUuid>();
        QTest::newRow("no id, UUID in context")
            << QByteArray("{}") << contextA << std::optional<QUuid>(tst_review_set_detail::kSetA);
        // With two valid ids, the one from the context is taken and the payload's is ignored.
        QTest::newRow("context wins over payload")
            << QByteArray(R"({"id":"11111111-2222-3333-4444-555555555555"})") << contextA
            << std::optional<QUuid>(tst_review_set_detail::kSetA);
        // The context must hold a QUuid, not its text. Text is passed over, and the id comes from
        // the payload as if there were no context.
        QTest::newRow("context text is no UUID value")
            << QByteArray(R"({"id":"11111111-2222-3333-4444-555555555555"})")
            << QVariant(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s)
            << std::optional<QUuid>(tst_review_set_detail::kSetB);
        QTest::newRow("id not a UUID") << QByteArray(R"({"id":"set-1"})") << QVariant() << std::optional<QUuid>();
        QTest::newRow("id null") << QByteArray(R"({"id":null})") << QVariant() << std::optional<QUuid>();
        // The context supplies an id but cannot make up for a payload that is not an object.
        QTest::newRow("not an object") << QByteArray("[1]") << contextA << std::optional<QUuid>();
    }

    void identifier()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, context);
        QFETCH(std::optional<QUuid>, expected);
        ReviewDecodeContext decodeContext;
        // The key is left out when the row has no context, so the decoder meets an absent entry
        // and not an invalid one.
        if (context.isValid())
            decodeContext.insert(syncItemIDKey(), context);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // The array has to reach fromJson as an array, since document.object() would turn it into
        // an empty object and test another case.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const std::optional<ReviewSet> set = ReviewSet::fromJson(value, decodeContext);
        QCOMPARE(set.has_value(), expected.has_value());
        if (set)
            QCOMPARE(set->id, *expected);
    }

    void lowerCaseIdIsWrittenInUpperCase()
    {
        const ReviewSet set = tst_review_set_detail::decodedSet(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
        // The case of the input is not kept: ids are written in upper case whichever way they were
        // read.
        QCOMPARE(set.toJson().value(u"id"_s).toString(), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    }

    void setWithOnlyAnIdTakesTheDefaults()
    {
        // A set without created_at takes the current time, so the clock is fixed. The quarter
        // second must not appear in the text, which ends in whole seconds.
        Clock::setShared(std::make_shared<ManualClock>(Date::fromUnixSeconds(1767605400.25)));
        const ReviewSet set = tst_review_set_detail::decodedSet(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
        // Done before the comparisons, because a failed QCOMPARE leaves the function at once and
        // would leave the fixed clock in place for later tests.
        Clock::setShared(nullptr);
        // A default set with the id and creation time filled in must equal the decoded one, so
        // both ways of making a set share their defaults.
        ReviewSet expected;
        expected.id = tst_review_set_detail::kSetA;
        expected.createdAt = u"2026-01-05T09:30:00Z"_s;
        QCOMPARE(set, expected);
        QCOMPARE(set.title, QString());
        QCOMPARE(set.kind, u"custom"_s);
        QCOMPARE(set.language, u"en"_s);
        QVERIFY(!set.edited);
        QStringList keys = set.toJson().keys();
        // The plain lists are written even when empty, while absent optional parts such as
        // practice get no key. QJsonObject sorts its keys, hence the alphabetical order.
        QCOMPARE(keys, (QStringList{u"cards"_s, u"chapters"_s, u"created_at"_s, u"edited"_s, u"id"_s, u"kind"_s,
                                    u"language"_s, u"questions"_s, u"recording_ids"_s, u"title"_s}));
    }

    void listsReadWhole()
    {
        // An empty practice list and an absent one are different states, and both must survive
        // reading and writing.
        const ReviewSet empty
            = tst_review_set_detail::decodedSet(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","practice":[]})");
        QCOMPARE(empty.practice, std::optional<QList<ReviewPracticeItem>>(QList<ReviewPracticeItem>()));
        QCOMPARE(empty.toJson().value(u"practice"_s), QJsonValue(QJsonArray()));
        const ReviewSet missing = tst_review_set_detail::decodedSet(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
        QCOMPARE(missing.practice, std::nullopt);
        QVERIFY(!missing.toJson().contains(u"practice"_s));

        // One stray element empties the whole list; the two good cards around it are not kept on
        // their own.
        const ReviewSet stray = tst_review_set_detail::decodedSet(
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","cards":[{"front":"a"},"b",{"front":"c"}]})");
        QVERIFY(stray.cards.isEmpty());
        // The bad choice empties just the list it is in. The question around it stays.
        const ReviewSet badChoice = tst_review_set_detail::decodedSet(
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","questions":[{"question":"q","choices":["a",2]}]})");
        QCOMPARE(badChoice.questions.size(), 1);
        QVERIFY(badChoice.questions.first().choices.isEmpty());
    }

    void itemIdentifiers()
    {
        // The id is the prefix, an "x" and the first 12 hex digits of the text's SHA-256, so the
        // same text gives the same id every time.
        QCOMPARE(stableReviewItemID(u"q"_s, u"abc"_s), u"qxba7816bf8f01"_s);
        const std::optional<ReviewQuestion> question
            = ReviewQuestion::fromJson(test::reviewJson(R"({"question":"abc"})"));
        QCOMPARE(question->id, u"qxba7816bf8f01"_s);

        const std::optional<ReviewCard> first = ReviewCard::fromJson(QJsonObject());
        // An id that is not a string is treated like none, so this card gets the same made id as
        // the empty one.
        const std::optional<ReviewCard> second = ReviewCard::fromJson(test::reviewJson(R"({"id":5})"));
        // For a card with no text, the hashed text is the single character U+0001, not an empty
        // string.
        QCOMPARE(first->id, stableReviewItemID(u"c"_s, QString(QChar(0x0001))));
        QCOMPARE(second->id, first->id);
        // An empty string is still a string and is kept, so no id is made.
        QCOMPARE(ReviewCard::fromJson(test::reviewJson(R"({"id":""})"))->id, QString());

        const std::optional<ReviewPracticeItem> item
            = ReviewPracticeItem::fromJson(test::reviewJson(R"({"question":" Define entropy \n"})"));
        QCOMPARE(item->question, u"Define entropy"_s);
        // The id is made from the trimmed question, so stray blanks around the text do not change
        // it.
        QCOMPARE(item->id, stableReviewItemID(u"p"_s, u"Define entropy"_s));
    }

    void textRules()
    {
        // Points are trimmed and blank ones dropped, and an empty chapter becomes none, but kind
        // keeps its blanks.
        const std::optional<ReviewPracticeItem> item = ReviewPracticeItem::fromJson(
            test::reviewJson(R"({"points":["  a ","","   "],"chapter":"","kind":" raw "})"));
        QCOMPARE(item->points, QStringList{u"a"_s});
        QCOMPARE(item->chapter, std::nullopt);
        QCOMPARE(item->kind, std::optional<QString>(u" raw "_s));

        const std::optional<ReviewCramSection> section = ReviewCramSection::fromJson(test::reviewJson(
            R"({"check":["  Why? ","   "],"points":[{"text":"  "},{"text":" E "}],"chapter":"","title":" T "})"));
        // Checks lose blank entries but are not trimmed, unlike the points and the title of the
        // same section.
        QCOMPARE(section->check, QStringList{u"  Why? "_s});
        QCOMPARE(section->points, (QList<ReviewCramSection::Point>{{QString(), u"E"_s, QString()}}));
        QCOMPARE(section->chapter, std::nullopt);
        QCOMPARE(section->title, u"T"_s);

        const std::optional<ReviewCard> card = ReviewCard::fromJson(test::reviewJson(R"({"chapter":"","front":3})"));
        // A card keeps an empty chapter as an empty text, where a practice item or cram section
        // turns it into none.
        QCOMPARE(card->chapter, std::optional<QString>(QString()));
        QCOMPARE(card->front, QString());
        // A known key with a value of the wrong type is dropped. It does not move to the unknown
        // keys, so it would not be written back.
        QVERIFY(card->extra.isEmpty());

        // A number given as text is not converted and falls back to 0.
        QCOMPARE(ReviewQuestion::fromJson(test::reviewJson(R"({"answer":"2"})"))->answer, 0);
        QCOMPARE(ReviewQuestion::fromJson(test::reviewJson(R"({"answer":2})"))->answer, 2);
    }

    void sources()
    {
        // A source needs its recording id. Without one the source is dropped, but the card stays.
        const std::optional<ReviewCard> noRecording
            = ReviewCard::fromJson(test::reviewJson(R"({"front":"F","source":{"at_ms":5}})"));
        QCOMPARE(noRecording->source, std::nullopt);
        QCOMPARE(noRecording->front, u"F"_s);
        // Text as the time costs the whole source, while null below just means that no time is
        // known.
        QCOMPARE(ReviewCard::fromJson(test::reviewJson(R"({"source":{"recording_id":"r","at_ms":"5"}})"))->source,
                 std::nullopt);
        QCOMPARE(ReviewCard::fromJson(test::reviewJson(R"({"source":{"recording_id":"r","at_ms":null}})"))->source,
                 std::optional<ReviewSource>(ReviewSource{u"r"_s, std::nullopt}));
    }

    void unknownKeysSurviveWhereKept()
    {
        const QJsonObject stored = test::reviewFixture(u"set_full.json"_s);
        const std::optional<ReviewSet> set = ReviewSet::fromJson(stored);
        QVERIFY(set);
        QCOMPARE(set->extra.keys(), QStringList{u"schema"_s});
        // The stored card has an unknown key that is itself called "extra". It is kept under that
        // name like any other.
        QCOMPARE(set->cards.first().extra.keys(), (QStringList{u"extra"_s, u"hint"_s}));
        QCOMPARE(set->questions.first().extra.keys(), QStringList{u"difficulty"_s});
        // value() would give the same null for an absent key, so the check on the written practice
        // item below is what proves that the key was kept.
        QCOMPARE(set->practice->first().extra.value(u"rubric"_s), JSONValue());
        QCOMPARE(set->translations->value(u"en"_s).extra.keys(), QStringList{u"style"_s});

        const QJsonObject written = set->toJson();
        QCOMPARE(written.value(u"schema"_s).toDouble(), 9007199254740992.0); // beyond 2^53 comes back rounded
        const QJsonObject card = written.value(u"cards"_s).toArray().first().toObject();
        const QJsonObject storedCard = stored.value(u"cards"_s).toArray().first().toObject();
        QCOMPARE(card.value(u"extra"_s), storedCard.value(u"extra"_s));
        // Unknown keys are not kept everywhere: sources, cram sections and their points lose them
        // on writing.
        QVERIFY(!card.value(u"source"_s).toObject().contains(u"note"_s));
        const QJsonObject cram = written.value(u"cram"_s).toArray().first().toObject();
        QVERIFY(!cram.contains(u"layout"_s));
        QVERIFY(!cram.value(u"points"_s).toArray().first().toObject().contains(u"color"_s));
        QVERIFY(written.value(u"practice"_s).toArray().first().toObject().contains(u"rubric"_s));
        // The dropped keys were never part of the decoded set, so reading the written form gives
        // an equal set.
        QCOMPARE(ReviewSet::fromJson(written), set);

        // Unknown keys take part in the comparison, so a change in them alone makes two sets
        // different.
        ReviewSet withoutExtra = *set;
        withoutExtra.extra.clear();
        QVERIFY(withoutExtra != *set);
    }

    void resolvedCategory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("categoryID");
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QString>("expected");
        // Recordings: r1 in A, r2 in B, r3 in no category, r4 in a deleted category, r5 without an entry.
        QTest::newRow("lecture follows its first recording") << u"lecture"_s << u"B"_s << QStringList{u"r1"_s}
                                                             << u"A"_s;
        // The recording's entry decides for a lecture even when it says "no category"; the set's
        // own B is not used.
        QTest::newRow("lecture, recording without category") << u"lecture"_s << u"B"_s << QStringList{u"r3"_s}
                                                             << QString();
        // Without an entry for the first recording, the lecture falls back to its own category B.
        // The second recording's A is not considered.
        QTest::newRow("lecture, recording without entry")
            << u"lecture"_s << u"B"_s << QStringList{u"r5"_s, u"r1"_s} << u"B"_s;
        QTest::newRow("custom, explicit") << u"custom"_s << u"B"_s << QStringList{u"r1"_s} << u"B"_s;
        QTest::newRow("custom, shared") << u"custom"_s << QString() << QStringList{u"r1"_s, u"r1"_s} << u"A"_s;
        QTest::newRow("custom, A and B") << u"custom"_s << QString() << QStringList{u"r1"_s, u"r2"_s} << QString();
        // A recording without a category counts as a disagreement with A, so nothing is shared.
        QTest::newRow("custom, A and none") << u"custom"_s << QString() << QStringList{u"r1"_s, u"r3"_s}
                                            << QString();
        QTest::newRow("custom, no entries") << u"custom"_s << QString() << QStringList{u"r5"_s} << QString();
        // A deleted category of its own counts as none, so the set goes on to the one its
        // recordings share.
        QTest::newRow("custom, deleted explicit") << u"custom"_s << u"gone"_s << QStringList{u"r1"_s} << u"A"_s;
        QTest::newRow("custom, deleted recording category")
            << u"custom"_s << QString() << QStringList{u"r4"_s, u"r3"_s} << QString();
    }

    void resolvedCategory()
    {
        QFETCH(QString, kind);
        QFETCH(QString, categoryID);
        QFETCH(QStringList, recordings);
        QFETCH(QString, expected);
        const QHash<QString, QUuid> ids{{u"A"_s, QUuid::createUuid()}, {u"B"_s, QUuid::createUuid()},
                                        {u"gone"_s, QUuid::createUuid()}, {u"r1"_s, QUuid::createUuid()},
                                        {u"r2"_s, QUuid::createUuid()}, {u"r3"_s, QUuid::createUuid()},
                                        {u"r4"_s, QUuid::createUuid()}, {u"r5"_s, QUuid::createUuid()}};
        // r3 has an entry with no category, while r5 has no entry at all; the rows treat the two
        // differently.
        const QHash<QUuid, std::optional<QUuid>> recordingCategories{
            {ids[u"r1"_s], ids[u"A"_s]}, {ids[u"r2"_s], ids[u"B"_s]}, {ids[u"r3"_s], std::nullopt},
            {ids[u"r4"_s], ids[u"gone"_s]}};
        ReviewSet set;
        set.kind = kind;
        if (!categoryID.isEmpty())
            set.categoryID = ids[categoryID].toString(QUuid::WithoutBraces); // lower case reads too
        for (const QString &recording : recordings)
            set.recordingIDs.append(uuidText(ids[recording]));
        // The second argument holds the categories that still exist. Leaving "gone" out of it is
        // what makes that one deleted.
        const std::optional<QUuid> resolved
            = set.resolvedCategoryID(recordingCategories, {ids[u"A"_s], ids[u"B"_s]});
        QCOMPARE(resolved, expected.isEmpty() ? std::nullopt : std::optional<QUuid>(ids[expected]));
    }

    void sections()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        const auto set = [](const QString &title, const std::optional<QUuid> &category) {
            ReviewSet made;
            made.title = title;
            if (category)
                made.categoryID = uuidText(*category);
            return made;
        };
        const ReviewSet s1 = set(u"s1"_s, a), s2 = set(u"s2"_s, std::nullopt), s3 = set(u"s3"_s, b),
                        s4 = set(u"s4"_s, a);
        // Sections follow the given order, here b before a, and the sets within one keep their own
        // order: s1, then s4. The third category has no sets and gets no section, and sets without
        // a category come last.
        const std::optional<QList<ReviewSetSection>> sections
            = reviewSetSections({s1, s2, s3, s4}, {b, a, QUuid::createUuid()}, {}, {a, b});
        QCOMPARE(sections, (std::optional<QList<ReviewSetSection>>(
                               {{b, {s3}}, {a, {s1, s4}}, {std::nullopt, {s2}}})));
        // With nothing but sets without a category there are no sections at all, which is not the
        // same as one unnamed section.
        QCOMPARE(reviewSetSections({s2}, {a, b}, {}, {a, b}), std::nullopt);
    }

    void wrongAnswers()
    {
        ReviewSet set;
        // The question has no choices, so the check depends on the answer's index and not on the
        // choice list.
        set.questions.append(ReviewQuestion{.answer = 2});
        QVERIFY(!set.isWrongAnswer(0, 2));
        QVERIFY(set.isWrongAnswer(0, 0));
        // A question index outside the list, below or above it, is answered with "not wrong" and
        // must not read past the list.
        QVERIFY(!set.isWrongAnswer(-1, 0));
        QVERIFY(!set.isWrongAnswer(1, 0));
    }

    void translations()
    {
        const std::optional<ReviewTranslation> onlyCards = ReviewTranslation::fromJson(
            test::reviewJson(R"({"cards":{"c1":{"front":"F","back":"B","src":"s","more":1}},"tone":"x"})"));
        QVERIFY(onlyCards);
        QVERIFY(onlyCards->questions.isEmpty());
        QCOMPARE(onlyCards->cram, std::nullopt);
        QCOMPARE(onlyCards->practice, std::nullopt);
        const QJsonObject written = onlyCards->toJson();
        // Cards and questions are written even when empty; absent cram and practice are not. The
        // unknown "tone" is kept at this level, but the unknown key inside a card is lost.
        QCOMPARE(written.keys(), (QStringList{u"cards"_s, u"questions"_s, u"tone"_s}));
        QVERIFY(!written.value(u"cards"_s).toObject().value(u"c1"_s).toObject().contains(u"more"_s));

        // Here c1 has no src and the practice points hold a number. Each fault costs the whole map
        // it is in: cards becomes empty, practice becomes none, and the sound questions stay.
        const std::optional<ReviewTranslation> badCard = ReviewTranslation::fromJson(test::reviewJson(
            R"({"cards":{"c1":{"front":"F","back":"B"}},"questions":{"q":{"question":"Q","choices":[],"explanation":"",
                "src":"s"}},"practice":{"p":{"question":"Q","answer":"A","points":[1],"src":"s"}}})"));
        QVERIFY(badCard->cards.isEmpty());
        QCOMPARE(badCard->questions.size(), 1);
        QCOMPARE(badCard->practice, std::nullopt);

        ReviewTranslation emptyCram;
        // A cram that is present but empty must differ from none, or the comparison would miss
        // that change.
        emptyCram.cram = QMap<QString, ReviewTranslatedCram>();
        QVERIFY(emptyCram != ReviewTranslation());

        // One language that is not an object drops all translations, the readable "en" included,
        // but the set still decodes.
        const ReviewSet notObject = tst_review_set_detail::decodedSet(
            R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","translations":{"en":{"cards":{}},"de":[]}})");
        QCOMPARE(notObject.translations, std::nullopt);
    }
};

PELKO_TEST(ReviewSetTest)
#include "tst_review_set.moc"
