// The Tesseract recogniser's own rules: how a line's words become boxes, and which engine languages a request asks
// for.
#include "platform/tesseract_text_recognizer.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_tesseract_text_recognizer_detail {

OcrWord word(int left, int right, const QString &text)
{
    return OcrWord{QRect(QPoint(left, 100), QPoint(right, 139)), text};
}

} // namespace tst_tesseract_text_recognizer_detail

class TesseractTextRecognizerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesSplitAtWideGaps()
    {
        using tst_tesseract_text_recognizer_detail::word;
        // A line 40 pixels high: gaps up to 60 pixels join words, wider ones part them.
        OcrLine line{QRect(QPoint(10, 100), QPoint(999, 139)),
                     {word(10, 89, u"Linear"_s), word(150, 259, u"Algebra"_s), word(321, 400, u"Room"_s),
                      word(900, 999, u"Physics"_s)}};
        const QList<OcrWord> boxes = TesseractTextRecognizer::lineBoxes(line);
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].text, u"Linear Algebra"_s);
        QCOMPARE(boxes[0].box, QRect(QPoint(10, 100), QPoint(259, 139)));
        QCOMPARE(boxes[1].text, u"Room"_s);
        QCOMPARE(boxes[2].text, u"Physics"_s);
        QVERIFY(TesseractTextRecognizer::lineBoxes(OcrLine{}).isEmpty());

        // The engine gives Chinese characters as words of their own; they are joined without the space that
        // parts them from Latin words.
        OcrLine chinese{QRect(QPoint(10, 100), QPoint(999, 139)),
                        {word(10, 49, u"周"_s), word(52, 89, u"四"_s), word(110, 189, u"A1"_s),
                         word(200, 279, u"高等"_s), word(285, 319, u"数学"_s)}};
        const QList<OcrWord> joined = TesseractTextRecognizer::lineBoxes(chinese);
        QCOMPARE(joined.size(), 1);
        QCOMPARE(joined[0].text, u"周四 A1 高等数学"_s);
    }

    void engineLanguages_data()
    {
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QString>("engine");
        QTest::newRow("none: English") << QStringList{} << u"eng"_s;
        QTest::newRow("all at once, in order") << QStringList{u"zh-Hans"_s, u"en-US"_s} << u"chi_sim+eng"_s;
        QTest::newRow("unknown ones dropped") << QStringList{u"vi-VT"_s, u"vi-VN"_s} << u"vie"_s;
        QTest::newRow("nothing known: English") << QStringList{u"xx-YY"_s} << u"eng"_s;
    }
    void engineLanguages()
    {
        QFETCH(QStringList, identifiers);
        QTEST(TesseractTextRecognizer::engineLanguages(identifiers), "engine");
    }

    void installedLanguagesAsIdentifiers()
    {
        // The install script brings English and Simplified Chinese.
        const auto supported = TesseractTextRecognizer().supportedRecognitionLanguages();
        if (!supported)
            QFAIL(qPrintable(supported.error().message));
        QVERIFY(supported->contains(u"en-US"_s));
        QVERIFY(supported->contains(u"zh-Hans"_s));
    }
};

PELKO_TEST(TesseractTextRecognizerTest)

#include "tst_tesseract_text_recognizer.moc"
