/*
 * Turns recordings into search items and brings a search index in step with them. Data goes from
 * MeetingProject to EntrySource (stored bytes), to Entry (decoded, shortened text) and to
 * SearchItem, the form the index takes. A run loads the bookkeeping from the settings, hands it to
 * sync with the current entries and saves what sync returns; the stamps in it decide which entries
 * are sent and which ids are deleted. sync and removeAll reach no settings, so they can run away
 * from the main thread.
 */
#include "integrations/search/spotlight_index.h"

#include "core/grapheme_text.h"
#include "core/settings.h"
#include "model/decode_cache.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"

#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSpotlightIndex, "pelko.integrations.search")

namespace pelko {

namespace spotlight_index_detail {

QString stampsKey()
{
    return QString::fromLatin1(SpotlightIndex::kStampsKey);
}

} // namespace spotlight_index_detail

namespace SpotlightIndex {

EntrySource EntrySource::fromProject(const MeetingProject &project)
{
    return EntrySource{project.id(),
                       project.displayTitle(),
                       project.createdAt(),
                       project.updatedAt(),
                       project.summaryData(),
                       project.summaryDocData(),
                       project.notesDocData()};
}

Entry Entry::fromProject(const MeetingProject &project)
{
    return fromSource(EntrySource::fromProject(project));
}

// The summary document is decoded only when the trimmed overview is empty; the notes follow in
// either case. An overview "Budget agreed" with notes "Call back" gives a detail of two lines.
// Bytes that yield no document add no line, so the detail can be empty.
Entry Entry::fromSource(const EntrySource &source)
{
    // Decoded as the recording's own getters do, through the shared cache.
    DecodeCache &decoded = DecodeCache::shared();
    QStringList lines;
    const std::optional<MeetingSummary> summary =
        source.summary ? decoded.summary(source.project, *source.summary) : std::nullopt;
    const QString overview = summary ? summary->overview.trimmed() : QString();
    if (!overview.isEmpty()) {
        lines.append(overview);
    } else if (source.summaryDocument) {
        if (const std::optional<SummaryDocument> document =
                decoded.document(DecodeCache::kSummaryDocument, source.project, *source.summaryDocument))
            lines.append(graphemePrefix(document->plainText(), kSummaryDocumentLength));
    }
    if (source.notesDocument) {
        if (const std::optional<SummaryDocument> notes =
                decoded.document(DecodeCache::kNotesDocument, source.project, *source.notesDocument)) {
            const QString text = notes->plainText().trimmed();
            if (!text.isEmpty())
                lines.append(graphemePrefix(text, kNotesLength));
        }
    }
    // The id is also the key of the stamps: in another spelling, the stored stamps would count as
    // gone and their recordings would be indexed anew.
    return Entry{source.project.toString(QUuid::WithoutBraces).toUpper(), source.title, lines.join(u'\n'),
                 source.created, source.updated.timeIntervalSince1970()};
}

QList<Entry> entries(const QList<MeetingProject *> &projects)
{
    return entries(entrySources(projects));
}

QList<EntrySource> entrySources(const QList<MeetingProject *> &projects)
{
    QList<EntrySource> result;
    for (const MeetingProject *project : projects) {
        // A binned recording is simply missing from the result; sync then finds its stamp without
        // an entry and deletes its item.
        if (project && !project->deletedAt())
            result.append(EntrySource::fromProject(*project));
    }
    return result;
}

QList<Entry> entries(const QList<EntrySource> &sources)
{
    QList<Entry> result;
    result.reserve(sources.size());
    for (const EntrySource &source : sources)
        result.append(Entry::fromSource(source));
    return result;
}

SearchItem item(const Entry &entry)
{
    // Far enough ahead never to come: the items stay until they are deleted.
    constexpr double kDistantFuture = 63113904000.0;
    return SearchItem{entry.id,
                      QString::fromLatin1(kDomain),
                      entry.title,
                      graphemePrefix(entry.detail, kDescriptionLength),
                      entry.detail,
                      entry.created,
                      Date::fromUnixSeconds(entry.updated),
                      Date::fromReferenceSeconds(kDistantFuture)};
}

QHash<QString, double> loadStamps(const Settings &settings)
{
    QHash<QString, double> stamps;
    const std::optional<QVariantMap> stored = settings.dictValue(spotlight_index_detail::stampsKey());
    if (!stored)
        return stamps;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        bool ok = false;
        const double value = it.value().toDouble(&ok);
        // A value that is not a number is dropped, so its recording counts as not yet indexed and
        // is sent again.
        if (ok)
            stamps.insert(it.key(), value);
    }
    return stamps;
}

Bookkeeping loadBookkeeping(const Settings &settings)
{
    return Bookkeeping{loadStamps(settings),
                       settings.boolValue(QString::fromLatin1(kPurgePendingKey)).value_or(false)};
}

void saveBookkeeping(Settings &settings, const Bookkeeping &bookkeeping)
{
    QVariantMap map;
    for (auto it = bookkeeping.stamps.cbegin(); it != bookkeeping.stamps.cend(); ++it)
        map.insert(it.key(), it.value());
    // One write of the settings file for both keys.
    Settings::WriteBatch batch(settings);
    settings.setDict(spotlight_index_detail::stampsKey(), map);
    // False is stored as a missing key, which loadBookkeeping reads back as false.
    if (bookkeeping.purgePending)
        settings.setBool(QString::fromLatin1(kPurgePendingKey), true);
    else
        settings.remove(QString::fromLatin1(kPurgePendingKey));
}

// `kept` is a working copy that records only what the index accepted, so it can be returned at any
// point. With stamps A: 10 and B: 20 and entries A at 10 and C at 5, B is deleted, C is indexed, A
// is left alone, and the result is A: 10 and C: 5.
Bookkeeping sync(SearchIndex &index, const QList<Entry> &entries, Bookkeeping kept)
{
    if (!index.isIndexingAvailable())
        return kept;
    // Until an earlier deletion of everything has gone through, nothing is added that it would then remove.
    if (kept.purgePending) {
        if (!index.deleteDomain(QString::fromLatin1(kDomain))) {
            qCInfo(lcSpotlightIndex) << "the search index could not be emptied; retrying at the next run";
            return kept;
        }
        // Only the mark is cleared here. Whoever sets it must have emptied the stamps too, since a
        // leftover stamp would keep its unchanged recording out of the emptied index.
        kept.purgePending = false;
    }
    QHash<QString, double> &stamps = kept.stamps;

    QHash<QString, qsizetype> last; // the later of two entries with one id wins
    for (qsizetype i = 0; i < entries.size(); ++i)
        last.insert(entries[i].id, i);
    QList<Entry> changed;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (last.value(entries[i].id) != i)
            continue;
        const auto stamp = stamps.constFind(entries[i].id);
        // Compared for difference, not for order: an updatedAt that moved back is indexed again
        // too.
        if (stamp == stamps.cend() || *stamp != entries[i].updated)
            changed.append(entries[i]);
    }
    QStringList gone;
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it) {
        if (!last.contains(it.key()))
            gone.append(it.key());
    }
    // A gone item keeps its stamp until its deletion went through, so that a failure is retried: otherwise the
    // text of a deleted recording would stay searchable for good.
    if (!gone.isEmpty() && index.deleteItems(gone)) {
        for (const QString &id : std::as_const(gone))
            stamps.remove(id);
    }

    // 250 changed entries go out as 100, 100 and 50, as mid() shortens the last batch. If the
    // second call fails, the first 100 stay stamped and the other 150 are still due.
    for (qsizetype start = 0; start < changed.size(); start += kBatchSize) {
        const QList<Entry> batch = changed.mid(start, kBatchSize);
        QList<SearchItem> items;
        items.reserve(batch.size());
        for (const Entry &entry : batch)
            items.append(item(entry));
        // The batches done so far keep their stamps; this one and the later ones are tried again next time.
        if (!index.indexItems(items))
            return kept;
        for (const Entry &entry : batch)
            stamps.insert(entry.id, entry.updated);
    }
    return kept;
}

bool removeAll(SearchIndex &index)
{
    return index.deleteDomain(QString::fromLatin1(kDomain));
}

std::optional<QUuid> recordingID(const QString &activityType, const QVariantMap &userInfo)
{
    if (activityType != QLatin1StringView(kActivityType))
        return std::nullopt;
    // A missing key gives an invalid QVariant, which the type check turns away.
    const QVariant identifier = userInfo.value(QString::fromLatin1(kActivityIdentifierKey));
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUuid id = QUuid::fromString(identifier.toString());
    // fromString() answers malformed text with the null UUID, so this also catches text that is no
    // UUID.
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace SpotlightIndex

} // namespace pelko
