#pragma once
// The process-wide cache of decoded project blobs, keyed by blob kind and recording id. An entry is reused while
// the caller's bytes equal the bytes it was decoded from, so views and background work that read the same
// transcript again pay one byte comparison instead of a decode. Safe from any thread: one lock guards the map
// and is held only for a lookup or a store, never while decoding. A failed decode is not cached.
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/stored_object_reader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace pelko {

class DecodeCache
{
public:
    // The kinds other subsystems share with the project's getters.
    static constexpr QStringView kTranscript = u"t";
    static constexpr QStringView kSummary = u"s";
    static constexpr QStringView kSummaryDocument = u"d";
    static constexpr QStringView kNotesDocument = u"n";
    static constexpr QStringView kTranslations = u"tr";
    static constexpr QStringView kConversations = u"c";
    static constexpr QStringView kSearchTranscript = u"searchTranscript";
    // Above this many entries the next store empties the whole map first: no per-entry bookkeeping at all.
    static constexpr qsizetype kBound = 1500;

    DecodeCache() = default;
    static DecodeCache &shared();

    // A list blob (transcript, translation or chat) of element type T; nothing when it does not decode.
    template<typename T>
    std::optional<QList<T>> decode(QStringView kind, const QUuid &id, const QByteArray &data)
    {
        return cached<QList<T>>(kind, id, data, [](const QByteArray &bytes) { return decodeStoredList<T>(bytes); });
    }
    std::optional<SummaryDocument> document(QStringView kind, const QUuid &id, const QByteArray &data);
    // Kind "s", read leniently as a model reply is.
    std::optional<MeetingSummary> summary(const QUuid &id, const QByteArray &data);
    // Kind "searchTranscript": the transcript's lines joined by line feeds, lower-cased; the empty text when the
    // transcript does not decode.
    QString transcriptText(const QUuid &id, const QByteArray &data);

    qsizetype count() const;
    void clear();
    // How many decodes ran (misses); for tests and benchmarks.
    qint64 decodeCount() const { return m_decodes.load(std::memory_order_relaxed); }

private:
    struct Key {
        QString kind;
        QUuid id;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) noexcept { return qHashMulti(seed, key.kind, key.id); }
    };
    struct Entry {
        QByteArray bytes;
        std::any value; // std::shared_ptr<const T>
    };

    std::any lookup(const Key &key, const QByteArray &data) const;
    void store(Key key, QByteArray data, std::any value);

    template<typename T, typename Decode>
    std::optional<T> cached(QStringView kind, const QUuid &id, const QByteArray &data, Decode decode)
    {
        Key key{kind.toString(), id};
        const std::any hit = lookup(key, data);
        if (const auto *value = std::any_cast<std::shared_ptr<const T>>(&hit))
            return **value;
        m_decodes.fetch_add(1, std::memory_order_relaxed);
        std::optional<T> decoded = decode(data);
        if (!decoded)
            return std::nullopt;
        store(std::move(key), data, std::make_shared<const T>(*decoded));
        return decoded;
    }

    mutable std::mutex m_lock;
    QHash<Key, Entry> m_store;
    std::atomic<qint64> m_decodes = 0;
};

} // namespace pelko
