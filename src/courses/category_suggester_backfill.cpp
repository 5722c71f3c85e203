// The folder backfill: once per folder, the model picks the recent unfiled recordings that belong in it, and each
// of them gets the folder as its suggested folder. Nothing is moved; the user accepts each suggestion on its card.
#include "courses/category_suggester.h"

#include "ai/llm_error.h"
#include "ai/openai_compatible_client.h"
#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace category_suggester_backfill_detail {

constexpr qsizetype kListed = 80;
constexpr qsizetype kCardSummaryCharacters = 100;
constexpr qsizetype kDomains = 3;
constexpr int kMaxTokens = 400;
constexpr qsizetype kReplyExcerpt = 200;

// "R2", "r2", " R5 ", 3: the listed number, or nothing for anything else.
std::optional<qint64> label(const QJsonValue &element)
{
    // Numbers take the same path as text: 3 becomes "3" and is accepted, while 2.5 becomes "2.5"
    // and fails the digit test on its dot.
    QString text;
    if (element.isString())
        text = element.toString();
    else if (element.isDouble())
        text = QString::number(element.toDouble(), 'g', 17);
    else
        return std::nullopt;
    // Spaces and tabs around the number go; a line break stays and makes the label unreadable.
    text = trimmedOfSpaces(text.toUpper().remove(u'R'));
    // One leading sign is allowed. An empty text or a lone sign has nothing after it and is
    // refused, while "-2" is read as a number and left for parseMatches() to drop by range.
    const qsizetype digits = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digits || !std::all_of(text.cbegin() + digits, text.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return std::nullopt;
    bool ok = false;
    // A long run of digits can still exceed 64 bits; `ok` is false then and the label counts as
    // unreadable.
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace category_suggester_backfill_detail

// The key holds the folder's id and not its name, so a folder already marked is not asked about
// again after a rename.
QString CategorySuggester::backfillKey(const QUuid &folderID)
{
    return u"categoryBackfill."_s + uuidText(folderID);
}

bool CategorySuggester::isBackfillCandidate(const MeetingProject &project)
{
    // backfill() repeats the tests for bin, folder, suggested folder and dismissal after its wait,
    // as these can change meanwhile. A new condition of that kind belongs in both places.
    return !project.deletedAt() && !project.categoryID() && !project.suggestedCategoryID()
        && project.statusRaw() == ProjectStatus(ProjectStatus::completed).toRaw() && project.summaryData()
        && !CourseAutoFile::suggestState(project.id()).dismissed;
}

QString CategorySuggester::backfillLine(const MeetingProject &project)
{
    namespace detail = category_suggester_backfill_detail;
    const QString title = project.displayTitle();
    QStringList pieces{title};
    if (const std::optional<MeetingSummary> summary = project.summary()) {
        const QString topic = summary->basicInfo.topic.trimmed();
        // A topic equal to the title would only say the same thing twice in the line.
        if (!topic.isEmpty() && topic != title)
            pieces.append(topic);
        if (!summary->basicInfo.domains.isEmpty())
            pieces.append(summary->basicInfo.domains.mid(0, detail::kDomains).join(u", "_s));
    }
    const QString card = project.cardSummary().value_or(QString()).trimmed();
    if (!card.isEmpty())
        pieces.append(graphemePrefix(card, detail::kCardSummaryCharacters));
    // Done last, over all pieces: requestBackfillMatches() joins the recordings with line breaks,
    // so a break inside one would split it into two entries.
    return pieces.join(u" — "_s).replace(u'\n', u' ');
}

QList<qsizetype> CategorySuggester::parseMatches(const QJsonValue &matches, qsizetype count)
{
    QList<qsizetype> indices;
    for (const QJsonValue &element : matches.toArray()) {
        const std::optional<qint64> number = category_suggester_backfill_detail::label(element);
        // The range is checked before the label becomes an index, since backfill() uses the index
        // on its list without a further test. With a count of 3, the labels "R2", "r2", "R0", "R5"
        // and 3 give the indices 1 and 2.
        if (!number || *number < 1 || *number > count || indices.contains(qsizetype(*number - 1)))
            continue;
        indices.append(qsizetype(*number - 1));
    }
    return indices;
}

QCoro::Task<AsyncResult<QList<qsizetype>, LLMFailure>>
CategorySuggester::requestBackfillMatches(QString folderName, QStringList lines, std::shared_ptr<LLMClient> client)
{
    namespace detail = category_suggester_backfill_detail;
    QStringList numbered;
    // Labels start at 1 and follow the order of `lines`; parseMatches() takes the 1 off again.
    for (qsizetype i = 0; i < lines.size(); ++i)
        numbered.append(u"R"_s + QString::number(i + 1) + u": "_s + lines[i]);
    const QList<ChatMessage> messages{
        ChatMessage::system(resourceText(u"backfill_rules.txt"_s)),
        ChatMessage::user(u"Folder: "_s + folderName + u"\n\nRecordings:\n"_s + numbered.join(u'\n')),
    };
    const LLMReply reply = co_await client->complete(messages, true, detail::kMaxTokens, 0.0);
    if (!reply.value)
        co_return {std::unexpected(reply.value.error())};
    const std::optional<QJsonObject> object = replyObject(*reply.value);
    // Unlike suggest(), this keeps the reason of a failure. The excerpt is limited to 200
    // characters so that a long reply does not travel whole inside the error.
    if (!object) {
        const QString excerpt = graphemePrefix(*reply.value, detail::kReplyExcerpt);
        co_return {std::unexpected(LLMFailure(LLMError::invalidJSON(excerpt)))};
    }
    // A reply without a "matches" array is a success with no matches, because toArray() gives an
    // empty array for any other value.
    co_return {parseMatches(object->value(u"matches"_s), lines.size())};
}

QCoro::Task<> CategorySuggester::backfill(CourseCategory &folder, LibraryStore &context)
{
    namespace detail = category_suggester_backfill_detail;
    Settings &settings = Settings::standard();
    const QString key = backfillKey(folder.id());
    if (settings.boolValue(key).value_or(false))
        co_return;
    // Copied before the wait, because the folder may be deleted while the model answers; `folder`
    // is not used after it.
    const QUuid folderID = folder.id();
    const QString folderName = folder.name();
    const RecordQuery newestFirst{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}};
    // Grows in step with `lines`, so index i of a reply means the same recording in both. The
    // QPointers turn null if a recording is destroyed during the wait.
    QList<QPointer<MeetingProject>> listed;
    QStringList lines;
    for (MeetingProject *recording : context.fetchProjects(newestFirst).value_or(QList<MeetingProject *>())) {
        if (listed.size() == detail::kListed)
            break;
        if (isBackfillCandidate(*recording)) {
            listed.append(recording);
            lines.append(backfillLine(*recording));
        }
    }
    // Nothing to list, or nobody signed in: the folder stays open for a later try (its next rename).
    if (listed.isEmpty())
        co_return;
    std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
    if (!client)
        co_return;
    // Marked before asking, so that a failed question is not asked again.
    settings.setBool(key, true);

    const QPointer<LibraryStore> store(&context);
    QCoro::Task<AsyncResult<QList<qsizetype>, LLMFailure>> asking =
        requestBackfillMatches(folderName, lines, std::move(client));
    const AsyncResult<QList<qsizetype>, LLMFailure> matches = co_await std::move(asking);
    // A failed question, a closed library and a deleted folder all end here without a message. The
    // folder is looked up again by id so that no recording gets a suggestion for one that is gone.
    if (!matches.value || !store || !store->category(folderID))
        co_return;
    bool changed = false;
    for (const qsizetype index : *matches.value) {
        MeetingProject *recording = listed[index];
        // The library moved on while the model answered: only a recording still unfiled and unclaimed takes it.
        if (!CourseAutoFile::isLive(recording, store) || recording->deletedAt() || recording->categoryID()
            || recording->suggestedCategoryID() || CourseAutoFile::suggestState(recording->id()).dismissed)
            continue;
        recording->setSuggestedCategoryID(folderID);
        changed = true;
    }
    // One save after the loop covers all matches, and none is made when every match was skipped.
    if (changed)
        (void)store->save();
}

} // namespace pelko
