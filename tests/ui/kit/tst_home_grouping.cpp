#include "core/calendar.h"
#include "support/test_registry.h"
#include "ui/kit/home_grouping.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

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
};

PELKO_TEST(HomeGroupingTest)

} // namespace pelko

#include "tst_home_grouping.moc"
