#include "core/notification_hub.h"
#include "core/settings.h"
#include "support/test_registry.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class ThemeStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Settings::setStandard(std::make_shared<Settings>()); }

    void startsFromTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QVariant>("chosenAt");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<std::optional<double>>("expectedChosenAt");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << u"PelkoBlue"_s << std::optional<double>();
        QTest::newRow("a theme") << QVariant(u"Dusk"_s) << QVariant(1.7e9) << u"Dusk"_s
                                 << std::optional<double>(1.7e9);
        QTest::newRow("no such theme") << QVariant(u"Neon"_s) << QVariant() << u"PelkoBlue"_s << std::optional<double>();
        QTest::newRow("time zero") << QVariant(u"Sage"_s) << QVariant(0.0) << u"Sage"_s << std::optional<double>();
        QTest::newRow("negative time") << QVariant(u"Sage"_s) << QVariant(-5.0) << u"Sage"_s << std::optional<double>();
        QTest::newRow("time of the wrong type")
            << QVariant(u"Sage"_s) << QVariant(u"1700000000"_s) << u"Sage"_s << std::optional<double>();
    }
    void startsFromTheStoredChoice()
    {
        QFETCH(QVariant, choice);
        QFETCH(QVariant, chosenAt);
        QFETCH(QString, theme);
        QFETCH(std::optional<double>, expectedChosenAt);
        Settings &settings = Settings::standard();
        if (choice.isValid())
            settings.setString(ThemeStore::kChoiceKey, choice.toString());
        if (chosenAt.typeId() == QMetaType::Double)
            settings.setDouble(ThemeStore::kChosenAtKey, chosenAt.toDouble());
        else if (chosenAt.isValid())
            settings.setString(ThemeStore::kChosenAtKey, chosenAt.toString());

        ThemeStore store;
        QCOMPARE(store.chosen().id, theme);
        QCOMPARE(store.current().id, theme);
        QCOMPARE(store.chosenAt().has_value(), expectedChosenAt.has_value());
        if (expectedChosenAt)
            QCOMPARE(store.chosenAt()->timeIntervalSince1970(), *expectedChosenAt);
    }

    void aNewThemeNotifiesOnceAndEmptiesTheColourCache()
    {
        ThemeStore store;
        QSignalSpy current(&store, &ThemeStore::currentChanged);
        QSignalSpy chosen(&store, &ThemeStore::chosenChanged);
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);
        dynamicColor(0x010203, 0x040506);
        QVERIFY(dynamicColorCacheCount() > 0);

        const Date at = Date::fromUnixSeconds(1'700'000'000.5);
        store.adopt(ColorTheme::theme(u"Sage"_s), at);
        QCOMPARE(store.current().id, u"Sage"_s);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.first().first().value<ColorTheme>().id, u"Sage"_s);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), u"pelkoThemeChanged"_s);
        QCOMPARE(dynamicColorCacheCount(), 0);
        QCOMPARE(Settings::standard().stringValue(u"theme.choice"_s), std::optional<QString>(u"Sage"_s));
        QCOMPARE(Settings::standard().doubleValue(u"theme.chosenAt"_s), std::optional<double>(1'700'000'000.5));

        // The same theme again: the time and the keys are rewritten, but nobody hears of it and the cache stays.
        dynamicColor(0x010203, 0x040506);
        const Date later = at.addingTimeInterval(60);
        store.adopt(ColorTheme::theme(u"Sage"_s), later);
        QCOMPARE(store.chosenAt(), std::optional<Date>(later));
        QCOMPARE(Settings::standard().doubleValue(u"theme.chosenAt"_s), std::optional<double>(1'700'000'060.5));
        QCOMPARE(current.size(), 1);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(dynamicColorCacheCount(), 1);

        // A restart shows the last choice at once.
        ThemeStore restarted;
        QCOMPARE(restarted.current().id, u"Sage"_s);
        QCOMPARE(restarted.chosenAt(), std::optional<Date>(later));
    }
};

PELKO_TEST(ThemeStoreTest)

} // namespace pelko

#include "tst_theme_store.moc"
