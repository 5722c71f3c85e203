/*
 * Checks that a tuning profile survives the trip through JSON, that spoilt JSON is refused with a
 * fitting error kind, and that BandLayout places band centres and per-band values correctly along
 * the frequency axis. The spoilt inputs are mostly the default profile with one detail changed, so
 * a failure can be traced to that detail. The band tests pass the default edges to BandLayout and
 * compare the answers with numbers worked out from geometric means. The test class has no fields,
 * so no test depends on another having run first.
 */
#include "audio/bands/band_layout.h"
#include "audio/bands/tuning_profile.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;


namespace tst_tuning_profile_detail {

// The default profile's JSON object, to be spoilt by a test.
QJsonObject defaultObject()
{
    // Parsed anew on each call, so a key removed for one data row is still there for the next.
    return QJsonDocument::fromJson(TuningProfile::defaultProfile().toJson()).object();
}

// The centre is the geometric mean of the two edges, taken as a logarithm. For band 0 that is
// sqrt(20 * 81), about 40.25 Hz. Edge band + 1 is read as well, so with the seven default edges
// `band` must lie in 0 to 5.
double log2Centre(int band)
{
    const auto &e = TuningProfile::defaultProfile().baseEdges;
    return std::log2(std::sqrt(e[size_t(band)] * e[size_t(band) + 1]));
}

// The frequency a fraction t of the way, on the log scale, from the centre of `band` to the next one.
double between(int band, double t)
{
    // Needs a next band, so `band` is at most 4 with the default edges. between(4, 0.5) lies
    // midway in log2 between 2598.08 and 6708.20 Hz, at about 4175 Hz, not at the arithmetic
    // middle of 4653 Hz.
    return std::exp2(log2Centre(band) + t * (log2Centre(band + 1) - log2Centre(band)));
}

} // namespace tst_tuning_profile_detail

class TuningProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultRoundTripsThroughJson()
    {
        const TuningProfile &profile = TuningProfile::defaultProfile();
        const QByteArray json = profile.toJson();
        // "version" comes before "baseEdges" in the expected text, whereas QJsonDocument sorts
        // object keys, so toJson() cannot simply return what a QJsonObject would print.
        QVERIFY(!json.isEmpty());
        QCOMPARE(TuningProfile::fromJson(json).value(), profile);
        QCOMPARE(TuningProfile::fromJsonText(QString::fromUtf8(json)).value(), profile);

        // Keys in the field order; whole numbers without ".0".
        QVERIFY(json.startsWith(R"({"version":"1.0.0","baseEdges":[20,81,170,527,1500,4500,10000],"gains":[0.706,)"));
        QVERIFY(json.endsWith(R"("spring":{"duration":0.325,"damping":0.83,"widthExpansion":0.145,)"
                              R"("pauseDuration":0.6,"pauseDamping":1}})"));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"profile.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closing flushes the buffered bytes; fromFile() opens the path separately and could
        // otherwise find an incomplete file.
        file.close();
        QCOMPARE(TuningProfile::fromFile(path).value(), profile);
        const auto missing = TuningProfile::fromFile(dir.filePath(u"absent.json"_s));
        QVERIFY(!missing);
        QCOMPARE(missing.error().kind, TuningProfileError::Kind::fileRead);

        // A changed value survives the trip too; keys beyond the profile's are ignored.
        TuningProfile changed = profile;
        // The edits go to a copy, because the default profile is shared with the other tests.
        changed.gains[3] = 0.5;
        changed.referenceKernel = {0.6, 0.25, 0.1, 0.05};
        changed.spring.pauseDamping = 0.9;
        // Going through QJsonObject also sorts the keys and indents the text, so the comparison
        // below shows that reading depends on neither the order nor the spacing.
        QJsonObject object = QJsonDocument::fromJson(changed.toJson()).object();
        object.insert(u"comment"_s, u"louder mids"_s);
        QCOMPARE(TuningProfile::fromJson(QJsonDocument(object).toJson()).value(), changed);
    }

    void badJsonFails_data()
    {
        using Kind = TuningProfileError::Kind;
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Kind>("kind");

        // Both helpers start from a complete valid object, which leaves the missing or replaced
        // key as the only reason for the parser to refuse it.
        auto without = [](const QString &key) {
            QJsonObject object = tst_tuning_profile_detail::defaultObject();
            object.remove(key);
            return QJsonDocument(object).toJson();
        };
        auto with = [](const QString &key, const QJsonValue &value) {
            QJsonObject object = tst_tuning_profile_detail::defaultObject();
            object.insert(key, value);
            return QJsonDocument(object).toJson();
        };
        // A nested key cannot be removed through without(), so the inner object is edited here and
        // put back whole by with().
        QJsonObject spring = tst_tuning_profile_detail::defaultObject().value(u"spring"_s).toObject();
        spring.remove(u"pauseDamping"_s);

        QTest::newRow("no subBandTrim") << without(u"subBandTrim"_s) << Kind::keyNotFound;
        QTest::newRow("no version") << without(u"version"_s) << Kind::keyNotFound;
        QTest::newRow("spring lacks pauseDamping") << with(u"spring"_s, spring) << Kind::keyNotFound;
        QTest::newRow("version a number") << with(u"version"_s, 1) << Kind::typeMismatch;
        QTest::newRow("gains a string") << with(u"gains"_s, u"0.7"_s) << Kind::typeMismatch;
        QTest::newRow("text among edges")
            << with(u"baseEdges"_s, QJsonArray{20, 81, 170, u"527"_s, 1500, 4500, 10000}) << Kind::typeMismatch;
        QTest::newRow("spring not an object") << with(u"spring"_s, 0.325) << Kind::typeMismatch;
        // Well-formed JSON of the wrong shape counts as a type mismatch; only text that cannot be
        // parsed, as in the next row, is dataCorrupted.
        QTest::newRow("array at the top") << QByteArray("[]") << Kind::typeMismatch;
        QTest::newRow("malformed") << QByteArray(R"({"version": "1.0.0",)") << Kind::dataCorrupted;
        // The elements are all numbers here, so it is not their type that fails: a wrong count is
        // reported as outsideLimits.
        QTest::newRow("five gains") << with(u"gains"_s, QJsonArray{0.7, 0.7, 0.4, 0.4, 0.3}) << Kind::outsideLimits;
        QTest::newRow("six edges")
            << with(u"baseEdges"_s, QJsonArray{20, 81, 170, 527, 1500, 4500}) << Kind::outsideLimits;
        QTest::newRow("five calibrations")
            << with(u"windowCalibration"_s, QJsonArray{1.8, 1.7, 1.3, 1.3, 1.3}) << Kind::outsideLimits;
    }

    void badJsonFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(TuningProfileError::Kind, kind);
        const auto result = TuningProfile::fromJson(json);
        // QVERIFY leaves the function on failure, so error() is not asked of a result that holds a
        // profile.
        QVERIFY(!result);
        QCOMPARE(result.error().kind, kind);
        QVERIFY(!result.error().description.isEmpty());
    }

    void textThatIsNotUnicodeFails()
    {
        QString text = QString::fromUtf8(TuningProfile::defaultProfile().toJson());
        // The text {"version":" takes 12 characters, so index 12 is just inside the quotes and the
        // JSON syntax stays intact. QString::toUtf8() does not report a lone surrogate, so
        // fromJsonText() has to detect it itself.
        text.insert(12, QChar(0xD800)); // a lone surrogate inside the version string
        const auto result = TuningProfile::fromJsonText(text);
        QVERIFY(!result);
        QCOMPARE(result.error().kind, TuningProfileError::Kind::dataCorrupted);
        QCOMPARE(result.error().description, u"Invalid UTF-8 string"_s);
    }

    void defaultBaseCentres()
    {
        const BandLayout layout = BandLayout::base(TuningProfile::defaultProfile().baseEdges, 48000.0 / 2048);
        // Geometric means of neighbouring edges, rounded to two decimals: sqrt(81 * 170) = 117.35,
        // for instance. The tolerance of 0.005 covers just that rounding.
        const double expected[] = {40.25, 117.35, 299.32, 889.10, 2598.08, 6708.20};
        QCOMPARE(layout.bandCount(), 6);
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::abs(layout.centre(i) - expected[i]) < 0.005, qPrintable(QString::number(layout.centre(i))));
    }

    void interpolate_data()
    {
        using tst_tuning_profile_detail::between;
        const TuningProfile &p = TuningProfile::defaultProfile();
        const BandLayout base = BandLayout::base(p.baseEdges, 1);
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("hertz");
        QTest::addColumn<double>("expected");

        QTest::newRow("gains at 40.25 Hz") << p.gains << 40.25 << 0.706;
        // Below the first centre the first gain holds, and above the last centre the last one. 0
        // Hz is a case of its own, since its logarithm is not finite.
        QTest::newRow("gains at 10 Hz") << p.gains << 10.0 << 0.706;
        QTest::newRow("gains at 0 Hz") << p.gains << 0.0 << 0.706;
        QTest::newRow("gains at 20 kHz") << p.gains << 20000.0 << 0.3;
        QTest::newRow("gains halfway 4-5") << p.gains << between(4, 0.5) << 0.3195;
        // The blend is eased, not straight. With t = 0.25 the weight is t * t * (3 - 2 * t) =
        // 0.15625, so 0.339 falls by 0.039 * 0.15625 to 0.33290625; a straight line would give
        // 0.32925. Halfway the weight is 0.5 either way, so only this row tells the two apart.
        QTest::newRow("gains a quarter 4-5") << p.gains << between(4, 0.25) << 0.33290625;
        QTest::newRow("exponents halfway 0-1") << p.exponents << between(0, 0.5) << 1.0;
        for (int band = 0; band < 6; ++band)
            QTest::addRow("punch at centre %d", band) << p.punch << base.centre(band) << p.punch[size_t(band)];
        // A list too short for the six bands is not stretched over them: its first entry answers
        // at every frequency, and an empty list gives 0.
        QTest::newRow("five entries, low") << std::vector<double>{5, 4, 3, 2, 1} << 10.0 << 5.0;
        QTest::newRow("five entries, mid") << std::vector<double>{5, 4, 3, 2, 1} << 1000.0 << 5.0;
        QTest::newRow("five entries, high") << std::vector<double>{5, 4, 3, 2, 1} << 20000.0 << 5.0;
        QTest::newRow("empty") << std::vector<double>{} << 1000.0 << 0.0;
    }

    void interpolate()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(double, hertz);
        QFETCH(double, expected);
        const double value = BandLayout::interpolate(values, TuningProfile::defaultProfile().baseEdges, hertz);
        QVERIFY2(std::abs(value - expected) < 1e-6, qPrintable(QString::number(value, 'g', 12)));
    }

    // Too few edges to place the nodes: the first entry, as for a short list, and nothing read past the edges.
    void interpolateWithTooFewEdges()
    {
        // Three edges bound only two bands, although six values are given.
        QCOMPARE(BandLayout::interpolate({1, 2, 3, 4, 5, 6}, {20, 81, 170}, 5000), 1.0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after its definition
// for the Q_OBJECT code to be built.
PELKO_TEST(TuningProfileTest)
#include "tst_tuning_profile.moc"
