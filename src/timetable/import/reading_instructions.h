#pragma once
// The instructions the language models read a timetable or an exam schedule with, kept byte for byte as resources
// (resources/timetable/): the gateway's chat completion and the on-device model have their own.
#include <QString>

namespace pelko::TimetableImporter {

// The system message of the class chat completion.
const QString &classInstruction();
// The system message of the exam chat completion: a final exam timetable or an exam schedule.
QString examInstruction(bool finals);
const QString &onDeviceTimetableInstructions();
QString onDeviceExamInstructions(bool finals);

} // namespace pelko::TimetableImporter
