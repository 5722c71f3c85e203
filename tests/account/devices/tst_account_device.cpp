// One device record of the devices list: how its JSON reads (only the id can fail it) and the texts and symbol of
// its row, with the activity phrase in both languages.
#include "account/devices/account_device.h"
#include "core/app_language.h"
#include "core/relative_date_text.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_account_device_detail {

// Text that does not parse gives an empty object here, so a typo in a row's JSON reads the same as
// a record without an id.
AccountDecoding<AccountDevice> decode(const QByteArray &json)
{
    return AccountDevice::fromJson(QJsonDocument::fromJson(json).object(), AccountDateRule::reply);
}

// A fixed instant instead of the clock, so an age is an exact difference: 120 seconds ago is
// reference second 799999880.
const Date kNow = Date::fromReferenceSeconds(800000000.0);

// Leaves `device` and `label` empty and `current` at its default. Without a value `lastActive`
// stays unset; a negative one puts it after kNow, which is how the "future" row is made.
AccountDevice other(std::optional<double> secondsAgo)
{
    AccountDevice device;
    device.id = u"d1"_s;
    device.system = u"Linux"_s;
    device.app = u"Pelko 1.2"_s;
    device.location = u"Shanghai"_s;
    if (secondsAgo)
        device.lastActive = Date::fromReferenceSeconds(kNow.timeIntervalSinceReferenceDate() - *secondsAgo);
    return device;
}

} // namespace tst_account_device_detail

class AccountDeviceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row as well. displayNameAndSymbol and activityInChinese
    // leave Chinese applied, so without the reset the English texts expected by whatever runs next
    // would not match.
    void init() { AppLanguage::applyLive(AppLanguage::en); }

    // An empty optional in the "id" column means that the whole record must fail. Numbers pass
    // only when whole: 42 becomes "42", while 4.5 is refused rather than rounded.
    void idReadsOrFailsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("text stays text") << QByteArray(R"({"id":"a1-b_2"})") << std::optional(u"a1-b_2"_s);
        QTest::newRow("integer becomes its decimal text") << QByteArray(R"({"id":42})") << std::optional(u"42"_s);
        QTest::newRow("true") << QByteArray(R"({"id":true})") << std::optional<QString>();
        QTest::newRow("object") << QByteArray(R"({"id":{}})") << std::optional<QString>();
        QTest::newRow("fraction") << QByteArray(R"({"id":4.5})") << std::optional<QString>();
        QTest::newRow("null") << QByteArray(R"({"id":null})") << std::optional<QString>();
        QTest::newRow("missing") << QByteArray(R"({"device":"Pixel 8"})") << std::optional<QString>();
    }
    void idReadsOrFailsTheRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, id);
        const AccountDecoding<AccountDevice> device = tst_account_device_detail::decode(json);
        // QCOMPARE leaves the function on a mismatch, so the record is dereferenced below only
        // when there is one.
        QCOMPARE(device.has_value(), id.has_value());
        if (id)
            QCOMPARE(device->id, *id);
    }

    void otherFieldsNeverFail()
    {
        // Apart from `id` and `label`, the members here have the wrong JSON type: null, a number,
        // a list or an object where text belongs, text for the flag and a number for the date.
        // Each must fall back to its empty value while the record still reads.
        const auto device = tst_account_device_detail::decode(
            R"({"id":"x","device":null,"system":7,"app":["a"],"label":"Work laptop","location":{},"current":"true",)"
            R"("last_active_at":1714557600})");
        QVERIFY(device);
        QCOMPARE(device->device, QString());
        QCOMPARE(device->system, QString());
        QCOMPARE(device->app, QString());
        QCOMPARE(device->location, QString());
        QVERIFY(!device->lastActive);
        QVERIFY(!device->current);
        QVERIFY(tst_account_device_detail::decode(R"({"id":"x","current":true})")->current);
        // Only the JSON value true sets the flag; neither the number 1 nor the text "true" above
        // is converted.
        QVERIFY(!tst_account_device_detail::decode(R"({"id":"x","current":1})")->current);
    }

    // The forms that read have a T, a time and a zone, with or without a fraction. Dropping one of
    // those three leaves `lastActive` empty.
    void lastActiveForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("fraction") << u"2024-05-01T10:00:00.5Z"_s << true;
        QTest::newRow("fraction and offset") << u"2024-05-01T10:00:00.123+08:00"_s << true;
        QTest::newRow("whole seconds") << u"2024-05-01T10:00:00Z"_s << true;
        QTest::newRow("space for T") << u"2024-05-01 10:00:00Z"_s << false;
        QTest::newRow("no zone") << u"2024-05-01T10:00:00"_s << false;
        QTest::newRow("date alone") << u"2024-05-01"_s << false;
    }
    void lastActiveForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        // The id is there because the record would fail without it, and the test could not tell a
        // refused date from a refused record.
        const auto device = AccountDevice::fromJson(QJsonObject{{u"id"_s, u"x"_s}, {u"last_active_at"_s, text}},
                                                    AccountDateRule::reply);
        QVERIFY(device);
        QCOMPARE(device->lastActive.has_value(), reads);
    }

    // The name comes from `device`, then `label`, then a fixed text. The symbol is checked apart
    // from it, as `system` can decide the symbol without ever becoming the name.
    void displayNameAndSymbol_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("label stands in") << QString() << QString() << u"Work laptop"_s << u"Work laptop"_s
                                         << u"laptopcomputer"_s;
        QTest::newRow("nothing") << QString() << QString() << QString() << u"Unknown device"_s << u"laptopcomputer"_s;
        // Two spaces are not empty, so they win over the label "L": the name is neither trimmed
        // nor skipped.
        QTest::newRow("spaces are a name") << u"  "_s << QString() << u"L"_s << u"  "_s << u"laptopcomputer"_s;
        QTest::newRow("galaxy") << u"Galaxy S23"_s << QString() << QString() << u"Galaxy S23"_s << u"iphone"_s;
        QTest::newRow("pixel") << u"Pixel 8"_s << QString() << QString() << u"Pixel 8"_s << u"iphone"_s;
        QTest::newRow("tablet") << u"iPad Pro"_s << QString() << QString() << u"iPad Pro"_s << u"iphone"_s;
        // Android in `system` is enough for the phone symbol, yet the name still falls back
        // because `device` and `label` are both empty.
        QTest::newRow("by the system") << QString() << u"Android 14"_s << QString() << u"Unknown device"_s
                                       << u"iphone"_s;
        QTest::newRow("laptop") << u"ThinkPad"_s << u"Ubuntu 24.04"_s << QString() << u"ThinkPad"_s
                                << u"laptopcomputer"_s;
    }
    void displayNameAndSymbol()
    {
        QFETCH(QString, device);
        QFETCH(QString, system);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        AccountDevice record;
        record.device = device;
        record.system = system;
        record.label = label;
        QCOMPARE(record.displayName(), name);
        QCOMPARE(record.symbolName(), symbol);
        // The same record is asked again after the switch, so the fallback name has to follow the
        // language at the time of the call. Only the rows with neither device nor label have a
        // translated name to check.
        AppLanguage::applyLive(AppLanguage::zhHans);
        if (device.isEmpty() && label.isEmpty())
            QCOMPARE(record.displayName(), u"未知设备"_s);
    }

    // The limit for "Active now" lies at two minutes: 119 s is inside it and 120 s already reads
    // "2 minutes ago". A time 600 s ahead of kNow also counts as active rather than giving a
    // negative age.
    void activityText_data()
    {
        QTest::addColumn<std::optional<double>>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << QString();
        QTest::newRow("30 s") << std::optional(30.0) << u"Active now"_s;
        QTest::newRow("119 s") << std::optional(119.0) << u"Active now"_s;
        QTest::newRow("future") << std::optional(-600.0) << u"Active now"_s;
        QTest::newRow("120 s") << std::optional(120.0) << u"Last active 2 minutes ago"_s;
        QTest::newRow("3 hours") << std::optional(3 * 3600.0) << u"Last active 3 hours ago"_s;
        QTest::newRow("a day") << std::optional(86400.0) << u"Last active yesterday"_s;
        QTest::newRow("three weeks") << std::optional(21 * 86400.0) << u"Last active 3 weeks ago"_s;
    }
    void activityText()
    {
        QFETCH(std::optional<double>, secondsAgo);
        QFETCH(QString, text);
        QCOMPARE(tst_account_device_detail::other(secondsAgo).activityText(tst_account_device_detail::kNow), text);
    }

    void activityInChinese()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        const AccountDevice device = tst_account_device_detail::other(3 * 3600.0);
        // The bare phrase is checked before the sentence around it, so a failure shows whether the
        // relative date or the activity text is wrong.
        const QString phrase = relativeDateText(*device.lastActive, tst_account_device_detail::kNow);
        QCOMPARE(phrase, u"3小时前"_s);
        QCOMPARE(device.activityText(tst_account_device_detail::kNow), u"最后活跃：3小时前"_s);
        QCOMPARE(tst_account_device_detail::other(10).activityText(tst_account_device_detail::kNow), u"刚刚活跃"_s);
    }

    void detailLine()
    {
        using tst_account_device_detail::kNow;
        AccountDevice device = tst_account_device_detail::other(3 * 3600.0);
        QCOMPARE(device.detailLine(kNow), u"Linux · Pelko 1.2 · Shanghai · Last active 3 hours ago"_s);
        // The current device drops its activity from the line even though `lastActive` is still
        // set.
        device.current = true;
        QCOMPARE(device.detailLine(kNow), u"Linux · Pelko 1.2 · Shanghai"_s);
        // With no app and no date, the two remaining parts are joined by a single separator; an
        // empty part leaves no gap. A record with nothing set gives an empty line.
        AccountDevice mac;
        mac.system = u"macOS 15"_s;
        mac.location = u"Berlin"_s;
        QCOMPARE(mac.detailLine(kNow), u"macOS 15 · Berlin"_s);
        QCOMPARE(AccountDevice().detailLine(kNow), QString());
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
PELKO_TEST(AccountDeviceTest)
#include "tst_account_device.moc"
