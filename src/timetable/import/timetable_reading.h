#pragma once
// Turning an import's text into classes or exams: the on-device model first, within 20 seconds; then a reading
// job on the maker's server; and where the server has no such jobs, one chat completion through the gateway.
// Each answer is a JSON-shaped object that the reply readers turn into records.
#include "ai/openai_compatible_client.h"
#include "platform/local_language_model.h"
#include "timetable/import/timetable_importer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>

namespace pelko::TimetableImporter {

inline constexpr auto kOnDeviceDeadline = std::chrono::seconds(20);
// Characters (grapheme clusters) of the text that reach the server or the chat completion.
inline constexpr qsizetype kSentTextLength = 40000;
inline constexpr int kClassReplyTokens = 6000;
inline constexpr int kExamReplyTokens = 4000;
inline constexpr double kReadingTemperature = 0.1;

using ReadingResult = AsyncResult<Result, Failure>;

// The text read as `kind`. `jobID` waits again for that server job (no on-device attempt then); `onJob` is told the
// new job's id and, once it has ended, nothing.
QCoro::Task<ReadingResult> organize(QString text, QString fileLabel, Kind kind, std::optional<QString> jobID,
                                    OpenAICompatibleClient::JobIDCallback onJob = {},
                                    std::shared_ptr<LocalLanguageModel> model = LocalLanguageModel::system());

// The direct chat completions, for servers without reading jobs.
QCoro::Task<ReadingResult> classesByChat(QString text, QString fileLabel);
QCoro::Task<ReadingResult> examsByChat(QString text, QString fileLabel, bool finals);

// "Today: 2025-03-14 (Friday)\nFile name: <label>\n\nOCR text:\n" and the text's first 40,000 characters.
QString chatUserMessage(const QString &text, const QString &fileLabel, Date today);

// The reply from its first "{" to its last "}" as a JSON object; `nothingFound` for anything else.
std::expected<QJsonObject, ImportError> replyObject(const QString &reply);

} // namespace pelko::TimetableImporter
