#include "live/relay/handoff_pending.h"

#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {

namespace handoff_pending_detail {

std::optional<HandoffPending::Snap> snapFromJson(const QJsonValue &value)
{
    const QJsonObject json = value.toObject();
    const QJsonValue title = json.value(u"title"_s);
    const QJsonValue notes = json.value(u"notes"_s);
    const QJsonValue category = json.value(u"category"_s);
    const QJsonValue at = json.value(u"at"_s);
    if (!value.isObject() || !title.isDouble() || !notes.isDouble())
        return std::nullopt;
    if (!(category.isUndefined() || category.isNull() || category.isString()))
        return std::nullopt;
    if (!(at.isUndefined() || at.isNull() || at.isDouble()))
        return std::nullopt;
    HandoffPending::Snap snap{title.toInteger(), std::nullopt, notes.toInteger(), std::nullopt};
    if (category.isString())
        snap.category = category.toString();
    if (at.isDouble())
        snap.at = Date::fromReferenceSeconds(at.toDouble());
    return snap;
}

QJsonObject snapToJson(const HandoffPending::Snap &snap)
{
    QJsonObject json{{u"title"_s, snap.title}, {u"notes"_s, snap.notes}};
    if (snap.category)
        json.insert(u"category"_s, *snap.category);
    if (snap.at)
        json.insert(u"at"_s, snap.at->timeIntervalSinceReferenceDate());
    return json;
}

} // namespace handoff_pending_detail

QMap<QString, HandoffPending::Snap> HandoffPending::load()
{
    const std::optional<QByteArray> stored = Settings::standard().bytesValue(QString::fromLatin1(kHandoffPendingKey));
    if (!stored)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    if (!document.isObject())
        return {};
    QMap<QString, Snap> snaps;
    const QJsonObject json = document.object();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const std::optional<Snap> snap = handoff_pending_detail::snapFromJson(it.value());
        // One snapshot that does not decode makes the whole value unreadable.
        if (!snap)
            return {};
        snaps.insert(it.key(), *snap);
    }
    return snaps;
}

void HandoffPending::save(const QMap<QString, Snap> &snaps)
{
    QJsonObject json;
    for (auto it = snaps.constBegin(); it != snaps.constEnd(); ++it)
        json.insert(it.key(), handoff_pending_detail::snapToJson(it.value()));
    Settings::standard().setBytes(QString::fromLatin1(kHandoffPendingKey),
                                  QJsonDocument(json).toJson(QJsonDocument::Compact));
}

bool HandoffPending::forget(const QUuid &recordingID)
{
    QMap<QString, Snap> snaps = load();
    if (snaps.remove(uuidText(recordingID)) == 0)
        return false;
    save(snaps);
    return true;
}

void HandoffPending::remember(const MeetingProject &project)
{
    QMap<QString, Snap> snaps = load();
    const std::optional<QUuid> category = project.categoryID();
    snaps.insert(uuidText(project.id()),
                 Snap{fnv1aHash(project.title()), category ? std::optional(uuidText(*category)) : std::nullopt,
                      notesDigest(project.notesDocData()), Clock::shared().now()});
    save(snaps);
}

std::optional<HandoffPending::Snap> HandoffPending::snap(const QUuid &recordingID)
{
    const QString key = uuidText(recordingID);
    QMap<QString, Snap> snaps = load();
    const auto found = snaps.find(key);
    if (found == snaps.end())
        return std::nullopt;
    const Snap snap = *found;
    const Date now = Clock::shared().now();
    if (!snap.at) {
        // The 48 hours of a snapshot written without a time start at its first look-up.
        found->at = now;
        save(snaps);
        return snap;
    }
    if (now.timeIntervalSince(*snap.at) < kMaxAge)
        return snap;
    forget(recordingID);
    return std::nullopt;
}

qint64 HandoffPending::notesDigest(const std::optional<QByteArray> &data)
{
    if (!data)
        return 0;
    const std::optional<SummaryDocument> document = SummaryDocument::decode(*data);
    if (!document)
        return 0;
    return fnv1aHash(SummaryDocument::canonicalJSON(document->blocks));
}

} // namespace pelko
