#pragma once
// A folder of the library: one course or recurring meeting. Projects name their folder by its id (their
// categoryID). Stored beside the projects in the library's store, where at most one folder has a given id.
// Lives on the main thread; two folders are equal only when they are the same object.
#include "model/stored_record.h"

namespace pelko {

class CourseCategory : public StoredRecord
{
    Q_OBJECT
public:
    enum class Property : int { id, name, createdAt, sortIndex, colorIndex };
    static constexpr int kPropertyCount = int(Property::colorIndex) + 1;
    static const RecordSchema &storeSchema();

    // A new folder with a new id, made now, without a colour. Not in any store until its creator inserts it.
    CourseCategory(const QString &name, qint64 sortIndex);

    using StoredRecord::setValue;
    using StoredRecord::value;
    StoredValue value(Property property) const { return value(int(property)); }
    bool setValue(Property property, const StoredValue &value) { return setValue(int(property), value); }

    QUuid id() const { return uuid(int(Property::id)); }
    void setId(const QUuid &id) { write(int(Property::id), id); }
    QString name() const { return text(int(Property::name)); }
    void setName(const QString &name) { write(int(Property::name), name); }
    Date createdAt() const { return date(int(Property::createdAt)); }
    void setCreatedAt(Date date) { write(int(Property::createdAt), date); }
    // Folder lists are ordered by it, ascending.
    qint64 sortIndex() const { return integer(int(Property::sortIndex)); }
    void setSortIndex(qint64 index) { write(int(Property::sortIndex), index); }
    // Index into the folder palette; absent, or outside the palette, is the default colour.
    std::optional<qint64> colorIndex() const { return optionalInteger(int(Property::colorIndex)); }
    void setColorIndex(std::optional<qint64> index) { write(int(Property::colorIndex), index); }

private:
    struct RowTag {};
    explicit CourseCategory(RowTag);
};

} // namespace pelko
