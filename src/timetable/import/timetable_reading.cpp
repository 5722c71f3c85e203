/*
 * Turns recognised timetable text into courses or exams by trying up to three readers in turn: the
 * on-device model, a server job, then a single chat completion. organize() drives the order. An
 * on-device attempt without a usable answer moves on silently, a failed server job ends the
 * reading, and only a job that succeeds without a text leads to the chat. Server and chat replies
 * pass through the same JSON steps, so both give the same kinds of result and failure. Nothing is
 * kept between calls; a caller resumes a server job by handing its ID back in.
 */
#include "timetable/import/timetable_reading.h"

#include "ai/reply_json.h"
#include "ai/summary_prompt_text.h"
#include "core/grapheme_text.h"
#include "timetable/import/deadline_race.h"
#include "timetable/import/on_device_extraction.h"
#include "timetable/import/reading_instructions.h"
#include "timetable/import/reply_readers.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace pelko::timetable_reading_detail {

using TimetableImporter::ReadingResult;

// Takes any alternative of Failure, so an ImportError and an LLMFailure both convert on the way in
// and reach the caller unchanged.
ReadingResult failed(TimetableImporter::Failure failure)
{
    return ReadingResult{std::unexpected(std::move(failure))};
}

// An exam reading's answer: its items, or `nothingFound` when none survived the reader.
ReadingResult examResult(QList<TimetableImporter::ExamItem> exams)
{
    if (exams.isEmpty())
        return failed(TimetableImporter::ImportError::nothingFound);
    TimetableImporter::Result result;
    result.usedAI = true;
    result.exams = std::move(exams);
    return ReadingResult{std::move(result)};
}

// Two steps can fail here, finding a JSON object in the reply and reading courses from it; the
// first error is returned and the second step is then not run.
ReadingResult classResult(const QString &reply)
{
    const auto object = TimetableImporter::replyObject(reply);
    if (!object)
        return failed(object.error());
    std::expected<TimetableImporter::Result, TimetableImporter::ImportError> result =
        TimetableImporter::coursesFromReply(*object);
    if (!result)
        return failed(result.error());
    return ReadingResult{std::move(*result)};
}

ReadingResult examReplyResult(const QString &reply)
{
    const auto object = TimetableImporter::replyObject(reply);
    if (!object)
        return failed(object.error());
    return examResult(TimetableImporter::examItems(*object));
}

// The on-device reading of `kind` within the deadline; nothing whenever it gives no usable answer.
QCoro::Task<std::optional<TimetableImporter::Result>>
onDevice(QString text, QString fileLabel, TimetableImporter::Kind kind, std::shared_ptr<LocalLanguageModel> model)
{
    using namespace TimetableImporter;
    if (kind == Kind::classes) {
        // The lambda is no coroutine itself: it only calls onDeviceTimetable and returns its task,
        // so no frame of its own reads the captures after a suspension. The token it receives is
        // passed on so that the reading can be cancelled.
        std::function<QCoro::Task<std::optional<Result>>(CancelToken)> reading = [text, fileLabel,
                                                                                  model](CancelToken cancel) {
            return onDeviceTimetable(text, fileLabel, model, cancel);
        };
        auto racing = withDeadline<Result>(kOnDeviceDeadline, std::move(reading));
        std::optional<Result> result = co_await std::move(racing);
        // An answer with an empty course list counts as no answer. Returned as a result, it would
        // end organize() before the server is asked.
        if (result && !result->courses.isEmpty())
            co_return result;
        co_return std::nullopt;
    }
    const bool finals = kind == Kind::finals;
    std::function<QCoro::Task<std::optional<QList<ExamItem>>>(CancelToken)> reading =
        [text, fileLabel, finals, model](CancelToken cancel) {
            return onDeviceExams(text, fileLabel, finals, model, cancel);
        };
    auto racing = withDeadline<QList<ExamItem>>(kOnDeviceDeadline, std::move(reading));
    std::optional<QList<ExamItem>> exams = co_await std::move(racing);
    if (!exams || exams->isEmpty())
        co_return std::nullopt;
    Result result;
    result.usedAI = true;
    result.exams = std::move(*exams);
    co_return result;
}

// One chat completion with the instruction; the reply text or the completion's failure.
QCoro::Task<LLMReply> chat(QString instruction, QString text, QString fileLabel, int maxTokens)
{
    // Without a client nothing is sent, and the caller gets a sign-in failure instead of a reply.
    const auto client = OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
    if (!client)
        co_return LLMReply{std::unexpected(LLMFailure(LLMError::signInRequired()))};
    const QList<ChatMessage> messages{ChatMessage::system(instruction),
                                      ChatMessage::user(TimetableImporter::chatUserMessage(text, fileLabel,
                                                                                           Date::now()))};
    auto completing = client->complete(messages, true, maxTokens, TimetableImporter::kReadingTemperature);
    co_return co_await std::move(completing);
}

} // namespace pelko::timetable_reading_detail

namespace pelko::TimetableImporter {

// Only the recognised text is cut, and by whole graphemes, so the cut never splits a visible
// character; the date and the file name go in at full length.
QString chatUserMessage(const QString &text, const QString &fileLabel, Date today)
{
    return u"Today: "_s + weekdayDateText(today) + u"\nFile name: "_s + fileLabel + u"\n\nOCR text:\n"_s
           + graphemePrefix(text, kSentTextLength);
}

std::expected<QJsonObject, ImportError> replyObject(const QString &reply)
{
    const std::optional<QByteArray> data = jsonObjectData(reply);
    if (!data)
        return std::unexpected(ImportError::nothingFound);
    // Text that does not parse and a document whose top level is not an object both end as
    // nothingFound, so callers need not tell them apart. An object without useful entries passes;
    // the readers after this judge its content.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(ImportError::nothingFound);
    return document.object();
}

QCoro::Task<ReadingResult> classesByChat(QString text, QString fileLabel)
{
    namespace detail = timetable_reading_detail;
    auto chatting = detail::chat(classInstruction(), text, fileLabel, kClassReplyTokens);
    const LLMReply reply = co_await std::move(chatting);
    if (!reply.value)
        co_return detail::failed(reply.value.error());
    co_return detail::classResult(*reply.value);
}

QCoro::Task<ReadingResult> examsByChat(QString text, QString fileLabel, bool finals)
{
    namespace detail = timetable_reading_detail;
    auto chatting = detail::chat(examInstruction(finals), text, fileLabel, kExamReplyTokens);
    const LLMReply reply = co_await std::move(chatting);
    if (!reply.value)
        co_return detail::failed(reply.value.error());
    co_return detail::examReplyResult(*reply.value);
}

QCoro::Task<ReadingResult> organize(QString text, QString fileLabel, Kind kind, std::optional<QString> jobID,
                                    OpenAICompatibleClient::JobIDCallback onJob,
                                    std::shared_ptr<LocalLanguageModel> model)
{
    namespace detail = timetable_reading_detail;
    // With a job ID the on-device attempt is skipped even if the model is available, and the ID
    // goes to timetableJob() below. A missing model is allowed and leads straight to the server.
    if (!jobID && model && model->isAvailable()) {
        auto attempting = detail::onDevice(text, fileLabel, kind, model);
        std::optional<Result> onDevice = co_await std::move(attempting);
        if (onDevice)
            co_return ReadingResult{std::move(*onDevice)};
    }

    const auto client = OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
    if (!client)
        co_return detail::failed(LLMFailure(LLMError::signInRequired()));
    // The job gets only the first ten characters of the date text, while the chat message carries
    // all of it.
    const QString today = weekdayDateText(Date::now()).left(10);
    // The text and label are copied, not moved, because the chat fallback at the end may still
    // need them. The callback has no later use and can be moved.
    auto running = client->timetableJob(kind.toRaw(), graphemePrefix(text, kSentTextLength), fileLabel, today, jobID,
                                        std::move(onJob));
    const AsyncResult<std::optional<QString>, LLMFailure> job = co_await std::move(running);
    if (!job.value)
        co_return detail::failed(job.value.error());
    // Two layers are opened here: the outer value says the job did not fail, the inner one whether
    // it brought a reply. A reply that is present but unusable returns its failure and does not
    // fall through to the chat.
    if (*job.value) {
        if (kind == Kind::classes)
            co_return detail::classResult(**job.value);
        co_return detail::examReplyResult(**job.value);
    }

    if (kind == Kind::classes) {
        auto chatting = classesByChat(text, fileLabel);
        co_return co_await std::move(chatting);
    }
    // Classes have already returned, so the flag separates the two exam kinds: exams gives false,
    // finals gives true.
    auto chatting = examsByChat(text, fileLabel, kind == Kind::finals);
    co_return co_await std::move(chatting);
}

} // namespace pelko::TimetableImporter
