#pragma once
// Reading a timetable or an exam schedule with the on-device language model, before the import asks the maker's
// server. The model fills a fixed schema; its answer is turned into the same key-value shape as the gateway's
// JSON, so the one reader of each kind makes the records. Every reason not to answer (no model, a prompt too
// large for its context, a failed generation, an answer the reader rejects) answers nothing, without a message.
#include "core/cancel_token.h"
#include "core/date.h"
#include "platform/local_language_model.h"
#include "timetable/import/timetable_importer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace pelko::TimetableImporter {

// The four schema types with their guide texts.
const GenerationSchema &onDeviceCourseSchema();
const GenerationSchema &onDeviceTimetableResultSchema();
const GenerationSchema &onDeviceExamSchema();
const GenerationSchema &onDeviceExamResultSchema();

// "Today: 2025-03-14 (Friday)\nFile: <label>\n\nOCR text:\n<text>", the text whole.
QString onDevicePrompt(const QString &text, const QString &fileLabel, Date today);

// One token for each CJK or Hangul character, a third of a token for any other character.
int estimatedTokenCount(const QString &text);

// The classes and term dates the model reads, or nothing.
QCoro::Task<std::optional<Result>> onDeviceTimetable(QString text, QString fileLabel,
                                                     std::shared_ptr<LocalLanguageModel> model,
                                                     CancelToken cancel = {});
// The exams the model reads (possibly none), or nothing.
QCoro::Task<std::optional<QList<ExamItem>>> onDeviceExams(QString text, QString fileLabel, bool finals,
                                                          std::shared_ptr<LocalLanguageModel> model,
                                                          CancelToken cancel = {});

} // namespace pelko::TimetableImporter
