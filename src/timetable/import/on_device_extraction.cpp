/*
 * Reads courses or exams out of recognised text with a language model on the device. Both entry
 * coroutines take the same path: check that the model is available, build the prompt, measure it
 * against the context, ask for a reply in the shape of a schema, check the reply against that
 * schema again and pass it to the reply readers. A step that fails ends the run with nothing and
 * no reason, so callers cannot tell a missing model from a prompt that is too long or a reply that
 * cannot be used. The schemas are built on first use and then shared by later calls.
 */
#include "timetable/import/on_device_extraction.h"

#include "ai/summary_prompt_text.h"
#include "timetable/import/reading_instructions.h"
#include "timetable/import/reply_readers.h"

using namespace Qt::StringLiterals;

namespace pelko::on_device_extraction_detail {

// Stands in when the model does not report its context size. A timetable prompt may then take at
// most 2495 tokens (below 4096 - 1600 = 2496) and an exam prompt at most 2695.
constexpr int kDefaultContextSize = 4096;
constexpr int kTimetableMargin = 1600;
constexpr int kExamMargin = 1400;

// The last two fields stay unset: in these schemas the range goes with an integer and the nested
// schema with a list of objects.
SchemaProperty text(const QString &name, const QString &guide)
{
    return SchemaProperty{name, SchemaProperty::Type::text, guide, std::nullopt, nullptr};
}

// The prompt fits when the model's count (or, where it cannot count, the estimate) stays strictly below the
// context less the margin kept for the instructions, the schema and the answer.
QCoro::Task<bool> fits(LocalLanguageModel &model, QString prompt, int margin)
{
    // A margin at or above the context size gives a budget of zero or less, and then no prompt
    // fits.
    const int budget = model.contextSize().value_or(kDefaultContextSize) - margin;
    auto counting = model.tokenCount(prompt);
    std::optional<int> size = co_await std::move(counting);
    if (!size)
        size = TimetableImporter::estimatedTokenCount(prompt);
    co_return *size < budget;
}

} // namespace pelko::on_device_extraction_detail

namespace pelko::TimetableImporter {

// Callers get a reference to a function-local static, which stays valid across the suspensions of
// the coroutines that use it. Values the document does not give are asked for as an empty string
// or an empty list.
const GenerationSchema &onDeviceCourseSchema()
{
    namespace detail = on_device_extraction_detail;
    static const GenerationSchema schema{
        u"OnDeviceCourse"_s,
        {detail::text(u"title"_s, u"Course name exactly as written, in its original language"_s),
         SchemaProperty{u"weekday"_s, SchemaProperty::Type::integer,
                        u"Day of the week: 1 = Monday, 2 = Tuesday, 3 = Wednesday, 4 = Thursday, 5 = Friday, "
                        u"6 = Saturday, 7 = Sunday"_s,
                        std::pair(1, 7), nullptr},
         detail::text(u"start"_s, u"Start time, 24-hour HH:mm"_s),
         detail::text(u"end"_s, u"End time, 24-hour HH:mm"_s),
         detail::text(u"location"_s, u"Room or building, or empty"_s),
         detail::text(u"teacher"_s, u"Teacher, or empty"_s),
         SchemaProperty{u"weeks"_s, SchemaProperty::Type::integerList,
                        u"Teaching week numbers if the timetable states them (1-16 = 1 through 16, odd weeks, even "
                        u"weeks); empty if every week"_s,
                        std::nullopt, nullptr}}};
    return schema;
}

const GenerationSchema &onDeviceTimetableResultSchema()
{
    namespace detail = on_device_extraction_detail;
    // The nested course schema is copied into a shared constant object, so this schema owns what
    // it points to.
    static const GenerationSchema schema{
        u"OnDeviceTimetableResult"_s,
        {detail::text(u"termStart"_s,
                      u"First day of the semester as YYYY-MM-DD if the document states it, otherwise empty"_s),
         detail::text(u"termEnd"_s,
                      u"Last day of the semester as YYYY-MM-DD if the document states it, otherwise empty"_s),
         SchemaProperty{u"courses"_s, SchemaProperty::Type::objectList, u"One entry per class meeting per weekday"_s,
                        std::nullopt, std::make_shared<const GenerationSchema>(onDeviceCourseSchema())}}};
    return schema;
}

// An exam carries a calendar date where a course has a weekday and week numbers, because it takes
// place once.
const GenerationSchema &onDeviceExamSchema()
{
    namespace detail = on_device_extraction_detail;
    static const GenerationSchema schema{
        u"OnDeviceExam"_s,
        {detail::text(u"title"_s, u"Course name and kind of exam as written, in the original language"_s),
         detail::text(u"date"_s, u"Exam date as YYYY-MM-DD"_s),
         detail::text(u"start"_s, u"Start time as 24-hour HH:mm, or empty if not shown"_s),
         detail::text(u"end"_s, u"End time as 24-hour HH:mm, or empty if not shown"_s),
         detail::text(u"location"_s, u"Room or building, or empty"_s),
         detail::text(u"notes"_s, u"Seat number, exam form or allowed materials if shown, or empty"_s)}};
    return schema;
}

const GenerationSchema &onDeviceExamResultSchema()
{
    static const GenerationSchema schema{
        u"OnDeviceExamResult"_s,
        {SchemaProperty{u"exams"_s, SchemaProperty::Type::objectList, QString(), std::nullopt,
                        std::make_shared<const GenerationSchema>(onDeviceExamSchema())}}};
    return schema;
}

// The fits check measures this whole string, so a line added here takes room from the recognised
// text.
QString onDevicePrompt(const QString &text, const QString &fileLabel, Date today)
{
    return u"Today: "_s + weekdayDateText(today) + u"\nFile: "_s + fileLabel + u"\n\nOCR text:\n"_s + text;
}

// Counts one token for each wide character and one for every three others, rounded down: 100
// Chinese characters and 50 Latin letters give 100 + 50 / 3 = 116.
int estimatedTokenCount(const QString &text)
{
    int ideographs = 0;
    int others = 0;
    // Going through UCS-4 counts a character stored as a surrogate pair once, not twice.
    for (const char32_t scalar : text.toUcs4()) {
        // The ranges run from the CJK radicals through kana to the unified ideographs, then cover
        // the compatibility ideographs and the Hangul syllables. Ideographs above U+FFFF fall
        // among the others.
        const bool wide = (scalar >= 0x2E80 && scalar <= 0x9FFF) || (scalar >= 0xF900 && scalar <= 0xFAFF)
                          || (scalar >= 0xAC00 && scalar <= 0xD7AF);
        if (wide)
            ++ideographs;
        else
            ++others;
    }
    return ideographs + others / 3;
}

// The arguments are taken by value so that they live in the coroutine's frame. The shared pointer
// keeps the model alive while `fits`, which holds only a reference to it, and the reply are
// awaited.
QCoro::Task<std::optional<Result>> onDeviceTimetable(QString text, QString fileLabel,
                                                     std::shared_ptr<LocalLanguageModel> model, CancelToken cancel)
{
    namespace detail = on_device_extraction_detail;
    if (!model || !model->isAvailable())
        co_return std::nullopt;
    const QString prompt = onDevicePrompt(text, fileLabel, Date::now());
    auto checking = detail::fits(*model, prompt, detail::kTimetableMargin);
    const bool fits = co_await std::move(checking);
    if (!fits)
        co_return std::nullopt;
    // The token is handed over only here; the size check before it runs without one.
    auto responding = model->respond(onDeviceTimetableInstructions(), prompt, onDeviceTimetableResultSchema(), cancel);
    const AsyncResult<QJsonObject, QString> answer = co_await std::move(responding);
    if (!answer.value)
        co_return std::nullopt;
    // The model's reply is not taken as it comes: only what the schema's own check gives back
    // reaches the reader.
    const std::optional<QJsonObject> shape = onDeviceTimetableResultSchema().content(*answer.value);
    if (!shape)
        co_return std::nullopt;
    // The reader's error is dropped, so a reply without usable courses looks to the caller like a
    // model that could not answer.
    std::expected<Result, ImportError> result = coursesFromReply(*shape);
    if (!result)
        co_return std::nullopt;
    co_return std::move(*result);
}

// `finals` changes only the instructions; the schema and the margin are the same for both kinds of
// exam.
QCoro::Task<std::optional<QList<ExamItem>>> onDeviceExams(QString text, QString fileLabel, bool finals,
                                                          std::shared_ptr<LocalLanguageModel> model,
                                                          CancelToken cancel)
{
    namespace detail = on_device_extraction_detail;
    if (!model || !model->isAvailable())
        co_return std::nullopt;
    const QString prompt = onDevicePrompt(text, fileLabel, Date::now());
    // The smaller margin lets longer text through than for timetables: with a context of 4096, a
    // prompt of 2600 tokens passes here (below 2696) but is refused there (2496).
    auto checking = detail::fits(*model, prompt, detail::kExamMargin);
    const bool fits = co_await std::move(checking);
    if (!fits)
        co_return std::nullopt;
    auto responding = model->respond(onDeviceExamInstructions(finals), prompt, onDeviceExamResultSchema(), cancel);
    const AsyncResult<QJsonObject, QString> answer = co_await std::move(responding);
    if (!answer.value)
        co_return std::nullopt;
    const std::optional<QJsonObject> shape = onDeviceExamResultSchema().content(*answer.value);
    if (!shape)
        co_return std::nullopt;
    co_return examItems(*shape);
}

} // namespace pelko::TimetableImporter
