/*
 * Loads the instruction texts from the Qt resources. The class texts are read once and kept for
 * the life of the process, while the exam texts are put together anew on each call from an
 * opening, a phrase chosen by `finals`, and the rules.
 */
#include "timetable/import/reading_instructions.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace pelko::reading_instructions_detail {

// A resource that cannot be opened gives an empty string without any message, so a misspelt name
// shows up only as a missing text.
QString resourceText(const QString &name)
{
    QFile file(u":/timetable/"_s + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The opening, the words that name the kind of exam document, and the rules.
QString examText(const QString &prefix, const QString &kind)
{
    return resourceText(prefix + u"_opening.txt"_s) + kind + resourceText(prefix + u"_rules.txt"_s);
}

} // namespace pelko::reading_instructions_detail

namespace pelko::TimetableImporter {

const QString &classInstruction()
{
    static const QString text = reading_instructions_detail::resourceText(u"class_instruction.txt"_s);
    return text;
}

QString examInstruction(bool finals)
{
    return reading_instructions_detail::examText(
        u"exam_instruction"_s,
        finals ? u"final exam timetable"_s : u"exam schedule (quizzes, midterms, tests, practical exams)"_s);
}

const QString &onDeviceTimetableInstructions()
{
    static const QString text = reading_instructions_detail::resourceText(u"on_device_timetable_instruction.txt"_s);
    return text;
}

QString onDeviceExamInstructions(bool finals)
{
    return reading_instructions_detail::examText(u"on_device_exam_instruction"_s,
                                                 finals ? u"final exam timetable"_s : u"exam schedule"_s);
}

} // namespace pelko::TimetableImporter
