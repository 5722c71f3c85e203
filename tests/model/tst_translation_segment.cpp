/*
 * Checks how TranslationSegment is written to and read from JSON, how two lists of segments are
 * merged, and how TranslationLanguage codes and names behave. The helpers build segments with
 * predictable values and turn results into short strings, so that a table row can state the
 * expected order and text at once. Where a slot has a partner ending in _data, that partner fills
 * a table and the slot runs once per row. The last test switches the live interface language and
 * leaves English applied.
 */
#include "core/app_language.h"
#include "model/stored_object_reader.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"
#include "stored_form.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_translation_segment_detail {

// The date is derived from the ID, so two calls with equal arguments give equal segments and no
// comparison depends on the clock: ID 12 gives 700000012 reference seconds. sourceHash keeps its
// default until a test sets it.
TranslationSegment line(qint64 segmentID, const QString &language, const QString &text = QString(),
                        TranslationSegment::State state = TranslationSegment::State::done)
{
    TranslationSegment segment;
    segment.segmentID = segmentID;
    segment.language = language;
    segment.text = text;
    segment.state = state;
    segment.engine = u"ai"_s;
    segment.createdAt = Date::fromReferenceSeconds(700000000.0 + double(segmentID));
    return segment;
}

// "id:text" of each segment, in order.
QStringList summary(const QList<TranslationSegment> &segments)
{
    QStringList out;
    for (const auto &segment : segments)
        out << segment.id() + u':' + segment.text;
    return out;
}

} // namespace

class TranslationSegmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedForm_data()
    {
        QTest::addColumn<TranslationSegment>("segment");
        QTest::addColumn<QByteArray>("json");

        // The text holds a slash because the stored form writes it escaped, as the expected bytes
        // spell out. The hash is negative and far larger in size than 2 to the 53rd, so it would
        // lose its last digits if it passed through a double on the way.
        TranslationSegment done = tst_translation_segment_detail::line(12, u"zh-Hans"_s, u"你好/世界"_s);
        done.sourceHash = -3750763034362895579LL;
        done.engine = u"soniox"_s;
        done.createdAt = Date::fromReferenceSeconds(787654321.123456);
        QTest::newRow("done, negative hash")
            << done
            << QByteArray("{\"segmentID\":12,\"language\":\"zh-Hans\",\"text\":\"你好\\/世界\",\"state\":\"done\","
                          "\"sourceHash\":-3750763034362895579,\"engine\":\"soniox\",\"createdAt\":787654321.123456}");

        TranslationSegment failed = tst_translation_segment_detail::line(0, u"en"_s, QString(), TranslationSegment::State::failed);
        failed.sourceHash = std::numeric_limits<qint64>::max();
        failed.createdAt = Date::fromReferenceSeconds(-1.5);
        QTest::newRow("failed, empty text, date before 2001")
            << failed
            << QByteArray("{\"segmentID\":0,\"language\":\"en\",\"text\":\"\",\"state\":\"failed\","
                          "\"sourceHash\":9223372036854775807,\"engine\":\"ai\",\"createdAt\":-1.5}");
    }
    void storedForm()
    {
        QFETCH(TranslationSegment, segment);
        QFETCH(QByteArray, json);
        test::verifyStoredForm(segment, json);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // The rows below reuse this object, and all but the first change one spot in a copy.
        // QByteArray::replace changes every occurrence, so the search strings carry enough context
        // to match once: ":1," hits the segment ID but not the date 10, which is followed by a
        // brace.
        const QByteArray good = "{\"segmentID\":1,\"language\":\"en\",\"text\":\"x\",\"state\":\"done\",\"sourceHash\":5,"
                                "\"engine\":\"ai\",\"createdAt\":10}";
        QTest::newRow("whole") << good << true;
        QTest::newRow("unknown key ignored") << QByteArray(good).replace("{", "{\"extra\":[],") << true;
        QTest::newRow("no engine") << QByteArray(good).replace(",\"engine\":\"ai\"", "") << false;
        QTest::newRow("null engine") << QByteArray(good).replace("\"ai\"", "null") << false;
        // State names match by exact case, and an unknown name is refused rather than mapped to
        // some default state.
        QTest::newRow("state in other case") << QByteArray(good).replace("\"done\"", "\"Done\"") << false;
        QTest::newRow("unknown state") << QByteArray(good).replace("\"done\"", "\"pending\"") << false;
        QTest::newRow("date as text") << QByteArray(good).replace(":10}", ":\"10\"}") << false;
        // Numbers are not coerced: a fraction is no valid hash, and digits inside quotes do not
        // count as a number, be it the date above or the segment ID below.
        QTest::newRow("fractional hash") << QByteArray(good).replace(":5,", ":5.5,") << false;
        QTest::newRow("line as text") << QByteArray(good).replace(":1,", ":\"1\",") << false;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        // Bytes that do not parse would give an empty object here, so the altered rows have to
        // stay well-formed JSON to test the reader and not the parser.
        QCOMPARE(TranslationSegment::fromJson(QJsonDocument::fromJson(json).object()).has_value(), reads);
        // One element that does not read spoils the whole blob.
        const auto list = decodeStoredList<TranslationSegment>(
            "[" + *writeJson(tst_translation_segment_detail::line(0, u"en"_s).toJson()) + "," + json + "]");
        QCOMPARE(list.has_value(), reads);
    }

    void identity()
    {
        QCOMPARE(tst_translation_segment_detail::line(12, u"zh-Hans"_s).id(), u"12|zh-Hans"_s);
        QCOMPARE(tst_translation_segment_detail::line(-3, QString()).id(), u"-3|"_s);
        TranslationSegment other = tst_translation_segment_detail::line(12, u"zh-Hans"_s);
        // The ids are still the same, so this shows that equality looks beyond the id: one second
        // of difference is enough.
        other.createdAt = other.createdAt.addingTimeInterval(1);
        QVERIFY(!(other == tst_translation_segment_detail::line(12, u"zh-Hans"_s)));
    }

    void merge_data()
    {
        QTest::addColumn<QList<TranslationSegment>>("incoming");
        QTest::addColumn<QList<TranslationSegment>>("existing");
        QTest::addColumn<QStringList>("merged");

        QTest::newRow("both empty") << QList<TranslationSegment>() << QList<TranslationSegment>() << QStringList();
        QTest::newRow("later duplicate wins, sorted")
            << QList<TranslationSegment>()
            << QList<TranslationSegment>{tst_translation_segment_detail::line(5, u"en"_s, u"a"_s), tst_translation_segment_detail::line(2, u"en"_s, u"b"_s), tst_translation_segment_detail::line(5, u"en"_s, u"c"_s)}
            << QStringList{u"2|en:b"_s, u"5|en:c"_s};
        QTest::newRow("failed incoming replaces done")
            << QList<TranslationSegment>{tst_translation_segment_detail::line(7, u"en"_s, QString(), TranslationSegment::State::failed)}
            << QList<TranslationSegment>{tst_translation_segment_detail::line(7, u"en"_s, u"old"_s)}
            << QStringList{u"7|en:"_s};
        QTest::newRow("one line, two languages")
            << QList<TranslationSegment>{tst_translation_segment_detail::line(7, u"zh-Hans"_s, u"z"_s)} << QList<TranslationSegment>{tst_translation_segment_detail::line(7, u"en"_s, u"e"_s)}
            << QStringList{u"7|en:e"_s, u"7|zh-Hans:z"_s};
        // Sorted as text, "10|en" would come before "2|en", so this order needs the IDs compared
        // as numbers.
        QTest::newRow("numeric order of lines")
            << QList<TranslationSegment>{tst_translation_segment_detail::line(10, u"en"_s, u"ten"_s), tst_translation_segment_detail::line(-1, u"en"_s, u"minus"_s)}
            << QList<TranslationSegment>{tst_translation_segment_detail::line(2, u"en"_s, u"two"_s)}
            << QStringList{u"-1|en:minus"_s, u"2|en:two"_s, u"10|en:ten"_s};
        // The emoji is U+1F600, which UTF-16 stores as a surrogate pair starting with 0xD83D. By
        // code units it would sort before U+FF21, since 0xD83D is the smaller value, but by code
        // point it comes last. A plain QString comparison works on code units and would fail this
        // row.
        QTest::newRow("code-point order of languages")
            << QList<TranslationSegment>{tst_translation_segment_detail::line(1, u"😀"_s), tst_translation_segment_detail::line(1, u"\uFF21"_s), tst_translation_segment_detail::line(1, u"Z"_s)} << QList<TranslationSegment>()
            << QStringList{u"1|Z:"_s, u"1|\uFF21:"_s, u"1|😀:"_s};
    }
    void merge()
    {
        QFETCH(QList<TranslationSegment>, incoming);
        QFETCH(QList<TranslationSegment>, existing);
        QFETCH(QStringList, merged);
        QCOMPARE(tst_translation_segment_detail::summary(TranslationSegment::merge(incoming, existing)), merged);
    }

    void mergeReplacesWhole()
    {
        TranslationSegment incoming = tst_translation_segment_detail::line(7, u"en"_s, QString(), TranslationSegment::State::failed);
        incoming.sourceHash = 99;
        incoming.engine = u"soniox"_s;
        const auto merged = TranslationSegment::merge({incoming}, {tst_translation_segment_detail::line(7, u"en"_s, u"old"_s), tst_translation_segment_detail::line(8, u"en"_s)});
        QCOMPARE(merged.size(), 2);
        QVERIFY(merged[0] == incoming);
    }

    void byID()
    {
        const QList<TranslationSegment> segments{tst_translation_segment_detail::line(1, u"zh-Hans"_s, u"a"_s), tst_translation_segment_detail::line(1, u"en"_s, u"b"_s),
                                                 tst_translation_segment_detail::line(2, u"zh-Hans"_s, u"c"_s), tst_translation_segment_detail::line(1, u"zh-Hans"_s, u"d"_s)};
        const auto zh = TranslationSegment::byID(segments, u"zh-Hans"_s);
        QCOMPARE(zh.size(), 2);
        QCOMPARE(zh.value(1).text, u"d"_s);
        QCOMPARE(zh.value(2).text, u"c"_s);
        QVERIFY(TranslationSegment::byID(segments, u"zh-hans"_s).isEmpty());
        QVERIFY(TranslationSegment::byID(segments, u"ja"_s).isEmpty());
    }

    void languages()
    {
        QStringList codes;
        for (const TranslationLanguage language : TranslationLanguage::allCases())
            codes << language.code();
        QCOMPARE(codes, (QStringList{u"zh-Hans"_s, u"en"_s, u"es"_s, u"ru"_s, u"fr"_s, u"de"_s, u"nl"_s, u"ja"_s,
                                     u"ko"_s, u"vi"_s, u"id"_s}));
        for (const TranslationLanguage language : TranslationLanguage::allCases())
            QVERIFY(TranslationLanguage::fromRaw(language.code()) == language);
        // Codes must match exactly: a bare zh is not widened to zh-Hans, and letter case is not
        // folded.
        QVERIFY(!TranslationLanguage::fromRaw(u"zh"_s));
        QVERIFY(!TranslationLanguage::fromRaw(u"EN"_s));
        QVERIFY(!TranslationLanguage::fromRaw(u"zh-hans"_s));

        QCOMPARE(TranslationLanguage(TranslationLanguage::indonesian).englishName(), u"Indonesian"_s);
        QCOMPARE(TranslationLanguage(TranslationLanguage::korean).nativeName(), u"한국어"_s);
    }

    void nativeNamesFollowTheInterfaceLanguage()
    {
        // These values are made before a language is applied and are used under both, so the
        // changed answers show that nativeName looks at the live language when it is called.
        const TranslationLanguage chinese = TranslationLanguage::zhHans;
        const TranslationLanguage japanese = TranslationLanguage::japanese;
        const TranslationLanguage german = TranslationLanguage::german;
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(chinese.nativeName(), u"中文（简体）"_s);
        QCOMPARE(japanese.nativeName(), u"日本語"_s);
        QCOMPARE(german.nativeName(), u"Deutsch"_s);
        QCOMPARE(chinese.englishName(), u"Simplified Chinese"_s);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(chinese.nativeName(), u"Chinese (Simplified)"_s);
        QCOMPARE(japanese.nativeName(), u"Japanese"_s);
        QCOMPARE(german.nativeName(), u"Deutsch"_s);
        QCOMPARE(chinese.englishName(), u"Simplified Chinese"_s);
    }
};

PELKO_TEST(TranslationSegmentTest)
#include "tst_translation_segment.moc"
