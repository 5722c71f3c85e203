/*
 * Keeps decoded blobs in one locked map and hands out copies of them while the bytes still match.
 * The typed getters go through cached(): a lookup, on a miss a decode with no lock held, then a
 * store. Two threads that miss together therefore both decode, and the later store replaces the
 * earlier entry.
 */
#include "model/decode_cache.h"

#include "model/transcript_segment.h"

namespace pelko {

DecodeCache &DecodeCache::shared()
{
    static DecodeCache cache;
    return cache;
}

std::any DecodeCache::lookup(const Key &key, const QByteArray &data) const
{
    const std::lock_guard locker(m_lock);
    const auto it = m_store.constFind(key);
    if (it == m_store.cend())
        return {};
    const QByteArray &bytes = it->bytes;
    // An unmodified copy of a QByteArray shares its buffer, so equal pointer and size settle the
    // match without reading the bytes.
    const bool same = (bytes.constData() == data.constData() && bytes.size() == data.size()) || bytes == data;
    return same ? it->value : std::any();
}

void DecodeCache::store(Key key, QByteArray data, std::any value)
{
    // Declared before the lock guard because locals are destroyed in reverse order.
    QHash<Key, Entry> dropped; // freed after the lock is released
    const std::lock_guard locker(m_lock);
    // The size is tested before inserting, so the map can reach 1501 entries; the store after that
    // leaves just its own.
    if (m_store.size() > kBound)
        dropped.swap(m_store);
    m_store.insert(std::move(key), Entry{std::move(data), std::move(value)});
}

std::optional<SummaryDocument> DecodeCache::document(QStringView kind, const QUuid &id, const QByteArray &data)
{
    return cached<SummaryDocument>(kind, id, data,
                                   [](const QByteArray &bytes) { return SummaryDocument::decode(bytes); });
}

std::optional<MeetingSummary> DecodeCache::summary(const QUuid &id, const QByteArray &data)
{
    return cached<MeetingSummary>(kSummary, id, data, [](const QByteArray &bytes) -> std::optional<MeetingSummary> {
        auto summary = MeetingSummary::decode(bytes);
        return summary ? std::optional(std::move(*summary)) : std::nullopt;
    });
}

QString DecodeCache::transcriptText(const QUuid &id, const QByteArray &data)
{
    // The inner decode caches the segments under their own kind as well, which works because
    // cached() holds no lock while decoding. A transcript that does not decode becomes a present
    // but empty text, so that result is cached too.
    const auto text = cached<QString>(kSearchTranscript, id, data, [this, &id](const QByteArray &bytes) {
        const auto segments = decode<TranscriptSegment>(kTranscript, id, bytes);
        return std::optional(segments ? TranscriptSegment::joinedText(*segments).toLower() : QString());
    });
    return text.value_or(QString());
}

qsizetype DecodeCache::count() const
{
    const std::lock_guard locker(m_lock);
    return m_store.size();
}

void DecodeCache::clear()
{
    QHash<Key, Entry> dropped;
    const std::lock_guard locker(m_lock);
    dropped.swap(m_store);
}

} // namespace pelko
