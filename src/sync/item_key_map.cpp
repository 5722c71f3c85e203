/*
 * Keeps a map in two stores: an array of packed entries reached through a slot index, and a QHash
 * of texts for what does not pack. Insert decides by PackedItemKey::of and the Codec's pack which
 * store takes a pair, and a key stands in at most one of them. Lookups try the index first and the
 * texts second, and an iterator walks them in that order. Slots hold positions in the entry array,
 * so a step that moves an entry must also correct its slot.
 */
#include "sync/item_key_map.h"

#include <QHashFunctions>
#include <algorithm>
#include <bit>

namespace pelko {

namespace item_key_map_detail {

// The kinds whose ids are UUIDs; a key's kind number is its place here (in memory only).
constexpr std::array<const char16_t *, 7> kKinds = {u"recording",      u"category",    u"timetable", u"reviewset",
                                                    u"reviewprogress", u"manualevent", u"preference"};

// The value of one hex digit of the one case given, or -1.
int hexDigit(char16_t c, bool upper)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    const char16_t a = upper ? u'A' : u'a';
    if (c >= a && c <= a + 5)
        return c - a + 10;
    return -1;
}

char16_t hexChar(int nibble, bool upper)
{
    return char16_t(nibble < 10 ? u'0' + nibble : (upper ? u'A' : u'a') + nibble - 10);
}

// `count` bytes from hex digits of one case, or false.
bool readHex(QStringView text, bool upper, unsigned char *out, size_t count)
{
    // Reads 2 * count characters without a length check, so the caller makes sure they are there.
    // On false, the leading bytes of `out` may already be written. The digits 3 and F give 3 << 4
    // | 15 = 63.
    for (size_t at = 0; at < count; ++at) {
        const int high = hexDigit(text[qsizetype(2 * at)].unicode(), upper);
        const int low = hexDigit(text[qsizetype(2 * at + 1)].unicode(), upper);
        if (high < 0 || low < 0)
            return false;
        out[at] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

void writeHex(const unsigned char *bytes, size_t count, bool upper, QChar *out)
{
    for (size_t at = 0; at < count; ++at) {
        out[2 * at] = hexChar(bytes[at] >> 4, upper);
        out[2 * at + 1] = hexChar(bytes[at] & 0xf, upper);
    }
}

// Where the hyphens of a UUID's text stand, and the hex digits between them.
constexpr std::array<qsizetype, 5> kUuidGroups = {8, 4, 4, 4, 12};

} // namespace item_key_map_detail

std::optional<PackedItemKey> PackedItemKey::of(const QString &key)
{
    using namespace item_key_map_detail;
    // Without a slash cut is -1, with an empty kind 0, and neither packs. For "category/" and a
    // UUID cut is 8 and the size 45, so 45 - 8 - 1 leaves the 36 characters of a UUID's text.
    const qsizetype cut = key.indexOf(u'/');
    if (cut <= 0 || key.size() - cut - 1 != 36)
        return std::nullopt;
    const QStringView kind = QStringView(key).first(cut);
    const auto known = std::find_if(kKinds.begin(), kKinds.end(), [kind](const char16_t *each) {
        return kind == QStringView(each);
    });
    if (known == kKinds.end())
        return std::nullopt;
    PackedItemKey packed{static_cast<unsigned char>(known - kKinds.begin()), {}};
    QStringView id = QStringView(key).sliced(cut + 1);
    unsigned char *out = packed.id.data();
    // The groups fill 4 + 2 + 2 + 2 + 6 = 16 bytes and, with their four hyphens, use up the 36
    // characters checked above, so no slice runs past the end. Lower-case digits are refused
    // because text() writes upper-case ones and the key would come back changed.
    for (size_t group = 0; group < kUuidGroups.size(); ++group) {
        const qsizetype digits = kUuidGroups[group];
        if (!readHex(id.first(digits), true, out, size_t(digits / 2)))
            return std::nullopt;
        out += digits / 2;
        id = id.sliced(digits);
        if (group + 1 < kUuidGroups.size()) {
            if (id.front() != u'-')
                return std::nullopt;
            id = id.sliced(1);
        }
    }
    return packed;
}

QString PackedItemKey::text() const
{
    using namespace item_key_map_detail;
    const QStringView kindText(kKinds[kind]);
    QString key(kindText.size() + 1 + 36, Qt::Uninitialized);
    QChar *out = key.data();
    std::copy(kindText.begin(), kindText.end(), out);
    out += kindText.size();
    *out++ = u'/';
    const unsigned char *bytes = id.data();
    for (size_t group = 0; group < kUuidGroups.size(); ++group) {
        const qsizetype digits = kUuidGroups[group];
        writeHex(bytes, size_t(digits / 2), true, out);
        bytes += digits / 2;
        out += digits;
        if (group + 1 < kUuidGroups.size())
            *out++ = u'-';
    }
    return key;
}

std::optional<ItemKeyMapValue<QString>::Packed> ItemKeyMapValue<QString>::pack(const QString &value)
{
    Packed packed;
    // The size is tested first, as readHex would run past the end of a shorter text.
    if (value.size() != 64 || !item_key_map_detail::readHex(value, false, packed.data(), packed.size()))
        return std::nullopt;
    return packed;
}

QString ItemKeyMapValue<QString>::unpack(const Packed &packed)
{
    QString text(64, Qt::Uninitialized);
    item_key_map_detail::writeHex(packed.data(), packed.size(), false, text.data());
    return text;
}

bool ItemKeyMapValue<QString>::matches(const Packed &packed, const QString &value)
{
    const std::optional<Packed> other = pack(value);
    return other && *other == packed;
}

template<typename V>
QString ItemKeyMap<V>::const_iterator::key() const
{
    // A position below the entry count means a packed entry; one equal to it means that `m_text`
    // counts. Inserts and removals change that count, so an iterator holds good only while its map
    // is left unchanged.
    const Data &data = *m_map->d;
    if (m_at < qsizetype(data.entries.size())) {
        const Entry &entry = data.entries[size_t(m_at)];
        return PackedItemKey{entry.kind, entry.id}.text();
    }
    return m_text.key();
}

template<typename V>
V ItemKeyMap<V>::const_iterator::value() const
{
    const Data &data = *m_map->d;
    if (m_at < qsizetype(data.entries.size()))
        return Codec::unpack(data.entries[size_t(m_at)].value);
    return m_text.value();
}

template<typename V>
typename ItemKeyMap<V>::const_iterator &ItemKeyMap<V>::const_iterator::operator++()
{
    if (m_at < qsizetype(m_map->d->entries.size()))
        ++m_at;
    else
        ++m_text;
    return *this;
}

template<typename V>
ItemKeyMap<V>::ItemKeyMap() : d(new Data)
{
}

template<typename V>
ItemKeyMap<V>::ItemKeyMap(std::initializer_list<std::pair<QString, V>> entries) : d(new Data)
{
    for (const auto &[key, value] : entries)
        insert(key, value);
}

template<typename V>
size_t ItemKeyMap<V>::homeOf(const Data &data, unsigned char kind, const std::array<unsigned char, 16> &id)
{
    // The mask works as a modulo because the slot count is a power of two. With no slots at all it
    // would wrap around, so callers make sure that there are some.
    const size_t hash = qHashBits(id.data(), id.size(), QHashSeed::globalSeed() ^ kind);
    return hash & (data.slots.size() - 1);
}

template<typename V>
size_t ItemKeyMap<V>::slotOf(const Data &data, unsigned char kind, const std::array<unsigned char, 16> &id) const
{
    // The search ends because the load limit leaves some slots empty. An entry may sit past its
    // home, even wrapped round to the first slots, so the run is followed up to a match or an
    // empty slot.
    const size_t mask = data.slots.size() - 1;
    for (size_t slot = homeOf(data, kind, id);; slot = (slot + 1) & mask) {
        const quint32 at = data.slots[slot];
        if (at == kEmpty)
            return slot;
        const Entry &entry = data.entries[at];
        if (entry.kind == kind && entry.id == id)
            return slot;
    }
}

template<typename V>
void ItemKeyMap<V>::rehash(Data &data, size_t slotCount)
{
    data.slots.assign(slotCount, kEmpty);
    const size_t mask = slotCount - 1;
    for (size_t at = 0; at < data.entries.size(); ++at) {
        size_t slot = homeOf(data, data.entries[at].kind, data.entries[at].id);
        while (data.slots[slot] != kEmpty)
            slot = (slot + 1) & mask;
        data.slots[slot] = quint32(at);
    }
}

template<typename V>
void ItemKeyMap<V>::reserve(qsizetype count)
{
    if (count <= qsizetype(d->entries.size()))
        return;
    Data &data = *d;
    data.entries.reserve(size_t(count));
    // At most three quarters of the slots in use.
    const size_t wanted = std::bit_ceil(size_t(count) + size_t(count) / 3 + 1);
    // For 11 entries 11 + 3 + 1 = 15 gives 16 slots, for 12 entries 12 + 4 + 1 = 17 gives 32. An
    // index that is already larger is not shrunk.
    if (wanted > data.slots.size())
        rehash(data, wanted);
}

template<typename V>
typename ItemKeyMap<V>::const_iterator ItemKeyMap<V>::constFind(const QString &key) const
{
    const Data &data = *d;
    if (const std::optional<PackedItemKey> packed = PackedItemKey::of(key)) {
        if (!data.slots.empty()) {
            const quint32 at = data.slots[slotOf(data, packed->kind, packed->id)];
            if (at != kEmpty)
                return const_iterator(this, qsizetype(at), data.texts.cbegin());
        }
    }
    // A key that packs may still stand in the texts, because its value did not pack, so a miss in
    // the index does not settle the lookup.
    const auto text = data.texts.constFind(key);
    if (text == data.texts.cend())
        return cend();
    return const_iterator(this, qsizetype(data.entries.size()), text);
}

template<typename V>
V ItemKeyMap<V>::value(const QString &key, const V &fallback) const
{
    const const_iterator found = constFind(key);
    return found == cend() ? fallback : found.value();
}

template<typename V>
bool ItemKeyMap<V>::holds(const QString &key, const V &value) const
{
    const const_iterator found = constFind(key);
    if (found == cend())
        return false;
    if (found.m_at < qsizetype(d->entries.size()))
        return Codec::matches(d->entries[size_t(found.m_at)].value, value);
    return found.m_text.value() == value;
}

template<typename V>
void ItemKeyMap<V>::insert(const QString &key, const V &value)
{
    // Key and value must both pack. The test below asks whether there is a packed value, not what
    // it is, so a flag of false packs just as true does.
    const std::optional<PackedItemKey> packedKey = PackedItemKey::of(key);
    const std::optional<typename Codec::Packed> packedValue =
        packedKey ? Codec::pack(value) : std::optional<typename Codec::Packed>();
    if (!packedValue) {
        // A packed key with a value kept as text (a marker) leaves its packed entry for the text.
        remove(key);
        d->texts.insert(key, value);
        return;
    }
    Data &data = *d;
    // The key may stand in the texts from an earlier value that did not pack. Left there, it would
    // be counted twice and show up again once the packed entry is removed.
    if (!data.texts.isEmpty())
        data.texts.remove(key);
    // Growth comes before slotOf, since a rehash makes slot numbers stale, and it gives an empty
    // map its first 16 slots. These take 12 entries: for a 13th, 13 * 4 = 52 exceeds 16 * 3 = 48
    // and the index doubles to 32.
    if (data.slots.empty() || (data.entries.size() + 1) * 4 > data.slots.size() * 3)
        rehash(data, std::max<size_t>(16, data.slots.size() * 2));
    const size_t slot = slotOf(data, packedKey->kind, packedKey->id);
    if (data.slots[slot] != kEmpty) {
        data.entries[data.slots[slot]].value = *packedValue;
        return;
    }
    data.slots[slot] = quint32(data.entries.size());
    data.entries.push_back(Entry{packedKey->id, packedKey->kind, *packedValue});
}

template<typename V>
void ItemKeyMap<V>::removeEntryAt(size_t slot)
{
    Data &data = *d;
    const quint32 at = data.slots[slot];
    const size_t mask = data.slots.size() - 1;
    // Backward-shift deletion: each later entry of the run moves into the gap when its home lies at or before it,
    // so no lookup ever stops early at the emptied slot.
    size_t gap = slot;
    for (size_t next = (gap + 1) & mask; data.slots[next] != kEmpty; next = (next + 1) & mask) {
        const Entry &entry = data.entries[data.slots[next]];
        const size_t home = homeOf(data, entry.kind, entry.id);
        // Distances are taken round the end of the index. With 16 slots, gap 15 and next 0, an
        // entry whose home is 14 is 2 from home and 1 from the gap, so it moves; one whose home is
        // 0 stays.
        if (((next - home) & mask) >= ((next - gap) & mask)) {
            data.slots[gap] = data.slots[next];
            gap = next;
        }
    }
    data.slots[gap] = kEmpty;
    // The last entry takes the removed one's place in the array, so the entries stay one run.
    const quint32 last = quint32(data.entries.size() - 1);
    // The lookup needs the index already closed up and the last entry still in the array. `moved`
    // refers to that entry, so pop_back comes after the copy.
    if (at != last) {
        const Entry &moved = data.entries[last];
        data.slots[slotOf(data, moved.kind, moved.id)] = at;
        data.entries[at] = moved;
    }
    data.entries.pop_back();
}

template<typename V>
qsizetype ItemKeyMap<V>::remove(const QString &key)
{
    if (const std::optional<PackedItemKey> packed = PackedItemKey::of(key)) {
        // Looked up through the const pointer, so a miss does not copy data shared with another
        // map. After a hit, `*d` detaches first and the slot is searched in the map's own data.
        const Data &shared = *std::as_const(d);
        if (!shared.slots.empty() && shared.slots[slotOf(shared, packed->kind, packed->id)] != kEmpty) {
            removeEntryAt(slotOf(*d, packed->kind, packed->id));
            return 1;
        }
    }
    if (!std::as_const(d)->texts.contains(key))
        return 0;
    return d->texts.remove(key) ? 1 : 0;
}

template<typename V>
void ItemKeyMap<V>::clear()
{
    // Copies that share the old data keep it, and nothing is duplicated just to be emptied.
    d = new Data;
}

template<typename V>
QList<QString> ItemKeyMap<V>::keys() const
{
    QList<QString> keys;
    keys.reserve(size());
    for (const Entry &entry : d->entries)
        keys.append(PackedItemKey{entry.kind, entry.id}.text());
    for (auto text = d->texts.cbegin(); text != d->texts.cend(); ++text)
        keys.append(text.key());
    return keys;
}

template<typename V>
bool ItemKeyMap<V>::operator==(const ItemKeyMap &other) const
{
    if (size() != other.size())
        return false;
    // With equal sizes and no key held twice, finding each entry in the other map is enough. The
    // order is not compared, as it depends on earlier inserts and removals.
    for (auto entry = cbegin(); entry != cend(); ++entry) {
        if (!other.holds(entry.key(), entry.value()))
            return false;
    }
    return true;
}

template class ItemKeyMap<QString>;
template class ItemKeyMap<bool>;

} // namespace pelko
