#pragma once
// A library as a student has it after a few years of lectures, for the benchmarks that start the program on one:
// every recording transcribed and summarised (overview, sections, terms, a card text), a transcript of twenty to
// fifty minutes, a quarter with dated important items (the deadlines Today lists), a third with notes, one in ten
// with a summary document the user edited, most filed into a dozen course folders, and a review set for one in
// twenty. Written through the program's own stores and model, as the program writes them when a summary arrives.
#include "core/date.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"
#include "review/review_file.h"
#include "review/review_store.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <array>
#include <random>

namespace pelko::bench_user_library {

constexpr int kRecordings = 10'000;
constexpr int kFolders = 12;

constexpr std::array kCourses{"Thermodynamics", "Linear Algebra", "Organic Chemistry", "Microeconomics",
                              "Cell Biology",   "Signals",        "Statistics",        "Modern History",
                              "Data Structures", "Fluid Mechanics", "Philosophy of Mind", "Academic Writing"};

constexpr std::array kWords{
    "the", "of", "and", "to", "a", "in", "is", "that", "it", "for", "on", "with", "as", "this", "we", "be", "are",
    "at", "so", "can", "what", "you", "not", "by", "or", "have", "from", "if", "then", "which", "there", "these",
    "will", "would", "also", "just", "like", "very", "more", "some", "each", "every", "other", "first", "second",
    "energy", "system", "work", "pressure", "volume", "matrix", "vector", "basis", "reaction", "market", "price",
    "cell", "protein", "signal", "sample", "variance", "treaty", "array", "pointer", "flow", "argument", "essay",
    "question", "example", "problem", "look", "now", "here", "right", "okay", "think", "about", "really", "going",
    "because", "when", "where", "why", "how", "lecture", "today", "week", "homework", "exam", "chapter", "figure",
    "slide", "note", "important", "remember", "derive", "assume", "suppose", "consider", "notice", "measure",
    "increase", "decrease", "between", "through", "during", "before", "after", "again", "always", "often", "maybe",
    "student", "office", "hours", "friday", "monday", "lab", "report", "due", "grade", "textbook", "page", "answer",
};

inline QString sentence(std::mt19937 &random, int words)
{
    std::uniform_int_distribution<int> word(0, int(kWords.size()) - 1);
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += u' ';
        text += QLatin1StringView(kWords[word(random)]);
    }
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + u'.';
}

// Twenty to fifty minutes of speech: a line every six seconds or so, of eight to thirty words.
inline QList<TranscriptSegment> transcript(std::mt19937 &random)
{
    std::uniform_int_distribution<int> lines(200, 500);
    std::uniform_int_distribution<int> words(8, 30);
    QList<TranscriptSegment> segments;
    const int count = lines(random);
    segments.reserve(count);
    for (int n = 0; n < count; ++n) {
        TranscriptSegment segment;
        segment.id = n;
        segment.start = n * 6.0;
        segment.end = n * 6.0 + 5.5;
        segment.speaker = n % 9 == 4 ? QStringLiteral("Speaker 2") : QStringLiteral("Speaker 1");
        segment.text = sentence(random, words(random));
        segments.append(segment);
    }
    return segments;
}

// What the language model answers for a lecture, at the length it usually does.
inline MeetingSummary summary(int n, const QString &course, Date recorded, int lines, std::mt19937 &random)
{
    MeetingSummary summary;
    summary.basicInfo.topic = QStringLiteral("%1, lecture %2").arg(course).arg(n % 40 + 1);
    summary.basicInfo.meetingType = QStringLiteral("Lecture");
    summary.basicInfo.domains = {course};
    summary.basicInfo.coreIssues = {sentence(random, 8), sentence(random, 10)};
    summary.overview = sentence(random, 28) + u' ' + sentence(random, 24);
    for (int s = 0; s < 4; ++s) {
        TopicSection section;
        section.title = sentence(random, 4);
        for (int k = 0; k < 4; ++k)
            section.keyPoints.append({sentence(random, 16), qint64((s * 4 + k) * lines / 16)});
        section.explanations = {sentence(random, 20)};
        section.examples = {sentence(random, 14)};
        section.sources = {qint64(s * lines / 4)};
        summary.sections.append(section);
    }
    for (int t = 0; t < 4; ++t)
        summary.timeline.append({sentence(random, 5), qint64(t * lines / 4), qint64((t + 1) * lines / 4 - 1),
                                 t * lines * 1.5, (t + 1) * lines * 1.5});
    summary.conclusion = sentence(random, 22);
    for (int g = 0; g < 6; ++g)
        summary.terms.append({QStringLiteral("term %1").arg(g), QStringLiteral("术语%1").arg(g), sentence(random, 12)});
    summary.decisions = {{sentence(random, 12), {qint64(lines / 2)}}};
    summary.actionItems = {{sentence(random, 8), std::nullopt, std::nullopt, {qint64(lines - 1)}, false}};
    // The deadlines: an assignment or an exam a week or three after the lecture.
    if (n % 4 == 0) {
        const int dated = 1 + n % 3;
        for (int d = 0; d < dated; ++d) {
            ActionItem item;
            item.task = QStringLiteral("%1 problem set %2").arg(course).arg(n / 4 * 3 + d);
            item.deadline = QStringLiteral("next Friday");
            item.sources = {qint64(lines - 2)};
            item.important = true;
            const QDate day = QDateTime::fromSecsSinceEpoch(qint64(recorded.timeIntervalSinceReferenceDate()
                                                                   + Date::kReferenceToUnix))
                                  .date()
                                  .addDays(7 + 7 * d);
            item.dueDate = day.toString(u"yyyy-MM-dd");
            summary.actionItems.append(item);
        }
        // Settled by the events de-duplication when it arrived, as in a library at rest.
        summary.eventsChecked = true;
    }
    summary.uncertainties = {sentence(random, 10)};
    summary.cardSummary = sentence(random, 18);
    return summary;
}

inline SummaryDocument notes(std::mt19937 &random)
{
    std::vector<DocBlock> blocks;
    for (int b = 0; b < 6; ++b) {
        DocBlock block;
        block.kind = b == 0 ? DocBlock::Kind(DocBlockKindCase::h2) : DocBlock::Kind(DocBlockKindCase::bullet);
        block.runs = {DocRun{sentence(random, b == 0 ? 3 : 14)}};
        blocks.push_back(block);
    }
    return SummaryDocument::canonical(blocks);
}

// A lecture set of twenty cards and eight questions on the recording.
inline ReviewSet reviewSet(const MeetingProject &recording, const QString &folder, std::mt19937 &random)
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = recording.title();
    set.kind = QStringLiteral("lecture");
    set.recordingIDs = {recording.id().toString(QUuid::WithoutBraces).toUpper()};
    set.categoryID = folder;
    set.createdAt = QStringLiteral("2026-11-02T10:00:00Z");
    for (int c = 0; c < 20; ++c)
        set.cards.append({QStringLiteral("c%1").arg(c), sentence(random, 8), sentence(random, 18), std::nullopt,
                          std::nullopt, std::nullopt, {}});
    for (int q = 0; q < 8; ++q) {
        ReviewQuestion question;
        question.id = QStringLiteral("q%1").arg(q);
        question.question = sentence(random, 12);
        question.choices = {sentence(random, 5), sentence(random, 5), sentence(random, 5), sentence(random, 5)};
        question.answer = q % 4;
        question.explanation = sentence(random, 16);
        set.questions.append(question);
    }
    return set;
}

// Fills `store` (the account's library) and `review` (loaded for the account) with the library; false when a save
// failed. The newest recording is from an hour ago, the oldest about two years back.
inline bool fill(LibraryStore &store, ReviewStore &review)
{
    std::mt19937 random(20261230);
    store.setAutosaveEnabled(false);
    QList<CourseCategory *> folders;
    for (int f = 0; f < kFolders; ++f)
        folders << store.insert(std::make_unique<CourseCategory>(QString::fromLatin1(kCourses[f]), f));
    if (!store.save())
        return false;
    const Date now = Date::now();
    const SummaryStyle style(SummaryStyle::standard);
    for (int n = 0; n < kRecordings; ++n) {
        // Newest first by number: recording 0 is the latest.
        const Date recorded = now.addingTimeInterval(-3600.0 - n * 6300.0);
        const int course = n % (kFolders + 1);
        const QString courseName = course < kFolders ? QString::fromLatin1(kCourses[course]) : QStringLiteral("Talk");
        auto project = std::make_unique<MeetingProject>(QStringLiteral("Recording %1").arg(n), SourceKind::recording);
        project->setCreatedAt(recorded);
        const QList<TranscriptSegment> lines = transcript(random);
        project->setTranscript(lines);
        project->setDurationSeconds(lines.size() * 6.0);
        const MeetingSummary made = summary(n, courseName, recorded, int(lines.size()), random);
        project->setSummary(made);
        project->setSummaryModel(QStringLiteral("gpt-4.1-mini"));
        project->setSummaryGeneratedAt(recorded.addingTimeInterval(lines.size() * 6.0 + 90));
        project->setSummaryInputTokens(lines.size() * 40);
        project->setSummaryOutputTokens(1800);
        project->setTitle(made.basicInfo.topic);
        project->setCardSummary(made.cardSummary);
        if (n % 10 == 3)
            project->setSummaryDocument(SummaryDocument::fromSummary(made, lines, style));
        if (n % 3 == 1)
            project->setNotesDocument(notes(random));
        if (course < kFolders)
            project->setCategoryID(folders[course]->id());
        project->setStatusRaw(ProjectStatus(ProjectStatus::completed).toRaw());
        project->setProgress(1.0);
        project->refreshSearchText();
        project->refreshCounts();
        project->setUpdatedAt(recorded.addingTimeInterval(lines.size() * 6.0 + 90));
        MeetingProject *inserted = store.insert(std::move(project));
        if (n % 20 == 5 && course < kFolders)
            review.upsertSet(reviewSet(*inserted, folders[course]->id().toString(QUuid::WithoutBraces).toUpper(),
                                       random));
        if (n % 100 == 99 && !store.save())
            return false;
    }
    ReviewFileWriter::shared().waitForWrites();
    return bool(store.save());
}

} // namespace pelko::bench_user_library
