/*
 * Checks how a hardware model string becomes the device name shown to others: a table lookup, then
 * a family rule, then a cleaning step that falls back to "Linux". Most cases are data rows fed
 * straight to one function; the firmware rows go through a real file and run reading, naming and
 * cleaning in sequence. The path of that file is process-wide state, so it is reset after each
 * case.
 */
#include "platform/device_model_name.h"
#include "platform/network_policy.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class DeviceModelNameTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Every call rewrites the same file, so Truncate keeps a longer earlier row from leaving its
    // tail behind. The QFile closes on return, which puts the bytes on disk before the caller
    // reads the path.
    QString productFile(const QByteArray &content)
    {
        const QString path = m_dir.filePath(u"product_name"_s);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, so a path set by one row
    // does not reach the next.
    void cleanup() { setHardwareModelPathForTesting({}); }

    void marketingTable()
    {
        const auto &names = marketingModelNames();
        // The exact size is pinned: adding or removing a table entry means changing this number
        // too.
        QCOMPARE(names.size(), 47);
        QCOMPARE(names.value(u"Mac15,11"_s), u"MacBook Pro (2023)"_s);
        QCOMPARE(names.value(u"Mac16,9"_s), u"Mac Studio (2025)"_s);
    }

    void familyNames_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("table") << u"Mac14,2"_s << u"MacBook Air (M2)"_s;
        QTest::newRow("air family") << u"MacBookAir7,2"_s << u"MacBook Air"_s;
        QTest::newRow("pro family") << u"MacBookPro11,5"_s << u"MacBook Pro"_s;
        QTest::newRow("mini family") << u"Macmini8,1"_s << u"Mac mini"_s;
        // "iMacPro1,1" contains "MacPro", so a family check that searched anywhere in the string
        // could answer "Mac Pro" here.
        QTest::newRow("imac family") << u"iMacPro1,1"_s << u"iMac"_s;
        QTest::newRow("mac pro family") << u"MacPro7,1"_s << u"Mac Pro"_s;
        QTest::newRow("unknown Mac") << u"Mac99,1"_s << u"Mac"_s;
        QTest::newRow("MacBook") << u"MacBook10,1"_s << u"Mac"_s;
        QTest::newRow("a PC's product name") << u"XPS 13 9310"_s << u"XPS 13 9310"_s;
        QTest::newRow("empty") << QString() << u"Linux"_s;
        QTest::newRow("firmware placeholder") << u"To Be Filled By O.E.M."_s << u"Linux"_s;
    }
    void familyNames()
    {
        QFETCH(QString, model);
        QFETCH(QString, name);
        QCOMPARE(modelFamilyName(model), name);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        QTest::newRow("kept") << u"MacBook Air (15-inch, M2)"_s << u"MacBook Air (15-inch, M2)"_s;
        QTest::newRow("em dash") << u"Mac\u2014Pro"_s << u"MacPro"_s;
        QTest::newRow("only non-ASCII") << u"联想电脑"_s << u"Linux"_s;
        QTest::newRow("controls and symbols") << u"\tThinkPad\n X1 <Carbon>+"_s << u"ThinkPad X1 Carbon+"_s;
        // The input has 50 characters and 39 are expected: the fortieth is a space, so a cut after
        // it leaves a trailing space that must go as well.
        QTest::newRow("cut then trimmed") << u"abcdefghij abcdefghij abcdefghij abcdef abcdefghij"_s
                                          << u"abcdefghij abcdefghij abcdefghij abcdef"_s;
        QTest::newRow("spaces only") << u"   "_s << u"Linux"_s;
    }
    void cleaning()
    {
        QFETCH(QString, raw);
        QFETCH(QString, clean);
        QCOMPARE(cleanDeviceName(raw), clean);
    }

    void readsTheFirmwareProductName_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("PC") << QByteArray("Precision 5570\n") << u"Precision 5570"_s << u"Precision 5570"_s;
        QTest::newRow("Apple hardware") << QByteArray("MacBookAir10,1\n") << u"MacBookAir10,1"_s
                                        << u"MacBook Air (M1)"_s;
        // The length 12 is passed because the constructor would otherwise stop at the zero byte: 7
        // characters, the zero, then 4 of junk. Only the part before the zero may count as the
        // model.
        QTest::newRow("zero byte") << QByteArray("Mac14,2\0junk", 12) << u"Mac14,2"_s << u"MacBook Air (M2)"_s;
        QTest::newRow("no file") << QByteArray("<none>") << QString() << u"Linux"_s;
    }
    void readsTheFirmwareProductName()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, model);
        QFETCH(QString, name);
        setHardwareModelPathForTesting(content == "<none>" ? m_dir.filePath(u"missing"_s) : productFile(content));
        QCOMPARE(readHardwareModel(), model);
        QCOMPARE(cleanDeviceName(modelFamilyName(readHardwareModel())), name);
    }

    void madeOncePerProcess()
    {
        const QString first = deviceModelName();
        QVERIFY(!first.isEmpty());
        // The path now leads to a different product name, yet the answer must stay the first one.
        // That first value depends on the machine running the test, so it is only required to be
        // non-empty.
        setHardwareModelPathForTesting(productFile("Some Other Machine\n"));
        QCOMPARE(deviceModelName(), first);
        QCOMPARE(NetworkPolicy::deviceModel(), first);
    }
};

PELKO_TEST(DeviceModelNameTest)
#include "tst_device_model_name.moc"
