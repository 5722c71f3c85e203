#include "core/settings.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace pelko;
using namespace Qt::StringLiterals;

class SettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesKeepTheirType()
    {
        Settings settings;
        settings.setBool(u"b"_s, true);
        settings.setInt(u"i"_s, 1);
        settings.setDouble(u"d"_s, 1.0);
        settings.setString(u"s"_s, u"1"_s);
        settings.setStringList(u"l"_s, {u"en"_s});
        settings.setBytes(u"data"_s, QByteArrayLiteral("{}"));
        QCOMPARE(settings.boolValue(u"b"_s), std::optional<bool>(true));
        QCOMPARE(settings.intValue(u"i"_s), std::optional<qint64>(1));
        QCOMPARE(settings.doubleValue(u"d"_s), std::optional<double>(1.0));
        // Another type than asked reads as absent.
        QVERIFY(!settings.intValue(u"b"_s));
        QVERIFY(!settings.boolValue(u"i"_s));
        QVERIFY(!settings.intValue(u"d"_s));
        QVERIFY(!settings.doubleValue(u"i"_s));
        QVERIFY(!settings.stringValue(u"i"_s));
        QVERIFY(!settings.stringValue(u"l"_s));
        QVERIFY(!settings.boolValue(u"missing"_s));
        QCOMPARE(settings.bytesValue(u"data"_s), std::optional<QByteArray>("{}"));
        QVERIFY(!settings.stringValue(u"data"_s));
        QVERIFY(!settings.dictValue(u"data"_s));
        QVERIFY(!settings.bytesValue(u"s"_s));
    }

    void survivesARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"nested/settings.json"_s);
        {
            Settings settings(path);
            settings.setBool(u"ui.languageChosen"_s, false);
            settings.setInt(u"count"_s, -1);
            settings.setDouble(u"cost"_s, -1.0);
            settings.setString(u"app.language"_s, u"zh-Hans"_s);
            settings.setStringList(u"AppleLanguages"_s, {u"zh-Hans"_s});
            settings.setDict(u"usage"_s, {{u"2026-12-16"_s, 3}});
            settings.setBytes(u"timetable.u1"_s, QByteArray("{\"id\":\"x\"}\0\xff", 12));
            settings.setString(u"gone"_s, u"x"_s);
            settings.remove(u"gone"_s);
        }
        Settings reopened(path);
        QCOMPARE(reopened.boolValue(u"ui.languageChosen"_s), std::optional<bool>(false));
        QCOMPARE(reopened.intValue(u"count"_s), std::optional<qint64>(-1));
        QCOMPARE(reopened.doubleValue(u"cost"_s), std::optional<double>(-1.0));
        QVERIFY(!reopened.intValue(u"cost"_s));
        QCOMPARE(reopened.stringValue(u"app.language"_s), std::optional<QString>(u"zh-Hans"_s));
        QCOMPARE(reopened.stringListValue(u"AppleLanguages"_s), std::optional<QStringList>(QStringList{u"zh-Hans"_s}));
        QCOMPARE(reopened.dictValue(u"usage"_s)->value(u"2026-12-16"_s).toInt(), 3);
        QCOMPARE(reopened.bytesValue(u"timetable.u1"_s), std::optional(QByteArray("{\"id\":\"x\"}\0\xff", 12)));
        QVERIFY(!reopened.contains(u"gone"_s));
    }

    // Two threads each writing their own key at the same moment: whichever saves last, the file holds both new
    // values (a save that took its copy first must not land after a newer one).
    void savesFromTwoThreadsEndWithTheNewestValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        Settings settings(path);
        int stale = 0;
        for (int round = 1; round <= 300; ++round) {
            std::atomic<bool> go{false};
            std::thread worker([&] {
                while (!go.load()) {
                }
                settings.setInt(u"worker"_s, round);
            });
            go.store(true);
            settings.setInt(u"main"_s, round);
            worker.join();
            const Settings reopened(path);
            stale += reopened.intValue(u"main"_s) != std::optional<qint64>(round)
                || reopened.intValue(u"worker"_s) != std::optional<qint64>(round);
        }
        QCOMPARE(stale, 0);
    }

    void damagedFileStartsEmptyAndIsReplacedOnWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        for (const QByteArray &content : {QByteArray("{not json"), QByteArray("[1,2]"),
                                          QByteArray(R"({"a": {"int": "x"}, "b": {"bool": true, "extra": 1},
                                                         "c": 5, "d": {"bool": true}})")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
            Settings settings(path);
            QVERIFY(!settings.contains(u"a"_s));
            QVERIFY(!settings.contains(u"b"_s));
            QVERIFY(!settings.contains(u"c"_s));
            settings.setInt(u"n"_s, 2);
            QCOMPARE(Settings(path).intValue(u"n"_s), std::optional<qint64>(2));
        }
        QCOMPARE(Settings(path).boolValue(u"d"_s), std::optional<bool>(true));
    }

    void changesAreSignalledOnce()
    {
        Settings settings;
        QSignalSpy spy(&settings, &Settings::valueChanged);
        settings.setString(u"k"_s, u"v"_s);
        settings.setString(u"k"_s, u"v"_s); // unchanged: no signal, no write
        settings.setInt(u"k"_s, 1);          // same key, new type
        settings.remove(u"k"_s);
        settings.remove(u"k"_s);
        QCOMPARE(spy.size(), 3);
    }

    void unwritableFileKeepsValuesInMemory()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(u"settings.json"_s); // a folder where the file should be
        Settings settings(dir.filePath(u"settings.json"_s));
        settings.setBool(u"k"_s, true);
        QVERIFY(!settings.lastWriteSucceeded());
        QCOMPARE(settings.boolValue(u"k"_s), std::optional<bool>(true));
    }

    // Inside a batch every change is readable and signalled at once; the file is written when the outer batch ends.
    void batchWritesOnceAtItsEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        Settings settings(path);
        QSignalSpy spy(&settings, &Settings::valueChanged);
        {
            const Settings::WriteBatch outer(settings);
            {
                const Settings::WriteBatch inner(settings);
                settings.setBool(u"a"_s, true);
                settings.setString(u"gone"_s, u"x"_s);
            }
            settings.remove(u"gone"_s);
            settings.setInt(u"b"_s, 2);
            QCOMPARE(settings.boolValue(u"a"_s), std::optional<bool>(true));
            QCOMPARE(spy.size(), 4);
            QVERIFY(!QFile::exists(path));
        }
        const Settings reopened(path);
        QCOMPARE(reopened.boolValue(u"a"_s), std::optional<bool>(true));
        QCOMPARE(reopened.intValue(u"b"_s), std::optional<qint64>(2));
        QVERIFY(!reopened.contains(u"gone"_s));

        // A batch without changes leaves the file alone.
        QVERIFY(QFile::remove(path));
        { const Settings::WriteBatch unchanged(settings); }
        QVERIFY(!QFile::exists(path));
    }

    void standardStoreFollowsTheProfile()
    {
        Settings::standard().setString(u"k"_s, u"v"_s);
        QVERIFY(Settings::standard().filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(QFile::exists(Settings::standard().filePath()));
    }
};

PELKO_TEST(SettingsTest)
#include "tst_settings.moc"
