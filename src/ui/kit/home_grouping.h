#pragma once
// Recordings grouped by the day they were created, newest day first, for the library.
#include "core/calendar.h"
#include "core/date.h"

#include <QList>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace pelko::HomeGrouping {

template<typename Item>
struct Group {
    Date day; // the start of the day
    QList<Item> items;
};

// `createdAt(item)` gives an item's creation date and `dayOf(date)` the start of its day. Within a day items go
// newest first; equal dates keep the input order.
template<typename Item, typename CreatedAt, typename DayOf>
QList<Group<Item>> groupsByDay(const QList<Item> &items, CreatedAt createdAt, DayOf dayOf)
{
    // Each item's date is read once: reading it can cost more than the comparisons of the sort.
    std::vector<std::pair<Date, Item>> dated;
    dated.reserve(size_t(items.size()));
    bool newestFirst = true;
    for (const Item &item : items) {
        const Date created = createdAt(item);
        if (!dated.empty() && dated.back().first < created)
            newestFirst = false;
        dated.emplace_back(created, item);
    }
    if (newestFirst) {
        // Already in order, as the library lists them: one walk, and the day asked for only where a day begins (an
        // item before the current day's start is in an earlier day).
        QList<Group<Item>> result;
        for (const auto &[created, item] : dated) {
            if (result.isEmpty() || created < result.back().day)
                result.append(Group<Item>{dayOf(created), {}});
            result.back().items.append(item);
        }
        return result;
    }
    std::map<Date, QList<std::pair<Date, Item>>, std::greater<>> byDay;
    for (const auto &[created, item] : dated)
        byDay[dayOf(created)].append({created, item});
    QList<Group<Item>> result;
    result.reserve(qsizetype(byDay.size()));
    for (auto &[day, dated] : byDay) {
        std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
        QList<Item> dayItems;
        dayItems.reserve(dated.size());
        for (const auto &entry : std::as_const(dated))
            dayItems.append(entry.second);
        result.append(Group<Item>{day, std::move(dayItems)});
    }
    return result;
}

// The same with the days of `calendar`.
template<typename Item, typename CreatedAt>
QList<Group<Item>> groups(const QList<Item> &items, const Calendar &calendar, CreatedAt createdAt)
{
    return groupsByDay(items, createdAt, [&calendar](Date date) { return calendar.startOfDay(date); });
}

} // namespace pelko::HomeGrouping
