/*
 * Hands out two functions, one per record type, that build a sync payload from the source record
 * and apply it to the target.
 */
#include "sync/legacy_record_copier.h"

#include "model/course_category.h"
#include "model/meeting_project.h"
#include "sync/category_payload.h"
#include "sync/recording_payload.h"

namespace pelko {

LegacyRecordCopier legacyRecordCopier()
{
    return {
        [](const MeetingProject &from, MeetingProject &to) { apply(to, RecordingPayload(from, true)); },
        [](const CourseCategory &from, CourseCategory &to) { apply(to, CategoryPayload(from)); },
    };
}

} // namespace pelko
