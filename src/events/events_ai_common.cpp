/*
 * Checks around a model request: whether the recording outlived the wait, and whether the reply
 * holds a usable JSON object.
 */
#include "events/events_ai_common.h"

#include "ai/reply_json.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pelko {

bool recordingAttached(const MeetingProject *project, const LibraryStore *context)
{
    // Callers pass QPointers that may have become null during a co_await, so both are tested
    // before any use.
    if (!project || !context || !project->context())
        return false;
    return !context->isRemoved(*project);
}

std::optional<QJsonObject> replyObject(const QString &reply)
{
    const std::optional<QByteArray> data = jsonObjectData(reply);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // Two objects in one reply, as in {"a":1} {"b":2}, form a single span and fail here as
    // trailing garbage.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString resourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace pelko
