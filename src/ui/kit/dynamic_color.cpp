/*
 * Serves colours from one process-wide hash, building a pair's colour only on a miss; lookup,
 * emptying and insertion share a single lock.
 */
#include "ui/kit/dynamic_color.h"

#include <QHash>
#include <QMutex>

namespace pelko {
namespace dynamic_color_detail {

struct Cache {
    QMutex lock;
    QHash<quint64, AdaptiveColor> colors;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace dynamic_color_detail

AdaptiveColor dynamicColor(ColorValue light, ColorValue dark)
{
    auto &cache = dynamic_color_detail::cache();
    // Order matters: light 1 with dark 2 gives 0x100000002, the swapped pair 0x200000001.
    const quint64 key = quint64(light) << 32 | quint64(dark);
    QMutexLocker locker(&cache.lock);
    if (const auto found = cache.colors.constFind(key); found != cache.colors.cend())
        return *found;
    // Checked before inserting, so the count can reach 4001; the next new pair then empties
    // everything first.
    if (cache.colors.size() > kDynamicColorCacheLimit)
        cache.colors = {};
    return *cache.colors.insert(key, AdaptiveColor::fromValues(light, dark));
}

void clearDynamicColorCache()
{
    auto &cache = dynamic_color_detail::cache();
    QMutexLocker locker(&cache.lock);
    cache.colors = {};
}

qsizetype dynamicColorCacheCount()
{
    auto &cache = dynamic_color_detail::cache();
    QMutexLocker locker(&cache.lock);
    return cache.colors.size();
}

} // namespace pelko
