#pragma once
// Answers one question about one recording through the maker's gateway: the local refusals, the conversation
// built for the model, one request, and the rules applied to the reply (one stricter follow-up when the model
// says the recording does not mention the subject, a notice on an answer cut at the token limit, and the
// identity guard). Also builds the contexts of questions across recordings, course folders and review sets. Keeps
// no state but the minutes writer handed in at launch; every question gets its own gateway client. Main thread.
#include "ai/ai_usage_guard.h"
#include "ai/chat_message.h"
#include "core/async_result.h"
#include "model/transcript_segment.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <unicode/uversion.h>

class QRegularExpression;

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace pelko {

class CourseCategory;
class LLMFailure;
class MeetingProject;
class OpenAICompatibleClient;
struct ChatTurn;
struct MeetingSummary;
struct ReviewSet;

class ChatService
{
public:
    // What a question is asked about.
    struct Context {
        // The recording's title as the model sees it.
        QString title;
        // The lines the model answers from; the Today page passes its own material here as numbered lines.
        QList<TranscriptSegment> segments;
        // The recording is still running.
        bool isLive = false;
        std::optional<QString> summaryOverview;
        // The Markdown index of the summary (summaryNotes()).
        std::optional<QString> summaryNotes;
        // Sent as the request's prompt cache key.
        std::optional<QString> cacheKey;

        bool operator==(const Context &) const = default;
    };

    class ChatError
    {
    public:
        enum class Kind {
            modelUnavailable,
            server,
            notice,
            emptyTranscript,
            missingKey,
            invalidKey,
            rateLimited,
            badRequest,
            offline,
            timeout,
            network,
            badResponse,
            truncated,
        };

        static ChatError modelUnavailable(const QString &modelName)
        {
            return ChatError(Kind::modelUnavailable, 0, modelName);
        }
        static ChatError server(int status) { return ChatError(Kind::server, status); }
        // `text` is shown unchanged.
        static ChatError notice(const QString &text) { return ChatError(Kind::notice, 0, text); }
        static ChatError emptyTranscript() { return ChatError(Kind::emptyTranscript); }
        static ChatError missingKey() { return ChatError(Kind::missingKey); }
        static ChatError invalidKey() { return ChatError(Kind::invalidKey); }
        static ChatError rateLimited() { return ChatError(Kind::rateLimited); }
        static ChatError badRequest() { return ChatError(Kind::badRequest); }
        static ChatError offline() { return ChatError(Kind::offline); }
        static ChatError timeout() { return ChatError(Kind::timeout); }
        static ChatError network() { return ChatError(Kind::network); }
        static ChatError badResponse() { return ChatError(Kind::badResponse); }
        static ChatError truncated() { return ChatError(Kind::truncated); }

        Kind kind() const { return m_kind; }
        // The HTTP status of `server`; 0 for the other cases.
        int status() const { return m_status; }
        // The model name of `modelUnavailable` or the text of `notice`; empty for the other cases.
        QString payload() const { return m_payload; }

        // The user-facing text in the in-app language.
        QString errorDescription() const;
        QString description() const { return errorDescription(); }

        bool operator==(const ChatError &) const = default;

    private:
        explicit ChatError(Kind kind, int status = 0, const QString &payload = {})
            : m_kind(kind), m_status(status), m_payload(payload)
        {
        }
        Kind m_kind;
        int m_status;
        QString m_payload;
    };

    // Why a question got no answer: the chat's own error, or a local limit of the usage guard, shown unchanged.
    class AskFailure
    {
    public:
        AskFailure(const ChatError &error) : m_value(error) {}
        AskFailure(const AIUsageGuard::Limit &limit) : m_value(limit) {}

        const ChatError *chatError() const { return std::get_if<ChatError>(&m_value); }
        const AIUsageGuard::Limit *limit() const { return std::get_if<AIUsageGuard::Limit>(&m_value); }
        QString description() const;

        bool operator==(const AskFailure &) const = default;

    private:
        std::variant<ChatError, AIUsageGuard::Limit> m_value;
    };

    using AskResult = AsyncResult<QString, AskFailure>;

    // The settings of every chat request.
    static constexpr int kMaxTokens = 4000;
    static constexpr double kTemperature = 0.2;
    static constexpr double kRequestTimeout = 90;

    // The answer to `question`, asked after the turns of `history` (oldest first), about `context`, optionally
    // about the quoted passage `quote` starting at `quoteStart` seconds. Nothing is stored.
    static QCoro::Task<AskResult> ask(QString question, QList<ChatTurn> history, Context context,
                                      std::optional<QString> quote = std::nullopt,
                                      std::optional<double> quoteStart = std::nullopt);

    // The user-facing error of any gateway failure; `modelName` fills `modelUnavailable`.
    static ChatError chatError(const LLMFailure &failure, const QString &modelName = {});
    static ChatError chatError(const ChatError &error) { return error; }

    // The reply says the recording does not mention the subject (only straight apostrophes count).
    static bool isNotMentionedReply(const QString &reply);
    // Holds an ideograph of U+4E00–U+9FFF or U+3400–U+4DBF. Every Chinese-or-English choice of the chat is made
    // with this on the user's question.
    static bool containsCJK(const QString &text);

    // Four questions each, in the in-app language of the call: while a recording runs or has no summary yet, and
    // once it has one.
    static QStringList inProgressSuggestions();
    static QStringList finishedSuggestions();

    // The seven patterns that find a reply naming the model behind the gateway, in the order they are tried.
    static const QList<QRegularExpression> &identityGuardPatterns();
    // The index of the first pattern that finds `reply` once lower-cased with straight apostrophes; nothing when
    // none does.
    static std::optional<int> identityGuardMatch(const QString &reply);
    static QString identityReply(bool chinese);
    static QString longAnswerNotice(bool chinese);
    static QString recheckInstruction();

    // The local limits and the signed-in session, checked before a question leaves the device: the usage guard's
    // refusal, the sign-in notice, or a gateway client for the chat route. The chat and the notes ask share them.
    static std::expected<std::shared_ptr<OpenAICompatibleClient>, AskFailure> openClient(const QString &question);

    // Prompt assembly (chat_prompt_assembly.cpp).

    // The system message, the usable earlier turns among the last ten, and the question with its quote, the
    // latest transcript of a live recording and the answer-language note.
    static QList<ChatMessage> buildMessages(const QString &question, const QList<ChatTurn> &history,
                                            const Context &context, const std::optional<QString> &quote,
                                            std::optional<double> quoteStart);
    // The answering rules, the title, the summary as background, the transcript and the recording's status.
    static QString systemPrompt(const Context &context);
    // The whole transcript, or its head and tail around an omission marker when its rendering is long. The tail
    // never takes a line of the head; when the two meet, nothing is omitted and there is no marker.
    static QString transcriptWindow(const QList<TranscriptSegment> &segments);
    // The latest end (or start, for a line without end) over the segments; nothing when no line has a time.
    static std::optional<double> transcriptEnd(const QList<TranscriptSegment> &segments);
    // The Markdown index of a summary's sections, to-dos and decisions, at most 5,000 characters and a cut mark;
    // nothing for no summary or an empty index.
    static std::optional<QString> summaryNotes(const MeetingSummary *summary);
    // Trimmed, without the quote tags (any case), cut to `maxLength` characters and " …(truncated)".
    static QString sanitizedQuote(const QString &quote, qsizetype maxLength);
    // The preamble that wraps a quoted passage as data before the question; empty without a quote.
    static QString quoteBlock(const std::optional<QString> &quote, std::optional<double> quoteStart);
    // The question asks about what is being said now.
    static bool isNowQuestion(const QString &question);
    // The last minutes of a live recording's transcript; empty unless the recording is live.
    static QString latestTranscriptBlock(const QString &question, const Context &context);
    // The note on the answer language that ends the question.
    static QString answerLanguageNote(const QString &question);

    // `text` without any of `tags`, removed again until none is left, so that pieces around a removed tag cannot
    // join into a new one and close a data block early.
    static QString withoutTags(QString text, const QStringList &tags,
                               Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    // Lengths as the chat counts them: user-perceived characters.
    static qsizetype characterCount(const QString &text);
    static QString characterPrefix(const QString &text, qsizetype count);
    static QString characterSuffix(const QString &text, qsizetype count);

    // Questions across recordings, course folders and review sets (chat_cross_recording.cpp,
    // chat_review_material.cpp, class_relevance.cpp). Pure functions over the records as they are now.

    // One numbered entry of material: the number as the line's id, the text, no times, speaker or page.
    static TranscriptSegment materialEntry(qint64 number, const QString &text);
    // A chosen course folder with the recordings filed in it.
    struct CourseClasses {
        const CourseCategory *course = nullptr;
        QList<const MeetingProject *> recordings;
    };
    // The meeting-minutes Markdown of a structured summary, without clock times. Processing writes the minutes and
    // already builds on this folder, so it is handed in at launch; until then a structured summary reads as the
    // card text.
    using MinutesWriter = std::function<QString(const MeetingProject &, const MeetingSummary &)>;
    static void setMinutesWriter(MinutesWriter writer);

    // The context of a question about the recordings picked one by one (in pick order) and whole course folders:
    // an outline of each folder's 60 newest classes, the full summaries of the classes most relevant to
    // `question`, then those of the picked recordings, as numbered entries.
    static Context crossRecordingContext(const QList<const MeetingProject *> &recordings,
                                         const QList<CourseClasses> &courses, const QString &question);
    // The overview of the recording's summary when the summary decodes (even an empty one), else its card text,
    // with every line feed made a space; empty when it has neither.
    static QString recordingOverview(const MeetingProject &recording);
    // One outline entry: "[Class outline] <course> — class <number>: <title> — recorded <date>", the overview on
    // one line and the section titles.
    static QString classOutline(const MeetingProject &recording, int number, const QString &course,
                                const QString &recordedOn);
    // The h2 and h3 titles of the summary document, else the summary's section titles.
    static QStringList sectionTitles(const MeetingProject &recording);
    // English names, the Gregorian calendar and the current time zone; nothing when ICU refuses the pattern.
    static std::unique_ptr<icu::SimpleDateFormat> promptDateFormatter(const QString &pattern);
    // The document's Markdown, else the minutes of the summary, else the card text or "(No summary yet.)".
    static QString fullSummaryText(const MeetingProject &recording);

    // At most three candidates whose search text shares the most tokens with `question`, newest first among
    // equals; the two newest when nothing matches.
    static QList<const MeetingProject *> relevantClasses(const QList<const MeetingProject *> &candidates,
                                                         const QString &question);
    // Lower-cased words of three or more letters, numbers of two or more digits, and overlapping pairs of CJK
    // characters, without the stop lists' entries; each token once, in order of appearance.
    static QStringList relevanceTokens(const QString &text);
    static const QSet<QString> &relevanceStopWords();
    static const QSet<QString> &relevanceStopBigrams();
    static const QSet<QString> &relevanceStopCharacters();

    // `context` with the review sets appended as numbered entries after its largest entry number: an instruction
    // entry, then per set its flashcards, quiz, practice questions and a cram sheet of the key points of its
    // recordings' summaries. No sets: the context as it was.
    static Context attachReviewMaterial(const Context &context, const QList<ReviewSet> &sets,
                                        const QList<const MeetingProject *> &recordings);
    // "12 cards · 5 practice questions"; empty for a set without content.
    static QString reviewSetCountsText(const ReviewSet &set);
    // The sets a question can be asked about, in their order: those with a card, a quiz question or a practice
    // item.
    static QList<ReviewSet> reviewSetsWithContent(const QList<ReviewSet> &sets);
    // Every run of whitespace holding a line break becomes one space; trimmed.
    static QString oneLine(const QString &text);
    // " [<chapter>]", or nothing for an absent or blank chapter.
    static QString chapterTag(const std::optional<QString> &chapter);
    // A to J, then the 1-based number.
    static QString choiceLetter(qint64 index);

private:
    ChatService() = delete;
};

} // namespace pelko
