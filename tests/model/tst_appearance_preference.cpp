/*
 * Pins the stored JSON form of the theme choice in both directions. The read test pairs JSON bytes
 * with the theme they must give, and the write test compares the encoded bytes and then decodes
 * them again, so reader and writer have to agree.
 */
#include "model/appearance_preference.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class AppearancePreferenceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsOnlyTheWholeForm_data()
    {
        // An empty theme stands for input that decode must refuse as a whole.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("theme");
        QTest::newRow("whole") << QByteArray(R"({"v":1,"theme":"Dusk"})") << u"Dusk"_s;
        // JSON numbers carry no integer type, so 1.0 counts as version 1, while 1.5 further down
        // is refused.
        QTest::newRow("version as a whole double") << QByteArray(R"({"theme":"Sage","v":1.0})") << u"Sage"_s;
        QTest::newRow("extra key") << QByteArray(R"({"v":1,"theme":"Sage","x":true})") << u"Sage"_s;
        QTest::newRow("no version") << QByteArray(R"({"theme":"Dusk"})") << QString();
        QTest::newRow("no theme") << QByteArray(R"({"v":1})") << QString();
        QTest::newRow("version as text") << QByteArray(R"({"v":"1","theme":"Dusk"})") << QString();
        QTest::newRow("fractional version") << QByteArray(R"({"v":1.5,"theme":"Dusk"})") << QString();
        QTest::newRow("theme as number") << QByteArray(R"({"v":1,"theme":5})") << QString();
        QTest::newRow("theme null") << QByteArray(R"({"v":1,"theme":null})") << QString();
        QTest::newRow("array") << QByteArray(R"([1,"Dusk"])") << QString();
        QTest::newRow("not JSON") << QByteArray("v=1") << QString();
    }
    void readsOnlyTheWholeForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, theme);
        const std::optional<AppearancePreference> preference = AppearancePreference::decode(json);
        QCOMPARE(preference.has_value(), !theme.isEmpty());
        if (preference)
            QCOMPARE(preference->theme, theme);
    }

    void writesTheStoredForm()
    {
        const AppearancePreference preference{.theme = u"ObsidianGold"_s};
        // Comparing bytes fixes the key order and the lack of white space on writing; the reader
        // takes the keys in either order.
        QCOMPARE(preference.encoded(), QByteArray(R"({"v":1,"theme":"ObsidianGold"})"));
        QCOMPARE(AppearancePreference::decode(preference.encoded()), std::optional(preference));
    }
};

PELKO_TEST(AppearancePreferenceTest)

} // namespace pelko

#include "tst_appearance_preference.moc"
