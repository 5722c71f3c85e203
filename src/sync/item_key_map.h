#pragma once
// A map from sync item keys ("recording/<UUID>", ...) to what was last exchanged for each, shaped like the QHash it
// replaces but packed: the sync bookkeeping of a library of 100,000 recordings held three tables of them, about
// 440 bytes an item in texts and hash nodes, 44 MB in all. A key of a known kind and an upper-case UUID is kept as
// a kind number and the UUID's 16 bytes, a SHA-256 fingerprint in lower-case hex as its 32 bytes; entries sit one
// after another in one array, found through an open-addressing index of 32-bit slots. Any other key or value (a
// marker, a kind of the future, a key damaged on the disk) is kept as its text, so nothing reads back other than
// it was put in. Copies share the data until one of them changes (as QHash's do), so a copy handed to the pool
// costs nothing.
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace pelko {

// How a value type is packed; the value is kept as text (or as itself) when `pack` gives nothing.
template<typename V>
struct ItemKeyMapValue;

template<>
struct ItemKeyMapValue<QString> {
    // A SHA-256 digest: 64 lower-case hex digits as text.
    using Packed = std::array<unsigned char, 32>;
    static std::optional<Packed> pack(const QString &value);
    static QString unpack(const Packed &packed);
    static bool matches(const Packed &packed, const QString &value);
};

template<>
struct ItemKeyMapValue<bool> {
    using Packed = bool;
    static std::optional<Packed> pack(bool value) { return value; }
    static bool unpack(Packed packed) { return packed; }
    static bool matches(Packed packed, bool value) { return packed == value; }
};

template<typename V>
class ItemKeyMap
{
    using Codec = ItemKeyMapValue<V>;

public:
    // One packed entry: no padding, so 49 bytes with a fingerprint and 18 with a flag.
    struct Entry {
        std::array<unsigned char, 16> id;
        unsigned char kind;
        typename Codec::Packed value;
    };

    class const_iterator
    {
    public:
        QString key() const;
        V value() const;
        V operator*() const { return value(); }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_at == other.m_at && m_text == other.m_text; }

    private:
        friend class ItemKeyMap;
        const_iterator(const ItemKeyMap *map, qsizetype at, typename QHash<QString, V>::const_iterator text)
            : m_map(map), m_at(at), m_text(text)
        {
        }
        const ItemKeyMap *m_map;
        // Into the packed entries while below their count, then into the texts.
        qsizetype m_at;
        typename QHash<QString, V>::const_iterator m_text;
    };

    ItemKeyMap();
    ItemKeyMap(std::initializer_list<std::pair<QString, V>> entries);

    qsizetype size() const { return qsizetype(d->entries.size()) + d->texts.size(); }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &key) const { return constFind(key) != cend(); }
    // The key's value, or a default-made one (an empty text, false) without it.
    V value(const QString &key, const V &fallback = V()) const;
    // Whether the key holds exactly this value, read without making the value's text.
    bool holds(const QString &key, const V &value) const;
    void insert(const QString &key, const V &value);
    // How many entries went (0 or 1).
    qsizetype remove(const QString &key);
    void clear();
    // Room for this many entries without growing (or, below the present count, nothing).
    void reserve(qsizetype count);
    QList<QString> keys() const;

    const_iterator constFind(const QString &key) const;
    const_iterator cbegin() const { return const_iterator(this, 0, d->texts.cbegin()); }
    const_iterator cend() const { return const_iterator(this, qsizetype(d->entries.size()), d->texts.cend()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    // Equal when they hold the same keys with the same values, however each is kept.
    bool operator==(const ItemKeyMap &other) const;

    // What is kept packed and what as text: a packed map has no texts at all. For tests and measurements.
    qsizetype packedCount() const { return qsizetype(d->entries.size()); }
    qsizetype textCount() const { return d->texts.size(); }
    // The bytes the packed entries and their index take.
    qsizetype packedBytes() const
    {
        return qsizetype(d->entries.capacity() * sizeof(Entry) + d->slots.capacity() * sizeof(quint32));
    }

private:
    struct Data : QSharedData {
        std::vector<Entry> entries;
        // Open addressing with linear probing: each slot holds an index into `entries` or kEmpty; the count of
        // slots is a power of two kept at least a third larger than the entries'.
        std::vector<quint32> slots;
        QHash<QString, V> texts;
    };
    static constexpr quint32 kEmpty = 0xffffffffu;

    // The slot holding the entry of this kind and id, or the empty slot where it would go.
    size_t slotOf(const Data &data, unsigned char kind, const std::array<unsigned char, 16> &id) const;
    static size_t homeOf(const Data &data, unsigned char kind, const std::array<unsigned char, 16> &id);
    static void rehash(Data &data, size_t slotCount);
    void removeEntryAt(size_t slot);

    QSharedDataPointer<Data> d;
};

// The key's kind number and UUID bytes when it is one that packs.
struct PackedItemKey {
    unsigned char kind;
    std::array<unsigned char, 16> id;

    static std::optional<PackedItemKey> of(const QString &key);
    QString text() const;
};

using ItemFingerprints = ItemKeyMap<QString>;
using ItemFlags = ItemKeyMap<bool>;

extern template class ItemKeyMap<QString>;
extern template class ItemKeyMap<bool>;

} // namespace pelko
