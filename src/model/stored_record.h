#pragma once
// The shared machinery of the library's stored records (projects and course folders): values held by property
// index, access by key, change announcements, and the link to the store that keeps them. A record lives on the
// main thread; it is owned by its creator until inserted into a store, then by the store.
#include "model/stored_value.h"

#include <QLatin1StringView>
#include <QObject>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pelko {

class LibraryStore;
class StoredRecord;

struct PropertyInfo {
    QLatin1StringView name;
    StoredType type;
    bool optional = false;
    // Kept apart from the row, so that large values are read only when asked for.
    bool external = false;
    bool unique = false;
    // The value of a new record and of a stored row that lacks the property; absent where the default is made
    // fresh for each record (a new id, the current time) or where the schema declares none.
    StoredValue defaultValue = {};
};

struct RecordSchema {
    // The entity's name in the store.
    QLatin1StringView entity;
    std::span<const PropertyInfo> properties;
    // A record with no values yet, to be filled from a stored row.
    StoredRecord *(*makeForRow)();

    int indexOf(QStringView name) const; // -1 for no such property
};

// What a record asks of the store that holds it.
class RecordContext
{
public:
    virtual void recordChanged(StoredRecord &record, int property) = 0;
    // The stored value of an external property; nothing when it cannot be read now.
    virtual std::optional<StoredValue> loadExternal(const StoredRecord &record, int property) = 0;

protected:
    ~RecordContext() = default;
};

class StoredRecord : public QObject
{
    Q_OBJECT
public:
    const RecordSchema &schema() const { return m_schema; }

    // Access by key behaves as the typed getter and setter do: reading an external property loads it, and
    // writing announces the change even when the value is the same.
    StoredValue value(int property) const;
    // The same value in place, for a reader that only looks at it (a filter testing thousands of records): no copy,
    // so a long text's shared data is not written to. Valid until the record is next written or read back from its
    // store (a write may move the values it holds); reading does not move them.
    const StoredValue &valueInPlace(int property) const;
    // Writes nothing and answers false when the value does not fit the property's type.
    bool setValue(int property, const StoredValue &value);
    // Whether the property holds no value, without loading an external one.
    bool isAbsent(int property) const;
    // Whether the store holds a value of the property that it has not read yet: it is read when first asked for.
    bool isUnread(int property) const { return (m_unloaded & (quint64(1) << property)) != 0; }

    // The store holding the record, or nothing before it is inserted and after it is removed.
    RecordContext *context() const { return m_context; }
    // Properties written since the record was last saved or read.
    bool hasChanges() const { return m_changed != 0; }
    // Changes whenever any value may have changed (written, read from the store, loaded) and is never shared by
    // two records, even one made where a deleted one was: a value worked out from the record and kept beside
    // this number is still right while the number is the same.
    quint64 revision() const { return m_revision; }

Q_SIGNALS:
    // After every write of a property; `property` is the index in the record's Property enumeration.
    void changed(int property);

protected:
    // Every property reads as its schema default (absent where there is none) until written or filled from a row.
    explicit StoredRecord(const RecordSchema &schema);
    // Every property at its schema default.
    void applySchemaDefaults();

    QString text(int property) const;
    std::optional<QString> optionalText(int property) const;
    qint64 integer(int property) const;
    std::optional<qint64> optionalInteger(int property) const;
    double real(int property) const;
    bool boolean(int property) const;
    QUuid uuid(int property) const;
    std::optional<QUuid> optionalUuid(int property) const;
    Date date(int property) const;
    std::optional<Date> optionalDate(int property) const;
    std::optional<QByteArray> optionalBytes(int property) const;

    template<typename T>
    void write(int property, T value)
    {
        store(property, StoredValue(std::move(value)));
    }
    template<typename T>
    void write(int property, std::optional<T> value)
    {
        store(property, value ? StoredValue(std::move(*value)) : StoredValue());
    }

private:
    friend class LibraryStore;

    void store(int property, StoredValue value);
    const StoredValue &loaded(int property) const;
    void touch() const;
    template<typename T>
    std::optional<T> get(int property) const;

    // The value held for the property: its slot, else the schema's default.
    const StoredValue &held(int property) const;
    // Sets the held value, giving the property a slot only when the value is not its default.
    void hold(int property, StoredValue value);
    // Every value at once, by property index: a record filled from its row.
    void replaceValues(std::vector<StoredValue> values);
    qsizetype slotOf(int property) const;

    const RecordSchema &m_schema;
    // Only the values that are not their property's default have a slot, in property order: most of a record's
    // forty properties keep their default, and a slot for each was the largest part of what a small recording
    // held in memory. A property whose bit is clear in m_slotted holds its default.
    quint64 m_slotted = 0;
    mutable std::unique_ptr<StoredValue[]> m_slots;
    // External properties present in the store and not read yet.
    mutable quint64 m_unloaded = 0;
    quint64 m_changed = 0;
    // The row the record was read from or saved to; 0 before its first save.
    qint64 m_rowKey = 0;
    RecordContext *m_context = nullptr;
    mutable quint64 m_revision = 0;
};

} // namespace pelko
