#pragma once
// The pages of the main window. Two of them show one item and carry its identifier; two routes are the same page
// when they are the same kind and, for those two, name the same item.
#include <QHashFunctions>
#include <QUuid>
#include <optional>

namespace pelko {

class Route
{
public:
    enum class Kind { home, settings, upload, workspace, detail, trash, events, today, review, reviewSet };

    static Route home() { return Route(Kind::home); }
    static Route settings() { return Route(Kind::settings); }
    static Route upload() { return Route(Kind::upload); }
    static Route workspace() { return Route(Kind::workspace); }
    static Route detail(const QUuid &recordingID) { return Route(Kind::detail, recordingID); }
    static Route trash() { return Route(Kind::trash); }
    static Route events() { return Route(Kind::events); }
    static Route today() { return Route(Kind::today); }
    static Route review() { return Route(Kind::review); }
    static Route reviewSet(const QUuid &setID) { return Route(Kind::reviewSet, setID); }

    Kind kind() const { return m_kind; }
    // The recording of a detail page, the set of a review-set page; nothing for every other page.
    std::optional<QUuid> id() const { return m_id; }

    bool operator==(const Route &) const = default;

    // The kind, then the identifier where the page has one.
    friend size_t qHash(const Route &route, size_t seed = 0) noexcept
    {
        const int kind = int(route.m_kind);
        return route.m_id ? qHashMulti(seed, kind, *route.m_id) : qHashMulti(seed, kind);
    }

private:
    explicit Route(Kind kind, std::optional<QUuid> id = std::nullopt) : m_kind(kind), m_id(id) {}
    Kind m_kind;
    std::optional<QUuid> m_id;
};

} // namespace pelko
