#pragma once
// Which records a fetch from a LibraryStore returns and in what order. A filter names properties by key (the
// record's Property enumeration) and runs twice with one meaning: as SQL over saved rows, with every value
// bound, and in memory over records with unsaved changes.
#include "model/stored_record.h"

#include <QMetaType>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace pelko {

class RecordFilter
{
public:
    enum class Op {
        equal,    // absent equals absent
        notEqual, // absent differs from every value
        less,
        lessOrEqual,
        greater,
        greaterOrEqual,
        contains, // a text property containing the text, case-sensitive
        isAbsent,
        isPresent,
    };

    // Matches every record.
    RecordFilter() = default;

    template<typename Property>
        requires std::is_enum_v<Property>
    static RecordFilter where(Property property, Op op, StoredValue value = {})
    {
        return condition(int(property), op, std::move(value));
    }
    static RecordFilter condition(int property, Op op, StoredValue value);

    friend RecordFilter operator&&(const RecordFilter &a, const RecordFilter &b);
    friend RecordFilter operator||(const RecordFilter &a, const RecordFilter &b);

    bool matchesEverything() const { return !m_node; }
    bool matches(const StoredRecord &record) const;
    // matches() for each of `records` (false for a null one), the answers in their order. A search tests thousands
    // of candidates spread over memory: reading each one's text only when its turn comes would wait on memory for
    // every one of them, so the texts of the records ahead are fetched while one is tested.
    std::vector<char> matchEach(std::span<const StoredRecord *const> records) const;
    // What `contains` answers for a text: QString::contains, case-sensitive, quicker for the short needles a search
    // types first (it looks for the needle's first two characters eight places at a time).
    static bool textContains(QStringView text, QStringView needle);

    // How a store narrows `contains` with an index of its own: a condition that holds for every row whose
    // `property` contains `text` (and may hold for others), its values appended to `bindings`; nothing where the
    // index cannot help.
    using ContainsCandidates =
        std::function<std::optional<QString>(int property, const QString &text, QVariantList &bindings)>;
    // A condition with "?" for every value, the values appended to `bindings` in order. Where `candidates`
    // narrows a `contains`, the condition stands in for the exact test, and the rows selected are a superset of
    // the matching ones: the caller still tests each of them.
    QString sql(const RecordSchema &schema, QVariantList &bindings, const ContainsCandidates &candidates = {}) const;

    struct Node;

private:
    explicit RecordFilter(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

struct SortOrder {
    int property;
    bool ascending = true;

    template<typename Property>
        requires std::is_enum_v<Property>
    static SortOrder by(Property property, bool ascending = true)
    {
        return SortOrder{int(property), ascending};
    }
};

struct RecordQuery {
    RecordFilter filter;
    // Ties keep the order of the rows in the store, unsaved new records last.
    std::vector<SortOrder> sort;
    // The first this many of the sorted result, the same as the whole result cut there; a store reads only the
    // rows it answers with (and the sort's values of the others).
    std::optional<qsizetype> limit;
};

// A stored value as the database binds it: dates as seconds, UUIDs as upper-case text, booleans as 0 or 1,
// texts and bytes never NULL unless absent.
QVariant sqlValue(const StoredValue &value);
// The same for a statement that writes it, where the placeholder of a text is sqlTextPlaceholder(): a text goes as
// its UTF-8 bytes, which the database keeps as they are, instead of as UTF-16, which SQLite converts a character
// at a time (a lecture's text is tens of kilobytes). Texts that are not valid UTF-16 keep SQLite's conversion.
QVariant sqlValueToWrite(const StoredValue &value);
inline constexpr QLatin1StringView sqlTextPlaceholder{"CAST(? AS TEXT)"};
// A column read back into the property's type; `isNull` is the database's NULL.
StoredValue storedValueFromSql(const QVariant &value, bool isNull, const PropertyInfo &property);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::RecordFilter)
