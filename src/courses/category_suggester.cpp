/*
 * Asks a language model where a recording belongs and turns its JSON replies into a suggestion.
 * candidates() prepares the folder list that suggest() takes, and apply() stores what suggest()
 * returns. suggest() first asks about the whole list; a folder chosen there must then pass a
 * strict question about that folder alone, the same question verify() asks about a filing already
 * made. Both questions are built from the same folder block and recording description. Replies
 * name folders by their text, not by id, so they are matched back against the candidates. A failed
 * call or an unusable reply ends as an empty value.
 */
#include "courses/category_suggester.h"

#include "ai/llm_client.h"
#include "ai/reply_json.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace category_suggester_detail {

constexpr qsizetype kExamplesPerFolder = 5;
constexpr qsizetype kExampleSummaryCharacters = 120;
constexpr qsizetype kOverviewCharacters = 1200;
constexpr qsizetype kSectionTitles = 12;
// parseNewFolder() cuts first and measures afterwards: a name of 50 characters becomes 40, which
// is still over the limit of 30. An overlong name is therefore refused, never shortened into a
// usable one.
constexpr qsizetype kNewFolderCut = 40;
constexpr qsizetype kNewFolderLongest = 30;

// A number only; a confidence written as text counts as none.
std::optional<double> confidence(const QJsonObject &object)
{
    const QJsonValue value = object.value(u"confidence"_s);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

QString exampleLine(const MeetingProject &recording)
{
    const QString card = recording.cardSummary().value_or(QString()).trimmed();
    // Without a card summary the title stands alone, so that no line ends in a bare dash.
    if (card.isEmpty())
        return recording.displayTitle();
    return recording.displayTitle() + u" — "_s + graphemePrefix(card, kExampleSummaryCharacters);
}

} // namespace category_suggester_detail

std::optional<QJsonObject> CategorySuggester::replyObject(const QString &reply)
{
    const std::optional<QByteArray> data = jsonObjectData(reply);
    if (!data)
        return std::nullopt;
    // The extracted text may still be broken JSON. fromJson() then returns a null document, for
    // which isObject() is false, so bad syntax and a JSON array both end as nothing.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The rules are long English texts the model was tuned against; they live as files so that not a byte drifts.
QString CategorySuggester::resourceText(const QString &name)
{
    QFile file(u":/courses/"_s + name);
    // The texts are read from the program's own Qt resources, so a failed open means a wrong name
    // or a faulty build. There is no sensible question to ask without the rules, and the process
    // ends here.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

QList<CategorySuggester::Candidate> CategorySuggester::candidates(const MeetingProject &excluding,
                                                                  LibraryStore &context)
{
    namespace detail = category_suggester_detail;
    const auto folders = context.fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}});
    // A failed fetch and a library without folders look the same to the caller. suggest() still
    // works with an empty list: it shows "(none yet)" and can ask for a new folder name.
    if (!folders || folders->isEmpty())
        return {};
    // Fetched once, newest first, and walked again for each folder. The order matters: the loop
    // below stops after five hits, and only this sorting makes them the newest five.
    const QList<MeetingProject *> recordings =
        context.fetchProjects(RecordQuery{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}})
            .value_or(QList<MeetingProject *>());
    const QUuid excludedID = excluding.id();
    QList<Candidate> candidates;
    for (const CourseCategory *folder : *folders) {
        Candidate candidate{folder->id(), folder->name(), {}};
        for (const MeetingProject *recording : recordings) {
            if (candidate.examples.size() == detail::kExamplesPerFolder)
                break;
            // The recording being asked about is skipped, because if it already sits in this
            // folder it would otherwise serve as an example for its own question.
            if (recording->categoryID() == candidate.id && !recording->deletedAt() && recording->id() != excludedID)
                candidate.examples.append(detail::exampleLine(*recording));
        }
        candidates.append(candidate);
    }
    return candidates;
}

QStringList CategorySuggester::namesAlreadySuggested(LibraryStore &context)
{
    QStringList names;
    QSet<QString> seen;
    const RecordQuery newestFirst{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}};
    for (const MeetingProject *recording : context.fetchProjects(newestFirst).value_or(QList<MeetingProject *>())) {
        if (recording->deletedAt() || recording->categoryID())
            continue;
        const std::optional<QString> name = CourseAutoFile::suggestedCourse(recording->id());
        // Lower case is used for comparing only. With "Biology" on a newer recording and "biology"
        // on an older one, the second is skipped and "Biology" stays in the list as written.
        if (!name || seen.contains(name->toLower()))
            continue;
        seen.insert(name->toLower());
        names.append(*name);
    }
    return names;
}

QString CategorySuggester::recordingDescription(const QString &title, const MeetingSummary &summary)
{
    namespace detail = category_suggester_detail;
    QStringList lines{u"Title: "_s + title};
    if (!summary.basicInfo.topic.isEmpty())
        lines.append(u"Topic: "_s + summary.basicInfo.topic);
    if (!summary.basicInfo.domains.isEmpty())
        lines.append(u"Fields: "_s + summary.basicInfo.domains.join(u", "_s));
    // Trimmed before the cut, so that leading blanks use up none of the 1200 characters, and
    // tested after it, so that a blank overview adds no line.
    const QString overview = graphemePrefix(summary.overview.trimmed(), detail::kOverviewCharacters);
    if (!overview.isEmpty())
        lines.append(u"Overview: "_s + overview);
    QStringList titles;
    for (const TopicSection &section : summary.sections) {
        // The limit counts the titles kept, not the sections visited: a section without a title
        // uses up none of the twelve places.
        if (titles.size() == detail::kSectionTitles)
            break;
        if (!section.title.isEmpty())
            titles.append(section.title);
    }
    if (!titles.isEmpty())
        lines.append(u"Sections: "_s + titles.join(u" | "_s));
    return lines.join(u'\n');
}

// Both branches end without a line break. folderList() and strictUserMessage() put the blank line
// after the block themselves.
QString CategorySuggester::folderBlock(const Candidate &candidate)
{
    QString block = u"Folder: "_s + candidate.name + u'\n';
    if (candidate.examples.isEmpty())
        return block + u"(no recordings yet)"_s;
    QStringList lines;
    for (const QString &example : candidate.examples)
        lines.append(u"  - "_s + example);
    return block + lines.join(u'\n');
}

QString CategorySuggester::folderList(const QList<Candidate> &candidates)
{
    QStringList blocks;
    for (const Candidate &candidate : candidates)
        blocks.append(folderBlock(candidate));
    return blocks.join(u"\n\n"_s);
}

QString CategorySuggester::filingSystemMessage(bool newFolderAllowed)
{
    namespace detail = category_suggester_detail;
    QString message = resourceText(u"filing_rules.txt"_s);
    if (newFolderAllowed)
        message += u'\n' + resourceText(u"new_folder_rule.txt"_s);
    message += u'\n' + resourceText(u"return_json.txt"_s);
    // The key text follows return_json.txt with no line break between, and the closing brace is
    // added last, so the JSON sample ends in one brace with or without the extra key.
    if (newFolderAllowed)
        message += resourceText(u"new_folder_key.txt"_s);
    return message + u'}';
}

QString CategorySuggester::filingUserMessage(const QList<Candidate> &candidates,
                                             const QStringList &namesAlreadySuggested, bool newFolderAllowed,
                                             const QString &description)
{
    QString message = u"Folders:\n"_s + (candidates.isEmpty() ? u"(none yet)"_s : folderList(candidates));
    // Pending names matter only while the model may answer with a new one. mid() gives the whole
    // list when it has fewer than 20 entries.
    if (newFolderAllowed && !namesAlreadySuggested.isEmpty())
        message += u"\n\nNames already suggested: "_s
            + namesAlreadySuggested.mid(0, kPendingNamesInPrompt).join(u" | "_s);
    return message + u"\n\nRecording:\n"_s + description;
}

QString CategorySuggester::strictSystemMessage()
{
    return resourceText(u"strict_rules.txt"_s);
}

QString CategorySuggester::strictUserMessage(const Candidate &candidate, const QString &description)
{
    return folderBlock(candidate) + u"\n\nRecording:\n"_s + description;
}

std::optional<CategorySuggester::Candidate> CategorySuggester::parseChoice(const QString &reply,
                                                                                 const QList<Candidate> &candidates)
{
    namespace detail = category_suggester_detail;
    const std::optional<QJsonObject> object = replyObject(reply);
    if (!object)
        return std::nullopt;
    // toString() yields an empty string for a missing key and for a value of another JSON type, so
    // the emptiness test below covers those replies as well.
    const QString category = object->value(u"category"_s).toString().trimmed();
    const std::optional<double> confidence = detail::confidence(*object);
    // Exactly 0.85 is enough. A missing confidence, or one sent as text, refuses the choice even
    // when the folder name is right.
    if (category.isEmpty() || !confidence || *confidence < kAcceptedConfidence)
        return std::nullopt;
    // The model cannot bring in a folder of its own here: a name that no candidate carries falls
    // through to nothing.
    for (const Candidate &candidate : candidates) {
        if (candidate.name == category)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> CategorySuggester::parseNewFolder(const QString &reply)
{
    namespace detail = category_suggester_detail;
    const std::optional<QJsonObject> object = replyObject(reply);
    if (!object)
        return std::nullopt;
    QString name = object->value(u"newFolder"_s).toString();
    // Line breaks become spaces before trimming, so those at the ends disappear too:
    // "\nOrganic\nChemistry\n" ends up as "Organic Chemistry".
    name = graphemePrefix(name.replace(u'\n', u' ').trimmed(), detail::kNewFolderCut);
    // A JSON null has already become an empty name; this also refuses the word "null" sent as
    // text. A full stop suggests a sentence instead of a name, but "." counts only at the end, so
    // "Bio. 1" passes.
    if (name.isEmpty() || graphemeCount(name) > detail::kNewFolderLongest
        || name.compare(u"null"_s, Qt::CaseInsensitive) == 0 || name.contains(u'。') || name.endsWith(u'.'))
        return std::nullopt;
    return name;
}

std::pair<bool, double> CategorySuggester::parseStrictCheck(const QString &reply)
{
    namespace detail = category_suggester_detail;
    const std::optional<QJsonObject> object = replyObject(reply);
    // Only a JSON true gets past this line. The text "true" or the number 1 falls back to false.
    if (!object || !object->value(u"fits"_s).toBool(false))
        return {false, 0.0};
    const double confidence = detail::confidence(*object).value_or(0.0);
    return {confidence >= kAcceptedConfidence, confidence};
}

QList<ChatMessage> CategorySuggester::strictQuestion(const Candidate &candidate, const QString &description)
{
    return {ChatMessage::system(strictSystemMessage()), ChatMessage::user(strictUserMessage(candidate, description))};
}

// Everything but the store is taken by value, because the coroutine is suspended at each wait and
// references to the caller's data could dangle by then. Keep every use of `context` ahead of the
// first co_await.
QCoro::Task<std::optional<CategorySuggester::Suggestion>>
CategorySuggester::suggest(QString title, MeetingSummary summary, QList<Candidate> candidates,
                           std::optional<QString> suggestedCourse, std::shared_ptr<LLMClient> client,
                           LibraryStore &context)
{
    // One course name per recording: once one was suggested, only existing folders are still worth asking about.
    const bool newFolderAllowed = !suggestedCourse;
    // Read before the first wait: the store is only borrowed for the call.
    const QStringList names = newFolderAllowed ? namesAlreadySuggested(context) : QStringList();
    const QString description = recordingDescription(title, summary);
    const QList<ChatMessage> question{
        ChatMessage::system(filingSystemMessage(newFolderAllowed)),
        ChatMessage::user(filingUserMessage(candidates, names, newFolderAllowed, description)),
    };
    const LLMReply filing = co_await client->complete(question, true, kFilingMaxTokens, 0.0);
    // The error of a failed call is dropped here; the caller cannot tell it from a reply that
    // suggested nothing.
    if (!filing.value)
        co_return std::nullopt;
    if (const std::optional<Candidate> chosen = parseChoice(*filing.value, candidates)) {
        // A wrong folder is worse than none, so a chosen folder must pass a stricter question of its own; failing
        // it leaves nothing, not even a new name from the first reply.
        const QList<ChatMessage> strict = strictQuestion(*chosen, description);
        const LLMReply check = co_await client->complete(strict, true, kStrictMaxTokens, 0.0);
        if (check.value && parseStrictCheck(*check.value).first)
            co_return Suggestion::existing(chosen->id);
        co_return std::nullopt;
    }
    // A model may send "newFolder" without being asked for it; this return keeps such a name from
    // being read.
    if (!newFolderAllowed)
        co_return std::nullopt;
    if (const std::optional<QString> name = parseNewFolder(*filing.value))
        co_return Suggestion::newFolder(*name);
    co_return std::nullopt;
}

void CategorySuggester::apply(const Suggestion &suggestion, MeetingProject *project, LibraryStore *context)
{
    // The user may have deleted or filed the recording while the model answered; a proposal never moves it.
    if (!CourseAutoFile::isLive(project, context) || project->categoryID())
        return;
    // A new name is kept in the settings under the recording's id, while an existing folder is
    // noted on the recording itself. Neither branch creates a folder or sets the recording's
    // categoryID.
    if (suggestion.kind == Suggestion::Kind::newFolder)
        CourseAutoFile::setSuggestedCourse(suggestion.name, project->id());
    else
        project->setSuggestedCategoryID(suggestion.folderID);
    (void)context->save();
}

QCoro::Task<std::optional<bool>> CategorySuggester::verify(QString title, MeetingSummary summary, Candidate candidate,
                                                           std::shared_ptr<LLMClient> client)
{
    namespace detail = category_suggester_detail;
    const QList<ChatMessage> strict = strictQuestion(candidate, recordingDescription(title, summary));
    const LLMReply reply = co_await client->complete(strict, true, kStrictMaxTokens, 0.0);
    if (!reply.value)
        co_return std::nullopt;
    const std::optional<QJsonObject> object = replyObject(*reply.value);
    // Here a missing or non-boolean "fits" means no verdict, whereas parseStrictCheck() counts it
    // as a refusal. The difference keeps a garbled reply from overturning a filing.
    if (!object || !object->value(u"fits"_s).isBool())
        co_return std::nullopt;
    const bool fits = object->value(u"fits"_s).toBool();
    // Doubt favours the filing: "fits" false at 0.6, or with no confidence at all, still gives
    // true, and false at 0.7 or above gives false.
    co_return fits || detail::confidence(*object).value_or(0.0) < kOverturnConfidence;
}

} // namespace pelko
