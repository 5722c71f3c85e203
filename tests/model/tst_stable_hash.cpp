/*
 * Pins fnv1aHash() to fixed signed 64-bit results and shows that a text is hashed as it stands,
 * with neither Unicode normalisation nor trimming.
 */
#include "model/stable_hash.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;

class StableHashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void publishedValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hash");
        // With no bytes to mix in, the result is the FNV-1a offset basis, 14695981039346656037,
        // which read as a signed number is that less 2^64.
        QTest::newRow("empty") << QString() << qint64(-3750763034362895579LL);
        QTest::newRow("a") << QStringLiteral("a") << qint64(-5808556873153909620LL);
        QTest::newRow("abc") << QStringLiteral("abc") << qint64(-1792535898324117685LL);
        QTest::newRow("zhong") << QStringLiteral("中") << qint64(2186921048766284500LL);
    }
    void publishedValues()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hash);
        QCOMPARE(fnv1aHash(text), hash);
    }

    void noNormalisation()
    {
        // Precomposed and decomposed é look alike but are different bytes.
        QVERIFY(fnv1aHash(QStringLiteral("\u00E9")) != fnv1aHash(QStringLiteral("e\u0301")));
        QVERIFY(fnv1aHash(QStringLiteral(" a")) != fnv1aHash(QStringLiteral("a")));
    }
};

PELKO_TEST(StableHashTest)
#include "tst_stable_hash.moc"
