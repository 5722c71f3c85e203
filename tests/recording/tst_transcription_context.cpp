/*
 * Checks the list of words and the closing sentence that transcriptionContext builds for a
 * recording from its course and the glossary terms of earlier recordings in that course. Each test
 * fills a new in-memory LibraryStore with courses and dated recordings, then asks for the context
 * of one of them. The dates matter as much as the terms: they set the order in which terms are
 * taken and, for a recording without a course, which course is inferred from its time slot.
 */
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "recording/transcription_context.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_transcription_context_detail {

const QString kSentenceTail = u". The lecturer may mention names of companies, labs, programs and technical terms."_s;

// A local time on Tuesday 7 May 2024.
Date tuesdayAt(int hour, int minute, int weeksBack = 0)
{
    // Going back in steps of seven days keeps the weekday, so only the hour, the minute and the
    // week differ between recordings.
    const QDateTime local(QDate(2024, 5, 7).addDays(-7 * weeksBack), QTime(hour, minute));
    return Date::fromDateTime(local);
}

} // namespace tst_transcription_context_detail

class TranscriptionContextTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;

    CourseCategory *course(const QString &name)
    {
        // The store takes ownership, and the returned pointer is used only while m_store lives,
        // until cleanup.
        return m_store->insert(std::make_unique<CourseCategory>(name, 0));
    }
    // A recording of `category` with these glossary terms, made at `createdAt`.
    MeetingProject *recording(std::optional<QUuid> category, const QStringList &terms, Date createdAt)
    {
        auto project = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        project->setCategoryID(category);
        project->setCreatedAt(createdAt);
        // With no terms the project gets no summary at all, rather than one with an empty list.
        if (!terms.isEmpty()) {
            MeetingSummary summary;
            for (const QString &term : terms)
                summary.terms.append(GlossaryTerm{term, {}, {}});
            project->setSummary(summary);
        }
        return m_store->insert(std::move(project));
    }

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so courses and recordings of
    // one test cannot add terms or votes to another.
    void init() { m_store = std::move(*LibraryStore::openInMemory()); }
    void cleanup() { m_store.reset(); }

    void termsAreCleanedAndTakenOnceAndTheSentenceUsesTheStoredName()
    {
        using tst_transcription_context_detail::tuesdayAt;
        const CourseCategory *economics = course(u"  Economics 101 "_s);
        // The bracketed part is cut off, leaving "GDP", and the two other spellings then count as
        // repeats. One letter is too short, 61 characters are too long and 60 just fit.
        recording(economics->id(), {u"GDP (Gross Domestic Product)"_s, u"gdp"_s, u"Gdp"_s, u"x"_s, QString(61, u'a'),
                                    QString(60, u'b'), u"  inflation \n"_s},
                  tuesdayAt(10, 0, 1));
        MeetingProject *now = recording(economics->id(), {u"never from itself"_s}, tuesdayAt(10, 5));
        const QStringList context = transcriptionContext(*now, m_store.get());
        // The course name is trimmed as a term, but the sentence keeps it as stored, hence the
        // three spaces before "Economics". The recording's own term is absent.
        QCOMPARE(context, QStringList({u"Economics 101"_s, u"GDP"_s, QString(60, u'b'), u"inflation"_s,
                                       u"University lecture for the course   Economics 101 "_s
                                           + tst_transcription_context_detail::kSentenceTail}));
    }

    void aOneLetterCourseGivesNoNameTermButTheSentence()
    {
        const CourseCategory *c = course(u"C"_s);
        recording(c->id(), {u"pointer"_s}, tst_transcription_context_detail::tuesdayAt(9, 0, 1));
        MeetingProject *now = recording(c->id(), {}, tst_transcription_context_detail::tuesdayAt(9, 0));
        // "C" is too short to be a term, yet the sentence still names it, because "pointer" keeps
        // the list from being empty.
        QCOMPARE(transcriptionContext(*now, m_store.get()),
                 QStringList({u"pointer"_s, u"University lecture for the course C"_s
                                                + tst_transcription_context_detail::kSentenceTail}));
    }

    // The course name counts among the 80 terms; the sentence is the 81st element.
    void collectionStopsAtEightyTerms()
    {
        const CourseCategory *physics = course(u"Physics"_s);
        // The 30 recordings offer 150 terms, well over the limit, and each is a week older than
        // the one before.
        for (int r = 0; r < 30; ++r) {
            QStringList terms;
            for (int t = 0; t < 5; ++t)
                terms.append(u"term %1-%2"_s.arg(r).arg(t));
            recording(physics->id(), terms, tst_transcription_context_detail::tuesdayAt(8, 0, r + 1));
        }
        MeetingProject *now = recording(physics->id(), {}, tst_transcription_context_detail::tuesdayAt(8, 0));
        const QStringList context = transcriptionContext(*now, m_store.get());
        QCOMPARE(context.size(), 81);
        QCOMPARE(context.first(), u"Physics"_s);
        QCOMPARE(context.at(1), u"term 0-0"_s); // newest earlier recording first
        // After the name there is room for 79 terms: 15 recordings give 75, and the 16th, number
        // 15, gives its first four, ending with "15-3".
        QCOMPARE(context.at(79), u"term 15-3"_s);
        QVERIFY(context.last().startsWith(u"University lecture for the course Physics"_s));
    }

    void theCourseComesFromTheTimeSlotUnlessOneIsSet()
    {
        using tst_transcription_context_detail::tuesdayAt;
        const CourseCategory *history = course(u"History"_s);
        const CourseCategory *art = course(u"Art"_s);
        // Both History recordings are 55 minutes from 10:05 on a Tuesday, one before and one
        // after, and both are near enough to vote.
        recording(history->id(), {u"Magna Carta"_s}, tuesdayAt(9, 10, 1));
        recording(history->id(), {}, tuesdayAt(11, 0, 2));
        recording(art->id(), {u"chiaroscuro"_s}, tuesdayAt(11, 10, 3)); // 65 minutes away: no vote
        recording(art->id(), {}, tuesdayAt(10, 5, 1).addingTimeInterval(86400)); // a Wednesday: no vote

        MeetingProject *unfiled = recording(std::nullopt, {}, tuesdayAt(10, 5));
        QCOMPARE(inferCourseByTimeSlot(*unfiled, m_store->fetchProjects().value()), history->id());
        QCOMPARE(transcriptionContext(*unfiled, m_store.get()).first(), u"History"_s);

        // This one is added after the checks on the unfiled recording, so it cannot influence
        // them. Its own course wins although the time slot points to History.
        MeetingProject *filed = recording(art->id(), {}, tuesdayAt(10, 5));
        QCOMPARE(transcriptionContext(*filed, m_store.get()).first(), u"Art"_s);

        // At 20:00 the nearest Tuesday slot, 11:10, is almost nine hours away, so no course is
        // found and the list is empty.
        MeetingProject *lonely = recording(std::nullopt, {}, tuesdayAt(20, 0));
        QVERIFY(transcriptionContext(*lonely, m_store.get()).isEmpty());
        // Without a store the list is empty even for a recording whose course is set.
        QVERIFY(transcriptionContext(*filed, nullptr).isEmpty());
    }

    // No term at all means no sentence either, even with the course known.
    void noTermsGiveAnEmptyList()
    {
        // The one-letter name matters here: a longer one would itself be a term and bring the
        // sentence with it.
        const CourseCategory *x = course(u"X"_s);
        MeetingProject *now = recording(x->id(), {}, tst_transcription_context_detail::tuesdayAt(9, 0));
        QVERIFY(transcriptionContext(*now, m_store.get()).isEmpty());
    }
};

PELKO_TEST(TranscriptionContextTest)
#include "tst_transcription_context.moc"
