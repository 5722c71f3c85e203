#pragma once
// Which recordings the home library shows: all of them, or those filed in one course folder. Held by the router
// for the running application; never stored or sent.
#include <QHashFunctions>
#include <QUuid>
#include <optional>

namespace pelko {

class LibraryFilter
{
public:
    static LibraryFilter all() { return LibraryFilter(); }
    static LibraryFilter category(const QUuid &id) { return LibraryFilter(id); }

    bool isAll() const { return !m_category.has_value(); }
    // The folder's id for a folder filter; nothing for all.
    std::optional<QUuid> categoryID() const { return m_category; }

    bool operator==(const LibraryFilter &) const = default;

    // The case (0 for all, 1 for a folder), then the folder's id.
    friend size_t qHash(const LibraryFilter &filter, size_t seed = 0) noexcept
    {
        return filter.m_category ? qHashMulti(seed, 1, *filter.m_category) : qHashMulti(seed, 0);
    }

private:
    LibraryFilter() = default;
    explicit LibraryFilter(const QUuid &id) : m_category(id) {}
    std::optional<QUuid> m_category;
};

} // namespace pelko
