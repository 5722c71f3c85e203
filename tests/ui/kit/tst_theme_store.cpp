/*
 * Checks how a theme choice moves through ThemeStore: read from Settings on construction, then
 * changed by adopt(), choose(), applyRemote() or resetToDefault(), and written back with its time.
 * Around that the tests watch what else a change sets off: signals, a posted notification, the
 * sync notice, the cross-fade, the colour cache and the app icon. init() installs empty settings
 * and a manual clock before any store exists, because a store reads the stored choice when it is
 * built. Most tests make their own local store, and a second store on the same settings plays the
 * part of a restart.
 */
#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_store.h"

#include <QChildEvent>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko {

namespace theme_store_test {

// One call of the store's change notice with its arguments in order, kept so that a test can look
// at them after the store has returned.
struct Notice {
    QStringList keys;
    Date at;
    bool scheduleRun;
    bool urgent;
};

// Counts the covers a cross-fade lays over a window; each goes again once its fade is over.
class FadeCovers : public QObject
{
public:
    explicit FadeCovers(QWidget &window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded would come too early: it is sent while the child is still under construction,
        // when the cast to QLabel fails. By ChildPolished the label is complete.
        if (event->type() == QEvent::ChildPolished
            && qobject_cast<QLabel *>(static_cast<QChildEvent *>(event)->child()))
            ++count;
        // Passes the event on, so that watching does not alter what the window does. The count
        // only goes up; a cover that is removed later does not lower it.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace theme_store_test

class ThemeStoreTest : public QObject
{
    Q_OBJECT
private:
    // 2026-03-02 10:00:00 UTC.
    static constexpr double kTenOClock = 1'772'445'600;
    // Kept beside Clock's shared pointer so that a test can move the time itself; between calls of
    // advance() each now() gives the same value and can be compared exactly.
    std::shared_ptr<ManualClock> m_clock;
    QList<theme_store_test::Notice> m_notices;

    void recordNotices(ThemeStore &store)
    {
        // The callback appends to a member of the test object, which outlives the local stores.
        // Only changes made after this call are recorded, so the moment of calling it decides
        // which ones count.
        store.setChangeNotice([this](const QStringList &keys, Date at, bool scheduleRun, bool urgent) {
            m_notices.append({keys, at, scheduleRun, urgent});
        });
    }

private Q_SLOTS:
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        // The clock stands at 11:00, an hour after kTenOClock, so a time that came with a synced
        // choice can be told from one the store took from the clock.
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(kTenOClock + 3600));
        Clock::setShared(m_clock);
        m_notices.clear();
    }
    void cleanup()
    {
        // Clock and Settings are global to the process; letting go of both keeps this test's fixed
        // time and stored choice away from the tests that follow.
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    void startsFromTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QVariant>("chosenAt");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<std::optional<double>>("expectedChosenAt");
        // An invalid QVariant means that the key is not written at all, which differs from writing
        // a zero or a value of another type.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << u"PelkoBlue"_s << std::optional<double>();
        QTest::newRow("a theme") << QVariant(u"Dusk"_s) << QVariant(1.7e9) << u"Dusk"_s
                                 << std::optional<double>(1.7e9);
        QTest::newRow("no such theme") << QVariant(u"Neon"_s) << QVariant() << u"PelkoBlue"_s << std::optional<double>();
        // A time has to be a number above zero to count. With 0, -5 or a string the theme is still
        // taken over, only its time is dropped.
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
        // The type of the column value decides how it is stored: a double as a double, anything
        // else as a string, which is how the row with the wrong type gets into the settings.
        if (chosenAt.typeId() == QMetaType::Double)
            settings.setDouble(ThemeStore::kChosenAtKey, chosenAt.toDouble());
        else if (chosenAt.isValid())
            settings.setString(ThemeStore::kChosenAtKey, chosenAt.toString());

        ThemeStore store;
        QCOMPARE(store.chosen().id, theme);
        QCOMPARE(store.current().id, theme);
        // Comparing has_value() first ends the test on a mismatch, so the dereference below is
        // reached only when the store has a time.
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
        // Puts an entry into the colour cache, so that the count of 0 after adopt() means
        // something. The cache is shared by the process and may hold entries from earlier tests,
        // hence the check for more than 0 and not for exactly 1.
        dynamicColor(0x010203, 0x040506);
        QVERIFY(dynamicColorCacheCount() > 0);

        // The half second shows that the time is stored with its fraction and not cut to whole
        // seconds.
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
        // The cache was empty after the first adopt(), so exactly the one entry added since then
        // must still be there.
        QCOMPARE(dynamicColorCacheCount(), 1);

        // A restart shows the last choice at once.
        ThemeStore restarted;
        QCOMPARE(restarted.current().id, u"Sage"_s);
        QCOMPARE(restarted.chosenAt(), std::optional<Date>(later));
    }

    void aChoiceIsStoredSyncedAndFaded()
    {
        QWidget window;
        window.resize(200, 120);
        window.show();
        // The window has to be on screen before choose(), as the fade is laid over a visible
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        theme_store_test::FadeCovers covers(window);
        ThemeStore store;
        recordNotices(store);
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);

        // The second argument says whether the app icon goes along; false keeps this test to the
        // theme alone.
        store.choose(ColorTheme::theme(u"Dusk"_s), false);
        QCOMPARE(store.current().id, u"Dusk"_s);
        QCOMPARE(store.chosenAt(), std::optional(m_clock->now()));
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices[0].keys, QStringList{u"preference/appearance"_s});
        QCOMPARE(m_notices[0].at, m_clock->now());
        QVERIFY(m_notices[0].scheduleRun);
        QVERIFY(!m_notices[0].urgent);
        QCOMPARE(posted.size(), 1);
        // Nothing runs the event loop between choose() and this line, so the cover must be laid
        // within the call itself.
        QCOMPARE(covers.count, 1);

        // The theme in effect once more: time, keys and sync change again, but no notification and no fade.
        m_clock->advance(std::chrono::minutes(5));
        store.choose(ColorTheme::theme(u"Dusk"_s), false);
        QCOMPARE(store.chosenAt(), std::optional(m_clock->now()));
        QCOMPARE(Settings::standard().doubleValue(u"theme.chosenAt"_s),
                 std::optional(m_clock->now().timeIntervalSince1970()));
        QCOMPARE(Settings::standard().stringValue(u"theme.choice"_s), std::optional(u"Dusk"_s));
        QCOMPARE(m_notices.size(), 2);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(covers.count, 1);
    }

    void aSyncedChoiceKeepsItsTime_data()
    {
        QTest::addColumn<std::optional<double>>("modifiedAt");
        QTest::addColumn<QString>("themeID");
        QTest::addColumn<QString>("applied");
        QTest::newRow("stamped 10:00") << std::optional<double>(kTenOClock) << u"Sage"_s << u"Sage"_s;
        QTest::newRow("no time") << std::optional<double>() << u"Sage"_s << u"Sage"_s;
        // An unknown id is not ignored: it replaces Dusk by the default theme, and the time that
        // came with it is kept.
        QTest::newRow("unknown theme") << std::optional<double>(kTenOClock) << u"Neon"_s << u"PelkoBlue"_s;
    }
    void aSyncedChoiceKeepsItsTime()
    {
        QFETCH(std::optional<double>, modifiedAt);
        QFETCH(QString, themeID);
        QFETCH(QString, applied);
        ThemeStore store;
        store.choose(ColorTheme::theme(u"Dusk"_s), false);
        // Set only after the local choice, whose own notice would otherwise be in the list that
        // has to stay empty.
        recordNotices(store);

        // The stamp of 10:00 is older than the local choice of 11:00 and is applied all the same:
        // applyRemote() does not weigh the two times. Without a time the store takes the clock's.
        store.applyRemote(themeID, modifiedAt ? std::optional(Date::fromUnixSeconds(*modifiedAt)) : std::nullopt);
        QCOMPARE(store.chosen().id, applied);
        QCOMPARE(store.current().id, applied);
        const Date expected = modifiedAt ? Date::fromUnixSeconds(*modifiedAt) : m_clock->now();
        QCOMPARE(store.chosenAt(), std::optional(expected));
        QCOMPARE(Settings::standard().doubleValue(u"theme.chosenAt"_s), std::optional(expected.timeIntervalSince1970()));
        // A synced choice is not reported as a local change, unlike the one made by choose(), so
        // it does not set off another sync.
        QVERIFY(m_notices.isEmpty());
    }

    void aSyncedThemeTakesAFollowingIconAlong_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("iconAfter");
        // An icon counts as following when its id equals that of the theme in effect before the
        // change: Dusk with Dusk moves on, Titanium with Dusk stays.
        QTest::newRow("icon followed the theme") << u"Dusk"_s << u"AuroraNight"_s;
        QTest::newRow("icon of its own") << u"Titanium"_s << u"Titanium"_s;
    }
    void aSyncedThemeTakesAFollowingIconAlong()
    {
        QFETCH(QString, icon);
        QFETCH(QString, iconAfter);
        Settings::standard().setString(u"theme.choice"_s, u"Dusk"_s);
        Settings::standard().setString(u"appIcon.choice"_s, icon);
        ThemeStore store;
        // The icon store is given the theme store and is declared after it, so it is also
        // destroyed first.
        AppIconStore icons(store);

        store.applyRemote(u"AuroraNight"_s, std::nullopt);
        // The icon follows in a later turn of the event loop.
        QCOMPARE(icons.chosenID(), icon);
        // Runs the event loop until the value matches or the time is up, which gives the deferred
        // switch its turn.
        QTRY_COMPARE(icons.chosenID(), iconAfter);
        QCOMPARE(icons.currentID(), iconAfter);
        QCOMPARE(Settings::standard().stringValue(u"appIcon.chosen"_s).value_or(icon), iconAfter);
    }

    void aChoiceTakesTheIconAlongUnlessItIsChosenAlready()
    {
        ThemeStore store;
        AppIconStore icons(store);
        QSignalSpy switched(&icons, &AppIconStore::currentIDChanged);
        store.choose(ColorTheme::theme(u"Sage"_s), true);
        // Still the old icon: choose() returns before the switch has happened, so reading the icon
        // straight after it gives the earlier value.
        QCOMPARE(icons.currentID(), u"PelkoBlue"_s);
        QTRY_COMPARE(icons.currentID(), u"Sage"_s);
        QCOMPARE(icons.chosenID(), u"Sage"_s);
        QCOMPARE(switched.size(), 1);

        // The icon of the new theme is the chosen one already: no switch is started.
        icons.choose(AppIconChoice::choice(u"Titanium"));
        store.choose(ColorTheme::theme(u"Titanium"_s), true);
        // Waits for something that must not happen, so a pass uses the full 50 ms. A third signal
        // would end the wait early and fail the next line.
        const bool switchedAgain = QTest::qWaitFor([&] { return switched.size() > 2; }, 50);
        QVERIFY(!switchedAgain);
        QCOMPARE(switched.size(), 2);
        // Without the flag the icon stays whatever the theme.
        store.choose(ColorTheme::theme(u"Dusk"_s), false);
        // Gives a switch that was queued by mistake the time to show up before the icon is read.
        QTest::qWait(20);
        QCOMPARE(icons.currentID(), u"Titanium"_s);
    }

    void resetReturnsToTheDefaultWithoutATime()
    {
        ThemeStore store;
        store.choose(ColorTheme::theme(u"Porcelain"_s), false);
        // Created after choose(), so that the one signal counted below comes from the reset.
        QSignalSpy chosenAt(&store, &ThemeStore::chosenAtChanged);
        store.resetToDefault();
        QCOMPARE(store.current().id, u"PelkoBlue"_s);
        QVERIFY(!store.chosenAt());
        QCOMPARE(chosenAt.size(), 1);
        // The time's key is removed, while the choice is written out as the default's id. A store
        // started from this has the default theme and no time, as with empty settings.
        QVERIFY(!Settings::standard().contains(u"theme.chosenAt"_s));
        QCOMPARE(Settings::standard().stringValue(u"theme.choice"_s), std::optional(u"PelkoBlue"_s));
    }

    void aRestartShowsTheLookTheUserLeft()
    {
        const QString path = QDir(test::TestEnvironment::instance().current()).filePath(u"restart/settings.json"_s);
        // These settings are backed by a file, unlike those from init(), so the choice can outlast
        // the object that holds it.
        Settings::setStandard(std::make_shared<Settings>(path));
        {
            ThemeStore store;
            store.choose(ColorTheme::theme(u"DeepOcean"_s), false);
        }
        // A second process on the same file.
        Settings::setStandard(std::make_shared<Settings>(path));
        ThemeStore restarted;
        QCOMPARE(restarted.current().id, u"DeepOcean"_s);
        QCOMPARE(restarted.chosenAt(), std::optional(m_clock->now()));
    }
};

PELKO_TEST(ThemeStoreTest)

} // namespace pelko

#include "tst_theme_store.moc"
