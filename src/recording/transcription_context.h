#pragma once
// The vocabulary of a recording's course, handed to the live engines that accept key terms: the course's name and
// the glossary terms of the course's earlier recordings, then one sentence that names the course. The course is
// the recording's category, or, without one, the course most earlier recordings in the same weekly time slot
// belong to. Reads the library only; main thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;

// Key terms (at most 80, each 2 to 60 characters, once regardless of letter case), followed by the course sentence
// when the course's category was found. Empty when no course or no term was found, or without a store.
QStringList transcriptionContext(const MeetingProject &project, LibraryStore *context);

// The category that most of `recent` recorded on the same weekday within 60 minutes of the project's time of day
// belong to (local time); nothing when none does.
std::optional<QUuid> inferCourseByTimeSlot(const MeetingProject &project, const QList<MeetingProject *> &recent);

} // namespace pelko
