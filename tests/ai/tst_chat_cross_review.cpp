/*
 * Checks how ChatService appends review sets to an existing chat context and how it words a set's
 * counts. The cases build a small numbered context, attach one set and look at the entries added
 * behind the old ones: an introduction first, then an entry for each part of the set that has
 * content. Flashcards, quiz and practice come from the set itself, while the cram sheet is drawn
 * from the summaries of the recordings whose ids the set stores. The interface language is global
 * state, reset to English before each case.
 */
#include "ai/chat_service.h"
#include "chat_cross_fixture.h"
#include "core/app_language.h"
#include "core/stored_json.h"
#include "review/review_set.h"
#include "support/test_registry.h"

#include <QTest>


using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_chat_cross_review_detail {

// Ids run from 1 to count without gaps, and a count of 0 gives a context with its other fields
// filled but no segments.
ChatService::Context numberedContext(qint64 count)
{
    ChatService::Context context;
    context.title = u"Physics"_s;
    context.summaryOverview = u"Today is …"_s;
    context.cacheKey = u"pelko-chat-home-course"_s;
    for (qint64 i = 1; i <= count; ++i)
        context.segments.append(ChatService::materialEntry(i, u"entry %1"_s.arg(i)));
    return context;
}

ReviewCard card(const QString &front, const QString &back, std::optional<QString> chapter = std::nullopt)
{
    return ReviewCard{.front = front, .back = back, .chapter = std::move(chapter)};
}

// Relies on attached material going behind the existing segments: whatever lies past the old size
// is taken as new.
QStringList appended(const ChatService::Context &before, const ChatService::Context &after)
{
    QStringList texts;
    for (qsizetype i = before.segments.size(); i < after.segments.size(); ++i)
        texts.append(after.segments.at(i).text);
    return texts;
}

// Each part of a set repeats this header, so an entry still names its set when read alone. Sets in
// these cases must therefore be titled "Midterm".
const QString kHeader = u"=== REVIEW SET: Midterm ==="_s;

} // namespace tst_chat_cross_review_detail

class ChatCrossReviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Needed before each row, since countsText() ends in Chinese.
    void init() { AppLanguage::applyLive(AppLanguage::en); }

    void numbering()
    {
        using namespace tst_chat_cross_review_detail;
        ReviewSet set{.title = u"Midterm"_s, .cards = {card(u"a"_s, u"b"_s)}};
        set.questions.append(ReviewQuestion{.question = u"q"_s, .choices = {u"x"_s}, .answer = 0});

        const ChatService::Context eight = numberedContext(8);
        const ChatService::Context attached = ChatService::attachReviewMaterial(eight, {set}, {});
        // 8 old entries, 1 introduction and 2 parts: the cards and the questions get an entry
        // each, numbered 10 and 11.
        QCOMPARE(attached.segments.size(), 11);
        QCOMPARE(attached.segments.at(8).id, qint64(9));
        QVERIFY(attached.segments.at(8).text.startsWith(u"[Review material] The student also attached"_s));
        QVERIFY(attached.segments.at(8).text.endsWith(u"if both fit, say which one you answered."_s));
        QCOMPARE(attached.segments.at(9).id, qint64(10));
        QCOMPARE(attached.segments.at(10).id, qint64(11));
        // Everything else is left as it was.
        ChatService::Context rest = attached;
        // Putting the old segments back lets a single comparison cover all the other fields of the
        // context.
        rest.segments = eight.segments;
        QCOMPARE(rest, eight);

        // Numbers follow the largest one present, not the count.
        ChatService::Context gappy = numberedContext(0);
        // The largest id comes first here, so neither the count (2) nor the last id (4) leads to
        // the expected 31.
        gappy.segments = {ChatService::materialEntry(30, u"a"_s), ChatService::materialEntry(4, u"b"_s)};
        QCOMPARE(ChatService::attachReviewMaterial(gappy, {set}, {}).segments.at(2).id, qint64(31));

        QCOMPARE(ChatService::attachReviewMaterial(numberedContext(0), {set}, {}).segments.first().id, qint64(1));
        // Without a set there is no introduction either; the context comes back unchanged.
        QCOMPARE(ChatService::attachReviewMaterial(eight, {}, {}), eight);
    }

    void items_data()
    {
        using namespace tst_chat_cross_review_detail;
        QTest::addColumn<ReviewSet>("set");
        QTest::addColumn<QStringList>("entries");

        ReviewSet cards{.title = u"Midterm"_s};
        // A chapter of nothing but white space counts as absent and leaves no brackets. Elsewhere
        // runs of white space shrink to one space, so " Week\n 2 " becomes "Week 2" and "a\r\n\tb"
        // becomes "a b", which keeps each card on one line.
        cards.cards = {card(u"one"_s, u"1"_s), card(u"two"_s, u"2"_s, u"   "_s), card(u"three"_s, u"3"_s, u"\n"_s),
                       card(u"front"_s, u"back"_s, u" Week\n 2 "_s), card(u"multi \n line"_s, u"a\r\n\tb"_s)};
        QTest::newRow("flashcards") << cards
                                    << QStringList{kHeader + u"\n-- Flashcards --\nCard 1: one => 1\nCard 2: two => 2"
                                                             u"\nCard 3: three => 3\nCard 4 [Week 2]: front => back"
                                                             u"\nCard 5: multi line => a b"_s};

        ReviewSet quiz{.title = u"Midterm"_s};
        // Answers are zero-based. Index 7 with five choices and index -1 both lie outside the
        // list, so those questions get no "Correct" line, while index 11 of twelve points at the
        // last choice. A blank explanation is left out as well.
        quiz.questions = {
            ReviewQuestion{.question = u"Which?\n"_s,
                           .choices = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                           .answer = 7,
                           .explanation = u" \n "_s,
                           .chapter = u"Ch 1"_s},
            ReviewQuestion{.question = u"Many"_s,
                           .choices = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s,
                                       u"11"_s, u"12"_s},
                           .answer = 11,
                           .explanation = u"Because\nso"_s},
            ReviewQuestion{.question = u"Negative"_s, .choices = {u"x"_s}, .answer = -1},
        };
        // Choices are lettered A to J and numbered from the eleventh on. The "Correct" line uses
        // the same label as the choice, so index 11 reads "12".
        QTest::newRow("quiz") << quiz
                              << QStringList{kHeader + u"\n-- Quiz (multiple choice) --\nQuiz Q1 [Ch 1]: Which?"
                                                       u"\n  A. a\n  B. b\n  C. c\n  D. d\n  E. e"
                                                       u"\nQuiz Q2: Many\n  A. 1\n  B. 2\n  C. 3\n  D. 4\n  E. 5"
                                                       u"\n  F. 6\n  G. 7\n  H. 8\n  I. 9\n  J. 10\n  11. 11"
                                                       u"\n  12. 12\n  Correct: 12\n  Explanation: Because so"
                                                       u"\nQuiz Q3: Negative\n  A. x"_s};

        ReviewSet practice{.title = u"Midterm"_s};
        // Key points and a model answer are separate lines, and each appears only if the item has
        // it. An empty point still takes its place in the joined list, which is why the expected
        // line ends in "; ".
        practice.practice = QList<ReviewPracticeItem>{
            ReviewPracticeItem{.question = u"Define entropy"_s, .points = {u"disorder\n"_s, QString()}},
            ReviewPracticeItem{.question = u"State"_s, .answer = u"First\nlaw"_s, .chapter = u"Laws"_s},
        };
        QTest::newRow("practice") << practice
                                  << QStringList{kHeader + u"\n-- Practice (short-answer self-test) --"
                                                           u"\nPractice Q1: Define entropy\n  Key points: disorder; "
                                                           u"\nPractice Q2 [Laws]: State\n  Model answer: First law"_s};

        ReviewSet empty{.title = u"Midterm"_s};
        // Practice is optional, so this is a list that is present but empty. It must add no entry,
        // just like a part that is absent.
        empty.practice = QList<ReviewPracticeItem>();
        QTest::newRow("nothing in the set") << empty << QStringList();
    }
    void items()
    {
        QFETCH(ReviewSet, set);
        QFETCH(QStringList, entries);
        const ChatService::Context before = tst_chat_cross_review_detail::numberedContext(2);
        const QStringList appended =
            tst_chat_cross_review_detail::appended(before, ChatService::attachReviewMaterial(before, {set}, {}));
        // The first added entry is the introduction, which numbering() covers. For the row without
        // content, mid(1) of an empty list is again empty.
        QCOMPARE(appended.mid(1), entries);
    }

    void cramSheet()
    {
        using namespace tst_chat_cross_review_detail;
        test::ChatLibrary library;
        MeetingProject &lecture = library.add(u"Lecture 3"_s);
        // White space is folded inside points and blank points are dropped. The second section has
        // a blank heading and is shown as "Part 2", and the third has no usable point, so it gives
        // no line.
        lecture.setSummary(test::summary(u"o"_s, {test::section(u"Heat"_s, {u"flows\n down"_s, u" "_s}),
                                                  test::section(u" \n"_s, {u"point one"_s, u"point two"_s}),
                                                  test::section(u"Empty"_s, {u"\n"_s})}));
        MeetingProject &untitled = library.add(QString());
        untitled.setSummary(test::summary(u"o"_s, {test::section(u"Work"_s, {u"w"_s})}));
        MeetingProject &noSummary = library.add(u"Bare"_s);
        MeetingProject &undecodable = library.add(u"Broken"_s);
        // Bytes that do not decode as a summary must act like a recording without one: skipped,
        // with no effect on the others.
        undecodable.setSummaryData(QByteArray("no json"));
        const QList<const MeetingProject *> recordings{&noSummary, &undecodable, &lecture, &untitled};

        // Stored ids in either case, one that is in no library, and the same recording again.
        ReviewSet set{.title = u"Midterm"_s};
        // Lower and upper case ids must both find their recording, so the lecture and the untitled
        // one test one case each. The random id matches nothing and is passed over.
        set.recordingIDs = {uuidText(lecture.id()).toLower(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                            uuidText(noSummary.id()), uuidText(undecodable.id()), uuidText(untitled.id()).toUpper()};
        const ChatService::Context before = numberedContext(0);
        const QStringList entries = appended(before, ChatService::attachReviewMaterial(before, {set}, recordings));
        QCOMPARE(entries.size(), 2);
        // The numbering runs on across recordings: the lecture gives 1 and 2, the untitled one 3.
        // A recording without a title appears under its display title.
        QCOMPARE(entries.at(1), kHeader + u"\n-- Cram sheet (key points by chapter) --\n"
                                          u"Cram 1 (Lecture 3 / Heat): flows down\n"
                                          u"Cram 2 (Lecture 3 / Part 2): point one; point two\n"
                                          u"Cram 3 ("_s + untitled.displayTitle() + u" / Work): w"_s);

        // Recordings that are missing or have no summary give no cram sheet, and so no entry at all.
        ReviewSet missing{.title = u"Midterm"_s};
        missing.recordingIDs = {uuidText(noSummary.id()), uuidText(undecodable.id()), uuidText(QUuid::createUuid())};
        missing.cards = {card(u"a"_s, u"b"_s)};
        const QStringList onlyCards = appended(before, ChatService::attachReviewMaterial(before, {missing}, recordings));
        // The introduction and the flashcards: a set whose recordings yield nothing still brings
        // its own cards.
        QCOMPARE(onlyCards.size(), 2);
        QVERIFY(onlyCards.at(1).contains(u"-- Flashcards --"_s));
    }

    void countsText_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("questions");
        // The row with 0 makes an empty list and the one with -1 leaves the optional unset;
        // neither may show up in the text.
        QTest::addColumn<int>("practice"); // -1: absent
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("cards and practice") << 12 << 0 << 5 << u"12 cards · 5 practice questions"_s
                                            << u"12 张卡片 · 5 道自测题"_s;
        QTest::newRow("all three") << 1 << 2 << 3 << u"1 cards · 2 questions · 3 practice questions"_s
                                   << u"1 张卡片 · 2 道题 · 3 道自测题"_s;
        // Parts with a count of zero are left out together with their separator, and a set with
        // nothing in it gives an empty string.
        QTest::newRow("empty practice") << 0 << 4 << 0 << u"4 questions"_s << u"4 道题"_s;
        QTest::newRow("nothing") << 0 << 0 << -1 << QString() << QString();
    }
    void countsText()
    {
        QFETCH(int, cards);
        QFETCH(int, questions);
        QFETCH(int, practice);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        ReviewSet set;
        // Parentheses matter: they make a list of that many default items. Only the sizes count
        // here, so the items can stay blank.
        set.cards = QList<ReviewCard>(cards);
        set.questions = QList<ReviewQuestion>(questions);
        if (practice >= 0)
            set.practice = QList<ReviewPracticeItem>(practice);
        QCOMPARE(ChatService::reviewSetCountsText(set), english);
        // The text follows the language at the time of the call, so the same set is worded again
        // after the switch.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(ChatService::reviewSetCountsText(set), chinese);
    }
};

PELKO_TEST(ChatCrossReviewTest)
#include "tst_chat_cross_review.moc"
