#pragma once
// Recordings grouped by the day they were created, newest day first, for the library.
#include "core/calendar.h"
#include "core/date.h"

#include <QList>
#include <algorithm>
#include <map>

namespace pelko::HomeGrouping {

template<typename Item>
struct Group {
    Date day; // the start of the day
    QList<Item> items;
};

// `createdAt(item)` gives an item's creation date. Within a day items go newest first; equal dates keep the
// input order.
template<typename Item, typename CreatedAt>
QList<Group<Item>> groups(const QList<Item> &items, const Calendar &calendar, CreatedAt createdAt)
{
    std::map<Date, QList<Item>, std::greater<>> byDay;
    for (const Item &item : items)
        byDay[calendar.startOfDay(createdAt(item))].append(item);
    QList<Group<Item>> result;
    result.reserve(qsizetype(byDay.size()));
    for (auto &[day, dayItems] : byDay) {
        std::stable_sort(dayItems.begin(), dayItems.end(),
                         [&](const Item &a, const Item &b) { return createdAt(b) < createdAt(a); });
        result.append(Group<Item>{day, std::move(dayItems)});
    }
    return result;
}

} // namespace pelko::HomeGrouping
