#pragma once
// The user's recordings in the desktop's search: each recording not in the bin becomes one item with its title,
// a short text (the summary's overview or the start of the summary document, then the start of the notes) and its
// dates. Stamps under "spotlight.stamps" (recording id → the updatedAt last indexed) keep unchanged recordings out
// of the index calls; a signed-out library leaves nothing in the index.
#include "core/date.h"
#include "platform/search_index.h"

#include <QByteArray>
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

// What an entry is made from, read from a recording on the main thread, where the recordings live: the stored
// bytes of its summary and documents, not yet decoded. Making the entry from it decodes them, which can run on
// any thread.
struct EntrySource {
    QUuid project;
    QString title; // the display title
    Date created;
    Date updated;
    std::optional<QByteArray> summary;
    std::optional<QByteArray> summaryDocument;
    std::optional<QByteArray> notesDocument;

    static EntrySource fromProject(const MeetingProject &project);
};

struct Entry {
    // Upper-case UUID text with hyphens.
    QString id;
    QString title;
    QString detail;
    Date created;
    // updatedAt as seconds since 1970.
    double updated = 0;

    static Entry fromProject(const MeetingProject &project);
    static Entry fromSource(const EntrySource &source);
    bool operator==(const Entry &) const = default;
};

// The recordings not in the bin, in the given order.
QList<Entry> entries(const QList<MeetingProject *> &projects);
QList<EntrySource> entrySources(const QList<MeetingProject *> &projects);
QList<Entry> entries(const QList<EntrySource> &sources);
SearchItem item(const Entry &entry);

// What runs keep between them in the settings store. Read and written on the main thread only: the index work
// gets it handed in and hands back what is to be saved.
struct Bookkeeping {
    // Recording id → the updatedAt last indexed ("spotlight.stamps").
    QHash<QString, double> stamps;
    // A deletion of the whole domain failed or has not ended ("spotlight.purgePending"): the next run does it
    // first, before anything else is indexed.
    bool purgePending = false;
    bool operator==(const Bookkeeping &) const = default;
};
QHash<QString, double> loadStamps(const Settings &settings);
Bookkeeping loadBookkeeping(const Settings &settings);
void saveBookkeeping(Settings &settings, const Bookkeeping &bookkeeping);

// The index work, meant for a worker thread: these touch only the index and what they are given. One call at a
// time per index.
// Brings the index in step with `entries`, starting from `kept`; returns the bookkeeping to save. Never fails:
// what could not be done stays for the next run.
Bookkeeping sync(SearchIndex &index, const QList<Entry> &entries, Bookkeeping kept);
// Deletes the whole recording domain; false when that failed. The caller empties the stamps and marks the purge
// pending before, and clears the mark after a success.
bool removeAll(SearchIndex &index);

// The recording of a chosen search result: the activity must be of kActivityType and carry a UUID under
// kActivityIdentifierKey.
std::optional<QUuid> recordingID(const QString &activityType, const QVariantMap &userInfo);

} // namespace SpotlightIndex

} // namespace pelko
