#pragma once
// The user's recordings in the desktop's search: each recording not in the bin becomes one item with its title,
// a short text (the summary's overview or the start of the summary document, then the start of the notes) and its
// dates. Stamps under "spotlight.stamps" (recording id → the updatedAt last indexed) keep unchanged recordings out
// of the index calls; a signed-out library leaves nothing in the index.
#include "core/date.h"
#include "platform/search_index.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

namespace pelko {

class MeetingProject;
class Settings;

namespace SpotlightIndex {

inline constexpr auto kDomain = "devive.pelkoworks.recording";
inline constexpr auto kStampsKey = "spotlight.stamps";
// Set when deleting the domain failed: every later run deletes it first, before anything else is indexed.
inline constexpr auto kPurgePendingKey = "spotlight.purgePending";
inline constexpr int kBatchSize = 100;
inline constexpr int kSummaryDocumentLength = 400;
inline constexpr int kNotesLength = 600;
inline constexpr int kDescriptionLength = 300;
// A search result chosen in the desktop's search, as it reaches the application.
inline constexpr auto kActivityType = "pelko.searchableItem";
inline constexpr auto kActivityIdentifierKey = "identifier";

struct Entry {
    // Upper-case UUID text with hyphens.
    QString id;
    QString title;
    QString detail;
    Date created;
    // updatedAt as seconds since 1970.
    double updated = 0;

    static Entry fromProject(const MeetingProject &project);
    bool operator==(const Entry &) const = default;
};

// The recordings not in the bin, in the given order.
QList<Entry> entries(const QList<MeetingProject *> &projects);
SearchItem item(const Entry &entry);

// Brings the index in step with `entries`; never fails: what could not be done stays for the next run.
void sync(SearchIndex &index, const QList<Entry> &entries, Settings &settings);
// Empties the stamps and deletes the whole recording domain; false when the deletion failed, which the next
// sync retries.
bool removeAll(SearchIndex &index, Settings &settings);
QHash<QString, double> loadStamps(const Settings &settings);

// The recording of a chosen search result: the activity must be of kActivityType and carry a UUID under
// kActivityIdentifierKey.
std::optional<QUuid> recordingID(const QString &activityType, const QVariantMap &userInfo);

} // namespace SpotlightIndex

} // namespace pelko
