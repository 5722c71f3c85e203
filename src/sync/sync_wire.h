#pragma once
// The small operations of a sync run on the wire records: the order of index rows, the filters of the pull, the
// test that the per-user stores still hold the syncing account, the short digest that item ids are derived from,
// and the log line for an item whose payload does not read.
#include "core/sha256_hex.h"
#include "core/stored_json.h"
#include "sync/sync_api.h"


#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace pelko {

Q_DECLARE_LOGGING_CATEGORY(lcSync)

// The body of an item upload, written by the shared payload coder: sorted keys, the date in whole seconds of UTC,
// and no "data" key at all without a payload.
struct SyncPutBody {
    Date modifiedAt;
    bool deleted = false;
    std::optional<JsonValue> data;

    // Nothing when the payload holds a number JSON cannot carry.
    std::optional<QByteArray> encode() const;
};

// Newest first; an undated row counts as the earliest. Stable: equal dates keep the index's order.
void sortNewestFirst(QList<SyncAPI::IndexItem> &rows);
// The recording rows that are not deleted and whose summary is true, in their order.
QList<SyncAPI::IndexItem> summarizedRecordingRows(const QList<SyncAPI::IndexItem> &rows);
// The texts of `first` that occur in `second`, in `first`'s order and with its repeats.
QStringList commonIDs(const QStringList &first, const QStringList &second);
// True when `recorded` (item id → revision) has no entry for the item or one other than its revision.
bool revisionDiffers(const SyncAPI::Item &item, const QHash<QString, qint64> &recorded);
// True only when the events, timetable and review stores all hold exactly this account. Main thread.
bool storesBelongToUser(const QString &userID);
// The kind and id of an item key: cut at the first "/" that ends a non-empty part, the rest (further "/"
// included) the id. Nothing unless both parts are non-empty.
std::optional<std::pair<QString, QString>> splitItemKey(const QString &key);
// One error line naming the item's kind, the first 8 characters of its id and its revision.
void logUndecodableItem(const SyncAPI::Item &item);

} // namespace pelko
