// Both ends of a review job: recordings of the SQLite library turned into request sources, chapter titles for
// picking, the strict reading of a finished job's result around its lenient items, new item ids, and signatures.
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "review/review_item_id.h"
#include "review_jobs_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Checks the conversions at the two ends of a job by calling them directly; no test here sends a
// request. On the way out, recordings made by the fixture go through sourcePayload, chapterTitles
// and the signature functions. On the way back, Result::fromJson and practiceResult take raw bytes
// and give either the items or a fault, which tells an unreadable body from one that is too large.
// Most readers are driven by data rows in which -1 stands for "no list" or "does not read", so
// that an empty list remains a separate outcome.
class ReviewSourcesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReviewJobsFixture> m_fixture;

private Q_SLOTS:
    // Runs before every data row too, so recordings made for one test are not there in the next.
    // The tests hold their projects as raw pointers and never delete them.
    void init() { m_fixture = std::make_unique<ReviewJobsFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void titlesAndCoursesAreCut()
    {
        // 150 letters then 100 family emoji (each several code points): cut after the 50th emoji, never inside.
        const QString family = u"👨‍👩‍👧"_s;
        // The family is one grapheme made of 8 UTF-16 units, so a cut by string length would land
        // in a different place from a cut by grapheme.
        QString emoji;
        for (int i = 0; i < 100; ++i)
            emoji += family;
        const QString longTitle = QString(150, u'a') + emoji;
        MeetingProject *long_ = m_fixture->recording({.title = longTitle});
        const QJsonObject cut = m_fixture->generator->sourcePayload({long_, QString(130, u'k'), {u"A"_s}});
        // 150 letters leave room for 50 of the 200 graphemes, so the cut falls after 150 + 50 * 8
        // = 550 UTF-16 units.
        QCOMPARE(cut.value(u"title"_s).toString(), QString(150, u'a') + emoji.left(50 * family.size()));
        QCOMPARE(graphemeCount(cut.value(u"title"_s).toString()), 200);
        // The course name has its own, shorter limit: 130 letters come back as 120.
        QCOMPARE(cut.value(u"category"_s).toString(), QString(120, u'k'));
        QCOMPARE(cut.value(u"chapters"_s).toArray(), QJsonArray{u"A"_s});
        // The id is sent in upper case and without braces, whereas QUuid writes lower case by
        // default.
        QCOMPARE(cut.value(u"recording_id"_s).toString(), long_->id().toString(QUuid::WithoutBraces).toUpper());

        MeetingProject *untitled = m_fixture->recording({.title = QString()});
        // A missing category and an empty one must give the same payload.
        for (const std::optional<QString> &category : {std::optional<QString>(), std::optional(QString())}) {
            const QJsonObject plain = m_fixture->generator->sourcePayload({untitled, category, {}});
            QCOMPARE(plain.value(u"title"_s).toString(), appLocalized(CatalogueKey(u"未命名"_s)));
            // The comparison above would also hold if both sides were empty, so the placeholder is
            // checked to have a text.
            QVERIFY(!plain.value(u"title"_s).toString().isEmpty());
            // The category and chapters keys are left out when there is nothing to send, not sent
            // empty. QJsonObject keeps its keys sorted, hence the alphabetical list.
            QCOMPARE(plain.keys(), (QStringList{u"recording_id"_s, u"summary"_s, u"title"_s}));
        }
    }

    void summaryTextComesFromTheBestSource()
    {
        // Has both an edited document and a summary with a section, so it shows which wins: the
        // edited text.
        MeetingProject *both = m_fixture->recording({.documentText = u"Edited notes"_s, .sectionTitles = {u"S"_s}});
        MeetingProject *aiOnly = m_fixture->recording({.sectionTitles = {u"Intro"_s}});
        MeetingProject *neither = m_fixture->recording();
        // Returns the JSON value and not a string, because toString() would make a missing key
        // look like an empty summary.
        const auto summary = [&](MeetingProject *project) {
            return m_fixture->generator->sourcePayload({project, std::nullopt, {}}).value(u"summary"_s);
        };
        QCOMPARE(summary(both).toString(), both->summaryDocument()->markdown());
        // Comparing with the project's own markdown proves little if both are empty, so a known
        // piece of the text is looked for as well.
        QVERIFY(summary(both).toString().contains(u"Edited notes"_s));
        QCOMPARE(summary(aiOnly).toString(), minutesMarkdown(*aiOnly, *aiOnly->summary(), {}));
        QVERIFY(summary(aiOnly).toString().contains(u"Intro"_s));
        // With no source at all the key is still sent, holding an empty string. A missing key
        // would be an undefined value and fail here.
        QCOMPARE(summary(neither), QJsonValue(QString()));
    }

    void chapterTitlesSkipBlankSections()
    {
        MeetingSummary summary;
        // Spaces and tabs count as blank, as does an empty title, but a lone line break doesn't
        // and stays in the list. Kept titles are not trimmed, so " Methods " retains its spaces.
        for (const QString &title : {u"Intro"_s, u"   "_s, QString(), u" Methods "_s, u"\t"_s, u"\n"_s})
            summary.sections.append(TopicSection{.title = title});
        QCOMPARE(ReviewGenerator::chapterTitles(summary), (QStringList{u"Intro"_s, u" Methods "_s, u"\n"_s}));

        // Through the library: the stored summary reads its titles trimmed.
        MeetingProject *project = m_fixture->recording({.sectionTitles = {u"Intro"_s, u"   "_s, u" Methods "_s}});
        // The same title comes back as "Methods" here, because the trimming happens in the stored
        // summary and not in chapterTitles.
        QCOMPARE(ReviewGenerator::chapterTitles(*project), (QStringList{u"Intro"_s, u"Methods"_s}));
        // The edited document alone offers no chapters.
        QVERIFY(ReviewGenerator::chapterTitles(*m_fixture->recording({.documentText = u"Doc"_s})).isEmpty());
    }

    void readsResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("practice"); // -1: none
        QTest::newRow("cards and questions") << R"({"cards":[{}],"questions":[]})"_ba << true << -1;
        // Wrong types inside an item don't spoil the result: a number as front, an unknown key and
        // a string for choices all still read.
        QTest::newRow("lenient items") << R"({"cards":[{"front":5,"x":1}],"questions":[{"choices":"no"}]})"_ba << true
                                       << -1;
        // For the optional keys null means the same as leaving them out, so practice is none and
        // not an empty list.
        QTest::newRow("practice null, language null")
            << R"({"cards":[],"questions":[],"practice":null,"language":null,"cram":null})"_ba << true << -1;
        // An item without any fields still counts, which makes two.
        QTest::newRow("practice items") << R"({"cards":[],"questions":[],"practice":[{"question":"a"},{}]})"_ba
                                        << true << 2;
        QTest::newRow("not an object") << R"([{"cards":[],"questions":[]}])"_ba << false << -1;
        QTest::newRow("not JSON") << "cards"_ba << false << -1;
        // Both cards and questions are required, even if one of them would be empty.
        QTest::newRow("no questions") << R"({"cards":[{}]})"_ba << false << -1;
        QTest::newRow("cards not an array") << R"({"cards":{},"questions":[]})"_ba << false << -1;
        // One entry that is not an object refuses the whole result; the good card before it is not
        // kept.
        QTest::newRow("a card not an object") << R"({"cards":[{},"c"],"questions":[]})"_ba << false << -1;
        // Optional keys may be missing or null, but a value of the wrong type is refused like one
        // in a required key.
        QTest::newRow("language a number") << R"({"cards":[],"questions":[],"language":1})"_ba << false << -1;
        QTest::newRow("practice an object") << R"({"cards":[],"questions":[],"practice":{}})"_ba << false << -1;
        QTest::newRow("cram item not an object") << R"({"cards":[],"questions":[],"cram":[1]})"_ba << false << -1;
    }
    void readsResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        QFETCH(int, practice);
        const auto result = ReviewGenerator::Result::fromJson(body);
        QCOMPARE(result.has_value(), reads);
        // All refusals in these rows are about form, so the fault must be unreadable and never the
        // one for size.
        if (!result)
            QCOMPARE(result.error(), ReviewGenerator::ResultFault::unreadable);
        if (result)
            QCOMPARE(result->practice ? int(result->practice->size()) : -1, practice);
    }

    void readsPracticeResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("items"); // -1: does not read
        QTest::newRow("items") << R"({"practice":[{"question":"a"}],"other":1})"_ba << 1;
        // Unlike in a full result, where a missing practice list is none, a practice reply without
        // the list reads as zero items.
        QTest::newRow("missing") << "{}"_ba << 0;
        QTest::newRow("null") << R"({"practice":null})"_ba << 0;
        QTest::newRow("not an array") << R"({"practice":"a"})"_ba << -1;
        // null is accepted in place of the list but not in place of an item.
        QTest::newRow("item not an object") << R"({"practice":[null]})"_ba << -1;
        QTest::newRow("not an object") << "[]"_ba << -1;
    }
    void readsPracticeResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, items);
        const auto practice = ReviewGenerator::practiceResult(body);
        QCOMPARE(practice ? int(practice->size()) : -1, items);
    }

    // What one reply may bring: a real-sized set and one at the limits are read whole; one item past a limit, or a
    // body past the byte limit, is too large and no item of it is read.
    void boundsAResult_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("practice");
        QTest::addColumn<int>("cram");
        QTest::addColumn<int>("choices"); // of every question
        QTest::addColumn<int>("padding"); // bytes of one card's back
        QTest::addColumn<bool>("tooLarge");
        // The columns are declared as int, and Qt Test insists that the values streamed into a row
        // have exactly the column's type, hence the casts.
        constexpr int items = int(ReviewGenerator::kResultItemLimit);
        constexpr int nested = int(ReviewGenerator::kNestedItemLimit);
        constexpr int bytes = int(ReviewGenerator::kReplyByteLimit);
        QTest::newRow("a real set") << 40 << 25 << 10 << 3 << 4 << 0 << false;
        // The limit holds for each list by itself: four full lists together are still accepted.
        QTest::newRow("every list at its limit") << items << items << items << items << 4 << 0 << false;
        QTest::newRow("choices at their limit") << 1 << 3 << 0 << 0 << nested << 0 << false;
        QTest::newRow("a card past the limit") << items + 1 << 1 << 0 << 0 << 4 << 0 << true;
        QTest::newRow("a question past the limit") << 1 << items + 1 << 0 << 0 << 4 << 0 << true;
        QTest::newRow("a practice item past the limit") << 1 << 1 << items + 1 << 0 << 4 << 0 << true;
        QTest::newRow("a cram section past the limit") << 1 << 1 << 0 << items + 1 << 4 << 0 << true;
        // Choices have a limit of their own, and one question beyond it is enough to refuse the
        // whole result.
        QTest::newRow("a choice past the limit") << 1 << 1 << 0 << 0 << nested + 1 << 0 << true;
        QTest::newRow("100,000 cards and questions") << 100000 << 100000 << 0 << 0 << 4 << 0 << true;
        // The padding alone is as long as the byte limit, so the JSON around it takes the body
        // past it while every list stays short.
        QTest::newRow("a body past the byte limit") << 1 << 1 << 0 << 0 << 4 << bytes << true;
    }
    void boundsAResult()
    {
        QFETCH(int, cards);
        QFETCH(int, questions);
        QFETCH(int, practice);
        QFETCH(int, cram);
        QFETCH(int, choices);
        QFETCH(int, padding);
        QFETCH(bool, tooLarge);
        QJsonObject object = ReviewJobsFixture::result(cards, questions);
        QJsonArray cardList = object.value(u"cards"_s).toArray();
        // Replaces the first card, so each row needs at least one. Every "b" is one byte in the
        // JSON, which lets the padding column set the size directly.
        cardList[0] = QJsonObject{{u"front"_s, u"f"_s}, {u"back"_s, QString(padding, u'b')}};
        // toArray() returned a copy, so the changed list has to be put back into the object.
        object.insert(u"cards"_s, cardList);
        QJsonArray choiceList;
        for (int i = 0; i < choices; ++i)
            choiceList.append(u"choice %1"_s.arg(i));
        QJsonArray questionList = object.value(u"questions"_s).toArray();
        // Iterating by QJsonValueRef lets the assignment at the end of the loop write into the
        // array. The object taken from it is a copy, so changing that alone would have no effect.
        for (QJsonValueRef question : questionList) {
            QJsonObject withChoices = question.toObject();
            withChoices.insert(u"choices"_s, choiceList);
            question = withChoices;
        }
        object.insert(u"questions"_s, questionList);
        QJsonArray practiceList, cramList;
        for (int i = 0; i < practice; ++i)
            practiceList.append(ReviewJobsFixture::practiceItem(u"p%1"_s.arg(i)));
        for (int i = 0; i < cram; ++i)
            cramList.append(QJsonObject{{u"title"_s, u"s%1"_s.arg(i)}});
        // Inserted even when empty, so the optional lists are present and their sizes can be read
        // below without a check.
        object.insert(u"practice"_s, practiceList);
        object.insert(u"cram"_s, cramList);
        const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);

        const auto result = ReviewGenerator::Result::fromJson(body);
        // True for the size fault alone. A body wrongly found unreadable would pass this line in
        // the rows that should fit, and is caught by the QVERIFY below.
        QCOMPARE(!result && result.error() == ReviewGenerator::ResultFault::tooLarge, tooLarge);
        if (!tooLarge) {
            QVERIFY(result);
            QCOMPARE(result->cards.size(), cards);
            QCOMPARE(result->questions.size(), questions);
            // Looks at the last question, so the choices must have been read through to the end of
            // the list. Rows that fit have at least one question, which constLast() needs.
            QCOMPARE(result->questions.constLast().choices.size(), choices);
            QCOMPARE(result->practice->size(), practice);
            QCOMPARE(result->cram->size(), cram);
        }
        // A practice job's reply is bound the same way.
        const bool practiceTooLarge = practice > ReviewGenerator::kResultItemLimit || padding > 0;
        QJsonObject practiceOnly{{u"practice"_s, practiceList}};
        // The padding goes under a key that the reader has no use for, so bytes count towards the
        // limit even where their content is ignored.
        if (padding > 0)
            practiceOnly.insert(u"padding"_s, QString(padding, u'x'));
        const auto practiceRead = ReviewGenerator::practiceResult(QJsonDocument(practiceOnly).toJson());
        QCOMPARE(!practiceRead && practiceRead.error() == ReviewGenerator::ResultFault::tooLarge, practiceTooLarge);
    }

    void newIdentifiers()
    {
        // The captured number is the item's place in the list; the eight hex digits after it
        // differ from call to call.
        const QRegularExpression form(u"^p([0-9]+)_[0-9a-f]{8}$"_s);
        // The second item has no question and is dropped. The others keep the numbers of their
        // original places, so the ids begin with p1 and p3 and the gap is not closed.
        const QList<ReviewPracticeItem> items{{.id = u"s1"_s, .question = u"a"_s},
                                              {.id = u"s2"_s, .question = QString()},
                                              {.id = u"s3"_s, .question = u"c"_s, .answer = u"kept"_s}};
        const QList<ReviewPracticeItem> first = ReviewGenerator::renumberPractice(items);
        // The same input again, to show that the new ids don't depend on the old ones or on the
        // text alone.
        const QList<ReviewPracticeItem> second = ReviewGenerator::renumberPractice(items);
        QCOMPARE(first.size(), 2);
        QCOMPARE(form.match(first.at(0).id).captured(1), u"1"_s);
        QCOMPARE(form.match(first.at(1).id).captured(1), u"3"_s);
        QCOMPARE(first.at(1).answer, u"kept"_s);
        QVERIFY(first.at(0).id != second.at(0).id);
        QVERIFY(QRegularExpression(u"^c12_[0-9a-f]{8}$"_s).match(newReviewItemID(u"c"_s, 12)).hasMatch());
        // The stable form has no random part: the prefix, an "x" and the first 12 hex digits of
        // the SHA-256 of the text, so equal text gives an equal id.
        QCOMPARE(stableReviewItemID(u"q"_s, u"abc"_s), u"qxba7816bf8f01"_s);
    }

    void signatures()
    {
        MeetingProject *r = m_fixture->recording();
        MeetingProject *s = m_fixture->recording();
        const QString rID = r->id().toString(QUuid::WithoutBraces).toUpper();
        const QString sID = s->id().toString(QUuid::WithoutBraces).toUpper();
        // The fields are user, language, a flag that is "n" for false and "r" for true, then each
        // recording's id followed directly by its chapters joined with commas. The course is
        // passed in but doesn't appear, so changing it alone leaves the signature as it was.
        const QString text = ReviewGenerator::jobSignatureText(u"u1"_s, u"en"_s, false, {{r, u"Course"_s, {u"A"_s, u"B"_s}}});
        QCOMPARE(text, u"u1|en|n|"_s + rID + u"A,B"_s);
        // Without a user the first field is empty but its bar stays, so the other fields keep
        // their places. Each further recording adds a bar and its own id.
        QCOMPARE(ReviewGenerator::jobSignatureText(std::nullopt, u"zh-Hans"_s, true, {{r, {}, {}}, {s, {}, {u"C"_s}}}),
                 u"|zh-Hans|r|"_s + rID + u"|"_s + sID + u"C"_s);
        // The signature is the whole SHA-256 of the text as 64 lower-case hex digits.
        QCOMPARE(ReviewGenerator::jobSignature(u"abc"_s),
                 u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    }
};

PELKO_TEST(ReviewSourcesTest)
#include "tst_review_sources.moc"
