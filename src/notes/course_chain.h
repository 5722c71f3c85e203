#pragma once
// Which recordings of the library make one course's chained notes, and the chapters and joined document they
// give. Main thread, with the library's store.
#include "model/document/chained_notes.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;
class NotesBase;

namespace ChainedNotes {

// The recordings of a chain in chain order. Held weakly: a recording deleted from the store reads as null.
using Recordings = QList<QPointer<MeetingProject>>;

// The user-defaults key that offers chained notes for every recording of a course (default off).
inline constexpr QStringView kChainedSetting = u"notes.chained";

// Whether this recording is the one the recording controller is recording now (starting, recording or paused).
bool isRecording(const MeetingProject &recording);
// The course's recordings not in the trash, oldest first, when the recording is one of at least two of them and
// chained notes are on (always on for the recording being recorded); else nothing.
std::optional<Recordings> chain(const MeetingProject &recording, LibraryStore &context);
// The course's recordings not in the trash made strictly before `before`, oldest first, leaving out the one whose
// id (as text, any case) is `excluding`.
Recordings earlierRecordings(const QUuid &category, Date before, const std::optional<QString> &excluding,
                             LibraryStore &context);

// The recording's title, or "Class N" (N = index + 1) in the in-app language when it is blank.
QString chapterTitle(qint64 index, const MeetingProject *recording);
QString chapterDate(const MeetingProject &recording);
std::vector<Chapter> chapters(const Recordings &recordings);
// The joined document of the recordings' notes; notes that do not decode count as none.
SummaryDocument joinedDocument(const Recordings &recordings);

// The joined document again, after a save reported broken headings: every heading back in place and every block
// the user has kept, missing headings placed by what each chapter held at the last capture (else its stored
// notes). Showing and saving it keeps the user's edits, where rebuilding from the store would drop them. For a
// document that ends in live notes, `current` is that last chapter's title and the live notes last saved.
SummaryDocument restoringHeadings(const std::vector<DocBlock> &blocks, const Recordings &recordings,
                                  const NotesBase *base, const std::optional<Part> &current = std::nullopt);

} // namespace ChainedNotes
} // namespace pelko
