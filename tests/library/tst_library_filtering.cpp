// The library's folder, day and text filters over a real library file: recordings over several days and years, in
// folders and not, one in the bin, English titles with accents, Chinese and empty titles, card texts and
// transcripts (one that does not decode). The clock is manual and the time zone fixed.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/settings.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <limits>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_library_filtering_detail {

// Builds the instant from wall-clock time in a named zone, so the result doesn't depend on the
// machine's own zone. at(2026, 4, 13, 0, 10) is 16:10 UTC on 12 April, which is why the day tests
// need the local calendar day.
Date at(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Asia/Shanghai"))));
}

// Sets the id and the text and leaves the segment's other fields at their defaults.
TranscriptSegment line(qint64 id, const QString &text)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    return segment;
}

} // namespace tst_library_filtering_detail

// One store is filled in initTestCase() and shared by all the slots, which Qt Test runs in the
// order they are declared. A slot that edits a record or moves the clock therefore puts it back
// before it ends. The language isn't put back, so a slot that depends on it sets it first.
class LibraryFilteringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        namespace d = tst_library_filtering_detail;
        // Zone, settings and clock are replaced before the store is opened and filled, so the
        // steps that follow run under the fixed ones.
        m_zone = std::make_unique<test::TimeZoneOverride>(u"Asia/Shanghai"_s);
        Settings::setStandard(std::make_shared<Settings>());
        // At 10:00 on 15 April 2026, "linear" (09:00) and "chinese" (08:00) are today's recordings
        // and "resume" (14 April) is yesterday's.
        m_clock = std::make_shared<ManualClock>(d::at(2026, 4, 15, 10, 0));
        Clock::setShared(m_clock);
        QVERIFY(m_dir.isValid());
        auto opened = LibraryStore::open(m_dir.filePath(u"library.sqlite"_s));
        QVERIFY(opened.has_value());
        m_store = std::move(*opened);
        auto *folderA = m_store->insert(std::make_unique<CourseCategory>(u"Maths"_s, 0));
        auto *folderB = m_store->insert(std::make_unique<CourseCategory>(u"Careers"_s, 1));
        m_folderA = folderA->id();
        m_folderB = folderB->id();

        // Inserts a recording, dates and files it, and notes its test name under the pointer the
        // store handed back. names() looks recordings up by that pointer, so the tests rely on
        // later fetches returning the same objects. With no folder given the recording stays
        // unfiled. The pointer is returned so that a row can add card text or a transcript.
        const auto add = [&](const QString &name, const QString &title, Date created,
                             std::optional<QUuid> folder = {}) {
            auto *project = m_store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            project->setCreatedAt(created);
            project->setCategoryID(folder);
            m_names.insert(project, name);
            return project;
        };
        // The rows go from newest to oldest, the order active() must give back, with the binned
        // one last. editsBetweenSearches() picks recordings by their place in this order, so a row
        // added in between shifts its indexes.
        add(u"linear"_s, u"Linear Algebra"_s, d::at(2026, 4, 15, 9, 0), m_folderA);
        add(u"chinese"_s, u"线性代数复习"_s, d::at(2026, 4, 15, 8, 0), m_folderA)->setCardSummary(u"特征值"_s);
        add(u"resume"_s, u"Résumé workshop"_s, d::at(2026, 4, 14, 14, 5));
        // "early" and "late" lie 40 minutes apart on either side of local midnight. In UTC both
        // fall on 12 April (16:10 and 15:30), so a day filter working in UTC would put them
        // together.
        add(u"early"_s, u"Early talk"_s, d::at(2026, 4, 13, 0, 10), m_folderB);
        add(u"late"_s, u"Late talk"_s, d::at(2026, 4, 12, 23, 30), m_folderB);
        // "eigen" stands in the second line here, and the search for "eigen" must not list this
        // recording: the first transcript line is searched, later ones are not.
        add(u"second"_s, u"Lecture 8"_s, d::at(2026, 4, 11, 11, 0))
            ->setTranscript({d::line(1, u"Introduction"_s), d::line(2, u"an eigen decomposition"_s)});
        auto *eigen = add(u"eigen"_s, u"Lecture 7"_s, d::at(2026, 4, 10, 11, 0));
        // An empty card text, unlike none at all, must still give way to the first transcript
        // line, both in the search and in the snippet.
        eigen->setCardSummary(u""_s);
        eigen->setTranscript({d::line(1, u"Each eigenvalue of A"_s), d::line(2, u"trace"_s)});
        add(u"carded"_s, u"Lecture 6"_s, d::at(2026, 4, 9, 11, 0))->setCardSummary(u"Overview of eigen spaces"_s);
        // The bytes break off inside a string, so they don't decode, yet they contain the word
        // "json". A search over the raw bytes would find it, and the "undecodable transcript" row
        // expects nothing.
        add(u"broken"_s, u"Broken"_s, d::at(2026, 4, 8, 11, 0))->setTranscriptData(QByteArray("[{\"not json"));
        add(u"notes"_s, u"resume notes"_s, d::at(2025, 11, 2, 8, 0), m_folderB);
        add(u"untitled"_s, u""_s, d::at(2024, 3, 10, 16, 20));
        // Made today, filed in the first folder and titled "Linear", so it would turn up in the
        // folder, title and "today" rows if the bin were not left out.
        add(u"binned"_s, u"Linear binned"_s, d::at(2026, 4, 15, 7, 0), m_folderA)
            ->setDeletedAt(d::at(2026, 4, 15, 9, 30));
        QVERIFY(m_store->save().has_value());
    }
    // The store goes first, while the clock, settings and zone it ran under are still in place.
    // The shared clock and settings are then cleared so that they don't outlast this class.
    void cleanupTestCase()
    {
        m_store.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
        AppLanguage::resetForTesting();
        m_zone.reset();
    }

    // The library's query leaves the bin out and lists the newest first.
    void activeQuery()
    {
        QCOMPARE(names(active()), (QStringList{u"linear"_s, u"chinese"_s, u"resume"_s, u"early"_s, u"late"_s,
                                               u"second"_s, u"eigen"_s, u"carded"_s, u"broken"_s, u"notes"_s,
                                               u"untitled"_s}));
    }

    void folders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all keeps unfiled") << u"all"_s
                                           << QStringList{u"linear"_s, u"chinese"_s, u"resume"_s, u"early"_s,
                                                          u"late"_s, u"second"_s, u"eigen"_s, u"carded"_s,
                                                          u"broken"_s, u"notes"_s, u"untitled"_s};
        QTest::newRow("one folder") << u"A"_s << QStringList{u"linear"_s, u"chinese"_s};
        QTest::newRow("other folder") << u"B"_s << QStringList{u"early"_s, u"late"_s, u"notes"_s};
        // Any word other than "all", "A" and "B" makes filter() use a newly created id. A folder
        // that holds nothing must give an empty list, not fall back to every recording.
        QTest::newRow("deleted folder") << u"gone"_s << QStringList{};
    }
    void folders()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QCOMPARE(names(projectsInFolder(active(), filter(folder))), expected);
    }

    // Each row gives the language, an optional day, the query and the names expected, newest
    // first. Both conditions must hold for a recording to be listed.
    void matching_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("dayText"); // "yyyy-MM-dd HH:mm" in the fixed zone, or empty
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Empty, so matching() leaves the day unset and the query alone decides.
        const QString anyDay;
        QTest::newRow("case ignored") << false << anyDay << u"LINEAR"_s << QStringList{u"linear"_s};
        // Title and query are folded alike: "Résumé workshop" becomes "resume workshop", so this
        // row and the next find the same two recordings whichever side carries the accents.
        QTest::newRow("query without accents") << false << anyDay << u"resume"_s
                                               << QStringList{u"resume"_s, u"notes"_s};
        QTest::newRow("query with accents") << false << anyDay << u"RÉSUMÉ"_s
                                            << QStringList{u"resume"_s, u"notes"_s};
        // The stored title is empty. What matches is the placeholder for the current language, so
        // the same recording answers to a different word in each of these two rows.
        QTest::newRow("untitled in Chinese") << true << anyDay << u"未命名"_s << QStringList{u"untitled"_s};
        QTest::newRow("untitled in English") << false << anyDay << u"untitled"_s << QStringList{u"untitled"_s};
        QTest::newRow("Chinese title") << true << anyDay << u"代数"_s << QStringList{u"chinese"_s};
        QTest::newRow("clock time on the date line") << false << anyDay << u"14:05"_s << QStringList{u"resume"_s};
        // The date line leaves the year out for the clock's own year ("4月15日 · 09:00") and shows
        // it for others, so the year can be searched for a 2024 recording.
        QTest::newRow("year on the date line") << true << anyDay << u"2024年"_s << QStringList{u"untitled"_s};
        QTest::newRow("today in Chinese") << true << anyDay << u"今天"_s << QStringList{u"linear"_s, u"chinese"_s};
        QTest::newRow("today in English") << false << anyDay << u"Today"_s << QStringList{u"linear"_s, u"chinese"_s};
        QTest::newRow("yesterday") << false << anyDay << u"yesterday"_s << QStringList{u"resume"_s};
        QTest::newRow("first line or card text") << false << anyDay << u"eigen"_s
                                                 << QStringList{u"eigen"_s, u"carded"_s};
        QTest::newRow("Chinese card text") << true << anyDay << u"特征"_s << QStringList{u"chinese"_s};
        QTest::newRow("first transcript line") << false << anyDay << u"intro"_s
                                                        << QStringList{u"second"_s};
        QTest::newRow("undecodable transcript") << false << anyDay << u"json"_s << QStringList{};
        // A query of nothing but white space counts as no query and keeps the whole list, instead
        // of looking for the spaces themselves.
        QTest::newRow("only spaces") << false << anyDay << u"  \t "_s
                                     << QStringList{u"linear"_s, u"chinese"_s, u"resume"_s, u"early"_s, u"late"_s,
                                                    u"second"_s, u"eigen"_s, u"carded"_s, u"broken"_s, u"notes"_s,
                                                    u"untitled"_s};
        QTest::newRow("spaces around the query") << false << anyDay << u"  linear\n"_s << QStringList{u"linear"_s};
        // The time within the given day must not matter: 08:00 on 12 April still takes in a
        // recording made at 23:30 that day.
        QTest::newRow("23:30 stays in its day") << false << u"2026-04-12 08:00"_s << u""_s
                                                << QStringList{u"late"_s};
        QTest::newRow("00:10 is the next day") << false << u"2026-04-13 23:59"_s << u""_s
                                               << QStringList{u"early"_s};
        // The day alone would keep "linear" and "chinese"; the text then leaves the first.
        QTest::newRow("day and text") << false << u"2026-04-15 00:00"_s << u"algebra"_s
                                      << QStringList{u"linear"_s};
        QTest::newRow("day without recordings") << false << u"2026-01-01 12:00"_s << u""_s
                                                << QStringList{};
    }
    void matching()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, dayText);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Set for each row, since the row before may have left the other language in force.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        std::optional<Date> day;
        // The text has a fixed layout: for "2026-04-12 08:00" the first ten characters are the
        // date, and the time starts at index 11, past the space.
        if (!dayText.isEmpty())
            day = Date::fromDateTime(QDateTime(QDate::fromString(dayText.left(10), u"yyyy-MM-dd"_s),
                                               QTime::fromString(dayText.mid(11), u"HH:mm"_s),
                                               QTimeZone(QByteArrayLiteral("Asia/Shanghai"))));
        QCOMPARE(names(projectsMatching(active(), day, query)), expected);
    }

    // The day label follows the clock: after midnight today's recordings are yesterday's.
    void dateTextsFollowTheClock()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *linear = active().first();
        QVERIFY(searchDateText(*linear, dayLabel).startsWith(u"今天 · "_s));
        QCOMPARE(searchDateText(*linear, dateTimeLine), u"4月15日 · 09:00"_s);
        // A day of 86400 seconds moves the clock to 10:00 on 16 April. The recording itself is
        // unchanged, so a day label remembered from before would still say today.
        m_clock->setWallTime(m_clock->now().addingTimeInterval(86400));
        QVERIFY(searchDateText(*linear, dayLabel).startsWith(u"昨天 · "_s));
        QCOMPARE(names(projectsMatching(active(), {}, u"今天"_s)), QStringList{});
        // The clock is shared with the slots that follow, so it goes back to 15 April.
        m_clock->setWallTime(m_clock->now().addingTimeInterval(-86400));
    }

    // Searches remember texts between keystrokes; a recording edited in between is searched as it is now.
    void editsBetweenSearches()
    {
        namespace d = tst_library_filtering_detail;
        AppLanguage::applyLive(AppLanguage::en);
        // This search comes before the edits on purpose: it gives the search the chance to
        // remember the old texts, which the searches below must not use.
        QCOMPARE(names(projectsMatching(active(), {}, u"fourier"_s)), QStringList{});
        MeetingProject *second = active().at(5);
        MeetingProject *linear = active().at(0);
        // Confirms that index 5 is still the intended recording before it is edited.
        QCOMPARE(m_names.value(second), u"second"_s);
        second->setTranscript({d::line(1, u"Fourier series"_s)});
        linear->setCardSummary(u"Fourier again"_s);
        // One is found by its new card text and the other by its new first line, with nothing
        // saved in between. The order stays that of the dates, not of the edits.
        QCOMPARE(names(projectsMatching(active(), {}, u"fourier"_s)), (QStringList{u"linear"_s, u"second"_s}));
        second->setTranscript({d::line(1, u"Introduction"_s), d::line(2, u"an eigen decomposition"_s)});
        // Back to no card text, as initTestCase() left it, which is not the same as an empty one.
        linear->setCardSummary(std::nullopt);
        QCOMPARE(names(projectsMatching(active(), {}, u"fourier"_s)), QStringList{});
        // A renamed recording is found by its new title only.
        QCOMPARE(names(projectsMatching(active(), {}, u"linear"_s)), QStringList{u"linear"_s});
        const QString title = linear->title();
        linear->setTitle(u"Matrices"_s);
        QCOMPARE(names(projectsMatching(active(), {}, u"matrices"_s)), QStringList{u"linear"_s});
        QCOMPARE(names(projectsMatching(active(), {}, u"linear"_s)), QStringList{});
        linear->setTitle(title);
        QCOMPARE(names(projectsMatching(active(), {}, u"matrices"_s)), QStringList{});
    }

    void snippets()
    {
        const QList<MeetingProject *> all = active();
        // names(all) runs parallel to `all`, so the index of a name is the index of its recording.
        // The name must be in the list: indexOf() gives -1 otherwise, which at() doesn't accept.
        const auto snippetOf = [&](const QString &name) { return searchSnippet(*all.at(names(all).indexOf(name))); };
        QCOMPARE(snippetOf(u"eigen"_s), u"Each eigenvalue of A"_s);
        QCOMPARE(snippetOf(u"carded"_s), u"Overview of eigen spaces"_s);
        // A transcript that can't be decoded gives an empty snippet, just as having neither card
        // text nor transcript does in the next line.
        QCOMPARE(snippetOf(u"broken"_s), QString());
        QCOMPARE(snippetOf(u"linear"_s), QString());
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents and capitals") << u"RÉSUMÉ Ångström"_s << u"resume angstrom"_s;
        // Folding may change the length: six letters become seven, so positions in the folded text
        // don't map straight back to the original.
        QTest::newRow("full case folding") << u"Straße"_s << u"strasse"_s;
        QTest::newRow("combining mark typed apart") << u"Cafe\u0301"_s << u"cafe"_s;
        // The Roman numeral is lowercased but stays one character; it is not spelled out as "ii".
        QTest::newRow("Chinese") << u"线性代数 Ⅱ"_s << u"线性代数 ⅱ"_s;
        // In decomposed form が is か plus a combining mark. Dropping every combining mark, as is
        // done for accents, would turn it into a different syllable, so these marks must survive.
        QTest::newRow("Japanese voicing marks") << u"がくしゅう ガイド"_s << u"がくしゅう ガイド"_s;
        // Hangul syllables also come apart under canonical decomposition and must come out whole
        // again.
        QTest::newRow("Korean syllables") << u"한국어"_s << u"한국어"_s;
        // These characters take two UTF-16 units each, and folding must not split or drop a half.
        QTest::newRow("outside the basic plane") << u"𝐀 😀"_s << u"𝐀 😀"_s;
    }
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldedForLibrarySearch(text), folded);
    }

private:
    // Fetches anew on each call, so edits and a moved clock are taken into account. A failed fetch
    // gives an empty list, which then shows up as a mismatch in the names.
    QList<MeetingProject *> active()
    {
        auto fetched = m_store->fetchProjects(activeProjectsQuery());
        return fetched ? *fetched : QList<MeetingProject *>{};
    }
    // A recording without a registered name adds an empty string, so an unexpected one makes the
    // comparison fail instead of going unnoticed.
    QStringList names(const QList<MeetingProject *> &projects) const
    {
        QStringList result;
        for (MeetingProject *project : projects)
            result.append(m_names.value(project));
        return result;
    }
    LibraryFilter filter(const QString &folder) const
    {
        if (folder == u"all")
            return LibraryFilter::all();
        if (folder == u"A")
            return LibraryFilter::category(m_folderA);
        if (folder == u"B")
            return LibraryFilter::category(m_folderB);
        return LibraryFilter::category(QUuid::createUuid());
    }

    std::unique_ptr<test::TimeZoneOverride> m_zone;
    std::shared_ptr<ManualClock> m_clock;
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the store is gone before its folder is
    // removed.
    std::unique_ptr<LibraryStore> m_store;
    QUuid m_folderA;
    QUuid m_folderB;
    QMap<MeetingProject *, QString> m_names;
};

// The first page's read of the summarised recordings and a few by id: the same records, in the same order, as the
// one condition "not in the bin, and summarised or one of these" that reads every row, the store's order of equal
// dates and missing ones included, saved or not.
class ActiveSummarizedOrTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheWholeCondition_data()
    {
        QTest::addColumn<QList<double>>("created");   // each recording's date in seconds (NaN: none)
        QTest::addColumn<QList<int>>("summarized");   // which of them have a summary
        QTest::addColumn<QList<int>>("listed");       // which of them are asked for by id
        QTest::addColumn<bool>("saved");
        const double none = std::numeric_limits<double>::quiet_NaN();
        // The numbers in the last two lists are positions in the first. Recordings 0, 1, 3 and 4
        // qualify, dated 5, 1, 2 and 3, so newest first gives 0, 4, 3, 1, with recording 1 once
        // although it is both summarised and listed.
        QTest::newRow("distinct dates") << QList<double>{5, 1, 4, 2, 3, 6} << QList<int>{1, 3} << QList<int>{0, 4, 1}
                                        << true;
        QTest::newRow("unsaved") << QList<double>{5, 1, 4, 2, 3, 6} << QList<int>{1, 3} << QList<int>{0, 4} << false;
        // Recordings 0, 1, 2 and 4 share date 3, alternating between listed and summarised.
        // Putting one group after the other would break the store's own order of equal dates.
        QTest::newRow("a listed one shares a summarised one's date")
            << QList<double>{3, 3, 3, 2, 3} << QList<int>{1, 4} << QList<int>{0, 2} << true;
        QTest::newRow("a date missing") << QList<double>{3, none, 2, 1} << QList<int>{0} << QList<int>{1, 2} << true;
        QTest::newRow("none listed") << QList<double>{1, 2, 3} << QList<int>{0, 2} << QList<int>{} << true;
        QTest::newRow("none summarised") << QList<double>{1, 2, 3} << QList<int>{} << QList<int>{2, 0} << true;
        QTest::newRow("a summarised one listed too") << QList<double>{1, 2, 3} << QList<int>{1} << QList<int>{1, 2}
                                                     << true;
    }
    void sameAsTheWholeCondition()
    {
        QFETCH(QList<double>, created);
        QFETCH(QList<int>, summarized);
        QFETCH(QList<int>, listed);
        QFETCH(bool, saved);
        // A new store for each row, so no recordings carry over from the row before.
        auto opened = LibraryStore::openInMemory();
        QVERIFY(opened.has_value());
        LibraryStore &store = **opened;
        QList<MeetingProject *> made;
        for (qsizetype i = 0; i < created.size(); ++i) {
            auto *project = store.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording));
            project->setCreatedAt(Date::fromReferenceSeconds(created[i]));
            if (summarized.contains(int(i)))
                project->setSummaryData(QByteArray("{}"));
            made << project;
        }
        // In the bin, summarised and listed: never read.
        auto *binned = store.insert(std::make_unique<MeetingProject>(u"Binned"_s, SourceKind::recording));
        binned->setSummaryData(QByteArray("{}"));
        binned->setDeletedAt(Date::fromReferenceSeconds(1));
        if (saved)
            QVERIFY(store.save().has_value());

        // The binned recording's id is asked for as well, so neither its summary nor its id may
        // bring it in.
        QList<QUuid> ids{binned->id()};
        RecordFilter either = RecordFilter::where(MeetingProject::Property::summaryData, RecordFilter::Op::isPresent);
        for (int at : listed) {
            ids << made[at]->id();
            either = either || RecordFilter::where(MeetingProject::Property::id, RecordFilter::Op::equal, made[at]->id());
        }
        // The starting query supplies the bin condition and the sort order; the wider condition is
        // joined to its filter with "and", so it can't let binned recordings back in.
        RecordQuery whole = activeProjectsQuery();
        whole.filter = whole.filter && either;
        const QList<MeetingProject *> expected = store.fetchProjects(whole).value();
        // Compares lists of pointers: the same objects in the same order, not just equal values.
        QCOMPARE(activeSummarizedOr(store, ids), expected);
        // Reached once the two lists are equal, so it holds for both.
        QVERIFY(!expected.contains(binned));
    }
};

PELKO_TEST(LibraryFilteringTest)
PELKO_TEST(ActiveSummarizedOrTest)

#include "tst_library_filtering.moc"
