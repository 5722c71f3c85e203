// The context of a question asked across several recordings and whole course folders. Every piece of material is
// one numbered entry where a recording's transcript lines normally stand, and the instructions travel in the
// summary overview, so the question goes through the same pipeline as a question about one recording.
#include "ai/chat_service.h"

#include "ai/summary_prompt_text.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QSet>

#include <algorithm>
#include <unicode/smpdtfmt.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_cross_recording_detail {

// Each folder contributes its newest classes only; older ones take no part at all.
constexpr qsizetype kClassesPerCourse = 60;

// Empty until setMinutesWriter() fills it; fullSummaryText() tests for that before calling it.
ChatService::MinutesWriter &minutesWriter()
{
    static ChatService::MinutesWriter writer;
    return writer;
}

// The instructions name the bracketed labels that classOutline() and crossRecordingContext() put
// at the head of the entries. A label changed there must change here too, or the model is told
// about entries it cannot find.
QString header(const QList<ChatService::CourseClasses> &courses, const QString &today, const QString &calendar)
{
    QString text = u"Today is "_s + today + u". "_s;
    if (!courses.isEmpty()) {
        QStringList names;
        for (const ChatService::CourseClasses &course : courses)
            names.append(u'\u201C' + course.course->name() + u'\u201D');
        text += u"The user selected the whole course "_s + names.join(u", "_s)
            + u". [Class outline] entries list every class in it "
              u"(title, date, overview and section titles only). [Class summary] entries are the full summaries of "
              u"the few classes most relevant to this question. [Recording summary] entries are recordings the user "
              u"picked one by one. Answer from this material only. If the answer needs details from a class that "
              u"only has an outline here, say which class covers it (title and date) and suggest selecting that "
              u"recording for a detailed answer. "_s;
    } else {
        text += u"The material is the full summary of each recording the user selected. Answer from these summaries "
                u"only. "_s;
    }
    return text + u"Calendar for checking weekdays: "_s + calendar;
}

QString title(const QList<const MeetingProject *> &recordings, const QList<ChatService::CourseClasses> &courses)
{
    // A single course or a single recording lends its own name. A mix, such as one course plus one
    // recording, gets the general title.
    if (courses.size() == 1 && recordings.isEmpty())
        return courses.first().course->name();
    if (courses.isEmpty() && recordings.size() == 1)
        return recordings.first()->displayTitle();
    return bilingualText(u"选中的录音"_s, u"Selected recordings"_s);
}

} // namespace chat_cross_recording_detail

TranscriptSegment ChatService::materialEntry(qint64 number, const QString &text)
{
    // Only the number and the text are set, because the entry is no spoken line and has no place
    // in time.
    TranscriptSegment segment;
    segment.id = number;
    segment.text = text;
    return segment;
}

void ChatService::setMinutesWriter(MinutesWriter writer)
{
    chat_cross_recording_detail::minutesWriter() = std::move(writer);
}

std::unique_ptr<icu::SimpleDateFormat> ChatService::promptDateFormatter(const QString &pattern)
{
    return pelko::promptDateFormatter(pattern);
}

QStringList ChatService::sectionTitles(const MeetingProject &recording)
{
    QStringList titles;
    // The document's level 2 and 3 headings come first. A document without a usable heading does
    // not end the search: the sections of the structured summary are tried next, and the list may
    // still come back empty.
    if (const std::optional<SummaryDocument> document = recording.summaryDocument()) {
        for (const DocBlock &block : document->blocks) {
            if (block.kind != DocBlock::Kind::h2 && block.kind != DocBlock::Kind::h3)
                continue;
            if (const QString title = block.plainText().trimmed(); !title.isEmpty())
                titles.append(title);
        }
        if (!titles.isEmpty())
            return titles;
    }
    if (const std::optional<MeetingSummary> summary = recording.summary()) {
        for (const TopicSection &section : summary->sections) {
            if (const QString title = section.title.trimmed(); !title.isEmpty())
                titles.append(title);
        }
    }
    return titles;
}

QString ChatService::recordingOverview(const MeetingProject &recording)
{
    QString overview;
    if (const std::optional<MeetingSummary> summary = recording.summary())
        overview = summary->overview;
    else
        overview = recording.cardText().value_or(QString());
    // Line breaks become spaces so that the overview stays on its one line in the outline. With
    // neither a summary nor a card text the result is empty, and classOutline() puts its own words
    // there.
    overview.replace(u'\n', u' ');
    return overview;
}

QString ChatService::classOutline(const MeetingProject &recording, int number, const QString &course,
                                  const QString &recordedOn)
{
    QString overview = recordingOverview(recording);
    if (overview.isEmpty())
        overview = u"(no summary yet)"_s;

    QString text = u"[Class outline] "_s + course + u" — class "_s + QString::number(number) + u": "_s
        + recording.displayTitle() + u" — recorded "_s + recordedOn + u"\nOverview: "_s + overview;
    // The line is left out when there are no titles. Two titles give "Sections: Limits |
    // Derivatives".
    if (const QStringList sections = sectionTitles(recording); !sections.isEmpty())
        text += u"\nSections: "_s + sections.join(u" | "_s);
    return text;
}

QString ChatService::fullSummaryText(const MeetingProject &recording)
{
    const QString heading = u"# "_s + recording.displayTitle() + u"\n\n"_s;
    // A document that does not decode reads as none, and the structured summary speaks instead.
    if (const std::optional<SummaryDocument> document = recording.summaryDocument())
        return heading + document->markdown();
    // The writer needs a structured summary to work on. Its text is returned as it is, without the
    // heading that the other two paths put in front. With no writer or no summary, the card text
    // is the last resort.
    const MinutesWriter &writer = chat_cross_recording_detail::minutesWriter();
    if (writer) {
        if (const std::optional<MeetingSummary> summary = recording.summary())
            return writer(recording, *summary);
    }
    return heading + recording.cardText().value_or(u"(No summary yet.)"_s);
}

ChatService::Context ChatService::crossRecordingContext(const QList<const MeetingProject *> &recordings,
                                                        const QList<CourseClasses> &courses, const QString &question)
{
    namespace detail = chat_cross_recording_detail;
    // One formatter serves all the dates of this context. If it could not be made, the dates are
    // empty and the rest is still built.
    const std::unique_ptr<icu::SimpleDateFormat> formatter = promptDateFormatter(u"yyyy-MM-dd (EEEE)"_s);
    const auto dateText = [&formatter](Date date) {
        return formatter ? promptDateText(*formatter, date) : QString();
    };

    // Recordings picked one by one get their full summary at the end, so this set keeps them out
    // of the candidates and their text is not sent twice. Their outline line in the course
    // remains.
    QSet<QUuid> picked;
    for (const MeetingProject *recording : recordings)
        picked.insert(recording->id());

    QList<TranscriptSegment> entries;
    // Numbers run from 1 through outlines, class summaries and picked recordings without a
    // restart, since each takes the list's size plus one. After 60 outlines the first summary is
    // entry 61.
    const auto append = [&entries](const QString &text) {
        entries.append(materialEntry(entries.size() + 1, text));
    };

    QList<const MeetingProject *> candidates;
    for (const CourseClasses &course : courses) {
        QList<const MeetingProject *> classes = course.recordings;
        // Sorts a copy, oldest first, so the caller's list keeps its order. Classes with the same
        // creation time stay as they were given.
        std::stable_sort(classes.begin(), classes.end(), [](const MeetingProject *a, const MeetingProject *b) {
            return a->createdAt() < b->createdAt();
        });
        // Cuts from the front, where the oldest are: of 75 classes the first 15 go and 60 remain.
        // This relies on the sort above.
        if (classes.size() > detail::kClassesPerCourse)
            classes.remove(0, classes.size() - detail::kClassesPerCourse);
        const QString name = course.course->name();
        for (qsizetype i = 0; i < classes.size(); ++i) {
            const MeetingProject &recording = *classes.at(i);
            append(classOutline(recording, int(i + 1), name, dateText(recording.createdAt())));
            if (!picked.contains(recording.id()))
                candidates.append(&recording);
        }
    }
    // The pick reads the classes' search texts: what an older build's records still owe is filled in first.
    for (const MeetingProject *candidate : std::as_const(candidates)) {
        if (LibraryStore *store = LibraryStore::holding(*candidate))
            SearchTextBackfill::finish(*store);
    }
    for (const MeetingProject *recording : relevantClasses(candidates, question))
        append(u"[Class summary — picked as most relevant to the question]\n"_s + fullSummaryText(*recording));
    for (const MeetingProject *recording : recordings)
        append(u"[Recording summary]\n"_s + fullSummaryText(*recording));

    // Read once, so the date and the weekday calendar describe the same day even around midnight.
    const Date today = Clock::shared().now();
    Context context;
    context.title = detail::title(recordings, courses);
    context.segments = std::move(entries);
    // Not live, so buildMessages() adds no excerpt of the latest transcript and the status says
    // the recording has ended.
    context.isLive = false;
    // systemPrompt() keeps only the first 1500 characters of an overview. The calendar stands last
    // in this text, so wording added to the header pushes the calendar out first.
    context.summaryOverview = detail::header(courses, dateText(today), weekdayCalendarText(today));
    // The entries themselves are already summaries, so there are no separate notes to act as an
    // index.
    context.summaryNotes = std::nullopt;
    // The key follows the two forms of the instructions, with or without a course, and not the
    // recordings or the question.
    context.cacheKey = courses.isEmpty() ? u"pelko-chat-home-picked"_s : u"pelko-chat-home-course"_s;
    return context;
}

} // namespace pelko
