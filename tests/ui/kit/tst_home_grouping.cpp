#include "core/calendar.h"
#include "support/test_registry.h"
#include "ui/kit/home_grouping.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

class HomeGroupingTest : public QObject
{
    Q_OBJECT
    struct Item {
        QString name;
        Date createdAt;
    };
    static Date at(const char *iso)
    {
        QDateTime local = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
        local.setTimeZone(QTimeZone("Europe/Berlin"));
        return Date::fromDateTime(local);
    }

private Q_SLOTS:
    void groupsByDayNewestFirst()
    {
        const Calendar calendar(u"gregorian"_s, u"Europe/Berlin"_s);
        const QList<Item> items{{u"a"_s, at("2024-03-04T09:00:00")},
                                {u"b"_s, at("2024-03-05T00:30:00")},
                                {u"c"_s, at("2024-03-04T23:59:00")},
                                {u"d"_s, at("2024-03-04T09:00:00")}};
        const auto groups = HomeGrouping::groups(items, calendar, [](const Item &item) { return item.createdAt; });
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].day, at("2024-03-05T00:00:00"));
        QCOMPARE(groups[1].day, at("2024-03-04T00:00:00"));
        QStringList names;
        for (const Item &item : groups[1].items)
            names << item.name;
        // Newest first; a and d were made at the same moment and keep their order.
        QCOMPARE(names, (QStringList{u"c"_s, u"a"_s, u"d"_s}));
        QVERIFY(HomeGrouping::groups(QList<Item>{}, calendar, [](const Item &item) { return item.createdAt; })
                    .isEmpty());
    }

    // A large library is listed newest first: its days are found by one walk that asks for a day only where one
    // begins, and they come out as from any other order, across a change of the clocks.
    void listedInOrderAsksOncePerDay()
    {
        const Calendar calendar(u"gregorian"_s, u"Europe/Berlin"_s);
        QList<Item> newestFirst;
        // Every 40 minutes from the 2nd of April back over the night the clocks moved (31 March).
        for (int i = 0; i < 200; ++i)
            newestFirst.append({QString::number(i), at("2024-04-02T23:50:00").addingTimeInterval(-2400.0 * i)});
        newestFirst.append({u"same moment"_s, newestFirst.last().createdAt});
        int asked = 0;
        const auto dayOf = [&](Date date) {
            ++asked;
            return calendar.startOfDay(date);
        };
        const auto createdAt = [](const Item &item) { return item.createdAt; };
        const auto walked = HomeGrouping::groupsByDay(newestFirst, createdAt, dayOf);
        QCOMPARE(walked.size(), 6); // 28 March to 2 April
        QCOMPARE(asked, walked.size());
        QCOMPARE(walked[2].day, at("2024-03-31T00:00:00"));
        QCOMPARE(walked[2].items.size(), 35); // a day of 23 hours

        QList<Item> shuffled = newestFirst;
        std::reverse(shuffled.begin(), shuffled.end());
        std::swap(shuffled[3], shuffled[150]);
        const auto sorted = HomeGrouping::groups(shuffled, calendar, createdAt);
        QCOMPARE(sorted.size(), walked.size());
        for (qsizetype g = 0; g < walked.size(); ++g) {
            QCOMPARE(sorted[g].day, walked[g].day);
            QStringList walkedNames;
            QStringList sortedNames;
            for (const Item &item : walked[g].items)
                walkedNames << item.name;
            for (const Item &item : sorted[g].items)
                sortedNames << item.name;
            // The two made at the same moment come in the order they were given.
            if (g == walked.size() - 1)
                std::swap(sortedNames[sortedNames.size() - 1], sortedNames[sortedNames.size() - 2]);
            QCOMPARE(sortedNames, walkedNames);
        }
    }
};

PELKO_TEST(HomeGroupingTest)

} // namespace pelko

#include "tst_home_grouping.moc"
