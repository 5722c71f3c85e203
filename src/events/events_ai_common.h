#pragma once
// What the two background model runs over the library (the event scan and the de-duplication) share: whether a
// recording they hold across a request is still the store's, and the lenient reading of the model's reply.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;

// The recording still exists, belongs to `context` and was not removed from it (saved or not).
bool recordingAttached(const MeetingProject *project, const LibraryStore *context);
// The reply cut from its first "{" to its last "}", parsed strictly; nothing when there is no such span, it
// does not parse or its top level is not an object.
std::optional<QJsonObject> replyObject(const QString &reply);

// The UTF-8 text of a resource file (a prompt); empty when it cannot be read.
QString resourceText(const QString &path);

} // namespace pelko
