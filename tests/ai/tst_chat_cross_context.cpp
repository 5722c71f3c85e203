/*
 * Checks the text that ChatService builds as chat material from recordings: the short class
 * outline, the full summary, and the numbered context that joins outlines, class summaries and
 * picked recordings. The cases fill a new library, make a ChatService call and compare its
 * strings, so wording, spacing and entry order are pinned. They lean on process-wide state: a UTC
 * zone, a manual clock and a minutes writer are installed before the first case and taken down
 * after the last. The interface language is global too and goes back to English before each case.
 */
#include "ai/chat_service.h"
#include "chat_cross_fixture.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "processing/minutes_markdown.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_chat_cross_context_detail {

// Keeps segment order, so an index into the result is also the position in the context.
QStringList texts(const ChatService::Context &context)
{
    QStringList result;
    for (const TranscriptSegment &segment : context.segments)
        result.append(segment.text);
    return result;
}

QList<qint64> numbers(const ChatService::Context &context)
{
    QList<qint64> result;
    for (const TranscriptSegment &segment : context.segments)
        result.append(segment.id);
    return result;
}

// How many entries start with `kind`, e.g. "[Class outline]".
qsizetype countOf(const ChatService::Context &context, const QString &kind)
{
    const QStringList all = texts(context);
    // Matches a prefix, so a caller can pass more than the bracketed label, such as the label plus
    // the start of a title, and check both with one count.
    return std::count_if(all.cbegin(), all.cend(), [&kind](const QString &text) { return text.startsWith(kind); });
}

} // namespace tst_chat_cross_context_detail

class ChatCrossContextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Expected strings hold calendar dates and weekdays, which must not shift with the zone of
        // the machine running the tests.
        m_zone = std::make_unique<test::TimeZoneOverride>(u"UTC"_s);
        // The context text opens with today's date and a calendar around it, so the clock has to
        // stand still for these strings to match.
        m_clock = std::make_shared<ManualClock>(test::march14().addingTimeInterval(15 * 3600));
        Clock::setShared(m_clock);
        // The service reaches the minutes text through this hook. fullSummaryText() below compares
        // against minutesMarkdown() with the same empty third argument, so the two calls must stay
        // alike.
        ChatService::setMinutesWriter([](const MeetingProject &project, const MeetingSummary &summary) {
            return minutesMarkdown(project, summary, {});
        });
    }
    // Undoes initTestCase() in reverse, since the writer and the clock are global and would
    // otherwise carry over into later tests in the same process.
    void cleanupTestCase()
    {
        ChatService::setMinutesWriter({});
        Clock::setShared(nullptr);
        m_zone.reset();
    }
    // Qt Test runs this before every data row as well, so the row of titleAndKey() that switches
    // to Chinese does not affect the next one.
    void init() { AppLanguage::applyLive(AppLanguage::en); }

    void outlineText_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("expected");
        const QString head = u"[Class outline] Physics 101 — class 3: Thermodynamics — recorded 2025-03-14 (Friday)"_s;
        // The overview "Heat \nand work" comes out with two spaces: the line break turns into a
        // space and the space already there stays.
        QTest::newRow("overview on one line, document headings")
            << 0 << head + u"\nOverview: Heat  and work\nSections: First law | Entropy"_s;
        QTest::newRow("only h1 and h4 in the document: the summary's sections")
            << 1 << head + u"\nOverview: Heat  and work\nSections: Laws | Engines"_s;
        QTest::newRow("card text without summary") << 2 << head + u"\nOverview: From the card"_s;
        // A summary that exists but has an empty overview still wins over the card text, so the
        // placeholder appears although setup 3 also sets a card summary.
        QTest::newRow("summary with an empty overview") << 3 << head + u"\nOverview: (no summary yet)"_s;
        QTest::newRow("nothing") << 4 << head + u"\nOverview: (no summary yet)"_s;
    }
    void outlineText()
    {
        QFETCH(int, setup);
        QFETCH(QString, expected);
        test::ChatLibrary library;
        MeetingProject &recording = library.add(u"Thermodynamics"_s);
        // Titles are trimmed and blank ones dropped: these three give "Laws | Engines" in setup 1.
        // In setup 0 they must not show, because the document has headings of its own.
        const QList<TopicSection> sections{test::section(u"  Laws\n"_s), test::section(u" "_s),
                                           test::section(u"Engines"_s)};
        switch (setup) {
        case 0:
            recording.setSummary(test::summary(u"Heat \nand work"_s, sections));
            // Only h2 and h3 count as section headings. Of these five blocks "First law" and
            // "Entropy" remain: the h1 and the text block are passed over, and the blank h3 is
            // dropped.
            recording.setSummaryDocument(SummaryDocument{
                .blocks = {test::block(DocBlock::Kind::h1, u"Title"_s), test::block(DocBlock::Kind::h2, u" First law\n"_s),
                           test::block(DocBlock::Kind::h3, u"  "_s), test::block(DocBlock::Kind::text, u"Body"_s),
                           test::block(DocBlock::Kind::h3, u"Entropy"_s)}});
            break;
        case 1:
            recording.setSummary(test::summary(u"Heat \nand work"_s, sections));
            // With no h2 or h3 here, the section list falls back to the stored summary.
            recording.setSummaryDocument(SummaryDocument{
                .blocks = {test::block(DocBlock::Kind::h1, u"Title"_s), test::block(DocBlock::Kind::h4, u"Small"_s)}});
            break;
        case 2:
            recording.setCardSummary(u"From the card"_s);
            break;
        case 3:
            recording.setSummary(test::summary(QString()));
            recording.setCardSummary(u"From the card"_s);
            break;
        default:
            break;
        }
        QCOMPARE(ChatService::classOutline(recording, 3, u"Physics 101"_s, u"2025-03-14 (Friday)"_s), expected);
    }

    void fullSummaryText()
    {
        test::ChatLibrary library;
        MeetingProject &document = library.add(u"Doc"_s);
        document.setSummary(test::summary(u"ignored"_s));
        document.setSummaryDocument(SummaryDocument{.blocks = {test::block(DocBlock::Kind::h2, u"Part"_s),
                                                               test::block(DocBlock::Kind::text, u"Body"_s)}});
        // The document comes before the summary, so "ignored" is nowhere in the result. The
        // recording's title becomes the top heading and blocks are parted by blank lines.
        QCOMPARE(ChatService::fullSummaryText(document), u"# Doc\n\n## Part\n\nBody"_s);

        // A document that does not decode gives way to the minutes of the summary.
        MeetingProject &broken = library.add(u"Broken"_s);
        broken.setSummary(test::summary(u"Overview text"_s));
        broken.setSummaryDocData(QByteArray("{not a document"));
        QCOMPARE(ChatService::fullSummaryText(broken), minutesMarkdown(broken, *broken.summary(), {}));

        MeetingProject &card = library.add(u"Card"_s);
        card.setCardSummary(u"Card summary"_s);
        QCOMPARE(ChatService::fullSummaryText(card), u"# Card\n\nCard summary"_s);

        // A summary that does not decode and no card: the recording still has its entry.
        MeetingProject &nothing = library.add(QString());
        nothing.setSummaryData(QByteArray("[1, 2"));
        QCOMPARE(ChatService::fullSummaryText(nothing), u"# "_s + nothing.displayTitle() + u"\n\n(No summary yet.)"_s);
        // The expected text above is built from displayTitle() itself and would match even if that
        // were empty, hence the separate check that an untitled recording gets some title.
        QVERIFY(!nothing.displayTitle().isEmpty());
    }

    void folderOfSeventy()
    {
        test::ChatLibrary library;
        const CourseCategory &physics = library.course(u"Physics"_s);
        // These pointers are held while more recordings are added, so the test depends on the
        // library keeping earlier ones at the same address.
        QList<const MeetingProject *> classes;
        // Filed newest first, as a store might hand them out; the ten oldest mention the question's word.
        for (int i = 69; i >= 0; --i)
            classes.append(&library.add(u"Class %1"_s.arg(i + 1), i, i < 10 ? u"entropy"_s : u"other"_s));

        const ChatService::Context context =
            ChatService::crossRecordingContext({}, {test::ChatLibrary::classes(physics, classes)}, u"entropy"_s);
        const QStringList entries = tst_chat_cross_context_detail::texts(context);
        // 60 outlines plus two full class summaries. Of the 70 classes only the 60 newest are
        // listed.
        QCOMPARE(entries.size(), 62);
        QCOMPARE(tst_chat_cross_context_detail::countOf(context, u"[Class outline]"_s), 60);
        // Outlines run oldest first and are numbered within the kept ones: Class 11 is number 1
        // and Class 70 number 60. Class 11 was added with day offset 10, which gives March 24.
        QVERIFY(entries.first().startsWith(
            u"[Class outline] Physics — class 1: Class 11 — recorded 2025-03-24 (Monday)\n"_s));
        QVERIFY(entries.at(59).startsWith(u"[Class outline] Physics — class 60: Class 70 — "_s));
        // The oldest ten are no candidates: nothing matches, and the two newest come in full.
        QCOMPARE(entries.at(60), u"[Class summary — picked as most relevant to the question]\n# Class 70\n\n"
                                 u"(No summary yet.)"_s);
        QVERIFY(entries.at(61).contains(u"# Class 69\n"_s));

        QCOMPARE(context.title, u"Physics"_s);
        QCOMPARE(context.cacheKey, u"pelko-chat-home-course"_s);
        QCOMPARE(context.isLive, false);
        QCOMPARE(context.summaryNotes, std::nullopt);
        QVERIFY(context.summaryOverview->startsWith(
            u"Today is 2025-03-14 (Friday). The user selected the whole course “Physics”. [Class outline] entries "
            u"list every class in it (title, date, overview and section titles only). "_s));
        QVERIFY(context.summaryOverview->contains(
            u"suggest selecting that recording for a detailed answer. Calendar for checking weekdays: "
            u"2025-03-11 Tue, 2025-03-12 Wed, "_s));
        // The calendar runs from three days before today to 21 days after: March 11 to April 4.
        QVERIFY(context.summaryOverview->endsWith(u"2025-04-04 Fri"_s));
    }

    void titleAndKey_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        // The title is the name of the one thing selected, or a general phrase for several. The
        // key depends on something else: a single folder is enough for the course key, whatever
        // else is picked.
        QTest::newRow("one folder") << 1 << 0 << false << u"Physics"_s << u"pelko-chat-home-course"_s;
        QTest::newRow("one recording") << 0 << 1 << false << u"Picked 1"_s << u"pelko-chat-home-picked"_s;
        QTest::newRow("two recordings") << 0 << 2 << false << u"Selected recordings"_s << u"pelko-chat-home-picked"_s;
        QTest::newRow("two recordings, Chinese") << 0 << 2 << true << u"选中的录音"_s << u"pelko-chat-home-picked"_s;
        QTest::newRow("folder and recording") << 1 << 1 << false << u"Selected recordings"_s
                                              << u"pelko-chat-home-course"_s;
        QTest::newRow("two folders") << 2 << 0 << false << u"Selected recordings"_s << u"pelko-chat-home-course"_s;
    }
    void titleAndKey()
    {
        QFETCH(int, folders);
        QFETCH(int, picked);
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        QFETCH(QString, key);
        if (chinese)
            AppLanguage::applyLive(AppLanguage::zhHans);
        test::ChatLibrary library;
        QList<ChatService::CourseClasses> courses;
        const QStringList names{u"Physics"_s, u"Chemistry"_s};
        for (int i = 0; i < folders; ++i)
            courses.append(test::ChatLibrary::classes(library.course(names.at(i)), {&library.add(names.at(i) + u" 1"_s)}));
        QList<const MeetingProject *> recordings;
        for (int i = 0; i < picked; ++i)
            recordings.append(&library.add(u"Picked %1"_s.arg(i + 1)));

        const ChatService::Context context = ChatService::crossRecordingContext(recordings, courses, u"why"_s);
        QCOMPARE(context.title, title);
        QCOMPARE(context.cacheKey, key);
        if (folders == 2)
            QVERIFY(context.summaryOverview->contains(u"the whole course “Physics”, “Chemistry”. [Class outline]"_s));
        if (folders == 0) {
            // The Chinese row passes through here too: its title is translated, while the
            // instructions and the entry labels stay English.
            QVERIFY(context.summaryOverview->startsWith(
                u"Today is 2025-03-14 (Friday). The material is the full summary of each recording the user "
                u"selected. Answer from these summaries only. Calendar for checking weekdays: 2025-03-11 Tue, "_s));
            QCOMPARE(tst_chat_cross_context_detail::countOf(context, u"[Recording summary]\n# Picked "_s), picked);
        }
    }

    void pickedClassAndNumbering()
    {
        test::ChatLibrary library;
        const CourseCategory &physics = library.course(u"Physics"_s);
        QList<const MeetingProject *> classes;
        for (int i = 0; i < 5; ++i)
            classes.append(&library.add(u"Class %1"_s.arg(i + 1), i, u"notes"_s));
        const MeetingProject &newestClass = *classes.last();

        // The newest class is also picked: an outline and a recording summary, but no class summary, so the
        // fall-back takes the next two newest.
        const ChatService::Context context = ChatService::crossRecordingContext(
            {&newestClass}, {test::ChatLibrary::classes(physics, classes)}, u"quantum"_s);
        // One numbering runs through the kinds of entry: outlines 1 to 5, class summaries 6 and 7,
        // the picked recording 8.
        QCOMPARE(tst_chat_cross_context_detail::numbers(context), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
        const QStringList entries = tst_chat_cross_context_detail::texts(context);
        const QString classSummary = u"[Class summary — picked as most relevant to the question]\n"_s;
        QCOMPARE(entries.at(5), classSummary + u"# Class 4\n\n(No summary yet.)"_s);
        QCOMPARE(entries.at(6), classSummary + u"# Class 3\n\n(No summary yet.)"_s);
        QCOMPARE(entries.at(7), u"[Recording summary]\n# Class 5\n\n(No summary yet.)"_s);
        QCOMPARE(tst_chat_cross_context_detail::countOf(context, u"[Class outline] Physics — class 5: Class 5"_s), 1);
        for (const TranscriptSegment &segment : context.segments) {
            // Material entries reuse the transcript segment type but have no place in a recording,
            // so time, speaker and page must stay unset.
            QVERIFY(!segment.start && !segment.end && !segment.speaker && !segment.page);
            QVERIFY(!segment.lowConfidence);
        }

        // A folder whose only class is picked has no candidate at all.
        const ChatService::Context alone = ChatService::crossRecordingContext(
            {&newestClass}, {test::ChatLibrary::classes(physics, {&newestClass})}, u"quantum"_s);
        // One outline and one recording summary. The class is not repeated as a class summary,
        // because the picked recording already brings its full text.
        QCOMPARE(tst_chat_cross_context_detail::texts(alone).size(), 2);
        QCOMPARE(tst_chat_cross_context_detail::countOf(alone, classSummary), 0);
    }

    void emptyFolders()
    {
        test::ChatLibrary library;
        const ChatService::Context context = ChatService::crossRecordingContext(
            {}, {test::ChatLibrary::classes(library.course(u"Empty"_s), {})}, u"entropy"_s);
        // A folder without classes adds no entry at all, not even a placeholder, yet still gives
        // the context its title.
        QVERIFY(context.segments.isEmpty());
        QCOMPARE(context.title, u"Empty"_s);
    }

private:
    // Held by pointer so that the override can start in initTestCase() and end in
    // cleanupTestCase(), not with the lifetime of the test object.
    std::unique_ptr<test::TimeZoneOverride> m_zone;
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(ChatCrossContextTest)
#include "tst_chat_cross_context.moc"
